#pragma once
// Icon (.ico) and cursor (.cur) files.
//
// Every image is handled as a packed device-independent bitmap, the block the
// workspace keeps for each image format:
//   1. a 40-byte bitmap information header whose height is the picture's
//      height (not doubled) and whose image size is the XOR part's size,
//   2. the colour table, 4 bytes per entry (blue, green, red, 0),
//   3. the XOR (colour) bits, bottom-up rows padded to 4 bytes,
//   4. the AND mask, 1 bit per pixel, bottom-up rows padded to 4 bytes.
// In a file the header of each image says twice the height (colour part and
// mask stacked) and an image size of XOR plus AND bytes; the writer makes
// those changes in its output only.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/palette.h"

namespace easelry {

// The type word of the file header.
constexpr uint16_t kIconFileType = 1;
constexpr uint16_t kCursorFileType = 2;

constexpr size_t kBitmapInfoHeaderSize = 40;
constexpr size_t kIconFileHeaderSize = 6;
constexpr size_t kIconDirEntrySize = 16;

// Largest width or height accepted for one image. Keeps every size computed
// from a header far inside 64-bit arithmetic.
constexpr int32_t kMaxDibSide = 65536;

// Where the parts of a packed DIB lie, measured from its header.
struct PackedDibLayout {
    int32_t width = 0;
    int32_t height = 0;         // picture height, not doubled
    uint16_t bitCount = 0;      // 1, 4, 8, 24 or 32
    uint32_t colorEntries = 0;  // entries in the colour table
    uint64_t colorTableOffset = 0;
    uint64_t xorOffset = 0;
    uint64_t xorSize = 0;
    uint64_t andOffset = 0;
    uint64_t andStride = 0;
    uint64_t andSize = 0;
    uint64_t totalSize = 0;     // header + colour table + XOR + AND
};

// Checks that `dib` starts with a packed DIB this program handles and that
// all of it lies within the bytes given: header size 40, width and height
// 1..kMaxDibSide, one plane, 1, 4, 8, 24 or 32 bits, no compression, a colour
// table of its colours-used count (or the full count for its depth when that
// is 0; none for 24 and 32 bits) of at most 256 entries (at most 2^bits for the
// indexed depths). Bytes after the AND mask are allowed and not part of it.
bool measurePackedDib(std::span<const uint8_t> dib, PackedDibLayout& layout);

// ---------------------------------------------------------------------------
// Reading the structure of a file. Nothing here trusts a number in the file:
// every offset and size is checked against the bytes given, in 64-bit
// arithmetic, before it is used.
// ---------------------------------------------------------------------------

// The least a file must hold to be read: the header and one directory entry.
constexpr size_t kIconFileMinSize = kIconFileHeaderSize + kIconDirEntrySize;
// Largest width or height of an image in a file the editor takes in.
constexpr int32_t kMaxIconSide = 256;

// One 16-byte directory entry as stored.
struct IconDirEntry {
    uint8_t width = 0;       // low byte of the width (0 for 256)
    uint8_t height = 0;
    uint8_t colorCount = 0;
    uint8_t reserved = 0;
    uint16_t planes = 0;     // a cursor's hot spot column
    uint16_t bitCount = 0;   // a cursor's hot spot row
    uint32_t bytesInResource = 0;
    uint32_t imageOffset = 0;
};

enum class IconDirectoryStatus : uint8_t {
    Ok,
    TooShort,     // fewer than kIconFileMinSize bytes
    NotIconFile,  // reserved word not 0, or type not 1 (icon) or 2 (cursor)
    NoEntries,    // a count of 0
    Truncated,    // the directory, or an entry's image, lies past the end of the bytes
};

struct IconDirectory {
    uint16_t type = 0;  // kIconFileType or kCursorFileType
    std::vector<IconDirEntry> entries;  // every entry the header declares, in file order
};

// Reads the header and the whole directory, however many entries it declares.
// Ok only when every entry's image (offset + bytes in resource) lies within
// `file`. The checks run in the order short, header words, count, extent.
IconDirectoryStatus readIconDirectory(std::span<const uint8_t> file, IconDirectory& out);

// What an entry's image block is.
enum class IconImageKind : uint8_t {
    Dib,        // a bitmap the editor holds; `layout` describes it
    // A 32-bit bitmap whose block ends after its colour bits, before (or
    // inside) its AND mask - some writers leave the mask out, since alpha
    // says everything. `layout` describes the whole image; the block holds
    // at least up to layout.andOffset.
    DibWithoutMask,
    Png,        // PNG-compressed image data (begins with the PNG signature)
    Unsupported,  // a bitmap header of a kind the editor does not hold, or damaged data
};

// Classifies the image block of one entry as it lies in a file (its header's
// height is twice the picture's). A Dib has header size 40, one plane, 1, 4,
// 8, 24 or 32 bits, no compression, a width of 1..kMaxIconSide, an even
// stored height of 2..2 x kMaxIconSide, a colours-used count within its depth
// (at most 256 for 24 and 32 bits) and all of header, colour table, XOR bits
// and AND mask of the halved height within `block`. The layout is that of the
// halved height; its totalSize may be less than the block.
IconImageKind classifyIconImage(std::span<const uint8_t> block, PackedDibLayout& layout);

// The PNG file signature.
bool startsWithPngSignature(std::span<const uint8_t> block);

// Why an entry's image block cannot be held: an image (bitmap or PNG) wider
// or taller than kMaxIconSide, a bitmap kind (header, planes, depth,
// compression) the editor does not hold, or data that does not fit what its
// header says (for a PNG: data that does not decode). None for a bitmap
// classifyIconImage takes and for a PNG that decodes.
enum class IconImageProblem : uint8_t { None, TooLarge, UnsupportedKind, Damaged };
IconImageProblem iconImageProblem(std::span<const uint8_t> block);

// A PNG block as an icon's image: decoded (at most kMaxIconSide a side) into
// a 32-bit packed DIB in the layout above, single height, with straight
// colour and alpha (255 in every pixel of a PNG without alpha) and the mask
// set exactly where alpha is 0. The problem it has otherwise (TooLarge or
// Damaged); out of memory gives Damaged with `outOfMemory` set.
IconImageProblem packedDibFromPng(std::span<const uint8_t> block, std::vector<uint8_t>& dib, bool& outOfMemory);

// The bytes to read of a file of `fileSize` bytes before the rest: the
// header, then the directory it declares. checkIconFileStart judges those
// first bytes (`head` holds the first min(fileSize, what was asked) bytes)
// as readIconDirectory judges the whole file: a file is refused before more
// of it is read. `wanted` gives how many bytes the directory needs (0 when
// the header already decided).
IconDirectoryStatus checkIconFileStart(std::span<const uint8_t> head, uint64_t fileSize, uint64_t& wanted);

// One image to write: its packed DIB (see above) and, for a cursor, its hot
// spot; or, when `png` is not empty, a PNG file stored as the image in place
// of the DIB (which is then not used). The caller's bytes are only read.
struct IconImageRef {
    std::span<const uint8_t> dib;
    uint16_t hotSpotX = 0;
    uint16_t hotSpotY = 0;
    std::span<const uint8_t> png = {};
};

// Builds the bytes of an icon file (resourceType kIconFileType) or a cursor
// file (kCursorFileType) holding `images` in the order given. Directory
// entries: width and height bytes (256 and above written as 0), colour count
// 2 for 1 bit, 16 for 4 bits and 0 otherwise, reserved 0; then for a cursor
// the hot spot, for an icon with colour count 0 the header's planes and bit
// count, for an icon with colour count 2 or 16 zero; then the image's size
// (header, colour table, XOR and AND bytes) and its offset in the file.
// A PNG image is written as it is; its entry takes width and height from its
// IHDR, colour count 0, planes 1 and bit count 32 (a cursor: the hot spot)
// and the PNG's size. Returns false, with `out` empty, for an unknown type,
// no images, more than 65535 images, an image that measurePackedDib (or for
// a PNG readPngHeader) refuses, a file that would not fit 32-bit offsets, or
// when memory runs out.
bool encodeIconFile(int resourceType, const std::vector<IconImageRef>& images,
                    std::vector<uint8_t>& out);

// The pixels of one picture, to be packed into a DIB.
struct DibPixels {
    int32_t width = 0;
    int32_t height = 0;
    int bitCount = 32;              // 1, 4, 8, 24 or 32
    // width * height values, top row first, 0xAABBGGRR (red in the low
    // byte). Alpha is used by 32-bit pictures only.
    std::vector<uint32_t> pixels;
    // width * height values, top row first; non-zero sets the pixel's mask
    // bit (Screen with a black colour, Inverse with a white one). Empty means
    // no pixel is masked. 32-bit pictures ignore it: their mask marks exactly
    // the pixels whose alpha is 0.
    std::vector<uint8_t> mask;
    // Indexed depths: 1 to 2^bitCount colours. Each pixel is written as the
    // index of the first entry with its red, green and blue. The written table
    // always has 2^bitCount entries, the unused ones black.
    std::vector<ColorValue> palette;
};

// Packs `source` into a DIB in the layout above (colours-used 2, 16 or 256
// for indexed depths, 0 otherwise; image size = XOR bytes). Returns false,
// with `out` empty, when a size or depth is out of range, a vector has the
// wrong length, a palette is empty or too long, a pixel's colour is not in
// the palette, or memory runs out.
bool buildPackedDib(const DibPixels& source, std::vector<uint8_t>& out);

}  // namespace easelry
