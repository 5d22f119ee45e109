// Tests of the palette window's model (src/palette/palette_window_model.h).
#include "palette/palette_window_model.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "../workspace/workspace_fixture.h"
#include "base/state_block.h"
#include "editor/pixel_access.h"
#include "workspace/format_order.h"

namespace easelry {
namespace {

// Every expected pixel position in the tests below depends on these numbers. The window is one
// pixel wider than the grid plus both frames, as in 108 + 2 * 4 + 1 = 117, and its height adds 17
// + 2 * 3 = 23 to the client height.
constexpr PaletteMetrics kMetrics{4, 3, 17, 13};  // frame x, frame y, small caption, text height

// --- Layout ------------------------------------------------------------

struct LayoutCase {
    // Mode matters for the Windows XP format; the TrueColor row with mode 3 expects the same
    // layout as Color256 with mode 0.
    int32_t format, mode;
    int32_t windowW, windowH, clientH;
    PaletteRect grid;
    bool menu, blend, opacityRow, opacityShown;
};

// The three large formats share one grid, and Windows XP adds 33 pixels below it for the opacity
// row. That row keeps its space in every XP mode listed, but its controls show only in mode 0.
// Modes 2 and 4 also lose the menu button and the blend area.
TEST(PaletteWindowLayout, SizesAndPartsPerFormatAndMode) {
    const LayoutCase cases[] = {
        {Monochrome, 0, 117, 42, 19, {0, 0, 108, 18}, false, false, false, false},
        {Color16, 0, 117, 78, 55, {0, 0, 108, 54}, false, false, false, false},
        {Color256, 0, 177, 369, 346, {0, 0, 168, 308}, true, true, false, false},
        {TrueColor, 3, 177, 369, 346, {0, 0, 168, 308}, true, true, false, false},
        {WindowsXP, 0, 177, 402, 379, {0, 0, 168, 308}, true, true, true, true},
        {WindowsXP, 1, 177, 402, 379, {0, 0, 168, 308}, true, true, true, false},
        {WindowsXP, 2, 177, 402, 379, {0, 0, 168, 308}, false, false, true, false},
        {WindowsXP, 4, 177, 402, 379, {0, 0, 168, 308}, false, false, true, false},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " mode " << c.mode);
        const PaletteLayout l = paletteLayout(c.format, c.mode, kMetrics);
        EXPECT_EQ(l.windowWidth, c.windowW);
        EXPECT_EQ(l.windowHeight, c.windowH);
        EXPECT_EQ(l.clientHeight, c.clientH);
        EXPECT_EQ(l.windowHeight - l.clientHeight, 17 + 2 * 3);
        EXPECT_EQ(l.grid, c.grid);
        EXPECT_EQ(l.menuButtonShown, c.menu);
        EXPECT_EQ(l.blendArea, c.blend);
        EXPECT_EQ(l.blendHitTested, c.blend);
        EXPECT_EQ(l.opacityRow, c.opacityRow);
        EXPECT_EQ(l.opacityShown, c.opacityShown);
        // Relies on the numeric order of the format constants: Monochrome and Color16 must stay
        // below Color256, TrueColor and WindowsXP above it.
        EXPECT_EQ(l.resetDisplayOrder, c.format >= Color256);
    }
    // The blend row starts 314 pixels below the caption height, 17 + 314 = 331, and like the other
    // rectangles excludes its right and bottom edges.
    const PaletteLayout big = paletteLayout(Color256, 0, kMetrics);
    EXPECT_EQ(big.menuButton, (PaletteRect{140, 0, 166, 13}));
    EXPECT_EQ(big.blendRow, (PaletteRect{0, 331, 177, 345}));
}

TEST(PaletteWindowLayout, OpacityRowControls) {
    const PaletteLayout l = paletteLayout(WindowsXP, 0, kMetrics);
    // The row begins two pixels below the blend row, which ends at 345.
    EXPECT_EQ(l.opacityTop, 347);
    EXPECT_EQ(l.opacityHeight, 30);  // max(26, 20) + 4
    // The arguments are the label's width and the text height. The label starts two pixels inside
    // the row, at 347 + 2 = 349, and the percent text sits directly under it, from 349 + 13 = 362.
    const OpacityRowLayout r = opacityRowLayout(l, 40, 13);
    EXPECT_EQ(r.label, (PaletteRect{2, 349, 42, 362}));
    EXPECT_EQ(r.percentText, (PaletteRect{2, 362, 42, 375}));
    // The slider is sized in two steps: a first width here, then a final one from
    // opacitySliderRect once the thumb and channel lengths are known. With thumb 8 and channel 90
    // the final width is 8 - 90 + 200 = 118, which is 164 - 46 below.
    EXPECT_EQ(r.sliderFirstWidth, 100);  // A = 169 - 40 - 4 = 125
    // Final width min(A, thumb - channel + 200), centred right of the label.
    EXPECT_EQ(opacitySliderRect(l, 40, 8, 90), (PaletteRect{46, 352, 164, 372}));
    // Here 8 - 20 + 200 = 188 is more than the room of 125, so the room sets the width.
    EXPECT_EQ(opacitySliderRect(l, 40, 8, 20).right - opacitySliderRect(l, 40, 8, 20).left, 125);
    // A label wider than the window leaves no room rather than a negative width.
    EXPECT_EQ(opacityRowLayout(l, 400, 13).sliderFirstWidth, 0);
    // The final rectangle must collapse to zero width as well, with right equal to left and not
    // smaller.
    EXPECT_EQ(opacitySliderRect(l, 400, 8, 20).right, opacitySliderRect(l, 400, 8, 20).left);
}

// --- Hit testing -------------------------------------------------------

DisplayOrder reversedOrder() {
    // Position p holds entry 255 - p, so a test that mixed up positions and entries would fail,
    // which the identity order would hide. Only the two index tables are filled; a caller that
    // needs display colours must refresh or set them itself.
    DisplayOrder o;
    for (int p = 0; p < 256; ++p) {
        o.indexAtPosition[size_t(p)] = uint8_t(255 - p);
        o.positionOfIndex[size_t(255 - p)] = uint8_t(p);
    }
    return o;
}

// Expected hit for one point. A negative position on a Screen or Inverse cell means the position
// is not checked, while entry and value are compared even when they are -1.
struct HitCase {
    int32_t format, mode, x, y;
    PaletteCellKind kind;
    int32_t position, entry, value;
    bool inGrid;
};

// Points lie on the first and last pixel of cells and in the gaps between them. A gap still counts
// as inside the grid, although it has no cell; only a point past the grid's edge, such as y = 18
// in Monochrome, clears inGrid.
TEST(PaletteWindowHit, CellBordersPerFormat) {
    using K = PaletteCellKind;
    // In the large grids a cell starts every 14 pixels from 1 and is 13 wide, so x = 14 is a gap.
    // For (99, 295) the column is 98 / 14 = 7 and the row 294 / 14 = 21. Two rows of ten come
    // first, then rows of twelve: 20 + 19 * 12 + 7 = 255, the last position. The next cell, at x =
    // 113, would be 256 and so is empty.
    const HitCase cases[] = {
        // Monochrome: 27 i + 1 <= x < 27 i + 27, 1 <= y < 18.
        {Monochrome, 0, 0, 5, K::None, -1, -1, -1, true},
        {Monochrome, 0, 1, 1, K::Entry, 0, 0, -1, true},
        {Monochrome, 0, 26, 17, K::Entry, 0, 0, -1, true},
        {Monochrome, 0, 27, 5, K::None, -1, -1, -1, true},
        {Monochrome, 0, 28, 5, K::Entry, 1, 1, -1, true},
        {Monochrome, 0, 55, 1, K::Screen, 2, -1, -1, true},
        {Monochrome, 0, 107, 17, K::Inverse, 3, -1, -1, true},
        {Monochrome, 0, 107, 18, K::None, -1, -1, -1, false},
        {Monochrome, 0, 5, 0, K::None, -1, -1, -1, true},
        // 16 colours: fixed cell order, then Screen and Inverse.
        {Color16, 0, 1, 1, K::Entry, 0, 13, -1, true},
        {Color16, 0, 18, 1, K::None, -1, -1, -1, true},
        {Color16, 0, 19, 1, K::Entry, 1, 12, -1, true},
        {Color16, 0, 1, 19, K::Entry, 6, 5, -1, true},
        {Color16, 0, 17, 35, K::Entry, 6, 5, -1, true},
        {Color16, 0, 1, 37, K::Entry, 12, 0, -1, true},
        {Color16, 0, 55, 37, K::Entry, 15, 15, -1, true},
        {Color16, 0, 73, 37, K::Screen, 16, -1, -1, true},
        {Color16, 0, 107, 53, K::Inverse, 17, -1, -1, true},
        // 256 colours (reversed display order): rows 0 and 1 hold 10 colours.
        {Color256, 0, 1, 1, K::Entry, 0, 255, -1, true},
        {Color256, 0, 127, 1, K::Entry, 9, 246, -1, true},
        {Color256, 0, 141, 1, K::None, -1, -1, -1, true},
        {Color256, 0, 1, 15, K::Entry, 10, 245, -1, true},
        {Color256, 0, 141, 15, K::Screen, -1, -1, -1, true},
        {Color256, 0, 154, 15, K::None, -1, -1, -1, true},
        {Color256, 0, 155, 27, K::Inverse, -1, -1, -1, true},
        {Color256, 0, 1, 29, K::Entry, 20, 235, -1, true},
        {Color256, 0, 14, 29, K::None, -1, -1, -1, true},
        {Color256, 0, 15, 29, K::Entry, 21, 234, -1, true},
        {Color256, 0, 167, 29, K::Entry, 31, 224, -1, true},
        {Color256, 0, 99, 295, K::Entry, 255, 0, -1, true},
        {Color256, 0, 113, 295, K::None, -1, -1, -1, true},
        {TrueColor, 0, 141, 15, K::Screen, -1, -1, -1, true},
        // Windows XP: no Screen or Inverse cell; alpha modes give levels.
        {WindowsXP, 0, 141, 15, K::None, -1, -1, -1, true},
        {WindowsXP, 1, 1, 15, K::Entry, 10, 245, -1, true},
        {WindowsXP, 2, 15, 1, K::Alpha, 1, -1, 1, true},
        {WindowsXP, 4, 99, 295, K::Alpha, 255, -1, 255, true},
    };
    const DisplayOrder order = reversedOrder();
    for (const HitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " mode " << c.mode << " at " << c.x << "," << c.y);
        const PaletteHit h = paletteHitTest(paletteLayout(c.format, c.mode, kMetrics), order, c.x, c.y);
        EXPECT_EQ(h.kind, c.kind);
        EXPECT_EQ(h.inGrid, c.inGrid);
        // On a miss only the kind and inGrid are compared; the other numbers in those table rows
        // are not checked.
        if (c.kind == K::None) continue;
        if (c.position >= 0) {
            EXPECT_EQ(h.position, c.position);
        }
        EXPECT_EQ(h.entry, c.entry);
        EXPECT_EQ(h.value, c.value);
    }
}

