// Drop Shadow: the kernel's values around single pixels and full
// neighbourhoods, the image's edges, alpha limited at 255, the refusals
// that only beep, and the one undo unit.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "ascii_image.h"
#include "editor/drop_shadow.h"
#include "editor/undo.h"

namespace easelry {
namespace {

using testing_px::blankImage;

using Grid = std::vector<std::vector<uint32_t>>;  // rows from the top

constexpr uint32_t kOpaqueRed = 0xFF0000FFu;

// A Windows XP image holding `values` (unrecorded), with a fresh undo ring.
ImageFormat xpImage(const Grid& values) {
    ImageFormat img = blankImage(int32_t(values[0].size()), int32_t(values.size()), WindowsXP);
    for (size_t y = 0; y < values.size(); ++y)
        for (size_t x = 0; x < values[y].size(); ++x)
            writePixel(img, int32_t(x), int32_t(y), values[y][x], (values[y][x] >> 24) == 0);
    return img;
}

// The image's values, or only their alphas.
Grid valuesOf(const ImageFormat& img) {
    Grid g(size_t(img.height), std::vector<uint32_t>(size_t(img.width)));
    for (int32_t y = 0; y < img.height; ++y)
        for (int32_t x = 0; x < img.width; ++x) {
            PixelState p;
            EXPECT_TRUE(readPixel(img, x, y, p));
            EXPECT_EQ(p.mask, (p.value >> 24) == 0) << "mask at " << x << "," << y;
            g[size_t(y)][size_t(x)] = p.value;
        }
    return g;
}
Grid alphasOf(const ImageFormat& img) {
    Grid g = valuesOf(img);
    for (auto& row : g)
        for (uint32_t& v : row) v >>= 24;
    return g;
}

// Everything the command may change in a record.
struct Snapshot {
    std::vector<uint8_t> ring, dib;
    uint32_t pos;
    bool undoOn, redoOn;
    int32_t undoName, xpMode;
    bool operator==(const Snapshot&) const = default;
};
Snapshot snapshot(const ImageFormat& r) {
    return {r.undoRing, r.dib, r.undoPos, r.undoAvailable, r.redoAvailable, r.undoAction, r.xpEditMode};
}

// One opaque pixel P in a clear image: the kernel, mirrored, spreads below
// and right of P, and nothing reaches above or left of it. Shadows are taken
// from the image as it was: a shadow fed by the pixels shadowed before it
// would come out larger further right and down.
TEST(DropShadow, OneOpaquePixelShadowsItsLowerRightNeighbourhood) {
    Grid values(5, std::vector<uint32_t>(5, 0));
    values[1][1] = kOpaqueRed;
    ImageFormat img = xpImage(values);

    const DropShadowResult r = dropShadow(img);

    ASSERT_EQ(r.outcome, DropShadowOutcome::Shadowed);
    EXPECT_FALSE(r.beep);
    EXPECT_EQ(alphasOf(img), (Grid{{0, 0, 0, 0, 0},
                                   {0, 255, 24, 12, 0},
                                   {0, 24, 48, 24, 0},
                                   {0, 12, 24, 12, 0},
                                   {0, 0, 0, 0, 0}}));
    EXPECT_EQ(valuesOf(img)[1][1], kOpaqueRed);
    EXPECT_EQ(valuesOf(img)[2][2], 0x30000000u);  // the clear pixel's black, now shadow
    EXPECT_EQ(r.changed.cells,
              (std::vector<CellPos>{{2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}));
}

// A pixel under a neighbourhood whose eight weighed pixels share one value:
// each neighbour adds trunc(weight x alpha / 255), the pixel keeps its
// colour bits and its alpha rises, limited at 255.
TEST(DropShadow, FullNeighbourhoodRaisesAlphaAndKeepsColour) {
    struct Case {
        const char* what;
        uint32_t neighbours, pixel, expected;
    };
    const std::vector<Case> cases = {
        {"clear black under opaque", kOpaqueRed, 0x00000000u, 0xB4000000u},
        {"clear colour bits are kept", kOpaqueRed, 0x00C0FFEEu, 0xB4C0FFEEu},
        {"alpha 100 is limited at 255", kOpaqueRed, 0x64123456u, 0xFF123456u},
        // 3 x trunc(12x100/255) + 4 x trunc(24x100/255) + trunc(48x100/255)
        // = 12 + 36 + 18; one truncation of the sum would give 70.
        {"truncated per neighbour", 0x64FFFFFFu, 0x00000000u, 0x42000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageFormat img = xpImage({{c.neighbours, c.neighbours, c.neighbours},
                                   {c.neighbours, c.neighbours, c.neighbours},
                                   {c.neighbours, c.neighbours, c.pixel}});
        const DropShadowResult r = dropShadow(img);
        ASSERT_EQ(r.outcome, DropShadowOutcome::Shadowed);
        EXPECT_EQ(valuesOf(img)[2][2], c.expected);
    }
}

// In the top two rows and left two columns only the neighbours inside the
// image count; the right column, which opaque pixels fill, never wraps
// round into the left one.
TEST(DropShadow, EdgesUseOnlyNeighboursInsideTheImage) {
    const uint32_t o = kOpaqueRed, t = 0;
    ImageFormat img = xpImage({{t, o, t, o},
                               {o, t, o, o},
                               {t, o, o, o},
                               {o, o, o, o}});
    ASSERT_EQ(dropShadow(img).outcome, DropShadowOutcome::Shadowed);
    EXPECT_EQ(alphasOf(img), (Grid{{0, 255, 24, 255},
                                   {255, 48, 255, 255},
                                   {24, 255, 255, 255},
                                   {255, 255, 255, 255}}));
}

// Images the command leaves alone: a plain beep, no unit, nothing changed.
TEST(DropShadow, NothingToShadowOrNotWindowsXpOnlyBeeps) {
    struct Case {
        const char* what;
        ImageFormat image;
        DropShadowOutcome outcome;
    };
    const uint32_t o = kOpaqueRed, faint = 0x01FFFFFFu;
    std::vector<Case> cases;
    cases.push_back({"all opaque", xpImage({{o, o}, {o, o}}), DropShadowOutcome::NothingToShadow});
    cases.push_back({"all clear", xpImage({{0, 0}, {0x00FFFFFFu, 0}}), DropShadowOutcome::NothingToShadow});
    // Every weighed share truncates to 0: no pixel would change.
    cases.push_back({"faint neighbours", xpImage({{faint, faint}, {faint, 0}}), DropShadowOutcome::NothingToShadow});
    for (int32_t format : {Monochrome, Color16, Color256, TrueColor})
        cases.push_back({"not 32-bit", blankImage(3, 3, format), DropShadowOutcome::NotWindowsXP});
    for (Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.what << " " << c.image.colorFormat);
        const Snapshot before = snapshot(c.image);
        const DropShadowResult r = dropShadow(c.image);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_TRUE(r.beep);
        EXPECT_TRUE(r.changed.empty());
        EXPECT_EQ(snapshot(c.image), before);
    }
}

// The writes are whole values whatever the image's edit mode, which stays
// as it was.
TEST(DropShadow, WritesWholeValuesInEveryEditMode) {
    const Grid start = {{kOpaqueRed, 0x00C0FFEEu}, {0x40112233u, 0x00000000u}};
    ImageFormat reference = xpImage(start);
    dropShadow(reference);
    for (int32_t mode = kXpViewBlendedEditAll; mode <= kXpViewAlphaEditAlpha; ++mode) {
        SCOPED_TRACE(mode);
        ImageFormat img = xpImage(start);
        img.xpEditMode = mode;
        ASSERT_EQ(dropShadow(img).outcome, DropShadowOutcome::Shadowed);
        EXPECT_EQ(img.dib, reference.dib);
        EXPECT_EQ(img.xpEditMode, mode);
    }
}

// The whole command is one unit "Drop Shadow": one Undo puts back every
// byte, Redo brings the shadow back, and the next Undo finds the edit made
// before it.
TEST(DropShadow, IsOneUndoUnitThatUndoAndRedoReplayExactly) {
    ImageFormat img = xpImage({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    PixelTarget t;
    t.image = &img;
    beginUndoUnit(img, kUndoPencil);
    setImagePixel(t, 1, 0, kOpaqueRed, false);
    setImagePixel(t, 0, 1, 0x80FFFFFFu, false);
    endUndoUnit(img, kUndoPencil);
    const std::vector<uint8_t> painted = img.dib;

    ASSERT_EQ(dropShadow(img).outcome, DropShadowOutcome::Shadowed);
    const std::vector<uint8_t> shadowed = img.dib;
    ASSERT_NE(shadowed, painted);
    EXPECT_TRUE(img.undoAvailable);
    EXPECT_EQ(img.undoAction, kUndoDropShadow);

    Notices notices;
    ChangedCells cells;
    ASSERT_TRUE(undo(img, false, &cells, notices));
    EXPECT_EQ(img.dib, painted);
    EXPECT_FALSE(cells.empty());
    EXPECT_EQ(img.undoAction, kUndoPencil);
    ASSERT_TRUE(redo(img, nullptr));
    EXPECT_EQ(img.dib, shadowed);
    EXPECT_FALSE(img.redoAvailable);
    EXPECT_TRUE(notices.empty());
}

}  // namespace
}  // namespace easelry
