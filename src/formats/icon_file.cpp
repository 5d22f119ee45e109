// The bytes of icon and cursor files: directory, image blocks and packed bitmaps (formats/, above the model).
#include "formats/icon_file.h"

#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

#include "formats/png_file.h"
#include "workspace/convert.h"

namespace easelry {
namespace {

// Put together from single bytes, so `p` needs no alignment and the result does not depend on the
// machine's byte order: 0x20 0x01 gives 0x0120. The length is not checked here; the caller must
// know that the bytes are there.
uint16_t getLe16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t getLe32(const uint8_t* p) {
    // Each byte is widened before its shift. As a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void putLe16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void putLe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Rows of XOR and AND bits are padded to whole 32-bit words.
uint64_t rowStride(uint64_t bitsPerPixel, uint64_t width) { return (bitsPerPixel * width + 31) / 32 * 4; }

// The depths whose pixels are indices into a colour table. 24 and 32 bits hold the colour itself,
// and 16 bits is not accepted at all.
bool isIndexedDepth(uint32_t bits) { return bits == 1 || bits == 4 || bits == 8; }
bool isKnownDepth(uint32_t bits) { return isIndexedDepth(bits) || bits == 24 || bits == 32; }

// Header field offsets.
constexpr size_t kHdrWidth = 4;
// Means two things: in a block inside an icon file it counts colour part and mask together, in a
// packed DIB on its own it is the picture's height. classifyIconImage halves it, encodeIconFile
// doubles it.
constexpr size_t kHdrHeight = 8;
constexpr size_t kHdrPlanes = 12;
constexpr size_t kHdrBitCount = 14;
constexpr size_t kHdrCompression = 16;
constexpr size_t kHdrSizeImage = 20;
constexpr size_t kHdrClrUsed = 32;

// Resizes without letting an exhausted heap escape as an exception.
bool tryResize(std::vector<uint8_t>& v, size_t n) {
    try {
        // assign, not resize, so that all bytes are zero whatever the vector held before. The
        // writers below lean on this: header fields, table entries and mask bits they do not set
        // must read as 0.
        v.assign(n, 0);
    } catch (const std::bad_alloc&) {
        v.clear();
        return false;
    } catch (const std::length_error&) {
        // A size beyond what a vector can ever hold arrives as length_error, not bad_alloc. Both
        // leave the vector empty.
        v.clear();
        return false;
    }
    return true;
}

}  // namespace

namespace {

// Measures a packed DIB whose header lies at `h`, taking `height` as the
// picture's height, with `available` bytes held from the header on.
bool measureAt(const uint8_t* h, int32_t height, int32_t maxSide, uint64_t available, PackedDibLayout& layout) {
    // The caller must already have checked that a whole header is held; `available` is compared
    // only at the end, against the complete picture.
    if (getLe32(h) != kBitmapInfoHeaderSize) return false;
    const int32_t width = int32_t(getLe32(h + kHdrWidth));
    // Signed, so a negative height (a top-down bitmap) is refused here. Bounding both sides first
    // also keeps the 64-bit products below from overflowing.
    if (width < 1 || width > maxSide || height < 1 || height > maxSide) return false;
    if (getLe16(h + kHdrPlanes) != 1) return false;
    const uint32_t bits = getLe16(h + kHdrBitCount);
    if (!isKnownDepth(bits)) return false;
    if (getLe32(h + kHdrCompression) != 0) return false;

    // A count of 0 stands for the full table of an indexed depth, 16 entries at 4 bits, and for no
    // table at 24 or 32 bits.
    uint32_t entries = getLe32(h + kHdrClrUsed);
    if (entries == 0) entries = isIndexedDepth(bits) ? (1u << bits) : 0;
    // A direct-colour bitmap may still carry a table of up to 256 entries. It is not used for the
    // pixels, but it moves the colour bits further back, so it has to be counted.
    const uint32_t maxEntries = isIndexedDepth(bits) ? (1u << bits) : 256u;
    if (entries > maxEntries) return false;

    PackedDibLayout l;
    l.width = width;
    l.height = height;
    l.bitCount = uint16_t(bits);
    l.colorEntries = entries;
    l.colorTableOffset = kBitmapInfoHeaderSize;
    // Header, table, colour bits and mask follow each other without gaps. For 32 x 32 at 4 bits: a
    // table of 64 bytes, 32 colour rows of 16 bytes (512) and 32 mask rows of 4 bytes (128), so
    // 704 bytes after the header.
    l.xorOffset = l.colorTableOffset + 4ull * entries;
    l.xorSize = rowStride(bits, uint64_t(width)) * uint64_t(height);
    l.andOffset = l.xorOffset + l.xorSize;
    l.andStride = rowStride(1, uint64_t(width));
    l.andSize = l.andStride * uint64_t(height);
    l.totalSize = l.andOffset + l.andSize;
    // Bytes beyond totalSize are tolerated. `layout` is written only on success, so after a
    // failure it keeps what the caller put there.
    if (l.totalSize > available) return false;
    layout = l;
    return true;
}

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

}  // namespace

// Takes the stored height as the picture's own, without halving. A block straight from an icon
// file belongs in classifyIconImage instead, or it would be measured at double height.
bool measurePackedDib(std::span<const uint8_t> dib, PackedDibLayout& layout) {
    layout = PackedDibLayout{};
    if (dib.size() < kBitmapInfoHeaderSize) return false;
    const int32_t height = int32_t(getLe32(dib.data() + kHdrHeight));
    return measureAt(dib.data(), height, kMaxDibSide, uint64_t(dib.size()), layout);
}

// Fills a local directory and moves it to `out` at the very end, so any status but Ok leaves `out`
// empty, even when only the last entry is bad.
IconDirectoryStatus readIconDirectory(std::span<const uint8_t> file, IconDirectory& out) {
    out = IconDirectory{};
    if (file.size() < kIconFileMinSize) return IconDirectoryStatus::TooShort;
    const uint8_t* p = file.data();
    const uint16_t type = getLe16(p + 2);
    if (getLe16(p) != 0 || (type != kIconFileType && type != kCursorFileType))
        return IconDirectoryStatus::NotIconFile;
    const uint16_t count = getLe16(p + 4);
    if (count == 0) return IconDirectoryStatus::NoEntries;
    const uint64_t held = uint64_t(file.size());
    // Must come before the entries are allocated and read: the count is the file's own claim.
    // Three entries need 6 + 3 * 16 = 54 bytes.
    if (kIconFileHeaderSize + kIconDirEntrySize * uint64_t(count) > held) return IconDirectoryStatus::Truncated;

    IconDirectory dir;
    dir.type = type;
    try {
        dir.entries.resize(count);
    } catch (const std::bad_alloc&) {
        // Running out of memory is answered with Truncated as well.
        return IconDirectoryStatus::Truncated;
    }
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = p + kIconFileHeaderSize + kIconDirEntrySize * i;
        IconDirEntry& d = dir.entries[i];
        // The bytes are kept as stored. A side of 0 stands for 256, which does not fit in a byte.
        d.width = e[0];
        d.height = e[1];
        d.colorCount = e[2];
        d.reserved = e[3];
        // In a cursor file these two words are the hot spot's x and y rather than planes and bit
        // count; compare encodeIconFile.
        d.planes = getLe16(e + 4);
        d.bitCount = getLe16(e + 6);
        d.bytesInResource = getLe32(e + 8);
        d.imageOffset = getLe32(e + 12);
        // Added in 64 bits, because a 32-bit sum could wrap and pass: offset 0xFFFFFFF0 with 0x20
        // bytes would come out as 0x10.
        if (uint64_t(d.imageOffset) + uint64_t(d.bytesInResource) > held) return IconDirectoryStatus::Truncated;
    }
    out = std::move(dir);
    return IconDirectoryStatus::Ok;
}

// Lets classifyIconImage decide first. Only for a block it calls Unsupported are the header fields
// looked at again, to tell which reason applies.
IconImageProblem iconImageProblem(std::span<const uint8_t> block) {
    PackedDibLayout l;
    const IconImageKind kind = classifyIconImage(block, l);
    if (kind == IconImageKind::Dib || kind == IconImageKind::DibWithoutMask) return IconImageProblem::None;
    if (kind == IconImageKind::Png) {
        std::vector<uint8_t> dib;
        bool outOfMemory = false;
        // The signature says nothing about the rest of the data, so the PNG is decoded in full;
        // the bitmap is dropped and only the verdict is kept.
        return packedDibFromPng(block, dib, outOfMemory);
    }
    if (block.size() < kBitmapInfoHeaderSize) return IconImageProblem::Damaged;
    const uint8_t* h = block.data();
    const uint32_t bits = getLe16(h + kHdrBitCount);
    // Tested before the sides, so an unknown depth or a compressed bitmap is reported as such even
    // when it is also too large.
    if (getLe32(h) != kBitmapInfoHeaderSize || getLe16(h + kHdrPlanes) != 1 || !isKnownDepth(bits) ||
        getLe32(h + kHdrCompression) != 0)
        return IconImageProblem::UnsupportedKind;
    const int64_t width = int32_t(getLe32(h + kHdrWidth)), stacked = int32_t(getLe32(h + kHdrHeight));
    // The height is compared with twice the limit because it still includes the mask. What passes
    // here, such as an odd or negative height or missing bytes, ends as Damaged.
    if (width > kMaxIconSide || stacked > 2 * int64_t(kMaxIconSide)) return IconImageProblem::TooLarge;
    return IconImageProblem::Damaged;
}

// Checks a file from its first bytes, in rounds. Ok with `wanted` above 0 asks for another call
// with that many bytes from the start; Ok with 0 means the directory holds good. A file of three
// entries, starting from an empty head, asks for 6 bytes, then for 54, then for nothing.
IconDirectoryStatus checkIconFileStart(std::span<const uint8_t> head, uint64_t fileSize, uint64_t& wanted) {
    wanted = 0;
    if (fileSize < kIconFileMinSize) return IconDirectoryStatus::TooShort;
    if (head.size() < kIconFileHeaderSize) {
        wanted = kIconFileHeaderSize;
        return IconDirectoryStatus::Ok;
    }
    const uint8_t* p = head.data();
    const uint16_t type = getLe16(p + 2);
    if (getLe16(p) != 0 || (type != kIconFileType && type != kCursorFileType)) return IconDirectoryStatus::NotIconFile;
    const uint16_t count = getLe16(p + 4);
    if (count == 0) return IconDirectoryStatus::NoEntries;
    const uint64_t directory = kIconFileHeaderSize + kIconDirEntrySize * uint64_t(count);
    // Compared with the file's size before the bytes are asked for, so a directory longer than the
    // file is refused and not requested.
    if (directory > fileSize) return IconDirectoryStatus::Truncated;
    if (head.size() < directory) {
        wanted = directory;
        return IconDirectoryStatus::Ok;
    }
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = p + kIconFileHeaderSize + kIconDirEntrySize * i;
        // The same range test as in readIconDirectory, but against the size of the file, so the
        // image blocks themselves need not be in memory.
        if (uint64_t(getLe32(e + 12)) + uint64_t(getLe32(e + 8)) > fileSize) return IconDirectoryStatus::Truncated;
    }
    return IconDirectoryStatus::Ok;
}