TEST(PaletteWindowHit, BlendRowAndEndButtons) {
    // The three flags exclude one another in every row of the table. A cell of -1 stands for no
    // blend cell and is also the value the hit must report.
    struct Case {
        int32_t format, mode, x, y;
        bool row, left, right;
        int32_t cell;
    };
    // Row top = cap + 314 = 331.
    const Case cases[] = {
        {Color256, 0, 1, 332, true, false, false, 0},
        {Color256, 0, 0, 332, true, false, false, -1},
        {Color256, 0, 1, 331, true, false, false, -1},
        {Color256, 0, 14, 340, true, false, false, -1},
        {Color256, 0, 155, 344, true, false, false, 11},
        {Color256, 0, 170, 340, true, false, false, -1},
        {Color256, 0, 155, 345, false, false, false, -1},
        {TrueColor, 0, 5, 314, false, true, false, -1},
        {TrueColor, 0, 18, 327, false, true, false, -1},
        {TrueColor, 0, 19, 327, false, false, false, -1},
        {WindowsXP, 3, 148, 314, false, false, true, -1},
        {WindowsXP, 2, 148, 314, false, false, false, -1},
        {WindowsXP, 4, 1, 332, false, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " mode " << c.mode << " at " << c.x << "," << c.y);
        // A default display order is enough here, because the grid ends at y = 308 and all the
        // points lie below it.
        const PaletteHit h = paletteHitTest(paletteLayout(c.format, c.mode, kMetrics), DisplayOrder{}, c.x, c.y);
        EXPECT_EQ(h.inBlendRow, c.row);
        EXPECT_EQ(h.onLeftEnd, c.left);
        EXPECT_EQ(h.onRightEnd, c.right);
        EXPECT_EQ(h.kind, c.cell >= 0 ? PaletteCellKind::Blend : PaletteCellKind::None);
        EXPECT_EQ(h.value, c.cell);
    }
}

