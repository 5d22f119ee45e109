// Photoshop documents: PackBits, the one-layer writer, the merged-image reader, the probe, placing (formats/).
#include "formats/psd_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "workspace/workspace.h"

namespace easelry {

// ---------------------------------------------------------------------------
// PackBits
// ---------------------------------------------------------------------------

namespace {

constexpr size_t kMaxLiteral = 127;  // the longest literal run written (header 126)
constexpr size_t kMaxRepeat = 128;   // the longest repeat (header 129)
constexpr uint8_t kNoOp = 128;

}  // namespace

void packBits(std::span<const uint8_t> row, std::vector<uint8_t>& out) {
    const size_t n = row.size();
    size_t pending = 0;  // the literals waiting start here and end at i
    auto flush = [&](size_t end) {
        while (pending < end) {
            const size_t k = std::min(kMaxLiteral, end - pending);
            out.push_back(uint8_t(k - 1));
            out.insert(out.end(), row.begin() + std::ptrdiff_t(pending), row.begin() + std::ptrdiff_t(pending + k));
            pending += k;
        }
    };
    size_t i = 0;
    while (i < n) {
        // A run starts where three equal bytes begin, none of them the row's last.
        if (i + 3 < n && row[i + 1] == row[i] && row[i + 2] == row[i]) {
            flush(i);
            size_t len = 3;
            while (len < kMaxRepeat && i + len + 1 < n && row[i + len] == row[i]) ++len;
            out.push_back(uint8_t(257 - len));
            out.push_back(row[i]);
            i += len;
            pending = i;
        } else {
            ++i;
            if (i - pending == kMaxLiteral) flush(i);
        }
    }
    flush(n);
}

bool unpackBits(std::span<const uint8_t> in, std::span<uint8_t> out) {
    size_t ip = 0, op = 0;
    while (ip < in.size()) {
        const uint8_t h = in[ip++];
        if (h == kNoOp) continue;
        if (h < kNoOp) {
            const size_t k = size_t(h) + 1;
            if (k > in.size() - ip || k > out.size() - op) return false;
            std::memcpy(out.data() + op, in.data() + ip, k);
            ip += k;
            op += k;
        } else {
            const size_t k = 257 - size_t(h);
            if (ip == in.size() || k > out.size() - op) return false;
            std::memset(out.data() + op, in[ip++], k);
            op += k;
        }
    }
    return op == out.size();
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

namespace {

constexpr uint8_t kSignature[4] = {'8', 'B', 'P', 'S'};
constexpr uint16_t kVersion = 1;
constexpr uint16_t kLargeDocumentVersion = 2;
constexpr uint16_t kMaxChannels = 56;
constexpr uint32_t kMaxSide = 30000;
// Signatures of image resources: Photoshop's own and those of the programs
// that shared its resource format.
constexpr std::array<const char*, 5> kResourceSignatures = {"8BIM", "MeSa", "PHUT", "AgHg", "DCSR"};
// Two bytes of PackBits make at most 128 bytes of a row.
constexpr uint64_t kMaxBytesPerCodedByte = 64;

uint16_t be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool isDepth(uint16_t d) { return d == 1 || d == 8 || d == 16 || d == 32; }

// Where the sections of a document lie, each checked to be inside the file.
struct Sections {
    PsdHeader header;
    uint64_t resourcesAt = 0, resourcesSize = 0;  // the image resources' contents
    uint64_t layersSize = 0;                      // the layer and mask section's contents
    uint64_t layerInfoAt = 0, layerInfoSize = 0;  // the layer information's contents (the count first)
    int32_t layerCount = 0;
    uint64_t imageAt = 0;  // the image data: its compression field
};

// The resources, each inside the section: signature, id, a name padded to
// an even length with its length byte, a size, and the data padded to an
// even length (the last pad may be left out at the section's end).
bool walkResources(std::span<const uint8_t> file, uint64_t at, uint64_t size) {
    const uint64_t end = at + size;
    uint64_t pos = at;
    while (pos < end) {
        if (end - pos < 7) return false;
        const uint8_t* p = file.data() + pos;
        bool known = false;
        for (const char* s : kResourceSignatures) known = known || std::memcmp(p, s, 4) == 0;
        if (!known) return false;
        const uint64_t nameField = (uint64_t(p[6]) + 2) & ~uint64_t(1);
        pos += 6 + nameField;
        if (pos > end || end - pos < 4) return false;
        const uint64_t dataSize = be32(file.data() + pos);
        pos += 4;
        if (dataSize > end - pos) return false;
        pos += dataSize;
        if ((dataSize & 1) && pos < end) ++pos;
    }
    return true;
}

// The header, the colour mode and its data, the depth and channels the
// reader takes, and the sections up to the image data.
PsdStatus readSections(std::span<const uint8_t> file, Sections& s, PsdInfo* info) {
    PsdHeader& h = s.header;
    const PsdStatus head = readPsdHeader(file, h);
    if (head != PsdStatus::Ok) return head;
    if (info) info->header = h;
    if (h.colorMode != kPsdRgb && h.colorMode != kPsdIndexed) return PsdStatus::NotRgb;

    const uint64_t size = file.size();
    uint64_t pos = kPsdHeaderSize;
    if (size - pos < 4) return PsdStatus::Truncated;
    const uint64_t colorData = be32(file.data() + pos);
    if (colorData != (h.colorMode == kPsdIndexed ? kPsdIndexedTableSize : 0)) return PsdStatus::NotRgb;
    pos += 4;
    if (colorData > size - pos) return PsdStatus::Truncated;
    pos += colorData;

    if (h.depth != 8) return PsdStatus::Unsupported;
    const bool channelsTaken = h.colorMode == kPsdIndexed ? h.channels == 1 : h.channels >= 3 && h.channels <= 5;
    if (!channelsTaken) return PsdStatus::Unsupported;
    if (info) info->hasAlpha = h.colorMode == kPsdRgb && h.channels >= 4;

    if (size - pos < 4) return PsdStatus::Truncated;
    s.resourcesSize = be32(file.data() + pos);
    s.resourcesAt = pos + 4;
    if (s.resourcesSize > size - s.resourcesAt) return PsdStatus::Truncated;
    if (!walkResources(file, s.resourcesAt, s.resourcesSize)) return PsdStatus::Damaged;
    pos = s.resourcesAt + s.resourcesSize;

    if (size - pos < 4) return PsdStatus::Truncated;
    s.layersSize = be32(file.data() + pos);
    pos += 4;
    if (s.layersSize > size - pos) return PsdStatus::Truncated;
    if (s.layersSize > 0) {
        if (s.layersSize < 4) return PsdStatus::Damaged;
        s.layerInfoSize = be32(file.data() + pos);
        s.layerInfoAt = pos + 4;
        if (s.layerInfoSize > s.layersSize - 4 || s.layerInfoSize == 1) return PsdStatus::Damaged;
        if (s.layerInfoSize >= 2) s.layerCount = int16_t(be16(file.data() + s.layerInfoAt));
    }
    if (info) info->layerCount = s.layerCount;
    s.imageAt = pos + s.layersSize;
    return PsdStatus::Ok;
}

// Byte of a 32-bit pixel (blue, green, red, alpha) that RGB channel k fills.
constexpr size_t kPixelByteOfChannel[4] = {2, 1, 0, 3};

// Takes the white out of colours composited over it, for pixels of alpha
// below 255: colour - (255 - alpha), at least 0, then x 255 / alpha.
void uncomposite(Picture& p) {
    const size_t stride = p.stride();
    for (int32_t y = 0; y < p.height; ++y) {
        uint8_t* px = p.bits.data() + size_t(y) * stride;
        for (int32_t x = 0; x < p.width; ++x, px += 4) {
            const int a = px[3];
            if (a == 255) continue;
            for (int k = 0; k < 3; ++k) {
                int v = std::max(0, int(px[k]) - (255 - a));
                if (a > 0) v = std::min(255, v * 255 / a);
                px[k] = uint8_t(v);
            }
        }
    }
}

}  // namespace

PsdStatus readPsdHeader(std::span<const uint8_t> file, PsdHeader& out) {
    // Bytes that end inside the signature are a document cut short.
    for (size_t i = 0; i < 4; ++i) {
        if (i == file.size()) return PsdStatus::Truncated;
        if (file[i] != kSignature[i]) return PsdStatus::NotPsd;
    }
    if (file.size() < kPsdHeaderSize) return PsdStatus::Truncated;
    const uint8_t* p = file.data();
    const uint16_t version = be16(p + 4);
    if (version == kLargeDocumentVersion) return PsdStatus::Unsupported;
    if (version != kVersion) return PsdStatus::NotPsd;
    PsdHeader h;
    h.channels = be16(p + 12);
    h.height = be32(p + 14);
    h.width = be32(p + 18);
    h.depth = be16(p + 22);
    h.colorMode = be16(p + 24);
    if (h.channels < 1 || h.channels > kMaxChannels || h.height < 1 || h.height > kMaxSide || h.width < 1 ||
        h.width > kMaxSide || !isDepth(h.depth))
        return PsdStatus::BadHeader;
    out = h;
    return PsdStatus::Ok;
}

PsdStatus readPsd(std::span<const uint8_t> file, Picture& out, int32_t maxSide, PsdAlpha alpha, PsdInfo* info) {
    out = Picture{};
    if (info) *info = PsdInfo{};
    Sections s;
    const PsdStatus sections = readSections(file, s, info);
    if (sections != PsdStatus::Ok) return sections;
    const PsdHeader& h = s.header;
    const uint64_t limit = uint64_t(std::clamp(maxSide, int32_t(0), kMaxPictureSide));
    if (h.width > limit || h.height > limit) return PsdStatus::TooLarge;

    const uint64_t size = file.size();
    if (size - s.imageAt < 2) return PsdStatus::Truncated;
    const uint16_t compression = be16(file.data() + s.imageAt);
    const uint64_t w = h.width, rows = h.height;
    const bool indexed = h.colorMode == kPsdIndexed;
    const uint32_t taken = std::min<uint32_t>(h.channels, 4);
    uint64_t pos = s.imageAt + 2;

    // Where each row of the channels taken lies, checked before the picture is made.
    std::vector<uint64_t> rowAt, rowSize;
    if (compression == 0) {
        if (uint64_t(taken) * w * rows > size - pos) return PsdStatus::Truncated;
    } else if (compression == 1) {
        const uint64_t table = 2 * uint64_t(h.channels) * rows;
        if (table > size - pos) return PsdStatus::Truncated;
        try {
            rowAt.resize(size_t(taken * rows));
            rowSize.resize(size_t(taken * rows));
        } catch (const std::bad_alloc&) {
            return PsdStatus::OutOfMemory;
        }
        uint64_t at = pos + table;
        for (size_t i = 0; i < rowAt.size(); ++i) {
            rowSize[i] = be16(file.data() + pos + 2 * i);
            rowAt[i] = at;
            if (rowSize[i] > size - at) return PsdStatus::Truncated;
            if (rowSize[i] * kMaxBytesPerCodedByte < w) return PsdStatus::Damaged;
            at += rowSize[i];
        }
    } else {
        return PsdStatus::Unsupported;
    }

    std::array<std::array<uint8_t, 3>, 256> table{};  // indexed: red, green, blue of every index
    if (indexed) {
        const uint8_t* t = file.data() + kPsdHeaderSize + 4;
        for (size_t i = 0; i < 256; ++i) table[i] = {t[i], t[256 + i], t[512 + i]};
    }

    Picture p;
    std::vector<uint8_t> line;
    try {
        line.resize(size_t(w));
    } catch (const std::bad_alloc&) {
        return PsdStatus::OutOfMemory;
    }
    if (!makePicture(p, int32_t(w), int32_t(rows), 32)) return PsdStatus::OutOfMemory;
    const size_t stride = p.stride();
    for (uint32_t k = 0; k < taken; ++k) {
        for (uint64_t y = 0; y < rows; ++y) {
            const uint8_t* src;
            if (compression == 0) {
                src = file.data() + pos + (uint64_t(k) * rows + y) * w;
            } else {
                const size_t i = size_t(uint64_t(k) * rows + y);
                if (!unpackBits(file.subspan(size_t(rowAt[i]), size_t(rowSize[i])), line)) return PsdStatus::Damaged;
                src = line.data();
            }
            uint8_t* dst = p.bits.data() + size_t(rows - 1 - y) * stride;
            if (indexed) {
                for (size_t x = 0; x < w; ++x) {
                    const auto& c = table[src[x]];
                    dst[4 * x] = c[2];
                    dst[4 * x + 1] = c[1];
                    dst[4 * x + 2] = c[0];
                }
            } else {
                const size_t at = kPixelByteOfChannel[k];
                for (size_t x = 0; x < w; ++x) dst[4 * x + at] = src[x];
            }
        }
    }

    const bool hasAlpha = !indexed && h.channels >= 4;
    if (!hasAlpha || alpha == PsdAlpha::Ignore) {
        for (size_t i = 3; i < p.bits.size(); i += 4) p.bits[i] = 255;
    } else {
        uncomposite(p);
    }
    out = std::move(p);
    return PsdStatus::Ok;
}

// ---------------------------------------------------------------------------
// The probe
// ---------------------------------------------------------------------------

namespace {

// The layer records of a 3-channel RGB document tell whether it has
// transparency: one layer of 4 channels, or two layers of 3 and 4 channels.
// Every record must be blended "8BIM" "norm". Records are walked inside
// the layer information.
ImportStatus layersGiveAlpha(std::span<const uint8_t> file, const Sections& s, bool& alpha) {
    alpha = false;
    const uint32_t n = uint32_t(s.layerCount < 0 ? -s.layerCount : s.layerCount);
    if (n != 1 && n != 2) return ImportStatus::Ok;
    const uint64_t end = s.layerInfoAt + s.layerInfoSize;
    uint64_t pos = s.layerInfoAt + 2;
    bool normal = true;
    std::array<uint32_t, 2> channels{};
    for (uint32_t i = 0; i < n; ++i) {
        if (end - pos < 18) return ImportStatus::Damaged;
        channels[i] = be16(file.data() + pos + 16);
        pos += 18;
        if (6 * uint64_t(channels[i]) > end - pos) return ImportStatus::Damaged;
        pos += 6 * uint64_t(channels[i]);
        if (end - pos < 16) return ImportStatus::Damaged;
        const uint8_t* blend = file.data() + pos;
        normal = normal && std::memcmp(blend, "8BIM", 4) == 0 && std::memcmp(blend + 4, "norm", 4) == 0;
        const uint64_t extra = be32(blend + 12);
        pos += 16;
        if (extra > end - pos) return ImportStatus::Damaged;
        pos += extra;
    }
    if (!normal) return ImportStatus::Unsupported;
    alpha = n == 1 ? channels[0] == 4 : channels[0] == 3 && channels[1] == 4;
    return ImportStatus::Ok;
}

}  // namespace

ImportStatus probePsd(std::span<const uint8_t> file, PsdProbe& out) {
    out = PsdProbe{};
    PsdHeader h;
    const PsdStatus head = readPsdHeader(file, h);
    if (head == PsdStatus::Unsupported) return ImportStatus::Unsupported;
    if (head != PsdStatus::Ok) return ImportStatus::Damaged;
    out.width = int32_t(h.width);
    out.height = int32_t(h.height);
    if (out.width < kImportMinSide || out.width > kImportMaxSide || out.height < kImportMinSide ||
        out.height > kImportMaxSide)
        return ImportStatus::SizeOutOfRange;

    Sections s;
    switch (readSections(file, s, nullptr)) {
        case PsdStatus::Ok: break;
        case PsdStatus::NotRgb: return ImportStatus::NotRgb;
        case PsdStatus::Unsupported: return ImportStatus::Unsupported;
        default: return ImportStatus::Damaged;
    }
    int32_t format = 0;
    if (h.colorMode == kPsdIndexed) {
        format = Color256;
    } else if (h.channels == 4) {
        format = WindowsXP;
    } else if (h.channels == 3) {
        bool alpha = true;
        if (s.resourcesSize > 0 && s.layersSize > 0) {
            const ImportStatus layers = layersGiveAlpha(file, s, alpha);
            if (layers != ImportStatus::Ok) return layers;
        }
        format = alpha ? WindowsXP : TrueColor;
    } else {
        return ImportStatus::Unsupported;
    }

    // The whole document is read (at most 128 x 128 pixels), so that one the
    // probe passes is one the import can take in.
    Picture picture;
    switch (readPsd(file, picture, kImportMaxSide, PsdAlpha::Transparency)) {
        case PsdStatus::Ok: break;
        case PsdStatus::Unsupported: return ImportStatus::Unsupported;
        default: return ImportStatus::Damaged;
    }
    out.colorFormat = format;
    return ImportStatus::Ok;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

namespace {

constexpr uint32_t kResolution = 75u << 16;  // 75 pixels per inch, 16.16 fixed point
constexpr uint16_t kResolutionInfo = 1005;
constexpr uint16_t kTransparencyChannel = 0xFFFF;  // channel id -1
constexpr uint16_t kMergedTransparency = 0xFFFF;   // layer count -1
constexpr uint32_t kBlendingRangesSize = 40;
constexpr char kLayerName[] = "Layer 1";

void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}
void putText(std::vector<uint8_t>& b, const char* s) { b.insert(b.end(), s, s + std::strlen(s)); }
void set16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}

// The PackBits rows of one plane of width x height bytes, top row first:
// the row lengths into `lengths` (appended, two bytes each) and the rows
// into `rows`.
void codePlane(const uint8_t* plane, size_t width, size_t height, std::vector<uint8_t>& lengths,
               std::vector<uint8_t>& rows) {
    for (size_t y = 0; y < height; ++y) {
        const size_t before = rows.size();
        packBits(std::span<const uint8_t>(plane + y * width, width), rows);
        put16(lengths, uint16_t(rows.size() - before));
    }
}

// The record's pixels as four planes (red, green, blue, alpha), top row first.
bool planesOf(const ImageFormat& rec, std::vector<uint8_t>& planes) {
    const size_t w = size_t(rec.width), h = size_t(rec.height), n = w * h;
    planes.assign(4 * n, 0);
    if (rec.colorFormat == WindowsXP) {
        const uint8_t* bits = rec.xorBits();
        for (size_t y = 0; y < h; ++y) {
            const uint8_t* row = bits + (h - 1 - y) * 4 * w;
            for (size_t x = 0; x < w; ++x) {
                const size_t i = y * w + x;
                planes[i] = row[4 * x + 2];
                planes[n + i] = row[4 * x + 1];
                planes[2 * n + i] = row[4 * x];
                planes[3 * n + i] = row[4 * x + 3];
            }
        }
        return true;
    }
    // The colour part as a picture of its own depth, read through its table.
    Picture colors;
    std::vector<ColorValue> table(rec.colorTableEntries());
    for (uint32_t i = 0; i < table.size(); ++i) table[i] = rec.tableColor(i);
    if (!makePicture(colors, rec.width, rec.height, uint16_t(rec.bitCount()), table)) return false;
    std::memcpy(colors.bits.data(), rec.xorBits(), rec.xorSize);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            const size_t i = y * w + x;
            const ColorValue c = colors.colorAt(int32_t(x), int32_t(y));
            planes[i] = uint8_t(c);
            planes[n + i] = uint8_t(c >> 8);
            planes[2 * n + i] = uint8_t(c >> 16);
            planes[3 * n + i] = rec.maskBit(int32_t(x), int32_t(y)) ? 0 : 255;
        }
    return true;
}

}  // namespace

