#pragma once
// Workspaces for the interoperability tests and the pixels an independent
// reader should see in them. Portable: the native tests and the Windows
// loader test share it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "formats/icon_io.h"
#include "workspace/workspace.h"

namespace easelry::interop {

struct Sample {
    int32_t width, height;
    int bits;  // 1, 4, 8, 24 or 32
    int32_t hotX = 0, hotY = 0;
};

struct WorkspaceCase {
    const char* name;
    ResourceType type;
    std::vector<Sample> images;
};

// Every colour format, the sizes from 1 to 256, a shape that is not square,
// and a cursor of every format with hot spots.
inline std::vector<WorkspaceCase> workspaceCases() {
    return {
        {"every_depth_16", ResourceType::Icon, {{16, 16, 1}, {16, 16, 4}, {16, 16, 8}, {16, 16, 24}, {16, 16, 32}}},
        {"sizes",
         ResourceType::Icon,
         {{1, 1, 8}, {5, 3, 1}, {32, 32, 4}, {48, 48, 32}, {128, 128, 24}, {256, 256, 8}, {256, 256, 32}}},
        {"cursor",
         ResourceType::Cursor,
         {{32, 32, 1, 0, 0}, {32, 32, 4, 31, 31}, {32, 32, 8, 7, 20}, {32, 32, 24, 16, 3}, {32, 32, 32, 2, 29}}},
    };
}

inline void put32le(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// A packed image (single height) of noise with the Screen ink at the
// top-left pixel and, below 32 bits, the Inverse ink at the top-right one.
// Indexed tables begin with black and end with white.
inline std::vector<uint8_t> noiseDib(const Sample& s, uint32_t seed) {
    const uint32_t bits = uint32_t(s.bits);
    const uint32_t entries = bits <= 8 ? (1u << bits) : 0;
    const uint32_t xorStride = (bits * uint32_t(s.width) + 31) / 32 * 4;
    const uint32_t andStride = (uint32_t(s.width) + 31) / 32 * 4;
    const size_t xorAt = 40 + 4 * size_t(entries);
    const size_t andAt = xorAt + size_t(xorStride) * size_t(s.height);
    std::vector<uint8_t> d(andAt + size_t(andStride) * size_t(s.height));
    std::mt19937 rng(seed);
    for (uint8_t& b : d) b = uint8_t(rng());
    std::memset(d.data(), 0, 40);
    put32le(d.data(), 40);
    put32le(d.data() + 4, uint32_t(s.width));
    put32le(d.data() + 8, uint32_t(s.height));
    d[12] = 1;
    d[14] = uint8_t(bits);
    put32le(d.data() + 20, xorStride * uint32_t(s.height));
    put32le(d.data() + 32, entries);
    for (uint32_t i = 0; i < entries; ++i) d[40 + 4 * i + 3] = 0;
    if (entries) {
        std::memset(d.data() + 40, 0, 3);
        std::memset(d.data() + 40 + 4 * (entries - 1), 0xFF, 3);
    }
    auto xorRow = [&](int32_t y) { return d.data() + xorAt + size_t(xorStride) * size_t(s.height - 1 - y); };
    auto andRow = [&](int32_t y) { return d.data() + andAt + size_t(andStride) * size_t(s.height - 1 - y); };
    auto setMask = [&](int32_t x, int32_t y) { andRow(y)[x >> 3] |= uint8_t(0x80u >> (x & 7)); };
    auto setPixel = [&](int32_t x, int32_t y, uint32_t v) {
        uint8_t* row = xorRow(y);
        if (bits >= 24) {
            for (uint32_t k = 0; k < bits / 8; ++k) row[size_t(x) * (bits / 8) + k] = uint8_t(v >> (8 * k));
        } else {
            const uint32_t pos = uint32_t(x) * bits, shift = 8 - bits - (pos & 7);
            row[pos >> 3] = uint8_t((row[pos >> 3] & ~(((1u << bits) - 1) << shift)) | (v << shift));
        }
    };
    setPixel(0, 0, 0);
    setMask(0, 0);
    if (bits < 32 && s.width > 1) {
        setPixel(s.width - 1, 0, bits == 24 ? 0xFFFFFFu : entries - 1);
        setMask(s.width - 1, 0);
    }
    return d;
}

inline PaletteState quietPalette() {
    PaletteState p;
    for (int i = 0; i < 256; ++i) p.defaultPalette[size_t(i)] = rgb(uint8_t(i), uint8_t(i), uint8_t(255 - i));
    p.defaultPaletteLoaded = true;
    return p;
}

// The workspace of a case, its records built from noise images.
inline bool buildWorkspace(const WorkspaceCase& c, Workspace& ws, PaletteState& palette) {
    ws = Workspace{};
    ws.resourceType = c.type;
    Notices notices;
    uint32_t seed = 1;
    for (const Sample& s : c.images) {
        const std::vector<uint8_t> dib = noiseDib(s, seed++);
        if (makeFormatFromDib(ws, palette, notices, dib.data(), dib.size()) != DibResult::Made) return false;
        ws.current()->hotSpotX = s.hotX;
        ws.current()->hotSpotY = s.hotY;
    }
    sortFormats(ws);
    return true;
}

// Calls check(record, fileName) for every image format of every case, with
// the case and the format's key in the trace; fileName is
// "<case>_<index>.<extension>", a name for the file the check writes.
template <class Check>
void forEachCaseFormat(const char* extension, Check check) {
    for (const WorkspaceCase& c : workspaceCases()) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        PaletteState palette = quietPalette();
        ASSERT_TRUE(buildWorkspace(c, ws, palette));
        for (size_t k = 0; k < ws.formats.size(); ++k) {
            const ImageFormat& rec = ws.formats[k];
            SCOPED_TRACE(::testing::Message() << rec.width << "x" << rec.height << "x" << rec.colorFormat);
            check(rec, std::string(c.name) + "_" + std::to_string(k) + "." + extension);
        }
    }
}

// A pixel as 0xAARRGGBB.
inline uint32_t argb(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

// What a reader that knows no inverting pixels shows: top row first, the
// colour part's colour with alpha 255 where the mask is clear and 0 where it
// is set; a 32-bit image's own colour and alpha.
inline std::vector<uint32_t> expectedRgba(const ImageFormat& rec) {
    std::vector<uint32_t> out;
    const uint8_t* x = rec.xorBits();
    const uint32_t stride = rec.xorStride();
    for (int32_t y = 0; y < rec.height; ++y) {
        const uint8_t* row = x + size_t(stride) * size_t(rec.height - 1 - y);
        for (int32_t px = 0; px < rec.width; ++px) {
            const bool masked = rec.maskBit(px, y);
            if (rec.colorFormat == WindowsXP) {
                const uint8_t* p = row + 4 * px;
                out.push_back(argb(p[2], p[1], p[0], p[3]));
            } else if (rec.colorFormat == TrueColor) {
                const uint8_t* p = row + 3 * px;
                out.push_back(argb(p[2], p[1], p[0], masked ? 0 : 255));
            } else {
                const ColorValue c = rec.tableColor(rec.indexAt(px, y));
                out.push_back(argb(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), masked ? 0 : 255));
            }
        }
    }
    return out;
}

// Compares a reader's pixels with the expected ones: where alpha is 0 only
// the alpha counts (unless `exact`, when every byte does). Returns "" when
// they agree, else where they first differ.
inline std::string comparePixels(const std::vector<uint32_t>& want, const std::vector<uint32_t>& got,
                                 int32_t width, bool exact = false) {
    if (want.size() != got.size())
        return "pixel count " + std::to_string(got.size()) + ", expected " + std::to_string(want.size());
    size_t bad = 0;
    std::string first;
    for (size_t i = 0; i < want.size(); ++i) {
        const bool clear = !exact && (want[i] >> 24) == 0;
        const bool same = clear ? (got[i] >> 24) == 0 : got[i] == want[i];
        if (same) continue;
        if (bad++ == 0) {
            char text[96];
            std::snprintf(text, sizeof text, "(%d, %d): got %08X, expected %08X", int(i % size_t(width)),
                          int(i / size_t(width)), unsigned(got[i]), unsigned(want[i]));
            first = text;
        }
    }
    return bad ? std::to_string(bad) + " pixels differ, first at " + first : "";
}

}  // namespace easelry::interop
