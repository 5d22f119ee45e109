// Tests of the NeuQuant colour network (src/workspace/neuquant.h).
#include "workspace/neuquant.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace easelry {
namespace {

// A photo-like picture, packed blue, green, red, rows from the top: smooth
// gradients, two soft discs and noise from a fixed-seed generator.
std::vector<uint8_t> photoLike(int w, int h, uint32_t seed) {
    std::vector<uint8_t> out(size_t(3 * w * h));
    uint32_t s = seed;
    auto noise = [&s]() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return int(s % 25) - 12;
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int r = 255 * x / (w - 1), g = 255 * y / (h - 1), b = 255 * (x + y) / (w + h - 2);
            const int d1 = (x - w / 3) * (x - w / 3) + (y - h / 3) * (y - h / 3);
            const int d2 = (x - 2 * w / 3) * (x - 2 * w / 3) + (y - 3 * h / 4) * (y - 3 * h / 4);
            if (d1 < w * w / 25) r = (r + 230) / 2, g = (g + 40) / 2;
            if (d2 < w * w / 36) b = (b + 250) / 2, g = g / 2;
            uint8_t* p = &out[3 * size_t(y * w + x)];
            p[0] = uint8_t(std::clamp(b + noise(), 0, 255));
            p[1] = uint8_t(std::clamp(g + noise(), 0, 255));
            p[2] = uint8_t(std::clamp(r + noise(), 0, 255));
        }
    }
    return out;
}

int distance(ColorValue c, int b, int g, int r) {
    return std::abs(int(c & 0xFF) - r) + std::abs(int((c >> 8) & 0xFF) - g) + std::abs(int((c >> 16) & 0xFF) - b);
}

// FNV-1a over the table and every pixel's index.
uint32_t fingerprint(const NeuQuant& nq, const std::vector<uint8_t>& bgr) {
    uint32_t h = 2166136261u;
    auto mix = [&h](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 16777619u;
        }
    };
    for (int i = 0; i < NeuQuant::kNetSize; ++i) mix(nq.color(i));
    for (size_t p = 0; p + 2 < bgr.size(); p += 3) mix(uint32_t(nq.indexOf(bgr[p], bgr[p + 1], bgr[p + 2])));
    return h;
}

TEST(NeuQuant, SamplingStepIsThreeTimesFirstPrimeNotDividingTheBytes) {
    const struct { size_t pixels, step; } cases[] = {
        {1000, 3 * 499},           {499 * 2, 3 * 491},        {499 * 491, 3 * 487},
        {size_t(499) * 491 * 487, 3 * 503},
        // Fewer than 503 pixels: the small primes.
        {300, 3 * 241},            {482, 3 * 239},            {502, 3 * 241},
        {503, 3 * 499},            {241, 3 * 239},
    };
    for (const auto& c : cases) EXPECT_EQ(NeuQuant::samplingStep(c.pixels), c.step) << c.pixels;
}

TEST(NeuQuant, RefusesPicturesTooSmallToSample) {
    std::vector<uint8_t> bgr(3 * 250, 7);
    NeuQuant nq;
    EXPECT_FALSE(nq.learn(bgr.data(), 250));
    EXPECT_FALSE(nq.trained());
    EXPECT_EQ(nq.indexOf(7, 7, 7), 0);
    bgr.resize(3 * 251, 7);
    EXPECT_TRUE(nq.learn(bgr.data(), 251));
}

TEST(NeuQuant, SameInputGivesTheSameNetworkOnEveryBuild) {
    // The fingerprint is fixed: the Windows build of the tests must agree
    // with the native one bit for bit.
    const struct { int w, h; uint32_t seed, print; } cases[] = {
        {64, 64, 1u, 3601550314u},
        {23, 17, 99u, 478908393u},  // 391 pixels: the small primes
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bgr = photoLike(c.w, c.h, c.seed);
        NeuQuant a, b;
        ASSERT_TRUE(a.learn(bgr.data(), bgr.size() / 3));
        ASSERT_TRUE(b.learn(bgr.data(), bgr.size() / 3));
        EXPECT_EQ(a.table(), b.table());
        EXPECT_EQ(fingerprint(a, bgr), fingerprint(b, bgr));
        EXPECT_EQ(fingerprint(a, bgr), c.print) << c.w << "x" << c.h;
    }
}

TEST(NeuQuant, IndexSearchFindsANearestEntry) {
    const std::vector<uint8_t> bgr = photoLike(64, 64, 5u);
    NeuQuant nq;
    ASSERT_TRUE(nq.learn(bgr.data(), bgr.size() / 3));
    uint32_t s = 12345;
    for (int k = 0; k < 3000; ++k) {
        s = s * 1103515245u + 12345u;
        const int b = int(s >> 24), g = int((s >> 16) & 0xFF), r = int((s >> 8) & 0xFF);
        int best = 1 << 30;
        for (int i = 0; i < NeuQuant::kNetSize; ++i) best = std::min(best, distance(nq.color(i), b, g, r));
        const int found = nq.indexOf(uint8_t(b), uint8_t(g), uint8_t(r));
        ASSERT_EQ(distance(nq.color(found), b, g, r), best) << b << "," << g << "," << r;
    }
}

TEST(NeuQuant, MeanErrorOnAPhotoLikePictureIsFarBelowAFixedPalette) {
    // A learned palette must beat a fixed 6 x 7 x 6 colour cube (252
    // colours, about 36 per pixel on this picture) by far. Measured: 15.4
    // (the noise alone spreads each channel by 12 either way); 20 leaves
    // room for harmless changes of rounding and none for a broken network.
    const std::vector<uint8_t> bgr = photoLike(128, 128, 3u);
    NeuQuant nq;
    ASSERT_TRUE(nq.learn(bgr.data(), bgr.size() / 3));
    auto cube = [](int v, int levels) {
        const int step = 255 / (levels - 1);
        return std::min(255, (v + step / 2) / step * step);
    };
    uint64_t learned = 0, fixed = 0;
    for (size_t p = 0; p < bgr.size(); p += 3) {
        const int b = bgr[p], g = bgr[p + 1], r = bgr[p + 2];
        learned += uint64_t(distance(nq.color(nq.indexOf(bgr[p], bgr[p + 1], bgr[p + 2])), b, g, r));
        fixed += uint64_t(std::abs(cube(b, 6) - b) + std::abs(cube(g, 7) - g) + std::abs(cube(r, 6) - r));
    }
    const double pixels = double(bgr.size() / 3);
    const double meanLearned = double(learned) / pixels, meanFixed = double(fixed) / pixels;
    EXPECT_LT(meanLearned, 20.0);
    EXPECT_LT(meanLearned, meanFixed / 2) << meanFixed;
}

}  // namespace
}  // namespace easelry
