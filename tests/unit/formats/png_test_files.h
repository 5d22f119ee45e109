#pragma once
// PNG files built chunk by chunk for the tests of the PNG reader and of icon
// files holding PNG images: any IHDR, PLTE and tRNS, and image data
// compressed by zlib.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/crc32.h"

namespace easelry::png_test {

using Bytes = std::vector<uint8_t>;

inline Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline void appendBe32(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}

struct Chunk {
    std::string type;
    Bytes data;
};

inline const Bytes kSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
inline const Chunk kIend{"IEND", {}};

// The signature and the chunks, each with its length and CRC.
inline Bytes fileOf(const std::vector<Chunk>& chunks) {
    Bytes f = kSignature;
    for (const Chunk& c : chunks) {
        appendBe32(f, uint32_t(c.data.size()));
        Bytes typeAndData = bytesOf(c.type);
        typeAndData.insert(typeAndData.end(), c.data.begin(), c.data.end());
        f.insert(f.end(), typeAndData.begin(), typeAndData.end());
        appendBe32(f, crc32(typeAndData));
    }
    return f;
}

inline Chunk ihdr(uint32_t w, uint32_t h, uint8_t depth, uint8_t type, uint8_t interlace = 0) {
    Chunk c{"IHDR", {}};
    appendBe32(c.data, w);
    appendBe32(c.data, h);
    c.data.insert(c.data.end(), {depth, type, 0, 0, interlace});
    return c;
}

inline Bytes zlibOf(const Bytes& raw) {
    uLongf n = compressBound(uLong(raw.size()));
    Bytes z(n);
    EXPECT_EQ(compress(z.data(), &n, raw.data(), uLong(raw.size())), Z_OK);
    z.resize(n);
    return z;
}

inline Chunk idat(const Bytes& raw) { return {"IDAT", zlibOf(raw)}; }

// Scan lines, each given filter type 0.
inline Bytes unfilteredRows(const std::vector<Bytes>& rows) {
    Bytes raw;
    for (const Bytes& r : rows) {
        raw.push_back(0);
        raw.insert(raw.end(), r.begin(), r.end());
    }
    return raw;
}

}  // namespace easelry::png_test
