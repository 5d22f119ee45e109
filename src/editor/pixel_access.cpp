// Reading and writing one pixel of an image, and the colour a pixel is shown in (editor/, above the model).
#include "editor/pixel_access.h"

#include <algorithm>

#include "editor/pending_pixels.h"
#include "editor/undo.h"

namespace easelry {

namespace {

// Where the bitmaps of a record lie in its packed image, once the record has
// been checked to hold the layout its key implies.
struct Bitmaps {
    // Both offsets count bytes from the start of the record's dib, and the strides are the bytes
    // per row of each bitmap.
    size_t xorOffset = 0;
    size_t andOffset = 0;
    uint32_t xorStride = 0;
    uint32_t andStride = 0;
    int32_t bits = 0;
};

// The readers and writers below index the dib without bounds checks of their own, so each public
// function that touches pixels must get true from here first. The stored sizes have to equal those
// computed from width, height and colour format.
bool bitmapsOf(const ImageFormat& rec, Bitmaps& out) {
    if (!rec.hasImage()) return false;
    const DibLayout l = dibLayout(rec.width, rec.height, rec.colorFormat);
    if (!l.valid || rec.xorSize != l.xorSize || rec.andSize != l.andSize || rec.andStride != l.andStride)
        return false;
    const uint64_t xorOffset = rec.xorOffset();
    // The sum is taken in 64 bits so that large sizes cannot wrap round and pass the test.
    if (xorOffset + uint64_t(l.xorSize) + uint64_t(l.andSize) > uint64_t(rec.dib.size())) return false;
    // The header's bit count chooses the layout; it must be the key's.
    if (uint32_t(rec.dib[14] | (rec.dib[15] << 8)) != l.bitCount) return false;
    out.xorOffset = size_t(xorOffset);
    out.andOffset = size_t(xorOffset) + l.xorSize;
    out.xorStride = l.xorStride;
    out.andStride = l.andStride;
    out.bits = int32_t(l.bitCount);
    return true;
}

bool inside(const ImageFormat& rec, int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < rec.width && y < rec.height;
}

// Row y (0 = top) of a bottom-up bitmap.
size_t rowOffset(const ImageFormat& rec, uint32_t stride, int32_t y) {
    // With a height of 32, row 0 lies 31 strides into the bitmap and row 31 lies at its start. A y
    // outside the image gives a wrong offset, so inside() must have passed.
    return size_t(rec.height - 1 - y) * stride;
}

PixelState readAt(const ImageFormat& rec, const Bitmaps& b, int32_t x, int32_t y) {
    const uint8_t* row = rec.dib.data() + b.xorOffset + rowOffset(rec, b.xorStride, y);
    PixelState s;
    switch (b.bits) {
        // The leftmost pixel is the top bit of its byte: x = 10 reads byte 1, shifted right by 5.
        case 1: s.value = (row[x / 8] >> (7 - x % 8)) & 1u; break;
        case 4: s.value = (x % 2 == 0) ? uint32_t(row[x / 2] >> 4) : uint32_t(row[x / 2] & 0x0F); break;
        case 8: s.value = row[x]; break;
        case 24: {
            const uint8_t* p = row + 3 * size_t(x);
            // The bytes lie in the order blue, green, red, while a value is 0x00BBGGRR, so the
            // first byte goes to bits 16 to 23: bytes 10 20 30 (hex) read as 0x102030.
            s.value = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
            break;
        }
        default: {
            const uint8_t* p = row + 4 * size_t(x);
            // The fourth byte is the alpha and becomes the top byte of the value.
            s.value = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
            break;
        }
    }
    const uint8_t* mrow = rec.dib.data() + b.andOffset + rowOffset(rec, b.andStride, y);
    s.mask = (mrow[x / 8] & (0x80u >> (x % 8))) != 0;
    return s;
}

void setMaskBit(ImageFormat& rec, const Bitmaps& b, int32_t x, int32_t y, bool on) {
    uint8_t* m = rec.dib.data() + b.andOffset + rowOffset(rec, b.andStride, y) + size_t(x) / 8;
    const uint8_t bit = uint8_t(0x80u >> (x % 8));
    *m = on ? uint8_t(*m | bit) : uint8_t(*m & ~bit);
}

// The colour part of a write, by bit count; 32-bit pixels get the bytes the
// edit mode chooses (`mode` < 0: all four).
void storeColour(ImageFormat& rec, const Bitmaps& b, int32_t x, int32_t y, uint32_t value, int32_t mode) {
    uint8_t* row = rec.dib.data() + b.xorOffset + rowOffset(rec, b.xorStride, y);
    switch (b.bits) {
        case 1: {
            const uint8_t bit = uint8_t(0x80u >> (x % 8));
            // Any value other than 0 sets the bit; it is not cut down to its lowest bit.
            row[x / 8] = value != 0 ? uint8_t(row[x / 8] | bit) : uint8_t(row[x / 8] & ~bit);
            break;
        }
        case 4: {
            uint8_t& byte = row[x / 2];
            // Two pixels share a byte, the even x in the high half, so the neighbour's half has to
            // be kept. Writing 5 at x = 3 turns a byte 0xA2 into 0xA5.
            if (x % 2 == 1) byte = uint8_t((byte & 0xF0) | (value & 0x0F));
            else byte = uint8_t((byte & 0x0F) | ((value * 16) & 0xF0));
            break;
        }
        case 8: row[x] = uint8_t(value); break;
        case 24: {
            uint8_t* p = row + 3 * size_t(x);
            p[0] = uint8_t(value >> 16);
            p[1] = uint8_t(value >> 8);
            p[2] = uint8_t(value);
            break;
        }
        default: {
            uint8_t* p = row + 4 * size_t(x);
            // The two flags choose which bytes of the pixel change; the others keep what the image
            // held. A mode above kXpViewAlphaEditAlpha sets both, as a negative one does.
            const bool colour = mode < 0 || mode == kXpViewBlendedEditAll || mode == kXpViewBlendedEditColor ||
                                mode == kXpViewColorEditColor || mode > kXpViewAlphaEditAlpha;
            const bool alpha = mode < 0 || mode == kXpViewBlendedEditAll || mode == kXpViewBlendedEditAlpha ||
                               mode == kXpViewAlphaEditAlpha || mode > kXpViewAlphaEditAlpha;
            if (colour) {
                p[0] = uint8_t(value >> 16);
                p[1] = uint8_t(value >> 8);
                p[2] = uint8_t(value);
            }
            // In kXpViewAlphaEditAlpha the value is a grey level without an alpha of its own, so
            // its low byte is stored: 0x00808080 gives alpha 0x80. The other modes take the alpha
            // from the top byte.
            if (alpha) p[3] = mode == kXpViewAlphaEditAlpha ? uint8_t(value) : uint8_t(value >> 24);
            break;
        }
    }
}

void storePixel(ImageFormat& rec, const Bitmaps& b, int32_t x, int32_t y, uint32_t value, bool mask,
                int32_t mode) {
    storeColour(rec, b, x, y, value, mode);
    if (b.bits == 32) {
        const uint8_t* p = rec.dib.data() + b.xorOffset + rowOffset(rec, b.xorStride, y) + 4 * size_t(x);
        // For 32-bit pixels the caller's mask is ignored and the bit follows the alpha now stored,
        // set only where it is 0. This has to come after storeColour, since an edit mode that
        // changes only the colour leaves the old alpha to decide.
        mask = p[3] == 0;
    }
    setMaskBit(rec, b, x, y, mask);
}

}  // namespace

void ChangedCells::clear() {
    cells.clear();
    left = top = right = bottom = 0;
}

void ChangedCells::add(int32_t x, int32_t y) {
    // The first cell sets the box by itself; merging it with the cleared 0, 0, 0, 0 would stretch
    // the box to the origin. Right and bottom are exclusive.
    if (cells.empty()) {
        left = x;
        top = y;
        right = x + 1;
        bottom = y + 1;
    } else {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
    }
    // A cell added twice is listed twice; only the box absorbs repeats.
    cells.push_back({x, y});
}

bool pixelInImage(const ImageFormat& image, int32_t x, int32_t y) {
    Bitmaps b;
    // A point within the sides still gives false when the record's bitmaps fail the layout check.
    return inside(image, x, y) && bitmapsOf(image, b);
}

bool readPixel(const ImageFormat& image, int32_t x, int32_t y, PixelState& out) {
    out = PixelState{};
    Bitmaps b;
    if (!inside(image, x, y) || !bitmapsOf(image, b)) return false;
    out = readAt(image, b, x, y);
    return true;
}

// `out` must have room for image.width states. The record is checked once for the whole row rather
// than once per pixel, and on failure `out` is left as it was, unlike in readPixel.
bool readRow(const ImageFormat& image, int32_t y, PixelState* out) {
    Bitmaps b;
    if (!inside(image, 0, y) || !bitmapsOf(image, b)) return false;
    // One loop per bit count, each reading what readAt reads.
    const uint8_t* row = image.dib.data() + b.xorOffset + rowOffset(image, b.xorStride, y);
    const int32_t n = image.width;
    switch (b.bits) {
        case 1:
            for (int32_t x = 0; x < n; ++x) out[x].value = (row[x / 8] >> (7 - x % 8)) & 1u;
            break;
        case 4:
            for (int32_t x = 0; x < n; ++x) out[x].value = (x % 2 == 0) ? uint32_t(row[x / 2] >> 4) : uint32_t(row[x / 2] & 0x0F);
            break;
        case 8:
            for (int32_t x = 0; x < n; ++x) out[x].value = row[x];
            break;
        case 24:
            // Here and in the 32-bit loop `row` itself moves along, so it no longer points to the
            // start of the row afterwards; the mask loop uses a pointer of its own.
            for (int32_t x = 0; x < n; ++x, row += 3) out[x].value = (uint32_t(row[0]) << 16) | (uint32_t(row[1]) << 8) | row[2];
            break;
        default:
            for (int32_t x = 0; x < n; ++x, row += 4)
                out[x].value = (uint32_t(row[3]) << 24) | (uint32_t(row[0]) << 16) | (uint32_t(row[1]) << 8) | row[2];
            break;
    }
    const uint8_t* mrow = image.dib.data() + b.andOffset + rowOffset(image, b.andStride, y);
    for (int32_t x = 0; x < n; ++x) out[x].mask = (mrow[x / 8] & (0x80u >> (x % 8))) != 0;
    return true;
}

bool writePixel(ImageFormat& image, int32_t x, int32_t y, uint32_t value, bool mask) {
    Bitmaps b;
    if (!inside(image, x, y) || !bitmapsOf(image, b)) return false;
    // The mode of -1 stores all four bytes of a 32-bit pixel whatever the edit mode, and nothing
    // is recorded for Undo or reported as changed.
    storePixel(image, b, x, y, value, mask, -1);
    return true;
}

bool getImagePixel(const PixelTarget& target, int32_t x, int32_t y, PixelState& out) {
    out = PixelState{};
    if (!target.image || !readPixel(*target.image, x, y, out)) return false;
    const PendingPixels* map = target.pendingReadThrough;
    // A map reset for an image of another size would index different pixels, so it is looked
    // through only when both sides agree.
    if (map && map->touchedCount > 0 && map->width == target.image->width &&
        map->height == target.image->height) {
        const PendingEntry* e = map->entry(x, y);
        // Only touched entries that edge anti-aliasing has not blended replace the image's pixel;
        // for a blended one the caller gets what the image holds.
        if (e && (e->flags & kPendingTouched) && !(e->flags & kPendingBlended)) out = {e->newValue, false};
    }
    return true;
}

bool setImagePixel(PixelTarget& target, int32_t x, int32_t y, uint32_t value, bool mask) {
    if (!target.image) return false;
    ImageFormat& rec = *target.image;
    Bitmaps b;
    if (!inside(rec, x, y) || !bitmapsOf(rec, b)) return false;
    // The old state has to be read before the store, because Undo needs it and the store
    // overwrites it.
    const PixelState before = readAt(rec, b, x, y);
    // The edit mode limits the bytes written only while recording; without recording the whole
    // value goes in.
    storePixel(rec, b, x, y, value, mask, target.recording ? target.xpEditMode : -1);
    if (target.recording) {
        // What was stored is what Redo must write back: for 32-bit pixels
        // the edit mode's mix of the new and the kept bytes.
        recordUndoEntry(rec, x, y, before, readAt(rec, b, x, y));
    }
    if (target.changed) target.changed->add(x, y);
    return true;
}

uint32_t paintValueOf(const Ink& ink, int32_t colorFormat, int32_t xpEditMode) {
    if (colorFormat != WindowsXP) return ink.pixelValue;
    const bool screen = ink.kind == InkKind::Screen;
    // The Screen ink becomes 0 in colour and alpha, which storePixel turns into a set mask bit
    // when the alpha is written.
    const uint32_t colour = screen ? 0u : (ink.pixelValue & 0xFFFFFFu);
    const uint32_t alpha = screen ? 0u : uint32_t(ink.inkAlpha);
    switch (xpEditMode) {
        case kXpViewBlendedEditColor:
        case kXpViewColorEditColor:
        case kXpViewAlphaEditAlpha:  // the grey level's low byte is the alpha
            return colour;
        default:
            // Colour 0x0000FF with an ink alpha of 128 gives 0x800000FF.
            return colour | (alpha << 24);
    }
}

ColorValue displayColor(uint32_t value, bool forceBlend, const DisplayContext& context) {
    // forceBlend overrides the context's edit mode and, below, the texture grid too, so the result
    // is blended in every case.
    const int32_t mode = forceBlend ? int32_t(kXpViewBlendedEditColor) : context.xpEditMode;
    const uint32_t a = value >> 24;
    switch (mode) {
        case kXpViewBlendedEditAll:
        case kXpViewBlendedEditColor:
        case kXpViewBlendedEditAlpha: {
            if (!forceBlend && context.textureGridActive) return value & 0xFFFFFFu;
            ColorValue out = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const uint32_t ch = (value >> shift) & 0xFF;
                const uint32_t bg = (context.background >> shift) & 0xFF;
                // Each channel is weighted by alpha against the background: channel 200 over 100
                // at alpha 51 gives 40 + 80 = 120. Alpha 255 leaves the pixel's colour and alpha 0
                // the background.
                out |= (div255(ch * a) + div255(bg * (255 - a))) << shift;
            }
            return out;
        }
        case kXpViewColorEditColor: return value & 0xFFFFFFu;
        // Alpha is shown as an inverted grey: 0 is white, 255 is black and 0x40 gives 0xBFBFBF.
        case kXpViewAlphaEditAlpha: return 0xFFFFFFu - a * 0x010101u;
        default: return value;
    }
}

