// Strokes of the Pencil, the Straight Line, the Brush, the rectangles and
// the ellipses, driven as the canvas drives them (press, moves, release),
// checked on the whole image, with Undo giving back the image before the
// stroke byte for byte and Redo the image after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ascii_image.h"
#include "editor/tools.h"
#include "editor/undo.h"

namespace easelry {
namespace {

using testing_px::artImage;
using testing_px::defaultLegend;
using testing_px::imageIs;
using testing_px::Legend;

using Art = std::vector<std::string>;

using testing_px::colorInk;
using testing_px::maskInk;

// An image, its inks and a stroke, wired as the canvas wires them.
struct Canvas {
    ImageFormat image;
    InkState inks;
    ToolContext ctx;
    StrokeState stroke;
    // Image bytes at the latest press. A further press overwrites them, so expectUndoRedo covers
    // the last stroke and no earlier one.
    std::vector<uint8_t> before;

    Canvas(int32_t format, const Art& art, int32_t tool, const Legend* legend = nullptr)
        : image(legend ? artImage(format, art, *legend) : artImage(format, art)) {
        ctx.image = &image;
        ctx.inks = &inks;
        ctx.options.tool = tool;
        inks.colorA = colorInk(0);
        inks.colorB = colorInk(0);
        // A copy made here: a test that sets colorA later leaves the old ink in drawingInk until
        // the tools change it.
        inks.drawingInk = inks.colorA;
    }
    // ctx points at the image and inks of this object, so a copy would still paint the original.
    Canvas(const Canvas&) = delete;

