// The tools that match colours: Flood, Color Eraser, Color Locator and
// Color Selector, in every colour format and Windows XP edit mode, with the
// paint-modifier seam and images up to 256 pixels a side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ascii_image.h"
#include "editor/flood.h"
#include "editor/tools.h"
#include "editor/undo.h"

namespace easelry {
namespace {

using testing_px::artImage;
using testing_px::blankImage;
using testing_px::defaultLegend;
using testing_px::imageIs;
using testing_px::Legend;

using Art = std::vector<std::string>;

using testing_px::colorInk;
using testing_px::maskInk;

// Holds one image with the inks, tool context and stroke state that the tool functions work on.
// The context points at the image and inks inside the same object, so an ink set between two
// clicks takes effect at the next press.
struct Canvas {
    ImageFormat image;
    InkState inks;
    ToolContext ctx;
    StrokeState stroke;
    // Bytes of image.dib when the latest click began. A test that calls pressTool itself must fill
    // this in, or expectUndoRedo compares against an empty vector.
    std::vector<uint8_t> before;

    Canvas(ImageFormat img, int32_t tool, int32_t mode = 0) : image(std::move(img)) {
        ctx.image = &image;
        ctx.inks = &inks;
        ctx.options.tool = tool;
        inks.xpEditMode = mode;
    }
    Canvas(int32_t format, const Art& art, int32_t tool, int32_t mode = 0)
        : Canvas(artImage(format, art), tool, mode) {}
    Canvas(int32_t format, const Art& art, const Legend& legend, int32_t tool, int32_t mode = 0)
        : Canvas(artImage(format, art, legend), tool, mode) {}
    // A copy would keep ctx.image and ctx.inks pointing into the object it came from, so a click
    // on the copy would paint the wrong image.
    Canvas(const Canvas&) = delete;

