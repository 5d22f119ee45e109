// Point sets of the tools: the straight line, the freehand walk, the
// rectangle and ellipse outlines, brush stamps, interiors and the Shift snaps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

#include "editor/line_walk.h"
#include "editor/shapes.h"

namespace easelry {
namespace {

using Points = std::vector<std::pair<int, int>>;

// Turns cells into pairs, which have the ordering std::set needs and which gtest can print. Order
// and repeated points are kept, so a comparison sees both.
Points asPairs(const PointList& list) {
    Points out;
    for (const CellPos& p : list) out.push_back({p.x, p.y});
    return out;
}

struct LineCase {
    int x0, y0, x1, y1;
    Points want;
};

// The line from (0,0) to (4,2) passes through y = 0.5 at x = 1 and y = 1.5 at x = 3, and these
// halves go to 0 and 2, each towards the nearer end. The reverse drag therefore gives the same
// pixels in the opposite order.
TEST(ToolLine, PaintsTheDdaPixelsInOrder) {
    const LineCase cases[] = {
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}}},
        {4, 2, 0, 0, {{4, 2}, {3, 2}, {2, 1}, {1, 0}, {0, 0}}},
        {0, 2, 4, 0, {{0, 2}, {1, 2}, {2, 1}, {3, 0}, {4, 0}}},
        {3, 3, 3, 3, {{3, 3}}},
        // Equal counts take the vertical branch: a clean diagonal.
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {1, 5, 1, 2, {{1, 5}, {1, 4}, {1, 3}, {1, 2}}},
        {0, 0, 1, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}}},
    };
    for (const LineCase& c : cases) {
        PointList line;
        appendStraightLine(line, c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(asPairs(line), c.want) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    }
}

// Sweeps 19 x 19 end points around the start (2,-3), including the start itself. The longer axis
// moves one pixel per step: to (9,9) the distances are 7 and 12, which gives 13 points.
TEST(ToolLine, HoldsBothEndsAndIsConnectedEverywhere) {
    for (int x1 = -9; x1 <= 9; ++x1) {
        for (int y1 = -9; y1 <= 9; ++y1) {
            PointList line;
            appendStraightLine(line, 2, -3, x1, y1);
            ASSERT_EQ(line.size(), size_t(std::max(std::abs(x1 - 2), std::abs(y1 + 3)) + 1));
            EXPECT_EQ(asPairs(line).front(), std::make_pair(2, -3));
            EXPECT_EQ(asPairs(line).back(), std::make_pair(x1, y1)) << x1 << "," << y1;
            for (size_t i = 1; i < line.size(); ++i) {
                EXPECT_LE(std::abs(line[i].x - line[i - 1].x), 1);
                EXPECT_LE(std::abs(line[i].y - line[i - 1].y), 1);
            }
        }
    }
}

// The walk is listed backwards: the current pixel comes first and the neighbour of the previous
// one last. As the previous pixel is left out, the length is the longer distance, without the
// extra 1 of a straight line.
TEST(ToolLine, FreehandWalkHoldsTheCurrentPixelAndLeavesOutThePrevious) {
    for (int x = -7; x <= 7; ++x) {
        for (int y = -7; y <= 7; ++y) {
            const CellPos previous{0, 0}, current{x, y};
            const PointList path = freehandPath(previous, current);
            if (x == 0 && y == 0) {
                EXPECT_TRUE(path.empty());
                continue;
            }
            ASSERT_EQ(path.size(), size_t(std::max(std::abs(x), std::abs(y))));
            EXPECT_EQ(path.front(), current);
            CellPos last = previous;
            // Reads from the back so that the steps start beside the previous pixel. Testing
            // before the decrement lets the unsigned index reach 0 and still end the loop.
            for (size_t i = path.size(); i-- > 0;) {
                EXPECT_FALSE(path[i] == previous);
                EXPECT_LE(std::abs(path[i].x - last.x), 1) << x << "," << y;
                EXPECT_LE(std::abs(path[i].y - last.y), 1) << x << "," << y;
                last = path[i];
            }
        }
    }
}

