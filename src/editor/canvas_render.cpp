// The magnified canvas drawn into a 32-bit pixel buffer, whole or cell by cell (editor/, above the model).
#include "editor/canvas_render.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <new>
#include <vector>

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

// A finished canvas row written to its place in the canvas. The canvas is
// larger than the caches and is not read again here: on x86 the row goes
// with stores that bypass the cache (no line is fetched only to be
// overwritten); elsewhere it is a plain copy.
void streamRow(uint32_t* dst, const uint32_t* src, size_t n) {
#if defined(__SSE2__)
    size_t i = 0;
    for (; i < n && (reinterpret_cast<uintptr_t>(dst + i) & 15) != 0; ++i) dst[i] = src[i];
    for (; i + 4 <= n; i += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
    for (; i < n; ++i) dst[i] = src[i];
#else
    std::memcpy(dst, src, n * sizeof(uint32_t));
#endif
}

// The streamed rows made visible to later reads, as ordinary stores are.
void streamed() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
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
    // Indexed images: each entry's colour as a buffer pixel, looked up once.
    bool indexed = false;
    uint32_t tablePixel[256] = {};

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

    // For paints of many cells: the colour table looked up once.
    void cacheTable() {
        if (image.bitCount() > 8) return;
        for (uint32_t i = 0; i < 256; ++i) tablePixel[i] = bufferPixel(image.tableColor(i) & 0xFFFFFFu);
        indexed = true;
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

    // The one colouring of a cell: its shown colour, and over the texture
    // the checker blended in by the pixel's alpha. Each shown channel is
    // colour x a / 255 + texture x (255 - a) / 255, both quotients
    // truncated: the premultiplied colour laid over the texture, and equally
    // the texture laid over the colour with constant alpha 255 - a. `over1`
    // stands where the checker shows grid colour 1, `over2` where it shows
    // colour 2; they are the same for a solid cell.
    void colours(PixelState state, uint32_t& over1, uint32_t& over2) const {
        if (indexed && !state.mask) {
            over1 = over2 = tablePixel[state.value & 0xFFu];  // what shownColor gives such a pixel
            return;
        }
        if (!texture) {
            const ShownColor shown = shownColor(image, state, display);
            const ColorValue c = shown.kind == ShownKind::Background ? view.background
                                 : shown.kind == ShownKind::Inverse  ? view.inverseColor
                                                                     : shown.color;
            over1 = over2 = bufferPixel(c & 0xFFFFFFu);
            return;
        }
        const uint32_t a = state.value >> 24;
        uint32_t colour = bufferPixel(state.value & 0xFFFFFFu);
        if (display.xpEditMode == kXpViewAlphaEditAlpha) colour = (255 - a) * 0x010101u;
        if (a == 255) {
            over1 = over2 = colour;
            return;
        }
        // Only two texture colours exist: blend the cell's colour over each once.
        uint32_t premultiplied = 0;
        for (int shift = 0; shift <= 16; shift += 8) premultiplied |= div255(((colour >> shift) & 0xFF) * a) << shift;
        over1 = over2 = premultiplied;
        for (int shift = 0; shift <= 16; shift += 8) {
            over1 += div255(((texture1 >> shift) & 0xFF) * (255 - a)) << shift;
            over2 += div255(((texture2 >> shift) & 0xFF) * (255 - a)) << shift;
        }
    }

    // The colours of a row of n cells, each as colours() gives it; whether
    // any of them is checkered. Windows XP pixels blended over the
    // background (no texture) go through one loop of plain arithmetic the
    // compiler runs several at a time, True Color ones through another.
    bool coloursRow(const PixelState* states, int32_t n, uint32_t* over1, uint32_t* over2) const {
        const int32_t mode = display.xpEditMode;
        const bool blended = mode == kXpViewBlendedEditAll || mode == kXpViewBlendedEditColor ||
                             mode == kXpViewBlendedEditAlpha;
        if (image.bitCount() == 32 && !texture && blended) {
            const uint32_t bgR = view.background & 0xFF, bgG = (view.background >> 8) & 0xFF,
                           bgB = (view.background >> 16) & 0xFF;
            for (int32_t i = 0; i < n; ++i) {
                const uint32_t v = states[i].value, a = v >> 24, rest = 255 - a;
                const uint32_t r = div255((v & 0xFF) * a) + div255(bgR * rest);
                const uint32_t g = div255(((v >> 8) & 0xFF) * a) + div255(bgG * rest);
                const uint32_t b = div255(((v >> 16) & 0xFF) * a) + div255(bgB * rest);
                over1[i] = over2[i] = bufferPixel(r | (g << 8) | (b << 16));
            }
            return false;
        }
        if (image.bitCount() == 24 && !texture) {
            // True Color: a pixel shows its own colour unless the mask takes it.
            for (int32_t i = 0; i < n; ++i) {
                if (states[i].mask) colours(states[i], over1[i], over2[i]);
                else over1[i] = over2[i] = bufferPixel(states[i].value & 0xFFFFFFu);
            }
            return false;
        }
        bool checkered = false;
        for (int32_t i = 0; i < n; ++i) {
            colours(states[i], over1[i], over2[i]);
            checkered |= over1[i] != over2[i];
        }
        return checkered;
    }

    // Whether canvas pixel (px, py) of a textured cell shows grid colour 2.
    bool checkerTwo(int32_t px, int32_t py) const {
        return (squareColumn[px & 31] ^ squareColumn[py & 31] ^ (topLeftWhite ? 0 : 1)) != 0;
    }

    // One cell painted with its colours, pixel by pixel of the checker.
    void paint(int32_t x, int32_t y, PixelState state, PixelBuffer& canvas) const {
        const BufferRect r = box(x, y);
        if (r.empty()) return;
        uint32_t over1 = 0, over2 = 0;
        colours(state, over1, over2);
        if (over1 == over2) {
            fill(r, over1, canvas);
            return;
        }
        for (int32_t py = r.top; py < r.bottom; ++py) {
            uint32_t* row = canvas.pixels.data() + size_t(py) * size_t(canvas.width);
            for (int32_t px = r.left; px < r.right; ++px) row[px] = checkerTwo(px, py) ? over2 : over1;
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
    CellPainter painter(image, view);
    painter.cacheTable();
    PixelState probe;
    if (painter.size.width <= 0 || painter.size.height <= 0 || !readPixel(image, 0, 0, probe)) {
        canvas = PixelBuffer{};
        return false;
    }
    if (!resizeBuffer(canvas, painter.size.width, painter.size.height)) return false;
    // Row by row of the image: its pixels read once, their colours found
    // once, and the canvas rows of that image row written from at most two
    // distinct rows (the grid's columns, or the texture's checker, differ
    // between them), each output pixel once. The colours are the cell
    // paint's own (CellPainter::colours), so both draw alike.
    const int32_t g = gridLineWidth(image, view);
    const int32_t w = canvas.width, h = canvas.height;
    const size_t rowBytes = size_t(w) * 4;
    std::vector<PixelState> states;
    std::vector<uint32_t> over1, over2, gridRow[2], variant[2];
    try {
        states.resize(size_t(image.width));
        over1.resize(size_t(image.width));
        over2.resize(size_t(image.width));
        for (auto& row : variant) row.resize(size_t(w));
        if (g)
            for (auto& row : gridRow) row.resize(size_t(w));
    } catch (const std::bad_alloc&) {
        canvas = PixelBuffer{};
        return false;
    }
    if (g)
        for (int k = 0; k < 2; ++k)
            for (int32_t px = 0; px < w; ++px) gridRow[k][size_t(px)] = gridPatternPixel(px, k);
    uint32_t* data = canvas.pixels.data();
    for (int32_t y = 0; y < image.height; ++y) {
        readRow(image, y, states.data());
        const bool checkered = painter.coloursRow(states.data(), image.width, over1.data(), over2.data());
        const int32_t top = y * view.cellHeight, cellRows = std::min(view.cellHeight - g, h - top);
        // The distinct rows: under a grid the two parities of the canvas row
        // (the grid's columns alternate), under the texture the checker's two
        // phases; each is made once, in a row of its own, and every canvas
        // row is written from one of them.
        const bool textured = painter.texture && checkered;
        bool made[2] = {false, false};
        for (int32_t dy = 0; dy < cellRows; ++dy) {
            const int32_t py = top + dy;
            const int k = g ? (py & 1) : textured ? (painter.checkerTwo(0, py) ? 1 : 0) : 0;
            uint32_t* row = variant[k].data();
            if (made[k]) {
                // made for an earlier canvas row of this image row
            } else if (g && made[k ^ 1]) {
                // The other parity: the same cells, the grid's columns of this one.
                std::memcpy(row, variant[k ^ 1].data(), rowBytes);
                for (int32_t x = 0; x < image.width; ++x) {
                    const int32_t from = x * view.cellWidth + view.cellWidth - g;
                    for (int32_t px = from; px < std::min(from + g, w); ++px) row[px] = gridRow[k][size_t(px)];
                }
            } else {
                for (int32_t x = 0; x < image.width; ++x) {
                    const int32_t left = x * view.cellWidth, right = std::min(left + view.cellWidth - g, w);
                    const uint32_t a = over1[size_t(x)], b = over2[size_t(x)];
                    if (a == b) {
                        std::fill(row + left, row + right, a);
                    } else {
                        // Textured cells have no grid: the checker runs over the whole width.
                        for (int32_t px = left; px < right; ++px) row[px] = (painter.squareColumn[px & 31] ^ k) ? b : a;
                    }
                    for (int32_t px = right; px < std::min(left + view.cellWidth, w); ++px)
                        row[px] = gridRow[k][size_t(px)];
                }
            }
            made[k] = true;
            streamRow(data + size_t(py) * size_t(w), row, size_t(w));
        }
        // The grid's own rows below the cells.
        for (int32_t py = top + cellRows; py < std::min(top + view.cellHeight, h); ++py)
            streamRow(data + size_t(py) * size_t(w), gridRow[py & 1].data(), size_t(w));
    }
    streamed();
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
    CellPainter painter(image, view);
    painter.cacheTable();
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
