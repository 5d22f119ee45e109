// Shrinking an imported picture to fit and placing it into the current format.
#include "workspace/placement.h"

#include <gtest/gtest.h>

#include "workspace/workspace.h"
#include "workspace_fixture.h"
#include "picture_fixture.h"

namespace easelry {
namespace {

using testing_ws::Env;

TEST(ConvertFitSize, ScalesByTheSmallerRatioAndKeepsEachSideAtLeastOnePixel) {
    const struct { int32_t pw, ph, fw, fh, w, h; bool scaled; } cases[] = {
        {100, 50, 32, 32, 32, 16, true},
        {50, 100, 32, 32, 16, 32, true},
        {3, 2, 2, 2, 2, 1, true},       // 4 / 3 = 1 remainder 1: not more than half
        {8, 3, 4, 4, 4, 1, true},       // 1.5 rounds down
        {8, 7, 4, 4, 4, 3, true},       // 3.5 rounds down
        {9, 5, 6, 6, 6, 3, true},       // 3.33
        {9, 7, 6, 6, 6, 5, true},       // 4.67 rounds up
        {33, 32, 32, 32, 32, 31, true},
        {40, 40, 32, 32, 32, 32, true},
        {30, 20, 32, 32, 30, 20, false},
        {32, 32, 32, 32, 32, 32, false},
        {1000, 1, 16, 16, 16, 1, true},  // never below one pixel
        {1, 1000, 16, 16, 1, 16, true},
        // Formats that are not square: the picture fits both ways.
        {100, 50, 32, 8, 16, 8, true},
        {50, 100, 64, 16, 8, 16, true},
        {64, 64, 16, 48, 16, 16, true},
        {10, 60, 48, 16, 3, 16, true},
        {32768, 32768, 256, 128, 128, 128, true},
        // Nothing to fit.
        {0, 5, 32, 32, 0, 0, false},
        {5, 5, 0, 32, 0, 0, false},
        {-3, 5, 32, 32, 0, 0, false},
    };
    for (const auto& c : cases) {
        // The scale is the smaller of fw / pw and fh / ph. The side that sets it fills the format
        // exactly; the other is rounded to the nearest pixel, a half going down: 8 x 3 in 4 x 4
        // gives 3 x 4 / 8 = 1.5, so 1.
        const FitResult r = fitSize(c.pw, c.ph, c.fw, c.fh);
        EXPECT_EQ(r.width, c.w) << c.pw << "x" << c.ph << " in " << c.fw << "x" << c.fh;
        EXPECT_EQ(r.height, c.h) << c.pw << "x" << c.ph << " in " << c.fw << "x" << c.fh;
        // A picture that already fits keeps its size and is not enlarged. A side of zero or less,
        // in the picture or the format, gives 0 x 0 and scaled false.
        EXPECT_EQ(r.scaled, c.scaled) << c.pw << "x" << c.ph << " in " << c.fw << "x" << c.fh;
        EXPECT_LE(r.width, std::max(c.fw, 0));
        EXPECT_LE(r.height, std::max(c.fh, 0));
    }
}

// An indexed pixel goes through the table; otherwise the bytes are read directly, with the row
// flipped because y counts from the top and rows are stored bottom up. Alpha is left out, so
// results compare with plain rgb() values.
ColorValue colorOf(const ImageFormat& rec, int32_t x, int32_t y) {
    if (isIndexedFormat(rec.colorFormat)) return rec.tableColor(rec.indexAt(x, y));
    const uint8_t* row = rec.xorBits() + size_t(rec.height - 1 - y) * rec.xorStride();
    const size_t bpp = size_t(rec.bitCount()) / 8;
    return rgb(row[bpp * size_t(x) + 2], row[bpp * size_t(x) + 1], row[bpp * size_t(x)]);
}

// Meant for 32-bit images, since it steps 4 bytes a pixel and reads the fourth; check the format
// before calling it.
uint8_t alphaOf(const ImageFormat& rec, int32_t x, int32_t y) {
    return rec.xorBits()[size_t(rec.height - 1 - y) * rec.xorStride() + 4 * size_t(x) + 3];
}

TEST(ConvertPlace, WidePictureIsShrunkReducedAndCentredOverScreen) {
    Env env;
    env.add(32, 32, Color256);
    ImageFormat& before = env.at(32, 32, Color256);
    before.undoAvailable = true;
    // At the scale 32 / 100 the colour change at x = 50 falls on target column 16, well away from
    // the outer columns checked below.
    const Picture pic = makeTestPicture(100, 50, 24, [](int32_t x, int32_t) {
        return x < 50 ? rgb(220, 30, 30) : rgb(30, 30, 220);
    });
    PlaceOptions opt;
    ASSERT_TRUE(placePicture(env.ws, env.pal, env.inks, env.notices, pic, opt));
    const ImageFormat& t = *env.ws.current();
    EXPECT_EQ(t.colorFormat, Color256);
    // 32 x 16 at row 8: rows 0-7 and 24-31 stay transparent.
    for (int32_t y = 0; y < 32; ++y) {
        const bool inside = y >= 8 && y < 24;
        for (int32_t x = 0; x < 32; ++x) {
            ASSERT_EQ(t.maskBit(x, y), !inside) << x << "," << y;
            // Black under a set mask bit leaves the screen as it is when the image is combined
            // with it by XOR; another colour would change the background there.
            if (!inside) ASSERT_EQ(colorOf(t, x, y), 0x000000u) << x << "," << y;
        }
    }
    EXPECT_EQ(colorOf(t, 0, 8), rgb(220, 30, 30));
    EXPECT_EQ(colorOf(t, 31, 23), rgb(30, 30, 220));
    // Pixels hold table indices, so the editor's palette has to match the image's new table entry
    // for entry.
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(env.pal.currentPalette[i], t.tableColor(i));
    EXPECT_EQ(t.tableColor(uint32_t(env.pal.screenIndex)), 0x000000u);
    EXPECT_EQ(t.tableColor(uint32_t(env.pal.inverseIndex)), 0xFFFFFFu);
    EXPECT_TRUE(t.pendingUpdates);
    EXPECT_TRUE(env.ws.isDirty);
    EXPECT_TRUE(t.displayStale);
    EXPECT_FALSE(t.undoAvailable);  // an import cannot be undone
    EXPECT_EQ(t.undoState, 1);
}

TEST(ConvertPlace, UnscaledPictureKeepsItsOwnPaletteWhenAsked) {
    Env env;
    env.add(16, 16, Color256);
    std::vector<ColorValue> own;
    for (int i = 0; i < 20; ++i) own.push_back(rgb(uint8_t(10 * i + 5), uint8_t(200 - 5 * i), 60));
    // Black and white are part of the list, at 3 and 19, so the table already has an entry for
    // each ink.
    own[3] = 0x000000;
    own[19] = 0xFFFFFF;
    const Picture pic = makeTestPicture(16, 16, 24, [&](int32_t x, int32_t y) { return own[size_t((x + y) % 20)]; });
    PlaceOptions opt;
    opt.keepPalette = true;
    opt.palette = own;
    ASSERT_TRUE(placePicture(env.ws, env.pal, env.inks, env.notices, pic, opt));
    const ImageFormat& t = *env.ws.current();
    // Entries from 20 on stay 0: nothing is added to the given list and nothing in it is
    // reordered.
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(t.tableColor(i), i < 20 ? own[i] : 0u) << i;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            ASSERT_EQ(t.indexAt(x, y), uint32_t((x + y) % 20));
            // Index 3 is black and still opaque: a 24-bit picture has no alpha, and the colour
            // does not decide the mask.
            ASSERT_FALSE(t.maskBit(x, y));
        }
}

TEST(ConvertPlace, WindowsXpKeepsTheOwnAlphaAndTakesItsMaskFromIt) {
    Env env;
    env.add(16, 16, WindowsXP);
    env.ws.current()->paintPalette[5] = rgb(1, 2, 3);
    const Picture pic = makeTestPicture(3, 3, 32, [](int32_t x, int32_t y) {
        // Alpha runs 0, 40, 80 and so on. The last two, 280 and 320, exceed a byte and keep 24 and
        // 64 after the shift; the cast to uint8_t in the check below wraps the same way. So the
        // first pixel is the one with alpha 0.
        return (uint32_t(40 * (3 * y + x)) << 24) | rgb(uint8_t(50 + x), 60, uint8_t(70 + y));
    });
    PlaceOptions opt;
    opt.keepAlpha = true;
    ASSERT_TRUE(placePicture(env.ws, env.pal, env.inks, env.notices, pic, opt));
    const ImageFormat& t = *env.ws.current();
    // (16 - 3) / 2 = 6.
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const bool inside = x >= 6 && x < 9 && y >= 6 && y < 9;
            const uint8_t a = inside ? uint8_t(40 * (3 * (y - 6) + (x - 6))) : 0;
            ASSERT_EQ(alphaOf(t, x, y), a) << x << "," << y;
            ASSERT_EQ(t.maskBit(x, y), a == 0) << x << "," << y;
            // With keepAlpha the colour survives even under alpha 0: (6, 6) is masked yet still
            // holds rgb(50, 60, 70).
            if (inside) ASSERT_EQ(colorOf(t, x, y), rgb(uint8_t(50 + x - 6), 60, uint8_t(70 + y - 6)));
            else ASSERT_EQ(colorOf(t, x, y), 0u);
        }
    EXPECT_EQ(t.paintPalette, env.pal.defaultPalette);  // a fresh paint palette
    EXPECT_EQ(t.premultipliedBits.size(), 256u);
}

