// Tests of the pixel conversions between colour formats (src/workspace/convert.h).
#include "workspace/convert.h"

#include <gtest/gtest.h>

#include <vector>

namespace easelry {
namespace {

// A picture whose pixel (x, y), y = 0 the top row, is f(x, y).
template <typename F>
Picture picture24(int32_t w, int32_t h, F f) {
    Picture p;
    // ASSERT macros return void and cannot be used in a function that returns a Picture, so a
    // failure here is recorded and the code goes on.
    EXPECT_TRUE(makePicture(p, w, h, 24));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const ColorValue c = f(x, y);
            // Rows are stored bottom up, so y = 0 lands in the last stored row: with h = 5, y = 0
            // gives row 4 and y = 4 gives row 0.
            uint8_t* px = p.bits.data() + size_t(h - 1 - y) * p.stride() + 3 * size_t(x);
            // ColorValue keeps red in the low byte and blue in bits 16 to 23, while a pixel in
            // memory runs blue, green, red.
            px[0] = uint8_t(c >> 16);
            px[1] = uint8_t(c >> 8);
            px[2] = uint8_t(c);
        }
    return p;
}

TEST(ConvertNearest, SumOfChannelDifferencesAndLowestIndexOnTies) {
    // The grey filler is 3 x 190 = 570 away from (10, 10, 10), so it cannot win below.
    std::vector<ColorValue> t(8, rgb(200, 200, 200));
    t[0] = t[5] = rgb(0, 0, 0);
    t[3] = rgb(10, 30, 10);  // 20 from (10, 10, 10), nearer than black's 30
    EXPECT_EQ(nearestIndexIn(t.data(), t.size(), rgb(10, 10, 10)), 3u);
    t[3] = rgb(40, 10, 10);  // 30, as far as black: the black at 0 wins the tie
    EXPECT_EQ(nearestIndexIn(t.data(), t.size(), rgb(10, 10, 10)), 0u);
    t[3] = rgb(200, 200, 200);
    EXPECT_EQ(nearestIndexIn(t.data(), t.size(), rgb(10, 10, 10)), 0u);
    // An empty or null table gives 0 as well, so a caller cannot tell that result from a real
    // match at entry 0.
    EXPECT_EQ(nearestIndexIn(t.data(), 0, rgb(10, 10, 10)), 0u);
    EXPECT_EQ(nearestIndexIn(nullptr, 4, rgb(10, 10, 10)), 0u);
}

TEST(ConvertMasks, MaskFromAlphaInBothModes) {
    // true stands for a set mask bit, that is a transparent pixel. The alphas sit on both sides of
    // each border: 0 and 1 for one mode, 127 and 128 for the other.
    const struct { uint8_t alpha; bool zeroMode, halfMode; } cases[] = {
        {0, true, true}, {1, false, true}, {127, false, true}, {128, false, false}, {255, false, false},
    };
    // One row of five pixels and a 33-pixel row that needs a second mask dword.
    for (int32_t width : {5, 33}) {
        std::vector<uint8_t> px(4 * size_t(width), 0x55);
        for (int32_t x = 0; x < width; ++x) px[4 * size_t(x) + 3] = cases[x % 5].alpha;
        // Mask rows are padded to whole 4-byte units: 5 bits take 4 bytes, 33 bits take 8.
        const size_t stride = width > 32 ? 8 : 4;
        for (AlphaMaskMode mode : {AlphaMaskMode::ZeroIsTransparent, AlphaMaskMode::HalfIsOpaque}) {
            std::vector<uint8_t> mask(stride, 0xFF);  // padding must come out clear
            ASSERT_TRUE(maskFromAlpha(px.data(), px.size(), mask.data(), mask.size(), width, 1, mode));
            for (int32_t x = 0; x < width; ++x) {
                // The leftmost pixel is the highest bit of its byte. For x = 9 that is byte 1,
                // shifted right by 7 - 1 = 6.
                const bool bit = (mask[size_t(x) / 8] >> (7 - x % 8)) & 1;
                const auto& c = cases[x % 5];
                EXPECT_EQ(bit, mode == AlphaMaskMode::ZeroIsTransparent ? c.zeroMode : c.halfMode)
                    << "alpha " << int(c.alpha) << " x " << x;
            }
            for (int32_t x = width; x < int32_t(8 * stride); ++x)
                EXPECT_FALSE((mask[size_t(x) / 8] >> (7 - x % 8)) & 1) << "padding bit " << x;
        }
    }
}

TEST(ConvertMasks, AlphaFromMaskLeavesColoursAlone) {
    // Alpha starts at 77, neither 0 nor 255, so a pixel whose alpha was not written would show.
    std::vector<uint8_t> px = {1, 2, 3, 77, 4, 5, 6, 77, 7, 8, 9, 77};
    const std::vector<uint8_t> mask = {0x40, 0, 0, 0};  // only the middle pixel masked
    ASSERT_TRUE(alphaFromMask(px.data(), px.size(), mask.data(), mask.size(), 3, 1));
    EXPECT_EQ(px, (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 0, 7, 8, 9, 255}));
}

