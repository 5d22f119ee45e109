// The edit canvas drawn into its pixel buffer: every colour format, mask
// state and Windows XP view mode, with and without the pixel grid and the
// texture, against a picture worked out here pixel by pixel; single-cell
// repaints against the full render; repaints at and beyond the image's edge.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/frame_layout.h"
#include "ascii_image.h"
#include "editor/canvas_render.h"

namespace easelry {
namespace {

using testing_px::artImage;
using testing_px::blankImage;
using testing_px::defaultLegend;
using testing_px::Legend;
using testing_px::scramble;

constexpr ColorValue kBackground = rgb(0x40, 0x60, 0x80);
constexpr ColorValue kInverse = rgb(0xBF, 0x9F, 0x7F);
constexpr ColorValue kGrid1 = rgb(0xF0, 0xE0, 0xD0);
constexpr ColorValue kGrid2 = rgb(0x30, 0x20, 0x10);

// 0x00BBGGRR to the buffer's 0x00RRGGBB, written out here on purpose.
uint32_t dibWord(ColorValue c) {
    const uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    return (r << 16) | (g << 8) | b;
}

CanvasView baseView(int32_t cw, int32_t ch) {
    CanvasView v;
    v.cellWidth = cw;
    v.cellHeight = ch;
    v.background = kBackground;
    v.inverseColor = kInverse;
    v.gridColor1 = kGrid1;
    v.gridColor2 = kGrid2;
    return v;
}

// The 32 x 32 texture tile: a checker of `square`-pixel squares whose
// top-left square is black for 4 and 16 and white for 8; grid colour 1
// where the pattern is white, 2 where it is black.
std::vector<ColorValue> textureTile(int32_t square) {
    std::vector<ColorValue> tile(32 * 32);
    const bool topLeftWhite = square == 8;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool sameAsTopLeft = ((x / square) % 2) == ((y / square) % 2);
            const bool white = sameAsTopLeft ? topLeftWhite : !topLeftWhite;
            tile[size_t(y * 32 + x)] = white ? kGrid1 : kGrid2;
        }
    return tile;
}

uint32_t channel(ColorValue c, int i) { return (c >> (8 * i)) & 0xFF; }

ColorValue mix(ColorValue colour, uint32_t a, ColorValue under) {
    ColorValue out = 0;
    for (int i = 0; i < 3; ++i) out |= (channel(colour, i) * a / 255 + channel(under, i) * (255 - a) / 255) << (8 * i);
    return out;
}

// The picture the canvas must hold, worked out per buffer pixel from the
// pixel states the art stands for.
std::vector<uint32_t> expectedCanvas(const ImageFormat& img, const std::vector<std::string>& art,
                                     const Legend& legend, const CanvasView& v) {
    const bool xp = img.colorFormat == WindowsXP;
    const int32_t mode = xp ? v.xpEditMode : 0;
    const bool texture = xp && v.textureGrid && mode != 3;
    const int32_t g = (v.pixelGrid && !texture && v.cellWidth > 1 && v.cellHeight > 1) ? 1 : 0;
    const int32_t W = img.width * v.cellWidth - g, H = img.height * v.cellHeight - g;
    const std::vector<ColorValue> tile = textureTile(v.textureSquare);
    std::vector<uint32_t> out(size_t(W) * size_t(H));
    for (int32_t py = 0; py < H; ++py)
        for (int32_t px = 0; px < W; ++px) {
            const int32_t x = px / v.cellWidth, y = py / v.cellHeight;
            const bool onGrid = g && (px % v.cellWidth == v.cellWidth - 1 || py % v.cellHeight == v.cellHeight - 1);
            ColorValue c;
            if (onGrid) {
                c = (px + py) % 2 == 0 ? rgb(0x80, 0x80, 0x80) : rgb(0xC0, 0xC0, 0xC0);
            } else {
                const PixelState s = *legend.find(art[size_t(y)][size_t(x)]);
                const uint32_t a = s.value >> 24;
                const ColorValue colour = s.value & 0xFFFFFF;
                const ColorValue tex = tile[size_t((py % 32) * 32 + px % 32)];
                if (xp) {
                    if (mode == 3) c = colour;
                    else if (mode == 4) c = texture ? mix(0x010101u * (255 - a), a, tex) : 0x010101u * (255 - a);
                    else if (texture) c = mix(colour, a, tex);
                    else c = a == 0 ? kBackground : mix(colour, a, kBackground);
                } else if (!s.mask) {
                    c = img.colorFormat == TrueColor ? colour : img.tableColor(s.value);
                } else {
                    const bool inverse = img.colorFormat == TrueColor ? colour == 0xFFFFFF
                                                                      : int32_t(s.value) == img.inverseValue;
                    c = inverse ? kInverse : kBackground;
                }
            }
            out[size_t(py) * size_t(W) + size_t(px)] = dibWord(c);
        }
    return out;
}

struct FormatArt {
    const char* name;
    int32_t format;
    std::vector<std::string> art;
};

Legend legendWithAlphas(int32_t format) {
    Legend l = defaultLegend(format);
    if (format == WindowsXP) {
        l.set('1', 0x01102030u);  // nearly transparent
        l.set('e', 0xFE3060A0u);  // nearly opaque
        l.set('h', 0x7FFFFFFFu);  // white at just under half
        l.set('z', 0x00C0FFEEu);  // transparent with colour bytes left in it
    }
    return l;
}

const std::vector<FormatArt>& formatArts() {
    static const std::vector<FormatArt> arts = {
        {"monochrome", Monochrome, {"01.", "~10"}},
        {"16 colours", Color16, {"09.~", "fa3c"}},
        {"256 colours", Color256, {"0z.", "~9a"}},
        {"True Color", TrueColor, {"rgb.", "~kwy"}},
        {"Windows XP", WindowsXP, {"rG.1e", "Khzwb"}},
    };
    return arts;
}

std::string describe(const FormatArt& f, const CanvasView& v) {
    return std::string(f.name) + " cells " + std::to_string(v.cellWidth) + "x" + std::to_string(v.cellHeight) +
           (v.pixelGrid ? " grid" : "") + (v.textureGrid ? " texture " + std::to_string(v.textureSquare) : "") +
           " mode " + std::to_string(v.xpEditMode);
}

TEST(CanvasRender, EveryFormatMaskStateAndViewModeMatchesThePixelRules) {
    const std::pair<int32_t, int32_t> cellSizes[] = {{5, 3}, {4, 7}, {1, 1}};
    for (const FormatArt& f : formatArts()) {
        const Legend legend = legendWithAlphas(f.format);
        const ImageFormat img = artImage(f.format, f.art, legend);
        const int32_t lastMode = f.format == WindowsXP ? 4 : 0;
        for (const auto& [cw, ch] : cellSizes)
            for (int grid = 0; grid < 2; ++grid)
                for (int32_t square : {0, 4, 8, 16})
                    for (int32_t mode = 0; mode <= lastMode; ++mode) {
                        CanvasView v = baseView(cw, ch);
                        v.pixelGrid = grid != 0;
                        v.textureGrid = square != 0;
                        v.textureSquare = square ? square : 8;
                        v.xpEditMode = mode;
                        PixelBuffer canvas;
                        ASSERT_TRUE(renderCanvas(img, v, canvas)) << describe(f, v);
                        const std::vector<uint32_t> want = expectedCanvas(img, f.art, legend, v);
                        const CanvasSize size = canvasBufferSize(img, v);
                        ASSERT_EQ(canvas.width, size.width);
                        ASSERT_EQ(canvas.height, size.height);
                        ASSERT_EQ(canvas.pixels.size(), want.size()) << describe(f, v);
                        for (size_t i = 0; i < want.size(); ++i)
                            ASSERT_EQ(canvas.pixels[i], want[i])
                                << describe(f, v) << " at (" << i % size_t(canvas.width) << ", "
                                << i / size_t(canvas.width) << ")";
                    }
    }
}

// Written out by hand: a red pixel and a Screen pixel in 3 x 2 cells with
// the grid; the grid line between them and none after the last cell.
TEST(CanvasRender, LiteralGridGolden) {
    const ImageFormat img = artImage(TrueColor, {"r."});
    CanvasView v = baseView(3, 2);
    v.pixelGrid = true;
    PixelBuffer canvas;
    ASSERT_TRUE(renderCanvas(img, v, canvas));
    ASSERT_EQ(canvas.width, 5);
    ASSERT_EQ(canvas.height, 1);
    const std::vector<uint32_t> want = {0xFF0000, 0xFF0000, 0x808080, 0x406080, 0x406080};
    EXPECT_EQ(canvas.pixels, want);
}

// A transparent Windows XP pixel over the 4-pixel texture: the black
// top-left square takes grid colour 2.
TEST(CanvasRender, LiteralTextureGolden) {
    const ImageFormat img = artImage(WindowsXP, {"."});
    CanvasView v = baseView(8, 2);
    v.textureGrid = true;
    v.textureSquare = 4;
    v.pixelGrid = true;  // no grid over the texture
    PixelBuffer canvas;
    ASSERT_TRUE(renderCanvas(img, v, canvas));
    ASSERT_EQ(canvas.width, 8);
    ASSERT_EQ(canvas.height, 2);
    const uint32_t c1 = 0xF0E0D0, c2 = 0x302010;
    const std::vector<uint32_t> row = {c2, c2, c2, c2, c1, c1, c1, c1};
    std::vector<uint32_t> want = row;
    want.insert(want.end(), row.begin(), row.end());
    EXPECT_EQ(canvas.pixels, want);
}

TEST(CanvasRender, TransparentXpPixelShowsBackgroundOrTextureButNeverTextureInViewColor) {
    const ImageFormat img = artImage(WindowsXP, {"."});
    for (int32_t mode = 0; mode <= 4; ++mode) {
        CanvasView v = baseView(16, 16);
        v.xpEditMode = mode;
        PixelBuffer plain, textured;
        ASSERT_TRUE(renderCanvas(img, v, plain));
        v.textureGrid = true;
        ASSERT_TRUE(renderCanvas(img, v, textured));
        const uint32_t shown = mode == 3 ? 0u : mode == 4 ? 0xFFFFFFu : dibWord(kBackground);
        for (uint32_t p : plain.pixels) ASSERT_EQ(p, shown) << "mode " << mode;
        if (mode == 3) {
            EXPECT_EQ(textured.pixels, plain.pixels);
            EXPECT_FALSE(textureGridActive(img, v));
        } else {
            // Both grid colours show (8-pixel squares in a 16-pixel cell),
            // and nothing else does.
            EXPECT_EQ(textured.at(0, 0), dibWord(kGrid1)) << mode;
            EXPECT_EQ(textured.at(8, 0), dibWord(kGrid2)) << mode;
            EXPECT_EQ(textured.at(8, 8), dibWord(kGrid1)) << mode;
        }
    }
}

TEST(CanvasRender, TextureIsOnlyForWindowsXpImages) {
    const ImageFormat img = artImage(TrueColor, {"."});
    CanvasView v = baseView(4, 4);
    v.textureGrid = true;
    v.pixelGrid = true;
    EXPECT_FALSE(textureGridActive(img, v));
    PixelBuffer canvas;
    ASSERT_TRUE(renderCanvas(img, v, canvas));
    EXPECT_EQ(canvas.width, 3);  // the grid still stands in for the texture
    EXPECT_EQ(canvas.at(0, 0), dibWord(kBackground));
}

// The cell of (0, 0) at a 10-pixel cell size with the grid: 42..50 on the
// frame, and the grid in column 51.
TEST(CanvasRender, TenPixelCellsLeaveTheGridInTheirTenthColumn) {
    const ImageFormat img = artImage(Color16, {"99", "99"});
    CanvasView v = baseView(10, 10);
    v.pixelGrid = true;
    const CanvasGeometry g = canvasGeometry({800, 600, 120, 20, true}, 32, 32);
    EXPECT_EQ(g.canvas.left, 42);
    const BufferRect cell = cellBox(img, v, 0, 0);
    EXPECT_EQ(g.canvas.left + cell.left, 42);
    EXPECT_EQ(g.canvas.left + cell.right - 1, 50);
    PixelBuffer canvas;
    ASSERT_TRUE(renderCanvas(img, v, canvas));
    EXPECT_EQ(canvas.at(8, 0), dibWord(rgb(255, 0, 0)));
    EXPECT_EQ(canvas.at(9, 0), dibWord(rgb(0xC0, 0xC0, 0xC0)));
    EXPECT_EQ(canvas.at(9, 1), dibWord(rgb(0x80, 0x80, 0x80)));
    EXPECT_EQ(canvas.at(10, 0), dibWord(rgb(255, 0, 0)));
}

// Frame layout to buffer: a 32 x 32 image in an 800 x 600 client gets
// 15-pixel cells; the canvas buffer is 480 x 480 (479 with the grid); a
// 16 x 32 image gets cells twice as wide as they are tall.
TEST(CanvasRender, BufferFollowsTheFrameLayout) {
    struct Case {
        int32_t w, h;
        bool grid;
        CanvasSize want;
    };
    const Case cases[] = {{32, 32, false, {480, 480}}, {32, 32, true, {479, 479}}, {16, 32, false, {496, 480}}};
    for (const Case& c : cases) {
        const CanvasGeometry g = canvasGeometry({800, 600, 120, 20, true}, c.w, c.h);
        ImageFormat img = blankImage(c.w, c.h, Color16);
        CanvasView v = baseView(g.cellWidth, g.cellHeight);
        v.pixelGrid = c.grid;
        EXPECT_EQ(canvasBufferSize(img, v), c.want) << c.w << "x" << c.h;
        PixelBuffer canvas;
        ASSERT_TRUE(renderCanvas(img, v, canvas));
        EXPECT_EQ(canvas.width, c.want.width);
        EXPECT_EQ(canvas.height, c.want.height);
    }
}

// One-pixel cells with the grid would leave no pixel of the image: the grid
// gives way.
TEST(CanvasRender, OnePixelCellsShowTheImageWithTheGridOn) {
    const ImageFormat img = artImage(TrueColor, {"rg", "bw"});
    CanvasView v = baseView(1, 1);
    v.pixelGrid = true;
    PixelBuffer canvas;
    ASSERT_TRUE(renderCanvas(img, v, canvas));
    const std::vector<uint32_t> want = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    EXPECT_EQ(canvas.pixels, want);
}

std::vector<CanvasView> propertyViews(int32_t format) {
    std::vector<CanvasView> views;
    const int32_t lastMode = format == WindowsXP ? 4 : 0;
    for (int grid = 0; grid < 2; ++grid)
        for (int tex = 0; tex < 2; ++tex)
            for (int32_t mode = 0; mode <= lastMode; ++mode) {
                CanvasView v = baseView(3 + mode % 2, 5 - grid);
                v.pixelGrid = grid != 0;
                v.textureGrid = tex != 0;
                v.textureSquare = 4 << (mode % 3);
                v.xpEditMode = mode;
                views.push_back(v);
            }
    return views;
}

// A stroke's single-cell paints leave the canvas exactly as a full render
// of the changed image: random images of every format in every mode, cells
// painted over a canvas of another image, then pixels changed one by one.
TEST(CanvasRender, PaintCellEqualsTheFullRenderForEveryCell) {
    const int32_t formats[] = {Monochrome, Color16, Color256, TrueColor, WindowsXP};
    uint32_t seed = 2024;
    for (int32_t format : formats)
        for (const CanvasView& v : propertyViews(format))
            for (int trial = 0; trial < 3; ++trial) {
                seed = seed * 1103515245u + 12345u;
                const int32_t w = 1 + int32_t((seed >> 8) % 9), h = 1 + int32_t((seed >> 16) % 9);
                ImageFormat img = blankImage(w, h, format);
                ImageFormat other = blankImage(w, h, format);
                scramble(img, seed);
                scramble(other, seed ^ 0x5A5A5A5Au);
                PixelBuffer full, painted;
                ASSERT_TRUE(renderCanvas(img, v, full));
                ASSERT_TRUE(renderCanvas(other, v, painted));
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x) ASSERT_TRUE(paintCell(img, v, x, y, painted));
                ASSERT_EQ(painted.pixels, full.pixels) << "format " << format << " mode " << v.xpEditMode;

                uint32_t s2 = seed;
                for (int change = 0; change < 6; ++change) {
                    s2 = s2 * 1103515245u + 12345u;
                    const int32_t x = int32_t((s2 >> 9) % uint32_t(w)), y = int32_t((s2 >> 19) % uint32_t(h));
                    const PixelState ps = testing_px::variedState(format, s2);
                    ASSERT_TRUE(writePixel(img, x, y, ps.value, ps.mask));
                    ASSERT_TRUE(paintCell(img, v, x, y, painted));
                }
                ASSERT_TRUE(renderCanvas(img, v, full));
                ASSERT_EQ(painted.pixels, full.pixels) << "format " << format << " mode " << v.xpEditMode;
            }
}