    // Returns the update of the press and drops that of the release, so the tests see what a tool
    // reports as soon as the button goes down. The release is also sent after a refused press; the
    // refusal tests rely on it doing nothing then.
    ToolUpdate click(int32_t x, int32_t y, int32_t button = 0) {
        before = image.dib;
        ToolUpdate u = pressTool(stroke, ctx, button, x, y, false);
        releaseTool(stroke, ctx);
        return u;
    }
    // Steps one unit back and one forward and compares the bytes, so it covers the latest click
    // alone. The image ends in its painted state.
    void expectUndoRedo(const std::string& what) {
        const std::vector<uint8_t> after = image.dib;
        Notices notices;
        // A failed ASSERT leaves this helper but not the calling test, whose loop then goes on
        // with the next case.
        ASSERT_TRUE(undo(image, false, nullptr, notices)) << what;
        EXPECT_EQ(image.dib, before) << what;
        ASSERT_TRUE(redo(image, nullptr)) << what;
        EXPECT_EQ(image.dib, after) << what;
    }
};

struct FormatCase {
    const char* name;
    int32_t format;
    PixelState white, black, ink;
    Ink strokeInk;
};

// From (0,0) the fill reaches (1,0) and (0,1) and stops. The white pixels at (2,1) and (1,2) touch
// that region only by a corner, so they stay white and exactly 3 cells are reported.
TEST(ToolFlood, FillsTheFourConnectedRegionInEveryFormat) {
    // In two cases the value alone would mislead. Screen ink on monochrome stores 0, the same as
    // black, and inverse ink on true colour stores 0xFFFFFF, the same as the white it replaces;
    // the mask flag tells them apart.
    const FormatCase cases[] = {
        {"monochrome, screen ink", Monochrome, {1, false}, {0, false}, {0, true}, maskInk(InkKind::Screen, 0)},
        {"16 colours", Color16, {15, false}, {0, false}, {9, false}, colorInk(9)},
        {"256 colours", Color256, {255, false}, {0, false}, {12, false}, colorInk(12)},
        {"true colour", TrueColor, {0xFFFFFF, false}, {0, false}, {0x0000FF, false}, colorInk(0x0000FF)},
        {"true colour, inverse ink", TrueColor, {0xFFFFFF, false}, {0, false}, {0xFFFFFF, true},
         maskInk(InkKind::Inverse, 0xFFFFFF)},
        {"windows xp", WindowsXP, {0xFFFFFFFF, false}, {0xFF000000, false}, {0x800000FF, false},
         colorInk(0x0000FF, 0x80)},
    };
    for (const FormatCase& c : cases) {
        Legend legend;
        legend.set('w', c.white.value, c.white.mask).set('k', c.black.value, c.black.mask);
        legend.set('r', c.ink.value, c.ink.mask);
        Canvas cv(c.format, {"wwkw", "wkwk", "kwwk"}, legend, kToolFlood);
        cv.inks.colorA = c.strokeInk;
        ToolUpdate u = cv.click(0, 0);
        EXPECT_TRUE(imageIs(cv.image, {"rrkw", "rkwk", "kwwk"}, legend)) << c.name;
        EXPECT_TRUE(u.imageChanged) << c.name;
        EXPECT_EQ(u.cells.cells.size(), 3u) << c.name;
        EXPECT_EQ(cv.image.undoAction, kUndoFlood) << c.name;
        cv.expectUndoRedo(c.name);
    }
}

TEST(ToolFlood, MaskStateAndColourBothDecideTheRegion) {
    // Pixel (2,0) is masked like the seed but inverse, and (1,1) is ordinary black. Both stop the
    // fill, and as they are the only neighbours of the screen pixel at (2,1), that one stays.
    Canvas cv(TrueColor, {"..~", ".k."}, kToolFlood);
    cv.inks.colorA = colorInk(0x0000FF);
    cv.click(0, 0);
    EXPECT_TRUE(imageIs(cv.image, {"rr~", "rk."}));
}

struct ModeCase {
    int32_t mode;
    Ink ink;
    Art after;
};

// Edit-all compares the whole value, so the seed W, white at alpha 0x80, has no equal neighbour
// and one pixel changes. The colour modes ignore alpha: three whites join, and each keeps its
// alpha as it turns red. The alpha modes ignore colour: W, K and W at alpha 0x80 join and become
// opaque, while the K at (2,0) is cut off by the opaque w and the transparent pixel.
TEST(ToolFlood, WindowsXpModesMatchAndWriteTheirOwnPart) {
    const ModeCase cases[] = {
        {kXpViewBlendedEditAll, colorInk(0x0000FF, 0xFF), {"rwK", "KW."}},
        {kXpViewBlendedEditColor, colorInk(0x0000FF, 0xFF), {"RrK", "KR."}},
        {kXpViewColorEditColor, colorInk(0x0000FF, 0xFF), {"RrK", "KR."}},
        {kXpViewBlendedEditAlpha, colorInk(0xFFFFFF, 0xFF), {"wwK", "kw."}},
        {kXpViewAlphaEditAlpha, colorInk(0xFFFFFF, 0xFF), {"wwK", "kw."}},
    };
    for (const ModeCase& c : cases) {
        Canvas cv(WindowsXP, {"WwK", "KW."}, kToolFlood, c.mode);
        cv.inks.colorA = c.ink;
        cv.click(0, 0);
        EXPECT_TRUE(imageIs(cv.image, c.after)) << "mode " << c.mode;
        cv.expectUndoRedo("mode " + std::to_string(c.mode));
    }
}

struct NoopCase {
    const char* name;
    int32_t format;
    int32_t mode;
    char seed;
    Ink ink;
};

// The fill must notice that nothing would change before it begins an undo unit, or an empty step
// would lie on top of the pencil dot. In the XP colour and alpha cases ink and seed differ in the
// part the mode does not write, and still count as equal.
TEST(ToolFlood, ASeedThatAlreadyHoldsTheStrokeColourLeavesUndoAsItWas) {
    const NoopCase cases[] = {
        {"true colour", TrueColor, 0, 'r', colorInk(0x0000FF)},
        {"true colour screen", TrueColor, 0, '.', maskInk(InkKind::Screen, 0)},
        {"indexed inverse", Color16, 0, '~', maskInk(InkKind::Inverse, 15)},
        {"xp all", WindowsXP, kXpViewBlendedEditAll, 'R', colorInk(0x0000FF, 0x80)},
        {"xp transparent", WindowsXP, kXpViewBlendedEditAll, ',', maskInk(InkKind::Screen, 0)},
        {"xp colour", WindowsXP, kXpViewBlendedEditColor, 'R', colorInk(0x0000FF, 0xFF)},
        {"xp alpha", WindowsXP, kXpViewBlendedEditAlpha, 'R', colorInk(0x808080, 0x80)},
        {"xp alpha grey", WindowsXP, kXpViewAlphaEditAlpha, 'R', colorInk(0x808080, 0x80)},
    };
    for (const NoopCase& c : cases) {
        Legend legend = defaultLegend(c.format);
        // Used by the transparent case: screen ink counts as already present when alpha is 0,
        // whatever the colour bytes hold.
        legend.set(',', 0x00FF0000u);  // fully transparent, blue colour bytes
        const std::string seedRow(3, c.seed);
        Canvas cv(c.format, {seedRow, seedRow}, legend, kToolPencil, c.mode);
        // Something to undo first: a pencil dot of another colour.
        cv.inks.colorA = c.format == Color16 ? colorInk(3) : colorInk(0x00FF00, 0xFF);
        // The dot lies at (2,1), so the seed at (0,0) used below keeps its first colour.
        cv.click(2, 1);
        const std::vector<uint8_t> dotted = cv.image.dib;
        ASSERT_TRUE(cv.image.undoAvailable) << c.name;

        cv.ctx.options.tool = kToolFlood;
        cv.inks.colorA = c.ink;
        ToolUpdate u = cv.click(0, 0);
        EXPECT_TRUE(u.handled) << c.name;
        EXPECT_FALSE(u.imageChanged) << c.name;
        EXPECT_EQ(cv.image.dib, dotted) << c.name;
        EXPECT_EQ(cv.image.undoAction, kUndoPencil) << c.name;
        EXPECT_FALSE(cv.image.redoAvailable) << c.name;
    }
}

struct PatternCase {
    int32_t pattern;
    CellPos seed;
    Art after;
};

// In a checkerboard no painted pixel has a painted four-neighbour, so a fill that spread only
// through what it painted would end at the seed. Every-other takes its parity from the seed. Even
// and odd are fixed to the image: even paints where x + y, counted from 0, is odd, so its seed
// (0,0) stays white.
TEST(ToolFlood, ThePatternLimitsPaintingButNotSpreading) {
    const PatternCase cases[] = {
        {kApplyEveryOther, {0, 0}, {"rwrw", "wrwr", "rwrw"}},
        {kApplyEveryOther, {1, 0}, {"wrwr", "rwrw", "wrwr"}},
        {kApplyEven, {0, 0}, {"wrwr", "rwrw", "wrwr"}},
        {kApplyOdd, {1, 0}, {"rwrw", "wrwr", "rwrw"}},
    };
    for (const PatternCase& c : cases) {
        Canvas cv(TrueColor, {"wwww", "wwww", "wwww"}, kToolFlood);
        cv.inks.colorA = colorInk(0x0000FF);
        cv.ctx.options.applyTo = c.pattern;
        cv.click(c.seed.x, c.seed.y);
        EXPECT_TRUE(imageIs(cv.image, c.after)) << "pattern " << c.pattern;
    }
}

// A modifier whose colour keeps every pixel matching the target: each pixel
// must still be visited once, however the queue is looked up.
struct SameColourModifier : PaintModifier {
    int calls = 0;
    bool changesColor() const override { return true; }
    PixelState colorAt(int32_t, int32_t, PixelState old) override {
        ++calls;
        return old;
    }
};

// A gradient-like modifier: the colour depends on the position.
struct RampModifier : PaintModifier {
    bool changesColor() const override { return true; }
    bool isGradient() const override { return true; }
    PixelState colorAt(int32_t x, int32_t y, PixelState) override {
        // x goes into the low byte and y into the next one, so (2,1) gives 0x2850. The factor 40
        // keeps both within a byte up to coordinate 6.
        return {uint32_t(40 * x) | (uint32_t(40 * y) << 8), false};
    }
};

// The fill runs round the black bar both ways and meets itself on the far side, where a pixel can
// be offered by two neighbours. There are 15 pixels less 3 black ones, hence 12 calls.
TEST(ToolFlood, EveryPixelJoinsTheQueueOnce) {
    Canvas cv(TrueColor, {"wwwww", "wkkkw", "wwwww"}, kToolFlood);
    SameColourModifier same;
    cv.ctx.modifier = &same;
    cv.inks.colorA = colorInk(0x0000FF);
    cv.inks.colorB = colorInk(0x00FF00);
    ToolUpdate u = cv.click(0, 0);
    EXPECT_EQ(same.calls, 12);
    EXPECT_EQ(u.cells.cells.size(), 12u);
    EXPECT_TRUE(imageIs(cv.image, {"wwwww", "wkkkw", "wwwww"}));
}

TEST(ToolFlood, AModifierGivesEachPixelItsOwnColour) {
    Canvas cv(TrueColor, {"www", "wkw"}, kToolFlood);
    RampModifier ramp;
    cv.ctx.modifier = &ramp;
    cv.inks.colorA = colorInk(0x0000FF);
    cv.inks.colorB = colorInk(0x00FF00);
    cv.click(2, 1);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            PixelState p;
            ASSERT_TRUE(readPixel(cv.image, x, y, p));
            const PixelState want = (x == 1 && y == 1) ? PixelState{0, false} : ramp.colorAt(x, y, {});
            EXPECT_EQ(p, want) << x << "," << y;
        }
    }
    cv.expectUndoRedo("ramp");
}