// --- Color Blend -------------------------------------------------------

TEST(PaletteWindowBlend, CellsFromAnchorsTruncateTowardZero) {
    // Cell k is the start minus trunc(k * (start - end) / 12) for each channel. From 255 to 0,
    // cell 1 is 255 - 21 = 234 and cell 10 is 255 - 212 = 43. The divisor is 12 although the last
    // cell is 11, so cell 11 must keep its anchor; the formula would give it 255 - 233 = 22.
    struct Case {
        ColorValue s, e;
        int cell;
        ColorValue expected;
    };
    const Case cases[] = {
        {rgb(255, 0, 0), rgb(0, 0, 255), 1, rgb(234, 0, 21)},
        {rgb(255, 0, 0), rgb(0, 0, 255), 10, rgb(43, 0, 212)},
        {rgb(255, 0, 0), rgb(0, 0, 255), 11, rgb(0, 0, 255)},
        {rgb(10, 0, 0), rgb(0, 10, 0), 1, rgb(10, 0, 0)},  // 10 - trunc(10/12), 0 - trunc(-10/12)
        {rgb(10, 0, 0), rgb(0, 10, 0), 5, rgb(6, 4, 0)},
        {rgb(10, 0, 0), rgb(0, 10, 0), 10, rgb(2, 8, 0)},
    };
    for (const Case& c : cases) {
        // Only the two anchors are set before the call, so whatever stands in cells 1 to 10 comes
        // from recomputeBlend.
        std::array<ColorValue, kBlendCells> b{};
        b[0] = c.s;
        b[11] = c.e;
        recomputeBlend(b);
        EXPECT_EQ(b[size_t(c.cell)], c.expected) << c.cell;
    }
}

// Setting either end recomputes the cells between, so after both calls cell 1 already holds the
// mix of red and blue.
TEST(PaletteWindowBlend, AnchorsTakeInkColourButNotScreenOrInverse) {
    std::array<ColorValue, kBlendCells> b{};
    Notices n;
    Ink red;
    red.inkColor = rgb(255, 0, 0);
    Ink blue;
    blue.inkColor = rgb(0, 0, 255);
    EXPECT_TRUE(setBlendAnchor(b, 0, red, n));
    EXPECT_TRUE(setBlendAnchor(b, 11, blue, n));
    EXPECT_EQ(b[1], rgb(234, 0, 21));
    EXPECT_TRUE(n.empty());
    const auto before = b;
    for (InkKind k : {InkKind::Screen, InkKind::Inverse}) {
        Ink s;
        s.kind = k;
        // A colour that differs from the anchor in place, so a Screen or Inverse ink that was
        // taken by mistake would change the cells.
        s.inkColor = rgb(1, 2, 3);
        EXPECT_FALSE(setBlendAnchor(b, 0, s, n));
    }
    EXPECT_EQ(b, before);
    // Each refusal adds one notice to the list and does not replace the one before.
    EXPECT_EQ(n, (Notices{{1326, NoticeKind::Information, 0}, {1326, NoticeKind::Information, 0}}));
    // Only cells 0 and 11 are anchors; a cell between them is refused even for a plain colour.
    EXPECT_FALSE(setBlendAnchor(b, 5, red, n));
}

// --- Mouse ---------------------------------------------------------------

struct Rig {
    // Everything one mouse test needs, owned in one place. The environment holds pointers to the
    // members beside it, so a Rig must be used where it was built: a copy would still point into
    // the original.
    PaletteLayout layout;
    PaletteState palette;
    DisplayOrder order = reversedOrder();
    InkState inks;
    PaletteWindowState st;
    PaletteEnv env;
    explicit Rig(int32_t format, int32_t mode = 0) {
        layout = paletteLayout(format, mode, kMetrics);
        // Each entry's colour spells out its index, so entry 254 is rgb(254, 0, 1) and the
        // expected colours below can be read back to entries.
        for (int i = 0; i < 256; ++i) palette.currentPalette[size_t(i)] = rgb(uint8_t(i), 0, uint8_t(255 - i));
        // The reversed order comes without colours, so this must run after the palette is filled.
        // A test that changes the palette later has to refresh again.
        refreshDisplayColors(order, palette.currentPalette);
        for (int i = 0; i < kBlendCells; ++i) st.blendColors[size_t(i)] = rgb(uint8_t(10 + i), 20, 30);
        // The mode is kept in two places, the layout and the inks, and both must agree for the
        // mouse code to see one consistent state.
        inks.xpEditMode = mode;
        env.layout = &layout;
        env.palette = &palette;
        env.order = &order;
        env.inks = &inks;
    }
};

// Cell 3 starts at 3 * 14 + 1 = 43, and y = 335 lies within the cell rows 332 to 344. The tests
// use this point to press on a blend cell.
constexpr int32_t kBlend3X = 43, kRowY = 335;  // Color Blend cell 3

// One press, one move and one release with the expected reply. The ink columns count only when
// setInk is true and dropEntry only when drop is true; notice 0 means that none may be given.
struct ClickCase {
    const char* name;
    int32_t format, mode;
    PaletteButton button;
    int32_t downX, downY, moveX, moveY, upX, upY;
    bool setInk;
    InkWhich which;
    InkChoiceKind kind;
    uint32_t value;
    bool drop;
    int32_t dropEntry;
    int notice;
};

