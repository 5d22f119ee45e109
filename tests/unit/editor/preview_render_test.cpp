// The preview window's picture, layout and place.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ascii_image.h"
#include "editor/preview_render.h"

namespace easelry {
namespace {

using testing_px::artImage;
using testing_px::blankImage;
using testing_px::defaultLegend;
using testing_px::Legend;
using testing_px::scramble;

// The three channels differ, so a result with red and blue swapped cannot pass by chance.
constexpr ColorValue kBackground = rgb(0x40, 0x60, 0x80);

// Swaps red and blue, turning 0x00BBGGRR into the picture's 0x00RRGGBB with the top byte zero. The
// background 0x806040 becomes 0x406080.
uint32_t dibWord(ColorValue c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// The state goes straight to previewPixel and is not stored in an image first. The expected colour
// is in ColorValue order and must pass through dibWord before it is compared.
struct PixelCase {
    const char* name;
    int32_t format;
    PixelState state;
    ColorValue want;  // 0x00BBGGRR
};

// Each pixel as the desktop shows it over the background 0x40, 0x60, 0x80.
TEST(PreviewRender, PixelsShowAsOnTheDesktop) {
    // A masked pixel outside Windows XP is XORed with the background. White turns 0x40 into 0xBF,
    // and pure red flips the red channel only, leaving 0x60 and 0x80.
    const PixelCase cases[] = {
        {"True Color opaque", TrueColor, {rgb(1, 2, 3), false}, rgb(1, 2, 3)},
        {"True Color Screen", TrueColor, {0, true}, kBackground},
        {"True Color Inverse", TrueColor, {0xFFFFFF, true}, rgb(0xBF, 0x9F, 0x7F)},
        {"True Color other colour under the mask", TrueColor, {rgb(0xFF, 0, 0), true}, rgb(0xBF, 0x60, 0x80)},
        {"16 colours red", Color16, {9, false}, rgb(255, 0, 0)},
        {"16 colours Screen", Color16, {0, true}, kBackground},
        {"16 colours Inverse", Color16, {15, true}, rgb(0xBF, 0x9F, 0x7F)},
        {"monochrome white", Monochrome, {1, false}, rgb(255, 255, 255)},
        {"monochrome Inverse", Monochrome, {1, true}, rgb(0xBF, 0x9F, 0x7F)},
        {"256 colours Screen", Color256, {0, true}, kBackground},
        // 0xFF x 128 / 255 = 128 over 0x40 x 127 / 255 = 31 (red), and so on.
        {"XP red at alpha 128", WindowsXP, {0x800000FFu, false}, rgb(128 + 31, 47, 63)},
        {"XP transparent", WindowsXP, {0x00FFFFFFu, true}, kBackground},
        {"XP opaque", WindowsXP, {0xFF112233u, false}, rgb(0x33, 0x22, 0x11)},
    };
    for (const PixelCase& c : cases) {
        // The blank image supplies only the format and the colour table. Its own pixel plays no
        // part.
        const ImageFormat img = blankImage(1, 1, c.format);
        EXPECT_EQ(previewPixel(img, kBackground, c.state), dibWord(c.want)) << c.name;
    }
}

// A Windows XP pixel at alpha 128 shows half of its colour: white over
// black gives 128 in each channel.
TEST(PreviewRender, HalfAlphaShowsHalfTheColour) {
    ImageFormat img = artImage(WindowsXP, {"W."});
    PixelBuffer picture;
    ASSERT_TRUE(renderPreview(img, rgb(0, 0, 0), picture));
    // The size is asserted before the pixels are read, so a wrong size ends the test instead of
    // indexing outside the buffer.
    ASSERT_EQ(picture.width, 2);
    ASSERT_EQ(picture.height, 1);
    EXPECT_EQ(picture.at(0, 0), 0x808080u);
    // The transparent pixel shows the black background.
    EXPECT_EQ(picture.at(1, 0), 0u);
}

TEST(PreviewRender, WholePictureMatchesItsPixelsAndSinglePixelUpdates) {
    for (int32_t format : {Monochrome, Color16, Color256, TrueColor, WindowsXP}) {
        ImageFormat img = blankImage(7, 5, format);
        // The seed depends on the format, so each format gets its own contents and a failure can
        // be repeated.
        scramble(img, uint32_t(format) * 77u + 1);
        PixelBuffer picture;
        ASSERT_TRUE(renderPreview(img, kBackground, picture));
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 7; ++x) {
                PixelState s;
                ASSERT_TRUE(readPixel(img, x, y, s));
                ASSERT_EQ(picture.at(x, y), previewPixel(img, kBackground, s)) << format;
            }
        // A stroke's pixel updates leave the picture a full render would give.
        uint32_t seed = 99;
        for (int i = 0; i < 10; ++i) {
            const PixelState s = testing_px::variedState(format, seed);
            // The remainders keep the position inside the 7 x 5 image.
            const int32_t x = int32_t(seed % 7), y = int32_t((seed >> 8) % 5);
            // The image has to be written first, since paintPreviewPixel receives only a position
            // and takes the pixel from the image.
            ASSERT_TRUE(writePixel(img, x, y, s.value, s.mask));
            ASSERT_TRUE(paintPreviewPixel(img, kBackground, x, y, picture));
        }
        // A fresh buffer ensures that nothing from the updated picture can carry over into the
        // full render.
        PixelBuffer full;
        ASSERT_TRUE(renderPreview(img, kBackground, full));
        EXPECT_EQ(picture.pixels, full.pixels) << format;
    }
}

// A refused pixel update leaves the picture as it was, while a refused full render empties it, so
// a caller cannot go on showing the previous picture.
TEST(PreviewRender, OutsidePixelsAndMismatchedBuffersAreRefused) {
    ImageFormat img = artImage(TrueColor, {"rg", "bw"});
    PixelBuffer picture;
    ASSERT_TRUE(renderPreview(img, kBackground, picture));
    const std::vector<uint32_t> before = picture.pixels;
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{-1, 0}, {2, 0}, {0, -1}, {0, 2}})
        EXPECT_FALSE(paintPreviewPixel(img, kBackground, x, y, picture));
    EXPECT_EQ(picture.pixels, before);
    PixelBuffer wrong = picture;
    // The width and height still say 2 x 2 but only one pixel is left, so painting at 1, 1 would
    // write past the end.
    wrong.pixels.resize(1);
    EXPECT_FALSE(paintPreviewPixel(img, kBackground, 1, 1, wrong));
    ImageFormat cut = img;
    cut.dib.resize(40);
    EXPECT_FALSE(renderPreview(cut, kBackground, picture));
    EXPECT_TRUE(picture.pixels.empty());
}

