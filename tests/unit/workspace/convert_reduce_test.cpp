// Tests of the reduction to 256 colours (src/workspace/convert.h).
#include "workspace/convert.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "picture_fixture.h"

namespace easelry {
namespace {

// Smooth gradients, a soft disc and fixed-seed noise: many colours.
Picture photoLike(int32_t w, int32_t h) {
    uint32_t s = 2024;
    return makeTestPicture(w, h, 24, [&](int32_t x, int32_t y) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        const int n = int(s % 17) - 8;
        int r = 40 + 180 * x / w, g = 30 + 200 * y / h, b = 220 - 150 * (x + y) / (w + h);
        if ((x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < w * h / 16) r = 240, g = g / 3;
        return rgb(uint8_t(std::clamp(r + n, 0, 255)), uint8_t(std::clamp(g - n, 0, 255)),
                   uint8_t(std::clamp(b + n, 0, 255)));
    });
}

int distance(ColorValue a, ColorValue b) {
    int d = 0;
    for (int k = 0; k < 24; k += 8) d += std::abs(int((a >> k) & 0xFF) - int((b >> k) & 0xFF));
    return d;
}

double meanError(const Picture& src, const ReducedPicture& r) {
    uint64_t total = 0;
    for (int32_t y = 0; y < src.height; ++y)
        for (int32_t x = 0; x < src.width; ++x)
            total += uint64_t(distance(src.colorAt(x, y), r.picture.colorAt(x, y)));
    return double(total) / double(src.width * src.height);
}

bool isBlack(ColorValue c) { return (c & 0xFFFFFF) == 0; }
bool isWhite(ColorValue c) { return (c & 0xFFFFFF) == 0xFFFFFF; }

// 200 colours, none of them black or white, first met in a scrambled order.
ColorValue color200(int i) { return rgb(uint8_t(10 + i), uint8_t(200 - i / 2), uint8_t(3 * (i % 50) + 20)); }

TEST(ConvertReduce, FewColoursGiveTheExactTableInFirstSeenOrderWithBlackAndWhite) {
    const Picture src = makeTestPicture(20, 20, 24, [](int32_t x, int32_t y) { return color200((7 * (20 * y + x)) % 200); });
    ReducedPicture r;
    Notices notices;
    ASSERT_TRUE(reduceTo8Bit(src, r, notices));
    EXPECT_TRUE(notices.empty());
    EXPECT_FALSE(r.quantised);
    EXPECT_EQ(r.usedEntries, 202);
    ASSERT_EQ(r.picture.bitCount, 8);
    ASSERT_EQ(r.picture.table.size(), 256u);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(r.picture.table[size_t(i)], color200((7 * i) % 200)) << i;
    EXPECT_EQ(r.picture.table[200], 0x000000u);
    EXPECT_EQ(r.picture.table[201], 0xFFFFFFu);
    for (size_t i = 202; i < 256; ++i) EXPECT_EQ(r.picture.table[i], 0u);
    EXPECT_EQ(r.screenIndex, 200);
    EXPECT_EQ(r.inverseIndex, 201);
    EXPECT_EQ(meanError(src, r), 0.0);
}

TEST(ConvertReduce, FirstBlackAndWhiteOfAnExactTableAreTheInks) {
    // Black and white come after other colours; their entries are the inks.
    const Picture src = makeTestPicture(4, 1, 24, [](int32_t x, int32_t) {
        const ColorValue c[4] = {rgb(5, 5, 5), 0xFFFFFF, rgb(9, 9, 9), 0x000000};
        return c[x];
    });
    ReducedPicture r;
    Notices notices;
    ASSERT_TRUE(reduceTo8Bit(src, r, notices));
    EXPECT_EQ(r.usedEntries, 4);
    EXPECT_EQ(r.screenIndex, 3);
    EXPECT_EQ(r.inverseIndex, 1);
    EXPECT_EQ(meanError(src, r), 0.0);
}

TEST(ConvertReduce, AlphaZeroCountsAsBlack) {
    const Picture src = makeTestPicture(3, 1, 32, [](int32_t x, int32_t) {
        const uint32_t c[3] = {0xFF102030u, 0x00FFFFFFu, 0x01405060u};
        return c[x];
    });
    ReducedPicture r;
    Notices notices;
    ASSERT_TRUE(reduceTo8Bit(src, r, notices));
    EXPECT_EQ(r.picture.colorAt(0, 0), 0x102030u);
    EXPECT_EQ(r.picture.colorAt(1, 0), 0x000000u);
    EXPECT_EQ(r.picture.colorAt(2, 0), 0x405060u);  // alpha 1 keeps its colour
}

// 256 distinct colours and neither black nor white: the table has no room,
// so the two least used entries (the highest ones on ties) give way and
// their pixels move to the nearest colour left. The program needs a black
// and a white entry for its Screen and Inverse inks.
TEST(ConvertReduce, FullTableWithoutBlackOrWhiteStillGetsBoth) {
    auto c256 = [](int i) { return rgb(uint8_t(8 + (i % 16) * 15), uint8_t(8 + (i / 16) * 15), 100); };
    const Picture src = makeTestPicture(16, 16, 24, [&](int32_t x, int32_t y) { return c256(16 * y + x); });
    ReducedPicture r;
    Notices notices;
    ASSERT_TRUE(reduceTo8Bit(src, r, notices));
    EXPECT_EQ(r.usedEntries, 256);
    EXPECT_EQ(r.screenIndex, 255);
    EXPECT_EQ(r.inverseIndex, 254);
    EXPECT_EQ(r.picture.table[255], 0x000000u);
    EXPECT_EQ(r.picture.table[254], 0xFFFFFFu);
    for (int i = 0; i < 254; ++i) EXPECT_EQ(r.picture.colorAt(i % 16, i / 16), c256(i)) << i;
    // The displaced two take their nearest neighbours, one step away.
    EXPECT_EQ(r.picture.colorAt(15, 15), c256(255 - 16));
    EXPECT_EQ(r.picture.colorAt(14, 15), c256(254 - 16));
}

TEST(ConvertReduce, ManyColoursAreQuantisedWithBlackAndWhiteAmongTheUsedEntries) {
    // 24 x 24 = 576 pixels of 576 colours.
    const Picture src = makeTestPicture(24, 24, 24, [](int32_t x, int32_t y) {
        return rgb(uint8_t(20 + 9 * x), uint8_t(20 + 9 * y), uint8_t(128 + (x ^ y)));
    });
    ReducedPicture r;
    Notices notices;
    ASSERT_TRUE(reduceTo8Bit(src, r, notices));
    EXPECT_TRUE(r.quantised);
    EXPECT_EQ(r.usedEntries, 256);
    ASSERT_GE(r.screenIndex, 0);
    ASSERT_GE(r.inverseIndex, 0);
    EXPECT_TRUE(isBlack(r.picture.table[size_t(r.screenIndex)]));
    EXPECT_TRUE(isWhite(r.picture.table[size_t(r.inverseIndex)]));
    // The last black and the last white entry.
    for (int i = r.screenIndex + 1; i < 256; ++i) EXPECT_FALSE(isBlack(r.picture.table[size_t(i)]));
    for (int i = r.inverseIndex + 1; i < 256; ++i) EXPECT_FALSE(isWhite(r.picture.table[size_t(i)]));
    EXPECT_LT(meanError(src, r), 20.0);  // measured 16.5: few samples to learn from
}

uint32_t fnv(const ReducedPicture& r) {
    uint32_t h = 2166136261u;
    auto mix = [&h](uint8_t v) {
        h ^= v;
        h *= 16777619u;
    };
    for (ColorValue c : r.picture.table)
        for (int k = 0; k < 24; k += 8) mix(uint8_t(c >> k));
    for (uint8_t b : r.picture.bits) mix(b);
    return h;
}

TEST(ConvertReduce, QuantisedResultIsTheSameOnEveryBuild) {
    // Fixed fingerprint: the Windows build of these tests must agree with
    // the native one bit for bit.
    const Picture src = photoLike(48, 48);
    ReducedPicture a, b;
    Notices notices;
    ASSERT_TRUE(reduceTo8Bit(src, a, notices));
    ASSERT_TRUE(reduceTo8Bit(src, b, notices));
    EXPECT_TRUE(a.quantised);
    EXPECT_EQ(a.picture.bits, b.picture.bits);
    EXPECT_EQ(fnv(a), 2939282673u);
    // Measured 12.1 per pixel on this picture; the bound leaves room for
    // harmless rounding changes, not for a network that fails to learn.
    EXPECT_LT(meanError(src, a), 15.0);
}

TEST(ConvertReduce, InvalidPictureIsRefused) {
    Picture p;
    ASSERT_TRUE(makePicture(p, 300, 2, 24));
    p.bits.pop_back();
    ReducedPicture r;
    Notices notices;
    EXPECT_FALSE(reduceTo8Bit(p, r, notices));
    EXPECT_EQ(r.picture.bits.size(), 0u);
}

}  // namespace
}  // namespace easelry
