// Colour-format conversion: a format drawn from another, reductions to 256 colours, masks (workspace/, the
// model).
#include "workspace/convert.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "workspace/palette_file.h"
#include "workspace/neuquant.h"
#include "workspace/workspace.h"

namespace easelry {

namespace {
namespace conv {

// One pixel as the conversions work on it: straight colour and alpha.
struct Px {
    // The member order matches the byte order of 24-bit and 32-bit pixels in memory, which the
    // brace initialisers in the decoders rely on. A default pixel is opaque black.
    uint8_t b = 0, g = 0, r = 0, a = 255;
};

// Colour table and pixel indices of a reduction to 256 colours.
struct ReduceResult {
    PaletteColors table{};
    std::vector<uint8_t> indices;  // one per pixel, rows from the top
    // Entries 0 to used - 1 are the real ones; reducePixels sets the rest to 0.
    int used = 0;
    int screenIndex = -1;
    int inverseIndex = -1;
    // True when the picture had more than 256 colours, so that the table only approximates them.
    bool quantised = false;
};

bool isBlackValue(ColorValue c) { return (c & 0xFFFFFF) == 0; }
bool isWhiteValue(ColorValue c) { return (c & 0xFFFFFF) == 0xFFFFFF; }

// Rows are padded to whole 32-bit units. A 24-bit row of 5 pixels has 120 bits, and (120 + 31) /
// 32 * 4 gives 16 bytes. The 64-bit product keeps a wide row from overflowing.
uint64_t rowBytes(int32_t width, uint32_t bitCount) {
    return (uint64_t(bitCount) * uint64_t(width) + 31) / 32 * 4;
}

// Works out the layout again from size and format and compares it with the stored sizes. The
// functions that walk the raw rows have no bounds checks of their own, so they depend on this test
// being made first.
bool recordIsConsistent(const ImageFormat& rec) {
    if (!rec.hasImage()) return false;
    const DibLayout l = dibLayout(rec.width, rec.height, rec.colorFormat);
    return l.valid && l.xorSize == rec.xorSize && l.andSize == rec.andSize && l.andStride == rec.andStride &&
           uint64_t(rec.dib.size()) >= uint64_t(l.dibSize);
}

// Unpacks any supported depth into pixels with the top row first. Returns false without touching
// `out` when the picture is not valid.
bool decodePicture(const Picture& p, bool alphaZeroIsBlack, std::vector<Px>& out) {
    if (!p.isValid()) return false;
    const size_t w = size_t(p.width), h = size_t(p.height);
    out.resize(w * h);
    const uint32_t stride = p.stride();
    // The smaller of the table's length and what the depth can address. An index past it reads as
    // opaque black instead of running off the table.
    const size_t tableLimit = std::min(p.table.size(), size_t(1) << std::min<uint32_t>(p.bitCount, 8));
    auto entry = [&](uint32_t i) {
        // A ColorValue has red in its low byte and blue in bits 16 to 23, the reverse of Px:
        // 0x0000FF becomes r = 255, b = 0.
        const ColorValue c = i < tableLimit ? p.table[i] : 0;
        return Px{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255};
    };
    for (size_t y = 0; y < h; ++y) {
        // Rows are stored bottom-up, so output row 0 comes from the last stored row.
        const uint8_t* row = p.bits.data() + (h - 1 - y) * size_t(stride);
        Px* o = out.data() + y * w;
        switch (p.bitCount) {
            case 1:
                // The leftmost pixel is the highest bit: x = 10 lies in byte 1 and is shifted down
                // by 5.
                for (size_t x = 0; x < w; ++x) o[x] = entry((row[x / 8] >> (7 - x % 8)) & 1u);
                break;
            case 4:
                for (size_t x = 0; x < w; ++x) o[x] = entry(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
                break;
            case 8:
                for (size_t x = 0; x < w; ++x) o[x] = entry(row[x]);
                break;
            case 24:
                for (size_t x = 0; x < w; ++x) o[x] = {row[3 * x], row[3 * x + 1], row[3 * x + 2], 255};
                break;
            default:
                for (size_t x = 0; x < w; ++x) {
                    const uint8_t* s = row + 4 * x;
                    o[x] = {s[0], s[1], s[2], s[3]};
                    // Fully transparent pixels may hide different colours. Making them all black
                    // keeps those colours from taking up entries in a reduction to 256.
                    if (alphaZeroIsBlack && s[3] == 0) o[x] = {0, 0, 0, 0};
                }
                break;
        }
    }
    return true;
}

// Unpacks the image and its mask into two arrays with the same order, top row first, the mask as
// one byte of 0 or 1 per pixel. The record must have passed recordIsConsistent, as the rows are
// read unchecked.
void readRecord(const ImageFormat& rec, std::vector<Px>& pixels, std::vector<uint8_t>& mask) {
    const size_t w = size_t(rec.width), h = size_t(rec.height);
    pixels.resize(w * h);
    mask.resize(w * h);
    const uint32_t n = rec.colorTableEntries();
    // Sized for every possible byte, so an index past the record's own colours still finds an
    // entry, which is opaque black.
    std::array<Px, 256> table{};
    for (uint32_t i = 0; i < n; ++i) {
        const ColorValue c = rec.tableColor(i);
        table[i] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255};
    }
    const uint8_t* xorBits = rec.xorBits();
    const uint8_t* andBits = rec.andBits();
    const uint32_t stride = rec.xorStride();
    const int bits = rec.bitCount();
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* row = xorBits + (h - 1 - y) * size_t(stride);
        const uint8_t* mrow = andBits + (h - 1 - y) * size_t(rec.andStride);
        Px* o = pixels.data() + y * w;
        for (size_t x = 0; x < w; ++x) {
            switch (bits) {
                case 1: o[x] = table[(row[x / 8] >> (7 - x % 8)) & 1u]; break;
                case 4: o[x] = table[x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F]; break;
                case 8: o[x] = table[row[x]]; break;
                case 24: o[x] = {row[3 * x], row[3 * x + 1], row[3 * x + 2], 255}; break;
                default: o[x] = {row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]}; break;
            }
            mask[y * w + x] = (mrow[x / 8] >> (7 - x % 8)) & 1u;
        }
    }
}

// Changes one pixel and leaves its neighbours in the same byte alone. With 4 bits, x = 3 replaces
// the low half of byte 1 and keeps the high half, which is pixel 2.
void writeIndex(uint8_t* row, uint32_t bits, size_t x, uint32_t value) {
    switch (bits) {
        case 1: {
            const uint8_t bit = uint8_t(0x80u >> (x % 8));
            if (value & 1u) row[x / 8] |= bit;
            else row[x / 8] &= uint8_t(~bit);
            break;
        }
        case 4:
            if (x % 2 == 0) row[x / 2] = uint8_t((row[x / 2] & 0x0F) | ((value & 0x0F) << 4));
            else row[x / 2] = uint8_t((row[x / 2] & 0xF0) | (value & 0x0F));
            break;
        default: row[x] = uint8_t(value); break;
    }
}

namespace {

// For each target position along one axis: the source pixels it covers and
// how much of each. Source pixel i spans [i x dst, (i + 1) x dst) and target
// pixel X spans [X x src, (X + 1) x src), so the weights are exact integers
// that add up to `src` for every target pixel.
struct AxisWeights {
    std::vector<uint32_t> first;   // first source index of each target index
    std::vector<uint32_t> offset;  // where its weights start (one past the end at [dst])
    std::vector<uint32_t> weight;
};

// For src = 5 and dst = 2, target 0 spans 0 to 5 and gets the weights 2, 2, 1 from sources 0 to 2;
// target 1 spans 5 to 10 and gets 1, 2, 2 from sources 2 to 4. The shared middle pixel is split
// between them.
AxisWeights areaWeights(uint32_t src, uint32_t dst) {
    AxisWeights a;
    a.first.resize(dst);
    a.offset.resize(size_t(dst) + 1);
    a.weight.reserve(size_t(src) + size_t(dst));
    for (uint32_t X = 0; X < dst; ++X) {
        const uint64_t lo = uint64_t(X) * src, hi = uint64_t(X + 1) * src;
        // `hi` is exclusive, so hi - 1 keeps a source pixel that merely starts at the boundary
        // from being added with weight 0.
        const uint64_t i0 = lo / dst, i1 = (hi - 1) / dst;
        a.first[X] = uint32_t(i0);
        a.offset[X] = uint32_t(a.weight.size());
        for (uint64_t i = i0; i <= i1; ++i) {
            const uint64_t s = std::max(lo, i * dst), e = std::min(hi, (i + 1) * dst);
            a.weight.push_back(uint32_t(e - s));
        }
    }
    // The closing offset lets the last target find its end the same way as the others, by reading
    // offset[X + 1].
    a.offset[dst] = uint32_t(a.weight.size());
    return a;
}

// Source index under the centre of target index X.
inline uint32_t centreIndex(uint32_t X, uint32_t src, uint32_t dst) {
    // Equal sizes map every index to itself. Shrinking 4 to 2 picks sources 1 and 3; enlarging 2
    // to 4 gives 0, 0, 1, 1.
    return uint32_t((uint64_t(2 * uint64_t(X) + 1) * src) / (2 * uint64_t(dst)));
}

// Half the weight is added first so that the division rounds to nearest: sum 5 over weight 2 gives
// 3. The weight must not be 0.
inline uint8_t roundedMean(uint64_t sum, uint64_t weight) {
    return uint8_t((sum + weight / 2) / weight);
}

}  // namespace

// Either picks one source pixel per target or averages the covered area. `out` must be a different
// vector from `src`, since it is resized and written while `src` is still being read.
void resample(const std::vector<Px>& src, const std::vector<uint8_t>* srcMask, int32_t sw, int32_t sh,
              int32_t dw, int32_t dh, StretchMode mode, std::vector<Px>& out, std::vector<uint8_t>* outMask) {
    const size_t W = size_t(dw), H = size_t(dh);
    out.resize(W * H);
    // Without a source mask the output mask is still sized and stays all opaque.
    if (outMask) outMask->assign(W * H, 0);
    const bool withMask = srcMask && outMask;

    // An unchanged size takes this path in either mode, which makes it an exact copy.
    if (mode == StretchMode::ColorOnColor || (sw == dw && sh == dh)) {
        std::vector<uint32_t> cols(W);
        for (size_t X = 0; X < W; ++X) cols[X] = centreIndex(uint32_t(X), uint32_t(sw), uint32_t(dw));
        for (size_t Y = 0; Y < H; ++Y) {
            const size_t sy = centreIndex(uint32_t(Y), uint32_t(sh), uint32_t(dh));
            for (size_t X = 0; X < W; ++X) {
                const size_t s = sy * size_t(sw) + cols[X];
                out[Y * W + X] = src[s];
                if (withMask) (*outMask)[Y * W + X] = (*srcMask)[s];
            }
        }
        return;
    }

    // The axes are weighted separately and multiplied per pixel below, so the weights of one
    // target pixel add up to sw * sh.
    const AxisWeights ax = areaWeights(uint32_t(sw), uint32_t(dw));
    const AxisWeights ay = areaWeights(uint32_t(sh), uint32_t(dh));
    for (size_t Y = 0; Y < H; ++Y) {
        for (size_t X = 0; X < W; ++X) {
            // Sums of opaque [0] and masked [1] source pixels, kept apart so
            // that a pixel's colour comes only from pixels of its own kind:
            // an opaque edge does not darken or lighten towards the Screen
            // and Inverse pixels beside it.
            uint64_t sum[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
            uint64_t total[2] = {0, 0};
            for (uint32_t j = ay.offset[Y]; j < ay.offset[Y + 1]; ++j) {
                const size_t sy = ay.first[Y] + (j - ay.offset[Y]);
                const uint64_t wy = ay.weight[j];
                const Px* row = src.data() + sy * size_t(sw);
                const uint8_t* mrow = withMask ? srcMask->data() + sy * size_t(sw) : nullptr;
                for (uint32_t i = ax.offset[X]; i < ax.offset[X + 1]; ++i) {
                    const size_t sx = ax.first[X] + (i - ax.offset[X]);
                    const uint64_t w = wy * ax.weight[i];
                    const Px& p = row[sx];
                    // Without a mask every pixel counts as opaque, and the masked sums stay 0.
                    const int k = mrow ? (mrow[sx] ? 1 : 0) : 0;
                    sum[k][0] += w * p.b;
                    sum[k][1] += w * p.g;
                    sum[k][2] += w * p.r;
                    sum[k][3] += w * p.a;
                    total[k] += w;
                }
            }
            // Masked only where masked pixels cover more than half the area;
            // at exactly half the pixel stays opaque, so one-pixel lines
            // survive a 2:1 shrink.
            const int k = 2 * total[1] > total[0] + total[1] ? 1 : 0;
            Px& o = out[Y * W + X];
            // total[k] cannot be 0 here: k is 1 only when masked weight exists, and k is 0 only
            // when at least half of the weight is opaque.
            o.b = roundedMean(sum[k][0], total[k]);
            o.g = roundedMean(sum[k][1], total[k]);
            o.r = roundedMean(sum[k][2], total[k]);
            o.a = roundedMean(sum[k][3], total[k]);
            if (withMask) (*outMask)[Y * W + X] = uint8_t(k);
        }
    }
}

// Distinct colours in order of first appearance, found through a small
// open-addressing table; stops counting past 256.
namespace {

class ColorIndex {
public:
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
    // The empty mark has its top byte set, while keyOf fills only the low 24 bits, so no colour
    // can be mistaken for a free slot.
    ColorIndex() { keys_.fill(kEmpty); }
    // Index of the colour, adding it when it is new; -1 when the list is
    // full (257 colours seen).
    int find(uint32_t key) const {
        // Probes onward from the hash slot and wraps at the end. Reaching a free slot means the
        // colour was never added, which gives -1; since the table is never full, the loop ends.
        for (uint32_t h = hash(key);; h = (h + 1) & kMask) {
            if (keys_[h] == key) return values_[h];
            if (keys_[h] == kEmpty) return -1;
        }
    }
    // Returns the existing index of a known colour, otherwise appends it. There is room for 257
    // colours, so the caller has to stop adding at that count, as reducePixels does.
    int add(uint32_t key) {
        uint32_t h = hash(key);
        for (; keys_[h] != kEmpty; h = (h + 1) & kMask)
            if (keys_[h] == key) return values_[h];
        keys_[h] = key;
        values_[h] = int16_t(count_);
        order_[size_t(count_)] = key;
        return count_++;
    }
    int count() const { return count_; }
    uint32_t keyAt(int i) const { return order_[size_t(i)]; }

private:
    static constexpr uint32_t kSlots = 1024;  // more than twice 257
    static constexpr uint32_t kMask = kSlots - 1;
    // The multiplication wraps at 32 bits and the shift keeps the top 10, giving 0 to 1023. The
    // shift belongs to kSlots: changing one requires changing the other.
    static uint32_t hash(uint32_t key) { return (key * 2654435761u) >> 22; }
    std::array<uint32_t, kSlots> keys_;
    std::array<int16_t, kSlots> values_{};
    std::array<uint32_t, 257> order_{};
    int count_ = 0;
};

// Alpha is left out, so pixels that differ only in alpha count as one colour. Blue is in the low
// byte here, unlike in a ColorValue.
inline uint32_t keyOf(const Px& p) { return uint32_t(p.b) | (uint32_t(p.g) << 8) | (uint32_t(p.r) << 16); }
inline ColorValue colorOf(const Px& p) { return rgb(p.r, p.g, p.b); }
// The sum of the three channel differences, from 0 for equal colours to 765 between black and
// white. The top byte is ignored.
inline uint32_t distance(ColorValue a, ColorValue b) {
    return uint32_t(std::abs(int(a & 0xFF) - int(b & 0xFF)) + std::abs(int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF)) +
                    std::abs(int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF)));
}

// Makes sure the used entries hold black and white. A missing one goes
// after the used entries when there is room, else into an entry no pixel
// refers to, taken from the highest index down; when every entry is in use
// the entry fewest pixels refer to (the highest such index) gives way and
// its pixels move to their nearest other entry.
void ensureBlackAndWhite(const std::vector<Px>& pixels, ReduceResult& r) {
    auto present = [&](bool (*is)(ColorValue)) {
        for (int i = 0; i < r.used; ++i)
            if (is(r.table[size_t(i)])) return true;
        return false;
    };
    bool needBlack = !present(isBlackValue);
    bool needWhite = !present(isWhiteValue);
    if (!needBlack && !needWhite) return;

    // The missing entries are appended together or not at all: 254 used entries leave room for
    // both, but 255 with both missing would need 257 and goes on to replacing.
    const int missing = int(needBlack) + int(needWhite);
    if (r.used + missing <= 256) {
        if (needBlack) r.table[size_t(r.used++)] = 0x000000;
        if (needWhite) r.table[size_t(r.used++)] = 0xFFFFFF;
        return;
    }

    std::array<uint64_t, 256> uses{};
    for (uint8_t i : r.indices) ++uses[i];
    // Black is served first, then white from the next free entry further down. If 255 and 250 are
    // unused and both colours are missing, black goes to 255 and white to 250.
    for (int k = r.used - 1; k >= 0 && (needBlack || needWhite); --k) {
        // An unused black or white entry is still the other ink's entry.
        if (uses[size_t(k)] != 0 || isBlackValue(r.table[size_t(k)]) || isWhiteValue(r.table[size_t(k)])) continue;
        if (needBlack) {
            r.table[size_t(k)] = 0x000000;
            needBlack = false;
        } else {
            r.table[size_t(k)] = 0xFFFFFF;
            needWhite = false;
        }
    }

    // No free entry left: the least used colour gives way.
    for (int pass = 0; pass < 2; ++pass) {
        // Black comes first. The entry it takes is black by the time white looks for one, so the
        // second pass skips it.
        const bool black = pass == 0;
        if (black ? !needBlack : !needWhite) continue;
        int victim = -1;
        for (int k = r.used - 1; k >= 0; --k) {
            const ColorValue c = r.table[size_t(k)];
            if (isBlackValue(c) || isWhiteValue(c)) continue;  // never the other ink's entry
            // The strict comparison with the scan going down leaves the highest index as the
            // choice among equal counts.
            if (victim < 0 || uses[size_t(k)] < uses[size_t(victim)]) victim = k;
        }
        if (victim < 0) continue;  // every entry is black or white: both are present
        r.table[size_t(victim)] = black ? 0x000000 : 0xFFFFFF;
        for (size_t p = 0; p < r.indices.size(); ++p) {
            if (r.indices[p] != victim) continue;
            // The pixel's own colour is compared, not the old entry's, so pixels that shared the
            // victim can end up in different entries.
            const ColorValue c = colorOf(pixels[p]);
            uint32_t best = 0, bestDist = UINT32_MAX;
            for (int k = 0; k < r.used; ++k) {
                if (k == victim) continue;
                const uint32_t d = distance(c, r.table[size_t(k)]);
                if (d < bestDist) {
                    bestDist = d;
                    best = uint32_t(k);
                }
            }
            r.indices[p] = uint8_t(best);
            // Counts follow the moved pixels, so the pass for white chooses its least used entry
            // from current numbers.
            ++uses[best];
        }
        uses[size_t(victim)] = 0;
    }
}

}  // namespace

