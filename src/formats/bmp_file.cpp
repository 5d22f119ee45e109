// Windows bitmap files: headers, the reader of every depth and compression, the import probe (formats/).
#include "formats/bmp_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

#include "base/little_endian.h"

namespace easelry {
namespace {

constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kHeaderSizes[] = {kCoreHeaderSize, kInfoHeaderSize, 52, 56, 108, 124};
// RLE data may leave any part of its picture at index 0 (an end-of-bitmap
// mark, a move), so a few bytes can claim a huge picture. Pictures of up to
// kRleFreePixels are taken from any data; beyond that the data must hold a
// byte for every kRlePixelsPerByte pixels (as data with an end-of-line mark
// on every row of up to 8192 pixels does).
constexpr uint64_t kRleFreePixels = uint64_t(1) << 20;
constexpr uint64_t kRlePixelsPerByte = 4096;

bool isBitFields(uint32_t compression) { return compression == kBmpBitFields || compression == kBmpAlphaBitFields; }
bool isRle(uint32_t compression) { return compression == kBmpRle8 || compression == kBmpRle4; }

// Where the colour table (or, for deeper files, the pixel data at the
// earliest) may start: after the headers and the masks a 40-byte header
// leaves outside itself.
uint64_t headersEnd(const BmpHeader& h) {
    uint64_t end = kBmpFileHeaderSize + uint64_t(h.headerSize);
    if (h.headerSize == kInfoHeaderSize && isBitFields(h.compression))
        end += h.compression == kBmpAlphaBitFields ? 16 : 12;
    return end;
}

// Bytes per stored row of an uncompressed file, padded to 4 bytes.
uint64_t storedStride(const BmpHeader& h) { return (uint64_t(h.width) * h.bitCount + 31) / 32 * 4; }

// One colour channel of 16- or 32-bit pixels, by its mask.
struct Channel {
    uint32_t mask = 0;
    uint32_t shift = 0;
    uint64_t max = 0;  // the value of the mask's bits all set

    explicit Channel(uint32_t m) : mask(m) {
        if (m == 0) return;
        shift = uint32_t(std::countr_zero(m));
        max = m >> shift;
    }
    // The channel of a pixel scaled to 0..255, to nearest; 0 without a mask.
    uint8_t of(uint32_t pixel) const {
        if (max == 0) return 0;
        const uint64_t v = (pixel & mask) >> shift;
        if (max == 255) return uint8_t(v);
        return uint8_t((v * 255 + max / 2) / max);
    }
};

// What turns the stored pixels into blue, green, red (and alpha).
struct Decoder {
    const BmpHeader& h;
    // Indexed files: blue, green, red of every index, black past the table.
    std::array<std::array<uint8_t, 3>, 256> lookup{};
    Channel red, green, blue, alpha;
    bool takeAlpha = false;  // 32-bit files: the fourth byte (or alpha mask) is the alpha

    explicit Decoder(const BmpHeader& header)
        : h(header), red(header.masks[0]), green(header.masks[1]), blue(header.masks[2]), alpha(header.masks[3]) {}

