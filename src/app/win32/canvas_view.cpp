// The magnified canvas's pixel buffer copied to the frame, whole or cell by cell (app/win32, the frame).
#include "app/win32/canvas_view.h"

#include <algorithm>
#include <cstring>

#include "app/win32/flyouts.h"
#include "app/win32/preview_window.h"
#include "app/win32/selection_view.h"
#include "shell/win32/shell.h"

namespace easelry {

// ------------------------------------------------------------ PixelSurface

PixelSurface::~PixelSurface() { release(); }

// The DC's original bitmap is selected back first, because GDI does not delete a bitmap that is
// still selected into a DC. All fields are reset, so a second call does nothing.
void PixelSurface::release() {
    if (dc_) {
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
    }
    if (bitmap_) DeleteObject(bitmap_);
    dc_ = nullptr;
    bitmap_ = nullptr;
    previous_ = nullptr;
    bits_ = nullptr;
    width_ = height_ = 0;
}

// Keeps the bitmap and its contents when the size is unchanged. Otherwise the old one is freed
// first, so a false return leaves the surface empty and later uploads and blits do nothing.
bool PixelSurface::resize(int32_t width, int32_t height) {
    if (bitmap_ && width == width_ && height == height_) return true;
    release();
    if (width <= 0 || height <= 0) return false;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top-down, as the core's rows run
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &memory, nullptr, 0);
    dc_ = CreateCompatibleDC(nullptr);
    // Either object can fail alone; the one that was made is freed again, so the surface never
    // holds half a pair.
    if (!bitmap_ || !memory || !dc_) {
        if (dc_) DeleteDC(dc_);
        if (bitmap_) DeleteObject(bitmap_);
        dc_ = nullptr;
        bitmap_ = nullptr;
        return false;
    }
    // The earlier bitmap is kept because release must put it back.
    previous_ = SelectObject(dc_, bitmap_);
    bits_ = static_cast<uint32_t*>(memory);
    width_ = width;
    height_ = height;
    return true;
}

void PixelSurface::upload(const PixelBuffer& buffer, const BufferRect& area) {
    // A buffer of another size is ignored: the row offsets below hold only when both sides have
    // the same width.
    if (!bits_ || buffer.width != width_ || buffer.height != height_ ||
        buffer.pixels.size() != size_t(width_) * size_t(height_))
        return;
    const int32_t left = std::max(area.left, 0), top = std::max(area.top, 0);
    const int32_t right = std::min(area.right, width_), bottom = std::min(area.bottom, height_);
    if (left >= right || top >= bottom) return;
    GdiFlush();  // the bitmap's memory may still be in use by a pending blit
    // Rows of 32-bit pixels have no padding, so both sides share one offset: in a surface 100
    // wide, row 2 from column 5 starts at pixel 205.
    for (int32_t y = top; y < bottom; ++y)
        std::memcpy(bits_ + size_t(y) * size_t(width_) + size_t(left),
                    buffer.pixels.data() + size_t(y) * size_t(width_) + size_t(left),
                    size_t(right - left) * sizeof(uint32_t));
}

// The area is in the surface's own pixels and (x, y) is where its corner 0, 0 belongs, so a
// partial copy lands where the whole one would have put it.
void PixelSurface::blit(HDC dc, int x, int y, const BufferRect& area) const {
    if (!dc_) return;
    const int32_t left = std::max(area.left, 0), top = std::max(area.top, 0);
    const int32_t right = std::min(area.right, width_), bottom = std::min(area.bottom, height_);
    if (left >= right || top >= bottom) return;
    BitBlt(dc, x + left, y + top, right - left, bottom - top, dc_, left, top, SRCCOPY);
}

void PixelSurface::stretch(HDC dc, int x, int y, int w, int h) const {
    if (!dc_ || w <= 0 || h <= 0) return;
    // HALFTONE averages source pixels when shrinking. It needs the brush origin set after the
    // mode, and both are restored because the DC belongs to the caller.
    const int old = SetStretchBltMode(dc, HALFTONE);
    POINT origin{};
    SetBrushOrgEx(dc, 0, 0, &origin);
    StretchBlt(dc, x, y, w, h, dc_, 0, 0, width_, height_, SRCCOPY);
    SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
    SetStretchBltMode(dc, old);
}

