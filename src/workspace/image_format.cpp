// One image format: its packed image, layout, colour table and undo state (workspace/, the model).
#include "workspace/image_format.h"
#include "base/little_endian.h"

#include <algorithm>
#include <new>

namespace easelry {

namespace {

using le::get16;
using le::get32;
using le::put16;
using le::put32;

}  // namespace

// Fields are read one at a time at fixed offsets, so neither the host's byte order nor struct
// padding matters. Only the length is checked: the header's own size field, bit count and
// dimensions come back as found and are the caller's to judge. On false, `out` is untouched.
bool readBitmapInfoHeader(const uint8_t* data, size_t size, BitmapInfoHeader& out) {
    if (data == nullptr || size < kBitmapHeaderSize) return false;
    out.size = get32(data);
    out.width = int32_t(get32(data + 4));
    out.height = int32_t(get32(data + 8));
    out.planes = get16(data + 12);
    out.bitCount = get16(data + 14);
    out.compression = get32(data + 16);
    out.sizeImage = get32(data + 20);
    out.xPelsPerMeter = int32_t(get32(data + 24));
    out.yPelsPerMeter = int32_t(get32(data + 28));
    out.clrUsed = get32(data + 32);
    out.clrImportant = get32(data + 36);
    return true;
}

// Signed fields pass through uint32_t, which keeps their two's complement bits, so a negative
// height survives a write and a read unchanged.
void writeBitmapInfoHeader(const BitmapInfoHeader& h, uint8_t* out) {
    put32(out, h.size);
    put32(out + 4, uint32_t(h.width));
    put32(out + 8, uint32_t(h.height));
    put16(out + 12, h.planes);
    put16(out + 14, h.bitCount);
    put32(out + 16, h.compression);
    put32(out + 20, h.sizeImage);
    put32(out + 24, uint32_t(h.xPelsPerMeter));
    put32(out + 28, uint32_t(h.yPelsPerMeter));
    put32(out + 32, h.clrUsed);
    put32(out + 36, h.clrImportant);
}

int32_t bitCountOf(int32_t colorFormat) {
    switch (colorFormat) {
        case Monochrome: return 1;
        case Color16: return 4;
        case Color256: return 8;
        case WindowsXP: return 32;
        default: return 24;
    }
}

// Planes multiply the depth, so a header with 4 planes of 1 bit counts as Color16. Zero planes
// give 0 and end up as TrueColor.
int32_t colorFormatOf(const BitmapInfoHeader& h) {
    switch (uint32_t(h.bitCount) * h.planes) {
        case 1: return Monochrome;
        case 4: return Color16;
        case 8: return Color256;
        case 32: return WindowsXP;
        default: return TrueColor;
    }
}

// A colours-used count takes the first branch whatever the depth: 300 in a 4-bit header gives 16,
// while 10 in a 24-bit header gives 10. In that branch the bit count is never rewritten, even when
// it is an unusual one.
uint32_t paletteEntries(BitmapInfoHeader& h) {
    if (h.clrUsed != 0) {
        uint32_t limit = 256;
        if (h.bitCount == 1) limit = 2;
        else if (h.bitCount == 4) limit = 16;
        return std::min(h.clrUsed, limit);
    }
    switch (h.bitCount) {
        case 1: return 2;
        case 4: return 16;
        case 8: return 256;
        case 32: return 0;
        default:
            h.bitCount = 24;
            return 0;
    }
}

uint32_t colorTableEntriesOf(int32_t colorFormat) {
    switch (colorFormat) {
        case Monochrome: return 2;
        case Color16: return 16;
        case Color256: return 256;
        default: return 0;
    }
}

// Both strides round up to whole 32-bit words. For 48 x 48 in 16 colours: (4 x 48 + 31) / 32 = 6
// words, so 24 bytes per colour row and 1152 in all; (48 + 31) / 32 = 2 words, so 8 bytes per mask
// row and 384 in all; with the header and 16 entries, 40 + 64 + 1152 + 384 = 1640 bytes.
DibLayout dibLayout(int32_t width, int32_t height, int32_t colorFormat) {
    DibLayout l;
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) return l;
    const uint64_t bits = uint64_t(bitCountOf(colorFormat));
    const uint64_t w = uint64_t(width), h = uint64_t(height);
    l.valid = true;
    l.bitCount = uint32_t(bits);
    l.tableEntries = colorTableEntriesOf(colorFormat);
    l.xorStride = uint32_t((bits * w + 31) / 32 * 4);
    l.xorSize = uint32_t(uint64_t(l.xorStride) * h);
    l.andStride = uint32_t((w + 31) / 32 * 4);
    l.andSize = uint32_t(uint64_t(l.andStride) * h);
    l.dibSize = kBitmapHeaderSize + 4 * l.tableEntries + l.xorSize + l.andSize;
    return l;
}

