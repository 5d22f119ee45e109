// Point sets of the shapes and the brush, and the Shift constraints of a drag (editor/, above the model).
#include "editor/shapes.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace easelry {

namespace {

// Builds the pixel lists that the shape tools and the brush paint, and snaps drags made with
// Shift. The append functions add to the end of the caller's list and leave what it already holds.
// An outline can be passed on to appendShapeInterior, which fills between its points and is the
// only one here that knows the image size. Coordinates are clamped before offsets and distances
// are worked out, which keeps that arithmetic small.
struct Offset {
    int8_t dx, dy;
};

// The order within a table matters: trimming a stamp drops its first or last entry.
constexpr Offset kSquare3[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
constexpr Offset kPlus[] = {{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}};
constexpr Offset kRising4[] = {{2, -2}, {1, -1}, {0, 0}, {-1, 1}};
constexpr Offset kFalling4[] = {{-1, -1}, {0, 0}, {1, 1}, {2, 2}};
constexpr Offset kRising6[] = {{3, -3}, {2, -2}, {1, -1}, {0, 0}, {-1, 1}, {-2, 2}};
constexpr Offset kFalling6[] = {{-3, -3}, {-2, -2}, {-1, -1}, {0, 0}, {1, 1}, {2, 2}};

struct Shape {
    const Offset* offsets;
    int count;
};

// Shapes 4 and 5 are generated: the 5 x 5 square, and the same without its
// corners, row by row.
Shape fixedShape(int32_t shape) {
    switch (shape) {
        case 1: return {kPlus, 5};
        case 2: return {kRising4, 4};
        case 3: return {kFalling4, 4};
        case 6: return {kRising6, 6};
        case 7: return {kFalling6, 6};
        // Shape 0 lands here. Shapes 4 and 5 would too, so appendBrushStamp generates them before
        // calling this.
        default: return {kSquare3, 9};
    }
}

// Tenths to whole pixels: up10 rounds a remainder of 5 up, down10 rounds it down, so 25 becomes 3
// and 2. The ellipse passes only values from 0 up.
int32_t up10(int64_t v) { return int32_t(v / 10 + (v % 10 > 4 ? 1 : 0)); }
int32_t down10(int64_t v) { return int32_t(v / 10 + (v % 10 > 5 ? 1 : 0)); }

int32_t abs32(int32_t v) { return v < 0 ? -v : v; }
// Zero counts as positive, so a drag with no movement on one axis still snaps to a definite side.
int32_t sign1(int32_t v) { return v < 0 ? -1 : 1; }

}  // namespace

ShapeBox boxOf(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    x0 = clampPoint(x0);
    y0 = clampPoint(y0);
    x1 = clampPoint(x1);
    y1 = clampPoint(y1);
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

void appendRectangleOutline(PointList& out, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const ShapeBox b = boxOf(x0, y0, x1, y1);
    for (int32_t x = b.minX; x <= b.maxX; ++x) out.push_back({x, b.minY});
    // The rows own the corners, so the sides skip them. In a one-column box both sides give the
    // same cells, which then appear twice.
    for (int32_t y = b.minY + 1; y <= b.maxY - 1; ++y) out.push_back({b.maxX, y});
    for (int32_t x = b.minX; x <= b.maxX; ++x) out.push_back({x, b.maxY});
    for (int32_t y = b.minY + 1; y <= b.maxY - 1; ++y) out.push_back({b.minX, y});
}

void appendEllipseOutline(PointList& out, const ShapeBox& box) {
    // Rebuilding the box puts swapped corners in order, so w and h are at least 1 and the
    // divisions below never meet zero.
    const ShapeBox b = boxOf(box.minX, box.minY, box.maxX, box.maxY);
    const int64_t w = int64_t(b.maxX) - b.minX + 1;
    const int64_t h = int64_t(b.maxY) - b.minY + 1;
    const int64_t a = 5 * w;
    const int64_t bh = 5 * h;
    const double aa = double(a) * double(a);
    const double bb = double(bh) * double(bh);

    std::unordered_set<uint64_t> emitted;
    emitted.reserve(size_t(4 * (w + h)));
    auto emit = [&](int64_t x, int64_t y) {
        // Going through uint32_t stops a negative y from sign-extending over the half that holds
        // x.
        const uint64_t key = (uint64_t(uint32_t(int32_t(x))) << 32) | uint32_t(int32_t(y));
        if (emitted.insert(key).second) out.push_back({int32_t(x), int32_t(y)});
    };

    // t is the column centre's distance from the ellipse's centre, in tenths. For a 5 x 5 box, k =
    // 0 gives t = -20 and d = 15, so column 0 gets rows 3 and 1.
    for (int64_t k = 0; k < w; ++k) {
        const int64_t t = 5 - a + 10 * k;
        const double tt = double(t) * double(t);
        const double inner = bb - tt * bb / aa;
        const int64_t d = int64_t(std::sqrt(inner > 0.0 ? inner : 0.0));
        const int64_t column = b.minX + k;
        emit(column, b.minY + up10(bh + d) - 1);
        emit(column, b.minY + down10(bh - d));
    }
    // Where the curve is steep, one step per column leaves gaps. In the 5 x 5 box only this pass
    // gives row 2 of column 0.
    for (int64_t k = 0; k < h; ++k) {
        const int64_t t = 5 - bh + 10 * k;
        const double tt = double(t) * double(t);
        const double inner = aa - tt * aa / bb;
        const int64_t d = int64_t(std::sqrt(inner > 0.0 ? inner : 0.0));
        const int64_t row = b.minY + k;
        emit(b.minX + up10(a + d) - 1, row);
        emit(b.minX + down10(a - d), row);
    }
}

void appendBrushStamp(PointList& out, int32_t shape, int32_t x, int32_t y, int32_t trim) {
    if (shape < 0 || shape >= kBrushShapeCount) shape = 0;
    x = clampPoint(x);
    y = clampPoint(y);
    const bool trims = trim != 0 && (shape == 3 || shape == 4 || shape == 6 || shape == 7);
    // Marks where this stamp starts, so that trimming its first offset leaves earlier points in
    // the list alone.
    const size_t begin = out.size();
    if (shape == 4 || shape == 5) {
        for (int32_t dy = -2; dy <= 2; ++dy) {
            for (int32_t dx = -2; dx <= 2; ++dx) {
                if (shape == 5 && abs32(dx) == 2 && abs32(dy) == 2) continue;
                out.push_back({x + dx, y + dy});
            }
        }
    } else {
        const Shape s = fixedShape(shape);
        for (int i = 0; i < s.count; ++i) out.push_back({x + s.offsets[i].dx, y + s.offsets[i].dy});
    }
    if (trims) {
        if (trim < 0) out.erase(out.begin() + std::ptrdiff_t(begin));
        else out.pop_back();
    }
}

void appendShapeInterior(PointList& out, const PointList& outline, int32_t width, int32_t height) {
    // Sorting a copy keeps the caller's outline in its drawing order.
    PointList sorted = outline;
    if (sorted.size() >= 4) {
        std::stable_sort(sorted.begin(), sorted.end(), [](const CellPos& p, const CellPos& q) {
            return p.y != q.y ? p.y < q.y : p.x < q.x;
        });
    }
    for (size_t i = 0; i + 1 < sorted.size(); ++i) {
        const CellPos p = sorted[i], q = sorted[i + 1];
        if (p.y != q.y || p.y < 0 || p.y >= height) continue;
        // Adjacent or repeated points make from exceed to and add nothing. Columns 1, 4 and 5 on
        // one row yield only 2 and 3.
        const int32_t from = std::max<int32_t>(p.x + 1, 0);
        const int32_t to = std::min<int32_t>(q.x - 1, width - 1);
        for (int32_t x = from; x <= to; ++x) out.push_back({x, p.y});
    }
}

CellPos snapSquare(int32_t x0, int32_t y0, int32_t x, int32_t y) {
    x0 = clampPoint(x0);
    y0 = clampPoint(y0);
    x = clampPoint(x);
    y = clampPoint(y);
    const int32_t dx = x - x0, dy = y - y0;
    // From (10, 10) to (13, 18), dy is the longer distance, so x moves to 18. The result is
    // clamped again because the start plus the distance can pass the limit.
    if (abs32(dx) <= abs32(dy)) return {clampPoint(x0 + sign1(dx) * abs32(dy)), y};
    return {x, clampPoint(y0 + sign1(dy) * abs32(dx))};
}

CellPos snapLine(int32_t x0, int32_t y0, int32_t x, int32_t y) {
    x0 = clampPoint(x0);
    y0 = clampPoint(y0);
    x = clampPoint(x);
    y = clampPoint(y);
    const int32_t dx = x - x0, dy = y - y0;
    // With dy = 9 the half is 4, so dx = 4 snaps to vertical while dx = 5 goes on to 45 degrees.
    // No movement returns the start.
    if (abs32(dx) <= abs32(dy) / 2) return {x0, y};
    if (abs32(dy) <= abs32(dx) / 2) return {x, y0};
    return snapSquare(x0, y0, x, y);
}

AxisLock lockAxis(int32_t dx, int32_t dy) {
    // Widened before negating, since the lowest int32_t has no positive counterpart. A tie,
    // including (0, 0), locks vertical.
    const int64_t ax = dx < 0 ? -int64_t(dx) : dx;
    const int64_t ay = dy < 0 ? -int64_t(dy) : dy;
    return ay < ax ? AxisLock::Horizontal : AxisLock::Vertical;
}

}  // namespace easelry