// Up to 256 distinct colours are kept exactly, in order of first appearance; more go through the
// NeuQuant network. False means that no reduction was made.
bool reducePixels(const std::vector<Px>& pixels, ReduceResult& r) {
    try {
        r = ReduceResult{};
        r.indices.resize(pixels.size());
        ColorIndex colors;
        bool many = false;
        for (const Px& p : pixels) {
            if (colors.count() == 257) {
                many = true;
                break;
            }
            colors.add(keyOf(p));
        }
        // The loop notices the 257th colour only at the pixel after it. This catches the case
        // where that colour belongs to the very last pixel.
        if (colors.count() > 256) many = true;

        if (!many) {
            r.used = colors.count();
            for (int i = 0; i < r.used; ++i) {
                const uint32_t k = colors.keyAt(i);
                r.table[size_t(i)] = rgb(uint8_t(k >> 16), uint8_t(k >> 8), uint8_t(k));
            }
            // Each colour was added in the loop above, so find cannot return -1 here.
            for (size_t i = 0; i < pixels.size(); ++i) r.indices[i] = uint8_t(colors.find(keyOf(pixels[i])));
        } else {
            // The network is given three bytes per pixel in the order blue, green, red; indexOf
            // below takes the channels in the same order.
            std::vector<uint8_t> packed(3 * pixels.size());
            for (size_t i = 0; i < pixels.size(); ++i) {
                packed[3 * i] = pixels[i].b;
                packed[3 * i + 1] = pixels[i].g;
                packed[3 * i + 2] = pixels[i].r;
            }
            NeuQuant net;
            if (!net.learn(packed.data(), pixels.size())) return false;  // cannot happen past 256 colours
            r.table = net.table();
            r.used = NeuQuant::kNetSize;
            r.quantised = true;
            for (size_t i = 0; i < pixels.size(); ++i)
                r.indices[i] = uint8_t(net.indexOf(pixels[i].b, pixels[i].g, pixels[i].r));
        }

        // Has to come before the search below, because it may add entries or change them and move
        // pixels to other indices.
        ensureBlackAndWhite(pixels, r);
        // Entries past `used` are cleared to black, but the search below stops at `used` and never
        // takes one of them for the Screen entry.
        for (int i = r.used; i < 256; ++i) r.table[size_t(i)] = 0;
        r.screenIndex = r.inverseIndex = -1;
        for (int i = 0; i < r.used; ++i) {
            const ColorValue c = r.table[size_t(i)];
            // An exact table uses its first black and white, a quantised one its last: black at 3
            // and 40 gives 3 in the first case and 40 in the second.
            if (isBlackValue(c) && (r.quantised || r.screenIndex < 0)) r.screenIndex = i;
            if (isWhiteValue(c) && (r.quantised || r.inverseIndex < 0)) r.inverseIndex = i;
        }
        return true;
    } catch (const std::bad_alloc&) {
        r = ReduceResult{};
        return false;
    }
}

}  // namespace conv
}  // namespace

