#pragma once
// The editor's side of the frame's layout: a rectangle of client pixels, the
// canvas's place and cell size, the cell of an image pixel and the pixel
// under a point, and the position readout. The frame works the geometry out
// (app/frame_layout.h); the canvas code only reads it.
#include <cstdint>
#include <string>

namespace easelry {

struct LayoutRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const LayoutRect&) const = default;
};

struct CanvasGeometry {
    int32_t side = 0;                    // the available size S
    int32_t cellWidth = 0, cellHeight = 0;
    int32_t canvasWidth = 0, canvasHeight = 0;
    LayoutRect canvas;                   // the canvas rectangle (one pixel wider and taller than the cells)
    LayoutRect hit;                      // a pointer in here is over the canvas
    bool operator==(const CanvasGeometry&) const = default;
};

// The screen rectangle of pixel (x, y)'s cell, before the grid is taken out.
LayoutRect cellOf(const CanvasGeometry& g, int32_t x, int32_t y);
// The pixel under a client point, or false when the point is not over the canvas.
bool pixelAt(const CanvasGeometry& g, int32_t imageWidth, int32_t imageHeight, int32_t px, int32_t py,
             int32_t& x, int32_t& y);

// Status part 1: " x,y" of the pixel under the pointer.
std::string positionText(int32_t x, int32_t y);

}  // namespace easelry