// The straight line also holds its end point, hence one more than the limit. Without a limit a far
// position would ask for two billion points.
TEST(ToolLine, FarEndsAreClampedRatherThanWalkedForever) {
    PointList path;
    lineDDA(0, 0, 2000000000, 5, PencilDDAProc, &path);
    EXPECT_EQ(path.size(), size_t(kPointLimit));
    PointList line;
    appendStraightLine(line, -2000000000, 0, 0, 0);
    EXPECT_EQ(line.size(), size_t(kPointLimit) + 1);
}

// The corners may be given in reverse. The side columns leave out the corner pixels, so a 3 x 3
// box gives 8 distinct points. In a box one row high the top and bottom rows coincide and each
// point is listed twice.
TEST(ToolRectangle, OutlineRunsTopRightBottomLeft) {
    PointList r;
    appendRectangleOutline(r, 3, 2, 1, 0);
    EXPECT_EQ(asPairs(r), (Points{{1, 0}, {2, 0}, {3, 0}, {3, 1}, {1, 2}, {2, 2}, {3, 2}, {1, 1}}));
    PointList row;
    appendRectangleOutline(row, 0, 5, 2, 5);
    EXPECT_EQ(asPairs(row), (Points{{0, 5}, {1, 5}, {2, 5}, {0, 5}, {1, 5}, {2, 5}}));
}

TEST(ToolEllipse, SmallEllipsesAreTheExpectedPixels) {
    PointList one;
    appendEllipseOutline(one, {4, 4, 4, 4});
    EXPECT_EQ(asPairs(one), (Points{{4, 4}}));

    PointList three;
    // The box is inclusive, so 0 to 2 is 3 pixels wide. Eight entries both in the list and in the
    // set mean that no point repeats.
    appendEllipseOutline(three, {0, 0, 2, 2});
    const Points threePairs = asPairs(three);
    const std::set<std::pair<int, int>> got(threePairs.begin(), threePairs.end());
    EXPECT_EQ(three.size(), 8u);
    EXPECT_EQ(got.count({1, 1}), 0u);
    EXPECT_EQ(got.size(), 8u);

    PointList five;
    appendEllipseOutline(five, {0, 0, 4, 4});
    const char* want[] = {".xxx.", "x...x", "x...x", "x...x", ".xxx."};
    const Points fivePairs = asPairs(five);
    const std::set<std::pair<int, int>> five_set(fivePairs.begin(), fivePairs.end());
    EXPECT_EQ(five_set.size(), five.size());
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(five_set.count({x, y}) == 1, want[y][x] == 'x') << x << "," << y;
}