// Runs the whole path of press, move and release. The left button sets ink A and the right button
// ink B. A press on a blend cell ends as a click or as a drop, depending on how far the pointer
// moved before the release.
TEST(PaletteWindowMouse, ClicksAndDrops) {
    using B = PaletteButton;
    using C = InkChoiceKind;
    const ColorValue cell3 = rgb(13, 20, 30);
    // "blend tc 2px" moves 1 + 1 = 2 and stays a click, while "drop tc" moves 2 + 1 = 3 and
    // becomes a drag. The target of a drop is the cell under the release: (1, 29) is position 20,
    // which holds entry 235. In Color256 a plain click on a blend cell sets no ink, but dragging
    // from it works.
    const ClickCase cases[] = {
        {"entry", Color256, 0, B::Left, 15, 1, 15, 1, 15, 1, true, InkWhich::A, C::Entry, 254, false, -1, 0},
        {"screen", Color256, 0, B::Right, 141, 15, 141, 15, 141, 15, true, InkWhich::B, C::Screen, 0, false, -1, 0},
        {"inverse16", Color16, 0, B::Left, 91, 37, 91, 37, 91, 37, true, InkWhich::A, C::Inverse, 0, false, -1, 0},
        {"c16 order", Color16, 0, B::Right, 19, 1, 19, 1, 19, 1, true, InkWhich::B, C::Entry, 12, false, -1, 0},
        {"alpha", WindowsXP, 4, B::Left, 15, 1, 15, 1, 15, 1, true, InkWhich::A, C::Alpha, 1, false, -1, 0},
        {"gap", Color256, 0, B::Left, 14, 1, 14, 1, 14, 1, false, InkWhich::A, C::Entry, 0, false, -1, 0},
        {"blend tc 2px", TrueColor, 0, B::Left, kBlend3X, kRowY, kBlend3X + 1, kRowY + 1, kBlend3X + 1, kRowY + 1,
         true, InkWhich::A, C::Color, cell3, false, -1, 0},
        {"blend 256 click", Color256, 0, B::Left, kBlend3X, kRowY, kBlend3X, kRowY, kBlend3X, kRowY, false,
         InkWhich::A, C::Entry, 0, false, -1, 0},
        {"drop tc", TrueColor, 0, B::Left, kBlend3X, kRowY, kBlend3X + 2, kRowY + 1, 15, 1, false, InkWhich::A,
         C::Entry, 0, true, 254, 0},
        {"drop 256 3px", Color256, 0, B::Right, kBlend3X, kRowY, kBlend3X, kRowY - 3, 1, 29, false, InkWhich::B,
         C::Entry, 0, true, 235, 0},
        {"drop screen", Color256, 0, B::Left, kBlend3X, kRowY, 141, 15, 141, 15, false, InkWhich::A, C::Entry, 0,
         false, -1, 1335},
        {"drop outside grid", TrueColor, 0, B::Left, kBlend3X, kRowY, 80, 330, 80, 330, false, InkWhich::A,
         C::Entry, 0, false, -1, 0},
        {"drop xp empty", WindowsXP, 0, B::Left, kBlend3X, kRowY, 141, 15, 141, 15, false, InkWhich::A, C::Entry,
         0, false, -1, 0},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Rig for each case, so no button state or ink carries over from the case before.
        Rig rig(c.format, c.mode);
        const PaletteMouseReply d = paletteButtonDown(rig.st, rig.env, c.button, c.downX, c.downY);
        ASSERT_FALSE(d.ignored);
        EXPECT_TRUE(d.capture);
        paletteMouseMoveDown(rig.st, rig.env, c.moveX, c.moveY);
        const PaletteMouseReply u = paletteButtonUp(rig.st, rig.env, c.button, c.upX, c.upY);
        // Capture is released and the state returns to 0 however the gesture ends, even for a
        // press on a gap that sets nothing.
        EXPECT_TRUE(u.releaseCapture);
        EXPECT_EQ(rig.st.paletteMouseState, 0);
        EXPECT_EQ(u.setInk, c.setInk);
        if (c.setInk) {
            EXPECT_EQ(u.which, c.which);
            EXPECT_EQ(u.choice.kind, c.kind);
            EXPECT_EQ(u.choice.value, c.value);
        }
        EXPECT_EQ(u.drop, c.drop);
        if (c.drop) {
            EXPECT_EQ(u.dropEntry, c.dropEntry);
            EXPECT_EQ(u.dropColor, cell3);
        }
        if (c.notice) EXPECT_EQ(u.notices, (Notices{{c.notice, NoticeKind::Information, 0}}));
        else EXPECT_TRUE(u.notices.empty());
    }
}

// The distance is the sum of the horizontal and vertical steps, without sign: (2, -1) makes 3 and
// starts a drag, (1, -1) makes 2 and does not.
TEST(PaletteWindowMouse, DragStartsAtThreeStepsOnlyFromBlendCells) {
    struct Case {
        int32_t downX, downY, dx, dy;
        bool starts;
    };
    const Case cases[] = {
        {kBlend3X, kRowY, 2, 0, false}, {kBlend3X, kRowY, 1, -1, false}, {kBlend3X, kRowY, -3, 0, true},
        {kBlend3X, kRowY, 2, -1, true}, {15, 1, 10, 10, false},  // a press on the grid never drags
    };
    for (const Case& c : cases) {
        Rig rig(TrueColor);
        paletteButtonDown(rig.st, rig.env, PaletteButton::Left, c.downX, c.downY);
        const PaletteMouseReply m = paletteMouseMoveDown(rig.st, rig.env, c.downX + c.dx, c.downY + c.dy);
        EXPECT_EQ(m.dragStarted, c.starts) << c.dx << "," << c.dy;
        // State 1 is a press being held and 3 is a drag; a press on the grid stays in 1 however
        // far it moves.
        EXPECT_EQ(rig.st.paletteMouseState, c.starts ? 3 : 1);
    }
}

TEST(PaletteWindowMouse, PressesThatDoNothing) {
    Rig rig(Color256);
    // The point lies between the grid's end at 308 and the blend row at 331, and between the two
    // end buttons, so it hits nothing. An ignored press must leave neither state nor capture
    // behind.
    EXPECT_TRUE(paletteButtonDown(rig.st, rig.env, PaletteButton::Left, 100, 320).ignored);  // caption band
    EXPECT_EQ(rig.st.paletteMouseState, 0);
    EXPECT_FALSE(rig.st.captured);
    // The same point is pressed again after the editor closes, which shows that the open editor
    // alone caused the refusal.
    rig.env.colorEditorOpen = true;
    EXPECT_TRUE(paletteButtonDown(rig.st, rig.env, PaletteButton::Left, 15, 1).ignored);
    rig.env.colorEditorOpen = false;
    // A second button while the first is held.
    EXPECT_FALSE(paletteButtonDown(rig.st, rig.env, PaletteButton::Left, 15, 1).ignored);
    // The first button keeps the gesture, and its release below ends it; the refused second button
    // has no effect on that.
    EXPECT_TRUE(paletteButtonDown(rig.st, rig.env, PaletteButton::Right, 15, 1).ignored);
    // A release without a press is no click.
    paletteButtonUp(rig.st, rig.env, PaletteButton::Left, 15, 1);
    EXPECT_FALSE(paletteButtonUp(rig.st, rig.env, PaletteButton::Left, 15, 1).setInk);
    // The right button drawing on the canvas: no ink from the palette.
    rig.env.rightDrawingOnCanvas = true;
    // The flag is checked through the result of the release: the click goes through both calls but
    // must come back without an ink.
    paletteButtonDown(rig.st, rig.env, PaletteButton::Left, 15, 1);
    EXPECT_FALSE(paletteButtonUp(rig.st, rig.env, PaletteButton::Left, 15, 1).setInk);
}

