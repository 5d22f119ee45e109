// The preview window's picture and layout (editor/, above the model).
#include "editor/preview_render.h"

#include <algorithm>

namespace easelry {

namespace {

// Converts an image into the preview window's picture and works out the window's layout. The full
// render and the single-pixel update both take a state from readPixel, pass it through
// previewPixel and store it at y * width + x. paintPreviewPixel never resizes the buffer, so a
// full render has to come first. The layout and place functions only do arithmetic on their
// arguments.
constexpr int32_t kStripPadding = 6;   // strip height beyond the text
constexpr int32_t kImageMargin = 5;    // around the image, its border inside it
constexpr int32_t kMinClientWidth = 96;

}  // namespace

uint32_t previewPixel(const ImageFormat& image, ColorValue background, PixelState state) {
    const uint32_t bg = bufferPixel(background & 0xFFFFFFu);
    const int32_t bits = image.bitCount();
    if (bits == 32) {
        const uint32_t a = state.value >> 24;
        const uint32_t colour = bufferPixel(state.value & 0xFFFFFFu);
        uint32_t out = 0;
        // The two weights add up to 255, so a channel's sum stays within 255 and cannot carry into
        // the next one. Channel 200 over 100 with alpha 128 gives 100 + 49 = 149.
        for (int shift = 0; shift <= 16; shift += 8)
            out |= (((colour >> shift) & 0xFF) * a / 255 + ((bg >> shift) & 0xFF) * (255 - a) / 255) << shift;
        return out;
    }
    const ColorValue c = bits == 24 ? (state.value & 0xFFFFFFu) : image.tableColor(state.value);
    return ((state.mask ? bg : 0u) ^ bufferPixel(c)) & 0xFFFFFFu;
}

bool renderPreview(const ImageFormat& image, ColorValue background, PixelBuffer& picture) {
    PixelState probe;
    // One probe settles whether the packed layout is valid and the image non-empty, so the loop
    // below can ignore readPixel's result.
    if (!readPixel(image, 0, 0, probe)) {
        picture = PixelBuffer{};
        return false;
    }
    if (!resizeBuffer(picture, image.width, image.height)) return false;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            PixelState s;
            readPixel(image, x, y, s);
            picture.pixels[size_t(y) * size_t(image.width) + size_t(x)] = previewPixel(image, background, s);
        }
    return true;
}

bool paintPreviewPixel(const ImageFormat& image, ColorValue background, int32_t x, int32_t y,
                       PixelBuffer& picture) {
    // The max with 0 keeps a negative side from becoming a huge size_t.
    if (picture.width != image.width || picture.height != image.height ||
        picture.pixels.size() != size_t(std::max(picture.width, 0)) * size_t(std::max(picture.height, 0)))
        return false;
    PixelState s;
    if (!readPixel(image, x, y, s)) return false;
    picture.pixels[size_t(y) * size_t(image.width) + size_t(x)] = previewPixel(image, background, s);
    return true;
}

PreviewLayout previewLayout(int32_t imageWidth, int32_t imageHeight, int32_t textHeight) {
    const int32_t w = std::clamp(imageWidth, 0, kMaxImageSide);
    const int32_t h = std::clamp(imageHeight, 0, kMaxImageSide);
    const int32_t text = std::clamp(textHeight, 0, 256);
    PreviewLayout l;
    l.imageWidth = w;
    l.imageHeight = h;
    // A 32 x 32 image with text height 13 gives client width 96, strip height 19, origin (32, 24)
    // and client height 61.
    l.clientWidth = std::max(w + 2 * kImageMargin, kMinClientWidth);
    l.strip = {0, 0, l.clientWidth, text + kStripPadding};
    l.originX = (l.clientWidth - w) / 2;
    l.originY = l.strip.bottom + kImageMargin;
    l.clientHeight = l.originY + h + kImageMargin;
    return l;
}

std::string previewSizeText(int32_t imageWidth, int32_t imageHeight) {
    return fillNumbers("%d x %d", {imageWidth, imageHeight});
}

PreviewPlace clampPreviewPlace(int32_t x, int32_t y, int32_t fullScreenWidth, int32_t fullScreenHeight,
                               int32_t captionHeight) {
    // Subtracting in 64 bits cannot overflow, and the floor of 0 keeps the clamp range valid when
    // the caption is larger than the screen.
    const int64_t maxX = std::max<int64_t>(int64_t(fullScreenWidth) - captionHeight, 0);
    const int64_t maxY = std::max<int64_t>(int64_t(fullScreenHeight) - captionHeight, 0);
    return {int32_t(std::clamp<int64_t>(x, 0, maxX)), int32_t(std::clamp<int64_t>(y, 0, maxY))};
}

}  // namespace easelry
