#pragma once
// Sizes and positions of the frame window worked out from system metrics.
#include <cstdint>

namespace easelry {

struct FrameSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const FrameSize&) const = default;
};

struct FramePoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const FramePoint&) const = default;
};

struct FrameMetrics {
    int32_t formatListWidth = 0;    // the image-format list (formatListWidth())
    int32_t frameBorderWidth = 0;   // sizing-frame width
    int32_t frameBorderHeight = 0;  // sizing-frame height
    int32_t captionHeight = 0;
    int32_t menuHeight = 0;
    int32_t statusBarHeight = 0;
    bool statusBarShown = true;
    int32_t toolbarHeight = 0;
    // Client height the tool strip needs from the top of the client area
    // (0: no strip); the frame is never so low that it cuts the strip off.
    int32_t toolStripBottom = 0;
};

// Width of the image-format list: the wider of the colour-format names, the
// vertical scroll bar, 54 and twice the width of "0".
int32_t formatListWidth(int32_t widestNameWidth, int32_t vscrollWidth, int32_t zeroCharWidth);

// The smallest frame that holds the canvas, the list and the bars.
FrameSize minimumFrameSize(const FrameMetrics& m);

// Where the frame goes on the first run: right of the screen centre, at
// 2 x border + 182 from the right edge, vertically centred. A frame larger
// than the screen is kept at the left or top edge so that its caption stays
// reachable.
FramePoint firstRunFramePosition(int32_t screenWidth, int32_t screenHeight, int32_t borderWidth,
                                 int32_t frameWidth, int32_t frameHeight);

}  // namespace easelry

namespace easelry {

struct FrameRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Where the floating windows go beside a frame when no layout is saved: the
// palette right of the frame, level with its top; the preview left of it by
// 2 x (sizing-frame width + border width) + max(image width + 10, 96), or at
// 0 when that is off the screen; the text window at the frame's right edge,
// at its vertical centre.
struct ToolWindowPlaces {
    FramePoint palette, preview, text;
};
ToolWindowPlaces defaultToolWindowPlaces(const FrameRect& frame, int32_t sizingFrameWidth,
                                         int32_t borderWidth, int32_t imageWidth);

// Where a dialog `width` x `height` goes over its owner: centred on the
// owner's rectangle, then moved as little as needed to lie within the work
// area (its top-left corner kept inside when it is larger).
FramePoint centredOver(const FrameRect& owner, int32_t width, int32_t height, const FrameRect& workArea);

}  // namespace easelry