TEST(ConvertMasks, BuffersShorterThanTheSizeAreRefusedUntouched) {
    // Exactly enough for 4 x 2: 32 pixel bytes and two mask rows of 4 bytes. One byte less in
    // either buffer has to be refused.
    std::vector<uint8_t> px(4 * 4 * 2, 9), mask(4 * 2, 0xAA);
    const std::vector<uint8_t> pxBefore = px, maskBefore = mask;
    EXPECT_FALSE(maskFromAlpha(px.data(), px.size() - 1, mask.data(), mask.size(), 4, 2,
                               AlphaMaskMode::ZeroIsTransparent));
    EXPECT_FALSE(maskFromAlpha(px.data(), px.size(), mask.data(), mask.size() - 1, 4, 2,
                               AlphaMaskMode::ZeroIsTransparent));
    EXPECT_FALSE(alphaFromMask(px.data(), px.size(), mask.data(), mask.size(), 4, 3));
    EXPECT_FALSE(alphaFromMask(px.data(), px.size(), mask.data(), mask.size(), -4, 2));
    EXPECT_EQ(px, pxBefore);
    EXPECT_EQ(mask, maskBefore);
}

TEST(ConvertStretch, UniformPictureStaysUniformAtAnySize) {
    const ColorValue c = rgb(37, 201, 90);
    const Picture src = picture24(7, 5, [&](int32_t, int32_t) { return c; });
    // Shrinking, the same size, growing, a single pixel, and a target that shrinks in width while
    // it grows in height.
    const struct { int32_t w, h; } sizes[] = {{3, 2}, {7, 5}, {16, 11}, {1, 1}, {2, 9}};
    for (StretchMode mode : {StretchMode::ColorOnColor, StretchMode::Halftone})
        for (const auto& s : sizes) {
            Picture out;
            ASSERT_TRUE(stretchPicture(src, s.w, s.h, mode, 24, {}, out));
            for (int32_t y = 0; y < s.h; ++y)
                for (int32_t x = 0; x < s.w; ++x) ASSERT_EQ(out.colorAt(x, y), c) << s.w << "x" << s.h;
        }
}

TEST(ConvertStretch, HalftoneAveragesEachTwoByTwoBlockOnAnExactHalving) {
    const Picture src = picture24(4, 2, [](int32_t x, int32_t y) {
        return rgb(uint8_t(10 * x + 100 * y), uint8_t(x == 3 ? 255 : 0), uint8_t(y ? 3 : 0));
    });
    Picture out;
    ASSERT_TRUE(stretchPicture(src, 2, 1, StretchMode::Halftone, 32, {}, out));
    // Red (0 + 10 + 100 + 110) / 4 = 55, then (20 + 30 + 120 + 130) / 4 = 75;
    // green 0 and 510 / 4 = 127.5 rounded up; blue 6 / 4 = 1.5 rounded up.
    EXPECT_EQ(out.colorAt(0, 0), rgb(55, 0, 2));
    EXPECT_EQ(out.colorAt(1, 0), rgb(75, 128, 2));
    // The 24-bit source has no alpha, so the 32-bit result is filled in as opaque.
    EXPECT_EQ(out.alphaAt(0, 0), 255);
}