    ToolUpdate press(int32_t x, int32_t y, int32_t button = 0, bool shift = false) {
        before = image.dib;
        return pressTool(stroke, ctx, button, x, y, shift);
    }
    ToolUpdate move(int32_t x, int32_t y, bool shift = false) { return moveTool(stroke, ctx, x, y, shift); }
    ToolUpdate release() { return releaseTool(stroke, ctx); }
    // A whole stroke through the given pixels.
    void drag(const std::vector<CellPos>& path, int32_t button = 0) {
        // The path needs at least one pixel, since front() of an empty vector is undefined. The
        // updates are dropped here, so tests that check them call press, move and release
        // themselves.
        press(path.front().x, path.front().y, button);
        for (size_t i = 1; i < path.size(); ++i) move(path[i].x, path[i].y);
        release();
    }
    // Undo gives back the image before the last press, Redo the one after.
    void expectUndoRedo(const char* what) {
        const std::vector<uint8_t> after = image.dib;
        Notices notices;
        ASSERT_TRUE(undo(image, false, nullptr, notices)) << what;
        EXPECT_EQ(image.dib, before) << what;
        ASSERT_TRUE(redo(image, nullptr)) << what;
        EXPECT_EQ(image.dib, after) << what;
        EXPECT_TRUE(notices.empty()) << what;
    }
};

struct PencilCase {
    const char* name;
    int32_t format;
    Ink ink;
    char background, painted;
};

// One move from (0,0) to (3,2) must fill the pixels passed over, (1,1) and (2,1), as well as the
// end. Each background differs from what the ink writes, so a missed pixel shows.
TEST(ToolPencil, PaintsTheWalkedPathInEveryFormat) {
    const PencilCase cases[] = {
        {"monochrome", Monochrome, colorInk(1), '0', '1'},
        {"monochrome screen", Monochrome, maskInk(InkKind::Screen, 0), '1', '.'},
        {"16 colours", Color16, colorInk(9), '0', '9'},
        {"16 colours inverse", Color16, maskInk(InkKind::Inverse, 15), '3', '~'},
        {"256 colours", Color256, colorInk(12), '0', 'c'},
        {"256 colours screen", Color256, maskInk(InkKind::Screen, 0), 'c', '.'},
        {"true colour", TrueColor, colorInk(0x0000FF), 'w', 'r'},
        {"true colour screen", TrueColor, maskInk(InkKind::Screen, 0), 'w', '.'},
        {"true colour inverse", TrueColor, maskInk(InkKind::Inverse, 0xFFFFFF), 'w', '~'},
        {"windows xp", WindowsXP, colorInk(0x0000FF, 0xFF), 'w', 'r'},
        {"windows xp half alpha", WindowsXP, colorInk(0x0000FF, 0x80), 'w', 'R'},
        {"windows xp screen", WindowsXP, maskInk(InkKind::Screen, 0), 'w', '.'},
    };
    for (const PencilCase& c : cases) {
        const std::string b(1, c.background), p(1, c.painted);
        Canvas cv(c.format, {b + b + b + b, b + b + b + b, b + b + b + b}, kToolPencil);
        cv.inks.colorA = c.ink;
        cv.drag({{0, 0}, {3, 2}});
        EXPECT_TRUE(imageIs(cv.image, {p + b + b + b, b + p + p + b, b + b + b + p})) << c.name;
        EXPECT_EQ(cv.image.undoAction, kUndoPencil) << c.name;
        cv.expectUndoRedo(c.name);
    }
}

struct ModeCase {
    int32_t mode;
    Ink ink;
    Art after;
};

// Edit-all writes colour and alpha together. The colour modes keep the alpha that was there: W at
// 0x80 becomes R, the opaque b becomes r, and the transparent pixel turns red but keeps alpha 0.
// The alpha modes keep the colour, so the transparent pixel comes out as K, black at 0x80.
TEST(ToolPencil, WritesWhatEachWindowsXpEditModeWrites) {
    Legend legend = defaultLegend(WindowsXP);
    legend.set(',', 0x000000FFu);  // red with alpha 0
    const Ink red80 = colorInk(0x0000FF, 0x80);
    const Ink alpha80 = colorInk(0x808080, 0x80);  // the alpha modes' ink: grey level and alpha 0x80
    const ModeCase cases[] = {
        {kXpViewBlendedEditAll, red80, {"RRR"}},
        {kXpViewBlendedEditColor, red80, {"Rr,"}},
        {kXpViewColorEditColor, red80, {"Rr,"}},
        // The alpha modes write the ink's alpha: nothing turns transparent.
        {kXpViewBlendedEditAlpha, alpha80, {"WBK"}},
        {kXpViewAlphaEditAlpha, alpha80, {"WBK"}},
    };
    for (const ModeCase& c : cases) {
        Canvas cv(WindowsXP, {"Wb."}, kToolPencil, &legend);
        cv.inks.xpEditMode = c.mode;
        cv.inks.colorA = c.ink;
        cv.drag({{0, 0}, {2, 0}});
        EXPECT_TRUE(imageIs(cv.image, c.after, legend)) << "mode " << c.mode;
        cv.expectUndoRedo("edit mode");
    }
}

// The reported box is half open and holds the cells written by that call. Moving from (1,1) to
// (3,0) writes (2,0) and (3,0), so left is 2, right is 4, top is 0 and bottom is 1; the starting
// pixel belongs to the press.
TEST(ToolPencil, ReportsEveryWrittenCell) {
    Canvas cv(TrueColor, {"wwww", "wwww"}, kToolPencil);
    cv.inks.colorA = colorInk(0x0000FF);
    ToolUpdate down = cv.press(1, 1);
    ASSERT_EQ(down.cells.cells.size(), 1u);
    EXPECT_EQ(down.cells.cells[0], (CellPos{1, 1}));
    EXPECT_TRUE(down.imageChanged);
    ToolUpdate m = cv.move(3, 0);
    EXPECT_EQ(m.cells.left, 2);
    EXPECT_EQ(m.cells.top, 0);
    EXPECT_EQ(m.cells.right, 4);
    EXPECT_EQ(m.cells.bottom, 1);
    // Going over painted pixels changes nothing and reports nothing.
    ToolUpdate back = cv.move(2, 0);
    EXPECT_TRUE(back.cells.empty());
    EXPECT_FALSE(back.imageChanged);
    cv.release();
}

TEST(ToolPencil, ShiftLocksTheRowOfTheFirstShiftedMove) {
    Canvas cv(TrueColor, {"wwwwww", "wwwwww", "wwwwww", "wwwwww"}, kToolPencil);
    cv.inks.colorA = colorInk(0x0000FF);
    cv.press(0, 2);
    cv.move(1, 2);
    cv.move(3, 2, true);  // further across than down: the row is locked
    cv.move(4, 3, true);  // off the row: ignored
    // The ignored move did not become the previous position. The walk goes on from (3,2) and so
    // paints (4,2); from (4,3) it would have stepped straight to (5,2) and left a hole.
    cv.move(5, 2, true);
    cv.move(5, 3, false);  // Shift up: free again
    cv.release();
    EXPECT_TRUE(imageIs(cv.image, {"wwwwww", "wwwwww", "rrrrrr", "wwwwwr"}));
}

// The button chooses the ink at the press, and the later moves carry on with it without naming the
// button again.
TEST(ToolPencil, RightButtonPaintsColorBAndGivesTheDrawingInkBack) {
    Canvas cv(Color16, {"000", "000"}, kToolPencil);
    cv.inks.colorA = colorInk(9);
    cv.inks.colorB = colorInk(12);
    cv.press(0, 0, 1);
    EXPECT_EQ(cv.inks.drawingInk, cv.inks.colorB);
    cv.move(2, 1);
    cv.release();
    // The constructor's copy held index 0, so this passes only if drawingInk ends up with the
    // present colorA and not with what it held before the press.
    EXPECT_EQ(cv.inks.drawingInk, cv.inks.colorA);
    EXPECT_TRUE(imageIs(cv.image, {"c00", "0cc"}));
}

// With this option the pencil unit outlives the release, and both pencil strokes go into it. The
// line must close it first, or its own pixels would join the same unit. The first undo then takes
// away the line and the second both pencil strokes.
TEST(ToolPencil, OneUnitSincePencilSelectedUntilAnotherToolBeginsOne) {
    Canvas cv(Color16, {"0000", "0000", "0000"}, kToolPencil);
    cv.ctx.options.pencilUnitSinceToolSelected = true;
    cv.inks.colorA = colorInk(9);
    const std::vector<uint8_t> start = cv.image.dib;
    cv.drag({{0, 0}, {3, 0}});
    cv.drag({{0, 1}, {1, 1}});
    EXPECT_TRUE(cv.image.pencilUnitOpen);
    const std::vector<uint8_t> pencilled = cv.image.dib;

    // Another tool's stroke closes the pencil unit before it begins its own.
    cv.ctx.options.tool = kToolStraightLine;
    cv.drag({{0, 2}, {3, 2}});
    EXPECT_TRUE(imageIs(cv.image, {"9999", "9900", "9999"}));
    EXPECT_FALSE(cv.image.pencilUnitOpen);
    Notices notices;
    ASSERT_TRUE(undo(cv.image, false, nullptr, notices));
    EXPECT_EQ(cv.image.dib, pencilled);
    EXPECT_EQ(cv.image.undoAction, kUndoPencil);
    ASSERT_TRUE(undo(cv.image, false, nullptr, notices));
    EXPECT_EQ(cv.image.dib, start);  // both pencil strokes were one unit
    EXPECT_FALSE(cv.image.undoAvailable);
}

// Without the option the release closes the unit, so one undo takes away the second stroke and
// leaves the first.
TEST(ToolPencil, EachStrokeIsItsOwnUnitByDefault) {
    Canvas cv(Color16, {"0000", "0000"}, kToolPencil);
    cv.inks.colorA = colorInk(9);
    cv.drag({{0, 0}, {3, 0}});
    const std::vector<uint8_t> first = cv.image.dib;
    cv.drag({{0, 1}, {3, 1}});
    EXPECT_FALSE(cv.image.undoUnitOpen);
    Notices notices;
    ASSERT_TRUE(undo(cv.image, false, nullptr, notices));
    EXPECT_EQ(cv.image.dib, first);
}

// The band is only reported, and the image keeps its bytes until the release. Each move gives the
// whole new band and, in restore, the old cells that it no longer covers: going from the diagonal
// to (2,0) gives back (1,1) and (2,2), but not the shared (0,0).
TEST(ToolLine, ShowsARubberBandAndWritesOnlyAtTheRelease) {
    Canvas cv(TrueColor, {"www", "www", "www"}, kToolStraightLine);
    cv.inks.colorA = colorInk(0x0000FF);
    ToolUpdate down = cv.press(0, 0);
    EXPECT_EQ(down.band.outline, (std::vector<CellPos>{{0, 0}}));
    EXPECT_EQ(down.band.outlineState, (PixelState{0x0000FF, false}));
    ToolUpdate diagonal = cv.move(2, 2);
    EXPECT_EQ(diagonal.band.outline, (std::vector<CellPos>{{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_TRUE(diagonal.band.restore.empty());
    ToolUpdate across = cv.move(2, 0);
    EXPECT_EQ(across.band.restore, (std::vector<CellPos>{{1, 1}, {2, 2}}));
    EXPECT_TRUE(imageIs(cv.image, {"www", "www", "www"}));
    ToolUpdate up = cv.release();
    EXPECT_TRUE(up.imageChanged);
    EXPECT_TRUE(imageIs(cv.image, {"rrr", "www", "www"}));
    EXPECT_EQ(cv.image.undoAction, kUndoLine);
    cv.expectUndoRedo("line");
}

// The distance 4 is at most half of 10, so Shift snaps the end to (10,0) and the line fills the 11
// pixels of the top row.
TEST(ToolLine, ShiftDragToTenFourBecomesHorizontal) {
    Canvas cv(TrueColor, Art(5, std::string(11, 'w')), kToolStraightLine);
    cv.inks.colorA = colorInk(0x0000FF);
    cv.press(0, 0);
    cv.move(10, 4, true);
    cv.release();
    Art want(5, std::string(11, 'w'));
    want[0] = std::string(11, 'r');
    EXPECT_TRUE(imageIs(cv.image, want));
}

// The line starts at x = 1, so cells 1, 3 and 5 are painted while 2 and 4 are skipped.
TEST(ToolLine, EveryOtherPixelPaintsTheStartsParity) {
    Canvas cv(TrueColor, {"wwwwww"}, kToolStraightLine);
    cv.inks.colorA = colorInk(0x0000FF);
    cv.ctx.options.applyTo = kApplyEveryOther;
    cv.press(1, 0);
    cv.move(5, 0);
    ToolUpdate up = cv.release();
    EXPECT_TRUE(imageIs(cv.image, {"wrwrwr"}));
    // The band showed cells the pattern left alone: they are repainted too.
    bool repaintsTwo = false;
    for (const CellPos& p : up.cells.cells) repaintsTwo = repaintsTwo || (p == CellPos{2, 0});
    EXPECT_TRUE(repaintsTwo);
}

struct ShapeCase {
    const char* name;
    int32_t command;
    int32_t button;
    CellPos from, to;
    Art after;
    int32_t undoCode;
};

// The outline takes the ink of the pressed button and the interior of a filled shape the other
// one, so the right button swaps red and green. A solid shape uses the button's ink for both. A
// shape two pixels wide has no interior and comes out as outline alone. The clipped ellipse is the
// 5 x 5 one moved by -2, of which the lower right part from its centre on is visible.
TEST(ToolShapes, OutlinesFillsAndSolids) {
    const Art blank = {"wwwww", "wwwww", "wwwww", "wwwww", "wwwww"};
    const ShapeCase cases[] = {
        {"rectangle", 1082, 0, {0, 0}, {3, 2}, {"rrrrw", "rwwrw", "rrrrw", "wwwww", "wwwww"}, 6},
        {"rectangle backwards", 1082, 0, {3, 2}, {0, 0}, {"rrrrw", "rwwrw", "rrrrw", "wwwww", "wwwww"}, 6},
        {"filled 3 x 3", 1083, 0, {1, 1}, {3, 3}, {"wwwww", "wrrrw", "wrgrw", "wrrrw", "wwwww"}, 6},
        {"filled 2 wide", 1083, 0, {0, 0}, {1, 4}, {"rrwww", "rrwww", "rrwww", "rrwww", "rrwww"}, 6},
        {"filled, right button", 1083, 1, {0, 0}, {2, 2}, {"gggww", "grgww", "gggww", "wwwww", "wwwww"}, 6},
        {"solid", 1084, 0, {1, 0}, {4, 3}, {"wrrrr", "wrrrr", "wrrrr", "wrrrr", "wwwww"}, 6},
        {"ellipse", 1085, 0, {0, 0}, {4, 4}, {"wrrrw", "rwwwr", "rwwwr", "rwwwr", "wrrrw"}, 9},
        {"filled ellipse", 1086, 0, {0, 0}, {4, 4}, {"wrrrw", "rgggr", "rgggr", "rgggr", "wrrrw"}, 9},
        {"solid ellipse", 1087, 0, {4, 4}, {0, 0}, {"wrrrw", "rrrrr", "rrrrr", "rrrrr", "wrrrw"}, 9},
        {"3 x 3 ellipse", 1085, 0, {1, 1}, {3, 3}, {"wwwww", "wrrrw", "wrwrw", "wrrrw", "wwwww"}, 9},
        {"1 x 1 ellipse", 1085, 0, {2, 2}, {2, 2}, {"wwwww", "wwwww", "wwrww", "wwwww", "wwwww"}, 9},
        {"clipped ellipse", 1085, 0, {-2, -2}, {2, 2}, {"wwrww", "wwrww", "rrwww", "wwwww", "wwwww"}, 9},
    };
    for (const ShapeCase& c : cases) {
        Canvas cv(TrueColor, blank, c.command);
        cv.inks.colorA = colorInk(0x0000FF);
        cv.inks.colorB = colorInk(0x00FF00);
        cv.drag({c.from, c.to}, c.button);
        EXPECT_TRUE(imageIs(cv.image, c.after)) << c.name;
        EXPECT_EQ(cv.image.undoAction, c.undoCode) << c.name;
        cv.expectUndoRedo(c.name);
    }
}

TEST(ToolShapes, ShiftMakesASquare) {
    Canvas cv(Color16, {"00000", "00000", "00000", "00000"}, 1082);
    cv.inks.colorA = colorInk(9);
    cv.press(0, 0);
    cv.move(3, 1, true);  // the longer side wins: 4 x 4
    cv.release();
    EXPECT_TRUE(imageIs(cv.image, {"99990", "90090", "90090", "99990"}));
}

// A 4 x 3 box has 10 outline cells and 2 inside. The interior is shown in colour B because the
// left button draws the outline in A.
TEST(ToolShapes, FilledRubberBandShowsTheInteriorInTheOtherColour) {
    Canvas cv(TrueColor, {"wwww", "wwww", "wwww"}, 1083);
    cv.inks.colorA = colorInk(0x0000FF);
    cv.inks.colorB = colorInk(0x00FF00);
    cv.press(0, 0);
    ToolUpdate m = cv.move(3, 2);
    EXPECT_EQ(m.band.outline.size(), 10u);
    EXPECT_EQ(m.band.interior, (std::vector<CellPos>{{1, 1}, {2, 1}}));
    EXPECT_EQ(m.band.interiorState, (PixelState{0x00FF00, false}));
    // A 2 x 2 box is all outline, so the cells that showed the interior have to be restored along
    // with the old outline.
    ToolUpdate smaller = cv.move(1, 1);
    EXPECT_TRUE(smaller.band.interior.empty());
    EXPECT_EQ(smaller.band.restore.size(), 8u);  // 12 cells shown, 4 still in the band
    cv.release();
    EXPECT_TRUE(imageIs(cv.image, {"rrww", "rrww", "wwww"}));
}

// Shape 3 is a diagonal of four pixels from (-1,-1) to (2,2) about its centre. Between the stamps
// at (2,2) and (3,3) the step adds one at the corner (2,3) to close the gap. That one paints
// (1,2), (2,3) and (3,4), while its last pixel (4,5) is trimmed and stays white.
TEST(ToolBrush, DiagonalDragLeavesNoGapAndTrimsTheCornerStamp) {
    const Art blank(7, std::string(7, 'w'));
    Canvas cv(TrueColor, blank, kToolBrush);
    cv.ctx.options.brushShape = 3;
    cv.inks.colorA = colorInk(0x0000FF);
    cv.drag({{2, 2}, {3, 3}});
    EXPECT_TRUE(imageIs(cv.image, {"wwwwwww", "wrwwwww", "wrrwwww", "wwrrwww", "wwwrrww", "wwwwwrw", "wwwwwww"}));
    EXPECT_EQ(cv.image.undoAction, kUndoBrush);
    cv.expectUndoRedo("brush");
}

struct BrushCase {
    int32_t shape;
    std::vector<CellPos> path;
    Art after;
};

// Shape 1 is a plus: moved along y = 2 from x = 1 to 4, it paints columns 0 to 5 in that row and 1
// to 4 in the rows beside it. A stamp may hang over the edge, as shape 2 does at (1,4), where its
// pixel (0,5) is left out. The last case moves to the same pixel, so the picture is a single
// stamp.
TEST(ToolBrush, StampsEveryPixelOfThePath) {
    const BrushCase cases[] = {
        {0, {{1, 1}, {4, 1}}, {"rrrrrrw", "rrrrrrw", "rrrrrrw", "wwwwwww", "wwwwwww"}},
        {1, {{1, 2}, {4, 2}}, {"wwwwwww", "wrrrrww", "rrrrrrw", "wrrrrww", "wwwwwww"}},
        // A rising diagonal dragged up-right along itself, one corner stamp
        // per diagonal step.
        {2, {{1, 4}, {3, 2}}, {"wwwwrrw", "wwwrrww", "wwrrwww", "wrrwwww", "rrwwwww"}},
        {5, {{2, 2}, {2, 2}}, {"wrrrwww", "rrrrrww", "rrrrrww", "rrrrrww", "wrrrwww"}},
    };
    for (const BrushCase& c : cases) {
        Canvas cv(TrueColor, Art(5, std::string(7, 'w')), kToolBrush);
        cv.ctx.options.brushShape = c.shape;
        cv.inks.colorA = colorInk(0x0000FF);
        cv.drag(c.path);
        EXPECT_TRUE(imageIs(cv.image, c.after)) << "shape " << c.shape;
        cv.expectUndoRedo("brush shape");
    }
}

// A press outside the image still begins a stroke, since the later moves paint. Of the way to x =
// 2000000000 just (1,1) and (2,1) lie inside, and these must be painted without walking the full
// distance.
TEST(ToolStroke, PositionsOutsideTheImageAreNeverTouched) {
    Canvas cv(TrueColor, {"www", "www"}, kToolPencil);
    cv.inks.colorA = colorInk(0x0000FF);
    ToolUpdate outside = cv.press(-5, 7);
    EXPECT_TRUE(outside.cells.empty());
    cv.move(0, 1);
    cv.move(2000000000, 1);
    cv.move(100000, -100000);
    cv.release();
    EXPECT_TRUE(imageIs(cv.image, {"www", "rrr"}));

    Canvas big(TrueColor, Art(256, std::string(256, 'w')), kToolStraightLine);
    big.inks.colorA = colorInk(0x0000FF);
    big.drag({{250, 255}, {300, 255}});
    PixelState last;
    ASSERT_TRUE(readPixel(big.image, 255, 255, last));
    EXPECT_EQ(last, (PixelState{0x0000FF, false}));
    big.expectUndoRedo("edge of a 256 x 256 image");
}

// The second image has the same size, format and pixels, so these cannot show that it was swapped.
// The move has to end the stroke, and the release after it must neither paint nor leave an undo
// step.
TEST(ToolStroke, AStrokeWhoseImageWasReplacedStopsWithoutPainting) {
    Canvas cv(TrueColor, {"www", "www"}, kToolBrush);
    cv.inks.colorA = colorInk(0x0000FF);
    cv.press(0, 0);
    ImageFormat other = artImage(TrueColor, {"www", "www"});
    const std::vector<uint8_t> untouched = other.dib;
    cv.ctx.image = &other;
    ToolUpdate m = cv.move(2, 1);
    EXPECT_FALSE(cv.stroke.active);
    EXPECT_TRUE(m.cells.empty());
    cv.release();
    EXPECT_EQ(other.dib, untouched);
    EXPECT_FALSE(other.undoAvailable);
}

// What an abort leaves depends on the tool. The line has written nothing yet, so taking the band
// off is enough and no undo step appears. The brush has painted since the press; its pixels stay,
// and its unit is closed so that one undo removes them.
TEST(ToolStroke, AbortTakesTheBandOffAndClosesAnOpenUnit) {
    Canvas line(TrueColor, {"www", "www"}, kToolStraightLine);
    line.inks.colorA = colorInk(0x0000FF);
    line.press(0, 0);
    line.move(2, 1);
    ToolUpdate a = abortStroke(line.stroke, line.ctx);
    EXPECT_EQ(a.band.restore, (std::vector<CellPos>{{0, 0}, {1, 1}, {2, 1}}));
    EXPECT_TRUE(imageIs(line.image, {"www", "www"}));
    EXPECT_FALSE(line.image.undoAvailable);

    Canvas brush(TrueColor, {"www", "www"}, kToolBrush);
    brush.ctx.options.brushShape = 1;
    brush.inks.colorA = colorInk(0x0000FF);
    brush.press(0, 0);
    abortStroke(brush.stroke, brush.ctx);
    EXPECT_FALSE(brush.image.undoUnitOpen);
    EXPECT_EQ(brush.image.undoAction, kUndoBrush);
    // The plus at (0,0) with its left and upper arms cut off by the image edge.
    EXPECT_TRUE(imageIs(brush.image, {"rrw", "rww"}));
    brush.expectUndoRedo("aborted brush");
}

// The press is reported as not handled and begins no stroke, which leaves it to the caller to pass
// it on.
TEST(ToolStroke, TextAndSelectionFrameAreLeftToTheirOwnTools) {
    for (int32_t tool : {kToolSelectionFrame, kToolText}) {
        Canvas cv(TrueColor, {"ww"}, tool);
        EXPECT_FALSE(cv.press(0, 0).handled);
        EXPECT_FALSE(cv.stroke.active);
    }
}

}  // namespace
}  // namespace easelry