// Undo paints the old state before it writes it back: painting a state
// gives the cell the full render of an image holding that state.
TEST(CanvasRender, PaintCellStateShowsTheGivenState) {
    ImageFormat img = artImage(WindowsXP, {"rgb", "kwR"});
    CanvasView v = baseView(4, 4);
    v.textureGrid = true;
    PixelBuffer canvas;
    ASSERT_TRUE(renderCanvas(img, v, canvas));
    const PixelState half{0x80336699u, false};
    ASSERT_TRUE(paintCellState(img, v, 1, 1, half, canvas));
    ASSERT_TRUE(writePixel(img, 1, 1, half.value, half.mask));
    PixelBuffer full;
    ASSERT_TRUE(renderCanvas(img, v, full));
    EXPECT_EQ(canvas.pixels, full.pixels);
}

TEST(CanvasRender, RepaintsAreClippedToTheImage) {
    ImageFormat img = artImage(Color16, {"123", "456", "789"});
    CanvasView v = baseView(4, 3);
    v.pixelGrid = true;
    PixelBuffer canvas;
    ASSERT_TRUE(renderCanvas(img, v, canvas));
    const std::vector<uint32_t> before = canvas.pixels;

    // Off the image entirely, on every side, and at the int limits.
    struct Rect {
        int32_t l, t, r, b;
    };
    const Rect outside[] = {{-5, -5, 0, 3},   {3, 0, 9, 3},   {0, 3, 3, 40},   {0, -9, 3, 0},
                            {INT32_MIN, INT32_MIN, -1, -1}, {3, 3, INT32_MAX, INT32_MAX}, {2, 2, 1, 1}};
    for (const Rect& r : outside) {
        EXPECT_TRUE(repaintCells(img, v, r.l, r.t, r.r, r.b, canvas).empty()) << r.l << "," << r.t;
        EXPECT_EQ(canvas.pixels, before);
    }
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{-1, 0}, {3, 0}, {0, -1}, {0, 3}, {INT32_MIN, 0}}) {
        EXPECT_FALSE(paintCell(img, v, x, y, canvas));
        EXPECT_FALSE(paintCellState(img, v, x, y, {1, false}, canvas));
        EXPECT_FALSE(fillCell(img, v, x, y, 0x123456, canvas));
        EXPECT_EQ(canvas.pixels, before);
    }

    // A rubber band from inside to far outside repaints only the image's part.
    ASSERT_TRUE(writePixel(img, 2, 2, 0, false));
    ASSERT_TRUE(writePixel(img, 1, 2, 0, true));
    const BufferRect done = repaintCells(img, v, 1, 2, 1000, 1000, canvas);
    EXPECT_EQ(done, (BufferRect{4, 6, 11, 8}));
    PixelBuffer full;
    ASSERT_TRUE(renderCanvas(img, v, full));
    EXPECT_EQ(canvas.pixels, full.pixels);
}