TEST(ConvertStretch, ColorOnColorCopiesWithoutBlending) {
    const Picture src = picture24(4, 4, [](int32_t x, int32_t y) { return rgb(uint8_t(x), uint8_t(y), 0); });
    Picture same, half;
    ASSERT_TRUE(stretchPicture(src, 4, 4, StretchMode::ColorOnColor, 24, {}, same));
    EXPECT_EQ(same.bits, src.bits);
    ASSERT_TRUE(stretchPicture(src, 2, 2, StretchMode::ColorOnColor, 24, {}, half));
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x) {
            const ColorValue c = half.colorAt(x, y);
            // Columns 0 and 1 of the result take source columns 1 and 3, the second of each pair,
            // and the rows do the same.
            EXPECT_EQ(c & 0xFF, uint32_t(2 * x + 1));  // a source pixel, not a mean
            EXPECT_EQ((c >> 8) & 0xFF, uint32_t(2 * y + 1));
        }
}

TEST(ConvertStretch, IndexedResultTakesTheNearestTableEntry) {
    const Picture src = picture24(2, 1, [](int32_t x, int32_t) { return x ? rgb(250, 240, 230) : rgb(20, 0, 0); });
    Picture out;
    ASSERT_TRUE(stretchPicture(src, 2, 1, StretchMode::ColorOnColor, 1, {0x000000, 0xFFFFFF}, out));
    // The first pixel is the top bit. (20, 0, 0) is 20 from black and takes entry 0, (250, 240,
    // 230) is 45 from white and takes entry 1, so the top two bits are 01, or 0x40. The & drops
    // the bits past the two pixels.
    EXPECT_EQ(out.bits[0] & 0xC0, 0x40);
    EXPECT_EQ(out.colorAt(1, 0), 0xFFFFFFu);
}

TEST(ConvertStretch, InvalidPicturesAreRefused) {
    Picture p = picture24(4, 4, [](int32_t, int32_t) { return 0u; });
    Picture out;
    p.bits.resize(p.bits.size() - 1);
    EXPECT_FALSE(stretchPicture(p, 2, 2, StretchMode::Halftone, 24, {}, out));
    // With its full length back the source is no longer the reason for a refusal; the next two
    // come from the zero width and the 16-bit target.
    p.bits.resize(p.bits.size() + 1);
    EXPECT_FALSE(stretchPicture(p, 0, 2, StretchMode::Halftone, 24, {}, out));
    EXPECT_FALSE(stretchPicture(p, 2, 2, StretchMode::Halftone, 16, {}, out));
    p.bitCount = 16;
    EXPECT_FALSE(p.isValid());
    EXPECT_EQ(p.colorAt(0, 0), 0u);
}

TEST(ConvertPicture, IndicesPastTheTableReadAsBlack) {
    Picture p;
    ASSERT_TRUE(makePicture(p, 2, 1, 8, {rgb(1, 2, 3)}));
    p.bits[0] = 0;
    p.bits[1] = 200;
    EXPECT_EQ(p.colorAt(0, 0), rgb(1, 2, 3));
    EXPECT_EQ(p.colorAt(1, 0), 0u);
    EXPECT_EQ(p.colorAt(2, 0), 0u);
    EXPECT_EQ(p.colorAt(0, -1), 0u);
}

