// The magnified canvas drawn into a 32-bit pixel buffer, whole or cell by cell (editor/, above the model).
#include "editor/canvas_render.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace easelry {

namespace {

// Larger canvases than this are refused; no screen holds one.
constexpr int64_t kMaxCanvasSide = 32768;

int32_t editModeOf(const CanvasView& view) {
    return view.xpEditMode >= kXpViewBlendedEditAll && view.xpEditMode <= kXpViewAlphaEditAlpha
               ? view.xpEditMode
               : int32_t(kXpViewBlendedEditAll);
}

int32_t textureSquare(const CanvasView& view) {
    return view.textureSquare == 4 || view.textureSquare == 16 ? view.textureSquare : 8;
}

// Everything a cell's paint needs that does not change from cell to cell.
struct CellPainter {
    const ImageFormat& image;
    const CanvasView& view;
    CanvasSize size;
    bool texture = false;
    DisplayContext display;

    // The texture checker: which square column each of the tile's 32
    // columns lies in, and whether the top-left square is white.
    uint8_t squareColumn[32] = {};
    bool topLeftWhite = false;
    uint32_t texture1 = 0, texture2 = 0;  // grid colours 1 and 2 as buffer pixels

    CellPainter(const ImageFormat& img, const CanvasView& v) : image(img), view(v) {
        size = canvasBufferSize(img, v);
        texture = textureGridActive(img, v);
        display.xpEditMode = img.colorFormat == WindowsXP ? editModeOf(v) : int32_t(kXpViewBlendedEditAll);
        display.textureGridActive = texture;
        display.background = v.background;
        const int32_t square = textureSquare(v);
        for (int32_t i = 0; i < 32; ++i) squareColumn[i] = uint8_t((i / square) & 1);
        topLeftWhite = square == 8;
        texture1 = bufferPixel(v.gridColor1 & 0xFFFFFFu);
        texture2 = bufferPixel(v.gridColor2 & 0xFFFFFFu);
    }

    bool fits(const PixelBuffer& canvas) const {
        return size.width > 0 && canvas.width == size.width && canvas.height == size.height &&
               canvas.pixels.size() == size_t(size.width) * size_t(size.height);
    }

    BufferRect box(int32_t x, int32_t y) const {
        BufferRect r = cellBox(image, view, x, y);
        r.right = std::min(r.right, size.width);
        r.bottom = std::min(r.bottom, size.height);
        return r;
    }

    void fill(const BufferRect& r, uint32_t pixel, PixelBuffer& canvas) const {
        for (int32_t py = r.top; py < r.bottom; ++py) {
            uint32_t* row = canvas.pixels.data() + size_t(py) * size_t(canvas.width);
            std::fill(row + r.left, row + r.right, pixel);
        }
    }

    // The one paint of a cell: its shown colour, and over the texture the
    // checker blended in by the pixel's alpha. Each shown channel is
    // colour x a / 255 + texture x (255 - a) / 255, both quotients
    // truncated: the premultiplied colour laid over the texture, and equally
    // the texture laid over the colour with constant alpha 255 - a.
    void paint(int32_t x, int32_t y, PixelState state, PixelBuffer& canvas) const {
        const BufferRect r = box(x, y);
        if (r.empty()) return;
        if (!texture) {
            const ShownColor shown = shownColor(image, state, display);
            const ColorValue c = shown.kind == ShownKind::Background ? view.background
                                 : shown.kind == ShownKind::Inverse  ? view.inverseColor
                                                                     : shown.color;
            fill(r, bufferPixel(c & 0xFFFFFFu), canvas);
            return;
        }
        const uint32_t a = state.value >> 24;
        uint32_t colour = bufferPixel(state.value & 0xFFFFFFu);
        if (display.xpEditMode == kXpViewAlphaEditAlpha) colour = (255 - a) * 0x010101u;
        if (a == 255) {
            fill(r, colour, canvas);
            return;
        }
        // Only two texture colours exist: blend the cell's colour over each
        // once, then pick per pixel by the checker.
        uint32_t premultiplied = 0, over1 = 0, over2 = 0;
        for (int shift = 0; shift <= 16; shift += 8) premultiplied |= (((colour >> shift) & 0xFF) * a / 255) << shift;
        over1 = over2 = premultiplied;
        for (int shift = 0; shift <= 16; shift += 8) {
            over1 += (((texture1 >> shift) & 0xFF) * (255 - a) / 255) << shift;
            over2 += (((texture2 >> shift) & 0xFF) * (255 - a) / 255) << shift;
        }
        for (int32_t py = r.top; py < r.bottom; ++py) {
            uint32_t* row = canvas.pixels.data() + size_t(py) * size_t(canvas.width);
            const uint8_t flip = uint8_t(squareColumn[py & 31] ^ (topLeftWhite ? 0 : 1));
            for (int32_t px = r.left; px < r.right; ++px) row[px] = (squareColumn[px & 31] ^ flip) ? over2 : over1;
        }
    }
};

}  // namespace

