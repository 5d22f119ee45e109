// GIF files: the codec over bytes, a GIF file opened as a workspace, and the current image format saved as one
// (formats/, above the model).
#include "formats/gif_file.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>

#include "base/little_endian.h"
#include "formats/lzw.h"

namespace easelry {

namespace {

// Converts between GIF bytes and an image format in both directions. On opening, readGifFile has
// decodeGif check the header and walk the blocks up to the first image, whose LZW output
// ScreenSink places in a screen-sized index buffer; that screen is then packed as a 256-colour DIB
// and made into a new workspace. On saving, planGifSave settles which index can stand for
// transparency, writeGifImage flattens the mask with that plan, and encodeGif writes the bytes.
// Both directions share the pass tables below, so interlaced rows are read in the order they are
// written.
constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kGraphicControlLabel = 0xF9;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr size_t kHeaderSize = 6;
constexpr size_t kScreenDescriptorSize = 7;
constexpr size_t kImageDescriptorSize = 9;  // after the separator

// The interlaced passes: first row and step of each.
constexpr std::array<int32_t, 4> kPassStart = {0, 4, 2, 1};
constexpr std::array<int32_t, 4> kPassStep = {8, 8, 4, 2};

// Rounds (height - start) / step up, so a partly filled step still counts its row. For 10 rows the
// passes hold 2, 1, 2 and 5 rows; gifRowAt and gifSequenceOfRow depend on these adding up to the
// height.
int32_t passRows(int pass, int32_t height) {
    const int32_t start = kPassStart[size_t(pass)], step = kPassStep[size_t(pass)];
    return height > start ? (height - start + step - 1) / step : 0;
}

// Bits of a colour table of `entries` colours (a power of two, 2..256); 0 otherwise.
int tableBits(size_t entries) {
    for (int bits = 1; bits <= 8; ++bits)
        if (entries == (size_t(1) << bits)) return bits;
    return 0;
}

// Where the decoded pixels of the image rectangle land on the screen: only
// the rows and columns inside it are kept.
class ScreenSink final : public LzwSink {
public:
    struct Row {
        uint64_t sequence;  // the row's place in the stream
        int32_t screenY;
    };
    ScreenSink(GifDecoded& d, std::vector<Row> rows, uint64_t keptColumns)
        : d_(d), rows_(std::move(rows)), width_(uint64_t(d.imageWidth)), kept_(keptColumns) {}

    // Gives the first position at or after pos that lies on the screen, or UINT64_MAX when none is
    // left. With an image 10 wide, 6 columns kept and rows 0 and 2 visible, 3 stays 3, while 7
    // (right of the kept part) and 12 (in a hidden row) both give 20.
    uint64_t nextKept(uint64_t pos) const override {
        const uint64_t seq = pos / width_, col = pos % width_;
        auto it = rowFrom(seq);
        if (it == rows_.end()) return UINT64_MAX;
        if (it->sequence == seq) {
            if (col < kept_) return pos;
            if (++it == rows_.end()) return UINT64_MAX;
        }
        return it->sequence * width_;
    }

    // The values may cross row ends, so they are cut at each one and hidden parts are stepped
    // over. With 10 columns of which 6 are kept, 12 values from position 4 make a piece of 6 with
    // 2 copied, then a piece of 6 copied whole if both rows are visible.
    void put(uint64_t pos, const uint8_t* values, size_t n) override {
        while (n > 0) {
            const uint64_t seq = pos / width_, col = pos % width_;
            const size_t run = size_t(std::min<uint64_t>(n, width_ - col));
            auto it = rowFrom(seq);
            if (it != rows_.end() && it->sequence == seq && col < kept_) {
                const size_t take = size_t(std::min<uint64_t>(run, kept_ - col));
                uint8_t* dst = d_.pixels.data() + size_t(it->screenY) * size_t(d_.screenWidth) +
                               size_t(d_.imageLeft) + size_t(col);
                std::copy(values, values + take, dst);
            }
            pos += run;
            values += run;
            n -= run;
        }
    }