ShownColor shownColor(const ImageFormat& image, PixelState pixel, const DisplayContext& context) {
    const int32_t bits = image.bitCount();
    // The mask bit plays no part for 32-bit pixels; their alpha has already been blended or shown
    // by displayColor.
    if (bits == 32) return {ShownKind::Color, displayColor(pixel.value, false, context)};
    if (!pixel.mask) {
        if (bits == 24) return {ShownKind::Color, pixel.value & 0xFFFFFFu};
        return {ShownKind::Color, image.tableColor(pixel.value)};
    }
    // A masked pixel counts as inverse when its colour is white at 24 bits, or when its index
    // equals the image's inverseValue; a negative inverseValue matches no index.
    const bool inverse = bits == 24 ? (pixel.value & 0xFFFFFFu) == 0xFFFFFFu
                                    : image.inverseValue >= 0 && pixel.value == uint32_t(image.inverseValue);
    return {inverse ? ShownKind::Inverse : ShownKind::Background, 0};
}

CellBox cellRect(int32_t left, int32_t top, const CellGeometry& geometry) {
    int32_t g = geometry.pixelGrid ? 1 : 0;
    // The texture grid on a Windows XP image cancels the pixel grid, so the cell keeps its full
    // size. A cell 10 wide at left 20 ends at 29 with the pixel grid and at 30 without it.
    if (geometry.isWindowsXP && geometry.textureGridActive) g = 0;
    return {left, top, left + geometry.cellWidth - g, top + geometry.cellHeight - g};
}