bool startsWithPngSignature(std::span<const uint8_t> block) {
    return block.size() >= sizeof kPngSignature && std::memcmp(block.data(), kPngSignature, sizeof kPngSignature) == 0;
}

// `layout` is filled only for Dib and DibWithoutMask; for Png and Unsupported it stays at its
// defaults.
IconImageKind classifyIconImage(std::span<const uint8_t> block, PackedDibLayout& layout) {
    layout = PackedDibLayout{};
    if (startsWithPngSignature(block)) return IconImageKind::Png;
    if (block.size() < kBitmapInfoHeaderSize) return IconImageKind::Unsupported;
    // The stored height counts the colour part and the mask: it must be even
    // and is halved before anything is measured.
    const int32_t stacked = int32_t(getLe32(block.data() + kHdrHeight));
    // Below 2 also covers zero and negative heights. A 32-row icon stores 64 here.
    if (stacked < 2 || stacked % 2 != 0) return IconImageKind::Unsupported;
    if (measureAt(block.data(), stacked / 2, kMaxIconSide, uint64_t(block.size()), layout))
        return IconImageKind::Dib;
    // Measured as if the whole block were there, a 32-bit image may still
    // hold all its colour bits.
    PackedDibLayout whole;
    // The largest possible length switches off the size test in measureAt, and the second
    // condition then asks only that the colour bits are complete. At 32 x 32 that is 4096 bytes of
    // colour, with all or part of the 128 mask bytes missing.
    if (measureAt(block.data(), stacked / 2, kMaxIconSide, std::numeric_limits<uint64_t>::max(), whole) && whole.bitCount == 32 &&
        whole.andOffset <= uint64_t(block.size())) {
        // andSize and totalSize still count the full mask, so they can reach past the end of the
        // block. Whoever gets DibWithoutMask must not read the mask from it.
        layout = whole;
        return IconImageKind::DibWithoutMask;
    }
    return IconImageKind::Unsupported;
}