bool writePsd(const ImageFormat& rec, std::vector<uint8_t>& out) {
    out.clear();
    const DibLayout l = dibLayout(rec.width, rec.height, rec.colorFormat);
    if (!rec.hasImage() || !l.valid || rec.xorSize != l.xorSize || rec.andSize != l.andSize ||
        rec.andStride != l.andStride || rec.dib.size() < l.dibSize)
        return false;
    const size_t w = size_t(rec.width), h = size_t(rec.height), n = w * h;
    try {
        std::vector<uint8_t> planes;
        if (!planesOf(rec, planes)) return false;
        // The merged image: the layer composited over white, the same alpha.
        std::vector<uint8_t> merged(planes);
        for (size_t i = 0; i < n; ++i) {
            const unsigned a = planes[3 * n + i];
            for (size_t k = 0; k < 3; ++k) {
                const unsigned c = planes[k * n + i];
                merged[k * n + i] = uint8_t(255 - a + (c * a + 127) / 255);
            }
        }

        // The layer's channels, each compression 1, its row lengths and rows.
        std::array<std::vector<uint8_t>, 4> channel;
        for (size_t k = 0; k < 4; ++k) {
            put16(channel[k], 1);
            std::vector<uint8_t> rows;
            codePlane(planes.data() + k * n, w, h, channel[k], rows);
            channel[k].insert(channel[k].end(), rows.begin(), rows.end());
        }

        // The layer information: the count, the record, the channel data,
        // a pad to an even length and the closing word.
        std::vector<uint8_t> info;
        put16(info, kMergedTransparency);
        for (uint32_t v : {0u, 0u, uint32_t(h), uint32_t(w)}) put32(info, v);
        put16(info, 4);
        constexpr uint16_t ids[4] = {0, 1, 2, kTransparencyChannel};
        for (size_t k = 0; k < 4; ++k) {
            put16(info, ids[k]);
            put32(info, uint32_t(channel[k].size()));
        }
        putText(info, "8BIMnorm");
        info.insert(info.end(), {255, 0, 0, 0});  // opacity, clipping, flags, filler
        const uint32_t nameField = 1 + uint32_t(std::strlen(kLayerName));
        put32(info, 4 + 4 + kBlendingRangesSize + nameField);
        put32(info, 0);  // no layer mask
        put32(info, kBlendingRangesSize);
        for (uint32_t i = 0; i < kBlendingRangesSize / 4; ++i) info.insert(info.end(), {0x00, 0x00, 0xFF, 0xFF});
        info.push_back(uint8_t(nameField - 1));
        putText(info, kLayerName);
        for (const auto& c : channel) info.insert(info.end(), c.begin(), c.end());
        if (info.size() % 2) info.push_back(0);
        put32(info, 0);

        out.reserve(2 * info.size() + 8 * h + 100);
        putText(out, "8BPS");
        put16(out, kVersion);
        out.insert(out.end(), 6, 0);
        put16(out, 4);
        put32(out, uint32_t(h));
        put32(out, uint32_t(w));
        put16(out, 8);
        put16(out, kPsdRgb);
        put32(out, 0);  // no colour mode data

        put32(out, 28);
        putText(out, "8BIM");
        put16(out, kResolutionInfo);
        put16(out, 0);  // empty name and its pad
        put32(out, 16);
        for (int axis = 0; axis < 2; ++axis) {
            put32(out, kResolution);
            put16(out, 1);  // pixels per inch
            put16(out, 1);  // shown in inches
        }

        put32(out, uint32_t(info.size()) + 4);
        put32(out, uint32_t(info.size()));
        out.insert(out.end(), info.begin(), info.end());

        // The merged image: all row lengths, then the rows, channel by channel.
        put16(out, 1);
        const size_t lengthsAt = out.size();
        out.insert(out.end(), 8 * h, 0);
        for (size_t k = 0; k < 4; ++k) {
            const uint8_t* plane = merged.data() + k * n;
            for (size_t y = 0; y < h; ++y) {
                const size_t before = out.size();
                packBits(std::span<const uint8_t>(plane + y * w, w), out);
                set16(out, lengthsAt + 2 * (k * h + y), uint16_t(out.size() - before));
            }
        }
    } catch (const std::bad_alloc&) {
        out.clear();
        out.shrink_to_fit();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Placing
// ---------------------------------------------------------------------------

PlaceOptions psdPlaceOptions(const Picture& picture, int32_t targetColorFormat, bool noRedraw) {
    PlaceOptions o;
    const bool alpha = picture.bitCount == 32;
    o.keepAlpha = alpha && targetColorFormat == WindowsXP;
    o.opaqueAlpha = alpha && targetColorFormat != WindowsXP ? 128 : 0;
    o.scaleMode = StretchMode::ColorOnColor;
    o.noRedraw = noRedraw;
    return o;
}

bool placePsd(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices, const Picture& picture,
              bool noRedraw) {
    const ImageFormat* cur = ws.current();
    if (!cur || !picture.isValid()) return false;
    const int32_t target = cur->colorFormat;
    const PlaceOptions o = psdPlaceOptions(picture, target, noRedraw);
    if (picture.bitCount != 32 || (target != WindowsXP && target != Color256))
        return placePicture(ws, palette, inks, notices, picture, o);

    Picture prepared;
    try {
        prepared = picture;
    } catch (const std::bad_alloc&) {
        notices.push_back({kStringOutOfMemory, NoticeKind::Error, 0});
        return false;
    }
    const size_t stride = prepared.stride();
    for (int32_t y = 0; y < prepared.height; ++y) {
        uint8_t* px = prepared.bits.data() + size_t(y) * stride;
        for (int32_t x = 0; x < prepared.width; ++x, px += 4) {
            if (target == WindowsXP) {
                if (px[3] == 0) px[0] = px[1] = px[2] = 0;
            } else {
                px[3] = px[3] < 128 ? 0 : 255;
            }
        }
    }
    return placePicture(ws, palette, inks, notices, prepared, o);
}

}  // namespace easelry