TEST(CanvasRender, BuffersAndImagesThatDoNotFitAreRefused) {
    ImageFormat img = artImage(TrueColor, {"rg", "bw"});
    CanvasView v = baseView(4, 4);
    PixelBuffer canvas;
    ASSERT_TRUE(renderCanvas(img, v, canvas));

    // A buffer of another layout (the cell size changed since it was made).
    CanvasView bigger = v;
    bigger.cellWidth = 9;
    EXPECT_FALSE(paintCell(img, bigger, 1, 1, canvas));
    EXPECT_TRUE(repaintCells(img, bigger, 0, 0, 2, 2, canvas).empty());
    PixelBuffer lying = canvas;
    lying.pixels.resize(3);
    EXPECT_FALSE(paintCell(img, v, 1, 1, lying));

    // A record whose packed image is shorter than its layout.
    ImageFormat cut = img;
    cut.dib.resize(cut.dib.size() / 2);
    EXPECT_FALSE(renderCanvas(cut, v, canvas));
    EXPECT_TRUE(canvas.pixels.empty());
    EXPECT_FALSE(paintCell(cut, v, 0, 0, canvas));
    ImageFormat none;
    EXPECT_FALSE(renderCanvas(none, v, canvas));
    CanvasView zero = v;
    zero.cellWidth = 0;
    EXPECT_FALSE(renderCanvas(img, zero, canvas));
}