using conv::Px;

// ---------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------

uint32_t Picture::stride() const {
    // 0 means that the width or depth is not supported; isValid and makePicture use it as their
    // test of both.
    if (width < 1 || width > kMaxPictureSide) return 0;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) return 0;
    return uint32_t(conv::rowBytes(width, bitCount));
}

bool Picture::isValid() const {
    if (height < 1 || height > kMaxPictureSide) return false;
    const uint32_t s = stride();
    // A buffer longer than needed is accepted; only a shorter one makes the picture invalid.
    return s != 0 && uint64_t(bits.size()) >= uint64_t(s) * uint64_t(height);
}

// Gives black (0) for a position outside, an invalid picture or an index past the table, so
// callers cannot tell these from a black pixel.
ColorValue Picture::colorAt(int32_t x, int32_t y) const {
    if (!isValid() || x < 0 || y < 0 || x >= width || y >= height) return 0;
    const uint8_t* row = bits.data() + size_t(height - 1 - y) * stride();
    const size_t ux = size_t(x);
    uint32_t index = 0;
    switch (bitCount) {
        case 1: index = (row[ux / 8] >> (7 - ux % 8)) & 1u; break;
        case 4: index = ux % 2 == 0 ? uint32_t(row[ux / 2] >> 4) : uint32_t(row[ux / 2] & 0x0F); break;
        case 8: index = row[ux]; break;
        case 24: return rgb(row[3 * ux + 2], row[3 * ux + 1], row[3 * ux]);
        default: return rgb(row[4 * ux + 2], row[4 * ux + 1], row[4 * ux]);
    }
    const size_t limit = std::min(table.size(), size_t(1) << bitCount);
    return index < limit ? (table[index] & 0xFFFFFF) : 0;
}