TEST(ConvertPlace, AlphaRulesForOtherFormats) {
    // The picture's two pixels have alpha 100 and 200. A pixel below opaqueAlpha becomes
    // transparent: 128 drops the first and keeps the second, 0 keeps both. lowAlphaInXp is checked
    // for WindowsXP alone.
    const struct { int32_t code; bool keepAlpha; int opaqueAlpha; bool lowPlaced; uint8_t lowAlphaInXp; } cases[] = {
        {TrueColor, false, 128, false, 0},
        {TrueColor, false, 0, true, 0},
        {Color16, false, 128, false, 0},
        {WindowsXP, false, 0, true, 255},  // no alpha of its own: opaque
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Env env;
        env.add(8, 8, c.code);
        const Picture pic = makeTestPicture(2, 1, 32, [](int32_t x, int32_t) {
            return x == 0 ? (100u << 24) | rgb(255, 0, 0) : (200u << 24) | rgb(0, 0, 255);
        });
        PlaceOptions opt;
        opt.keepAlpha = c.keepAlpha;
        opt.opaqueAlpha = c.opaqueAlpha;
        ASSERT_TRUE(placePicture(env.ws, env.pal, env.inks, env.notices, pic, opt));
        const ImageFormat& t = *env.ws.current();
        // (8 - 2) / 2 = 3, (8 - 1) / 2 = 3.
        EXPECT_EQ(t.maskBit(3, 3), !c.lowPlaced);
        // A dropped pixel loses its colour as well and turns black, so no red is left under the
        // mask.
        EXPECT_EQ(colorOf(t, 3, 3), c.lowPlaced ? rgb(255, 0, 0) : 0u);
        EXPECT_FALSE(t.maskBit(4, 3));
        EXPECT_EQ(colorOf(t, 4, 3), rgb(0, 0, 255));
        if (c.code == WindowsXP) EXPECT_EQ(alphaOf(t, 3, 3), c.lowAlphaInXp);
    }
}

