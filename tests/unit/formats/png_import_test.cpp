// Tests of how an imported PNG picture is placed into the current format
// (src/formats/png_file.h, pngPlaceOptions with workspace/placement.h).
#include <gtest/gtest.h>

#include "editor/pixel_access.h"
#include "formats/png_file.h"
#include "workspace/placement.h"
#include "workspace/workspace.h"

namespace easelry {
namespace {

// A workspace whose one format is `key`.
struct Live {
    Workspace ws;
    PaletteState pal;
    InkState inks;
    Notices notices;
    explicit Live(FormatKey key) {
        pal.defaultPaletteLoaded = true;
        // The order is reset before slot 0 is filled, so that no default entry stays beside `key`
        // and newWorkspace makes just the one format the tests then read through ws.current().
        ws.newFormatOrder = FormatOrder{};
        ws.newFormatOrder[0] = {key.width, key.height, key.colorFormat};
        // EXPECT is used because gtest's ASSERT macros return from the function and cannot stand
        // in a constructor; a test goes on after a failure here.
        EXPECT_TRUE(newWorkspace(ws, pal, inks, notices, true));
    }
};

// A 20 x 10 picture through the PNG codec: red with alpha 200 on the left
// half, clear on the right; 24-bit pictures are all red.
Picture decodedPicture(bool alpha) {
    Picture p;
    EXPECT_TRUE(makePicture(p, 20, 10, 32));
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            // Rows are stored bottom up, so the top row y = 0 starts at 9 * stride. The four bytes
            // of a pixel are blue, green, red and alpha, which makes px[2] the red one.
            uint8_t* px = &p.bits[size_t(9 - y) * p.stride() + size_t(x) * 4];
            px[2] = 255;
            // With alpha, x 0 to 9 get 200 and x 10 to 19 get 0; without it every pixel gets 255.
            px[3] = !alpha || x < 10 ? (alpha ? 200 : 255) : 0;
        }
    std::vector<uint8_t> file;
    EXPECT_TRUE(encodePng(p, file));
    Picture back;
    EXPECT_EQ(decodePng(file, back, kPngImportMaxSide), PngStatus::Ok);
    EXPECT_EQ(back.bitCount, 32);  // an RGBA file, whatever its alpha
    if (!alpha) {
        // The same picture as a 24-bit one, as a file without alpha decodes.
        Picture rgb;
        EXPECT_TRUE(makePicture(rgb, 20, 10, 24));
        // All rows are alike, so y is not turned round here; the + 2 is the red byte of a
        // three-byte pixel.
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 20; ++x) rgb.bits[size_t(y) * rgb.stride() + size_t(x) * 3 + 2] = 255;
        return rgb;
    }
    return back;
}

// The 20 x 10 picture lands in 32 x 32 at x = (32 - 20) / 2 = 6 and y = (32 - 10) / 2 = 11. It
// covers x 6 to 25, so (5, 11) is just outside it and (25, 11) is its last column, in the clear
// half.
TEST(PngImport, APictureThatFitsLandsCentredWithItsAlphaInAWindowsXpFormat) {
    const struct {
        bool alpha;
        int32_t format;
        uint32_t left, right;  // pixel values at (6, 11) and (25, 11): 0xAABBGGRR
        bool rightMasked;
    } cases[] = {
        {true, WindowsXP, 0xC80000FFu, 0u, true},
        {false, WindowsXP, 0xFF0000FFu, 0xFF0000FFu, false},  // no alpha: opaque
        {true, TrueColor, 0x0000FFu, 0x0000FFu, false},        // other formats: every copied pixel opaque
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alpha << " " << c.format);
        Live e({32, 32, c.format});
        const Picture picture = decodedPicture(c.alpha);
        const PlaceOptions o = pngPlaceOptions(picture, c.format);
        EXPECT_EQ(o.keepAlpha, c.alpha && c.format == WindowsXP);
        ASSERT_TRUE(placePicture(e.ws, e.pal, e.inks, e.notices, picture, o));
        const ImageFormat& rec = *e.ws.current();
        PixelState at, before, right;
        ASSERT_TRUE(readPixel(rec, 6, 11, at));
        ASSERT_TRUE(readPixel(rec, 5, 11, before));
        ASSERT_TRUE(readPixel(rec, 25, 11, right));
        // Only Windows XP keeps an alpha in the top byte of the value; for other formats that byte
        // is left out of the comparison.
        EXPECT_EQ(at.value & (c.format == WindowsXP ? 0xFFFFFFFFu : 0xFFFFFFu), c.left) << "the picture's first pixel at (6, 11)";
        EXPECT_FALSE(at.mask);
        EXPECT_TRUE(before.mask) << "outside the picture stays clear";
        EXPECT_EQ(right.mask, c.rightMasked);
        if (!c.rightMasked) EXPECT_EQ(right.value & (c.format == WindowsXP ? 0xFFFFFFFFu : 0xFFFFFFu), c.right);
    }
}

// Only the options are checked, nothing is placed. Pixel by pixel scaling needs both a 32-bit
// picture and a Windows XP target; changing either one gives Halftone.
TEST(PngImport, ALargerPictureIsScaledPixelByPixelIntoWindowsXpAndAveragedElsewhere) {
    Picture big;
    ASSERT_TRUE(makePicture(big, 64, 64, 32));
    EXPECT_EQ(pngPlaceOptions(big, WindowsXP).scaleMode, StretchMode::ColorOnColor);
    EXPECT_EQ(pngPlaceOptions(big, Color256).scaleMode, StretchMode::Halftone);
    Picture rgb;
    ASSERT_TRUE(makePicture(rgb, 64, 64, 24));
    EXPECT_EQ(pngPlaceOptions(rgb, WindowsXP).scaleMode, StretchMode::Halftone);
    EXPECT_FALSE(pngPlaceOptions(rgb, WindowsXP).keepAlpha);
    EXPECT_FALSE(pngPlaceOptions(big, Color256).keepPalette) << "a 256-colour format gets reduced colours";
}

TEST(PngImport, AChunkThatBreaksTheNamingRuleIsSkippedAndReported) {
    Picture p;
    ASSERT_TRUE(makePicture(p, 8, 8, 32));
    std::vector<uint8_t> file;
    ASSERT_TRUE(encodePng(p, file));
    const struct {
        const char* type;
        bool misnamed;
    } cases[] = {{"abc1", true}, {"abcD", false}, {"ab@d", false}, {"abc[", true}};
    for (const auto& c : cases) {
        // The signature takes 8 bytes and IHDR 4 + 4 + 13 + 4 = 25, so byte 33 is the first place
        // where another chunk may stand.
        std::vector<uint8_t> with(file.begin(), file.begin() + 33);  // signature and IHDR
        const uint8_t chunk[12] = {0, 0, 0, 0, uint8_t(c.type[0]), uint8_t(c.type[1]), uint8_t(c.type[2]),
                                   uint8_t(c.type[3]), 0, 0, 0, 0};
        with.insert(with.end(), chunk, chunk + 12);
        with.insert(with.end(), file.begin() + 33, file.end());
        Picture out;
        // The flag starts as the opposite of the wanted value, so decodePng has to set it in both
        // directions.
        bool misnamed = !c.misnamed;
        EXPECT_EQ(decodePng(with, out, 64, nullptr, &misnamed), PngStatus::Ok) << c.type;
        EXPECT_EQ(misnamed, c.misnamed) << c.type;
        EXPECT_EQ(out.width, 8) << c.type;
    }
}

}  // namespace
}  // namespace easelry