    // One past the last pixel kept: nothing after it needs decoding.
    uint64_t end() const { return rows_.empty() || kept_ == 0 ? 0 : rows_.back().sequence * width_ + kept_; }

private:
    // The binary search needs rows_ in rising sequence order, which decodeImage sets up before
    // making the sink. Clipping can leave gaps, so callers still compare the row found with the
    // one they asked for.
    std::vector<Row>::const_iterator rowFrom(uint64_t seq) const {
        return std::lower_bound(rows_.begin(), rows_.end(), seq,
                                [](const Row& r, uint64_t s) { return r.sequence < s; });
    }
    GifDecoded& d_;
    std::vector<Row> rows_;  // by sequence
    uint64_t width_;
    uint64_t kept_;  // columns 0..kept_-1 of the image lie on the screen
};

GifDecodeStatus decodeImage(std::span<const uint8_t> file, size_t& at, GifDecoded& d) {
    if (file.size() - at < kImageDescriptorSize) return GifDecodeStatus::Truncated;
    const uint8_t* p = file.data() + at;
    d.imageLeft = le::get16(p);
    d.imageTop = le::get16(p + 2);
    d.imageWidth = le::get16(p + 4);
    d.imageHeight = le::get16(p + 6);
    const uint8_t packed = p[8];
    at += kImageDescriptorSize;
    if (packed & 0x80) return GifDecodeStatus::LocalTable;
    d.interlaced = (packed & 0x40) != 0;
    if (at >= file.size()) return GifDecodeStatus::Truncated;
    d.minCodeSize = file[at++];
    if (d.minCodeSize < kLzwMinCodeSizeLow || d.minCodeSize > kLzwMinCodeSizeHigh)
        return GifDecodeStatus::BadCodeSize;

    // The code stream, its sub-blocks joined. A file that ends right after
    // a whole sub-block has lost only its terminator and trailer.
    std::vector<uint8_t> codes;
    try {
        while (at < file.size()) {
            const size_t len = file[at++];
            if (len == 0) break;
            if (file.size() - at < len) return GifDecodeStatus::Truncated;
            codes.insert(codes.end(), file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at + len));
            at += len;
        }
    } catch (const std::bad_alloc&) {
        return GifDecodeStatus::OutOfMemory;
    }

    std::vector<ScreenSink::Row> rows;
    uint64_t keptColumns = 0;
    // With a 32-wide screen, a left edge of 20 and a width of 30, 12 columns are kept. An image
    // that starts right of the screen skips this block, which leaves the row list empty and makes
    // sink.end() 0.
    if (d.imageWidth > 0 && d.imageLeft < d.screenWidth) {
        keptColumns = uint64_t(std::min(d.imageWidth, d.screenWidth - d.imageLeft));
        const int32_t bottom = std::min(d.screenHeight, d.imageTop + d.imageHeight);
        try {
            for (int32_t y = d.imageTop; y < bottom; ++y)
                rows.push_back({uint64_t(gifSequenceOfRow(y - d.imageTop, d.imageHeight, d.interlaced)), y});
        } catch (const std::bad_alloc&) {
            return GifDecodeStatus::OutOfMemory;
        }
        // Rows were added in screen order. When interlaced, the first three rows of a 10-row image
        // have sequences 0, 5 and 3, so they must be sorted before rowFrom can search them and
        // end() can take the last one.
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.sequence < b.sequence; });
    }
    ScreenSink sink(d, std::move(rows), keptColumns);
    // The limit is the end of the last visible pixel, not of the whole image. Full and EndCode
    // both count as success; pixels the sink was not given keep the fill decodeGif put there
    // before this call.
    switch (lzwDecode(codes, d.minCodeSize, sink.end(), sink)) {
        case LzwStatus::Full:
        case LzwStatus::EndCode: return GifDecodeStatus::Ok;
        case LzwStatus::BadCodeSize: return GifDecodeStatus::BadCodeSize;
        case LzwStatus::BadCode: return GifDecodeStatus::BadCode;
        case LzwStatus::OutOfData: return GifDecodeStatus::ShortImage;
        case LzwStatus::OutOfMemory: return GifDecodeStatus::OutOfMemory;
    }
    return GifDecodeStatus::BadCode;
}

