#pragma once
// Line walks of the drawing tools.
//
// Two kinds of line are drawn:
//   - the Straight Line tool's line: a floating-point DDA that always holds
//     both end points and gives the same pixels in either direction
//     (appendStraightLine);
//   - the freehand path between two pointer positions of the Pencil, the
//     Brush and the Color Eraser: an 8-connected walk that holds its start
//     and leaves out its end (lineDDA with the callbacks PencilDDAProc and
//     DDAProc).
// Both are the editor's own code, so every platform paints the same pixels.
#include <cstdint>
#include <vector>

#include "editor/pixel_access.h"

namespace easelry {

// A point list: (x, y) pairs of 32-bit signed integers in painting order.
using PointList = std::vector<CellPos>;

// Coordinates the walks and shapes take: a pointer pixel is at most this
// far from the image on any screen, and every function here clamps its
// input to +-kPointLimit, so no walk runs away or overflows.
constexpr int32_t kPointLimit = 32767;
constexpr int32_t clampPoint(int32_t v) { return v < -kPointLimit ? -kPointLimit : v > kPointLimit ? kPointLimit : v; }

// Called for each pixel of a walk; `data` is the walker's own.
using LineDDAProc = void (*)(int32_t x, int32_t y, void* data);

// Walks the 8-connected line from (x0, y0) towards (x1, y1), calling `proc`
// for every pixel from the start up to, but not including, the end (nothing
// when the two are the same). The walk follows the major axis one pixel at a
// time and steps the minor axis when the midpoint error says so.
void lineDDA(int32_t x0, int32_t y0, int32_t x1, int32_t y1, LineDDAProc proc, void* data);

// The Pencil's callback: appends the pixel to the PointList at `data`.
void PencilDDAProc(int32_t x, int32_t y, void* data);
// The Brush's and the Color Eraser's callback: appends the pixel to the
// PointList at `data`, the path they then walk stamp by stamp.
void DDAProc(int32_t x, int32_t y, void* data);

// The freehand path from the previous pixel to the current one: the
// 8-connected line from `current` to `previous` that holds `current` and
// leaves out `previous`, in that order (current first). Empty when the two
// are the same pixel.
PointList freehandPath(CellPos previous, CellPos current);

// The Straight Line tool's line from (x0, y0) to (x1, y1), appended to
// `out`. With n the signed pixel count of each axis (x1 - x0 + 1 when
// x1 >= x0, else x1 - x0 - 1), the longer axis is walked one pixel at a
// time; the other coordinate is the start's plus trunc(s x acc + off), where
// acc accumulates the slope (the shorter count over the longer, in double
// precision) and off is half the slope, negated when walking backwards.
// Mainly vertical when the counts are equal.
void appendStraightLine(PointList& out, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

}  // namespace easelry
