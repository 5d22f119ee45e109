#pragma once
// The preview window's picture: the current image at its real size as the
// desktop will show it, over the background colour, in a 32-bit buffer of
// the canvas's pixel format (editor/canvas_render.h). Also the window's
// layout and its place on the screen.
//
// Windows XP images are blended over the background with their alpha:
// channel x a / 255 + background x (255 - a) / 255, each quotient
// truncated. Other images are combined as the desktop combines an icon: the
// background AND the mask's colour (white where the mask bit is set, black
// elsewhere), then exclusive-or the pixel's colour; so Screen pixels show
// the background and Inverse pixels invert it.
//
// One function gives a pixel, for the full picture and for the single
// pixels a stroke updates, so both always agree.
#include <cstdint>
#include <string>

#include "editor/canvas_render.h"
#include "editor/pixel_access.h"
#include "workspace/image_format.h"

namespace easelry {

// The preview pixel of a pixel state of the image, as a buffer pixel.
uint32_t previewPixel(const ImageFormat& image, ColorValue background, PixelState state);

// The whole picture, image width x height. False (buffer left empty) when
// the image holds no valid picture or memory runs out.
bool renderPreview(const ImageFormat& image, ColorValue background, PixelBuffer& picture);

// Sets one pixel of the picture from the image. False when (x, y) is
// outside the image or the buffer is not the image's size.
bool paintPreviewPixel(const ImageFormat& image, ColorValue background, int32_t x, int32_t y,
                       PixelBuffer& picture);

// The client area of the preview window: a strip at the top for the size
// text, then the image with a margin that leaves room for its border. The
// window is at least 96 pixels wide (the width the default place assumes:
// max(image width + 10, 96)).
struct PreviewLayout {
    int32_t clientWidth = 0, clientHeight = 0;
    int32_t originX = 0, originY = 0;     // where the image's top-left pixel goes
    int32_t imageWidth = 0, imageHeight = 0;
    BufferRect strip;                     // the caption strip holding the size text
    bool operator==(const PreviewLayout&) const = default;
};
PreviewLayout previewLayout(int32_t imageWidth, int32_t imageHeight, int32_t textHeight);

// The size text: "%d x %d" with the image's width and height.
std::string previewSizeText(int32_t imageWidth, int32_t imageHeight);

// A saved place of the preview window brought on the screen: each
// coordinate kept from 0 to the full-screen width (height) less the small
// caption height.
struct PreviewPlace {
    int32_t x = 0, y = 0;
    bool operator==(const PreviewPlace&) const = default;
};
PreviewPlace clampPreviewPlace(int32_t x, int32_t y, int32_t fullScreenWidth, int32_t fullScreenHeight,
                               int32_t captionHeight);

}  // namespace easelry