// Skips an extension's sub-blocks; a graphic control extension sets the
// transparent index (or clears it when its flag is off).
GifDecodeStatus skipExtension(std::span<const uint8_t> file, size_t& at, GifDecoded& d) {
    if (at >= file.size()) return GifDecodeStatus::Truncated;
    const uint8_t label = file[at++];
    for (bool first = true;; first = false) {
        if (at >= file.size()) return GifDecodeStatus::Truncated;
        const size_t len = file[at++];
        if (len == 0) return GifDecodeStatus::Ok;
        if (file.size() - at < len) return GifDecodeStatus::Truncated;
        // The length test and the bound above make file[at + 3] readable. Data bytes 1, 0, 0, 7
        // set index 7; an even first byte sets -1. A later graphic control extension before the
        // image replaces what an earlier one set.
        if (label == kGraphicControlLabel && first && len >= 4)
            d.transparentIndex = (file[at] & 1) ? int32_t(file[at + 3]) : -1;
        at += len;
    }
}

// ---------------------------------------------------------------------------
// The workspace side
// ---------------------------------------------------------------------------

GifReadResult failedRead(GifReadResult&& r, GifReadStatus status) {
    // The result keeps its palette, decode status and notices but gives up any half-made
    // workspace.
    r.status = status;
    r.workspace = Workspace{};
    switch (status) {
        case GifReadStatus::Incompatible:
            r.notices.push_back({kStringGifIncompatible, NoticeKind::Exclamation, 0});
            break;
        case GifReadStatus::OutOfMemory:
            // The workspace may have said so already.
            if (r.notices.empty() || r.notices.back().stringId != kStringOutOfMemory)
                r.notices.push_back({kStringOutOfMemory, NoticeKind::Error, 0});
            break;
        default: break;
    }
    // Added for each failure, after the specific notice if there was one, so an incompatible file
    // is reported with two: the cause, then the failed read.
    r.notices.push_back({kStringGifReadError, NoticeKind::Exclamation, 0});
    return std::move(r);
}

// Incompatible is kept for sizes and colour tables that are not taken here. The default turns the
// rest, such as NotGif, Truncated and ShortImage, into Damaged.
GifReadStatus readStatusOf(GifDecodeStatus s) {
    switch (s) {
        case GifDecodeStatus::Ok: return GifReadStatus::Read;
        case GifDecodeStatus::SizeRefused:
        case GifDecodeStatus::NoGlobalTable:
        case GifDecodeStatus::LocalTable: return GifReadStatus::Incompatible;
        case GifDecodeStatus::OutOfMemory: return GifReadStatus::OutOfMemory;
        default: return GifReadStatus::Damaged;
    }
}