// Only 32-bit pictures carry alpha; everything else, positions outside included, counts as opaque.
uint8_t Picture::alphaAt(int32_t x, int32_t y) const {
    if (bitCount != 32 || !isValid() || x < 0 || y < 0 || x >= width || y >= height) return 255;
    return bits[size_t(height - 1 - y) * stride() + 4 * size_t(x) + 3];
}

// Builds the picture aside and moves it into `out` at the end, so `out` is either complete with
// all bits zero or an empty picture.
bool makePicture(Picture& out, int32_t width, int32_t height, uint16_t bitCount,
                 const std::vector<ColorValue>& table) {
    Picture p;
    p.width = width;
    p.height = height;
    p.bitCount = bitCount;
    const uint32_t s = p.stride();
    // stride() looks only at width and depth, so the height needs its own check.
    if (s == 0 || height < 1 || height > kMaxPictureSide) {
        out = Picture{};
        return false;
    }
    try {
        p.table = table;
        p.bits.assign(size_t(uint64_t(s) * uint64_t(height)), 0);
    } catch (const std::bad_alloc&) {
        out = Picture{};
        return false;
    }
    out = std::move(p);
    return true;
}

namespace {
namespace conv {

// The reverse of decodePicture: `px` holds width * height pixels from the top, which are written
// bottom-up. The padding bytes keep the zeros from makePicture.
bool encodePicture(const std::vector<Px>& px, int32_t width, int32_t height, uint16_t bitCount,
                   const std::vector<ColorValue>& table, Picture& out) {
    if (!makePicture(out, width, height, bitCount, table)) return false;
    const size_t w = size_t(width), h = size_t(height);
    const uint32_t stride = out.stride();
    const size_t entries = std::min(table.size(), size_t(1) << std::min<uint32_t>(bitCount, 8));
    for (size_t y = 0; y < h; ++y) {
        uint8_t* row = out.bits.data() + (h - 1 - y) * size_t(stride);
        const Px* s = px.data() + y * w;
        for (size_t x = 0; x < w; ++x) {
            switch (bitCount) {
                case 24:
                    row[3 * x] = s[x].b;
                    row[3 * x + 1] = s[x].g;
                    row[3 * x + 2] = s[x].r;
                    break;
                case 32:
                    row[4 * x] = s[x].b;
                    row[4 * x + 1] = s[x].g;
                    row[4 * x + 2] = s[x].r;
                    row[4 * x + 3] = s[x].a;
                    break;
                default:
                    // Each pixel takes its nearest table colour by itself, without dithering.
                    writeIndex(row, bitCount, x, nearestIndexIn(table.data(), entries, colorOf(s[x])));
                    break;
            }
        }
    }
    return true;
}

}  // namespace conv
}  // namespace

