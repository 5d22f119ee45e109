#pragma once
// The tools that look for a colour in the image: the Flood, the Color
// Eraser and the Color Locator, and the colour match they share.
#include <cstdint>
#include <vector>

#include "editor/tools.h"

namespace easelry {

// Whether two pixels hold the same colour for the tools that match colours.
// Indexed and True Color images: the same mask state and the same colour
// (low 24 bits). Windows XP images by edit mode: 0 the whole value, every
// fully transparent pixel counting as one value; 1 and 3 the colour part;
// 2 and 4 the alpha.
bool sameColor(PixelState a, PixelState b, int32_t colorFormat, int32_t xpEditMode);

// A stroke colour (strokeColorOf) as the pixel it writes, for matching:
// on Windows XP images in mode 4 the alpha moves from the low byte to bits
// 24-31, and the mask follows the alpha.
PixelState strokeAsPixel(PixelState stroke, int32_t colorFormat, int32_t xpEditMode);

// FloodFill: fills the 4-connected region of the seed's colour, breadth
// first, with the stroke colour (or the modifier's colour). Pixels the
// apply-to pattern leaves out are not painted but the fill spreads through
// them. Every pixel joins the queue at most once: a per-pixel bitmap marks
// queued pixels, so the fill always finishes and never runs out of queue.
// Nothing is done, and no undo unit is made, when the seed is outside the
// image or already holds the stroke colour (and no modifier changes
// colours). Otherwise the fill is the undo unit "Flood". Returns whether a
// unit was made.
bool floodFill(const StrokeState& stroke, ToolContext& ctx, int32_t x, int32_t y, ToolUpdate& update);

// EraseColor: in the eraser's square around (x, y), every pixel the pattern
// admits that holds the stroke colour gets the other paint colour (or the
// modifier's colour), rows top to bottom, each left to right. Recorded in
// the open unit.
void eraseColor(const StrokeState& stroke, ToolContext& ctx, int32_t x, int32_t y, ToolUpdate& update);

// LocateColor: every pixel of the image with the colour of (x, y), row by
// row (Windows XP images in modes 1 and 3 compare the colour part, in 2 and
// 4 the alpha, in 0 the value, fully transparent pixels counting as one).
// False outside the image; a notice 30 when the list cannot be held.
bool locateColor(const ImageFormat& image, int32_t xpEditMode, int32_t x, int32_t y, std::vector<CellPos>& cells,
                 PixelState& color, Notices& notices);

}  // namespace easelry