TEST(PreviewRender, LayoutHoldsTheImageAndTheSizeText) {
    struct Case {
        int32_t w, h;
        int32_t clientWidth;
    };
    // The client area is 10 wider than the image but at least 96: 86 gives exactly 96, 87 gives 97
    // and 256 gives 266.
    const Case cases[] = {{16, 16, 96}, {1, 1, 96}, {86, 20, 96}, {87, 20, 97}, {256, 256, 266}};
    for (const Case& c : cases) {
        const PreviewLayout l = previewLayout(c.w, c.h, 13);
        EXPECT_EQ(l.clientWidth, c.clientWidth) << c.w;
        EXPECT_EQ(l.imageWidth, c.w);
        EXPECT_EQ(l.imageHeight, c.h);
        // The image and its one-pixel border lie inside the client area,
        // below the strip, centred across.
        EXPECT_GE(l.originX - 1, 0);
        EXPECT_LE(l.originX + c.w + 1, l.clientWidth);
        // The margins may differ by one when the spare width is odd. An image 1 wide in 96 leaves
        // 95, which splits into 47 and 48.
        EXPECT_LE(std::abs((l.clientWidth - l.originX - c.w) - l.originX), 1);
        EXPECT_GE(l.originY - 1, l.strip.bottom);
        EXPECT_LE(l.originY + c.h + 1, l.clientHeight);
        // 13 is the text height passed to previewLayout, so the strip must be at least that tall.
        EXPECT_GE(l.strip.bottom - l.strip.top, 13);
        EXPECT_EQ(l.strip.right - l.strip.left, l.clientWidth);
    }
    EXPECT_EQ(previewSizeText(16, 16), "16 x 16");
    EXPECT_EQ(previewSizeText(256, 48), "256 x 48");
}

// Each coordinate is held between 0 and the screen size less the caption: 1024 - 18 = 1006 across
// and 740 - 18 = 722 down. The int32_t extremes must clamp as well, so arithmetic on the saved
// value could overflow.
TEST(PreviewRender, SavedPlaceIsKeptOnTheScreen) {
    struct Case {
        int32_t x, y;
        PreviewPlace want;
    };
    // Full screen 1024 x 740, small caption 18.
    const Case cases[] = {{100, 200, {100, 200}},   {-50, -1, {0, 0}},        {1006, 722, {1006, 722}},
                          {1007, 900, {1006, 722}}, {INT32_MIN, INT32_MAX, {0, 722}}};
    for (const Case& c : cases) EXPECT_EQ(clampPreviewPlace(c.x, c.y, 1024, 740, 18), c.want) << c.x << "," << c.y;
}

}  // namespace
}  // namespace easelry
