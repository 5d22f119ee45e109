// The cell of an image pixel, the pixel under a point and the position readout (editor/, above the model).
#include "editor/canvas_geometry.h"

#include <cstdio>

namespace easelry {

LayoutRect cellOf(const CanvasGeometry& g, int32_t x, int32_t y) {
    int32_t left = g.canvas.left + x * g.cellWidth, top = g.canvas.top + y * g.cellHeight;
    return {left, top, left + g.cellWidth, top + g.cellHeight};
}

bool pixelAt(const CanvasGeometry& g, int32_t imageWidth, int32_t imageHeight, int32_t px, int32_t py,
             int32_t& x, int32_t& y) {
    if (!g.hit.contains(px, py) || g.cellWidth <= 0 || g.cellHeight <= 0) return false;
    x = (px - g.canvas.left) / g.cellWidth;
    y = (py - g.canvas.top) / g.cellHeight;
    return x >= 0 && y >= 0 && x < imageWidth && y < imageHeight;
}

std::string positionText(int32_t x, int32_t y) {
    char text[32];
    std::snprintf(text, sizeof text, " %d,%d", static_cast<int>(x), static_cast<int>(y));
    return text;
}

}  // namespace easelry