// The left button copies ink A and the right button ink B into the anchor of the end button that
// was clicked. The points (10, 320) and (150, 320) lie on the left and right end buttons.
TEST(PaletteWindowMouse, EndButtonsSetAnchorsFromTheClickedInk) {
    Rig rig(Color256);
    rig.inks.colorA.inkColor = rgb(255, 0, 0);
    rig.inks.colorB.inkColor = rgb(0, 0, 255);
    paletteButtonDown(rig.st, rig.env, PaletteButton::Left, 10, 320);
    EXPECT_TRUE(paletteButtonUp(rig.st, rig.env, PaletteButton::Left, 10, 320).repaintBlend);
    paletteButtonDown(rig.st, rig.env, PaletteButton::Right, 150, 320);
    EXPECT_TRUE(paletteButtonUp(rig.st, rig.env, PaletteButton::Right, 150, 320).repaintBlend);
    EXPECT_EQ(rig.st.blendColors[0], rgb(255, 0, 0));
    // Cell 10 is an interpolated cell, so its value proves that the cells between were recomputed
    // after the second anchor was set.
    EXPECT_EQ(rig.st.blendColors[10], rgb(43, 0, 212));
    EXPECT_EQ(rig.st.blendColors[11], rgb(0, 0, 255));
    // A refused ink leaves the anchor alone, asks for no repaint and passes the notice on in the
    // reply.
    rig.inks.colorA.kind = InkKind::Screen;
    paletteButtonDown(rig.st, rig.env, PaletteButton::Left, 10, 320);
    const PaletteMouseReply u = paletteButtonUp(rig.st, rig.env, PaletteButton::Left, 10, 320);
    EXPECT_FALSE(u.repaintBlend);
    EXPECT_EQ(u.notices, (Notices{{1326, NoticeKind::Information, 0}}));
    EXPECT_EQ(rig.st.blendColors[0], rgb(255, 0, 0));
}

TEST(PaletteWindowMouse, LocatorValues) {
    // The value is what the locator searches for: a palette index in Color256, a colour in
    // TrueColor, and in Windows XP a colour, an alpha level in the top byte, or both. When locate
    // is false the value must be 0.
    struct Case {
        int32_t format, mode, opacity, x, y;
        bool locate;
        uint32_t value;
        bool screen, inverse;
    };
    // Cell at position 1 holds entry 254 = rgb(254, 0, 1).
    const Case cases[] = {
        {Color256, 0, 255, 15, 1, true, 254, false, false},
        {Color256, 0, 255, 141, 15, true, 7, true, false},
        {Color256, 0, 255, 155, 15, true, 9, false, true},
        {TrueColor, 0, 255, 15, 1, true, rgb(254, 0, 1), false, false},
        {TrueColor, 0, 255, 155, 15, true, 0xFFFFFF, false, true},
        {WindowsXP, 3, 255, 15, 1, true, rgb(254, 0, 1), false, false},
        {WindowsXP, 0, 128, 15, 1, true, rgb(254, 0, 1) | 0x80000000u, false, false},
        {WindowsXP, 0, 0, 15, 1, true, 0, true, false},
        {WindowsXP, 2, 255, 15, 1, true, 0x01000000u, false, false},
        {WindowsXP, 4, 255, 1, 1, true, 0, true, false},
        {Color256, 0, 255, 14, 1, false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " mode " << c.mode << " at " << c.x << "," << c.y);
        Rig rig(c.format, c.mode);
        // These differ from each other and from the entries clicked, so the 7 and 9 expected for
        // the Screen and Inverse cells in Color256 can only come from here.
        rig.palette.screenIndex = 7;
        rig.palette.inverseIndex = 9;
        // In Windows XP mode 0 the opacity goes into the top byte: 128 gives 0x80000000 over the
        // colour. Opacity 0 means fully transparent and is reported as Screen with value 0, and so
        // is level 0 in mode 4.
        rig.inks.opacity = c.opacity;
        rig.env.locatorTool = true;
        paletteButtonDown(rig.st, rig.env, PaletteButton::Left, c.x, c.y);
        const PaletteMouseReply u = paletteButtonUp(rig.st, rig.env, PaletteButton::Left, c.x, c.y);
        // The release stops the flashing even when it lands in a gap and locates nothing. With the
        // locator in use a click never sets an ink here.
        EXPECT_TRUE(u.stopLocateFlash);
        EXPECT_FALSE(u.setInk);
        EXPECT_EQ(u.locate, c.locate);
        EXPECT_EQ(u.locateValue, c.value);
        EXPECT_EQ(u.locateScreen, c.screen);
        EXPECT_EQ(u.locateInverse, c.inverse);
    }
}

// The editor opens for the entry of the ink that belongs to the button, not for the cell under the
// pointer. The point (15, 1) shows entry 254, yet entry 7 is expected. The pointer only has to be
// inside the grid, and an ink without an entry (-1) opens nothing and gives no notice.
TEST(PaletteWindowMouse, DoubleClick) {
    struct Case {
        const char* name;
        int32_t format, mode;
        InkKind kind;
        int32_t index;
        bool locator;
        int32_t x, y;
        bool opens;
        int notice;
    };
    const Case cases[] = {
        {"entry", Color256, 0, InkKind::Color, 7, false, 15, 1, true, 0},
        {"screen ink", Color256, 0, InkKind::Screen, 7, false, 15, 1, false, 1335},
        {"16 colours", Color16, 0, InkKind::Color, 7, false, 1, 1, false, 0},
        {"locator", Color256, 0, InkKind::Color, 7, true, 15, 1, false, 0},
        {"outside grid", Color256, 0, InkKind::Color, 7, false, 15, 335, false, 0},
        {"no entry", TrueColor, 0, InkKind::Color, -1, false, 15, 1, false, 0},
        {"alpha mode", WindowsXP, 2, InkKind::Color, 3, false, 15, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.format, c.mode);
        rig.env.locatorTool = c.locator;
        // Only ink B is set up, because the double click below uses the right button.
        rig.inks.colorB.kind = c.kind;
        rig.inks.colorB.paletteIndex = c.index;
        const PaletteMouseReply r = paletteDoubleClick(rig.st, rig.env, PaletteButton::Right, c.x, c.y);
        EXPECT_EQ(r.openColorEditor, c.opens);
        if (c.opens) {
            EXPECT_EQ(r.editorEntry, c.index);
        }
        if (c.notice) {
            EXPECT_EQ(r.notices, (Notices{{c.notice, NoticeKind::Information, 0}}));
        } else {
            EXPECT_TRUE(r.notices.empty());
        }
    }
}

