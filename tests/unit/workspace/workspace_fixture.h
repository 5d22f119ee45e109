#pragma once
// Shared set-up of the workspace tests: a workspace with its palette and
// inks, and packed images built byte by byte.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "workspace/workspace.h"

namespace easelry::testing_ws {

// Black at 0, white at 255, no other black or white.
inline PaletteColors plainPalette() {
    PaletteColors p{};
    for (int i = 1; i < 255; ++i) p[size_t(i)] = rgb(uint8_t(i), uint8_t(255 - i), 7);
    p[255] = rgb(255, 255, 255);
    return p;
}

// The 20 standard system colours written over entries 0..9 and 246..255
// (spelt out here rather than taken from the program, so the tests check it).
inline PaletteColors withSystemColours(PaletteColors p) {
    const ColorValue low[10] = {rgb(0, 0, 0),     rgb(128, 0, 0),     rgb(0, 128, 0),
                                rgb(128, 128, 0), rgb(0, 0, 128),     rgb(128, 0, 128),
                                rgb(0, 128, 128), rgb(192, 192, 192), rgb(192, 220, 192),
                                rgb(166, 202, 240)};
    const ColorValue high[10] = {rgb(255, 251, 240), rgb(160, 160, 164), rgb(128, 128, 128),
                                 rgb(255, 0, 0),     rgb(0, 255, 0),     rgb(255, 255, 0),
                                 rgb(0, 0, 255),     rgb(255, 0, 255),   rgb(0, 255, 255),
                                 rgb(255, 255, 255)};
    for (size_t i = 0; i < 10; ++i) {
        p[i] = low[i];
        p[246 + i] = high[i];
    }
    return p;
}

struct Env {
    Workspace ws;
    PaletteState pal;
    InkState inks;
    Notices notices;
    Env() {
        pal.defaultPalette = plainPalette();
        pal.defaultPaletteLoaded = true;
    }
    // Makes a blank format with the key; returns its index.
    int add(int32_t w, int32_t h, int32_t code) {
        ws.setCurrentKey({w, h, code});
        EXPECT_TRUE(makeFormat(ws, pal, notices));
        return ws.currentIndex;
    }
    ImageFormat& at(int32_t w, int32_t h, int32_t code) {
        const int k = findFormat(ws, w, h, code);
        EXPECT_GE(k, 0);
        return ws.formats[size_t(k < 0 ? 0 : k)];
    }
    // Makes the format current the way the selector does.
    bool select(int32_t w, int32_t h, int32_t code) {
        ws.setCurrentKey({w, h, code});
        return switchFormat(ws, pal, inks, notices, false, false);
    }
    FormatKey currentKey() const {
        const ImageFormat* r = ws.current();
        return r ? FormatKey{r->width, r->height, r->colorFormat} : FormatKey{};
    }
    std::vector<FormatKey> keys() const {
        std::vector<FormatKey> out;
        for (const ImageFormat& r : ws.formats) out.push_back({r.width, r.height, r.colorFormat});
        return out;
    }
};

inline void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A packed image as an icon file holds it (height not doubled), all zero
// past the header.
struct Dib {
    std::vector<uint8_t> bytes;
    size_t tableOffset = 40;
    size_t xorOffset = 0;
    size_t andOffset = 0;
    uint32_t xorStride = 0;
    uint32_t andStride = 0;
};

inline Dib packedDib(int32_t w, int32_t h, uint16_t bits, uint32_t clrUsed = 0) {
    Dib d;
    const uint32_t entries = clrUsed ? clrUsed : (bits <= 8 ? (1u << bits) : 0u);
    d.xorStride = (uint32_t(bits) * uint32_t(w) + 31) / 32 * 4;
    d.andStride = (uint32_t(w) + 31) / 32 * 4;
    d.xorOffset = 40 + 4 * size_t(entries);
    d.andOffset = d.xorOffset + size_t(d.xorStride) * size_t(h);
    d.bytes.assign(d.andOffset + size_t(d.andStride) * size_t(h), 0);
    put32(d.bytes, 0, 40);
    put32(d.bytes, 4, uint32_t(w));
    put32(d.bytes, 8, uint32_t(h));
    put16(d.bytes, 12, 1);
    put16(d.bytes, 14, bits);
    put32(d.bytes, 32, clrUsed);
    return d;
}

inline void setEntry(Dib& d, uint32_t i, ColorValue c) {
    uint8_t* e = d.bytes.data() + d.tableOffset + 4 * size_t(i);
    e[0] = uint8_t(c >> 16);
    e[1] = uint8_t(c >> 8);
    e[2] = uint8_t(c);
}

// Writes a JASC-PAL file of `p` and returns its path.
inline std::string writeJascFile(const std::string& name, const PaletteColors& p) {
    const std::string path = ::testing::TempDir() + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (!f) return path;
    std::fputs("JASC-PAL\r\n0100\r\n256\r\n", f);
    for (ColorValue c : p)
        std::fprintf(f, "%u %u %u\r\n", unsigned(c & 0xFF), unsigned((c >> 8) & 0xFF),
                     unsigned((c >> 16) & 0xFF));
    std::fclose(f);
    return path;
}

}  // namespace easelry::testing_ws
