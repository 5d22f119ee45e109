// The inside of the Color A and Color B wells: the checker shows through a
// translucent Windows XP ink, and only where the edit mode has alpha.
#include "app/ink_wells.h"

#include <gtest/gtest.h>

namespace easelry {
namespace {

Ink inkOf(ColorValue c, uint8_t alpha) {
    Ink i;
    i.inkColor = c;
    i.pixelValue = c;
    i.inkAlpha = alpha;
    return i;
}

constexpr ColorValue kLight = rgb(0xFF, 0xFF, 0xFF), kDark = rgb(0x80, 0x80, 0x80);

TEST(InkWells, CheckerAlphaByFormatAndMode) {
    const Ink half = inkOf(rgb(255, 0, 0), 100);
    EXPECT_EQ(wellCheckerAlpha(half, false, 0), 0) << "not a Windows XP image";
    for (int mode : {0, 2, 4}) EXPECT_EQ(wellCheckerAlpha(half, true, mode), 155) << mode;
    for (int mode : {1, 3}) EXPECT_EQ(wellCheckerAlpha(half, true, mode), 0) << "colour only: " << mode;
    EXPECT_EQ(wellCheckerAlpha(inkOf(0, 255), true, 0), 0) << "opaque";
}

TEST(InkWells, TranslucentInkShowsTheCheckerThrough) {
    PixelBuffer well;
    // Red at alpha 55: the checker at 200 over it, the dark square top left.
    ASSERT_TRUE(renderWell(inkOf(rgb(255, 0, 0), 55), true, 0, kLight, kDark, 10, 16, well));
    EXPECT_EQ(well.width, 10);
    EXPECT_EQ(well.height, 16);
    auto expect = [&](int x, int y, ColorValue checker) {
        const uint8_t r = uint8_t(((checker & 0xFF) * 200 + 255 * 55) / 255);
        const uint8_t g = uint8_t((((checker >> 8) & 0xFF) * 200) / 255);
        EXPECT_EQ(colorOfBufferPixel(well.at(x, y)), rgb(r, g, g)) << x << "," << y;
    };
    expect(0, 0, kDark);
    expect(3, 3, kDark);
    expect(4, 0, kLight);
    expect(0, 4, kLight);
    expect(4, 4, kDark);
    expect(9, 15, kLight);
    // Opaque, or in a colour-only mode: the plain colour.
    for (int mode : {0, 1}) {
        ASSERT_TRUE(renderWell(inkOf(rgb(1, 2, 3), mode == 0 ? 255 : 0), true, mode, kLight, kDark, 10, 16, well));
        for (uint32_t p : well.pixels) EXPECT_EQ(colorOfBufferPixel(p), rgb(1, 2, 3));
    }
    EXPECT_FALSE(renderWell(inkOf(0, 0), true, 0, kLight, kDark, -1, 16, well));
}

}  // namespace
}  // namespace easelry
