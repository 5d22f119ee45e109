// The picture inside a Color A or Color B well, with the checker behind a translucent ink (app/, portable).
#include "app/ink_wells.h"

namespace easelry {

namespace {

// Channel `shift` of `over` blended at `alpha` onto the same channel of `under`.
uint8_t blendChannel(ColorValue over, ColorValue under, int shift, uint32_t alpha) {
    const uint32_t o = (over >> shift) & 0xFF, u = (under >> shift) & 0xFF;
    return uint8_t((o * alpha + u * (255 - alpha)) / 255);
}

}  // namespace

uint8_t wellCheckerAlpha(const Ink& ink, bool windowsXP, int32_t xpEditMode) {
    if (!windowsXP) return 0;
    if (xpEditMode != 0 && xpEditMode != 2 && xpEditMode != 4) return 0;
    return uint8_t(255 - ink.inkAlpha);
}

bool renderWell(const Ink& ink, bool windowsXP, int32_t xpEditMode, ColorValue gridColor1, ColorValue gridColor2,
                int32_t width, int32_t height, PixelBuffer& out) {
    if (!resizeBuffer(out, width, height)) return false;
    const uint32_t alpha = wellCheckerAlpha(ink, windowsXP, xpEditMode);
    const ColorValue colour = ink.inkColor & 0xFFFFFF;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            ColorValue shown = colour;
            if (alpha) {
                const bool dark = ((x / 4) + (y / 4)) % 2 == 0;
                const ColorValue c = dark ? gridColor2 : gridColor1;
                shown = rgb(blendChannel(c, colour, 0, alpha), blendChannel(c, colour, 8, alpha),
                            blendChannel(c, colour, 16, alpha));
            }
            out.pixels[size_t(y) * size_t(width) + size_t(x)] = bufferPixel(shown);
        }
    }
    return true;
}

}  // namespace easelry