// Builds a 32-bit packed DIB with the plain, not doubled, height, as measurePackedDib expects.
// `dib` is empty unless None is returned; lack of memory returns Damaged with `outOfMemory` set,
// which tells it from a broken PNG.
IconImageProblem packedDibFromPng(std::span<const uint8_t> block, std::vector<uint8_t>& dib, bool& outOfMemory) {
    dib.clear();
    outOfMemory = false;
    Picture picture;
    switch (decodePng(block, picture, kMaxIconSide)) {
        case PngStatus::Ok: break;
        case PngStatus::TooLarge: return IconImageProblem::TooLarge;
        case PngStatus::OutOfMemory: outOfMemory = true; return IconImageProblem::Damaged;
        default: return IconImageProblem::Damaged;
    }
    const int32_t w = picture.width, h = picture.height;
    const uint64_t xorSize = 4 * uint64_t(w) * uint64_t(h);
    const uint64_t andStride = rowStride(1, uint64_t(w));
    // The zero fill also supplies the fields not set below: compression 0 (uncompressed) and no
    // colour table.
    if (!tryResize(dib, size_t(kBitmapInfoHeaderSize + xorSize + andStride * uint64_t(h)))) {
        outOfMemory = true;
        return IconImageProblem::Damaged;
    }
    uint8_t* hdr = dib.data();
    putLe32(hdr, kBitmapInfoHeaderSize);
    putLe32(hdr + kHdrWidth, uint32_t(w));
    putLe32(hdr + kHdrHeight, uint32_t(h));
    putLe16(hdr + kHdrPlanes, 1);
    putLe16(hdr + kHdrBitCount, 32);
    putLe32(hdr + kHdrSizeImage, uint32_t(xorSize));
    // Both pictures run bottom-up; a 24-bit one is padded, and opaque.
    uint8_t* xorBits = hdr + kBitmapInfoHeaderSize;
    const uint32_t stride = picture.stride();
    for (int32_t row = 0; row < h; ++row) {
        const uint8_t* src = picture.bits.data() + size_t(row) * stride;
        // Rows of four bytes per pixel are whole 32-bit words already, so the target needs no
        // padding, while the source advances by its own stride.
        uint8_t* dst = xorBits + 4 * size_t(w) * size_t(row);
        if (picture.bitCount == 32) {
            std::memcpy(dst, src, 4 * size_t(w));
            continue;
        }
        for (int32_t x = 0; x < w; ++x) {
            dst[4 * x] = src[3 * x];
            dst[4 * x + 1] = src[3 * x + 1];
            dst[4 * x + 2] = src[3 * x + 2];
            dst[4 * x + 3] = 0xFF;
        }
    }
    // Has to follow the loop, since the mask is derived from the alpha bytes written there,
    // including the 0xFF given to 24-bit pixels.
    maskFromAlpha(xorBits, size_t(xorSize), xorBits + xorSize, size_t(andStride * uint64_t(h)), w, h,
                  AlphaMaskMode::ZeroIsTransparent);
    return IconImageProblem::None;
}