bool stretchPicture(const Picture& source, int32_t width, int32_t height, StretchMode mode,
                    uint16_t bitCount, const std::vector<ColorValue>& table, Picture& out) {
    // Carries just the target's width and depth so that stride() can check them before anything is
    // allocated. A refused request leaves `out` as it was.
    Picture probe;
    probe.width = width;
    probe.height = height;
    probe.bitCount = bitCount;
    if (!source.isValid() || probe.stride() == 0 || height < 1 || height > kMaxPictureSide) return false;
    try {
        std::vector<Px> src, dst;
        if (!conv::decodePicture(source, false, src)) return false;
        conv::resample(src, nullptr, source.width, source.height, width, height, mode, dst, nullptr);
        return conv::encodePicture(dst, width, height, bitCount, table, out);
    } catch (const std::bad_alloc&) {
        out = Picture{};
        return false;
    }
}

bool reduceTo8Bit(const Picture& source, ReducedPicture& out, Notices& notices) {
    // Cleared first, so a false result also leaves an empty picture. An invalid source returns
    // without a notice; running out of memory adds one.
    out = ReducedPicture{};
    if (!source.isValid()) return false;
    try {
        std::vector<Px> px;
        // Passing true merges the fully transparent pixels of a 32-bit source into black before
        // colours are counted.
        conv::decodePicture(source, true, px);
        conv::ReduceResult r;
        // Thrown so that every failure shares the clean-up and the message in the handler below.
        if (!conv::reducePixels(px, r)) throw std::bad_alloc();
        if (!makePicture(out.picture, source.width, source.height, 8,
                         std::vector<ColorValue>(r.table.begin(), r.table.end())))
            throw std::bad_alloc();
        const size_t w = size_t(source.width), h = size_t(source.height);
        const uint32_t stride = out.picture.stride();
        // The indices run from the top row and the picture is stored bottom-up, so each row is
        // copied to its mirrored place. The row padding stays 0.
        for (size_t y = 0; y < h; ++y)
            std::copy(r.indices.begin() + ptrdiff_t(y * w), r.indices.begin() + ptrdiff_t((y + 1) * w),
                      out.picture.bits.begin() + ptrdiff_t((h - 1 - y) * stride));
        out.usedEntries = r.used;
        out.screenIndex = r.screenIndex;
        out.inverseIndex = r.inverseIndex;
        out.quantised = r.quantised;
        return true;
    } catch (const std::bad_alloc&) {
        out = ReducedPicture{};
        notices.push_back({kStringOutOfMemory, NoticeKind::Error, 0});
        return false;
    }
}

