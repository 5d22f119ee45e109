// Drop Shadow: shadow alphas from the up-left neighbourhood, written as one undo unit (editor/).
#include "editor/drop_shadow.h"

#include <algorithm>
#include <new>
#include <vector>

#include "editor/undo.h"

namespace easelry {

namespace {

// kKernel[dy + 2][dx + 2] weighs the neighbour at (x + dx, y + dy).
constexpr uint32_t kKernel[3][3] = {
    {12, 24, 12},
    {24, 48, 24},
    {12, 24, 0},
};

constexpr uint32_t kColourBits = 0x00FFFFFFu;

uint32_t alphaOf(uint32_t value) { return value >> 24; }

bool usable(const ImageFormat& image) {
    return image.colorFormat == WindowsXP && image.hasImage() && image.width > 0 && image.height > 0 &&
           pixelInImage(image, 0, 0);
}

// Whole values, recorded, with the written cells noted.
PixelTarget wholeValueTarget(ImageFormat& image, ChangedCells* changed) {
    PixelTarget t;
    t.image = &image;
    t.xpEditMode = kXpViewBlendedEditAll;
    t.changed = changed;
    return t;
}

// The shadow alpha of every pixel, row by row from the top: 0 for opaque
// pixels and for those no neighbour reaches. Throws std::bad_alloc.
std::vector<uint8_t> shadowAlphas(const PixelTarget& read) {
    const int32_t w = read.image->width, h = read.image->height;
    std::vector<uint8_t> alpha(size_t(w) * size_t(h));
    std::vector<uint8_t> shadow(alpha.size(), 0);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            PixelState p;
            getImagePixel(read, x, y, p);
            alpha[size_t(y) * size_t(w) + size_t(x)] = uint8_t(alphaOf(p.value));
        }
    }
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            if (alpha[size_t(y) * size_t(w) + size_t(x)] == 255) continue;
            uint32_t sum = 0;
            for (int32_t dy = -2; dy <= 0; ++dy) {
                for (int32_t dx = -2; dx <= 0; ++dx) {
                    const int32_t nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0) continue;
                    const uint32_t a = alpha[size_t(ny) * size_t(w) + size_t(nx)];
                    sum += kKernel[dy + 2][dx + 2] * a / 255;
                }
            }
            shadow[size_t(y) * size_t(w) + size_t(x)] = uint8_t(sum);
        }
    }
    return shadow;
}

}  // namespace

DropShadowResult dropShadow(ImageFormat& image) {
    DropShadowResult result;
    if (!usable(image)) {
        // The command belongs to Windows XP images only (the menu greys it
        // for the others); reached all the same, it only beeps.
        result.outcome = DropShadowOutcome::NotWindowsXP;
        result.beep = true;
        return result;
    }
    PixelTarget target = wholeValueTarget(image, &result.changed);
    std::vector<uint8_t> shadow;
    try {
        shadow = shadowAlphas(target);
    } catch (const std::bad_alloc&) {
        result.outcome = DropShadowOutcome::OutOfMemory;
        return result;
    }
    if (std::all_of(shadow.begin(), shadow.end(), [](uint8_t s) { return s == 0; })) {
        result.outcome = DropShadowOutcome::NothingToShadow;
        result.beep = true;
        return result;
    }

    const int32_t w = image.width, h = image.height;
    beginUndoUnit(image, kUndoDropShadow);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t s = shadow[size_t(y) * size_t(w) + size_t(x)];
            if (s == 0) continue;
            PixelState p;
            if (!getImagePixel(target, x, y, p)) continue;
            const uint32_t a = alphaOf(p.value);
            if (a >= 255) continue;
            const uint32_t next = (p.value & kColourBits) | (std::min<uint32_t>(255, a + s) << 24);
            setImagePixel(target, x, y, next, false);  // the new alpha is never 0
        }
    }
    endUndoUnit(image, kUndoDropShadow);
    result.outcome = DropShadowOutcome::Shadowed;
    return result;
}

}  // namespace easelry