// Masked pixels become exactly Screen or Inverse, judged by brightness
// (the sum of the channels against 3 x 127), not by the blue channel alone.
TEST(ConvertMaskedPixels, EachMaskedPixelBecomesScreenOrInverse) {
    // Two cases would flip if blue alone were judged: (0, 0, 200) sums to 200 and goes to Screen
    // although its blue is high, (255, 255, 0) sums to 510 and goes to Inverse although its blue
    // is 0.
    const struct { ColorValue c; bool screen; } cases[] = {
        {rgb(0, 0, 0), true},        {rgb(126, 126, 126), true}, {rgb(127, 127, 127), false},
        {rgb(255, 255, 255), false}, {rgb(0, 0, 200), true},     {rgb(255, 255, 0), false},
        {rgb(200, 160, 20), true},   {rgb(200, 161, 20), false},  // sums 380 and 381
    };
    ImageFormat rec;
    rec.width = 8;
    rec.height = 2;
    rec.colorFormat = TrueColor;
    const DibLayout l = dibLayout(8, 2, TrueColor);
    rec.xorSize = l.xorSize;
    rec.andSize = l.andSize;
    rec.andStride = l.andStride;
    rec.dibSize = l.dibSize;
    // The colour and mask bits live in dib, so it needs its full size before anything is written
    // through xorBits() and andBits().
    rec.dib.assign(l.dibSize, 0);
    uint8_t* bits = rec.xorBits();
    // Both rows get the same eight colours, so a difference between them afterwards comes from the
    // mask.
    for (int r = 0; r < 2; ++r)
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = bits + size_t(r) * l.xorStride + 3 * size_t(x);
            p[0] = uint8_t(cases[x].c >> 16);
            p[1] = uint8_t(cases[x].c >> 8);
            p[2] = uint8_t(cases[x].c);
        }
    rec.andBits()[0] = 0xFF;  // the bottom row is masked, the top row opaque
    normaliseMaskedPixels(rec, 0, 0xFFFFFF);
    for (int x = 0; x < 8; ++x) {
        // maskBit counts y from the top, so the bottom row, which is stored first, is y = 1 here.
        EXPECT_EQ(rec.maskBit(x, 1), true);
        const uint8_t* p = rec.xorBits() + 3 * size_t(x);
        const ColorValue got = rgb(p[2], p[1], p[0]);
        EXPECT_EQ(got, cases[x].screen ? 0x000000u : 0xFFFFFFu) << std::hex << cases[x].c;
        const uint8_t* top = rec.xorBits() + l.xorStride + 3 * size_t(x);
        EXPECT_EQ(rgb(top[2], top[1], top[0]), cases[x].c) << "opaque pixels stay";
    }
}

TEST(ConvertMaskedPixels, IndexedImageWithoutTheGivenEntriesUsesTheNearest) {
    ImageFormat rec;
    rec.width = 2;
    rec.height = 1;
    rec.colorFormat = Color16;
    const DibLayout l = dibLayout(2, 1, Color16);
    rec.xorSize = l.xorSize;
    rec.andSize = l.andSize;
    rec.andStride = l.andStride;
    rec.dibSize = l.dibSize;
    rec.dib.assign(l.dibSize, 0);
    for (uint32_t i = 0; i < 16; ++i) rec.setTableColor(i, rgb(uint8_t(40 + 10 * i), 50, 50));
    rec.setTableColor(9, rgb(250, 250, 250));
    rec.setTableColor(4, rgb(5, 5, 5));
    // Two 4-bit indices share the byte, the left pixel in the high half: entry 3, then entry 9.
    rec.xorBits()[0] = 0x39;  // a dark entry and a light one
    rec.setTableColor(3, rgb(10, 10, 10));
    rec.andBits()[0] = 0xC0;
    // Entry 3 sums to 30 and counts as dark, but entry 4 is nearer to black, 15 against 30, so the
    // first pixel moves there. Entry 9 is already the nearest to white and stays.
    normaliseMaskedPixels(rec, -1, 300);  // neither value is an entry
    EXPECT_EQ(rec.indexAt(0, 0), 4u);
    EXPECT_EQ(rec.indexAt(1, 0), 9u);
}

}  // namespace
}  // namespace easelry