bool resizeBuffer(PixelBuffer& buffer, int32_t width, int32_t height) {
    if (width < 0 || height < 0 || int64_t(width) > kMaxCanvasSide || int64_t(height) > kMaxCanvasSide) {
        buffer = PixelBuffer{};
        return false;
    }
    try {
        buffer.pixels.resize(size_t(width) * size_t(height));
    } catch (const std::bad_alloc&) {
        buffer = PixelBuffer{};
        return false;
    }
    buffer.width = width;
    buffer.height = height;
    return true;
}

int32_t textureSquareOf(uint32_t textureOptions) {
    switch (textureOptions & kTextureCellMask) {
        case 4: return 4;
        case 12: return 16;
        default: return 8;
    }
}

CanvasView canvasViewOf(const StateBlock& state, ColorValue inverseDisplayColor, int32_t xpEditMode,
                        int32_t cellWidth, int32_t cellHeight) {
    CanvasView v;
    v.cellWidth = cellWidth;
    v.cellHeight = cellHeight;
    v.pixelGrid = state.pixelGrid != 0;
    v.textureGrid = (state.textureOptions & kTextureGridBit) != 0;
    v.textureSquare = textureSquareOf(state.textureOptions);
    v.gridColor1 = state.gridColor1 & 0xFFFFFFu;
    v.gridColor2 = state.gridColor2 & 0xFFFFFFu;
    v.background = state.backgroundColor & 0xFFFFFFu;
    v.inverseColor = inverseDisplayColor & 0xFFFFFFu;
    v.xpEditMode = xpEditMode;
    return v;
}

bool textureGridActive(const ImageFormat& image, const CanvasView& view) {
    return image.colorFormat == WindowsXP && view.textureGrid && editModeOf(view) != kXpViewColorEditColor;
}

int32_t gridLineWidth(const ImageFormat& image, const CanvasView& view) {
    if (!view.pixelGrid || view.cellWidth < 2 || view.cellHeight < 2) return 0;
    CellGeometry g;
    g.cellWidth = view.cellWidth;
    g.cellHeight = view.cellHeight;
    g.pixelGrid = true;
    g.isWindowsXP = image.colorFormat == WindowsXP;
    g.textureGridActive = textureGridActive(image, view);
    const CellBox b = cellRect(0, 0, g);
    return view.cellWidth - (b.right - b.left);
}

CanvasSize canvasBufferSize(const ImageFormat& image, const CanvasView& view) {
    if (image.width <= 0 || image.height <= 0 || view.cellWidth <= 0 || view.cellHeight <= 0) return {};
    const int64_t w = int64_t(image.width) * view.cellWidth;
    const int64_t h = int64_t(image.height) * view.cellHeight;
    if (w > kMaxCanvasSide || h > kMaxCanvasSide) return {};
    const int32_t g = gridLineWidth(image, view);
    return {int32_t(w) - g, int32_t(h) - g};
}

uint32_t gridPatternPixel(int32_t x, int32_t y) {
    return bufferPixel(((x + y) & 1) == 0 ? kGridGrey : kGridSilver);
}