std::string fillNumbers(const std::string& text, const std::vector<int32_t>& values) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            if (text[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            // Once the values run out, the test fails and the percent sign is copied below like
            // any other character, with the "d" following on the next turn.
            if (text[i + 1] == 'd' && next < values.size()) {
                out += std::to_string(values[next++]);
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string fillString(const std::string& text, const std::string& s) {
    std::string out;
    bool used = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            if (text[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (text[i + 1] == 's' && !used) {
                // The inserted string goes straight to the output and is not scanned, so a percent
                // sign inside `s` stays as it is.
                out += s;
                used = true;
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string formatDescription(int32_t colorFormat, const StringLookup& lookup) {
    int id = 0;
    switch (colorFormat) {
        case Monochrome: id = 1255; break;
        case Color16: id = 1256; break;
        case Color256: id = 1257; break;
        case TrueColor: id = 1258; break;
        case WindowsXP: id = 1259; break;
        default: return std::string();
    }
    return lookup ? lookup(id) : std::string();
}

std::string shortDescription(int32_t width, int32_t height, int32_t colorFormat,
                             const StringLookup& lookup) {
    if (!lookup) return std::string();
    // The colour-format code of an indexed format is also its number of colours, so it can fill
    // the third field directly: 48, 48, 16 gives "48x48, 16 color".
    if (isIndexedFormat(colorFormat)) return fillNumbers(lookup(2049), {width, height, colorFormat});
    if (colorFormat == WindowsXP) return fillNumbers(lookup(2051), {width, height});
    return fillNumbers(lookup(2050), {width, height});
}

std::string depthDescription(int32_t colorFormat, const StringLookup& lookup) {
    if (!lookup) return std::string();
    if (isIndexedFormat(colorFormat))
        return fillNumbers(lookup(2123), {bitCountOf(colorFormat), colorFormat});
    if (colorFormat == WindowsXP) return lookup(2125);
    return lookup(2124);
}

// Table entries are stored blue, green, red, zero, while a colour value has red in its lowest
// byte; hence the reversed order here and in setTableColor.
ColorValue ImageFormat::tableColor(uint32_t i) const {
    if (!hasImage() || i >= colorTableEntries()) return 0;
    const uint8_t* e = dib.data() + colorTableOffset() + 4 * size_t(i);
    return rgb(e[2], e[1], e[0]);
}

void ImageFormat::setTableColor(uint32_t i, ColorValue c) {
    if (!hasImage() || i >= colorTableEntries()) return;
    uint8_t* e = dib.data() + colorTableOffset() + 4 * size_t(i);
    e[0] = uint8_t(c >> 16);
    e[1] = uint8_t(c >> 8);
    e[2] = uint8_t(c);
    e[3] = 0;
}

bool ImageFormat::maskBit(int32_t x, int32_t y) const {
    if (!hasImage() || x < 0 || y < 0 || x >= width || y >= height) return false;
    // Rows are stored bottom-up, so in an image 32 high y = 0 is stored row 31. Within a byte the
    // leftmost pixel is the highest bit: x = 10 is byte 1, bit 0x20.
    const size_t row = size_t(height - 1 - y) * andStride;
    return (dib[andOffset() + row + size_t(x) / 8] & (0x80u >> (x % 8))) != 0;
}

uint32_t ImageFormat::indexAt(int32_t x, int32_t y) const {
    if (!hasImage() || x < 0 || y < 0 || x >= width || y >= height) return 0;
    const uint8_t* row = dib.data() + xorOffset() + size_t(height - 1 - y) * xorStride();
    switch (bitCount()) {
        case 1: return (row[x / 8] >> (7 - x % 8)) & 1u;
        // Two pixels share a byte and the left one, with even x, is the high half.
        case 4: return (x % 2 == 0) ? uint32_t(row[x / 2] >> 4) : uint32_t(row[x / 2] & 0x0F);
        case 8: return row[x];
        default: return 0;
    }
}

bool allocateZeroed(std::vector<uint8_t>& v, size_t n) {
    // Image memory may be large; running out is reported to the user, so the
    // allocation failure is turned into a result here.
    try {
        // The new block is complete before the swap, so old and new contents are both in memory
        // for a moment.
        std::vector<uint8_t> fresh(n, 0);
        v.swap(fresh);
        return true;
    } catch (const std::bad_alloc&) {
        v.clear();
        return false;
    }
}

void maskFromAlpha(ImageFormat& rec) {
    if (!rec.hasImage() || rec.bitCount() != 32) return;
    const uint8_t* bits = rec.xorBits();
    uint8_t* mask = rec.andBits();
    const uint32_t stride = rec.xorStride();
    // The loop below only sets bits, so without this clearing, pixels that have become opaque
    // would keep their old mask bit.
    std::fill(mask, mask + rec.andSize, uint8_t(0));
    for (int32_t row = 0; row < rec.height; ++row) {
        const uint8_t* src = bits + size_t(row) * stride;
        uint8_t* m = mask + size_t(row) * rec.andStride;
        for (int32_t x = 0; x < rec.width; ++x)
            if (src[4 * size_t(x) + 3] == 0) m[x / 8] |= uint8_t(0x80u >> (x % 8));
    }
}

bool updatePremultiplied(ImageFormat& rec) {
    if (!rec.hasImage() || rec.bitCount() != 32) {
        rec.premultipliedBits.clear();
        return true;
    }
    const size_t n = size_t(rec.width) * size_t(rec.height);
    try {
        rec.premultipliedBits.assign(n, 0);
    } catch (const std::bad_alloc&) {
        rec.premultipliedBits.clear();
        return false;
    }
    const uint8_t* bits = rec.xorBits();
    // One running index is enough because 32-bit rows are a multiple of 4 bytes and have no
    // padding.
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = bits + 4 * i;  // blue, green, red, alpha
        const uint32_t a = p[3];
        // Division truncates: a channel of 200 at alpha 128 gives 25600 / 255 = 100. Alpha 255
        // leaves the channel exact and alpha 0 makes it 0.
        const uint32_t b = p[0] * a / 255, g = p[1] * a / 255, r = p[2] * a / 255;
        rec.premultipliedBits[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    return true;
}

bool resetUndoRing(ImageFormat& rec) {
    rec.undoUnitOpen = false;
    rec.undoUnitCode = 0;
    rec.undoUnitCount = 0;
    rec.pencilUnitOpen = false;
    rec.undoAvailable = rec.redoAvailable = false;
    rec.undoAction = rec.redoAction = 0;
    rec.undoState = 1;
    rec.undoStart = rec.undoEnd = rec.undoPos = 0;
    // The ring is made at the first edit: a format that is only looked at
    // costs nothing.
    std::vector<uint8_t>().swap(rec.undoRing);
    rec.undoTables.clear();
    rec.undoTableRestored = false;
    return true;
}

// Swapping with an empty vector gives the memory back, which clear() need not do. Size, colour
// format, hot spot and inks stay in the record. Unlike resetUndoRing, this leaves undoState 0, not
// 1.
void releaseImage(ImageFormat& rec) {
    std::vector<uint8_t>().swap(rec.dib);
    std::vector<uint32_t>().swap(rec.premultipliedBits);
    std::vector<uint8_t>().swap(rec.undoRing);
    rec.undoTables.clear();
    rec.display.reset();
    rec.displayStale = false;
    rec.hasPaintPalette = false;
    rec.paintPalette = {};
    // With xorSize 0, hasImage() is false, so the view pointers become null and the pixel and
    // table readers return 0 or false.
    rec.xorSize = rec.andSize = rec.andStride = rec.dibSize = 0;
    rec.undoStart = rec.undoEnd = rec.undoPos = 0;
    rec.undoState = 0;
    rec.undoAvailable = rec.redoAvailable = false;
    rec.undoAction = rec.redoAction = 0;
    rec.undoUnitOpen = rec.pencilUnitOpen = false;
    rec.undoUnitCode = 0;
    rec.undoUnitCount = 0;
}

namespace {

// Where each of them goes in the program's own layout.
constexpr uint8_t kLowTarget[10] = {0, 6, 4, 5, 2, 1, 3, 7, 8, 9};
// Old entry 246 + i moves to kHighTarget[i], and old entry i to kLowTarget[i]. Together the two
// lists name each of 0..19 exactly once; a repeated target would merge two colours and leave
// another entry unwritten.
constexpr uint8_t kHighTarget[10] = {18, 19, 10, 16, 14, 15, 12, 11, 13, 17};

}  // namespace

// Every check comes before the first write, so a false return leaves the record unchanged.
bool relayoutSystemPaletteImage(ImageFormat& rec) {
    if (!rec.hasImage() || rec.colorFormat != Color256) return false;
    // All twenty must be the standard colours: the fixed entries are
    // overwritten, so any other colour there would be lost from the pixels
    // that use it.
    for (int i = 0; i < 10; ++i) {
        if (rec.tableColor(uint32_t(i)) != kSystemPaletteLow[size_t(i)]) return false;
        if (rec.tableColor(uint32_t(246 + i)) != kSystemPaletteHigh[size_t(i)]) return false;
    }
    std::array<uint8_t, 256> map{};
    std::array<ColorValue, 256> colors{};
    // The colours are copied out first because the entries are rewritten in place: new entry 20
    // takes old entry 10, and old entry 20 is still needed for entry 30.
    for (uint32_t i = 0; i < 256; ++i) colors[i] = rec.tableColor(i);
    for (int i = 0; i < 10; ++i) {
        map[size_t(i)] = kLowTarget[i];
        map[size_t(246 + i)] = kHighTarget[i];
    }
    // The free entries shift up by ten, 10 to 20 and 245 to 255, filling exactly what the fixed
    // colours leave, so `map` is one-to-one and no two colours are merged.
    for (int i = 10; i <= 245; ++i) map[size_t(i)] = uint8_t(i + 10);
    for (uint32_t i = 0; i < 256; ++i) rec.setTableColor(map[i], colors[i]);

    uint8_t* bits = rec.xorBits();
    const uint32_t stride = rec.xorStride();
    for (int32_t row = 0; row < rec.height; ++row) {
        uint8_t* p = bits + size_t(row) * stride;
        // Each pixel must go through the map exactly once, since a second pass would shift it
        // again: 10 becomes 20, then 30. Padding bytes at the row's end are not indices and are
        // left alone.
        for (int32_t x = 0; x < rec.width; ++x) p[x] = map[p[x]];
    }
    // What the record remembers about its inks moves with the entries.
    auto remap = [&map](auto& v) {
        // Values outside 0..255 name no table entry and stay as they are; the test also keeps the
        // lookup within `map`.
        if (v >= 0 && v < 256) v = map[size_t(v)];
    };
    remap(rec.screenValue);
    remap(rec.inverseValue);
    // Without this flag colorA and colorB hold no inks given to this record, so there is no index
    // to move.
    if (rec.inksStored) {
        remap(rec.colorA);
        remap(rec.colorB);
    }
    rec.displayStale = true;
    return true;
}

}  // namespace easelry