// The click uses the left button and colour A is an ordinary colour; the screen ink in colour B is
// enough for the refusal.
TEST(ToolFlood, GradientsRefuseTheScreenAndInverseInks) {
    Canvas cv(TrueColor, {"ww"}, kToolFlood);
    RampModifier ramp;
    cv.ctx.modifier = &ramp;
    cv.inks.colorA = colorInk(0x0000FF);
    cv.inks.colorB = maskInk(InkKind::Screen, 0);
    ToolUpdate u = cv.click(0, 0);
    EXPECT_EQ(u.notices, (Notices{{kStringGradientWithInk, NoticeKind::Error, 0}}));
    EXPECT_FALSE(cv.stroke.active);
    EXPECT_TRUE(imageIs(cv.image, {"ww"}));
}

struct DodgeModifier : PaintModifier {
    bool changesColor() const override { return true; }
    bool isDodgeBurn() const override { return true; }
};

// Pressed with the Pencil, so the refusal is not tied to the Flood tool. It must come before an
// undo unit begins, which is why undo has to stay unavailable.
TEST(ToolFlood, DodgeAndBurnAreRefusedInEditAll) {
    Canvas cv(WindowsXP, {"ww"}, kToolPencil, kXpViewBlendedEditAll);
    DodgeModifier dodge;
    cv.ctx.modifier = &dodge;
    ToolUpdate u = cv.click(0, 0);
    EXPECT_EQ(u.notices, (Notices{{kStringNoDodgeBurnEditAll, NoticeKind::Error, 0}}));
    EXPECT_FALSE(cv.image.undoAvailable);
}

