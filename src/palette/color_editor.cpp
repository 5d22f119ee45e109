// The colour editor's model: fields, ranges, Apply and stepping through the palette (palette/, above the
// editor).
#include "palette/color_editor.h"

#include <algorithm>

namespace easelry {

namespace {

// 240 divides evenly by 2, 3, 6 and 12, so the hue sectors (40 steps each) and the rounding halves
// below are exact integers.
constexpr int32_t kHlsMax = 240;  // hue, saturation and luminosity scale
constexpr int32_t kRgbMax = 255;
constexpr int32_t kGreyHue = kHlsMax * 2 / 3;  // the hue shown for greys

// Gives one channel on the 0..240 scale from its low level n1 and high level n2. It climbs over
// hues 0..39, stays at n2 up to 119, falls until 159 and rests at n1 after that. With n1 = 0, n2 =
// 240 and hue 20 it yields (4800 + 20) / 40 = 120.
int32_t hueToChannel(int32_t n1, int32_t n2, int32_t hue) {
    // One wrap in each direction is enough, because the callers shift a hue of 0..239 by at most
    // 80.
    if (hue < 0) hue += kHlsMax;
    if (hue > kHlsMax) hue -= kHlsMax;
    if (hue < kHlsMax / 6) return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2) return n2;
    if (hue < kHlsMax * 2 / 3)
        return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return n1;
}

// Clamps before narrowing; a bare cast would turn 256 into 0.
uint8_t toByte(int32_t v) { return uint8_t(std::clamp(v, int32_t(0), kRgbMax)); }

}  // namespace

