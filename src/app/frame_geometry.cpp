// The frame's minimum size, its first-run place, the tool windows' default places and a dialog's place over its
// owner (app/, portable).
#include "app/frame_geometry.h"

#include <algorithm>

namespace easelry {

namespace {

// Metrics are small, but sums are kept in 64 bits and brought back into range.
int32_t toInt32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

// Names 90 wide, a scroll bar of 17 and a "0" of 7 give 90 + 17 + 54 + 14 = 175.
int32_t formatListWidth(int32_t widestNameWidth, int32_t vscrollWidth, int32_t zeroCharWidth) {
    return toInt32(int64_t{widestNameWidth} + vscrollWidth + 54 + 2 * int64_t{zeroCharWidth});
}

// The 343 and 321 are the amounts canvasGeometry takes off the client size, so they have to change
// together.
FrameSize minimumFrameSize(const FrameMetrics& m) {
    int64_t width = int64_t{m.formatListWidth} + 2 * int64_t{m.frameBorderWidth} + 343;
    int64_t chrome = int64_t{m.captionHeight} + m.menuHeight + 2 * int64_t{m.frameBorderHeight} +
                     (m.statusBarShown ? m.statusBarHeight : 0);
    // The larger of two needs wins. With a toolbar of 30 the canvas asks for chrome + 351, and a
    // tool strip ending at 400 raises that to chrome + 400.
    int64_t height = std::max(chrome + m.toolbarHeight + 321, chrome + m.toolStripBottom);
    return {toInt32(width), toInt32(height)};
}

FramePoint firstRunFramePosition(int32_t screenWidth, int32_t screenHeight, int32_t borderWidth,
                                 int32_t frameWidth, int32_t frameHeight) {
    // A screen of 1920, a border of 1 and a frame of 600 give 1920 - 184 - 600 = 1136.
    int64_t x = int64_t{screenWidth} - (2 * int64_t{borderWidth} + 182) - frameWidth;
    int64_t y = (int64_t{screenHeight} - frameHeight) / 2;
    return {toInt32(std::max<int64_t>(x, 0)), toInt32(std::max<int64_t>(y, 0))};
}

}  // namespace easelry

namespace easelry {

ToolWindowPlaces defaultToolWindowPlaces(const FrameRect& frame, int32_t sizingFrameWidth,
                                         int32_t borderWidth, int32_t imageWidth) {
    ToolWindowPlaces p;
    p.palette = {frame.right, frame.top};
    // The floor of 96 holds up to an image width of 86; a width of 128 takes 138.
    int64_t gap = 2 * (int64_t{sizingFrameWidth} + borderWidth) + std::max<int64_t>(int64_t{imageWidth} + 10, 96);
    int64_t previewX = int64_t{frame.left} - gap;
    p.preview = {previewX < 0 ? 0 : toInt32(previewX), frame.top};
    p.text = {frame.right, toInt32(int64_t{frame.top} + (int64_t{frame.bottom} - frame.top) / 2)};
    return p;
}

FramePoint centredOver(const FrameRect& owner, int32_t width, int32_t height, const FrameRect& workArea) {
    int32_t x = owner.left + ((owner.right - owner.left) - width) / 2;
    int32_t y = owner.top + ((owner.bottom - owner.top) - height) / 2;
    // The right and bottom limits come first and the left and top ones last. For a dialog larger
    // than the work area the last two win, which keeps its top-left corner visible.
    x = std::min(x, workArea.right - width);
    y = std::min(y, workArea.bottom - height);
    x = std::max(x, workArea.left);
    y = std::max(y, workArea.top);
    return {x, y};
}

}  // namespace easelry
