// Tests of the colour editor's model (src/palette/color_editor.h).
#include "palette/color_editor.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "../workspace/workspace_fixture.h"
#include "editor/pixel_access.h"
#include "workspace/activate_palette.h"
#include "palette/palette_sort.h"

namespace easelry {
namespace {

using testing_ws::Env;
using testing_ws::plainPalette;

// Picks the byte at bit 0, 8 or 16, so shift 8 of 0x123456 gives 0x34. The int result lets the
// round-trip test subtract two channels without unsigned wraparound.
int channel(ColorValue c, int shift) { return int((c >> shift) & 0xFFu); }

// --- The dialog's HSL scale ------------------------------------------------

struct HlsCase {
    ColorValue colour;
    HlsScaled hls;
};

TEST(ColorEditorHls, KnownColoursConvertBothWays) {
    // Hue runs 40 steps to each sixth of the colour circle, so yellow is 40 and green 80.
    // Luminosity is the mean of the largest and smallest channel on a scale of 240: (255, 128,
    // 128) gives 383 * 240 / 510 = 180.2, stored as 180. Greys have no hue of their own and are
    // expected at hue 160 with saturation 0.
    const HlsCase cases[] = {
        {rgb(255, 0, 0), {0, 240, 120}},     {rgb(0, 255, 0), {80, 240, 120}},
        {rgb(0, 0, 255), {160, 240, 120}},   {rgb(255, 255, 0), {40, 240, 120}},
        {rgb(0, 255, 255), {120, 240, 120}}, {rgb(255, 0, 255), {200, 240, 120}},
        {rgb(0, 0, 0), {160, 0, 0}},         {rgb(255, 255, 255), {160, 0, 240}},
        {rgb(128, 0, 0), {0, 240, 60}},      {rgb(255, 128, 128), {0, 240, 180}},
        {rgb(128, 128, 128), {160, 0, 120}},  // greys come back rounded, not truncated
    };
    for (const HlsCase& c : cases) {
        // Adds the colour in hex to a failure message, since the loop runs the same two checks for
        // every case.
        SCOPED_TRACE(testing::Message() << std::hex << c.colour);
        EXPECT_EQ(rgbToHlsScaled(c.colour), c.hls);
        EXPECT_EQ(hlsScaledToRgb(c.hls), c.colour);
    }
}

TEST(ColorEditorHls, RoundTripsStayCloseAndInRange) {
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 17) {
                // Steps of 17 reach both 0 and 255, which gives 16 levels a channel and 4096
                // colours.
                const ColorValue c = rgb(uint8_t(r), uint8_t(g), uint8_t(b));
                const HlsScaled h = rgbToHlsScaled(c);
                ASSERT_GE(h.hue, 0);
                // Hue stops at 239 because 240 would be the same angle as 0, while saturation and
                // luminosity include their top value of 240.
                ASSERT_LE(h.hue, 239);
                ASSERT_GE(h.sat, 0);
                ASSERT_LE(h.sat, 240);
                ASSERT_GE(h.lum, 0);
                ASSERT_LE(h.lum, 240);
                const ColorValue back = hlsScaledToRgb(h);
                // The HSL scales have fewer steps than the 256 levels of a byte, so a channel may
                // come back shifted; a difference of up to 5 is accepted.
                for (int shift : {0, 8, 16}) ASSERT_LE(std::abs(channel(back, shift) - channel(c, shift)), 5) << std::hex << c;
            }
    // From the HSL side the luminosity comes back unchanged.
    for (int h = 0; h < 240; h += 7)
        for (int s = 0; s <= 240; s += 8)
            for (int l = 0; l <= 240; l += 5) ASSERT_EQ(rgbToHlsScaled(hlsScaledToRgb({h, s, l})).lum, l);
    // Out of range values are brought in, not wrapped.
    EXPECT_EQ(hlsScaledToRgb({-5, 999, 120}), hlsScaledToRgb({0, 240, 120}));
    // Wrapping would turn 500 into 20, a different hue, so equality with 239 shows that the value
    // is clamped.
    EXPECT_EQ(hlsScaledToRgb({500, 240, 120}), hlsScaledToRgb({239, 240, 120}));
    EXPECT_EQ(hlsScaledToRgb({0, 0, 1000}), rgb(255, 255, 255));
}

// --- Fields ------------------------------------------------------------------

TEST(ColorEditorFields, ValuesAreClampedToTheirRangesAndTheOtherModelFollows) {
    ColorEditor ed;
    setEditorColor(ed, rgb(10, 20, 30));
    setColorField(ed, ColorField::Red, 300);
    EXPECT_EQ(ed.red, 255);
    // The HSL values must come from the clamped red of 255, not from the 300 that was passed in.
    EXPECT_EQ(ed.hls, rgbToHlsScaled(rgb(255, 20, 30)));
    setColorField(ed, ColorField::Green, -4);
    EXPECT_EQ(editorColor(ed), rgb(255, 0, 30));

    // Typed HSL values stay as typed, the colour follows them.
    setColorField(ed, ColorField::Hue, 80);
    setColorField(ed, ColorField::Sat, 400);
    setColorField(ed, ColorField::Lum, 120);
    EXPECT_EQ(ed.hls, (HlsScaled{80, 240, 120}));
    EXPECT_EQ(editorColor(ed), rgb(0, 255, 0));
    // On the colour circle 240 equals 0, but the field clamps to its top value instead of turning
    // round to red.
    setColorField(ed, ColorField::Hue, 240);
    EXPECT_EQ(fieldValue(ed, ColorField::Hue), 239);

    const ColorField all[] = {ColorField::Hue, ColorField::Sat, ColorField::Lum,
                              ColorField::Red, ColorField::Green, ColorField::Blue};
    const int32_t maxima[] = {239, 240, 240, 255, 255, 255};
    // The array order matters: the control ids run on from 703 (Hue) to 708 (Blue), the first
    // three fields belong to the HSL model and the last three to RGB.
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(colorFieldInfo(all[k]).editId, 703 + int32_t(k));
        EXPECT_EQ(colorFieldInfo(all[k]).maxValue, maxima[k]);
        selectColorModel(ed, ColorModel::Hsl);
        EXPECT_EQ(fieldShown(ed, all[k]), k < 3);
        selectColorModel(ed, ColorModel::Rgb);
        EXPECT_EQ(fieldShown(ed, all[k]), k >= 3);
    }
}

