#pragma once
// Windows bitmap (.bmp) files: the reader of every depth (1, 4, 8, 16, 24
// and 32 bits) and compression (none, RLE8, RLE4, bit fields, bit fields
// with alpha) of the core and the 40- to 124-byte information headers, into
// a 24- or 32-bit picture and the file's colour table; and the probe the
// import of dropped files makes of a bitmap before taking it in.
//
// Reading trusts nothing in the file: the declared file size is ignored, the
// pixel offset and colour table are held to the bytes really present, the
// pixel data an uncompressed picture needs is worked out from its size (in
// 64 bits) and checked against the file before anything is allocated, and
// RLE data is walked once, bounded by the input and the picture, before the
// picture is made (a large RLE picture also needs data in proportion to its
// area, as an end-of-bitmap mark can leave any part of it blank).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/palette.h"
#include "workspace/convert.h"

namespace easelry {

// What a probe of a file to import says about it; the numbers are those the
// import dialogs show (string 1599 + status).
enum class ImportStatus : uint8_t {
    Ok = 0,               // can be imported as it is
    Damaged = 1,          // cannot be read, or not a file of its type
    NotRgb = 2,           // colour mode other than RGB
    Unsupported = 3,      // a depth or arrangement the import does not take
    NotInFormatList = 4,  // its format is not in the user's format list
    SizeOutOfRange = 5,   // width or height outside kImportMinSide..kImportMaxSide
    WouldReplace = 6,     // it would replace an existing format that is not blank
};

// Sides a dropped file's picture may have to become an image format.
constexpr int32_t kImportMinSide = 8;
constexpr int32_t kImportMaxSide = 128;

constexpr size_t kBmpFileHeaderSize = 14;

// Compression codes of the information header.
constexpr uint32_t kBmpRgb = 0;
constexpr uint32_t kBmpRle8 = 1;
constexpr uint32_t kBmpRle4 = 2;
constexpr uint32_t kBmpBitFields = 3;
constexpr uint32_t kBmpAlphaBitFields = 6;

// The header fields the reader uses, as it has checked them.
struct BmpHeader {
    uint32_t headerSize = 0;   // 12 (core header), 40, 52, 56, 108 or 124
    int32_t width = 0;         // 1..2^31 - 1
    int32_t height = 0;        // rows, 1..2^31 - 1, whichever way they run
    bool topDown = false;      // the file's height was negative: the first row is the top one
    uint16_t bitCount = 0;     // 1, 4, 8, 16, 24 or 32
    uint32_t compression = 0;  // kBmpRgb, kBmpRle8, kBmpRle4, kBmpBitFields or kBmpAlphaBitFields
    uint32_t pixelOffset = 0;  // from the file's start; past the headers, not past the file's end
    // Red, green, blue and alpha masks of 16- and 32-bit pixels: the file's
    // for bit fields, else 5-5-5 for 16 bits and 8-8-8 (alpha 0xFF000000)
    // for 32 bits; all zero for other depths.
    std::array<uint32_t, 4> masks{};
    uint32_t tableEntries = 0;  // colour-table entries present (files of 8 bits or fewer)
    bool operator==(const BmpHeader&) const = default;
};

enum class BmpStatus : uint8_t {
    Ok,
    NotBmp,  // not starting with "BM"
    // The bytes end inside a header, the masks or the pixel data; the pixel
    // offset is past the end; or RLE data is too short for its picture.
    Truncated,
    BadHeader,    // a header size or field value the format does not allow
    Unsupported,  // a bit count or compression not read (JPEG or PNG inside, CMYK, 2 or 64 bits)
    TooLarge,     // a side above the caller's limit
    OutOfMemory,
};

// The file header and the information header (with the masks that follow a
// 40-byte one): "BM"; one of the six header sizes; width >= 1, height not 0;
// a bit count and compression that go together (RLE8 with 8 bits, RLE4 with
// 4, bit fields with 16 or 32; RLE bottom-up only); a pixel offset past the
// headers and no further than the file's end. The colour table of 8 bits or
// fewer starts after the headers: the colours-used count (2^bits when 0, and
// always for core headers), at most 2^bits, and at most the whole entries (3
// bytes each for core headers, else 4) before the pixel offset. `out` is
// filled only on Ok.
BmpStatus readBmpHeader(std::span<const uint8_t> file, BmpHeader& out);

// Reads the whole file into `out`: bottom-up rows padded to 4 bytes, 32 bits
// (blue, green, red, straight alpha) for 32-bit files and 24 bits (blue,
// green, red) for every other; no colour table. A 32-bit file's alpha is
// taken when it has bit fields with a non-zero alpha mask, or, without bit
// fields, when any pixel's fourth byte is not 0; otherwise alpha is 255.
// Bit-field channels of other widths than 8 bits are scaled to 0..255, to
// nearest. An index past the colour table is black. RLE pixels the data does
// not reach keep index 0; runs past a row's end and moves past the picture
// are cut off; the data must end with an end-of-bitmap mark or reach the
// last pixel, and a picture of more than 2^20 pixels needs a byte of data
// for every 4096 of them. An uncompressed file needs all of stride x height bytes of
// pixel data. A side above `maxSide` (itself taken at most kMaxPictureSide)
// gives TooLarge. `palette` receives the colour table of files of 8 bits or
// fewer (its size is the entry count, at most 256), and is empty for deeper
// ones. `header`, when given, receives the headers as soon as they have
// been read. `out` and `palette` are empty unless the answer is Ok.
BmpStatus readBitmap(std::span<const uint8_t> file, Picture& out, std::vector<ColorValue>& palette, int32_t maxSide,
                     BmpHeader* header = nullptr);

// What the probe of a bitmap finds.
struct BitmapProbe {
    int32_t width = 0, height = 0;  // once the headers have been read
    uint16_t bitCount = 0;          // likewise
    int32_t colorFormat = 0;        // Color16, Color256, TrueColor or WindowsXP; 0 when the status is not Ok
};

// The probe of a dropped bitmap, on the file's bytes: Damaged when it is not
// a bitmap file the reader takes (headers, colour table and pixel data all
// checked: a file the probe passes is one readBitmap reads); Unsupported
// for an unread compression or a bit count other than 4, 8, 24 and 32;
// SizeOutOfRange for a side outside kImportMinSide..kImportMaxSide; else Ok.
// The checks against the workspace and the format list are the caller's.
ImportStatus probeBitmap(std::span<const uint8_t> file, BitmapProbe& out);

// Largest side of a bitmap the Import command takes in (the picture is then
// shrunk to fit the current format).
constexpr int32_t kBitmapImportMaxSide = 8192;

}  // namespace easelry