// A drop would recolour each pixel that uses the entry, so the question is asked only when there
// are such pixels, and their number is returned for it. The kAlertEditUsedColor flag turns the
// question off even for an entry in use.
TEST(PaletteWindowMouse, DropAsksFirstWhenTheEntryIsInUse) {
    testing_ws::Env e;
    e.add(4, 3, Color256);
    ImageFormat& rec = *e.ws.current();
    ASSERT_TRUE(writePixel(rec, 1, 1, 5, false));
    ASSERT_TRUE(writePixel(rec, 2, 1, 5, false));
    // Starts at a value no count can have, so the 2 below must have been written by the call.
    int32_t n = -1;
    EXPECT_TRUE(dropNeedsConfirm(rec, 0, 5, n));
    EXPECT_EQ(n, 2);
    EXPECT_FALSE(dropNeedsConfirm(rec, kAlertEditUsedColor, 5, n));
    EXPECT_FALSE(dropNeedsConfirm(rec, 0, 6, n));
}

// --- Status and cursor ---------------------------------------------------

TEST(PaletteWindowStatus, TextsPerFormat) {
    // A reply carries either a string id or a finished text: where id is not 0 the text must be
    // empty.
    struct Case {
        int32_t format, mode;
        bool hex;
        int32_t x, y;
        int id;
        const char* text;
    };
    // Colours are written as red, green, blue. Windows XP leaves out the spaces after the commas,
    // and hexadecimal texts begin with a space. In the alpha modes the level alone is shown: (1,
    // 29) is position 20, so 20 or, in hexadecimal, 14.
    const Case cases[] = {
        {Color256, 0, false, 15, 1, 0, "254, 0, 1"},
        {Color256, 0, true, 15, 1, 0, " FE0001"},
        {Color256, 0, false, 141, 15, 2116, ""},
        {Monochrome, 0, false, 82, 1, 2117, ""},
        {Color16, 0, false, 1, 1, 0, "13, 0, 242"},
        {WindowsXP, 1, false, 15, 1, 0, "254,0,1"},
        {WindowsXP, 0, true, 15, 1, 0, " FE0001"},
        {WindowsXP, 2, false, 1, 29, 0, "20"},
        {WindowsXP, 4, true, 1, 29, 0, " 14"},
        {TrueColor, 0, false, kBlend3X, kRowY, 0, "13, 20, 30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " mode " << c.mode << " at " << c.x << "," << c.y);
        Rig rig(c.format, c.mode);
        rig.env.rgbHex = c.hex;
        const PaletteHoverReply r = paletteMouseHover(rig.st, rig.env, c.x, c.y);
        EXPECT_TRUE(r.writeText);
        EXPECT_EQ(r.stringId, c.id);
        EXPECT_EQ(r.text, c.text);
    }
}

// The calls depend on one another, because the window state remembers the last text and whether a
// leave message was already requested. Moving or dropping one hover changes what the later ones
// must return.
TEST(PaletteWindowStatus, WrittenOnlyOnChangeAndRestoredOffCells) {
    Rig rig(Color256);
    // Gives two entries the same colour, so that moving between their cells changes the cell but
    // not the text.
    rig.palette.currentPalette[200] = rig.palette.currentPalette[254];
    refreshDisplayColors(rig.order, rig.palette.currentPalette);
    PaletteHoverReply r = paletteMouseHover(rig.st, rig.env, 15, 1);
    EXPECT_TRUE(r.requestLeave);
    EXPECT_TRUE(r.writeText);
    r = paletteMouseHover(rig.st, rig.env, 20, 5);  // same cell
    EXPECT_FALSE(r.requestLeave);
    EXPECT_FALSE(r.writeText);
    r = paletteMouseHover(rig.st, rig.env, 155, 57);  // position 55 = entry 200, the same colour
    EXPECT_FALSE(r.writeText);
    r = paletteMouseHover(rig.st, rig.env, 14, 1);  // between cells
    EXPECT_TRUE(r.restoreNormal);
    // The normal text was restored by the call before, so staying in the gap must not restore it
    // again.
    r = paletteMouseHover(rig.st, rig.env, 14, 1);
    EXPECT_FALSE(r.restoreNormal);
    EXPECT_TRUE(paletteMouseHover(rig.st, rig.env, 141, 15).writeText);
    // Leaving clears the remembered state: the next hover has to request the leave message again,
    // as the first one did.
    EXPECT_TRUE(paletteMouseLeave(rig.st).restoreNormal);
    EXPECT_TRUE(paletteMouseHover(rig.st, rig.env, 141, 15).requestLeave);
    // While the colour editor is open, hovering writes nothing, even over a cell whose text would
    // be new.
    rig.env.colorEditorOpen = true;
    EXPECT_FALSE(paletteMouseHover(rig.st, rig.env, 15, 1).writeText);
}

TEST(PaletteWindowCursor, Table) {
    using P = PaletteCursor;
    // The dragging flag stands for mouse state 3, which the loop sets directly instead of acting
    // out a press and a move.
    struct Case {
        int32_t format, mode;
        bool locator, dragging;
        int32_t x, y;
        PaletteCursor cursor;
    };
    // The locator cursor shows over the grid, not over the end buttons. During a drag both the
    // grid, gaps included, and the end buttons give Drop, while the band between them gives Pick.
    // Without a drag the blend cells give Pick in TrueColor but Arrow in Color256, in line with
    // the click test, where a click there sets no ink.
    const Case cases[] = {
        {Color256, 0, true, false, 15, 1, P::Locator},  {Color256, 0, true, false, 10, 320, P::Arrow},
        {Color256, 0, false, true, 14, 1, P::Drop},     {Color256, 0, false, true, 10, 320, P::Drop},
        {Color256, 0, false, true, 100, 320, P::Pick},  {Color256, 0, false, false, 14, 1, P::Pick},
        {TrueColor, 0, false, false, kBlend3X, kRowY, P::Pick},
        {Color256, 0, false, false, kBlend3X, kRowY, P::Arrow},
        {WindowsXP, 1, false, false, 150, 320, P::Drop}, {WindowsXP, 2, false, false, 150, 320, P::Arrow},
        {WindowsXP, 4, false, false, 15, 1, P::Pick},    {Color16, 0, false, false, 100, 60, P::Arrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " mode " << c.mode << " at " << c.x << "," << c.y);
        Rig rig(c.format, c.mode);
        rig.env.locatorTool = c.locator;
        rig.st.paletteMouseState = c.dragging ? 3 : 0;
        EXPECT_EQ(paletteCursor(rig.st, rig.env, c.x, c.y), c.cursor);
    }
}

// --- Opacity slider ------------------------------------------------------

TEST(PaletteWindowOpacity, AnySliderPositionSetsOpacity) {
    // Position is the raw slider value, percent the same value limited to 0 to 100, and opacity
    // the stored 0 to 255 level.
    struct Case {
        int32_t position, percent, opacity;
        const char* text;
    };
    // The division drops the fraction: 50 * 255 / 100 = 127.5 becomes 127. Positions outside the
    // range act like the nearest end.
    const Case cases[] = {{-5, 0, 0, "0%"}, {0, 0, 0, "0%"}, {50, 50, 127, "50%"},
                          {100, 100, 255, "100%"}, {130, 100, 255, "100%"}};
    for (const Case& c : cases) {
        InkState inks;
        // No case expects 77, so an opacity that was not written would be noticed.
        inks.opacity = 77;
        const OpacityReply r = opacitySliderMoved(inks, c.position);
        EXPECT_EQ(r.percent, c.percent);
        EXPECT_EQ(inks.opacity, c.opacity);
        EXPECT_EQ(r.text, c.text);
        EXPECT_TRUE(r.repaint);
    }
}

}  // namespace
}  // namespace easelry