// ---------------------------------------------------------------------------
// Colours, masks and inks
// ---------------------------------------------------------------------------

uint32_t nearestIndexIn(const ColorValue* table, size_t entries, ColorValue c) {
    // A null or empty table gives index 0, so a caller that goes on to read that entry needs at
    // least one.
    if (table == nullptr) return 0;
    uint32_t best = 0, bestDist = UINT32_MAX;
    for (size_t i = 0; i < entries; ++i) {
        const uint32_t d = conv::distance(c, table[i]);
        // Only a smaller distance replaces the best, so ties go to the lowest index. Against black
        // and white, grey 128 is 384 and 381 away and takes white.
        if (d < bestDist) {
            bestDist = d;
            best = uint32_t(i);
            if (d == 0) break;
        }
    }
    return best;
}

namespace {

// Expects four bytes per pixel without row padding, and mask rows padded to 32 bits: a width of 33
// needs 8 mask bytes per row. `maskStride` is set only when the size is in range.
bool maskSizesFit(size_t pixelBytes, size_t maskBytes, int32_t width, int32_t height, uint64_t& maskStride) {
    if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) return false;
    maskStride = conv::rowBytes(width, 1);
    return uint64_t(pixelBytes) >= 4 * uint64_t(width) * uint64_t(height) &&
           uint64_t(maskBytes) >= maskStride * uint64_t(height);
}

}  // namespace