// Red sits in the low byte. Pure red gives lum (61200 + 255) / 510 = 120, sat 240 and hue 0.
HlsScaled rgbToHlsScaled(ColorValue colour) {
    const int32_t r = int32_t(colour & 0xFFu);
    const int32_t g = int32_t((colour >> 8) & 0xFFu);
    const int32_t b = int32_t((colour >> 16) & 0xFFu);
    const int32_t maxc = std::max(r, std::max(g, b));
    const int32_t minc = std::min(r, std::min(g, b));
    HlsScaled out;
    out.lum = ((maxc + minc) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    // Greys must leave here, since delta is 0 and the hue steps below divide by it.
    if (maxc == minc) {
        out.sat = 0;
        out.hue = kGreyHue;
        return out;
    }
    const int32_t delta = maxc - minc;
    // The divisor is the distance to the nearer end of the lightness range. Neither form can be 0,
    // as black and white have already returned as greys.
    if (out.lum <= kHlsMax / 2) {
        out.sat = (delta * kHlsMax + (maxc + minc) / 2) / (maxc + minc);
    } else {
        const int32_t rest = 2 * kRgbMax - maxc - minc;
        out.sat = (delta * kHlsMax + rest / 2) / rest;
    }
    // How far each channel lies below the largest, rounded and scaled so that the full spread is
    // 40, one hue sector.
    const int32_t rd = ((maxc - r) * (kHlsMax / 6) + delta / 2) / delta;
    const int32_t gd = ((maxc - g) * (kHlsMax / 6) + delta / 2) / delta;
    const int32_t bd = ((maxc - b) * (kHlsMax / 6) + delta / 2) / delta;
    int32_t hue;
    if (r == maxc)
        hue = bd - gd;
    else if (g == maxc)
        hue = kHlsMax / 3 + rd - bd;
    else
        hue = kHlsMax * 2 / 3 + gd - rd;
    // Hues between magenta and red come out negative: (255, 0, 128) gives 20 - 40 = -20, stored as
    // 220.
    if (hue < 0) hue += kHlsMax;
    if (hue >= kHlsMax) hue -= kHlsMax;
    out.hue = hue;
    return out;
}

// Finds a high level m2 and a low level m1 placed evenly around the luminosity, then reads the
// three channels a third of the hue circle apart. Hue 0, sat 240, lum 120 gives m2 = 240, m1 = 0
// and so (255, 0, 0).
ColorValue hlsScaledToRgb(const HlsScaled& in) {
    const int32_t hue = std::clamp(in.hue, int32_t(0), kHlsMax - 1);
    const int32_t sat = std::clamp(in.sat, int32_t(0), kHlsMax);
    const int32_t lum = std::clamp(in.lum, int32_t(0), kHlsMax);
    if (sat == 0) {
        // Rounded like the other channels (a truncated grey would come back
        // one luminosity step darker).
        const uint8_t v = toByte((lum * kRgbMax + kHlsMax / 2) / kHlsMax);
        return rgb(v, v, v);
    }
    int32_t m2;
    if (lum <= kHlsMax / 2)
        m2 = (lum * (kHlsMax + sat) + kHlsMax / 2) / kHlsMax;
    else
        m2 = lum + sat - (lum * sat + kHlsMax / 2) / kHlsMax;
    const int32_t m1 = 2 * lum - m2;
    const int32_t r = (hueToChannel(m1, m2, hue + kHlsMax / 3) * kRgbMax + kHlsMax / 2) / kHlsMax;
    const int32_t g = (hueToChannel(m1, m2, hue) * kRgbMax + kHlsMax / 2) / kHlsMax;
    const int32_t b = (hueToChannel(m1, m2, hue - kHlsMax / 3) * kRgbMax + kHlsMax / 2) / kHlsMax;
    return rgb(toByte(r), toByte(g), toByte(b));
}

ColorFieldInfo colorFieldInfo(ColorField field) {
    switch (field) {
        // Hue ends at 239 because it is a circle: 240 would be 0 again.
        case ColorField::Hue: return {703, 1075, 0, 239};
        case ColorField::Sat: return {704, 1076, 0, 240};
        case ColorField::Lum: return {705, 1077, 0, 240};
        case ColorField::Red: return {706, 1072, 0, 255};
        case ColorField::Green: return {707, 1073, 0, 255};
        case ColorField::Blue: return {708, 1074, 0, 255};
    }
    return {0, 0, 0, 0};
}

// Built from the RGB fields alone, so every change to the HSL fields must be carried over to them
// first.
ColorValue editorColor(const ColorEditor& editor) {
    return rgb(toByte(editor.red), toByte(editor.green), toByte(editor.blue));
}

int32_t fieldValue(const ColorEditor& editor, ColorField field) {
    switch (field) {
        case ColorField::Hue: return editor.hls.hue;
        case ColorField::Sat: return editor.hls.sat;
        case ColorField::Lum: return editor.hls.lum;
        case ColorField::Red: return editor.red;
        case ColorField::Green: return editor.green;
        case ColorField::Blue: return editor.blue;
    }
    return 0;
}

bool fieldShown(const ColorEditor& editor, ColorField field) {
    const bool isRgb = field == ColorField::Red || field == ColorField::Green || field == ColorField::Blue;
    // Comparing the two booleans covers both cases: RGB fields show under Rgb, the HSL ones
    // otherwise.
    return isRgb == (editor.model == ColorModel::Rgb);
}

// Fills the edits only; editingColor and referenceColor are left to the callers.
void setEditorColor(ColorEditor& editor, ColorValue colour) {
    editor.red = int32_t(colour & 0xFFu);
    editor.green = int32_t((colour >> 8) & 0xFFu);
    editor.blue = int32_t((colour >> 16) & 0xFFu);
    editor.hls = rgbToHlsScaled(colour);
}

void setColorField(ColorEditor& editor, ColorField field, int32_t value) {
    const ColorFieldInfo info = colorFieldInfo(field);
    const int32_t v = std::clamp(value, info.minValue, info.maxValue);
    switch (field) {
        case ColorField::Red: editor.red = v; break;
        case ColorField::Green: editor.green = v; break;
        case ColorField::Blue: editor.blue = v; break;
        case ColorField::Hue: editor.hls.hue = v; break;
        case ColorField::Sat: editor.hls.sat = v; break;
        case ColorField::Lum: editor.hls.lum = v; break;
    }
    if (field == ColorField::Red || field == ColorField::Green || field == ColorField::Blue) {
        editor.hls = rgbToHlsScaled(editorColor(editor));
    } else {
        // The HSL fields are not recomputed from the result. With sat 0, a typed hue of 50 would
        // otherwise jump to 160, the hue of greys, before the user could raise the saturation.
        const ColorValue c = hlsScaledToRgb(editor.hls);
        editor.red = int32_t(c & 0xFFu);
        editor.green = int32_t((c >> 8) & 0xFFu);
        editor.blue = int32_t((c >> 16) & 0xFFu);
    }
}

void selectColorModel(ColorEditor& editor, ColorModel model) { editor.model = model; }

bool openColorEditor(ColorEditor& editor, const ImageFormat& rec, const PaletteState& palette,
                     const InkState& inks, InkWhich which, Notices& notices) {
    if (editor.open) return false;
    const int32_t e = (which == InkWhich::A ? inks.colorA : inks.colorB).paletteIndex;
    // setInk leaves paletteIndex at -1 for inks that were not picked from an entry.
    if (e < 0 || e > 255) return false;
    if (!canEditEntry(rec, palette, inks, e, notices).allowed) return false;
    editor.open = true;
    editor.editedIndex = e;
    editor.editingColor = editor.referenceColor = palette.currentPalette[size_t(e)];
    editor.model = ColorModel::Rgb;
    setEditorColor(editor, palette.currentPalette[size_t(e)]);
    return true;
}

void closeColorEditor(ColorEditor& editor) { editor.open = false; }

// editingColor stays as it was until the colour is applied or copied.
void takeReference(ColorEditor& editor) { setEditorColor(editor, editor.referenceColor); }

void copyToReference(ColorEditor& editor) {
    editor.referenceColor = editor.editingColor = editorColor(editor);
}

PaletteUpdate applyEditorColor(ColorEditor& editor, ImageFormat& rec, PaletteState& palette,
                               InkState& inks, DisplayOrder& order, Notices& notices) {
    if (!editor.open) return {};
    const ColorValue colour = editorColor(editor);
    editor.editingColor = colour;
    const PaletteUpdate up =
        setPaletteEntry(rec, palette, inks, editor.editedIndex, colour, EntryEditSource::ColorEditor, notices);
    // Entries keep their positions, so only the colours in display order need to be taken again.
    if (up.changed) refreshDisplayColors(order, palette.currentPalette);
    return up;
}

bool stepColorEditor(ColorEditor& editor, const ImageFormat& rec, const PaletteState& palette,
                     const InkState& inks, EditStep step, Notices& notices) {
    if (!editor.open) return false;
    // Adding 256 keeps the remainder from going negative: Prior from 0 gives 255 % 256 = 255, not
    // -1.
    const int32_t e = (editor.editedIndex + int32_t(step) + 256) % 256;
    if (!canEditEntry(rec, palette, inks, e, notices).allowed) return false;
    editor.editedIndex = e;
    // Must come before editingColor is overwritten. Field values that were neither applied nor
    // copied are dropped here.
    editor.referenceColor = editor.editingColor;
    editor.editingColor = palette.currentPalette[size_t(e)];
    setEditorColor(editor, palette.currentPalette[size_t(e)]);
    return true;
}

}  // namespace easelry