namespace easelry {
namespace {

TEST(PaletteWindowPlacement, RememberedCornerKeepsHalfOnScreen) {
    // With have false the remembered corner is ignored and the corner beside the frame is returned
    // as it is, even though 900 + 177 runs past the screen's right edge.
    struct Case {
        bool have;
        PalettePoint remembered, expected;
    };
    // Window 177 x 369 on a 1024 x 768 screen; frame's top-right at (900, 40).
    const Case cases[] = {
        {false, {5, 5}, {900, 40}},
        {true, {100, 200}, {100, 200}},
        {true, {-88, -184}, {-88, -184}},
        {true, {-89, -185}, {0, 0}},
        {true, {936, 584}, {936, 584}},
        {true, {937, 585}, {847, 399}},
        {true, {INT32_MIN, INT32_MAX}, {0, 399}},
    };
    // Each axis is judged alone. Half the window is 88 by 184, so x may run from -88 to 1024 - 88
    // = 936 and y from -184 to 584. One pixel further moves the window fully onto the screen: to 0
    // at the low end, or to 1024 - 177 = 847 and 768 - 369 = 399 at the high end. The extreme
    // integers must not overflow on the way.
    for (const Case& c : cases)
        EXPECT_EQ(paletteStartPosition(c.have, c.remembered, 177, 369, 1024, 768, 900, 40), c.expected)
            << c.remembered.x << "," << c.remembered.y;
}

// A click on the button while its menu is open first closes the menu and then arrives as a
// command. The state remembers that closing and swallows exactly one command; the next click opens
// the menu again. A menu closed in another way swallows nothing.
TEST(PaletteWindowMenu, ButtonClickThatClosedTheMenuDoesNotReopenIt) {
    PaletteWindowState st;
    EXPECT_TRUE(paletteMenuButtonCommand(st));
    paletteMenuClosed(st, true);  // closed by a click on its own button
    EXPECT_FALSE(paletteMenuButtonCommand(st));
    EXPECT_TRUE(paletteMenuButtonCommand(st));
    paletteMenuClosed(st, false);
    EXPECT_TRUE(paletteMenuButtonCommand(st));
    paletteMenuClosed(st, false);
    EXPECT_FALSE(paletteMenuButtonCommand(st, true)) << "refused while the colour editor is open";

    // Sort order 2 checks command 1129. An order of 9, outside the valid 0 to 3, still checks
    // 1130, the command that follows it. Sorting is disabled in Windows XP mode 4, where the grid
    // shows alpha levels and not entries.
    EXPECT_EQ(paletteMenuModel(paletteLayout(Color256, 0, kMetrics), 2).checkedSortCommand, 1129);
    EXPECT_TRUE(paletteMenuModel(paletteLayout(WindowsXP, 3, kMetrics), 0).sortEnabled);
    EXPECT_FALSE(paletteMenuModel(paletteLayout(WindowsXP, 4, kMetrics), 0).sortEnabled);
    EXPECT_EQ(paletteMenuModel(paletteLayout(TrueColor, 0, kMetrics), 9).checkedSortCommand, 1130);
}

}  // namespace
}  // namespace easelry