// The packed image of the decoded screen: 256-entry table, 8-bit pixels,
// Screen pixels masked with black's index.
bool packScreen(const GifDecoded& d, const PaletteColors& table, int32_t screenIndex, std::vector<uint8_t>& dib) {
    // A false answer covers an invalid layout as well as a failed allocation, and readGifFile
    // reports both as out of memory. The buffer must start zeroed: the loops below only set mask
    // bits, and leave row padding and the fourth byte of each colour entry untouched.
    const DibLayout l = dibLayout(d.screenWidth, d.screenHeight, Color256);
    if (!l.valid || !allocateZeroed(dib, l.dibSize)) return false;
    BitmapInfoHeader h;
    h.width = d.screenWidth;
    h.height = d.screenHeight;
    h.planes = 1;
    h.bitCount = 8;
    h.sizeImage = l.xorSize;
    h.clrUsed = 256;
    writeBitmapInfoHeader(h, dib.data());
    uint8_t* entry = dib.data() + kBitmapHeaderSize;
    for (size_t i = 0; i < 256; ++i, entry += 4) {
        // ColorValue holds red in its low byte while a DIB entry starts with blue, so the bytes
        // swap order: 0x0000FF, pure red, is stored as 0, 0, 255.
        entry[0] = uint8_t(table[i] >> 16);
        entry[1] = uint8_t(table[i] >> 8);
        entry[2] = uint8_t(table[i]);
    }
    uint8_t* xorBits = dib.data() + kBitmapHeaderSize + 4 * 256;
    uint8_t* andBits = xorBits + l.xorSize;
    for (int32_t y = 0; y < d.screenHeight; ++y) {
        const int32_t up = d.screenHeight - 1 - y;  // rows bottom-up
        uint8_t* colorRow = xorBits + size_t(l.xorStride) * size_t(up);
        uint8_t* maskRow = andBits + size_t(l.andStride) * size_t(up);
        for (int32_t x = 0; x < d.screenWidth; ++x) {
            const uint8_t v = d.pixels[size_t(y) * size_t(d.screenWidth) + size_t(x)];
            if (int32_t(v) == d.transparentIndex) {
                colorRow[x] = uint8_t(screenIndex);
                // The leftmost pixel is the top bit of its byte: x = 10 sets 0x20 in byte 1.
                maskRow[x >> 3] = uint8_t(maskRow[x >> 3] | (0x80u >> (x & 7)));
            } else {
                colorRow[x] = v;
            }
        }
    }
    return true;
}

bool isGifWritable(const ImageFormat& rec) {
    return rec.hasImage() && (rec.colorFormat == Color16 || rec.colorFormat == Color256);
}