bool maskFromAlpha(const uint8_t* pixels, size_t pixelBytes, uint8_t* mask, size_t maskBytes,
                   int32_t width, int32_t height, AlphaMaskMode mode) {
    uint64_t ms = 0;
    if (!pixels || !mask || !maskSizesFit(pixelBytes, maskBytes, width, height, ms)) return false;
    // With HalfIsOpaque, alpha 127 is masked and 128 is not; in the other mode only alpha 0 is
    // masked.
    const uint8_t limit = mode == AlphaMaskMode::HalfIsOpaque ? 128 : 1;  // alpha below this is transparent
    // Row y of the pixels goes with row y of the mask without flipping, so both buffers must run
    // in the same direction.
    for (size_t y = 0; y < size_t(height); ++y) {
        const uint8_t* p = pixels + y * 4 * size_t(width);
        uint8_t* m = mask + y * size_t(ms);
        // The whole row is cleared, padding included, since the loop below only sets bits.
        std::fill(m, m + ms, uint8_t(0));
        for (size_t x = 0; x < size_t(width); ++x)
            if (p[4 * x + 3] < limit) m[x / 8] |= uint8_t(0x80u >> (x % 8));
    }
    return true;
}

// The reverse of maskFromAlpha, but with two levels only: masked pixels get alpha 0, the others
// 255. The colour bytes are not touched.
bool alphaFromMask(uint8_t* pixels, size_t pixelBytes, const uint8_t* mask, size_t maskBytes,
                   int32_t width, int32_t height) {
    uint64_t ms = 0;
    if (!pixels || !mask || !maskSizesFit(pixelBytes, maskBytes, width, height, ms)) return false;
    for (size_t y = 0; y < size_t(height); ++y) {
        uint8_t* p = pixels + y * 4 * size_t(width);
        const uint8_t* m = mask + y * size_t(ms);
        for (size_t x = 0; x < size_t(width); ++x)
            p[4 * x + 3] = (m[x / 8] & (0x80u >> (x % 8))) ? 0 : 255;
    }
    return true;
}

// Gives every masked pixel the record's black or white, whichever is closer to its brightness. The
// mask and the opaque pixels stay unchanged.
void normaliseMaskedPixels(ImageFormat& rec, int32_t screenValue, int32_t inverseValue) {
    if (!conv::recordIsConsistent(rec)) return;
    const uint32_t bits = uint32_t(rec.bitCount());
    const uint32_t n = rec.colorTableEntries();
    std::array<ColorValue, 256> table{};
    for (uint32_t i = 0; i < n; ++i) table[i] = rec.tableColor(i);
    uint32_t screen = 0, inverse = 0;
    if (n) {
        // A given value is used if it lies inside the table; otherwise, as with -1, the entry
        // nearest to black (or to white, below) stands in.
        screen = screenValue >= 0 && uint32_t(screenValue) < n ? uint32_t(screenValue)
                                                               : nearestIndexIn(table.data(), n, 0x000000);
        inverse = inverseValue >= 0 && uint32_t(inverseValue) < n ? uint32_t(inverseValue)
                                                                  : nearestIndexIn(table.data(), n, 0xFFFFFF);
    }
    uint8_t* xorBits = rec.xorBits();
    const uint8_t* andBits = rec.andBits();
    const uint32_t stride = rec.xorStride();
    // Image and mask are both stored bottom-up, so rows with the same number belong together and
    // no flip is needed.
    for (size_t r = 0; r < size_t(rec.height); ++r) {
        uint8_t* row = xorBits + r * stride;
        const uint8_t* m = andBits + r * rec.andStride;
        for (size_t x = 0; x < size_t(rec.width); ++x) {
            if (!(m[x / 8] & (0x80u >> (x % 8)))) continue;
            ColorValue c = 0;
            switch (bits) {
                case 1: c = table[(row[x / 8] >> (7 - x % 8)) & 1u]; break;
                case 4: c = table[x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F]; break;
                case 8: c = table[row[x]]; break;
                case 24: c = rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
                default: c = rgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]); break;
            }
            const uint32_t sum = (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF);
            // The limit is a channel sum of 381: grey 126 adds up to 378 and turns black, grey 127
            // reaches 381 and turns white.
            const bool dark = sum < 3 * 127;
            if (n) {
                conv::writeIndex(row, bits, x, dark ? screen : inverse);
            } else {
                const uint8_t v = dark ? 0 : 255;
                const size_t bpp = bits / 8;
                // Only the three colour bytes are written, so the alpha of a 32-bit pixel is kept.
                row[bpp * x] = row[bpp * x + 1] = row[bpp * x + 2] = v;
            }
        }
    }
    rec.displayStale = true;
}

// ---------------------------------------------------------------------------
// Building one format from another
// ---------------------------------------------------------------------------

