#pragma once
// PNG files: the header, a decoder of every colour type and bit depth the
// format allows (interlaced or not) into a 24- or 32-bit picture, and the
// writer of 8-bit RGBA files, for whole files and for the PNG-compressed
// images inside icon files.
//
// Reading trusts nothing in the file: every chunk length is checked against
// the bytes left, the image size is checked against the caller's limit
// before anything is allocated, and the inflated data is never given more
// room than the compressed bytes present could fill. Chunk CRCs are not
// checked (a damaged image still fails in zlib's own check of the data);
// chunks other than IHDR, PLTE, tRNS, IDAT and IEND are skipped.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "workspace/convert.h"
#include "workspace/placement.h"
#include "workspace/image_format.h"

namespace easelry {

constexpr size_t kPngSignatureSize = 8;

// The IHDR fields the decoder uses.
struct PngHeader {
    uint32_t width = 0, height = 0;
    uint8_t bitDepth = 0;   // 1, 2, 4, 8 or 16
    uint8_t colorType = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    uint8_t interlace = 0;  // 0 none, 1 Adam7
    bool operator==(const PngHeader&) const = default;
};

enum class PngStatus : uint8_t {
    Ok,
    NotPng,       // no PNG signature
    Truncated,    // the bytes end inside a chunk, or before the image data is complete
    BadHeader,    // IHDR missing, not first, repeated, or with fields the format does not allow
    TooLarge,     // a side above the caller's limit
    Damaged,      // image data that does not decode (zlib error, too little data, filter type above 4, no palette)
    OutOfMemory,
};

// Bits per pixel of the header's colour type and depth: bit depth x channels
// (1 for grey and palette, 3 for RGB, 2 for grey + alpha, 4 for RGBA); 0 for
// a colour type the format does not have.
uint32_t pngBitsPerPixel(const PngHeader& h);

// The signature and the IHDR chunk, which must come first: 13 bytes, width
// and height 1..2^31 - 1, a depth the colour type allows, compression and
// filter method 0, interlace 0 or 1. The chunk's CRC is not checked.
PngStatus readPngHeader(std::span<const uint8_t> file, PngHeader& out);

// Decodes the whole file into `out`: bottom-up rows padded to 4 bytes, 32
// bits (blue, green, red, straight alpha) when the image carries alpha
// (colour types 4 and 6, or a tRNS chunk) and 24 bits (blue, green, red)
// otherwise; no colour table. Grey samples below 8 bits are scaled to 0..255,
// 16-bit samples keep their high byte, a palette index past the PLTE entries
// is black. A width or height above `maxSide` (itself taken at most
// kMaxPictureSide) gives TooLarge. `header`, when given, receives IHDR as
// soon as it has been read. `out` is empty unless the answer is Ok. Every
// chunk other than IHDR, PLTE, tRNS, IDAT and IEND is skipped;
// `misnamedChunk`, when given, says whether one of them broke the naming
// rule (the fourth byte of its type not a letter).
PngStatus decodePng(std::span<const uint8_t> file, Picture& out, int32_t maxSide, PngHeader* header = nullptr,
                    bool* misnamedChunk = nullptr);

// Writes a 32-bit picture as a PNG file: the signature, IHDR (8 bits, colour
// type 6, no interlace), one IDAT of the whole image compressed by one call
// of zlib's compress at its default level, and IEND. Rows go top row first;
// each row's filter is the one whose filtered bytes have the smallest sum
// (each byte taken as 0..255), tried in the order None, Sub, Up, Average,
// Paeth with ties to the first, the top row trying None and Sub only. False,
// with `out` empty, for a picture that is not a valid 32-bit one, or when
// memory runs out.
bool encodePng(const Picture& picture, std::vector<uint8_t>& out);

// The PNG of an image format: a Windows XP format as it stands (its straight
// colour and alpha); any other format's colours with alpha from its mask
// (255 where the mask is clear, 0 where it is set), the masked pixels black
// for Screen and white for Inverse. False when the record holds no image
// (or not the one its key says) or memory runs out.
bool pngFromFormat(const ImageFormat& rec, std::vector<uint8_t>& out);

// Largest side of a PNG the Import command takes in (the picture is then
// shrunk to fit the current format).
constexpr int32_t kPngImportMaxSide = 8192;
// "Unknown chunk type.": a chunk Import skipped broke the naming rule.
constexpr int kStringUnknownPngChunk = 2018;

// How an imported PNG picture goes into a format of `targetColorFormat`: a
// 32-bit picture going to a Windows XP format keeps its alpha and is scaled,
// when it does not fit, pixel by pixel (so no averaging blends its clear
// pixels into the others); any other is averaged. In other formats every
// copied pixel is opaque whatever its alpha, and a 256-colour format gets the
// picture's colours reduced.
PlaceOptions pngPlaceOptions(const Picture& picture, int32_t targetColorFormat);

}  // namespace easelry
