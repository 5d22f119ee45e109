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

// The canvas rows written in order, top to bottom: one contiguous run of
// pixels. The canvas is larger than the caches and is not read again here,
// so on x86 the run goes out in aligned 16-byte stores that bypass the
// cache, carried across the ends of rows (a row of odd width leaves no
// partly written line behind); elsewhere it is a plain copy.
class CanvasStream {
public:
    explicit CanvasStream(uint32_t* start) : dst_(start) {
#if defined(__SSE2__)
        head_ = (4 - ((reinterpret_cast<uintptr_t>(start) / 4) & 3)) & 3;
#endif
    }
    void put(const uint32_t* src, size_t n) {
#if defined(__SSE2__)
        for (; head_ && n; --head_, --n) *dst_++ = *src++;
        while (pending_ && n) {
            carry_[pending_++] = *src++;
            --n;
            if (pending_ == 4) {
                _mm_stream_si128(reinterpret_cast<__m128i*>(dst_), _mm_loadu_si128(reinterpret_cast<const __m128i*>(carry_)));
                dst_ += 4;
                pending_ = 0;
            }
        }
        for (; n >= 4; n -= 4, src += 4, dst_ += 4)
            _mm_stream_si128(reinterpret_cast<__m128i*>(dst_), _mm_loadu_si128(reinterpret_cast<const __m128i*>(src)));
        for (; n; --n) carry_[pending_++] = *src++;
#else
        std::memcpy(dst_, src, n * sizeof(uint32_t));
        dst_ += n;
#endif
    }
    // The last pixels written, and the streamed ones made visible to later
    // reads as ordinary stores are.
    void finish() {
#if defined(__SSE2__)
        for (size_t i = 0; i < pending_; ++i) *dst_++ = carry_[i];
        pending_ = 0;
        _mm_sfence();
#endif
    }

private:
    uint32_t* dst_;
#if defined(__SSE2__)
    size_t head_ = 0;  // pixels before the first 16-byte boundary
    size_t pending_ = 0;
    alignas(16) uint32_t carry_[4] = {};
#endif
};