// An ink's index as the image's table holds it: 0 outside the table.
uint8_t inkIndex(int32_t index, uint32_t entries) {
    return index >= 0 && uint32_t(index) < entries ? uint8_t(index) : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The codec
// ---------------------------------------------------------------------------

int32_t gifRowAt(int32_t sequence, int32_t height, bool interlaced) {
    if (!interlaced) return sequence;
    // Takes off the rows of each whole pass before the one sought. For 10 rows and sequence 5,
    // taking off 2, 1 and 2 leaves 0, the first row of the last pass, which is row 1. A sequence
    // of height or more gives -1.
    for (int pass = 0; pass < 4; ++pass) {
        const int32_t n = passRows(pass, height);
        if (sequence < n) return kPassStart[size_t(pass)] + sequence * kPassStep[size_t(pass)];
        sequence -= n;
    }
    return -1;
}

// The inverse of gifRowAt: the one pass whose start and step hit the row owns it. In 10 rows, row
// 6 is the second row of the third pass, after the 2 + 1 rows of the earlier passes, so its
// sequence is 4. The row itself is not checked against height.
int32_t gifSequenceOfRow(int32_t row, int32_t height, bool interlaced) {
    if (!interlaced) return row;
    int32_t before = 0;
    for (int pass = 0; pass < 4; ++pass) {
        const int32_t start = kPassStart[size_t(pass)], step = kPassStep[size_t(pass)];
        if (row >= start && (row - start) % step == 0) return before + (row - start) / step;
        before += passRows(pass, height);
    }
    return -1;
}

void appendGifSubBlocks(const uint8_t* data, size_t n, std::vector<uint8_t>& out) {
    for (size_t at = 0; at < n;) {
        const size_t rest = n - at;
        // A rest of 314 bytes is split as 254 and 60. Split as 255 and 59, its last length byte
        // would be 0x3B, the same value as kTrailer.
        const size_t len = rest == 314 ? 254 : std::min<size_t>(rest, 255);
        out.push_back(uint8_t(len));
        out.insert(out.end(), data + at, data + at + len);
        at += len;
    }
    out.push_back(0);
}

bool encodeGif(const GifEncodeSource& s, std::vector<uint8_t>& out) {
    out.clear();
    const int bits = tableBits(s.colors.size());
    if (bits == 0 || s.width < 1 || s.height < 1 || s.width > 0xFFFF || s.height > 0xFFFF) return false;
    const size_t count = size_t(s.width) * size_t(s.height);
    if (s.pixels.size() != count || s.transparentIndex < -1 || s.transparentIndex > 255) return false;
    // Besides keeping indices inside the table, this makes each value fit the code size passed to
    // lzwEncode, which is at least bits wide.
    for (uint8_t v : s.pixels)
        if (v >= s.colors.size()) return false;

    try {
        std::vector<uint8_t> ordered;
        const std::vector<uint8_t>* rows = &s.pixels;
        if (s.interlaced) {
            ordered.resize(count);
            // Row k of the stream is copied from screen row gifRowAt(k); for 10 rows that order is
            // 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
            for (int32_t k = 0; k < s.height; ++k) {
                const auto src =
                    s.pixels.begin() + std::ptrdiff_t(size_t(gifRowAt(k, s.height, true)) * size_t(s.width));
                std::copy(src, src + s.width, ordered.begin() + std::ptrdiff_t(size_t(k) * size_t(s.width)));
            }
            rows = &ordered;
        }
        // A small table can have its code size raised above bits, while the header fields below
        // still use bits because they state the table's real size.
        const int minCodeSize = std::max(bits, kLzwMinCodeSizeLow);
        std::vector<uint8_t> codes;
        if (!lzwEncode(rows->data(), count, minCodeSize, codes)) return false;

        out.reserve(kHeaderSize + kScreenDescriptorSize + 3 * s.colors.size() + 8 + 10 + 1 + codes.size() +
                    codes.size() / 255 + 3);
        const uint8_t header[] = {'G', 'I', 'F', '8', '7', 'a'};
        out.insert(out.end(), header, header + sizeof header);
        uint8_t screen[kScreenDescriptorSize] = {};
        le::put16(screen, uint16_t(s.width));
        le::put16(screen + 2, uint16_t(s.height));
        // For 16 colours bits is 4 and the byte is 0xB3: the table flag, then 3 twice, for colour
        // resolution and table size. decodeGif turns the 3 back into 2 << 3 = 16 entries.
        screen[4] = uint8_t(0x80 | ((bits - 1) << 4) | (bits - 1));
        screen[5] = s.background;
        out.insert(out.end(), screen, screen + sizeof screen);
        for (ColorValue c : s.colors) {
            out.push_back(uint8_t(c));
            out.push_back(uint8_t(c >> 8));
            out.push_back(uint8_t(c >> 16));
        }
        if (s.transparentIndex >= 0) {
            const uint8_t gce[] = {
                kExtensionIntroducer, kGraphicControlLabel, 4, 1, 0, 0, uint8_t(s.transparentIndex), 0};
            out.insert(out.end(), gce, gce + sizeof gce);
        }
        // The left and top fields stay 0, so the image covers the whole screen. Without 0x80 in
        // its packed byte it uses the global table; decodeImage refuses a local one.
        uint8_t image[1 + kImageDescriptorSize] = {kImageSeparator};
        le::put16(image + 5, uint16_t(s.width));
        le::put16(image + 7, uint16_t(s.height));
        image[9] = uint8_t((s.interlaced ? 0x40 : 0) | (bits - 1));
        out.insert(out.end(), image, image + sizeof image);
        out.push_back(uint8_t(minCodeSize));
        appendGifSubBlocks(codes.data(), codes.size(), out);
        out.push_back(kTrailer);
    } catch (const std::bad_alloc&) {
        out.clear();
        return false;
    }
    return true;
}

// Stops at the first image, so later frames are not read. The result is reset first and filled
// step by step; after a failure it can hold part of a picture, so the status must be checked
// before it is used.
GifDecodeStatus decodeGif(std::span<const uint8_t> file, int32_t minSide, int32_t maxSide, GifDecoded& d) {
    d = GifDecoded{};
    if (file.size() < 3 || file[0] != 'G' || file[1] != 'I' || file[2] != 'F') return GifDecodeStatus::NotGif;
    if (file.size() < kHeaderSize + kScreenDescriptorSize) return GifDecodeStatus::Truncated;
    const uint8_t* screen = file.data() + kHeaderSize;
    d.screenWidth = le::get16(screen);
    d.screenHeight = le::get16(screen + 2);
    const uint8_t packed = screen[4];
    d.background = screen[5];
    maxSide = std::min(maxSide, kGifDecodeMaxSide);
    // Tested before the pixel buffer is allocated, so the header cannot ask for a side above the
    // clamped maxSide. The tests against 1 hold even if the caller's minSide is lower.
    if (d.screenWidth < minSide || d.screenWidth > maxSide || d.screenHeight < minSide ||
        d.screenHeight > maxSide || d.screenWidth < 1 || d.screenHeight < 1)
        return GifDecodeStatus::SizeRefused;
    if (!(packed & 0x80)) return GifDecodeStatus::NoGlobalTable;
    const size_t entries = size_t(2) << (packed & 7);
    size_t at = kHeaderSize + kScreenDescriptorSize;
    if (file.size() - at < 3 * entries) return GifDecodeStatus::Truncated;
    try {
        d.globalColors.resize(entries);
        d.pixels.resize(size_t(d.screenWidth) * size_t(d.screenHeight));
    } catch (const std::bad_alloc&) {
        return GifDecodeStatus::OutOfMemory;
    }
    for (size_t i = 0; i < entries; ++i, at += 3) d.globalColors[i] = rgb(file[at], file[at + 1], file[at + 2]);

    // Each turn takes at least one byte, so the loop ends on any input. Extensions leave their
    // transparent index in the result for the image that follows.
    while (true) {
        if (at >= file.size()) return GifDecodeStatus::Truncated;
        const uint8_t introducer = file[at++];
        if (introducer == kImageSeparator) {
            // What the image does not cover shows the transparent index (or
            // the background) as the graphic control extension left it.
            std::fill(d.pixels.begin(), d.pixels.end(),
                      uint8_t(d.transparentIndex >= 0 ? d.transparentIndex : d.background));
            return decodeImage(file, at, d);
        }
        if (introducer == kExtensionIntroducer) {
            const GifDecodeStatus s = skipExtension(file, at, d);
            if (s != GifDecodeStatus::Ok) return s;
        } else if (introducer == kTrailer) {
            return GifDecodeStatus::NoImage;
        } else if (introducer != 0) {
            // An unknown block is skipped past the next zero byte, taken as its terminator; a lone
            // zero is passed over by itself.
            const auto zero = std::find(file.begin() + std::ptrdiff_t(at), file.end(), uint8_t(0));
            if (zero == file.end()) return GifDecodeStatus::Truncated;
            at = size_t(zero - file.begin()) + 1;
        }
    }
}

// ---------------------------------------------------------------------------
// Opening
// ---------------------------------------------------------------------------

GifReadResult readGifFile(const uint8_t* data, size_t size, const Workspace& live,
                          const PaletteState& livePalette) {
    // The result is built apart from the live workspace and palette, which are const here, so a
    // failed open changes neither. A null data pointer becomes an empty span and is refused as not
    // a GIF.
    GifReadResult r;
    r.palette = livePalette;
    GifDecoded d;
    r.decodeStatus =
        decodeGif(std::span<const uint8_t>(data, data ? size : 0), kGifOpenMinSide, kGifOpenMaxSide, d);
    if (r.decodeStatus != GifDecodeStatus::Ok) return failedRead(std::move(r), readStatusOf(r.decodeStatus));

    PaletteColors table{};
    std::copy(d.globalColors.begin(),
              d.globalColors.begin() + std::ptrdiff_t(std::min<size_t>(d.globalColors.size(), 256)),
              table.begin());
    int32_t screenIndex = -1, inverseIndex = -1;
    // There is no break, so the last match wins: black at entries 0 and 40 gives at least 40. The
    // scan takes in the entries past a short file table, which are still zero.
    for (int32_t i = 0; i < 256; ++i) {
        if (isBlack(table[size_t(i)])) screenIndex = i;
        if (isWhite(table[size_t(i)])) inverseIndex = i;
    }
    // Black and white for the inks, in entries no opaque pixel uses (and
    // that do not hold the other one).
    std::array<bool, 256> used{};
    // The transparent index is not marked here: packScreen replaces those pixels with black's
    // index, so their entry can be given to an ink.
    for (uint8_t v : d.pixels)
        if (int32_t(v) != d.transparentIndex) used[v] = true;
    for (int32_t k : {screenIndex, inverseIndex})
        if (k >= 0) used[size_t(k)] = true;
    // Does nothing when the ink already has an entry. When all 256 are taken the index stays -1
    // and the table is unchanged; the fallbacks below then use 0 for black and 255 for white.
    auto giveFreeEntry = [&](ColorValue c, int32_t& index) {
        if (index >= 0) return;
        const auto it = std::find(used.begin(), used.end(), false);
        if (it == used.end()) return;
        index = int32_t(it - used.begin());
        table[size_t(index)] = c;
        *it = true;
    };
    giveFreeEntry(kBlack, screenIndex);
    giveFreeEntry(kWhite, inverseIndex);

    std::vector<uint8_t> dib;
    // Must follow the two calls above, since the table is copied into the DIB here.
    if (!packScreen(d, table, screenIndex < 0 ? 0 : screenIndex, dib))
        return failedRead(std::move(r), GifReadStatus::OutOfMemory);

    Workspace& ws = r.workspace;
    ws.display = live.display;
    ws.newFormatOrder = live.newFormatOrder;
    ws.hooks = live.hooks;
    // The re-layout of a system palette waits for the pixels (below).
    ws.resourceType = ResourceType::GifImage;
    ws.fileType = FileType::Gif;
    switch (makeFormatFromDib(ws, r.palette, r.notices, dib.data(), dib.size(), true)) {
        case DibResult::Made: break;
        case DibResult::OutOfMemory: return failedRead(std::move(r), GifReadStatus::OutOfMemory);
        default: return failedRead(std::move(r), GifReadStatus::Damaged);
    }
    ImageFormat& rec = *ws.current();
    rec.screenValue = screenIndex;
    rec.inverseValue = inverseIndex;
    relayoutSystemPaletteImage(rec);
    // The inks start as black and white, wherever the re-layout put them.
    rec.colorA = uint32_t(std::max(rec.screenValue, 0));
    rec.colorB = rec.inverseValue >= 0 ? uint32_t(rec.inverseValue) : 255u;
    rec.pendingUpdates = true;
    r.palette.screenIndex = rec.screenValue;
    r.palette.inverseIndex = rec.inverseValue;

    ws.has32x32 = rec.width == 32 && rec.height == 32;
    ws.hasOtherSizes = !ws.has32x32;
    ws.isDirty = false;
    ws.isUntitled = false;
    r.status = GifReadStatus::Read;
    return r;
}

// ---------------------------------------------------------------------------
// Saving
// ---------------------------------------------------------------------------

GifSavePlan planGifSave(const ImageFormat& rec, int32_t colorAIndex) {
    GifSavePlan plan;
    if (!isGifWritable(rec)) return plan;
    plan.writable = true;
    const uint32_t entries = rec.colorTableEntries();
    std::array<bool, 256> used{};
    // Sorts the pixels into three kinds: unmasked ones claim their index, masked white ones are
    // inverse, and other masked ones are transparent. Indices under masked pixels are not claimed,
    // as writeGifImage replaces them.
    for (int32_t y = 0; y < rec.height; ++y) {
        for (int32_t x = 0; x < rec.width; ++x) {
            const uint32_t v = rec.indexAt(x, y);
            if (!rec.maskBit(x, y))
                used[v] = true;
            else if (isWhite(rec.tableColor(v)))
                plan.hasInverse = true;
            else
                plan.hasTransparent = true;
        }
    }
    if (plan.hasInverse) {
        plan.questions.push_back({kStringGifInverseAsColorA, NoticeKind::Information, 0});
        // Inverse pixels will be written as colour A, so its index has to be claimed before the
        // search below. Otherwise that index could be picked for transparency and the inverse
        // pixels would vanish with it.
        used[inkIndex(colorAIndex, entries)] = true;
    }
    if (plan.hasTransparent) {
        // The search stops at the image's own table size: a 16-colour image using indices 0 to 4
        // gets 5, and one using all 16 gets a question instead of an index.
        const auto unused = std::find(used.begin(), used.begin() + entries, false);
        if (unused != used.begin() + entries)
            plan.transparentIndex = int32_t(unused - used.begin());
        else
            plan.questions.push_back({kStringGifNoFreeIndex, NoticeKind::Information, 0});
    }
    return plan;
}

// Expects the plan planGifSave made for the same pixels and the same colorAIndex. After a change
// to either, the index chosen as free may be in use, and pixels meant to show would turn
// transparent.
bool writeGifImage(const ImageFormat& rec, const GifSavePlan& plan, int32_t colorAIndex, int32_t colorBIndex,
                   bool interlaced, std::vector<uint8_t>& out) {
    out.clear();
    if (!isGifWritable(rec)) return false;
    const uint32_t entries = rec.colorTableEntries();
    const bool freeIndex = plan.transparentIndex >= 0 && uint32_t(plan.transparentIndex) < entries;
    const uint8_t inverseValue = inkIndex(colorAIndex, entries);
    // With no free index, transparent pixels take colour B and become opaque, as
    // s.transparentIndex is then -1.
    const uint8_t transparentValue = freeIndex ? uint8_t(plan.transparentIndex) : inkIndex(colorBIndex, entries);
    GifEncodeSource s;
    s.width = rec.width;
    s.height = rec.height;
    s.background = uint8_t(colorBIndex);
    s.transparentIndex = freeIndex ? plan.transparentIndex : -1;
    s.interlaced = interlaced;
    try {
        s.colors.resize(entries);
        for (uint32_t i = 0; i < entries; ++i) s.colors[i] = rec.tableColor(i);
        s.pixels.resize(size_t(rec.width) * size_t(rec.height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int32_t y = 0; y < rec.height; ++y) {
        for (int32_t x = 0; x < rec.width; ++x) {
            uint8_t v = uint8_t(rec.indexAt(x, y));
            // The colour test needs the original index, so it is made before v is replaced. After
            // this line the mask survives only as the choice of index.
            if (rec.maskBit(x, y)) v = isWhite(rec.tableColor(v)) ? inverseValue : transparentValue;
            s.pixels[size_t(y) * size_t(rec.width) + size_t(x)] = v;
        }
    }
    return encodeGif(s, out);
}

void markGifSaved(Workspace& ws) {
    // With no format or more than one, nothing is changed or announced. The announcement comes
    // after the flags are set, so whoever reacts to it reads the saved state.
    if (ws.formats.size() != 1) return;
    ws.resourceType = ResourceType::GifImage;
    ws.isDirty = false;
    ws.formats[0].pendingUpdates = false;
    announceChange(ws, kChangedType | kChangedDirty);
}

}  // namespace easelry