TEST(ToolEllipse, OutlinesAreSymmetricDistinctAndTouchTheBox) {
    for (int w = 1; w <= 40; ++w) {
        for (int h = 1; h <= 40; h += 3) {
            PointList o;
            appendEllipseOutline(o, {10, 20, 10 + w - 1, 20 + h - 1});
            std::set<std::pair<int, int>> s;
            int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
            for (const CellPos& p : o) {
                EXPECT_TRUE(s.insert({p.x, p.y}).second) << "repeated point in " << w << " x " << h;
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
            EXPECT_EQ(minX, 10);
            EXPECT_EQ(maxX, 10 + w - 1);
            EXPECT_EQ(minY, 20);
            EXPECT_EQ(maxY, 20 + h - 1);
            for (const auto& [x, y] : s) {
                // Mirrors the point across the box: left plus right is 10 + (10 + w - 1), so x
                // maps to 20 + w - 1 - x. The next check does the same for y.
                EXPECT_EQ(s.count({20 + w - 1 - x, y}), 1u) << w << " x " << h;
                EXPECT_EQ(s.count({x, 40 + h - 1 - y}), 1u) << w << " x " << h;
            }
        }
    }
}

// The last argument trims a stamp: -1 drops its first point and 1 its last, but only for shapes 3,
// 4, 6 and 7. The other shapes come out whole.
TEST(ToolBrush, StampsFollowTheShapeTableAndTrims) {
    const size_t counts[kBrushShapeCount] = {9, 5, 4, 4, 25, 21, 6, 6};
    for (int32_t shape = 0; shape < kBrushShapeCount; ++shape) {
        PointList full, first, last;
        appendBrushStamp(full, shape, 10, 20, 0);
        appendBrushStamp(first, shape, 10, 20, -1);
        appendBrushStamp(last, shape, 10, 20, 1);
        ASSERT_EQ(full.size(), counts[shape]) << shape;
        const bool trims = shape == 3 || shape == 4 || shape == 6 || shape == 7;
        if (!trims) {
            EXPECT_EQ(first, full) << shape;
            EXPECT_EQ(last, full) << shape;
            continue;
        }
        EXPECT_EQ(first, PointList(full.begin() + 1, full.end())) << shape;
        EXPECT_EQ(last, PointList(full.begin(), full.end() - 1)) << shape;
    }
    PointList rising;
    appendBrushStamp(rising, 2, 0, 0, 0);
    EXPECT_EQ(asPairs(rising), (Points{{2, -2}, {1, -1}, {0, 0}, {-1, 1}}));
    PointList round;
    // The 21 points are a 5 x 5 square without its four corners, so the list starts at (-1,-2) and
    // not at (-2,-2).
    appendBrushStamp(round, 5, 0, 0, 0);
    EXPECT_EQ(asPairs(round).front(), std::make_pair(-1, -2));
    EXPECT_EQ(asPairs(round).back(), std::make_pair(1, 2));
    PointList unknown, square;
    // A shape number outside the table gives the same stamp as shape 0.
    appendBrushStamp(unknown, 99, 3, 3, 0);
    appendBrushStamp(square, 0, 3, 3, 0);
    EXPECT_EQ(unknown, square);
}

TEST(ToolShapeFill, InteriorLiesStrictlyBetweenOutlinePointsOfARow) {
    PointList outline, interior;
    appendRectangleOutline(outline, 0, 0, 3, 2);
    appendShapeInterior(interior, outline, 10, 10);
    EXPECT_EQ(asPairs(interior), (Points{{1, 1}, {2, 1}}));

    // Clipped to the image: rows and columns outside are left out.
    PointList big, clipped;
    // The side points of this outline lie outside the 4 x 4 image, yet they still bound rows 0 and
    // 1. Row 2 is the bottom edge and row 3 lies below the shape.
    appendRectangleOutline(big, -5, -5, 20, 2);
    appendShapeInterior(clipped, big, 4, 4);
    EXPECT_EQ(asPairs(clipped), (Points{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}}));

    EXPECT_FALSE(boxHasInterior(boxOf(0, 0, 1, 5)));
    EXPECT_TRUE(boxHasInterior(boxOf(0, 0, 2, 2)));
}

struct SnapCase {
    int x, y;
    std::pair<int, int> line, square;
};

// The square keeps the direction of the drag and takes the longer distance as its side, so (3,-5)
// becomes (5,-5).
TEST(ToolShift, SnapsLinesAndSquaresFromTheStart) {
    const SnapCase cases[] = {
        {10, 4, {10, 0}, {10, 10}},   // |dy| <= |dx| / 2: horizontal
        {4, 10, {0, 10}, {10, 10}},   // |dx| <= |dy| / 2: vertical
        {6, 4, {6, 6}, {6, 6}},       // otherwise 45 degrees along the longer side
        {-6, 4, {-6, 6}, {-6, 6}},
        {3, -5, {5, -5}, {5, -5}},
        {0, -5, {0, -5}, {5, -5}},    // sign(0) = +1
        {0, 0, {0, 0}, {0, 0}},
    };
    for (const SnapCase& c : cases) {
        const CellPos line = snapLine(0, 0, c.x, c.y);
        const CellPos square = snapSquare(0, 0, c.x, c.y);
        EXPECT_EQ(std::make_pair(line.x, line.y), c.line) << c.x << "," << c.y;
        EXPECT_EQ(std::make_pair(square.x, square.y), c.square) << c.x << "," << c.y;
    }
    // Horizontal needs the distance across to be strictly greater; equal distances give Vertical.
    EXPECT_EQ(lockAxis(5, 3), AxisLock::Horizontal);
    EXPECT_EQ(lockAxis(-5, 4), AxisLock::Horizontal);
    EXPECT_EQ(lockAxis(3, 5), AxisLock::Vertical);
    EXPECT_EQ(lockAxis(4, -4), AxisLock::Vertical);
}

}  // namespace
}  // namespace easelry