// Works in two passes: the first measures every image and sums the file size, the second writes.
// All refusals fall in the first pass, so `out` is either empty or a complete file.
bool encodeIconFile(int resourceType, const std::vector<IconImageRef>& images,
                    std::vector<uint8_t>& out) {
    out.clear();
    if (resourceType != kIconFileType && resourceType != kCursorFileType) return false;
    // The directory stores the number of images in 16 bits.
    if (images.empty() || images.size() > 0xFFFF) return false;

    // A PNG image's layout gives its size from IHDR and its whole block as totalSize.
    std::vector<PackedDibLayout> layouts(images.size());
    uint64_t fileSize = kIconFileHeaderSize + kIconDirEntrySize * uint64_t(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // When a reference has both a PNG and a DIB, the PNG is the one written.
        if (!images[i].png.empty()) {
            PngHeader h;
            if (readPngHeader(images[i].png, h) != PngStatus::Ok || h.width > uint32_t(kMaxDibSide) ||
                h.height > uint32_t(kMaxDibSide))
                return false;
            layouts[i].width = int32_t(h.width);
            layouts[i].height = int32_t(h.height);
            layouts[i].totalSize = images[i].png.size();
        } else if (!measurePackedDib(images[i].dib, layouts[i])) {
            return false;
        }
        fileSize += layouts[i].totalSize;
        // Offsets and sizes are 32-bit fields in the directory. Testing after each image keeps the
        // running sum small as well.
        if (fileSize > 0xFFFFFFFFull) return false;
    }
    if (!tryResize(out, size_t(fileSize))) return false;

    uint8_t* file = out.data();
    putLe16(file + 0, 0);
    putLe16(file + 2, uint16_t(resourceType));
    putLe16(file + 4, uint16_t(images.size()));

    // The first block lies directly behind the directory, at 6 + 2 * 16 = 38 for two images, and
    // each further one where the block before it ends.
    uint64_t offset = kIconFileHeaderSize + kIconDirEntrySize * uint64_t(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const PackedDibLayout& l = layouts[i];
        const uint8_t* src = images[i].dib.data();
        uint8_t* entry = file + kIconFileHeaderSize + kIconDirEntrySize * i;
        if (!images[i].png.empty()) {
            // One byte cannot hold 256, so that side, and any larger one, is written as 0.
            entry[0] = l.width >= 256 ? 0 : uint8_t(l.width);
            entry[1] = l.height >= 256 ? 0 : uint8_t(l.height);
            entry[2] = 0;
            entry[3] = 0;
            const bool cursor = resourceType == kCursorFileType;
            // A cursor stores its hot spot in these two words. An icon gets 1 plane and 32 bits,
            // whatever depth the PNG itself has.
            putLe16(entry + 4, cursor ? images[i].hotSpotX : uint16_t(1));
            putLe16(entry + 6, cursor ? images[i].hotSpotY : uint16_t(32));
            putLe32(entry + 8, uint32_t(l.totalSize));
            putLe32(entry + 12, uint32_t(offset));
            std::memcpy(file + offset, images[i].png.data(), images[i].png.size());
            offset += l.totalSize;
            continue;
        }

        // 8-bit images also get 0, as 256 does not fit in the byte. The value further decides
        // below whether an icon entry states its planes and depth (0) or leaves both at zero (2 or
        // 16).
        const uint8_t colorCount = l.bitCount == 1 ? 2 : l.bitCount == 4 ? 16 : 0;
        entry[0] = l.width >= 256 ? 0 : uint8_t(l.width);
        entry[1] = l.height >= 256 ? 0 : uint8_t(l.height);
        entry[2] = colorCount;
        entry[3] = 0;
        if (resourceType == kCursorFileType) {
            putLe16(entry + 4, images[i].hotSpotX);
            putLe16(entry + 6, images[i].hotSpotY);
        } else if (colorCount == 0) {
            putLe16(entry + 4, getLe16(src + kHdrPlanes));
            putLe16(entry + 6, l.bitCount);
        } else {
            putLe16(entry + 4, 0);
            putLe16(entry + 6, 0);
        }
        putLe32(entry + 8, uint32_t(l.totalSize));
        putLe32(entry + 12, uint32_t(offset));

        // The written copy says the stacked height and the size of both parts.
        uint8_t* image = file + offset;
        // Copies just the measured bytes, so anything trailing in the caller's DIB stays out of
        // the file.
        std::memcpy(image, src, size_t(l.totalSize));
        // The source has the plain height, for example 32, and the file must say 64, or
        // classifyIconImage would halve it to 16 on reading.
        putLe32(image + kHdrHeight, uint32_t(l.height) * 2u);
        putLe32(image + kHdrSizeImage, uint32_t(l.xorSize + l.andSize));
        offset += l.totalSize;
    }
    return true;
}