struct BigCase {
    int32_t format;
    Ink ink;
};

// The fill starts at the last pixel and covers 256 x 256 = 65536 cells, one more than a 16-bit
// count can hold. The reported box is half open, so right and bottom are 256. Each ink must differ
// from what blankImage fills with, or the fill would count as no change.
TEST(ToolFlood, FillsAndUndoesAWhole256By256Image) {
    const BigCase cases[] = {
        {Monochrome, colorInk(1)},
        {Color256, colorInk(77)},
        {TrueColor, colorInk(0x123456)},
        {WindowsXP, colorInk(0x123456, 0x40)},
    };
    for (const BigCase& c : cases) {
        Canvas cv(blankImage(256, 256, c.format), kToolFlood);
        cv.inks.colorA = c.ink;
        ToolUpdate u = cv.click(255, 255);
        EXPECT_EQ(u.cells.cells.size(), 65536u);
        EXPECT_EQ(u.cells.left, 0);
        EXPECT_EQ(u.cells.top, 0);
        EXPECT_EQ(u.cells.right, 256);
        EXPECT_EQ(u.cells.bottom, 256);
        const PixelState want = strokeColorOf(c.ink, cv.image, 0);
        for (CellPos p : {CellPos{0, 0}, CellPos{255, 0}, CellPos{0, 255}, CellPos{128, 200}}) {
            PixelState got;
            ASSERT_TRUE(readPixel(cv.image, p.x, p.y, got));
            EXPECT_EQ(got.value, want.value) << c.format;
        }
        cv.expectUndoRedo("256 x 256 format " + std::to_string(c.format));
    }
}

