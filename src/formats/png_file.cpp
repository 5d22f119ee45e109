// PNG files: header, decoder of every colour type and depth, RGBA writer (formats/, above the model).
#include "formats/png_file.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "formats/crc32.h"

namespace easelry {
namespace {

constexpr uint8_t kSignature[kPngSignatureSize] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr size_t kIhdrDataSize = 13;
constexpr size_t kChunkOverhead = 12;  // length, type and CRC
constexpr size_t kIhdrEnd = kPngSignatureSize + kChunkOverhead + kIhdrDataSize;
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFFu;
// Deflate never makes more than 1032 bytes of one byte of its input (a
// match of 258 bytes coded in two bits); anything the IHDR claims beyond
// that cannot be in the file.
constexpr uint64_t kMaxInflateRatio = 1032;
// zlib's counts are 32-bit; the streams are fed in pieces no larger.
constexpr uint64_t kZlibPiece = 1u << 30;
// Inflated rows are held this many bytes at a time (at least one row).
constexpr uint64_t kRowBlockBytes = 64 * 1024;

uint32_t getBe32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint16_t getBe16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
void putBe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

bool isType(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

uint32_t channelsOf(uint8_t colorType) {
    switch (colorType) {
        case 0: return 1;
        case 2: return 3;
        case 3: return 1;
        case 4: return 2;
        case 6: return 4;
        default: return 0;
    }
}

bool depthAllowed(uint8_t colorType, uint8_t depth) {
    switch (colorType) {
        case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6: return depth == 8 || depth == 16;
        default: return false;
    }
}

// Bytes of one row of `width` pixels, without its filter byte.
uint64_t rowBytesOf(uint64_t width, uint32_t bitsPerPixel) { return (width * bitsPerPixel + 7) / 8; }

// The seven Adam7 passes: first column and row, and their steps.
struct Pass {
    uint32_t x0, y0, dx, dy;
};
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr Pass kWhole = {0, 0, 1, 1};

uint32_t passExtent(uint32_t size, uint32_t start, uint32_t step) {
    return size > start ? (size - start + step - 1) / step : 0;
}

// One pass of the image as its rows come in the inflated data.
struct PassLayout {
    Pass pass;
    uint32_t width = 0, height = 0;
    uint64_t rowBytes = 0;
};

// Every non-empty pass (one for a plain image) and the bytes they need.
uint64_t layPasses(const PngHeader& h, std::vector<PassLayout>& out) {
    const uint32_t bpp = pngBitsPerPixel(h);
    uint64_t total = 0;
    const Pass* passes = h.interlace ? kAdam7 : &kWhole;
    const size_t count = h.interlace ? 7 : 1;
    for (size_t i = 0; i < count; ++i) {
        PassLayout l;
        l.pass = passes[i];
        l.width = passExtent(h.width, l.pass.x0, l.pass.dx);
        l.height = passExtent(h.height, l.pass.y0, l.pass.dy);
        if (l.width == 0 || l.height == 0) continue;  // an empty pass has no rows at all, not even filter bytes
        l.rowBytes = rowBytesOf(l.width, bpp);
        total += uint64_t(l.height) * (1 + l.rowBytes);
        out.push_back(l);
    }
    return total;
}

uint8_t paeth(uint8_t a, uint8_t b, uint8_t c) {
    const int p = int(a) + int(b) - int(c);
    const int pa = std::abs(p - int(a)), pb = std::abs(p - int(b)), pc = std::abs(p - int(c));
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// The Up filter undone: a row and the one above it never overlap.
void addRow(uint8_t* __restrict row, const uint8_t* __restrict prior, size_t n) {
    for (size_t i = 0; i < n; ++i) row[i] = uint8_t(row[i] + prior[i]);
}

// Undoes the filter of one row in place: `f` is its filter byte, the n
// bytes of the row follow; `prior` is the row above in the same pass
// (nothing for a pass's first row). False for a filter type above 4.
bool unfilterRow(uint8_t* f, const uint8_t* prior, size_t n, size_t bpp) {
    uint8_t* row = f + 1;
    switch (f[0]) {
        case 0: break;
        case 1:
            if (bpp == 4) {
                // Four samples at a time: bytewise sums, no carry between them.
                uint32_t left = 0;
                for (size_t i = 0; i + 4 <= n; i += 4) {
                    uint32_t v;
                    std::memcpy(&v, row + i, 4);
                    left = ((v & 0x7F7F7F7Fu) + (left & 0x7F7F7F7Fu)) ^ ((v ^ left) & 0x80808080u);
                    std::memcpy(row + i, &left, 4);
                }
            } else {
                for (size_t i = bpp; i < n; ++i) row[i] = uint8_t(row[i] + row[i - bpp]);
            }
            break;
        case 2:
            if (prior) addRow(row, prior, n);
            break;
        case 3:
            for (size_t i = 0; i < n; ++i) {
                const unsigned a = i >= bpp ? row[i - bpp] : 0, b = prior ? prior[i] : 0;
                row[i] = uint8_t(row[i] + ((a + b) >> 1));
            }
            break;
        case 4:
            for (size_t i = 0; i < n; ++i) {
                const uint8_t a = i >= bpp ? row[i - bpp] : 0, b = prior ? prior[i] : 0,
                              c = (prior && i >= bpp) ? prior[i - bpp] : 0;
                row[i] = uint8_t(row[i] + paeth(a, b, c));
            }
            break;
        default: return false;
    }
    return true;
}

// What turns the samples of a row into red, green, blue and alpha.
struct Samples {
    uint8_t colorType = 0, depth = 0;
    // Palette images, and grey below 8 bits: each index's RGBA.
    std::array<std::array<uint8_t, 4>, 256> lookup{};
    // tRNS of grey and RGB images: the one sample value (full depth) that is transparent.
    bool keyed = false;
    uint16_t keyGrey = 0, keyR = 0, keyG = 0, keyB = 0;
};

uint32_t subSample(const uint8_t* row, uint32_t i, uint32_t depth) {
    const uint32_t bit = i * depth;
    return (row[bit >> 3] >> (8 - depth - (bit & 7))) & ((1u << depth) - 1);
}

// Converts `count` pixels of an unfiltered row to RGBA, 4 bytes each.
void rowToRgba(const uint8_t* row, uint32_t count, const Samples& s, uint8_t* rgba) {
    const uint32_t d = s.depth;
    auto put = [&](uint32_t i, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        uint8_t* o = rgba + 4 * size_t(i);
        o[0] = r;
        o[1] = g;
        o[2] = b;
        o[3] = a;
    };
    switch (s.colorType) {
        case 0:
            if (d == 16) {
                for (uint32_t i = 0; i < count; ++i) {
                    const uint8_t g = row[2 * i];
                    put(i, g, g, g, s.keyed && getBe16(row + 2 * i) == s.keyGrey ? 0 : 255);
                }
            } else if (d == 8) {
                for (uint32_t i = 0; i < count; ++i) {
                    const uint8_t g = row[i];
                    put(i, g, g, g, s.keyed && g == s.keyGrey ? 0 : 255);
                }
            } else {
                for (uint32_t i = 0; i < count; ++i) std::memcpy(rgba + 4 * size_t(i), s.lookup[subSample(row, i, d)].data(), 4);
            }
            break;
        case 2:
            if (d == 16) {
                for (uint32_t i = 0; i < count; ++i) {
                    const uint8_t* p = row + 6 * size_t(i);
                    const bool key = s.keyed && getBe16(p) == s.keyR && getBe16(p + 2) == s.keyG && getBe16(p + 4) == s.keyB;
                    put(i, p[0], p[2], p[4], key ? 0 : 255);
                }
            } else {
                for (uint32_t i = 0; i < count; ++i) {
                    const uint8_t* p = row + 3 * size_t(i);
                    const bool key = s.keyed && p[0] == s.keyR && p[1] == s.keyG && p[2] == s.keyB;
                    put(i, p[0], p[1], p[2], key ? 0 : 255);
                }
            }
            break;
        case 3:
            if (d == 8) {
                for (uint32_t i = 0; i < count; ++i) std::memcpy(rgba + 4 * size_t(i), s.lookup[row[i]].data(), 4);
            } else {
                for (uint32_t i = 0; i < count; ++i) std::memcpy(rgba + 4 * size_t(i), s.lookup[subSample(row, i, d)].data(), 4);
            }
            break;
        case 4:
            for (uint32_t i = 0; i < count; ++i) {
                const uint8_t* p = row + (d == 16 ? 4 : 2) * size_t(i);
                put(i, p[0], p[0], p[0], p[d == 16 ? 2 : 1]);
            }
            break;
        default:
            if (d == 16) {
                for (uint32_t i = 0; i < count; ++i) {
                    const uint8_t* p = row + 8 * size_t(i);
                    put(i, p[0], p[2], p[4], p[6]);
                }
            } else {
                std::memcpy(rgba, row, 4 * size_t(count));
            }
            break;
    }
}

// The chunks the decoder reads, found in one walk over the file.
struct Chunks {
    std::vector<std::span<const uint8_t>> idat;
    uint64_t idatBytes = 0;
    std::span<const uint8_t> plte, trns;
    bool seenPlte = false, seenTrns = false, seenIend = false;
    bool misnamed = false;  // a chunk whose type's fourth byte is not a letter
};

PngStatus walkChunks(std::span<const uint8_t> file, Chunks& c) {
    size_t pos = kIhdrEnd;
    while (pos < file.size()) {
        const size_t left = file.size() - pos;
        if (left < kChunkOverhead) return PngStatus::Truncated;
        const uint32_t length = getBe32(file.data() + pos);
        if (length > kMaxChunkLength) return PngStatus::Damaged;
        if (uint64_t(length) > uint64_t(left - kChunkOverhead)) return PngStatus::Truncated;
        const uint8_t* type = file.data() + pos + 4;
        const std::span<const uint8_t> data = file.subspan(pos + 8, length);
        pos += kChunkOverhead + length;
        const uint8_t last = type[3] | 0x20;
        if (last < 'a' || last > 'z') c.misnamed = true;
        if (isType(type, "IHDR")) return PngStatus::BadHeader;
        if (isType(type, "IEND")) {
            c.seenIend = true;
            break;
        }
        if (isType(type, "IDAT")) {
            c.idat.push_back(data);
            c.idatBytes += length;
        } else if (isType(type, "PLTE") && !c.seenPlte) {
            c.plte = data;
            c.seenPlte = true;
        } else if (isType(type, "tRNS") && !c.seenTrns) {
            c.trns = data;
            c.seenTrns = true;
        }
    }
    return PngStatus::Ok;
}

// Palette, grey levels and tRNS of the image; false when a palette image has
// no usable PLTE. `alpha` says whether the picture carries alpha.
bool prepareSamples(const PngHeader& h, const Chunks& c, Samples& s, bool& alpha) {
    s.colorType = h.colorType;
    s.depth = h.bitDepth;
    alpha = h.colorType == 4 || h.colorType == 6;
    const size_t t = c.trns.size();
    if (h.colorType == 3) {
        const size_t entries = c.plte.size() / 3;
        if (!c.seenPlte || c.plte.size() % 3 != 0 || entries < 1 || entries > 256) return false;
        for (size_t i = 0; i < 256; ++i) s.lookup[i] = {0, 0, 0, 255};
        for (size_t i = 0; i < entries; ++i) {
            s.lookup[i] = {c.plte[3 * i], c.plte[3 * i + 1], c.plte[3 * i + 2], 255};
            if (i < t) s.lookup[i][3] = c.trns[i];
        }
        alpha = c.seenTrns && t >= 1 && t <= entries;
        if (!alpha)
            for (auto& e : s.lookup) e[3] = 255;
    } else if (h.colorType == 0 && c.seenTrns && t == 2) {
        s.keyed = alpha = true;
        s.keyGrey = getBe16(c.trns.data());
    } else if (h.colorType == 2 && c.seenTrns && t == 6) {
        s.keyed = alpha = true;
        s.keyR = getBe16(c.trns.data());
        s.keyG = getBe16(c.trns.data() + 2);
        s.keyB = getBe16(c.trns.data() + 4);
    }
    if (h.colorType == 0 && h.bitDepth < 8) {
        const uint32_t levels = 1u << h.bitDepth;
        for (uint32_t v = 0; v < levels; ++v) {
            const uint8_t g = uint8_t(v * 255 / (levels - 1));
            s.lookup[v] = {g, g, g, uint8_t(s.keyed && v == s.keyGrey ? 0 : 255)};
        }
    }
    return true;
}

// The IDAT data inflated a row at a time, so that only the rows being
// unfiltered are held. Data after the image is ignored.
class RowInflater {
public:
    explicit RowInflater(const Chunks& c) : chunks_(c) { ready_ = inflateInit(&zs_) == Z_OK; }
    ~RowInflater() {
        if (ready_) inflateEnd(&zs_);
    }
    RowInflater(const RowInflater&) = delete;
    RowInflater& operator=(const RowInflater&) = delete;

    // Fills the n bytes at `out` with the next inflated bytes.
    PngStatus read(uint8_t* out, size_t n) {
        if (!ready_) return PngStatus::OutOfMemory;
        zs_.next_out = out;
        zs_.avail_out = 0;
        size_t done = 0;
        while (done < n) {
            if (ended_) return chunks_.seenIend ? PngStatus::Damaged : PngStatus::Truncated;
            if (zs_.avail_in == 0) {
                if (inLeft_ == 0) {
                    if (next_ == chunks_.idat.size()) return chunks_.seenIend ? PngStatus::Damaged : PngStatus::Truncated;
                    in_ = chunks_.idat[next_].data();
                    inLeft_ = chunks_.idat[next_].size();
                    ++next_;
                    continue;
                }
                const uint64_t piece = std::min(inLeft_, kZlibPiece);
                zs_.next_in = const_cast<Bytef*>(in_);
                zs_.avail_in = uInt(piece);
                in_ += piece;
                inLeft_ -= piece;
            }
            if (zs_.avail_out == 0) zs_.avail_out = uInt(std::min<uint64_t>(n - done, kZlibPiece));
            const int ret = inflate(&zs_, Z_NO_FLUSH);
            done = size_t(zs_.next_out - out);
            if (ret == Z_STREAM_END) ended_ = true;
            else if (ret != Z_OK && ret != Z_BUF_ERROR) return ret == Z_MEM_ERROR ? PngStatus::OutOfMemory : PngStatus::Damaged;
        }
        return PngStatus::Ok;
    }

private:
    const Chunks& chunks_;
    z_stream zs_{};
    bool ready_ = false, ended_ = false;
    size_t next_ = 0;
    const uint8_t* in_ = nullptr;
    uint64_t inLeft_ = 0;
};

// Places the converted pixels of row r of a pass into the picture.
void scatterRow(const uint8_t* row, uint32_t r, const PassLayout& l, const Samples& s, Picture& out,
                std::vector<uint8_t>& rgba) {
    const uint32_t stride = out.stride();
    const uint32_t bytesPerPixel = out.bitCount / 8;
    const uint32_t y = l.pass.y0 + r * l.pass.dy;
    uint8_t* dst = out.bits.data() + size_t(out.height - 1 - int32_t(y)) * stride;
    if (s.colorType == 6 && s.depth == 8 && l.pass.dx == 1) {
        // The common case, straight into place: red and blue change places.
        for (uint32_t i = 0; i < l.width; ++i) {
            uint32_t v;
            std::memcpy(&v, row + 4 * size_t(i), 4);
            if constexpr (std::endian::native == std::endian::little)
                v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
            else
                v = (v & 0x00FF00FFu) | ((v >> 16) & 0xFF00u) | ((v & 0xFF00u) << 16);
            std::memcpy(dst + 4 * size_t(i), &v, 4);
        }
        return;
    }
    rowToRgba(row, l.width, s, rgba.data());
    for (uint32_t i = 0; i < l.width; ++i) {
        uint8_t* o = dst + size_t(l.pass.x0 + i * l.pass.dx) * bytesPerPixel;
        const uint8_t* p = rgba.data() + 4 * size_t(i);
        o[0] = p[2];
        o[1] = p[1];
        o[2] = p[0];
        if (bytesPerPixel == 4) o[3] = p[3];
    }
}

// Zero-filled room for n bytes; false when it cannot be had.
bool tryAssign(std::vector<uint8_t>& v, uint64_t n) {
    if (n > uint64_t(v.max_size())) return false;
    return allocateZeroed(v, size_t(n));
}

void appendChunk(std::vector<uint8_t>& out, const char* type, std::span<const uint8_t> data) {
    uint8_t head[8];
    putBe32(head, uint32_t(data.size()));
    std::memcpy(head + 4, type, 4);
    out.insert(out.end(), head, head + 8);
    out.insert(out.end(), data.begin(), data.end());
    const uint32_t crc = crc32(data, crc32(std::span<const uint8_t>(head + 4, 4)));
    uint8_t tail[4];
    putBe32(tail, crc);
    out.insert(out.end(), tail, tail + 4);
}

// Filters the row `cur` of n bytes of RGBA pixels with `type` into `out`.
// `prev` is the unfiltered row above (Up, Average and Paeth need one).
void filterRow(int type, const uint8_t* cur, const uint8_t* prev, uint8_t* out, size_t n) {
    constexpr size_t bpp = 4;
    const size_t first = std::min(bpp, n);
    switch (type) {
        case 1:
            for (size_t i = 0; i < first; ++i) out[i] = cur[i];
            for (size_t i = bpp; i < n; ++i) out[i] = uint8_t(cur[i] - cur[i - bpp]);
            break;
        case 2:
            for (size_t i = 0; i < n; ++i) out[i] = uint8_t(cur[i] - prev[i]);
            break;
        case 3:
            for (size_t i = 0; i < first; ++i) out[i] = uint8_t(cur[i] - (prev[i] >> 1));
            for (size_t i = bpp; i < n; ++i) out[i] = uint8_t(cur[i] - ((unsigned(cur[i - bpp]) + prev[i]) >> 1));
            break;
        case 4:
            for (size_t i = 0; i < first; ++i) out[i] = uint8_t(cur[i] - prev[i]);  // Paeth of (0, b, 0) is b
            for (size_t i = bpp; i < n; ++i) out[i] = uint8_t(cur[i] - paeth(cur[i - bpp], prev[i], prev[i - bpp]));
            break;
        default:
            std::memcpy(out, cur, n);
            break;
    }
}

// The filter type whose filtered bytes (each 0..255) sum least for the row
// `cur`, ties to the first of None, Sub and, with a row above, Up, Average
// and Paeth; all are scored in one pass over the row, none written.
int bestFilter(const uint8_t* cur, const uint8_t* prev, size_t n) {
    constexpr size_t bpp = 4;
    uint64_t sum[5] = {};
    const size_t first = std::min(bpp, n);
    if (!prev) {
        for (size_t i = 0; i < first; ++i) sum[0] += uint32_t(cur[i]), sum[1] += uint32_t(cur[i]);
        for (size_t i = bpp; i < n; ++i) {
            sum[0] += uint32_t(cur[i]);
            sum[1] += uint32_t(uint8_t(cur[i] - cur[i - bpp]));
        }
        return sum[1] < sum[0] ? 1 : 0;
    }
    for (size_t i = 0; i < first; ++i) {
        sum[0] += uint32_t(cur[i]);
        sum[1] += uint32_t(cur[i]);
        sum[2] += uint32_t(uint8_t(cur[i] - prev[i]));
        sum[3] += uint32_t(uint8_t(cur[i] - (prev[i] >> 1)));
        sum[4] += uint32_t(uint8_t(cur[i] - prev[i]));
    }
    // Blocks of 16 bytes, each byte the same operations (which the compiler
    // runs several at a time), with a sum per byte position; then the rest.
    constexpr size_t kBlock = 16;
    uint32_t lanes[5][kBlock] = {};
    size_t i = bpp;
    for (; i + kBlock <= n; i += kBlock) {
        for (size_t k = 0; k < kBlock; ++k) {
            const int x = cur[i + k], a = cur[i + k - bpp], b = prev[i + k], c = prev[i + k - bpp];
            // Paeth without branches: the nearest of a, b and c to a + b - c.
            const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
            const int predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
            lanes[0][k] += uint32_t(uint8_t(x));
            lanes[1][k] += uint32_t(uint8_t(x - a));
            lanes[2][k] += uint32_t(uint8_t(x - b));
            lanes[3][k] += uint32_t(uint8_t(x - ((a + b) >> 1)));
            lanes[4][k] += uint32_t(uint8_t(x - predictor));
        }
    }
    for (; i < n; ++i) {
        const int x = cur[i], a = cur[i - bpp], b = prev[i], c = prev[i - bpp];
        sum[0] += uint32_t(uint8_t(x));
        sum[1] += uint32_t(uint8_t(x - a));
        sum[2] += uint32_t(uint8_t(x - b));
        sum[3] += uint32_t(uint8_t(x - ((a + b) >> 1)));
        sum[4] += uint32_t(uint8_t(x - paeth(uint8_t(a), uint8_t(b), uint8_t(c))));
    }
    for (int type = 0; type < 5; ++type)
        for (size_t k = 0; k < kBlock; ++k) sum[type] += lanes[type][k];
    int best = 0;
    for (int type = 1; type <= 4; ++type)
        if (sum[type] < sum[best]) best = type;
    return best;
}

}  // namespace

uint32_t pngBitsPerPixel(const PngHeader& h) { return uint32_t(h.bitDepth) * channelsOf(h.colorType); }

PngStatus readPngHeader(std::span<const uint8_t> file, PngHeader& out) {
    out = PngHeader{};
    // A file that stops inside the signature is cut short if what it holds matches.
    const size_t sig = std::min(file.size(), kPngSignatureSize);
    if (file.empty() || std::memcmp(file.data(), kSignature, sig) != 0) return PngStatus::NotPng;
    if (file.size() < kPngSignatureSize + 8) return PngStatus::Truncated;
    const uint8_t* chunk = file.data() + kPngSignatureSize;
    if (!isType(chunk + 4, "IHDR") || getBe32(chunk) != kIhdrDataSize) return PngStatus::BadHeader;
    if (file.size() < kIhdrEnd) return PngStatus::Truncated;
    const uint8_t* d = chunk + 8;
    PngHeader h;
    h.width = getBe32(d);
    h.height = getBe32(d + 4);
    h.bitDepth = d[8];
    h.colorType = d[9];
    h.interlace = d[12];
    if (h.width == 0 || h.height == 0 || h.width > kMaxChunkLength || h.height > kMaxChunkLength)
        return PngStatus::BadHeader;
    if (!depthAllowed(h.colorType, h.bitDepth) || d[10] != 0 || d[11] != 0 || h.interlace > 1)
        return PngStatus::BadHeader;
    out = h;
    return PngStatus::Ok;
}

PngStatus decodePng(std::span<const uint8_t> file, Picture& out, int32_t maxSide, PngHeader* header,
                    bool* misnamedChunk) {
    out = Picture{};
    if (misnamedChunk) *misnamedChunk = false;
    PngHeader h;
    const PngStatus head = readPngHeader(file, h);
    if (head != PngStatus::Ok) return head;
    if (header) *header = h;
    const uint32_t limit = uint32_t(std::clamp<int32_t>(maxSide, 0, kMaxPictureSide));
    if (h.width > limit || h.height > limit) return PngStatus::TooLarge;

    Chunks chunks;
    std::vector<PassLayout> passes;
    uint64_t total = 0;
    try {
        const PngStatus walked = walkChunks(file, chunks);
        if (misnamedChunk) *misnamedChunk = chunks.misnamed;
        if (walked != PngStatus::Ok) return walked;
        total = layPasses(h, passes);
    } catch (const std::bad_alloc&) {
        return PngStatus::OutOfMemory;
    }
    if (chunks.idat.empty()) return chunks.seenIend ? PngStatus::Damaged : PngStatus::Truncated;
    Samples samples;
    bool alpha = false;
    if (!prepareSamples(h, chunks, samples, alpha)) return PngStatus::Damaged;

    // Memory follows the data: room only for what the compressed bytes can make.
    if (total > chunks.idatBytes * kMaxInflateRatio) return PngStatus::Damaged;
    Picture picture;
    if (!makePicture(picture, int32_t(h.width), int32_t(h.height), alpha ? 32 : 24)) return PngStatus::OutOfMemory;
    // The rows inflated a block at a time (inflate runs fastest with room to
    // write), each unfiltered beside the one above it and placed; only the
    // block and the last row before it are held.
    uint64_t widest = 0;
    for (const PassLayout& l : passes) widest = std::max(widest, l.rowBytes);
    const uint64_t blockBytes = std::max<uint64_t>(kRowBlockBytes, 1 + widest);
    std::vector<uint8_t> block, above, rgba;
    if (!tryAssign(block, blockBytes) || !tryAssign(above, widest) || !tryAssign(rgba, 4 * uint64_t(h.width)))
        return PngStatus::OutOfMemory;
    const size_t bpp = std::max<size_t>(1, pngBitsPerPixel(h) / 8);
    RowInflater inflater(chunks);
    for (const PassLayout& l : passes) {
        const size_t n = size_t(l.rowBytes), perBlock = size_t(blockBytes / (1 + n));
        for (uint32_t r = 0; r < l.height;) {
            const size_t count = std::min<size_t>(perBlock, l.height - r);
            if (const PngStatus read = inflater.read(block.data(), count * (1 + n)); read != PngStatus::Ok) return read;
            for (size_t i = 0; i < count; ++i, ++r) {
                uint8_t* f = block.data() + i * (1 + n);
                const uint8_t* prior = r == 0 ? nullptr : i > 0 ? f - n : above.data();
                if (!unfilterRow(f, prior, n, bpp)) return PngStatus::Damaged;
                scatterRow(f + 1, r, l, samples, picture, rgba);
            }
            if (n) std::memcpy(above.data(), block.data() + (count - 1) * (1 + n) + 1, n);
        }
    }
    out = std::move(picture);
    return PngStatus::Ok;
}

bool encodePng(const Picture& picture, std::vector<uint8_t>& out) {
    out.clear();
    if (picture.bitCount != 32 || !picture.isValid()) return false;
    const size_t w = size_t(picture.width), h = size_t(picture.height);
    const size_t rowBytes = 4 * w;
    const uint64_t dataSize = uint64_t(h) * (1 + uint64_t(rowBytes));
    if (dataSize > uint64_t(std::numeric_limits<uLong>::max())) return false;
    try {
        // Rows as the file holds them, top row first: red, green, blue,
        // alpha, each made when it is filtered, beside the one above it.
        std::unique_ptr<uint8_t[]> rows(new uint8_t[2 * rowBytes]);
        const uint32_t stride = picture.stride();
        std::unique_ptr<uint8_t[]> data(new uint8_t[static_cast<size_t>(dataSize)]);
        for (size_t y = 0; y < h; ++y) {
            uint8_t* cur = rows.get() + (y & 1) * rowBytes;
            const uint8_t* prev = y > 0 ? rows.get() + ((y - 1) & 1) * rowBytes : nullptr;
            const uint8_t* src = picture.bits.data() + (h - 1 - y) * size_t(stride);
            for (size_t x = 0; x < w; ++x) {
                cur[4 * x] = src[4 * x + 2];
                cur[4 * x + 1] = src[4 * x + 1];
                cur[4 * x + 2] = src[4 * x];
                cur[4 * x + 3] = src[4 * x + 3];
            }
            uint8_t* dst = data.get() + y * (1 + rowBytes);
            const int type = bestFilter(cur, prev, rowBytes);
            dst[0] = uint8_t(type);
            filterRow(type, cur, prev, dst + 1, rowBytes);
        }

        uLongf packedSize = compressBound(uLong(dataSize));
        std::unique_ptr<uint8_t[]> packed(new uint8_t[static_cast<size_t>(packedSize)]);
        if (compress(packed.get(), &packedSize, data.get(), uLong(dataSize)) != Z_OK) return false;
        if (uint64_t(packedSize) > kMaxChunkLength) return false;

        uint8_t ihdr[kIhdrDataSize] = {};
        putBe32(ihdr, uint32_t(w));
        putBe32(ihdr + 4, uint32_t(h));
        ihdr[8] = 8;  // bits per sample
        ihdr[9] = 6;  // RGBA
        out.reserve(kPngSignatureSize + 3 * kChunkOverhead + kIhdrDataSize + size_t(packedSize));
        out.insert(out.end(), kSignature, kSignature + kPngSignatureSize);
        appendChunk(out, "IHDR", ihdr);
        appendChunk(out, "IDAT", std::span<const uint8_t>(packed.get(), size_t(packedSize)));
        appendChunk(out, "IEND", {});
    } catch (const std::bad_alloc&) {
        out.clear();
        return false;
    }
    return true;
}

bool pngFromFormat(const ImageFormat& rec, std::vector<uint8_t>& out) {
    out.clear();
    const DibLayout l = dibLayout(rec.width, rec.height, rec.colorFormat);
    if (!rec.hasImage() || !l.valid || rec.xorSize != l.xorSize || rec.andSize != l.andSize ||
        rec.andStride != l.andStride || rec.dib.size() < l.dibSize)
        return false;
    Picture picture;
    if (!makePicture(picture, rec.width, rec.height, 32)) return false;
    const size_t pixels = size_t(rec.width) * size_t(rec.height);
    if (rec.colorFormat == WindowsXP) {
        std::memcpy(picture.bits.data(), rec.xorBits(), 4 * pixels);
    } else {
        // The colour part as a picture of its own depth, read through its table.
        Picture colors;
        std::vector<ColorValue> table(rec.colorTableEntries());
        for (uint32_t i = 0; i < table.size(); ++i) table[i] = rec.tableColor(i);
        if (!makePicture(colors, rec.width, rec.height, uint16_t(rec.bitCount()), table)) return false;
        std::memcpy(colors.bits.data(), rec.xorBits(), rec.xorSize);
        for (int32_t y = 0; y < rec.height; ++y) {
            uint8_t* row = picture.bits.data() + size_t(rec.height - 1 - y) * picture.stride();
            for (int32_t x = 0; x < rec.width; ++x) {
                ColorValue c = colors.colorAt(x, y);
                if (rec.maskBit(x, y)) {
                    // Screen shows as black, Inverse as white, as the masked pixels are drawn.
                    const unsigned sum = unsigned(c & 0xFF) + unsigned((c >> 8) & 0xFF) + unsigned((c >> 16) & 0xFF);
                    c = sum < 3 * 127 ? 0x000000u : 0xFFFFFFu;
                }
                uint8_t* p = row + 4 * size_t(x);
                p[0] = uint8_t(c >> 16);
                p[1] = uint8_t(c >> 8);
                p[2] = uint8_t(c);
            }
        }
        if (!alphaFromMask(picture.bits.data(), picture.bits.size(), rec.andBits(), rec.andSize, rec.width,
                           rec.height))
            return false;
    }
    return encodePng(picture, out);
}

PlaceOptions pngPlaceOptions(const Picture& picture, int32_t targetColorFormat) {
    PlaceOptions o;
    const bool alphaToXp = picture.bitCount == 32 && targetColorFormat == WindowsXP;
    o.keepAlpha = alphaToXp;
    o.scaleMode = alphaToXp ? StretchMode::ColorOnColor : StretchMode::Halftone;
    return o;
}

}  // namespace easelry
