#pragma once
// Images for the benchmarks: a square record of a colour format with its
// packed image laid out and zero-filled (every pixel value 0, mask 0).
#include <cstdint>

#include "workspace/image_format.h"

namespace easelry::bench {

inline ImageFormat emptyImage(int32_t side, int32_t colorFormat) {
    ImageFormat rec;
    const DibLayout l = dibLayout(side, side, colorFormat);
    rec.width = rec.height = side;
    rec.colorFormat = colorFormat;
    rec.hasAlpha = l.bitCount == 32;
    rec.xorSize = l.xorSize;
    rec.andSize = l.andSize;
    rec.andStride = l.andStride;
    rec.dibSize = l.dibSize;
    rec.dib.assign(l.dibSize, 0);
    BitmapInfoHeader h;
    h.width = h.height = side;
    h.bitCount = uint16_t(l.bitCount);
    h.sizeImage = l.xorSize;
    h.clrUsed = l.tableEntries;
    writeBitmapInfoHeader(h, rec.dib.data());
    return rec;
}

}  // namespace easelry::bench