TEST(ToolFlood, SeedsOutsideTheImageDoNothing) {
    Canvas cv(TrueColor, {"ww", "ww"}, kToolFlood);
    cv.inks.colorA = colorInk(0x0000FF);
    // Just left of the image, just below it, just right of it, and so far above that a row offset
    // computed before the bounds check would overflow int32_t.
    for (CellPos p : {CellPos{-1, 0}, CellPos{0, 2}, CellPos{2, 0}, CellPos{0, -2000000000}}) {
        ToolUpdate u = cv.click(p.x, p.y);
        EXPECT_FALSE(u.imageChanged);
    }
    EXPECT_TRUE(imageIs(cv.image, {"ww", "ww"}));
    EXPECT_FALSE(cv.image.undoAvailable);
}

struct EraseCase {
    const char* name;
    int32_t format;
    int32_t mode;
    int32_t size;
    int32_t button;
    CellPos at;
    Ink a, b;
    Art before, after;
};

// A square of size n reaches n pixels to each side: size 1 at (2,2) changes columns and rows 1 to
// 3, and at the corner (0,0) only 0 to 1. The left button replaces A by B, the right one B by A.
// Pixels need not be connected: in the XP alpha cases the K at (2,0) changes too, which Flood
// cannot reach in the same picture.
TEST(ToolEraser, ReplacesTheStrokeColourInsideItsSquare) {
    const Ink red = colorInk(0x0000FF), green = colorInk(0x00FF00), white = colorInk(0xFFFFFF);
    const Art reds = {"rrrrr", "rrrrr", "rrrrr", "rrrrr", "rrrrr"};
    const EraseCase cases[] = {
        {"size 1 is 3 x 3", TrueColor, 0, 1, 0, {2, 2}, red, green, reds,
         {"rrrrr", "rgggr", "rgggr", "rgggr", "rrrrr"}},
        {"the corner is 2 x 2", TrueColor, 0, 1, 0, {0, 0}, red, green, reds,
         {"ggrrr", "ggrrr", "rrrrr", "rrrrr", "rrrrr"}},
        {"size 2 is 5 x 5", TrueColor, 0, 2, 0, {2, 2}, red, green, reds,
         {"ggggg", "ggggg", "ggggg", "ggggg", "ggggg"}},
        {"only the stroke colour", TrueColor, 0, 1, 0, {1, 1}, red, white, {"rgb", "brg", "gbr"},
         {"wgb", "bwg", "gbw"}},
        {"right button: B by A", TrueColor, 0, 1, 1, {1, 1}, red, green, {"rgb", "brg", "gbr"},
         {"rrb", "brr", "rbr"}},
        {"true colour screen", TrueColor, 0, 1, 0, {1, 0}, maskInk(InkKind::Screen, 0), red, {".~k"},
         {"r~k"}},
        {"indexed inverse", Color16, 0, 1, 0, {1, 0}, maskInk(InkKind::Inverse, 15), colorInk(9), {".~f"},
         {".9f"}},
        {"xp all", WindowsXP, kXpViewBlendedEditAll, 4, 0, {0, 0}, colorInk(0xFFFFFF, 0x80), colorInk(0x0000FF, 0xFF),
         {"WwK", "KW."}, {"rwK", "Kr."}},
        {"xp colour", WindowsXP, kXpViewBlendedEditColor, 4, 0, {0, 0}, colorInk(0xFFFFFF, 0xFF),
         colorInk(0x0000FF, 0x10), {"WwK", "KW."}, {"RrK", "KR."}},
        {"xp colour view", WindowsXP, kXpViewColorEditColor, 4, 0, {0, 0}, colorInk(0xFFFFFF, 0xFF),
         colorInk(0x0000FF, 0x10), {"WwK", "KW."}, {"RrK", "KR."}},
        {"xp alpha", WindowsXP, kXpViewBlendedEditAlpha, 4, 0, {0, 0}, colorInk(0x808080, 0x80),
         colorInk(0xFFFFFF, 0xFF), {"WwK", "KW."}, {"wwk", "kw."}},
        {"xp alpha view", WindowsXP, kXpViewAlphaEditAlpha, 4, 0, {0, 0}, colorInk(0x808080, 0x80),
         colorInk(0xFFFFFF, 0xFF), {"WwK", "KW."}, {"wwk", "kw."}},
        {"xp transparent", WindowsXP, kXpViewBlendedEditAll, 4, 0, {0, 0}, maskInk(InkKind::Screen, 0),
         colorInk(0x0000FF, 0xFF), {".,k"}, {"rrk"}},
    };
    for (const EraseCase& c : cases) {
        Legend legend = defaultLegend(c.format);
        legend.set(',', 0x00FF0000u);
        Canvas cv(c.format, c.before, legend, kToolColorEraser, c.mode);
        cv.ctx.options.eraserSize = c.size;
        cv.inks.colorA = c.a;
        cv.inks.colorB = c.b;
        cv.click(c.at.x, c.at.y, c.button);
        EXPECT_TRUE(imageIs(cv.image, c.after, legend)) << c.name;
        EXPECT_EQ(cv.image.undoAction, kUndoErase) << c.name;
        cv.expectUndoRedo(c.name);
    }
}

