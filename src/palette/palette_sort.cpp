// The palette window's sort orders and the colour-space conversion they compare by (palette/, above the editor).
#include "palette/palette_sort.h"

#include <algorithm>
#include <array>

namespace easelry {

HslColor colorToHSL(ColorValue colour) {
    // Every step is kept in a float of its own so that the rounding is that
    // of single precision at each operation.
    const float r = float(colour & 0xFFu);
    const float g = float((colour >> 8) & 0xFFu);
    const float b = float((colour >> 16) & 0xFFu);
    const float maxc = std::max(r, std::max(g, b));
    const float minc = std::min(r, std::min(g, b));
    const float delta = maxc - minc;
    const float sum = maxc + minc;

    HslColor out;
    out.lightness = sum * 0.0019607844f;
    if (maxc == minc) return out;  // grey: hue 0, saturation 0

    const float rc = (maxc - r) / delta;
    const float gc = (maxc - g) / delta;
    const float bc = (maxc - b) / delta;
    if (out.lightness <= 0.5f) {
        out.saturation = delta / sum;
    } else {
        const float rest = 510.0f - sum;
        out.saturation = delta / rest;
    }

    // Later maxima replace earlier ones: blue wins over green over red.
    float hue = 0.0f;
    if (r == maxc) {
        const float t = bc + 6.0f;
        const float u = t - gc;
        hue = u * 60.0f;
    }
    if (g == maxc) {
        const float t = rc + 2.0f;
        const float u = t - bc;
        hue = u * 60.0f;
    }
    if (b == maxc) {
        const float t = gc + 4.0f;
        const float u = t - rc;
        hue = u * 60.0f;
    }
    if (hue > 360.0f) hue -= 360.0f;  // exactly 360 stays
    out.hue = hue;
    return out;
}

namespace {

// Whether entry `a` goes before entry `b` (a tested before b, so a has the
// lower index when the keys are equal and b does not win).
bool goesBefore(PaletteSortOrder sortOrder, const HslColor& a, const HslColor& b) {
    switch (sortOrder) {
        case PaletteSortOrder::Hue: return a.hue > b.hue;
        case PaletteSortOrder::Lightness: return a.lightness > b.lightness;
        case PaletteSortOrder::Saturation:
            if (a.saturation != b.saturation) return a.saturation < b.saturation;
            return a.lightness < b.lightness;
        case PaletteSortOrder::PaletteOrder: break;
    }
    return false;
}

}  // namespace

bool sortDisplayOrder(DisplayOrder& order, const PaletteColors& palette, int32_t sortOrder) {
    if (sortOrder < 0 || sortOrder > 3) return false;
    const PaletteSortOrder kind = PaletteSortOrder(sortOrder);
    if (kind == PaletteSortOrder::PaletteOrder) {
        resetDisplayOrder(order, palette);
        return true;
    }

    std::array<HslColor, 256> keys;
    for (size_t i = 0; i < 256; ++i) keys[i] = colorToHSL(palette[i]);

    // Selection sort: each position takes the best entry not yet placed,
    // scanning in index order and replacing the choice only on a strictly
    // better key.
    std::array<bool, 256> placed{};
    for (size_t p = 0; p < 256; ++p) {
        int chosen = -1;
        for (size_t i = 0; i < 256; ++i) {
            if (placed[i]) continue;
            if (chosen < 0 || goesBefore(kind, keys[i], keys[size_t(chosen)])) chosen = int(i);
        }
        const size_t c = size_t(chosen);
        placed[c] = true;
        order.indexAtPosition[p] = uint8_t(c);
        order.positionOfIndex[c] = uint8_t(p);
        order.displayColors[p] = palette[c];
    }
    return true;
}

bool sortPalette(ImageFormat* current, const PaletteState& palette, DisplayOrder& order,
                 int32_t sortOrder) {
    if (!sortDisplayOrder(order, palette.currentPalette, sortOrder)) return false;
    if (current) current->paletteSortOrder = sortOrder;
    return true;
}

}  // namespace easelry
