#pragma once
// Where things go in the frame's client area: the canvas and its cells, the
// image-format list, the buttons, the status bar's parts, the format list's
// thumbnails, the tool-option flyouts; and the texts of the status bar and
// the tooltips.
#include <cstdint>
#include <string>

#include "editor/canvas_geometry.h"

namespace easelry {

// The band above the canvas: 36 pixels below a shown toolbar, 8 without it.
// Canvas, frame layout and hit testing all take it from here.
int32_t topBandHeight(bool toolbarShown);

struct FrameClient {
    int32_t width = 0, height = 0;   // client area of the frame
    int32_t formatListWidth = 0;
    int32_t statusBarHeight = 0;     // 0 when the status bar is hidden
    bool toolbarShown = true;
};

// The canvas for an image of `imageWidth` x `imageHeight` pixels. Cells are
// at least 1 pixel even in a frame too small for the image.
CanvasGeometry canvasGeometry(const FrameClient& client, int32_t imageWidth, int32_t imageHeight);

// The image-format list: 9 pixels right of the canvas, from its top - 2, as
// tall as the canvas + 2 or as its items, whichever is smaller.
LayoutRect formatListRect(const CanvasGeometry& g, int32_t listWidth, int32_t itemCount);
constexpr int32_t kFormatItemHeight = 56;

// The left edge of the first transform button: the canvas's right edge - 144,
// or 189 when that is below 170.
int32_t transformButtonsLeft(const CanvasGeometry& g);

// Right edges of the status bar's parts 0, 1 and 2 (part 3 runs to the end).
struct StatusParts {
    int32_t part0Right = 0, part1Right = 0, part2Right = 0;
    bool operator==(const StatusParts&) const = default;
};
StatusParts statusParts(int32_t clientWidth, int32_t captionButtonWidth, int32_t colorTextWidth,
                        int32_t positionTextWidth);

// A thumbnail in the format list's 48 x 48 box: its size and its offset in
// the box.
struct Thumbnail {
    int32_t width = 0, height = 0, x = 0, y = 0;
    bool operator==(const Thumbnail&) const = default;
};
Thumbnail fitThumbnail(int32_t imageWidth, int32_t imageHeight);

// The status help of a menu item with command `command` (0 for none).
int menuHelpString(int command, int shapeVariant);
// The status help of popup `index` of the menu bar (0 when there is none).
int popupHelpString(int index);

// The tool-option flyout band of a tool button whose rectangle is `button`.
LayoutRect flyoutBand(const LayoutRect& button, bool shapes);

// The items of the flyout of tool button `command` (1079 Brush: eight brush
// shapes in two rows of four 15 x 15 cells; 1081 Color Eraser: four sizes in
// one row, 8 pixels below the band's top; 1082 shapes: five 32-pixel shape
// buttons) in a band, and the item under a point (-1: none).
int flyoutItemCount(int command);
LayoutRect flyoutItemRect(const LayoutRect& band, int command, int item);
int flyoutItemAt(const LayoutRect& band, int command, int32_t x, int32_t y);
// The shape variant the shape flyout's item offers: the five others, in
// cyclic order from the one after the current variant.
int flyoutShapeVariant(int currentVariant, int item);

}  // namespace easelry