// With the default size the path from (0,1) to (4,1) covers columns 0 to 5, which leaves the last
// column red. One undo has to take back the press and the move together.
TEST(ToolEraser, ErasesAlongTheDraggedPathInOneUnit) {
    Canvas cv(TrueColor, {"rrrrrrr", "rrrrrrr", "rrrrrrr"}, kToolColorEraser);
    cv.inks.colorA = colorInk(0x0000FF);
    cv.inks.colorB = colorInk(0x00FF00);
    cv.before = cv.image.dib;
    pressTool(cv.stroke, cv.ctx, 0, 0, 1, false);
    moveTool(cv.stroke, cv.ctx, 4, 1, false);
    releaseTool(cv.stroke, cv.ctx);
    EXPECT_TRUE(imageIs(cv.image, {"ggggggr", "ggggggr", "ggggggr"}));
    cv.expectUndoRedo("eraser path");
}

// Boxes are half open and clipped to 4 x 4. Size 3 at (-2,1) spans columns -5 to 1 and rows -2 to
// 4, which leaves columns 0 to 1 and rows 0 to 3. A square wholly outside needs equal left and
// right edges, wherever they lie.
TEST(ToolEraser, ASquareOffTheImageIsEmpty) {
    const ImageFormat img = blankImage(4, 4, TrueColor);
    EXPECT_EQ(eraserSquare(img, 1, 0, 0), (CellBox{0, 0, 2, 2}));
    EXPECT_EQ(eraserSquare(img, 1, 3, 3), (CellBox{2, 2, 4, 4}));
    EXPECT_EQ(eraserSquare(img, 3, -2, 1), (CellBox{0, 0, 2, 4}));
    const CellBox off = eraserSquare(img, 1, 10, 10);
    EXPECT_EQ(off.left, off.right);
    const CellBox far = eraserSquare(img, 1, 2000000000, -2000000000);
    EXPECT_EQ(far.left, far.right);
}

// The found cells are listed row by row from the top, left to right within a row, and the
// comparison depends on that order.
struct LocateCase {
    const char* name;
    int32_t format;
    int32_t mode;
    Art art;
    CellPos at;
    std::vector<CellPos> found;
};

