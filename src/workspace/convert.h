#pragma once
// Colour-format conversion: pictures of 1, 4, 8, 24 and 32 bits per pixel,
// their stretching and shrinking, reduction to 256 colours, nearest-colour
// matching, masks from alpha and back, and the building of one image format
// from another.
//
// Everything here is integer arithmetic: the same input gives the same
// bits on every platform.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/notice.h"
#include "base/palette.h"
#include "workspace/image_format.h"

namespace easelry {

struct Workspace;

// "Error encountered attempting to reduce true color image to 8 bit color."
constexpr int kStringReduceFailed = 40;

// Largest side of a picture these routines take (imports may be larger than
// any image format; the sums of area averaging stay far inside 64 bits).
constexpr int32_t kMaxPictureSide = 32768;

// A device-independent picture as the platform's bitmaps hold one: rows
// bottom-up, each padded to a multiple of 4 bytes; 24-bit pixels blue,
// green, red; 32-bit pixels blue, green, red, alpha (straight, not
// premultiplied); 1-, 4- and 8-bit pixels index `table`.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 0;          // 1, 4, 8, 24 or 32
    std::vector<ColorValue> table;  // indexed pictures; at most 2^bitCount entries are read
    std::vector<uint8_t> bits;

    // Bytes per row; 0 when the size or depth is not one this type holds.
    uint32_t stride() const;
    // Sides 1..kMaxPictureSide, a known depth and at least stride x height
    // bytes of pixels. Every routine below refuses a picture that is not.
    bool isValid() const;

    // Pixel (x, y), y = 0 the top row, as a colour value; black outside the
    // picture and for an index past the table.
    ColorValue colorAt(int32_t x, int32_t y) const;
    // Alpha of pixel (x, y): the fourth byte of 32-bit pictures, 255 otherwise.
    uint8_t alphaAt(int32_t x, int32_t y) const;
};

// A blank (all zero) picture of the size and depth. False when the size or
// depth is not valid or memory runs out (`out` left empty).
bool makePicture(Picture& out, int32_t width, int32_t height, uint16_t bitCount,
                 const std::vector<ColorValue>& table = {});

// The platform's two stretch modes.
enum class StretchMode : uint8_t {
    ColorOnColor,  // each target pixel copies the source pixel under its centre
    Halftone,      // each target pixel averages the source area it covers
};

// Scales `source` to width x height into a new picture of `bitCount` bits
// per pixel (1, 4, 8, 24 or 32); an indexed result takes `table` and each
// pixel the nearest of its colours. Halftone averages every channel, alpha
// included, weighted by the area each source pixel covers, and rounds to
// nearest. A 32-bit result from a picture without alpha gets alpha 255.
// False when an argument is not valid or memory runs out.
bool stretchPicture(const Picture& source, int32_t width, int32_t height, StretchMode mode,
                    uint16_t bitCount, const std::vector<ColorValue>& table, Picture& out);

// The result of reduceTo8Bit.
struct ReducedPicture {
    Picture picture;         // 8 bits per pixel, 256-entry table
    int usedEntries = 0;     // entries that hold the picture's colours (and black and white)
    int screenIndex = -1;    // black entry: the first (exact table) or the last used (quantised)
    int inverseIndex = -1;   // white entry, chosen alike
    bool quantised = false;  // more than 256 colours: the table was learned
};

// Reduces a picture to 8 bits per pixel with a 256-entry colour table.
// Alpha 0 of a 32-bit picture counts as black. With 256 colours or fewer the
// table is the colours in order of first appearance (rows from the top,
// left to right) and every pixel keeps its exact colour; with more, a
// 256-colour network is learned from the picture and each pixel takes its
// nearest entry. The table always ends up holding black and white: in a
// free entry where there is one, else in place of the entry fewest pixels
// use (those pixels move to their nearest remaining entry). Entries past
// the used ones are black. False when `source` is not valid or memory runs
// out (notice 30 added); callers add kStringReduceFailed.
bool reduceTo8Bit(const Picture& source, ReducedPicture& out, Notices& notices);

// Index of the colour-table entry nearest to `c` by |dred| + |dgreen| +
// |dblue|, the lowest index on ties; 0 when there are no entries. (The
// palette's nearestPaletteIndex does the same over a record's table.)
uint32_t nearestIndexIn(const ColorValue* table, size_t entries, ColorValue c);

// How alpha becomes a mask.
enum class AlphaMaskMode : uint8_t {
    ZeroIsTransparent = 0,  // alpha 0 transparent (mask 1), any other opaque
    HalfIsOpaque = 1,       // alpha 0..127 transparent, 128..255 opaque
};

// 32-bit pixels (rows of 4 x width bytes) and a 1-bit mask (rows padded to
// 4 bytes) of width x height, rows in the same order. The mask is written
// whole, padding bits cleared. False (nothing written) when a buffer is
// shorter than the size needs.
bool maskFromAlpha(const uint8_t* pixels, size_t pixelBytes, uint8_t* mask, size_t maskBytes,
                   int32_t width, int32_t height, AlphaMaskMode mode);
// Mask bit 0 gives alpha 255, mask bit 1 alpha 0; colour bytes untouched.
bool alphaFromMask(uint8_t* pixels, size_t pixelBytes, const uint8_t* mask, size_t maskBytes,
                   int32_t width, int32_t height);

// Every pixel of the record whose mask bit is 1 becomes exactly the Screen
// ink (when its colour is darker than middle grey: red + green + blue below
// 3 x 127) or the Inverse ink: for indexed images the values `screenValue`
// and `inverseValue` (an entry that is not in the table falls back to the
// entry nearest black or white), black or white otherwise, the alpha of
// 32-bit images unchanged. The mask stays as it is.
void normaliseMaskedPixels(ImageFormat& rec, int32_t screenValue, int32_t inverseValue);

// Fills the record `target` (already built blank) with the picture of the
// record `source`, scaled to the target's size and converted to its colour
// format; the shell installs it as the workspace's drawFormatFromCurrent
// hook. Same sizes, or two 32-bit images, copy pixel for pixel; otherwise
// the picture is area-averaged. The mask follows the same way; a 32-bit
// target made from another format takes its alpha from the mask; masked
// pixels are then made exactly Screen or Inverse. A 256-colour target gets
// the colours reduced to its own table, and black's and white's entries
// become palette.screenIndex/inverseIndex and the record's screenValue/
// inverseValue. A True Color or Windows XP target is left without a paint
// palette, so that it is given a fresh copy of the default palette. False,
// with the target unchanged, when memory runs out (notices 30 and 40) or
// the records are not two built images.
bool buildFromFormat(Workspace& ws, int target, int source, PaletteState& palette, Notices& notices);

}  // namespace easelry
