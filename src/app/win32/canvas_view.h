#pragma once
// The magnified canvas in the frame's work area. The core renders it into a
// pixel buffer (editor/canvas_render.h); this side keeps that buffer, copies
// it into a device-independent bitmap and blits it to the frame: whole when
// the frame paints, cell by cell while a stroke is drawn.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "app/blink.h"
#include "app/frame_layout.h"
#include "editor/canvas_render.h"
#include "editor/pixel_access.h"

namespace easelry {

// A 32-bit top-down device-independent bitmap selected into a memory DC,
// holding a copy of one of the core's pixel buffers for blitting.
class PixelSurface {
public:
    PixelSurface() = default;
    ~PixelSurface();
    PixelSurface(const PixelSurface&) = delete;
    PixelSurface& operator=(const PixelSurface&) = delete;

    // Makes the bitmap width x height (kept when the size is unchanged).
    bool resize(int32_t width, int32_t height);
    // Copies the rectangle of `buffer` (same size as the surface) in.
    void upload(const PixelBuffer& buffer, const BufferRect& area);
    void upload(const PixelBuffer& buffer) { upload(buffer, {0, 0, buffer.width, buffer.height}); }
    // Blits the rectangle to `dc` with the surface's (0, 0) at (x, y).
    void blit(HDC dc, int x, int y, const BufferRect& area) const;
    void blit(HDC dc, int x, int y) const { blit(dc, x, y, {0, 0, width_, height_}); }
    // Draws the whole surface into the w x h rectangle at (x, y), averaged.
    void stretch(HDC dc, int x, int y, int w, int h) const;
    void release();
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    uint32_t* bits_ = nullptr;
    int32_t width_ = 0, height_ = 0;
};

void createCanvasView();
void destroyCanvasView();
// The canvas geometry changed (image switch, resize, toolbar or status bar
// toggled): the buffer is rebuilt at the next paint, and the preview window
// follows the image's size.
void layoutCanvasView(const CanvasGeometry& geometry);
// The image or the view changed: the picture is rebuilt at the next paint.
void markCanvasDirty();
// Draws the canvas border and blits the canvas, rebuilding it first when it
// is out of date (dirty, or the view or image no longer the one rendered).
void paintCanvasView(HWND frame, HDC dc, const CanvasGeometry& geometry);

// Brings the canvas up to date and gives the frame rectangle its picture
// covers; false when there is nothing to show.
bool canvasViewArea(const CanvasGeometry& geometry, RECT& area);

// The view the canvas shows for the current image with the given geometry.
CanvasView currentCanvasViewFor(const CanvasGeometry& geometry);

// Cells painted straight onto the frame (all bounds-checked; cells outside
// the image are skipped). When the buffer is out of date the frame is only
// invalidated, and the next paint rebuilds everything.
// Fills the cells with one colour (the blink).
void fillCanvasViewCells(const std::vector<BlinkCell>& cells, COLORREF color);
// Repaints the cells from the image.
void repaintCanvasViewCells(const std::vector<BlinkCell>& cells);
// Repaints every cell of the pixel rectangle [left, right) x [top, bottom),
// which may reach beyond the image.
void repaintCanvasViewArea(int32_t left, int32_t top, int32_t right, int32_t bottom);
// A stroke's written cells: the canvas cells and the preview's pixels.
void showChangedCells(const ChangedCells& cells);
// Copies the canvas picture back over a client rectangle of the frame
// (taking away what was drawn over it, such as the selection frame).
void restoreCanvasScreen(int32_t left, int32_t top, int32_t right, int32_t bottom);
// Paints one cell in the shown colour of `state` (Undo, before it writes
// the old state back).
void paintCanvasViewCellState(int32_t x, int32_t y, PixelState state);

}  // namespace easelry