// The search ignores connection and compares as the edit mode does. For the seed W, edit-all finds
// the two W, the colour mode also the opaque w, and the alpha mode the K at (2,0) instead. The two
// transparent pixels match although their colour bytes differ.
TEST(ToolLocator, FindsEveryPixelOfTheColour) {
    const LocateCase cases[] = {
        {"one pixel", TrueColor, 0, {"wwr", "www"}, {2, 0}, {{2, 0}}},
        {"mask state counts", TrueColor, 0, {"k.k", ".k~"}, {0, 0}, {{0, 0}, {2, 0}, {1, 1}}},
        {"screen pixels", Color16, 0, {"0.0", ".~."}, {1, 0}, {{1, 0}, {0, 1}, {2, 1}}},
        {"xp whole value", WindowsXP, kXpViewBlendedEditAll, {"WwK", "W.,"}, {0, 0}, {{0, 0}, {0, 1}}},
        {"xp transparent", WindowsXP, kXpViewBlendedEditAll, {"WwK", "W.,"}, {1, 1}, {{1, 1}, {2, 1}}},
        {"xp colour", WindowsXP, kXpViewColorEditColor, {"WwK", "W.,"}, {0, 0}, {{0, 0}, {1, 0}, {0, 1}}},
        {"xp alpha", WindowsXP, kXpViewAlphaEditAlpha, {"WwK", "W.,"}, {0, 0}, {{0, 0}, {2, 0}, {0, 1}}},
    };
    for (const LocateCase& c : cases) {
        Legend legend = defaultLegend(c.format);
        legend.set(',', 0x00FF0000u);
        Canvas cv(c.format, c.art, legend, kToolColorLocator, c.mode);
        ToolUpdate u = cv.click(c.at.x, c.at.y);
        EXPECT_TRUE(u.located) << c.name;
        EXPECT_FALSE(u.beep) << c.name;
        EXPECT_EQ(u.locatedCells, c.found) << c.name;
        EXPECT_FALSE(cv.stroke.active) << c.name;
        EXPECT_FALSE(cv.image.undoAvailable) << c.name;
    }
    Canvas cv(TrueColor, {"ww"}, kToolColorLocator);
    ToolUpdate off = cv.click(5, 0);
    EXPECT_TRUE(off.handled);
    EXPECT_FALSE(off.located);
}

// The wanted pick holds the button, the kind, the value and an alpha, with -1 where no separate
// alpha is given.
struct SelectCase {
    const char* name;
    int32_t format;
    int32_t mode;
    char pixel;
    int32_t button;
    ColorPick want;
};

// R is red at alpha 0x80. The edit-all and colour modes split it into colour 0x0000FF and alpha
// 0x80, while the alpha modes give 0x80 as the pick itself. A transparent pixel in an alpha mode
// is picked as alpha 0 and not as screen.
TEST(ToolSelector, PicksTheColourAsTheInkToSet) {
    const SelectCase cases[] = {
        {"index", Color16, 0, '5', 0, {0, PickKind::Entry, 5, -1}},
        {"indexed screen", Color16, 0, '.', 1, {1, PickKind::Screen, 0, -1}},
        {"indexed inverse", Color16, 0, '~', 0, {0, PickKind::Inverse, 15, -1}},
        {"true colour", TrueColor, 0, 'r', 0, {0, PickKind::Color, 0x0000FF, -1}},
        {"true colour inverse", TrueColor, 0, '~', 0, {0, PickKind::Inverse, 0xFFFFFF, -1}},
        {"true colour screen", TrueColor, 0, '.', 0, {0, PickKind::Screen, 0, -1}},
        {"xp colour with alpha", WindowsXP, kXpViewBlendedEditAll, 'R', 0, {0, PickKind::Color, 0x0000FF, 0x80}},
        {"xp colour view", WindowsXP, kXpViewColorEditColor, 'R', 1, {1, PickKind::Color, 0x0000FF, 0x80}},
        {"xp alpha", WindowsXP, kXpViewBlendedEditAlpha, 'R', 0, {0, PickKind::Alpha, 0x80, -1}},
        {"xp alpha view", WindowsXP, kXpViewAlphaEditAlpha, '.', 0, {0, PickKind::Alpha, 0, -1}},
    };
    for (const SelectCase& c : cases) {
        Canvas cv(c.format, {std::string(1, c.pixel)}, kToolColorSelector, c.mode);
        ToolUpdate u = cv.click(0, 0, c.button);
        EXPECT_TRUE(u.picked) << c.name;
        EXPECT_EQ(u.pick, c.want) << c.name;
        EXPECT_FALSE(cv.image.undoAvailable) << c.name;
    }
    Canvas cv(TrueColor, {"w"}, kToolColorSelector);
    EXPECT_FALSE(cv.click(1, 0).picked);
}

}  // namespace
}  // namespace easelry