// --- Actions -------------------------------------------------------------------

struct Live : Env {
    // Points to the workspace's current image; set once the constructor has added it.
    ImageFormat* rec = nullptr;
    ColorEditor ed;
    DisplayOrder order;
    // The defaults go in before add, so that the new image starts from them, and activation comes
    // before resetDisplayOrder, which reads the current palette. Notices are cleared last, so a
    // test sees only what its own steps raise.
    explicit Live(int32_t code, const PaletteColors& defaults = plainPalette()) {
        pal.defaultPalette = defaults;
        add(4, 3, code);
        rec = ws.current();
        activatePalette(*rec, pal, inks, notices);
        resetDisplayOrder(order, pal.currentPalette);
        notices.clear();
    }
    // A failed ASSERT returns from this helper alone; the calling test records the failure and
    // carries on.
    void pick(InkWhich which, uint32_t entry) {
        ASSERT_TRUE(setInk(*rec, pal, inks, which, {InkChoiceKind::Entry, entry}, notices));
    }
    bool open(InkWhich which = InkWhich::A) { return openColorEditor(ed, *rec, pal, inks, which, notices); }
    bool step(EditStep s) { return stepColorEditor(ed, *rec, pal, inks, s, notices); }
    PaletteUpdate apply() { return applyEditorColor(ed, *rec, pal, inks, order, notices); }
};