    // Converts one stored row into a row of the picture (3 or 4 bytes a pixel).
    void row(const uint8_t* src, uint8_t* dst) const {
        const size_t w = size_t(h.width);
        switch (h.bitCount) {
            case 1:
            case 4:
            case 8: {
                const uint32_t bits = h.bitCount, perByte = 8 / bits, valueMask = (1u << bits) - 1;
                for (size_t x = 0; x < w; ++x) {
                    const uint32_t shift = 8 - bits * (uint32_t(x % perByte) + 1);
                    const uint32_t index = (uint32_t(src[x / perByte]) >> shift) & valueMask;
                    std::memcpy(dst + 3 * x, lookup[index].data(), 3);
                }
                break;
            }
            case 16:
                for (size_t x = 0; x < w; ++x) {
                    const uint32_t px = le::get16(src + 2 * x);
                    dst[3 * x] = blue.of(px);
                    dst[3 * x + 1] = green.of(px);
                    dst[3 * x + 2] = red.of(px);
                }
                break;
            case 24: std::memcpy(dst, src, 3 * w); break;
            default:
                if (!isBitFields(h.compression)) {
                    for (size_t x = 0; x < w; ++x) {
                        std::memcpy(dst + 4 * x, src + 4 * x, 3);
                        dst[4 * x + 3] = takeAlpha ? src[4 * x + 3] : 255;
                    }
                    break;
                }
                for (size_t x = 0; x < w; ++x) {
                    const uint32_t px = le::get32(src + 4 * x);
                    dst[4 * x] = blue.of(px);
                    dst[4 * x + 1] = green.of(px);
                    dst[4 * x + 2] = red.of(px);
                    dst[4 * x + 3] = takeAlpha ? alpha.of(px) : 255;
                }
                break;
        }
    }
};

// Walks RLE data of a picture of w x h pixels, bottom row first, handing
// every pixel that lands inside the picture to put(x, y, index), y = 0 the
// bottom row. Runs are cut off at the row's end, moves at the picture's
// edges; every step takes at least two bytes, so the walk ends within the
// data. False when the data ends before an end-of-bitmap mark without having
// reached the last pixel.
template <class Put>
bool walkRle(const uint8_t* d, size_t n, uint32_t w, uint32_t h, bool four, Put&& put) {
    uint32_t x = 0, y = 0;
    size_t pos = 0;
    while (n - pos >= 2) {
        const uint32_t count = d[pos], value = d[pos + 1];
        pos += 2;
        if (count > 0) {
            // A run of one index (RLE8), or of two alternating ones (RLE4).
            for (uint32_t i = 0; i < count && x < w && y < h; ++i, ++x)
                put(x, y, four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        switch (value) {
            case 0:  // end of line
                x = 0;
                if (y < h) ++y;
                break;
            case 1: return true;  // end of bitmap
            case 2:               // move right and up
                if (n - pos < 2) return false;
                x = uint32_t(std::min<uint64_t>(w, uint64_t(x) + d[pos]));
                y = uint32_t(std::min<uint64_t>(h, uint64_t(y) + d[pos + 1]));
                pos += 2;
                break;
            default: {  // literal indices, padded to a 16-bit word
                const size_t bytes = four ? (value + 1) / 2 : value;
                if (n - pos < bytes) return false;
                for (uint32_t i = 0; i < value && x < w && y < h; ++i, ++x)
                    put(x, y, four ? (d[pos + i / 2] >> ((i & 1) ? 0 : 4)) & 0x0F : d[pos + i]);
                pos = size_t(std::min<uint64_t>(n, uint64_t(pos) + bytes + (bytes & 1)));
                break;
            }
        }
    }
    return y >= h || (y + 1 == h && x >= w);
}

}  // namespace

BmpStatus readBmpHeader(std::span<const uint8_t> file, BmpHeader& out) {
    out = BmpHeader{};
    const uint8_t* d = file.data();
    const uint64_t size = file.size();
    // A file that stops inside the signature is cut short if what it holds matches.
    if (size == 0 || d[0] != 'B' || (size >= 2 && d[1] != 'M')) return BmpStatus::NotBmp;
    if (size < kBmpFileHeaderSize + 4) return BmpStatus::Truncated;

    BmpHeader h;
    h.headerSize = le::get32(d + kBmpFileHeaderSize);
    if (std::find(std::begin(kHeaderSizes), std::end(kHeaderSizes), h.headerSize) == std::end(kHeaderSizes))
        return BmpStatus::BadHeader;
    if (size < kBmpFileHeaderSize + uint64_t(h.headerSize)) return BmpStatus::Truncated;
    const uint8_t* info = d + kBmpFileHeaderSize;

    int64_t width = 0, height = 0;
    uint32_t colorsUsed = 0;
    if (h.headerSize == kCoreHeaderSize) {
        width = le::get16(info + 4);
        height = le::get16(info + 6);
        h.bitCount = le::get16(info + 10);
        h.compression = kBmpRgb;
    } else {
        width = int32_t(le::get32(info + 4));
        height = int32_t(le::get32(info + 8));
        h.bitCount = le::get16(info + 14);
        h.compression = le::get32(info + 16);
        colorsUsed = le::get32(info + 32);
    }
    if (width < 1 || height == 0 || height == std::numeric_limits<int32_t>::min()) return BmpStatus::BadHeader;
    h.width = int32_t(width);
    h.topDown = height < 0;
    h.height = int32_t(h.topDown ? -height : height);

    switch (h.bitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32: break;
        default: return BmpStatus::Unsupported;
    }
    switch (h.compression) {
        case kBmpRgb: break;
        case kBmpRle8:
        case kBmpRle4:
            // Compressed rows can only run bottom-up.
            if (h.bitCount != (h.compression == kBmpRle8 ? 8 : 4) || h.topDown) return BmpStatus::BadHeader;
            break;
        case kBmpBitFields:
        case kBmpAlphaBitFields:
            if (h.bitCount != 16 && h.bitCount != 32) return BmpStatus::BadHeader;
            break;
        default: return BmpStatus::Unsupported;
    }

    const uint64_t end = headersEnd(h);
    if (size < end) return BmpStatus::Truncated;
    if (isBitFields(h.compression)) {
        // After a 40-byte header the masks follow it; longer headers hold
        // them (alpha from 56 bytes on).
        const uint8_t* m = h.headerSize == kInfoHeaderSize ? info + kInfoHeaderSize : info + 40;
        const bool withAlpha =
            h.headerSize == kInfoHeaderSize ? h.compression == kBmpAlphaBitFields : h.headerSize >= 56;
        for (size_t i = 0; i < (withAlpha ? 4u : 3u); ++i) h.masks[i] = le::get32(m + 4 * i);
    } else if (h.bitCount == 16) {
        h.masks = {0x7C00, 0x03E0, 0x001F, 0};
    } else if (h.bitCount == 32) {
        h.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000u};
    }

    h.pixelOffset = le::get32(d + 10);
    if (h.pixelOffset < end) return BmpStatus::BadHeader;
    if (h.pixelOffset > size) return BmpStatus::Truncated;

    if (h.bitCount <= 8) {
        const uint32_t depthEntries = 1u << h.bitCount;
        const uint32_t entryBytes = h.headerSize == kCoreHeaderSize ? 3 : 4;
        const uint64_t declared = colorsUsed == 0 ? depthEntries : colorsUsed;
        const uint64_t present = (h.pixelOffset - end) / entryBytes;
        h.tableEntries = uint32_t(std::min({declared, uint64_t(depthEntries), present}));
    }
    out = h;
    return BmpStatus::Ok;
}

BmpStatus readBitmap(std::span<const uint8_t> file, Picture& out, std::vector<ColorValue>& palette, int32_t maxSide,
                     BmpHeader* header) {
    out = Picture{};
    palette.clear();
    BmpHeader h;
    if (const BmpStatus s = readBmpHeader(file, h); s != BmpStatus::Ok) return s;
    if (header) *header = h;
    const int32_t limit = std::clamp<int32_t>(maxSide, 0, kMaxPictureSide);
    if (h.width > limit || h.height > limit) return BmpStatus::TooLarge;

    const uint8_t* data = file.data() + h.pixelOffset;
    const size_t dataSize = file.size() - h.pixelOffset;
    const uint32_t w = uint32_t(h.width), rows = uint32_t(h.height);
    const bool rle = isRle(h.compression);
    const bool four = h.compression == kBmpRle4;
    const uint64_t stride = storedStride(h);
    // Nothing is allocated before the pixel data is known to be there.
    if (rle) {
        if (uint64_t(w) * rows > kRleFreePixels + uint64_t(dataSize) * kRlePixelsPerByte) return BmpStatus::Truncated;
        if (!walkRle(data, dataSize, w, rows, four, [](uint32_t, uint32_t, uint32_t) {})) return BmpStatus::Truncated;
    } else if (stride * rows > dataSize) {
        return BmpStatus::Truncated;
    }

    Decoder dec(h);
    std::vector<ColorValue> table;
    try {
        table.resize(h.tableEntries);
    } catch (const std::bad_alloc&) {
        return BmpStatus::OutOfMemory;
    }
    const uint32_t entryBytes = h.headerSize == kCoreHeaderSize ? 3 : 4;
    const uint8_t* entries = file.data() + headersEnd(h);
    for (uint32_t i = 0; i < h.tableEntries; ++i) {
        const uint8_t* e = entries + size_t(i) * entryBytes;
        dec.lookup[i] = {e[0], e[1], e[2]};
        table[i] = rgb(e[2], e[1], e[0]);
    }
    if (h.bitCount == 32) {
        if (isBitFields(h.compression)) {
            dec.takeAlpha = h.masks[3] != 0;
        } else {
            for (uint32_t r = 0; r < rows && !dec.takeAlpha; ++r) {
                const uint8_t* src = data + size_t(r) * size_t(stride);
                for (uint32_t x = 0; x < w; ++x)
                    if (src[4 * size_t(x) + 3] != 0) {
                        dec.takeAlpha = true;
                        break;
                    }
            }
        }
    }

    Picture picture;
    if (!makePicture(picture, h.width, h.height, h.bitCount == 32 ? 32 : 24)) return BmpStatus::OutOfMemory;
    const size_t outStride = picture.stride();
    if (rle) {
        const std::array<uint8_t, 3>& background = dec.lookup[0];
        if (background != std::array<uint8_t, 3>{})
            for (uint32_t r = 0; r < rows; ++r) {
                uint8_t* dst = picture.bits.data() + size_t(r) * outStride;
                for (uint32_t x = 0; x < w; ++x) std::memcpy(dst + 3 * size_t(x), background.data(), 3);
            }
        walkRle(data, dataSize, w, rows, four, [&](uint32_t x, uint32_t y, uint32_t index) {
            std::memcpy(picture.bits.data() + size_t(y) * outStride + 3 * size_t(x), dec.lookup[index].data(), 3);
        });
    } else {
        for (uint32_t r = 0; r < rows; ++r) {
            const uint32_t y = h.topDown ? rows - 1 - r : r;  // picture rows run bottom-up
            dec.row(data + size_t(r) * size_t(stride), picture.bits.data() + size_t(y) * outStride);
        }
    }
    out = std::move(picture);
    palette = std::move(table);
    return BmpStatus::Ok;
}

ImportStatus probeBitmap(std::span<const uint8_t> file, BitmapProbe& out) {
    out = BitmapProbe{};
    BmpHeader h;
    const BmpStatus head = readBmpHeader(file, h);
    if (head == BmpStatus::Unsupported) return ImportStatus::Unsupported;
    if (head != BmpStatus::Ok) return ImportStatus::Damaged;
    out.width = h.width;
    out.height = h.height;
    out.bitCount = h.bitCount;
    int32_t format = 0;
    switch (h.bitCount) {
        case 4: format = Color16; break;
        case 8: format = Color256; break;
        case 24: format = TrueColor; break;
        case 32: format = WindowsXP; break;
        default: return ImportStatus::Unsupported;
    }
    if (h.width < kImportMinSide || h.width > kImportMaxSide || h.height < kImportMinSide || h.height > kImportMaxSide)
        return ImportStatus::SizeOutOfRange;
    // The whole file is read (at most 128 x 128 pixels), so that a file the
    // probe passes is one the import can take in.
    Picture picture;
    std::vector<ColorValue> palette;
    if (readBitmap(file, picture, palette, kImportMaxSide) != BmpStatus::Ok) return ImportStatus::Damaged;
    out.colorFormat = format;
    return ImportStatus::Ok;
}

}  // namespace easelry