namespace easelry {
namespace {

// --- Color Locator hand-off and a lost capture -------------------------

struct LocateCase {
    // One search with the cells it must find, listed in the order they are returned; the
    // comparison is exact, so a different order fails too.
    const char* name;
    int32_t format, mode;
    uint32_t value;
    bool screen, inverse;
    std::vector<CellPos> found;
};

TEST(PaletteWindowLocate, FindsThePixelsACellStandsFor) {
    // Three pixels per image: two of one kind and one that differs in the
    // part the mode compares (or, for indexed images, only in its mask).
    const LocateCase cases[] = {
        {"256 entry", Color256, 0, 5, false, false, {{0, 0}, {1, 0}}},
        {"256 screen", Color256, 0, 5, true, false, {{2, 0}}},
        {"true colour", TrueColor, 0, rgb(1, 2, 3), false, false, {{0, 0}, {1, 0}}},
        {"xp colour part", WindowsXP, 1, rgb(1, 2, 3), false, false, {{0, 0}, {1, 0}, {2, 0}}},
        {"xp alpha", WindowsXP, 2, 0x80000000u, false, false, {{1, 0}}},
        {"xp whole value", WindowsXP, 0, rgb(1, 2, 3) | 0xFF000000u, false, false, {{0, 0}}},
        {"xp transparent", WindowsXP, 0, 0, true, false, {{2, 0}}},
    };
    for (const LocateCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing_ws::Env e;
        e.add(3, 1, c.format);
        ImageFormat& rec = *e.ws.current();
        // Pixel 2 has the same index as the others and differs only in its mask, so a search for
        // Screen with value 5 finds it alone and a search for entry 5 leaves it out.
        if (c.format == Color256) {
            ASSERT_TRUE(writePixel(rec, 0, 0, 5, false));
            ASSERT_TRUE(writePixel(rec, 1, 0, 5, false));
            ASSERT_TRUE(writePixel(rec, 2, 0, 5, true));
        } else if (c.format == TrueColor) {
            ASSERT_TRUE(writePixel(rec, 0, 0, rgb(1, 2, 3), false));
            ASSERT_TRUE(writePixel(rec, 1, 0, rgb(1, 2, 3), false));
            ASSERT_TRUE(writePixel(rec, 2, 0, rgb(1, 2, 3), true));
        } else {
            // The colour parts are equal and the alphas are 0xFF, 0x80 and 0. Mode 1 compares the
            // colour part and finds all three, the masked one too. Mode 2 compares the alpha and
            // finds one, and mode 0 compares the whole value.
            ASSERT_TRUE(writePixel(rec, 0, 0, rgb(1, 2, 3) | 0xFF000000u, false));
            ASSERT_TRUE(writePixel(rec, 1, 0, rgb(1, 2, 3) | 0x80000000u, false));
            ASSERT_TRUE(writePixel(rec, 2, 0, rgb(1, 2, 3), true));
        }
        // The reply is built by hand in the form paletteButtonUp returns it, which lets the search
        // be tested without a mouse gesture.
        PaletteMouseReply r;
        r.locate = true;
        r.locateValue = c.value;
        r.locateScreen = c.screen;
        r.locateInverse = c.inverse;
        EXPECT_EQ(paletteLocateCells(rec, c.mode, r), c.found);
        // The other fields still hold a search that would succeed, so the empty result comes from
        // the locate flag alone.
        r.locate = false;
        EXPECT_TRUE(paletteLocateCells(rec, c.mode, r).empty());
    }
}

// The cell a located colour blinks in is the cell a click there would
// pick: its centre hit-tests to that entry, level, Screen or Inverse.
TEST(PaletteWindowLocate, TheLocatedColoursCellIsTheOneThatShowsIt) {
    using K = PaletteCellKind;
    // The located pixel is given as its value and its mask flag, while entry and value are what
    // the hit test must return for the cell found.
    struct Case {
        const char* name;
        int32_t format, mode;
        PixelState located;
        bool found;
        K kind;
        int32_t entry, value;
    };
    // Position 40 holds entry 255 - 40 = 215, which is the entry the colour searches must lead to.
    // The order is not refreshed from a palette here, so this colour has to be placed by hand.
    DisplayOrder order = reversedOrder();
    order.displayColors[40] = rgb(1, 2, 3);  // entry 215 shows (1, 2, 3)
    // Indexed formats look up the position of the entry, TrueColor and Windows XP mode 1 look for
    // a position showing the colour, and mode 2 turns the top byte 0x80 into level 128. Mode 1
    // ignores the alpha 0x20 of its pixel.
    const Case cases[] = {
        {"256: its entry where the order shows it", Color256, 0, {5, false}, true, K::Entry, 5, -1},
        {"16 colours: the fixed cell order", Color16, 0, {5, false}, true, K::Entry, 5, -1},
        {"monochrome", Monochrome, 0, {1, false}, true, K::Entry, 1, -1},
        {"16 colours: a Screen pixel", Color16, 0, {0, true}, true, K::Screen, -1, -1},
        {"true colour: an entry of that colour", TrueColor, 0, {rgb(1, 2, 3), false}, true, K::Entry, 215, -1},
        {"true colour: a colour no entry has", TrueColor, 0, {rgb(9, 9, 9), false}, false, K::None, -1, -1},
        {"true colour: an Inverse pixel", TrueColor, 0, {0xFFFFFF, true}, true, K::Inverse, -1, -1},
        {"xp alpha mode: the level", WindowsXP, 2, {0x80000000u, false}, true, K::Alpha, -1, 128},
        {"xp colour mode", WindowsXP, 1, {0x20000000u | rgb(1, 2, 3), false}, true, K::Entry, 215, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_ws::Env e;
        e.add(2, 2, c.format);
        ASSERT_TRUE(e.select(2, 2, c.format));  // its palette active: black and white known
        const PaletteLayout l = paletteLayout(c.format, c.mode, kMetrics);
        PaletteRect cell;
        // The rectangle is an output and is used only when a cell was found.
        ASSERT_EQ(locatedPaletteCell(l, order, *e.ws.current(), c.located, cell), c.found);
        if (!c.found) continue;
        // Feeding the centre back ties the two directions together: if the cell geometry changes
        // in only one of the functions, the point lands on another cell or in a gap.
        const PaletteHit h = paletteHitTest(l, order, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        EXPECT_EQ(h.kind, c.kind);
        EXPECT_EQ(h.entry, c.entry);
        EXPECT_EQ(h.value, c.value);
    }
}

// Losing the capture has to end the gesture as a whole: the release that may still arrive must not
// drop the colour on the entry under it.
TEST(PaletteWindowMouse, LostCaptureAbandonsTheDrag) {
    PaletteWindowState st;
    PaletteState palette;
    DisplayOrder order;
    InkState inks;
    const PaletteLayout layout = paletteLayout(Color256, 0, kMetrics);
    // The environment is filled by member order, so layout, palette, order and inks must stay its
    // first four members in that sequence.
    PaletteEnv env{&layout, &palette, &order, &inks};
    ASSERT_FALSE(paletteButtonDown(st, env, PaletteButton::Left, 43, 335).ignored);
    // The pointer moves five pixels up from the blend cell, past the three that start a drag.
    ASSERT_TRUE(paletteMouseMoveDown(st, env, 43, 330).dragStarted);
    paletteCaptureLost(st);
    EXPECT_EQ(st.paletteMouseState, 0);
    EXPECT_FALSE(st.captured);
    const PaletteMouseReply up = paletteButtonUp(st, env, PaletteButton::Left, 15, 1);
    // The release is over an entry, where a drag still in progress would have dropped its colour.
    // There is no capture left to give back either.
    EXPECT_FALSE(up.drop);
    EXPECT_FALSE(up.releaseCapture);
    // The next press starts afresh.
    EXPECT_TRUE(paletteButtonDown(st, env, PaletteButton::Left, 15, 1).capture);
}

}  // namespace
}  // namespace easelry