TEST(CanvasRender, FillCellPaintsOnlyTheCellAndRepaintRestoresIt) {
    ImageFormat img = artImage(Color256, {"12", "34"});
    CanvasView v = baseView(3, 3);
    v.pixelGrid = true;
    PixelBuffer canvas;
    ASSERT_TRUE(renderCanvas(img, v, canvas));
    const std::vector<uint32_t> before = canvas.pixels;
    ASSERT_TRUE(fillCell(img, v, 1, 0, rgb(1, 2, 3), canvas));
    for (int32_t py = 0; py < canvas.height; ++py)
        for (int32_t px = 0; px < canvas.width; ++px) {
            const bool inCell = px >= 3 && px < 5 && py < 2;
            EXPECT_EQ(canvas.at(px, py), inCell ? 0x010203u : before[size_t(py * canvas.width + px)]) << px << "," << py;
        }
    ASSERT_TRUE(paintCell(img, v, 1, 0, canvas));
    EXPECT_EQ(canvas.pixels, before);
}

TEST(CanvasRender, ViewFromTheStateBlock) {
    StateBlock st;
    st.pixelGrid = 1;
    st.textureOptions = 0x10Cu | kTextureGridBit;  // Large
    st.gridColor1 = 0xFFFFFF;
    st.gridColor2 = 0xCCCCCC;
    st.backgroundColor = 0x806040;
    const CanvasView v = canvasViewOf(st, kInverse, 2, 6, 7);
    EXPECT_TRUE(v.pixelGrid);
    EXPECT_TRUE(v.textureGrid);
    EXPECT_EQ(v.textureSquare, 16);
    EXPECT_EQ(v.background, 0x806040u);
    EXPECT_EQ(v.inverseColor, kInverse);
    EXPECT_EQ(v.xpEditMode, 2);
    EXPECT_EQ(v.cellWidth, 6);
    EXPECT_EQ(v.cellHeight, 7);
    const std::pair<uint32_t, int32_t> sizes[] = {{0x0, 8}, {0x4, 4}, {0x8, 8}, {0xC, 16}, {0xF7, 4}};
    for (const auto& [code, square] : sizes) EXPECT_EQ(textureSquareOf(code), square) << code;
}

}  // namespace
}  // namespace easelry
