#pragma once
// Point sets of the shape tools and the brush, and the Shift constraints
// that snap a drag to a line, a square or a circle.
//
// Every function takes any 32-bit coordinates and clamps them to
// +-kPointLimit (editor/line_walk.h) first; points may lie outside the
// image, and whoever paints them skips those.
#include <cstdint>

#include "editor/line_walk.h"

namespace easelry {

// The bounding box of a rectangle or ellipse, inclusive.
struct ShapeBox {
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    constexpr int32_t width() const { return maxX - minX + 1; }
    constexpr int32_t height() const { return maxY - minY + 1; }
    bool operator==(const ShapeBox&) const = default;
};

// The box spanned by two corners, in any order.
ShapeBox boxOf(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// The rectangle outline of the box spanned by the two corners: the top row
// left to right, the right column between top and bottom, the bottom row
// left to right and the left column between top and bottom. A one-row box
// gives its row twice.
void appendRectangleOutline(PointList& out, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// The outline of the ellipse in `box`, worked out in tenths of a pixel from
// the half-axes 5 x width and 5 x height: one step per column giving its
// lower and upper pixel, then one step per row giving its right and left
// pixel; a pixel already emitted is not emitted again.
void appendEllipseOutline(PointList& out, const ShapeBox& box);

// Brush shapes 0..7 (a shape outside that range counts as 0).
constexpr int32_t kBrushShapeCount = 8;
// The brush stamp of `shape` centred on (x, y), offsets in table order. With
// trim != 0 and shape 3, 4, 6 or 7 one offset is left out: the first when
// trim < 0, the last when trim > 0.
void appendBrushStamp(PointList& out, int32_t shape, int32_t x, int32_t y, int32_t trim);

// The interior of a filled shape whose outline is `outline`, inside an image
// of width x height: the outline sorted by row and then column (lists of
// fewer than 4 points are kept as they are), and for each two consecutive
// points on the same row every pixel strictly between them. Rows and
// columns outside the image are left out.
void appendShapeInterior(PointList& out, const PointList& outline, int32_t width, int32_t height);

// Whether a filled or solid shape with this box gets an interior: more than
// 2 pixels wide and more than 2 high.
constexpr bool boxHasInterior(const ShapeBox& b) { return b.width() > 2 && b.height() > 2; }

// Shift with a rectangle, an ellipse or the selection frame: a square whose
// side follows the longer distance from the start (x0, y0). Returns the
// snapped pointer pixel.
CellPos snapSquare(int32_t x0, int32_t y0, int32_t x, int32_t y);
// Shift with the Straight Line: vertical when |dx| <= |dy| / 2, horizontal
// when |dy| <= |dx| / 2 (halves truncated), otherwise 45 degrees as
// snapSquare.
CellPos snapLine(int32_t x0, int32_t y0, int32_t x, int32_t y);

// Shift with the Pencil, the Brush and the Color Eraser: which axis the
// first move with Shift down locks, from the pointer's distance (dx, dy)
// from where Shift was pressed: horizontal when |dy| < |dx|, else vertical.
enum class AxisLock : uint8_t { None = 0, Horizontal = 1, Vertical = 2 };
AxisLock lockAxis(int32_t dx, int32_t dy);

}  // namespace easelry