uint32_t texturePixel(const CanvasView& view, int32_t x, int32_t y) {
    const int32_t s = textureSquare(view);
    // The tile repeats every 32 pixels; within it, squares alternate. The
    // top-left square is black in the 4- and 16-pixel patterns and white in
    // the 8-pixel one; grid colour 1 stands where the pattern is white.
    const bool even = (((x & 31) / s + (y & 31) / s) & 1) == 0;
    const bool white = (s == 8) == even;
    return bufferPixel(white ? view.gridColor1 : view.gridColor2);
}

BufferRect cellBox(const ImageFormat& image, const CanvasView& view, int32_t x, int32_t y) {
    const int32_t g = gridLineWidth(image, view);
    const int32_t left = x * view.cellWidth, top = y * view.cellHeight;
    return {left, top, left + view.cellWidth - g, top + view.cellHeight - g};
}

bool renderCanvas(const ImageFormat& image, const CanvasView& view, PixelBuffer& canvas) {
    const CellPainter painter(image, view);
    PixelState probe;
    if (painter.size.width <= 0 || painter.size.height <= 0 || !readPixel(image, 0, 0, probe)) {
        canvas = PixelBuffer{};
        return false;
    }
    if (!resizeBuffer(canvas, painter.size.width, painter.size.height)) return false;
    if (gridLineWidth(image, view)) {
        // The pattern repeats every two rows: lay out both once.
        uint32_t* data = canvas.pixels.data();
        const size_t w = size_t(canvas.width);
        for (int32_t py = 0; py < std::min(canvas.height, 2); ++py)
            for (int32_t px = 0; px < canvas.width; ++px) data[size_t(py) * w + size_t(px)] = gridPatternPixel(px, py);
        for (int32_t py = 2; py < canvas.height; ++py) std::memcpy(data + size_t(py) * w, data + size_t(py % 2) * w, w * 4);
    }
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            PixelState s;
            readPixel(image, x, y, s);
            painter.paint(x, y, s, canvas);
        }
    }
    return true;
}

bool paintCellState(const ImageFormat& image, const CanvasView& view, int32_t x, int32_t y, PixelState state,
                    PixelBuffer& canvas) {
    const CellPainter painter(image, view);
    if (!painter.fits(canvas) || !pixelInImage(image, x, y)) return false;
    painter.paint(x, y, state, canvas);
    return true;
}

bool paintCell(const ImageFormat& image, const CanvasView& view, int32_t x, int32_t y, PixelBuffer& canvas) {
    PixelState s;
    if (!readPixel(image, x, y, s)) return false;
    return paintCellState(image, view, x, y, s, canvas);
}

BufferRect repaintCells(const ImageFormat& image, const CanvasView& view, int32_t left, int32_t top,
                        int32_t right, int32_t bottom, PixelBuffer& canvas) {
    const CellPainter painter(image, view);
    PixelState probe;
    if (!painter.fits(canvas) || !readPixel(image, 0, 0, probe)) return {};
    const int32_t x0 = std::max(left, 0), y0 = std::max(top, 0);
    const int32_t x1 = std::min(right, image.width), y1 = std::min(bottom, image.height);
    if (x0 >= x1 || y0 >= y1) return {};
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
            PixelState s;
            readPixel(image, x, y, s);
            painter.paint(x, y, s, canvas);
        }
    }
    const BufferRect first = painter.box(x0, y0), last = painter.box(x1 - 1, y1 - 1);
    return {first.left, first.top, last.right, last.bottom};
}

bool fillCell(const ImageFormat& image, const CanvasView& view, int32_t x, int32_t y, ColorValue color,
              PixelBuffer& canvas) {
    const CellPainter painter(image, view);
    if (!painter.fits(canvas) || !pixelInImage(image, x, y)) return false;
    const BufferRect r = painter.box(x, y);
    if (!r.empty()) painter.fill(r, bufferPixel(color & 0xFFFFFFu), canvas);
    return true;
}

}  // namespace easelry