// Takes pixels top row first, with red in the lowest byte of a colour, and turns out a bottom-up
// DIB with its mask. On any failure `out` is empty.
bool buildPackedDib(const DibPixels& source, std::vector<uint8_t>& out) {
    out.clear();
    const int32_t width = source.width;
    const int32_t height = source.height;
    // A zero or negative depth becomes 0, which isKnownDepth then refuses.
    const uint32_t bits = source.bitCount > 0 ? uint32_t(source.bitCount) : 0;
    if (width < 1 || width > kMaxDibSide || height < 1 || height > kMaxDibSide) return false;
    if (!isKnownDepth(bits)) return false;
    const uint64_t count = uint64_t(width) * uint64_t(height);
    if (source.pixels.size() != count) return false;
    // An empty mask means that no pixel is masked; otherwise there must be one value per pixel.
    if (!source.mask.empty() && source.mask.size() != count) return false;

    const bool indexed = isIndexedDepth(bits);
    const uint32_t entries = indexed ? (1u << bits) : 0;
    // The palette may be shorter than the table: the unused entries stay black, and pixels are
    // matched only against the colours given.
    if (indexed && (source.palette.empty() || source.palette.size() > entries)) return false;

    const uint64_t xorStride = rowStride(bits, uint64_t(width));
    const uint64_t xorSize = xorStride * uint64_t(height);
    const uint64_t andStride = rowStride(1, uint64_t(width));
    const uint64_t andSize = andStride * uint64_t(height);
    const uint64_t total = kBitmapInfoHeaderSize + 4ull * entries + xorSize + andSize;
    // The image size is stored in a 32-bit header field.
    if (xorSize > 0xFFFFFFFFull || total > 0xFFFFFFFFull) return false;
    if (!tryResize(out, size_t(total))) return false;

    uint8_t* h = out.data();
    putLe32(h, kBitmapInfoHeaderSize);
    putLe32(h + kHdrWidth, uint32_t(width));
    putLe32(h + kHdrHeight, uint32_t(height));
    putLe16(h + kHdrPlanes, 1);
    putLe16(h + kHdrBitCount, uint16_t(bits));
    putLe32(h + kHdrSizeImage, uint32_t(xorSize));
    putLe32(h + kHdrClrUsed, entries);

    // Direct depths take no colour table, whatever the caller passed.
    uint8_t* table = h + kBitmapInfoHeaderSize;
    for (size_t i = 0; indexed && i < source.palette.size(); ++i) {
        const ColorValue c = source.palette[i];
        // Table entries are stored blue, green, red, 0. Pure red, 0x0000FF, becomes 00 00 FF 00.
        table[4 * i + 0] = uint8_t(c >> 16);
        table[4 * i + 1] = uint8_t(c >> 8);
        table[4 * i + 2] = uint8_t(c);
    }

    uint8_t* xorBits = table + 4ull * entries;
    uint8_t* andBits = xorBits + xorSize;
    for (int32_t y = 0; y < height; ++y) {
        // DIB rows run bottom-up.
        uint8_t* xorRow = xorBits + xorStride * uint64_t(height - 1 - y);
        uint8_t* andRow = andBits + andStride * uint64_t(height - 1 - y);
        for (int32_t x = 0; x < width; ++x) {
            const size_t k = size_t(uint64_t(y) * uint64_t(width) + uint64_t(x));
            const uint32_t px = source.pixels[k];
            bool masked = !source.mask.empty() && source.mask[k] != 0;
            switch (bits) {
                case 32:
                    xorRow[4 * x + 0] = uint8_t(px >> 16);
                    xorRow[4 * x + 1] = uint8_t(px >> 8);
                    xorRow[4 * x + 2] = uint8_t(px);
                    xorRow[4 * x + 3] = uint8_t(px >> 24);
                    // At 32 bits alpha alone decides, and a mask passed by the caller is
                    // overridden: only alpha 0 sets the mask bit, so partly transparent pixels
                    // count as opaque there.
                    masked = (px >> 24) == 0;
                    break;
                case 24:
                    xorRow[3 * x + 0] = uint8_t(px >> 16);
                    xorRow[3 * x + 1] = uint8_t(px >> 8);
                    xorRow[3 * x + 2] = uint8_t(px);
                    break;
                default: {
                    const ColorValue rgbOnly = px & 0xFFFFFFu;
                    size_t index = 0;
                    // Compares the colour without its top byte. With duplicate palette colours the
                    // lowest index wins.
                    while (index < source.palette.size() && (source.palette[index] & 0xFFFFFFu) != rgbOnly)
                        ++index;
                    // No nearest colour is sought: a single pixel outside the palette, even a
                    // masked one, fails the whole picture.
                    if (index == source.palette.size()) {
                        out.clear();
                        return false;
                    }
                    const uint32_t bitPos = uint32_t(x) * bits;
                    // The leftmost pixel takes the highest bits of a byte. At 4 bits, x = 0 shifts
                    // by 4 and x = 1 by 0; at 1 bit, x = 3 shifts by 4. Pixels sharing a byte are
                    // ORed together, which needs the zeroed buffer.
                    const uint32_t shift = 8 - bits - (bitPos & 7);
                    xorRow[bitPos >> 3] |= uint8_t(index << shift);
                    break;
                }
            }
            // A set bit marks a masked pixel, again leftmost first: x = 10 sets 0x20 in byte 1.
            if (masked) andRow[x >> 3] |= uint8_t(0x80u >> (x & 7));
        }
    }
    return true;
}

}  // namespace easelry