bool buildFromFormat(Workspace& ws, int target, int source, PaletteState& palette, Notices& notices) {
    // Cleared before any check, so it is also off after a refused or failed build.
    ws.beginWithCurrentImage = false;
    // Negative numbers are refused before the casts to size_t. Source and target must differ, as
    // the target is rewritten from the source.
    if (target < 0 || source < 0 || target == source || size_t(target) >= ws.formats.size() ||
        size_t(source) >= ws.formats.size())
        return false;
    // These references point into ws.formats, so nothing below may add or remove formats while
    // they are in use.
    ImageFormat& dst = ws.formats[size_t(target)];
    const ImageFormat& src = ws.formats[size_t(source)];
    if (!conv::recordIsConsistent(dst) || !conv::recordIsConsistent(src)) return false;

    const bool both32 = src.bitCount() == 32 && dst.bitCount() == 32;
    const bool sameSize = src.width == dst.width && src.height == dst.height;
    // Pixels are averaged only when the size changes and at least one side has no alpha. Between
    // two 32-bit images they are picked singly, so no blended colours or alpha values arise.
    const StretchMode mode = both32 || sameSize ? StretchMode::ColorOnColor : StretchMode::Halftone;

    // Everything that allocates comes first, so that running out of memory
    // leaves the target as it was.
    std::vector<Px> px;
    std::vector<uint8_t> mask;
    conv::ReduceResult reduced;
    try {
        std::vector<Px> spx;
        std::vector<uint8_t> smask;
        conv::readRecord(src, spx, smask);
        // Passing both masks lets opaque and masked pixels be averaged apart and gives the target
        // its own mask.
        conv::resample(spx, &smask, src.width, src.height, dst.width, dst.height, mode, px, &mask);
    } catch (const std::bad_alloc&) {
        notices.push_back({kStringOutOfMemory, NoticeKind::Error, 0});
        return false;
    }
    if (dst.colorFormat == Color256) {
        // The working picture of an 8-bit target is a 24-bit one: colours only.
        if (!conv::reducePixels(px, reduced)) {
            notices.push_back({kStringOutOfMemory, NoticeKind::Error, 0});
            notices.push_back({kStringReduceFailed, NoticeKind::Exclamation, 0});
            return false;
        }
        // The entries the picture does not use keep the default palette's
        // colours, so the new image's palette is one to paint with.
        if (palette.defaultPaletteLoaded || readDefaultPalette(palette))
            for (int i = reduced.used; i < 256; ++i) reduced.table[size_t(i)] = palette.defaultPalette[size_t(i)];
    }

    const size_t w = size_t(dst.width), h = size_t(dst.height);
    const uint32_t bits = uint32_t(dst.bitCount());
    const uint32_t n = dst.colorTableEntries();
    // The new colours must be in the record before `table` is read back from it below. Other
    // indexed formats keep the table they have, and pixels are matched to that.
    if (dst.colorFormat == Color256)
        for (uint32_t i = 0; i < 256; ++i) dst.setTableColor(i, reduced.table[i]);
    std::array<ColorValue, 256> table{};
    for (uint32_t i = 0; i < n; ++i) table[i] = dst.tableColor(i);

    uint8_t* xorBits = dst.xorBits();
    uint8_t* andBits = dst.andBits();
    const uint32_t stride = dst.xorStride();
    // Cleared in full because the pixel loop only sets bits.
    std::fill(andBits, andBits + dst.andSize, uint8_t(0));
    for (size_t y = 0; y < h; ++y) {
        uint8_t* row = xorBits + (h - 1 - y) * size_t(stride);
        uint8_t* mrow = andBits + (h - 1 - y) * size_t(dst.andStride);
        for (size_t x = 0; x < w; ++x) {
            const Px& p = px[y * w + x];
            switch (bits) {
                case 1:
                // These small tables are fixed at this point, so each pixel takes the nearest
                // entry; the 8-bit case below already has its indices from the reduction.
                case 4: conv::writeIndex(row, bits, x, nearestIndexIn(table.data(), n, conv::colorOf(p))); break;
                case 8: row[x] = reduced.indices[y * w + x]; break;
                case 24:
                    row[3 * x] = p.b;
                    row[3 * x + 1] = p.g;
                    row[3 * x + 2] = p.r;
                    break;
                default:
                    row[4 * x] = p.b;
                    row[4 * x + 1] = p.g;
                    row[4 * x + 2] = p.r;
                    // Alpha is taken over only from another 32-bit image. Otherwise the pixel
                    // starts opaque, and alphaFromMask lowers the masked ones to 0 after the loop.
                    row[4 * x + 3] = both32 ? p.a : 255;
                    break;
            }
            if (mask[y * w + x]) mrow[x / 8] |= uint8_t(0x80u >> (x % 8));
        }
    }
    // Needs the finished mask, so it cannot move into the pixel loop's place or before it.
    if (bits == 32 && !both32)
        alphaFromMask(xorBits, dst.xorSize, andBits, dst.andSize, dst.width, dst.height);
    if (bits == 32) dst.hasAlpha = true;

    // These are pixel values of the target's format: the defaults serve True Color and Windows XP,
    // while the indexed formats replace them with entry numbers.
    int32_t screen = 0, inverse = 0xFFFFFF;
    switch (dst.colorFormat) {
        case Monochrome: inverse = 1; break;
        case Color16: inverse = 15; break;
        case Color256:
            screen = reduced.screenIndex;
            inverse = reduced.inverseIndex;
            break;
        default: break;
    }
    dst.screenValue = screen;
    dst.inverseValue = inverse;
    palette.screenIndex = screen;
    palette.inverseIndex = inverse;
    // Comes last because it reads the new pixels, mask and colour table, and moves masked pixels
    // to the values chosen above.
    normaliseMaskedPixels(dst, screen, inverse);

    // A True Color or Windows XP format made from another image starts with
    // a fresh copy of the default palette as its paint palette.
    if (!isIndexedFormat(dst.colorFormat)) {
        // With the flag off, the next activatePalette for this record copies the default palette
        // into it.
        dst.hasPaintPalette = false;
        dst.paintPalette = {};
    }
    dst.isBlank = false;
    dst.displayStale = true;
    ws.isDirty = true;
    return true;
}

}  // namespace easelry