TEST(ConvertPlace, SixteenColourFormatTakesNearestEntries) {
    Env env;
    env.add(4, 4, Color16);
    const Picture pic = makeTestPicture(4, 4, 24, [](int32_t x, int32_t) {
        const ColorValue c[4] = {rgb(250, 5, 5), rgb(120, 130, 125), rgb(10, 10, 140), rgb(200, 190, 180)};
        return c[x];
    });
    ASSERT_TRUE(placePicture(env.ws, env.pal, env.inks, env.notices, pic, PlaceOptions{}));
    const ImageFormat& t = *env.ws.current();
    // The results are entries of the format's table, not the picture's own colours: (120, 130,
    // 125) is 8 + 2 + 3 = 13 from the grey at 128, and (200, 190, 180) is 8 + 2 + 12 = 22 from the
    // one at 192.
    EXPECT_EQ(colorOf(t, 0, 0), rgb(255, 0, 0));
    EXPECT_EQ(colorOf(t, 1, 0), rgb(128, 128, 128));
    EXPECT_EQ(colorOf(t, 2, 0), rgb(0, 0, 128));
    EXPECT_EQ(colorOf(t, 3, 0), rgb(192, 192, 192));
}

TEST(ConvertPlace, InvalidPictureLeavesTheFormatUnchanged) {
    Env env;
    env.add(16, 16, TrueColor);
    const std::vector<uint8_t> before = env.ws.current()->dib;
    Picture pic = makeTestPicture(4, 4, 24, [](int32_t, int32_t) { return 0x123456u; });
    pic.bits.resize(pic.bits.size() - 1);
    EXPECT_FALSE(placePicture(env.ws, env.pal, env.inks, env.notices, pic, PlaceOptions{}));
    EXPECT_EQ(env.ws.current()->dib, before);
    // A refused import changes no pixels, so it may not mark the image or the workspace as changed
    // either.
    EXPECT_FALSE(env.ws.current()->pendingUpdates);
    EXPECT_FALSE(env.ws.isDirty);
}

}  // namespace
}  // namespace easelry