// n pixels of one colour from p on, written four at a time: up to three
// more pixels after them are overwritten (the row has room for them).
inline void fillRounded(uint32_t* p, int32_t n, uint32_t pixel) {
    for (int32_t i = 0; i < n; i += 4) {
        p[i] = pixel;
        p[i + 1] = pixel;
        p[i + 2] = pixel;
        p[i + 3] = pixel;
    }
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
    // For rows of textured cells: each texture colour's share under a pixel
    // of alpha a, channel by channel (what colours() adds to the premultiplied colour).
    bool textureShares = false;
    uint32_t share1[256] = {}, share2[256] = {};
    // For rows of 32-bit pixels blended over the background: its share under
    // a pixel of alpha a, as a buffer pixel.
    bool backgroundShares = false;
    uint32_t backgroundShare[256] = {};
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

    // For paints of many cells: the colour table (or the texture's shares) looked up once.
    void cacheTable() {
        if (texture && image.bitCount() == 32) {
            for (uint32_t a = 0; a < 256; ++a) {
                uint32_t one = 0, two = 0;
                for (int shift = 0; shift <= 16; shift += 8) {
                    one += div255(((texture1 >> shift) & 0xFF) * (255 - a)) << shift;
                    two += div255(((texture2 >> shift) & 0xFF) * (255 - a)) << shift;
                }
                share1[a] = one;
                share2[a] = two;
            }
            textureShares = true;
        }
        if (!texture && image.bitCount() == 32) {
            const uint32_t bgR = view.background & 0xFF, bgG = (view.background >> 8) & 0xFF,
                           bgB = (view.background >> 16) & 0xFF;
            for (uint32_t a = 0; a < 256; ++a)
                backgroundShare[a] =
                    (div255(bgR * (255 - a)) << 16) | (div255(bgG * (255 - a)) << 8) | div255(bgB * (255 - a));
            backgroundShares = true;
        }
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
        if (backgroundShares && blended) {
            for (int32_t i = 0; i < n; ++i) {
                const uint32_t v = states[i].value, a = v >> 24;
                const uint32_t own = (div255((v & 0xFF) * a) << 16) | (div255(((v >> 8) & 0xFF) * a) << 8) |
                                     div255(((v >> 16) & 0xFF) * a);
                over1[i] = over2[i] = own + backgroundShare[a];  // no channel passes 255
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
        if (textureShares) {
            // Windows XP over the texture: colours() with the texture's shares looked up.
            const bool alphaView = mode == kXpViewAlphaEditAlpha;
            uint32_t differ = 0;
            for (int32_t i = 0; i < n; ++i) {
                const uint32_t v = states[i].value, a = v >> 24;
                const uint32_t colour = alphaView ? (255 - a) * 0x010101u : bufferPixel(v & 0xFFFFFFu);
                const uint32_t premultiplied = div255((colour & 0xFF) * a) | (div255(((colour >> 8) & 0xFF) * a) << 8) |
                                               (div255(((colour >> 16) & 0xFF) * a) << 16);
                const uint32_t one = a == 255 ? colour : premultiplied + share1[a];
                const uint32_t two = a == 255 ? colour : premultiplied + share2[a];
                over1[i] = one;
                over2[i] = two;
                differ |= one ^ two;
            }
            return differ != 0;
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
    const int32_t cw = view.cellWidth;
    // Rows built here have room for the few pixels a rounded fill writes past their end.
    constexpr size_t kSlack = 4;
    std::vector<PixelState> states;
    std::vector<uint32_t> over1, over2, gridRow[2], variant[2], checker[2];
    try {
        states.resize(size_t(image.width));
        over1.resize(size_t(image.width));
        over2.resize(size_t(image.width));
        for (auto& row : variant) row.resize(size_t(w) + kSlack);
        if (g)
            for (auto& row : gridRow) row.resize(size_t(w));
        if (painter.texture)
            for (auto& row : checker) row.resize(size_t(w) + kSlack);
    } catch (const std::bad_alloc&) {
        canvas = PixelBuffer{};
        return false;
    }
    for (int k = 0; k < 2; ++k) {
        for (int32_t px = 0; px < w && g; ++px) gridRow[k][size_t(px)] = gridPatternPixel(px, k);
        // All ones where phase k of the checker shows grid colour 2.
        for (int32_t px = 0; px < w + int32_t(kSlack) && painter.texture; ++px)
            checker[k][size_t(px)] = (painter.squareColumn[px & 31] ^ k) ? ~0u : 0u;
    }
    // Row variant k of the current image row: each cell in its colour (its
    // checker for a textured cell), then the grid's columns of parity k.
    auto build = [&](int k) {
        uint32_t* row = variant[k].data();
        const uint32_t* mask = painter.texture ? checker[k].data() : nullptr;
        for (int32_t x = 0; x < image.width; ++x) {
            const int32_t left = x * cw, right = std::min(left + cw - g, w);
            const uint32_t a = over1[size_t(x)], b = over2[size_t(x)];
            if (a == b) {
                fillRounded(row + left, right - left, a);
            } else {
                // Textured cells have no grid: the checker runs over the whole width.
                for (int32_t px = left; px < right; px += 4)
                    for (int32_t i = px; i < px + 4; ++i) row[i] = (a & ~mask[i]) | (b & mask[i]);
            }
            const int32_t end = std::min(left + cw, w);
            if (g == 1) {
                if (right < end) row[right] = gridRow[k][size_t(right)];
            } else {
                for (int32_t px = right; px < end; ++px) row[px] = gridRow[k][size_t(px)];
            }
        }
    };
    CanvasStream out(canvas.pixels.data());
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
            if (!made[k]) build(k);
            made[k] = true;
            out.put(variant[k].data(), size_t(w));
        }
        // The grid's own rows below the cells.
        for (int32_t py = top + cellRows; py < std::min(top + view.cellHeight, h); ++py)
            out.put(gridRow[py & 1].data(), size_t(w));
    }
    out.finish();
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
