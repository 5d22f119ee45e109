#pragma once
// The data side of the clipboard: the blocks Copy puts on the clipboard
// (the private "IK98Clip" and "PXDClip" layouts and the colours of the
// plain bitmap), the reading of "IK98Clip" blocks that other programs may
// have placed there, the size pasted content is shrunk to, its resizing,
// and the conversion of its colours into the current image's format.
//
// "IK98Clip", little-endian:
//   0   count of entries = width x height
//   4   width    8  height
//   12  colour format code of the source image (2, 16, 256, 1024, 2048)
//   16  n = colour table entries: 2, 16 or 256 for indexed sources, else 0
//   20  n x 4 bytes: blue, green, red, 0
//   20 + 4n  count x 12-byte entries, row by row:
//       byte 0 x, byte 1 y (relative to the selection's top-left, kept to
//       8 bits), bytes 2-3 zero, bytes 4-7 the value, byte 8 the mask (0 or
//       1), bytes 9-11 zero.
// A reader places entry i at column i % width, row i / width: the stored
// positions cannot hold images wider than 256 and are not needed.
//
// "PXDClip": a 16-byte header (16, image width, image height, count), then
// count points of x (16 bits), y (16 bits), value (32 bits). The block is
// 12 x count + 16 bytes long; what follows the points is zero.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/ink.h"
#include "base/palette.h"
#include "selection/floating.h"
#include "workspace/image_format.h"

namespace easelry {

constexpr const char* kClipFormatIk98 = "IK98Clip";
constexpr const char* kClipFormatPxd = "PXDClip";
constexpr int32_t kClipMaxSide = 256;

// "Bitmap is too large.\n\nWould you like to shrink the image to fit?"
constexpr int kStringBitmapTooLarge = 1430;

// Content read from, or to be written to, the clipboard: a block of pixels
// with positions relative to its top-left (0, 0), the colour format it came
// from and that format's colour table (empty for True Color and Windows XP).
struct ClipContent {
    int32_t colorFormat = 0;
    std::vector<ColorValue> table;
    FloatingBlock block;
};

// The "IK98Clip" block of floating pixels lifted from `source` (whose
// colour format and table are recorded). Positions are written relative to
// the block's first pixel. Empty when the block does not hold width x
// height pixels.
std::vector<uint8_t> encodeIk98Clip(const FloatingBlock& block, const ImageFormat& source);

// Reads an "IK98Clip" block of `size` bytes. Every field is checked against
// the block's size in 64-bit arithmetic: the table size is 0, 2, 16 or 256
// and agrees with the colour format, width and height lie in 1..256 and
// their product is the entry count, every index of indexed data is below
// the table size, every mask byte is 0 or 1. False (out unchanged) for
// anything else.
bool decodeIk98Clip(const uint8_t* data, size_t size, ClipContent& out);

// The "PXDClip" block for floating pixels of `image` (x, y their image
// positions). Values: Windows XP the pixel with its alpha; other images 0
// for Screen and Inverse pixels, else the value with 0xFF in bits 24-31.
std::vector<uint8_t> encodePxdClip(const FloatingBlock& block, const ImageFormat& image);

// The colours (0x00BBGGRR) of the plain bitmap, row by row: Screen and
// Inverse pixels in the colour of Color B, indexed pixels in their table
// colour, others the low 24 bits of the value.
std::vector<ColorValue> plainBitmapColors(const FloatingBlock& block, const ImageFormat& image,
                                          const Ink& colorB);

// The size content of width x height is shrunk to so that it fits an image
// of imageWidth x imageHeight: both sides scaled by the smaller of the two
// ratios, each side at least 1. "IK98Clip" content rounds (a remainder of
// at least half the divisor rounds up), the plain bitmap truncates. The
// size itself when it fits.
struct ClipSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const ClipSize&) const = default;
};
bool clipNeedsShrinking(int32_t width, int32_t height, int32_t imageWidth, int32_t imageHeight);
ClipSize fitClipSize(int32_t width, int32_t height, int32_t imageWidth, int32_t imageHeight, bool rounded);

// Content resized to width x height by nearest-pixel sampling (target
// column x takes source column x x sourceWidth / width, rows likewise), the
// mask of each pixel going with its value, so clear pixels stay clear
// (Windows XP content keeps its alpha). Colour format and table are kept.
// Positions relative to (0, 0). The block is empty when a new side is
// outside 1..kMaxImageSide or the content's block is not width x height.
ClipContent resizeClip(const ClipContent& content, int32_t width, int32_t height);

// Colours (0x00BBGGRR, row by row) resized by nearest-pixel sampling;
// empty when a new side is outside 1..kMaxImageSide or `colors` does not
// hold width x height entries.
std::vector<ColorValue> resizeColors(const std::vector<ColorValue>& colors, int32_t width, int32_t height,
                                     int32_t newWidth, int32_t newHeight);

// The floating block "IK98Clip" content becomes in `target`, with its
// positions moved by (dx, dy):
//  - colours converted when the source's table differs from the target's
//    (same entries in the same order: values taken as they are): into an
//    indexed image each pixel's colour (from the source table, else the
//    value's low 24 bits, a Windows XP pixel with alpha below 127 becoming
//    black with mask 1) takes the nearest entry (first exact match, else
//    the least |dred| + |dgreen| + |dblue|, first on ties); into True Color
//    or Windows XP a table source gives its table colour;
//  - alpha: into Windows XP from a source that is not, every pixel with
//    mask 0 gets alpha 255 (mask 1: alpha 0); into True Color from Windows XP, alpha 127 or
//    less becomes Screen (value 0, mask 1), any other drops its alpha.
// Into Windows XP the mask always follows alpha (alpha 0: mask 1); into
// True Color values keep their low 24 bits. Empty when the content's block
// is not width x height.
FloatingBlock pasteBlockOf(const ClipContent& content, const ImageFormat& target, int32_t dx, int32_t dy);

// The floating block a plain bitmap's colours become in `target` (mask 0,
// fully opaque): indexed the nearest entry, Windows XP the colour with
// alpha 255, True Color the colour. Positions moved by (dx, dy). Empty
// when `colors` does not hold width x height entries.
FloatingBlock pasteBlockOfColors(const std::vector<ColorValue>& colors, int32_t width, int32_t height,
                                 const ImageFormat& target, int32_t dx, int32_t dy);

}  // namespace easelry
