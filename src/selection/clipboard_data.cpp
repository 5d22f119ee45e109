// The clipboard's data: the "IK98Clip" and "PXDClip" blocks, the plain bitmap's colours, the fitting and resizing
// of pasted content and its colours in the current image (selection/, above the editor and the palette).
#include "selection/clipboard_data.h"

#include <algorithm>
#include <utility>

#include "base/little_endian.h"
#include "workspace/convert.h"

namespace easelry {
namespace {

// Turns floating pixels into clipboard bytes and colours, and clipboard content back into floating
// pixels. When copying, the two encoders and plainBitmapColors each read the same block along with
// the image it was lifted from. When pasting, decodeIk98Clip checks the bytes and fills a
// ClipContent, fitClipSize gives the size at which it fits, resizeClip samples it to that size and
// pasteBlockOf converts its colours; a plain bitmap takes the path through resizeColors and
// pasteBlockOfColors. No state is kept between calls, and decoding, resizing and pasting answer
// unusable content with false or an empty block, which callers have to check for.
constexpr size_t kIk98HeaderSize = 20;
constexpr size_t kEntrySize = 12;
constexpr size_t kPxdHeaderSize = 16;
constexpr size_t kPxdPointSize = 8;
constexpr uint32_t kAlphaMask = 0xFF000000u;
constexpr uint32_t kColorMask = 0x00FFFFFFu;
// Windows XP pixels at or below this alpha count as clear where the target
// has only a mask.
constexpr uint32_t kHalfAlpha = 127;

uint32_t alphaOf(uint32_t value) { return value >> 24; }

// Whether the block holds exactly width x height pixels, with sides that
// are at least 1.
bool consistent(const FloatingBlock& block) {
    // The product is formed in 64 bits so that large sides cannot wrap round to a matching count.
    // A block that passes has at least one pixel, which is what lets encodeIk98Clip call front().
    return block.width >= 1 && block.height >= 1 &&
           uint64_t(block.width) * uint64_t(block.height) == uint64_t(block.pixels.size());
}

// The colour table of a record as colours: as many entries as its format
// has (none for True Color and Windows XP), black while no image is built.
std::vector<ColorValue> tableOf(const ImageFormat& image) {
    // An empty table is how the rest of this code recognises a format that stores colours directly
    // in its pixel values.
    std::vector<ColorValue> table(image.colorTableEntries(), kBlack);
    for (uint32_t i = 0; i < table.size(); ++i) table[i] = image.tableColor(i);
    return table;
}

// Entry `value` of a table; black for an index the table does not hold.
ColorValue tableColorAt(const std::vector<ColorValue>& table, uint32_t value) {
    return value < table.size() ? table[value] & kColorMask : kBlack;
}

uint32_t nearestIn(const std::vector<ColorValue>& table, ColorValue c) {
    // Index 0 stands in when there is no table to search.
    return table.empty() ? 0 : nearestIndexIn(table.data(), table.size(), c);
}

bool knownClipFormat(uint32_t code) {
    return code == uint32_t(Monochrome) || code == uint32_t(Color16) || code == uint32_t(Color256) ||
           code == uint32_t(TrueColor) || code == uint32_t(WindowsXP);
}

// Nearest-pixel sampling: the source pixel for each target pixel, row by row.
std::vector<size_t> samplePositions(int32_t width, int32_t height, int32_t newWidth, int32_t newHeight) {
    std::vector<size_t> at;
    // Both new sides must be at least 1, since they are divisors below; the callers make sure of
    // it through resizable().
    at.reserve(size_t(newWidth) * size_t(newHeight));
    for (int32_t y = 0; y < newHeight; ++y) {
        // Multiplying before dividing keeps the fraction: going from 2 rows to 3, rows 0, 1 and 2
        // take source rows 0, 0 and 1. As y stays below newHeight, the result stays below height.
        const uint64_t sy = uint64_t(y) * uint64_t(height) / uint64_t(newHeight);
        for (int32_t x = 0; x < newWidth; ++x) {
            const uint64_t sx = uint64_t(x) * uint64_t(width) / uint64_t(newWidth);
            at.push_back(size_t(sy * uint64_t(width) + sx));
        }
    }
    return at;
}

bool resizable(int32_t newWidth, int32_t newHeight) {
    // The upper limit also bounds the memory that samplePositions reserves.
    return newWidth >= 1 && newHeight >= 1 && newWidth <= kMaxImageSide && newHeight <= kMaxImageSide;
}

// numerator / divisor, rounded up when the remainder is at least half the
// divisor (the half itself truncated) or truncated; at least 1.
int32_t scaledSide(uint64_t numerator, uint64_t divisor, bool rounded) {
    uint64_t q = numerator / divisor;
    // With 20 / 7 the quotient is 2 and the remainder 6 reaches 7 / 2 = 3, so the result is 3, or
    // 2 when truncating. The rounding relies on a divisor above 1, as half of 1 truncates to 0 and
    // every remainder would reach it; fitClipSize meets this because it only scales content that
    // exceeds the image.
    if (rounded && numerator % divisor >= divisor / 2) ++q;
    return int32_t(std::max<uint64_t>(q, 1));
}

}  // namespace

std::vector<uint8_t> encodeIk98Clip(const FloatingBlock& block, const ImageFormat& source) {
    std::vector<uint8_t> out;
    if (!consistent(block)) return out;
    const std::vector<ColorValue> table = tableOf(source);
    const size_t count = block.pixels.size();
    // A 2 x 2 block from a 16-colour image takes 20 + 64 + 48 = 132 bytes. Filling with zeros
    // first matters, because the padding bytes of table and pixel entries are not written later.
    out.assign(kIk98HeaderSize + 4 * table.size() + kEntrySize * count, 0);
    uint8_t* p = out.data();
    le::put32(p + 0, uint32_t(count));
    le::put32(p + 4, uint32_t(block.width));
    le::put32(p + 8, uint32_t(block.height));
    le::put32(p + 12, uint32_t(source.colorFormat));
    le::put32(p + 16, uint32_t(table.size()));
    p += kIk98HeaderSize;
    for (ColorValue c : table) {
        // Red sits in the low byte of a ColorValue, so the bytes go out from the top down:
        // 0x00FF8040 is stored as FF 80 40 00.
        p[0] = uint8_t(c >> 16);
        p[1] = uint8_t(c >> 8);
        p[2] = uint8_t(c);
        p += 4;
    }
    const FloatingPixel& first = block.pixels.front();
    for (const FloatingPixel& px : block.pixels) {
        // Only the low byte of the offset is kept, so a pixel 300 columns from the first is stored
        // as 44.
        p[0] = uint8_t((px.x - first.x) & 0xFF);
        p[1] = uint8_t((px.y - first.y) & 0xFF);
        le::put32(p + 4, px.value);
        p[8] = px.mask ? 1 : 0;
        p += kEntrySize;
    }
    return out;
}

bool decodeIk98Clip(const uint8_t* data, size_t size, ClipContent& out) {
    // The whole header must be present before any of its fields is read.
    if (data == nullptr || uint64_t(size) < kIk98HeaderSize) return false;
    const uint32_t count = le::get32(data + 0);
    const uint32_t width = le::get32(data + 4);
    const uint32_t height = le::get32(data + 8);
    const uint32_t format = le::get32(data + 12);
    const uint32_t n = le::get32(data + 16);
    // The entry count has to be the one the format implies, so n cannot be an arbitrary number
    // when the table is reserved below.
    if (!knownClipFormat(format) || n != colorTableEntriesOf(int32_t(format))) return false;
    if (width < 1 || height < 1 || width > uint32_t(kClipMaxSide) || height > uint32_t(kClipMaxSide)) return false;
    // With both sides limited to 256, this equality also keeps count at 65536 or less before the
    // pixels are allocated.
    if (uint64_t(width) * uint64_t(height) != uint64_t(count)) return false;
    // A block longer than needed is accepted and its extra bytes are ignored; a shorter one is
    // refused here, so the loops below need no bounds checks of their own.
    if (kIk98HeaderSize + 4 * uint64_t(n) + kEntrySize * uint64_t(count) > uint64_t(size)) return false;

    // Everything is read into a local and moved to `out` at the very end, because a bad pixel can
    // still be found halfway through.
    ClipContent content;
    content.colorFormat = int32_t(format);
    const uint8_t* p = data + kIk98HeaderSize;
    content.table.reserve(n);
    for (uint32_t i = 0; i < n; ++i, p += 4) content.table.push_back(rgb(p[2], p[1], p[0]));
    content.block.width = int32_t(width);
    content.block.height = int32_t(height);
    content.block.pixels.resize(count);
    for (uint32_t i = 0; i < count; ++i, p += kEntrySize) {
        const uint32_t value = le::get32(p + 4);
        const uint8_t mask = p[8];
        // Without a table the value is a colour and any 32 bits are allowed.
        if ((n != 0 && value >= n) || mask > 1) return false;
        FloatingPixel& px = content.block.pixels[i];
        px.x = int32_t(i % width);
        px.y = int32_t(i / width);
        px.value = value;
        px.mask = mask == 1;
    }
    out = std::move(content);
    return true;
}

std::vector<uint8_t> encodePxdClip(const FloatingBlock& block, const ImageFormat& image) {
    const size_t count = block.pixels.size();
    // Space is reserved at 12 bytes a pixel while each point fills 8. For 2 pixels that is 40
    // bytes, with the points ending at 32 and the last 8 left zero.
    std::vector<uint8_t> out(kPxdHeaderSize + kEntrySize * count, 0);
    uint8_t* p = out.data();
    le::put32(p + 0, uint32_t(kPxdHeaderSize));
    le::put32(p + 4, uint32_t(image.width));
    le::put32(p + 8, uint32_t(image.height));
    le::put32(p + 12, uint32_t(count));
    p += kPxdHeaderSize;
    const bool xp = image.colorFormat == WindowsXP;
    for (const FloatingPixel& px : block.pixels) {
        uint32_t value = px.value;
        // Outside Windows XP the alpha byte tells the two cases apart: 0x00123456 becomes
        // 0xFF123456, while a masked pixel becomes 0.
        if (!xp) value = px.mask ? 0 : (value & kColorMask) | kAlphaMask;
        le::put16(p + 0, uint16_t(px.x));
        le::put16(p + 2, uint16_t(px.y));
        le::put32(p + 4, value);
        p += kPxdPointSize;
    }
    return out;
}

std::vector<ColorValue> plainBitmapColors(const FloatingBlock& block, const ImageFormat& image, const Ink& colorB) {
    const bool indexed = isIndexedFormat(image.colorFormat);
    const std::vector<ColorValue> table = tableOf(image);
    auto colorOf = [&](uint32_t value) {
        return indexed ? tableColorAt(table, value) : ColorValue(value & kColorMask);
    };
    // Color B goes through the same lookup as the pixels, because in an indexed image its value is
    // an index too.
    const ColorValue background = colorOf(colorB.pixelValue);
    std::vector<ColorValue> colors;
    colors.reserve(block.pixels.size());
    for (const FloatingPixel& px : block.pixels) colors.push_back(px.mask ? background : colorOf(px.value));
    return colors;
}

bool clipNeedsShrinking(int32_t width, int32_t height, int32_t imageWidth, int32_t imageHeight) {
    return width > imageWidth || height > imageHeight;
}

ClipSize fitClipSize(int32_t width, int32_t height, int32_t imageWidth, int32_t imageHeight, bool rounded) {
    // Sides below 1 are handed back unchanged, which also keeps zero from becoming a divisor
    // below.
    if (!clipNeedsShrinking(width, height, imageWidth, imageHeight) || width < 1 || height < 1 ||
        imageWidth < 1 || imageHeight < 1)
        return {width, height};
    const uint64_t w = uint64_t(width), h = uint64_t(height);
    const uint64_t iw = uint64_t(imageWidth), ih = uint64_t(imageHeight);
    // imageWidth / width against imageHeight / height, cross-multiplied.
    if (iw * h <= ih * w) return {imageWidth, scaledSide(iw * h, w, rounded)};
    return {scaledSide(ih * w, h, rounded), imageHeight};
}

ClipContent resizeClip(const ClipContent& content, int32_t width, int32_t height) {
    ClipContent out;
    out.colorFormat = content.colorFormat;
    out.table = content.table;
    // On failure the format and table are still filled in, so callers must look at the block to
    // notice it.
    if (!consistent(content.block) || !resizable(width, height)) return out;
    const std::vector<size_t> at = samplePositions(content.block.width, content.block.height, width, height);
    out.block.width = width;
    out.block.height = height;
    out.block.pixels.resize(at.size());
    for (size_t i = 0; i < at.size(); ++i) {
        FloatingPixel& px = out.block.pixels[i];
        // consistent() has shown that the pixel list matches the block's sides, so each sampled
        // position is a valid index.
        const FloatingPixel& from = content.block.pixels[at[i]];
        px.x = int32_t(i % size_t(width));
        px.y = int32_t(i / size_t(width));
        px.value = from.value;
        px.mask = from.mask;
    }
    return out;
}

std::vector<ColorValue> resizeColors(const std::vector<ColorValue>& colors, int32_t width, int32_t height,
                                     int32_t newWidth, int32_t newHeight) {
    std::vector<ColorValue> out;
    if (width < 1 || height < 1 || uint64_t(width) * uint64_t(height) != uint64_t(colors.size()) ||
        !resizable(newWidth, newHeight))
        return out;
    const std::vector<size_t> at = samplePositions(width, height, newWidth, newHeight);
    out.reserve(at.size());
    for (size_t i : at) out.push_back(colors[i]);
    return out;
}

FloatingBlock pasteBlockOf(const ClipContent& content, const ImageFormat& target, int32_t dx, int32_t dy) {
    FloatingBlock out;
    if (!consistent(content.block)) return out;
    const std::vector<ColorValue> targetTable = tableOf(target);
    const bool fromXp = content.colorFormat == WindowsXP;
    const bool fromTable = !content.table.empty();
    const bool intoIndexed = isIndexedFormat(target.colorFormat);
    const bool intoXp = target.colorFormat == WindowsXP;
    // Two empty tables count as the same, so between True Color and Windows XP only the alpha
    // rules further down apply. For equal tables, keeping the indexes also preserves which of two
    // identically coloured entries a pixel used, where a search would settle on one of them.
    const bool sameTable = content.table.size() == targetTable.size() &&
                           std::equal(content.table.begin(), content.table.end(), targetTable.begin(),
                                      [](ColorValue a, ColorValue b) { return (a & kColorMask) == (b & kColorMask); });
    // Indexed values the colours come to, once per source entry.
    std::vector<uint32_t> mapped;
    // Searching once per table entry instead of once per pixel limits the work to 256 searches for
    // content that decodeIk98Clip has read.
    if (!sameTable && intoIndexed && fromTable) {
        mapped.reserve(content.table.size());
        for (ColorValue c : content.table) mapped.push_back(nearestIn(targetTable, c & kColorMask));
    }

    out.width = content.block.width;
    out.height = content.block.height;
    out.pixels.reserve(content.block.pixels.size());
    for (const FloatingPixel& from : content.block.pixels) {
        FloatingPixel px;
        px.x = from.x + dx;
        px.y = from.y + dy;
        uint32_t value = from.value;
        bool mask = from.mask;
        if (!sameTable) {
            if (intoIndexed) {
                if (fromTable) {
                    // An index beyond the source table is treated as black, as tableColorAt does.
                    value = value < mapped.size() ? mapped[value] : nearestIn(targetTable, kBlack);
                } else {
                    ColorValue c = value & kColorMask;
                    if (fromXp) {
                        mask = alphaOf(value) < kHalfAlpha;
                        if (mask) c = kBlack;
                    }
                    value = nearestIn(targetTable, c);
                }
            } else if (fromTable) {
                value = tableColorAt(content.table, value);
            }
        }
        // Colours are settled by now, and what remains is to make alpha and mask agree in the
        // target. For Windows XP the mask is derived from the final alpha, so a mask that came
        // with the content cannot contradict it.
        if (intoXp) {
            if (!fromXp) value = (value & kColorMask) | (mask ? 0 : kAlphaMask);
            mask = alphaOf(value) == 0;
        } else if (!intoIndexed) {
            // True Color has no alpha to keep, so partial transparency is cut to either clear or
            // opaque: 0x40112233 becomes value 0 with mask 1, and 0xC0112233 becomes 0x00112233
            // with mask 0.
            if (fromXp && alphaOf(value) <= kHalfAlpha) {
                value = 0;
                mask = true;
            } else {
                if (fromXp) mask = false;
                value &= kColorMask;
            }
        }
        px.value = value;
        px.mask = mask;
        out.pixels.push_back(px);
    }
    return out;
}

FloatingBlock pasteBlockOfColors(const std::vector<ColorValue>& colors, int32_t width, int32_t height,
                                 const ImageFormat& target, int32_t dx, int32_t dy) {
    FloatingBlock out;
    if (width < 1 || height < 1 || uint64_t(width) * uint64_t(height) != uint64_t(colors.size())) return out;
    const std::vector<ColorValue> table = tableOf(target);
    const bool indexed = isIndexedFormat(target.colorFormat);
    const bool xp = target.colorFormat == WindowsXP;
    out.width = width;
    out.height = height;
    out.pixels.reserve(colors.size());
    for (size_t i = 0; i < colors.size(); ++i) {
        const ColorValue c = colors[i] & kColorMask;
        FloatingPixel px;
        px.x = int32_t(i % size_t(width)) + dx;
        px.y = int32_t(i / size_t(width)) + dy;
        // The mask keeps its default of false, since a plain bitmap has no clear pixels to pass
        // on.
        px.value = indexed ? nearestIn(table, c) : xp ? c | kAlphaMask : c;
        out.pixels.push_back(px);
    }
    return out;
}

}  // namespace easelry