TEST(ColorEditorActions, OpensOnTheInksEntryWithItsColourAsReference) {
    for (InkWhich which : {InkWhich::A, InkWhich::B}) {
        Live e(Color256);
        // The two inks get different entries, so an editor that read the wrong ink would show 17
        // in place of 9 or the reverse.
        e.pick(InkWhich::A, 9);
        e.pick(InkWhich::B, 17);
        const int32_t entry = which == InkWhich::A ? 9 : 17;
        ASSERT_TRUE(e.open(which));
        EXPECT_TRUE(e.ed.open);
        EXPECT_EQ(e.ed.editedIndex, entry);
        EXPECT_EQ(e.ed.editingColor, e.pal.currentPalette[size_t(entry)]);
        EXPECT_EQ(e.ed.referenceColor, e.pal.currentPalette[size_t(entry)]);
        EXPECT_EQ(editorColor(e.ed), e.pal.currentPalette[size_t(entry)]);
        EXPECT_EQ(e.ed.model, ColorModel::Rgb);
        EXPECT_FALSE(e.open(which));  // one editor at a time
        closeColorEditor(e.ed);
        EXPECT_FALSE(e.ed.open);
        EXPECT_FALSE(e.step(EditStep::Next));  // nothing to step or apply while closed
        EXPECT_FALSE(e.apply().changed);
        // The custom colours outlive the dialog.
        e.ed.customColors[3] = rgb(1, 2, 3);
        // The custom colour was stored while the editor was closed, so opening has to load the
        // entry without clearing that array.
        ASSERT_TRUE(e.open(which));
        EXPECT_EQ(e.ed.customColors[3], rgb(1, 2, 3));
    }
}

TEST(ColorEditorActions, RefusedEntriesKeepTheEditorClosedOrInPlace) {
    Live e(Color256);
    e.pick(InkWhich::A, 0);  // the only black entry
    EXPECT_FALSE(e.open());
    EXPECT_FALSE(e.ed.open);
    ASSERT_EQ(e.notices.size(), 1u);
    EXPECT_EQ(e.notices[0].stringId, kStringLastBlackEntry);

    // Stepping onto the last white entry (255) from 254, or the last black
    // (0) from 1, leaves the editor where it was.
    e.notices.clear();
    e.pick(InkWhich::A, 254);
    ASSERT_TRUE(e.open());
    EXPECT_FALSE(e.step(EditStep::Next));
    EXPECT_EQ(e.ed.editedIndex, 254);
    ASSERT_EQ(e.notices.size(), 1u);
    EXPECT_EQ(e.notices[0].stringId, kStringLastWhiteEntry);
    // A refused step leaves the editor working: going the other way from 254 still succeeds.
    EXPECT_TRUE(e.step(EditStep::Prior));
    EXPECT_EQ(e.ed.editedIndex, 253);

    // An ink picked from no entry opens nothing.
    Live t(TrueColor);
    // A true-colour image does not guard its black and white entries, so the refusal here rests on
    // the index. -1 stands for no entry and 256 is one past the last, which covers both ends of
    // the range.
    t.inks.colorA.paletteIndex = -1;
    EXPECT_FALSE(t.open());
    t.inks.colorA.paletteIndex = 256;
    EXPECT_FALSE(t.open());
}

TEST(ColorEditorActions, AnEntryInUseOpensAfterItsAlert) {
    Live e(Color256);
    ASSERT_TRUE(writePixel(*e.rec, 1, 1, 9, false));
    e.pick(InkWhich::A, 9);
    // Use in the picture raises a notice but does not refuse the edit, unlike being the last black
    // or white entry.
    ASSERT_TRUE(e.open());
    ASSERT_EQ(e.notices.size(), 1u);
    EXPECT_EQ(e.notices[0].stringId, kStringColorInUse);
}

