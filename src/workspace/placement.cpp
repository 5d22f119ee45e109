// Placing an imported picture into the current image format (workspace/, the model).
#include "workspace/placement.h"

#include <algorithm>
#include <array>
#include <new>

#include "workspace/palette_file.h"
#include "workspace/workspace.h"

namespace easelry {

namespace {

// num / den rounded to nearest, an exact half rounded down.
uint64_t roundedQuotient(uint64_t num, uint64_t den) {
    const uint64_t q = num / den, r = num % den;
    return 2 * r > den ? q + 1 : q;
}

int firstEntry(const std::array<ColorValue, 256>& t, uint32_t n, bool (*is)(ColorValue)) {
    for (uint32_t i = 0; i < n; ++i)
        if (is(t[i])) return int(i);
    return -1;
}

void putIndex(uint8_t* row, uint32_t bits, size_t x, uint32_t v) {
    switch (bits) {
        case 1: {
            const uint8_t bit = uint8_t(0x80u >> (x % 8));
            row[x / 8] = (v & 1u) ? uint8_t(row[x / 8] | bit) : uint8_t(row[x / 8] & ~bit);
            break;
        }
        case 4:
            row[x / 2] = x % 2 == 0 ? uint8_t((row[x / 2] & 0x0F) | ((v & 0x0F) << 4))
                                    : uint8_t((row[x / 2] & 0xF0) | (v & 0x0F));
            break;
        default: row[x] = uint8_t(v); break;
    }
}

}  // namespace

FitResult fitSize(int32_t pictureWidth, int32_t pictureHeight, int32_t formatWidth, int32_t formatHeight) {
    if (pictureWidth < 1 || pictureHeight < 1 || formatWidth < 1 || formatHeight < 1) return {};
    if (pictureWidth <= formatWidth && pictureHeight <= formatHeight) return {pictureWidth, pictureHeight, false};
    const uint64_t pw = uint64_t(pictureWidth), ph = uint64_t(pictureHeight);
    const uint64_t fw = uint64_t(formatWidth), fh = uint64_t(formatHeight);
    FitResult r;
    r.scaled = true;
    // fw / pw <= fh / ph: the width limits the scale.
    if (fw * ph <= fh * pw) {
        r.width = formatWidth;
        r.height = int32_t(std::max<uint64_t>(1, roundedQuotient(fw * ph, pw)));
    } else {
        r.height = formatHeight;
        r.width = int32_t(std::max<uint64_t>(1, roundedQuotient(fh * pw, ph)));
    }
    return r;
}

bool placePicture(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices,
                  const Picture& picture, const PlaceOptions& options) {
    ImageFormat* cur = ws.current();
    if (!cur || !cur->hasImage() || !picture.isValid()) return false;
    const DibLayout layout = dibLayout(cur->width, cur->height, cur->colorFormat);
    if (!layout.valid || layout.xorSize != cur->xorSize || layout.andSize != cur->andSize ||
        cur->dib.size() < layout.dibSize)
        return false;
    ImageFormat& rec = *cur;
    const bool xp = rec.colorFormat == WindowsXP;
    const bool indexed = isIndexedFormat(rec.colorFormat);
    const bool withAlpha = picture.bitCount == 32 && (xp ? options.keepAlpha : options.opaqueAlpha > 0);

    // 1. Shrink a picture that does not fit.
    const FitResult fit = fitSize(picture.width, picture.height, rec.width, rec.height);
    Picture scaled;
    const Picture* pic = &picture;
    if (fit.scaled) {
        if (!stretchPicture(picture, fit.width, fit.height, options.scaleMode, withAlpha ? 32 : 24, {}, scaled)) {
            notices.push_back({kStringOutOfMemory, NoticeKind::Error, 0});
            return false;
        }
        pic = &scaled;
    }

    // 2. The colour table of the placed image.
    const uint32_t n = rec.colorTableEntries();
    std::array<ColorValue, 256> table{};
    for (uint32_t i = 0; i < n; ++i) table[i] = rec.tableColor(i);
    ReducedPicture reduced;
    const bool reduce = rec.colorFormat == Color256 && (fit.scaled || !options.keepPalette);
    if (reduce) {
        if (!reduceTo8Bit(*pic, reduced, notices)) {
            notices.push_back({kStringReduceFailed, NoticeKind::Exclamation, 0});
            return false;
        }
        for (uint32_t i = 0; i < 256; ++i) table[i] = reduced.picture.table[i];
    } else if (rec.colorFormat == Color256) {
        table.fill(0);
        const size_t k = std::min<size_t>(options.palette.size(), 256);
        for (size_t i = 0; i < k; ++i) table[i] = options.palette[i] & 0xFFFFFF;
    }
    const Picture& colors = reduce ? reduced.picture : *pic;

    // 3. and 4. Into a copy of the packed image, so that a failure leaves the
    // format as it was.
    std::vector<uint8_t> dib;
    try {
        dib = rec.dib;
    } catch (const std::bad_alloc&) {
        notices.push_back({kStringOutOfMemory, NoticeKind::Error, 0});
        return false;
    }
    uint8_t* tableBytes = dib.data() + ImageFormat::colorTableOffset();
    if (rec.colorFormat == Color256) {
        for (uint32_t i = 0; i < 256; ++i) {
            tableBytes[4 * i] = uint8_t(table[i] >> 16);
            tableBytes[4 * i + 1] = uint8_t(table[i] >> 8);
            tableBytes[4 * i + 2] = uint8_t(table[i]);
            tableBytes[4 * i + 3] = 0;
        }
    }
    uint8_t* xorBits = dib.data() + rec.xorOffset();
    uint8_t* andBits = dib.data() + rec.andOffset();
    const uint32_t bits = uint32_t(rec.bitCount());
    const uint32_t stride = layout.xorStride;
    const int blackEntry = firstEntry(table, n, isBlack);
    const uint32_t screenFill = !indexed ? 0u
                                : blackEntry >= 0 ? uint32_t(blackEntry)
                                                  : nearestIndexIn(table.data(), n, 0x000000);
    std::fill(andBits, andBits + rec.andSize, uint8_t(0xFF));
    if (bits == 8) std::fill(xorBits, xorBits + rec.xorSize, uint8_t(screenFill));
    else if (bits == 4) std::fill(xorBits, xorBits + rec.xorSize, uint8_t(screenFill * 0x11));
    else if (bits == 1) std::fill(xorBits, xorBits + rec.xorSize, uint8_t(screenFill ? 0xFF : 0));
    else std::fill(xorBits, xorBits + rec.xorSize, uint8_t(0));

    // Nearest entries: once per index of an 8-bit picture, else per pixel
    // with the last answer kept for runs of one colour.
    std::array<int, 256> byIndex;
    byIndex.fill(-1);
    ColorValue lastColor = 0xFFFFFFFFu;
    uint32_t lastIndex = 0;
    auto nearest = [&](int32_t x, int32_t y, ColorValue c) -> uint32_t {
        if (colors.bitCount == 8) {
            const uint32_t stride8 = colors.stride();
            const uint8_t v = colors.bits[size_t(colors.height - 1 - y) * stride8 + size_t(x)];
            if (byIndex[v] < 0) byIndex[v] = int(nearestIndexIn(table.data(), n, c));
            return uint32_t(byIndex[v]);
        }
        if (c != lastColor) {
            lastColor = c;
            lastIndex = nearestIndexIn(table.data(), n, c);
        }
        return lastIndex;
    };

    const int32_t ox = (rec.width - pic->width) / 2, oy = (rec.height - pic->height) / 2;
    for (int32_t y = 0; y < pic->height; ++y) {
        const int32_t ty = oy + y;
        if (ty < 0 || ty >= rec.height) continue;
        uint8_t* row = xorBits + size_t(rec.height - 1 - ty) * stride;
        uint8_t* mrow = andBits + size_t(rec.height - 1 - ty) * rec.andStride;
        for (int32_t x = 0; x < pic->width; ++x) {
            const int32_t tx = ox + x;
            if (tx < 0 || tx >= rec.width) continue;
            const uint8_t a = pic->alphaAt(x, y);
            if (withAlpha && !xp && a < options.opaqueAlpha) continue;  // stays Screen
            const ColorValue c = colors.colorAt(x, y);
            const size_t ux = size_t(tx);
            bool opaque = true;
            switch (bits) {
                case 1:
                case 4:
                case 8: putIndex(row, bits, ux, nearest(x, y, c)); break;
                case 24:
                    row[3 * ux] = uint8_t(c >> 16);
                    row[3 * ux + 1] = uint8_t(c >> 8);
                    row[3 * ux + 2] = uint8_t(c);
                    break;
                default:
                    row[4 * ux] = uint8_t(c >> 16);
                    row[4 * ux + 1] = uint8_t(c >> 8);
                    row[4 * ux + 2] = uint8_t(c);
                    row[4 * ux + 3] = withAlpha ? a : 255;
                    opaque = !withAlpha || a != 0;
                    break;
            }
            if (opaque) mrow[ux / 8] &= uint8_t(~(0x80u >> (ux % 8)));
        }
    }

    // 5. Commit, switch to the format again and start a fresh undo ring.
    rec.dib.swap(dib);
    if (!updatePremultiplied(rec)) {
        rec.dib.swap(dib);
        updatePremultiplied(rec);
        notices.push_back({kStringOutOfMemory, NoticeKind::Error, 0});
        return false;
    }
    rec.screenValue = rec.inverseValue = 0;
    if (rec.colorFormat == Color256) {
        std::copy(table.begin(), table.end(), palette.currentPalette.begin());
        palette.screenIndex = blackEntry;
        palette.inverseIndex = firstEntry(table, 256, isWhite);
    }
    if (!indexed) {
        // A fresh paint palette from the default palette; the live palette
        // is what a switch stores into the record, so it is renewed too.
        if (!palette.defaultPaletteLoaded) readDefaultPalette(palette);
        rec.hasPaintPalette = false;
        if (rec.paletteActive) palette.currentPalette = palette.defaultPalette;
    }
    rec.isBlank = false;
    rec.displayStale = true;

    const FormatKey key{rec.width, rec.height, rec.colorFormat};
    ws.setCurrentKey(key);
    switchFormat(ws, palette, inks, notices, false, options.noRedraw);
    ImageFormat* placed = ws.current();
    if (!placed) return false;
    placed->pendingUpdates = true;
    setDirty(ws, true);
    const bool undo = ws.hooks.resetUndo ? ws.hooks.resetUndo(*placed) : resetUndoRing(*placed);
    if (!undo) notices.push_back({kStringOutOfMemory, NoticeKind::Error, 0});
    return true;
}

}  // namespace easelry
