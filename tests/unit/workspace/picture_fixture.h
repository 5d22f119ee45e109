#pragma once
// Pictures for the conversion tests: each pixel given by a function of its
// position as 0xAABBGGRR, top row first.
#include <gtest/gtest.h>

#include <cstdint>

#include "workspace/convert.h"

namespace easelry {

template <typename F>
Picture makeTestPicture(int32_t w, int32_t h, uint16_t bits, F f) {
    Picture p;
    EXPECT_TRUE(makePicture(p, w, h, bits));
    const size_t bpp = bits / 8;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t c = f(x, y);  // 0xAABBGGRR
            uint8_t* px = p.bits.data() + size_t(h - 1 - y) * p.stride() + bpp * size_t(x);
            px[0] = uint8_t(c >> 16);
            px[1] = uint8_t(c >> 8);
            px[2] = uint8_t(c);
            if (bpp == 4) px[3] = uint8_t(c >> 24);
        }
    return p;
}

}  // namespace easelry