TEST(ColorEditorActions, EditNextAndPriorWrapRoundThePalette) {
    // True colour is needed here: on a 256-colour image the steps onto 0 and 255 would be refused
    // as the last black and white entries.
    Live e(TrueColor);
    e.pick(InkWhich::A, 255);
    ASSERT_TRUE(e.open());
    ASSERT_TRUE(e.step(EditStep::Next));
    EXPECT_EQ(e.ed.editedIndex, 0);
    EXPECT_EQ(editorColor(e.ed), e.pal.currentPalette[0]);
    ASSERT_TRUE(e.step(EditStep::Prior));
    EXPECT_EQ(e.ed.editedIndex, 255);
    EXPECT_EQ(e.ed.editingColor, e.pal.currentPalette[255]);
    EXPECT_EQ(e.ed.referenceColor, e.pal.currentPalette[0]);  // the colour last taken
}

TEST(ColorEditorActions, AppliedColourBecomesTheNextEntrysReferenceAndKeepsItsDisplayPlace) {
    Live e(Color256);
    // Sorting first lets display positions differ from entry indices, so the checks below can tell
    // one from the other.
    ASSERT_TRUE(sortPalette(e.rec, e.pal, e.order, 2));
    e.pick(InkWhich::A, 9);
    ASSERT_TRUE(e.open());
    // Read before Apply, so that a new sort or a reset caused by the change would show as a
    // different position.
    const uint8_t pos = e.order.positionOfIndex[9];
    const ColorValue fresh = rgb(12, 200, 99);
    setColorField(e.ed, ColorField::Red, 12);
    setColorField(e.ed, ColorField::Green, 200);
    setColorField(e.ed, ColorField::Blue, 99);
    const PaletteUpdate up = e.apply();
    EXPECT_TRUE(up.changed);
    EXPECT_TRUE(e.ed.open);  // Apply keeps the editor open
    EXPECT_EQ(e.pal.currentPalette[9], fresh);
    // The image's own colour table has to change with the live palette, because its pixels are
    // indices into that table.
    EXPECT_EQ(e.rec->tableColor(9), fresh);
    EXPECT_EQ(e.order.positionOfIndex[9], pos);
    EXPECT_EQ(e.order.displayColors[pos], fresh);
    EXPECT_EQ(e.inks.colorA.inkColor, fresh);  // the ink picked from the entry follows
    EXPECT_EQ(e.ed.editingColor, fresh);

    ASSERT_TRUE(e.step(EditStep::Next));
    EXPECT_EQ(e.ed.editedIndex, 10);
    // Apply made the fresh colour the editing colour, and a step hands the editing colour on as
    // the reference before it loads the next entry.
    EXPECT_EQ(e.ed.referenceColor, fresh);
    EXPECT_EQ(editorColor(e.ed), e.pal.currentPalette[10]);
}

TEST(ColorEditorActions, ReferenceSwatchCopiesBothWays) {
    Live e(TrueColor);
    e.pick(InkWhich::A, 40);
    ASSERT_TRUE(e.open());
    // Kept to show further down that neither direction of the swatch writes to the palette.
    const ColorValue original = e.pal.currentPalette[40];

    // "<<" takes the RGB edits into the reference and the colour last taken.
    setColorField(e.ed, ColorField::Blue, 250);
    const ColorValue built = editorColor(e.ed);
    copyToReference(e.ed);
    EXPECT_EQ(e.ed.referenceColor, built);
    EXPECT_EQ(e.ed.editingColor, built);

    // ">>" only changes what the dialog shows; nothing is applied.
    setEditorColor(e.ed, rgb(1, 2, 3));
    // The shown colour was set to (1, 2, 3) first, so that taking the reference has something to
    // replace; the RGB and the HSL values must both follow.
    takeReference(e.ed);
    EXPECT_EQ(editorColor(e.ed), built);
    EXPECT_EQ(e.ed.hls, rgbToHlsScaled(built));
    EXPECT_EQ(e.ed.editingColor, built);
    EXPECT_EQ(e.pal.currentPalette[40], original);

    // Stepping on hands "<<"'s colour over as the reference.
    ASSERT_TRUE(e.step(EditStep::Prior));
    // What is handed on is the editing colour, not the entry's palette colour: entry 40 still
    // holds the original, yet the reference is the built colour.
    EXPECT_EQ(e.ed.referenceColor, built);
}

}  // namespace
}  // namespace easelry