std::vector<CellPos> pixelsMatching(const ImageFormat& image, int32_t xpEditMode, PixelState want,
                                    bool wantScreen) {
    std::vector<CellPos> out;
    if (!image.hasImage()) return out;
    const bool xp = image.colorFormat == WindowsXP;
    const int32_t mode = xp ? xpEditMode : 0;
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            PixelState p;
            // A failed read ends the search with the matches found so far.
            if (!readPixel(image, x, y, p)) return out;
            bool same;
            if (xp) {
                // On Windows XP images the edit mode decides what counts as equal: the colour
                // bytes alone, the alpha alone, or the whole value. wantScreen matters only in the
                // last case, where any pixel of alpha 0 matches whatever its colour.
                if (mode == kXpViewBlendedEditColor || mode == kXpViewColorEditColor)
                    same = ((p.value ^ want.value) & 0xFFFFFFu) == 0;
                else if (mode == kXpViewBlendedEditAlpha || mode == kXpViewAlphaEditAlpha)
                    same = (p.value >> 24) == (want.value >> 24);
                else if (wantScreen)
                    same = (p.value >> 24) == 0;
                else
                    same = p.value == want.value;
            } else if (isIndexedFormat(image.colorFormat)) {
                same = p.value == want.value && p.mask == want.mask;
            } else {
                // The top byte carries no colour at 24 bits, so it is left out of the comparison,
                // but the mask must agree as well.
                same = p.mask == want.mask && ((p.value ^ want.value) & 0xFFFFFFu) == 0;
            }
            if (same) out.push_back({x, y});
        }
    }
    return out;
}

}  // namespace easelry