// ------------------------------------------------------------- the canvas

namespace {

// What the buffer was rendered from, so that a change of image or view the
// shell did not announce still rebuilds it.
struct RenderedFrom {
    int record = -1;
    int32_t width = 0, height = 0, colorFormat = 0;
    CanvasView view;
    // The defaulted comparison covers every field, so a field added to the key takes part in the
    // check without further code.
    bool operator==(const RenderedFrom&) const = default;
};

struct CanvasViewState {
    // Set when a new render is wanted, even if the key is unchanged, as after a change to the
    // pixels, which the key does not contain.
    bool dirty = true;
    bool valid = false;  // the buffer holds a render of `from`
    RenderedFrom from;
    CanvasGeometry geometry;
    PixelBuffer pixels;
    PixelSurface surface;
};

CanvasViewState& canvas() {
    // Built on first use and shared by all functions below.
    static CanvasViewState state;
    return state;
}

// Collects what a render depends on besides the pixels. A changed pixel does not alter the key, so
// it has to be painted cell by cell or announced through markCanvasDirty.
RenderedFrom renderKey(const ImageFormat& f, const CanvasGeometry& g) {
    Shell& s = shell();
    RenderedFrom k;
    k.record = s.workspace.currentIndex;
    k.width = f.width;
    k.height = f.height;
    k.colorFormat = f.colorFormat;
    k.view = currentCanvasViewFor(g);
    return k;
}

// Paints a cell as it is shown: what a stroke collected for it (the paint
// modifiers write it at the stroke's end), else the floating pixel over it,
// if one shows there, else the image's pixel.
bool paintShown(const ImageFormat& f, const CanvasView& view, int32_t x, int32_t y, PixelBuffer& pixels) {
    PixelState shown;
    if (shell().modifiers.pendingState(x, y, shown) || floatingShownAt(x, y, shown))
        return paintCellState(f, view, x, y, shown, pixels);
    return paintCell(f, view, x, y, pixels);
}

// The floating pixels over a fresh render of the image.
void overlayFloating(const ImageFormat& f, const CanvasView& view, PixelBuffer& pixels) {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    if (!floatingArea(left, top, right, bottom)) return;
    PixelState floating;
    // The floating area may hang over the image's edge, so it is clipped: columns -3 to 5 are
    // visited as 0 to 4.
    for (int32_t y = std::max(top, 0); y < std::min(bottom, f.height); ++y)
        for (int32_t x = std::max(left, 0); x < std::min(right, f.width); ++x)
            if (floatingShownAt(x, y, floating)) paintCellState(f, view, x, y, floating, pixels);
}

// Rebuilds the buffer when it is out of date; false when there is nothing to show.
bool bringUpToDate(const ImageFormat& f, const CanvasGeometry& g) {
    // Renders the image, lays the floating pixels over it, then uploads the result, so the surface
    // already holds them when it is drawn.
    CanvasViewState& c = canvas();
    const RenderedFrom key = renderKey(f, g);
    if (!c.dirty && c.valid && key == c.from) return true;
    // Cleared before the work starts: if rendering or resizing fails, the buffer stays marked
    // unusable and the next call tries again.
    c.valid = false;
    if (!renderCanvas(f, key.view, c.pixels)) return false;
    overlayFloating(f, key.view, c.pixels);
    if (!c.surface.resize(c.pixels.width, c.pixels.height)) return false;
    c.surface.upload(c.pixels);
    c.from = key;
    c.valid = true;
    c.dirty = false;
    return true;
}

// The buffer may be painted into cell by cell: it is a render of the
// current image as it is shown now. Otherwise the frame is invalidated.
const ImageFormat* paintableImage() {
    // Each cell painter calls this first and stops on null. Painting into an outdated buffer would
    // mix two states, so a repaint of the frame is requested instead.
    Shell& s = shell();
    CanvasViewState& c = canvas();
    const ImageFormat* f = s.workspace.current();
    if (!f || !s.frame) return nullptr;
    if (c.dirty || !c.valid || !(renderKey(*f, c.geometry) == c.from)) {
        InvalidateRect(s.frame, nullptr, FALSE);
        return nullptr;
    }
    return f;
}

// An empty side is skipped, so a union can start from an empty rectangle without being pulled to
// 0, 0. {10, 10, 20, 20} and {18, 5, 30, 12} give {10, 5, 30, 20}.
BufferRect unite(const BufferRect& a, const BufferRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Copies the repainted part of the buffer to the frame.
void showOnFrame(const BufferRect& area) {
    // Uploads only the changed part, then draws straight to the frame without waiting for
    // WM_PAINT.
    CanvasViewState& c = canvas();
    if (area.empty()) return;
    c.surface.upload(c.pixels, area);
    HDC dc = GetDC(shell().frame);
    if (!dc) return;
    RECT flyout;
    // An open flyout lies over the frame, so its area is cut out of the clipping region and the
    // cells do not paint over it.
    if (flyoutArea(flyout)) ExcludeClipRect(dc, flyout.left, flyout.top, flyout.right, flyout.bottom);
    c.surface.blit(dc, c.geometry.canvas.left, c.geometry.canvas.top, area);
    // The blit may have covered part of the selection frame, so it is drawn again on top.
    drawSelectionFrame(dc);
    ReleaseDC(shell().frame, dc);
}

}  // namespace

CanvasView currentCanvasViewFor(const CanvasGeometry& g) {
    Shell& s = shell();
    return canvasViewOf(s.settings.state, s.inks.inverseDisplayColor, s.inks.xpEditMode, g.cellWidth, g.cellHeight);
}

void createCanvasView() {
    CanvasViewState& c = canvas();
    c.dirty = true;
    c.valid = false;
}

// Frees the bitmap and the pixel memory. The view can still be used afterwards, since the flags
// make the next paint build everything anew.
void destroyCanvasView() {
    CanvasViewState& c = canvas();
    c.surface.release();
    c.pixels = PixelBuffer{};
    c.valid = false;
    c.dirty = true;
}

// The new geometry is stored before the selection and the preview are told.
void layoutCanvasView(const CanvasGeometry& geometry) {
    CanvasViewState& c = canvas();
    c.geometry = geometry;
    c.dirty = true;
    selectionLayoutChanged();
    layoutPreviewWindow();
}

void markCanvasDirty() { canvas().dirty = true; }

// Brings the buffer up to date first, because the area is measured from the rendered pixels, not
// from the size in the geometry.
bool canvasViewArea(const CanvasGeometry& g, RECT& area) {
    Shell& s = shell();
    CanvasViewState& c = canvas();
    const ImageFormat* f = s.workspace.current();
    if (!f || g.canvasWidth <= 0 || g.canvasHeight <= 0) return false;
    // Catches a geometry that did not come through layoutCanvasView; the cell painters place their
    // output by the stored one.
    if (!(g == c.geometry)) {
        c.geometry = g;
        c.dirty = true;
    }
    if (!bringUpToDate(*f, g)) return false;
    area = {g.canvas.left, g.canvas.top, g.canvas.left + c.pixels.width, g.canvas.top + c.pixels.height};
    return true;
}

void paintCanvasView(HWND, HDC dc, const CanvasGeometry& g) {
    Shell& s = shell();
    CanvasViewState& c = canvas();
    const ImageFormat* f = s.workspace.current();
    if (!f || g.canvasWidth <= 0 || g.canvasHeight <= 0) return;
    if (!(g == c.geometry)) {
        c.geometry = g;
        c.dirty = true;
    }
    if (!bringUpToDate(*f, g)) return;
    // The two-pixel sunken border stands right around the shown cells; with
    // the pixel grid it takes the place of the last grid line.
    RECT border{g.canvas.left - 2, g.canvas.top - 2, g.canvas.left + c.pixels.width + 2,
                g.canvas.top + c.pixels.height + 2};
    // With the canvas at 40 and 320 pixels of cells, the border runs from 38 to 362. The cells are
    // then copied inside it and the selection frame is drawn last.
    DrawEdge(dc, &border, EDGE_SUNKEN, BF_RECT);
    c.surface.blit(dc, g.canvas.left, g.canvas.top);
    drawSelectionFrame(dc);
}

void restoreCanvasScreen(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    CanvasViewState& c = canvas();
    if (!paintableImage()) return;
    // The arguments are client coordinates and the buffer starts at the canvas's corner: with the
    // canvas at 40, a left of 60 becomes 20.
    const BufferRect area{left - c.geometry.canvas.left, top - c.geometry.canvas.top, right - c.geometry.canvas.left,
                          bottom - c.geometry.canvas.top};
    HDC dc = GetDC(shell().frame);
    if (!dc) return;
    RECT flyout;
    if (flyoutArea(flyout)) ExcludeClipRect(dc, flyout.left, flyout.top, flyout.right, flyout.bottom);
    // No upload is needed, as the surface already matches the buffer. Unlike showOnFrame, this
    // does not draw the selection frame, so the bare cells come back.
    c.surface.blit(dc, c.geometry.canvas.left, c.geometry.canvas.top, area);
    ReleaseDC(shell().frame, dc);
}

// The colour goes into the buffer and not just onto the screen, so it survives a repaint of the
// frame until the cells are painted again. Cells for which fillCell returns false add nothing to
// the area shown.
void fillCanvasViewCells(const std::vector<BlinkCell>& cells, COLORREF color) {
    const ImageFormat* f = paintableImage();
    if (!f) return;
    CanvasViewState& c = canvas();
    BufferRect area;
    for (const BlinkCell& cell : cells)
        if (fillCell(*f, c.from.view, cell.x, cell.y, ColorValue(color & 0xFFFFFF), c.pixels))
            area = unite(area, cellBox(*f, c.from.view, cell.x, cell.y));
    showOnFrame(area);
}

// Brings cells back to what they should show, for example after a blink or a hover, by painting
// them from the image and what lies over it.
void repaintCanvasViewCells(const std::vector<BlinkCell>& cells) {
    const ImageFormat* f = paintableImage();
    if (!f) return;
    CanvasViewState& c = canvas();
    BufferRect area;
    for (const BlinkCell& cell : cells)
        if (paintShown(*f, c.from.view, cell.x, cell.y, c.pixels))
            area = unite(area, cellBox(*f, c.from.view, cell.x, cell.y));
    showOnFrame(area);
}

void repaintCanvasViewArea(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const ImageFormat* f = paintableImage();
    if (!f) return;
    CanvasViewState& c = canvas();
    int32_t fl = 0, ft = 0, fr = 0, fb = 0;
    if (!floatingArea(fl, ft, fr, fb)) {
        // With nothing floating, the whole area is repainted in one call, which also returns the
        // part to show.
        showOnFrame(repaintCells(*f, c.from.view, left, top, right, bottom, c.pixels));
        return;
    }
    BufferRect area;
    // With something floating, each cell inside the image is decided by paintShown, so the
    // floating pixels are not painted over.
    for (int32_t y = std::max(top, 0); y < std::min(bottom, f->height); ++y)
        for (int32_t x = std::max(left, 0); x < std::min(right, f->width); ++x)
            if (paintShown(*f, c.from.view, x, y, c.pixels)) area = unite(area, cellBox(*f, c.from.view, x, y));
    showOnFrame(area);
}

void showChangedCells(const ChangedCells& cells) {
    // The preview is updated before the check below, because an outdated canvas buffer ends the
    // function early and these pixels would then be missing from the preview.
    for (const CellPos& p : cells.cells) updatePreviewPixel(p.x, p.y);
    const ImageFormat* f = paintableImage();
    if (!f) return;
    CanvasViewState& c = canvas();
    BufferRect area;
    for (const CellPos& p : cells.cells)
        if (paintShown(*f, c.from.view, p.x, p.y, c.pixels)) area = unite(area, cellBox(*f, c.from.view, p.x, p.y));
    showOnFrame(area);
}

// Shows a state in one cell without writing it to the image; a later repaintCanvasViewCells for
// that cell takes it off again.
void paintCanvasViewCellState(int32_t x, int32_t y, PixelState state) {
    const ImageFormat* f = paintableImage();
    if (!f) return;
    CanvasViewState& c = canvas();
    if (paintCellState(*f, c.from.view, x, y, state, c.pixels)) showOnFrame(cellBox(*f, c.from.view, x, y));
}

}  // namespace easelry
