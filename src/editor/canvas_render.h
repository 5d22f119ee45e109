#pragma once
// The magnified edit canvas, drawn into a 32-bit pixel buffer that the shell
// copies to the frame.
//
// Every image pixel is a cell of cellWidth x cellHeight buffer pixels. With
// the pixel grid shown each cell leaves a one-pixel line at its right and
// bottom, drawn in an 8 x 8 pattern of grey and silver. Windows XP images
// can be shown over a checkered texture, blended with each pixel's alpha.
//
// One function paints a cell, for the full render and for the single cells
// a stroke repaints, so a cell painted during a stroke is the same, pixel for
// pixel, as the same cell after a full render.
//
// Every repaint from the image is bounds-checked: cells outside the image
// are skipped, and a buffer that does not have the size the image and view
// give is refused, so nothing is read or written outside either.
#include <cstdint>
#include <vector>

#include "base/state_block.h"
#include "editor/pixel_access.h"
#include "base/palette.h"
#include "workspace/image_format.h"

namespace easelry {

// Buffer pixels are 0x00RRGGBB words: in memory the bytes blue, green, red,
// 0, as a 32-bit device-independent bitmap holds them. Rows are top-down.
constexpr uint32_t bufferPixel(ColorValue c) {
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr ColorValue colorOfBufferPixel(uint32_t p) { return bufferPixel(p); }

struct PixelBuffer {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // width x height, row by row from the top

    uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Gives the buffer the size (contents unspecified). False, with the buffer
// left empty, when a side is negative, too large or memory runs out.
bool resizeBuffer(PixelBuffer& buffer, int32_t width, int32_t height);

// A rectangle of buffer pixels, right and bottom exclusive.
struct BufferRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    bool operator==(const BufferRect&) const = default;
};

constexpr ColorValue kGridGrey = rgb(0x80, 0x80, 0x80);
constexpr ColorValue kGridSilver = rgb(0xC0, 0xC0, 0xC0);

// What the canvas shows besides the image.
struct CanvasView {
    int32_t cellWidth = 1;
    int32_t cellHeight = 1;
    bool pixelGrid = false;
    bool textureGrid = false;          // the texture-grid option (used for Windows XP images)
    int32_t textureSquare = 8;         // checker squares of 4, 8 or 16 pixels
    ColorValue gridColor1 = rgb(0xFF, 0xFF, 0xFF);  // where the checker pattern is white
    ColorValue gridColor2 = rgb(0xCC, 0xCC, 0xCC);  // where it is black
    ColorValue background = 0;         // shown through transparent (Screen) pixels
    ColorValue inverseColor = 0;       // shown for Inverse pixels
    int32_t xpEditMode = kXpViewBlendedEditAll;  // of a Windows XP image; others read as 0
    bool operator==(const CanvasView&) const = default;
};

// The checker square of the texture options' size code: 4 (Small), 16
// (Large), 8 for Medium and for an unset code.
int32_t textureSquareOf(uint32_t textureOptions);

// The view the "State" block and the inks give for cells of the given size.
CanvasView canvasViewOf(const StateBlock& state, ColorValue inverseDisplayColor, int32_t xpEditMode,
                        int32_t cellWidth, int32_t cellHeight);

// A Windows XP image shown over the texture: the texture grid is on and the
// edit mode is not "View Color/Edit Color".
bool textureGridActive(const ImageFormat& image, const CanvasView& view);

// The width of the grid line each cell leaves at its right and bottom: 1
// with the pixel grid shown over a plain canvas, else 0. Cells narrower or
// lower than 2 pixels get no line, which would leave nothing of them.
int32_t gridLineWidth(const ImageFormat& image, const CanvasView& view);

// The size of the canvas buffer: the cells of the whole image, less the
// last grid line at the right and bottom (the canvas border stands there).
// Zero when the image or the cell size cannot make a canvas.
struct CanvasSize {
    int32_t width = 0, height = 0;
    bool operator==(const CanvasSize&) const = default;
};
CanvasSize canvasBufferSize(const ImageFormat& image, const CanvasView& view);

// The grid pattern and the texture at a buffer position, as buffer pixels.
uint32_t gridPatternPixel(int32_t x, int32_t y);
uint32_t texturePixel(const CanvasView& view, int32_t x, int32_t y);

// The buffer rectangle of pixel (x, y)'s cell (CellRect in the buffer's own
// coordinates). No check of the position.
BufferRect cellBox(const ImageFormat& image, const CanvasView& view, int32_t x, int32_t y);

// RenderCanvas: the whole canvas from the image. The buffer gets the size
// canvasBufferSize gives. False when the image holds no valid picture or
// memory runs out (the buffer is then left empty).
bool renderCanvas(const ImageFormat& image, const CanvasView& view, PixelBuffer& canvas);

// PaintCell: repaints the cell of pixel (x, y) from the image. False (and
// nothing painted) when the pixel lies outside the image or the buffer does
// not have the canvas's size.
bool paintCell(const ImageFormat& image, const CanvasView& view, int32_t x, int32_t y, PixelBuffer& canvas);

// The same with the pixel's state given: the shown colour of `state` (Undo
// paints the old state of a pixel before it writes it back).
bool paintCellState(const ImageFormat& image, const CanvasView& view, int32_t x, int32_t y, PixelState state,
                    PixelBuffer& canvas);

// Repaints from the image every cell of the pixels in [left, right) x
// [top, bottom), clipped to the image; the rectangle may lie partly or
// wholly off it (a rubber band dragged off the canvas, a brush at the
// edge). Returns the buffer rectangle repainted (empty when none was).
BufferRect repaintCells(const ImageFormat& image, const CanvasView& view, int32_t left, int32_t top,
                        int32_t right, int32_t bottom, PixelBuffer& canvas);

// Fills the cell of pixel (x, y) with one colour (the blink of the colour
// locator and the hot spot). False when the pixel is outside the image or
// the buffer does not fit.
bool fillCell(const ImageFormat& image, const CanvasView& view, int32_t x, int32_t y, ColorValue color,
              PixelBuffer& canvas);

}  // namespace easelry
