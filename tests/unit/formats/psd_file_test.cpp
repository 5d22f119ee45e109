// Tests of Photoshop documents (src/formats/psd_file.h): PackBits, the
// writer, the reader of the merged image, the import probe and placing.
#include "formats/psd_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "editor/pixel_access.h"
#include "formats/icon_file.h"
#include "workspace/workspace.h"

namespace easelry {
namespace {

using Bytes = std::vector<uint8_t>;

// Photoshop documents store numbers with the high byte first, whatever the machine's own order:
// 0x0102 is appended as 1, 2.
void be16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void be32(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}
void text(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
Bytes rep(size_t n, uint8_t v) { return Bytes(n, v); }
// The initializer list lets a case mix braced bytes such as {126} with the results of counting()
// and rep().
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) append(b, p);
    return b;
}
// n bytes, each different from the one before: 0, 1, 0, 1, ...
Bytes alternating(size_t n) {
    Bytes b(n);
    // No two neighbours are equal, so packBits finds nothing to repeat and has to split such a row
    // by length alone.
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i % 2);
    return b;
}
// Bytes [from, to) of `b`.
Bytes slice(const Bytes& b, size_t from, size_t to) {
    return Bytes(b.begin() + std::ptrdiff_t(from), b.begin() + std::ptrdiff_t(to));
}
// n bytes counting up from `from`.
Bytes counting(size_t n, uint8_t from = 1) {
    Bytes b(n);
    // The cast wraps after 255. With from = 1 the bytes differ from one another up to n = 255, so
    // no run can form.
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(from + i);
    return b;
}

// at() throws when the file is too short, so a wrong offset fails the test and does not read past
// the buffer.
uint32_t be32At(const Bytes& b, size_t at) {
    return uint32_t(b.at(at)) << 24 | uint32_t(b.at(at + 1)) << 16 | uint32_t(b.at(at + 2)) << 8 | b.at(at + 3);
}
uint16_t be16At(const Bytes& b, size_t at) { return uint16_t(b.at(at) << 8 | b.at(at + 1)); }

// Pixel (x, y) of a picture as 0xAARRGGBB.
uint32_t argbAt(const Picture& p, int32_t x, int32_t y) {
    const ColorValue c = p.colorAt(x, y);
    // A ColorValue has red in its low byte, so red and blue change places here. Colour 0x3264C8
    // with alpha 255 becomes 0xFFC86432, which lets the expected values be written in the usual
    // red, green, blue order.
    return uint32_t(p.alphaAt(x, y)) << 24 | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
}
// The top row comes first and each row runs left to right, the order in which the expected lists
// are written.
std::vector<uint32_t> pixelsOf(const Picture& p) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) out.push_back(argbAt(p, x, y));
    return out;
}

// ---------------------------------------------------------------------------
// PackBits
// ---------------------------------------------------------------------------

TEST(PackBits, CodesRowsByteForByte) {
    const uint8_t A = 0xAA;
    const struct {
        const char* what;
        // A header h below 128 is followed by h + 1 literal bytes; one above 128 is followed by a
        // single byte that is repeated 257 - h times. So 0x02 announces 3 literals, 0xFE (254) 3
        // repeats and 0x81 (129) the longest run, 128.
        Bytes row, coded;
    } cases[] = {
        {"one byte", {7}, {0x00, 7}},
        {"a pair stays literal", {A, A}, {0x01, A, A}},
        {"three equal bytes at the row's end stay literal", {A, A, A}, {0x02, A, A, A}},
        {"a run stops before the last byte", {A, A, A, A}, {0xFE, A, 0x00, A}},
        {"a pair between literals", {1, A, A, 2}, {0x03, 1, A, A, 2}},
        {"literals, a run, a literal", {1, 2, A, A, A, A, 3}, {0x01, 1, 2, 0xFD, A, 0x00, 3}},
        {"200 equal bytes: 128, 71 and one literal", rep(200, A), {0x81, A, 0xBA, A, 0x00, A}},
        {"129 equal bytes: 128 and one literal", rep(129, A), {0x81, A, 0x00, A}},
        {"130 equal bytes: 128 and a literal pair", rep(130, A), {0x81, A, 0x01, A, A}},
        {"131 equal bytes: 128 and three literals", rep(131, A), {0x81, A, 0x02, A, A, A}},
        {"132 equal bytes: 128, 3 and one literal", rep(132, A), {0x81, A, 0xFE, A, 0x00, A}},
        {"127 literals make one run", counting(127), cat({{126}, counting(127)})},
        {"128 literals: 127 and 1", counting(128), cat({{126}, counting(127), {0x00, 128}})},
        {"300 alternating bytes: 127, 127 and 46", alternating(300),
         cat({{126}, slice(alternating(300), 0, 127), {126}, slice(alternating(300), 127, 254), {45},
              slice(alternating(300), 254, 300)})},
        {"126 literals before a run are written first", cat({counting(126), rep(4, A), {9}}),
         cat({{125}, counting(126), {0xFD, A, 0x00, 9}})},
        {"127 literals are written before a run starts", cat({counting(127), rep(4, A), {9}}),
         cat({{126}, counting(127), {0xFD, A, 0x00, 9}})},
        {"128 literals before a run: 127, then one with nothing pending", cat({counting(128), rep(3, A), {9}}),
         cat({{126}, counting(127), {0x00, 128, 0xFE, A, 0x00, 9}})},
    };
    // The cases pin down three choices of the coder: a run needs three equal bytes, literals are
    // written in groups of at most 127, and the row's last byte is left as a literal. 200 equal
    // bytes give 0x81 for 128, then 0xBA (186) for 257 - 186 = 71, then one literal: 128 + 71 + 1
    // = 200.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out = {0x55};  // coding appends
        packBits(c.row, out);
        EXPECT_EQ(out, cat({{0x55}, c.coded}));
        // The row must have its final width before the call: unpackBits fills the space it is
        // given, and that width is how it knows when a row is complete.
        Bytes back(c.row.size());
        // The first byte of `out` is the 0x55 put there beforehand and no part of the coded row,
        // so it is stepped over.
        EXPECT_TRUE(unpackBits(Bytes(out.begin() + 1, out.end()), back));
        EXPECT_EQ(back, c.row);
    }
}

// Hand-made rows are needed here, since packBits writes neither header 127 nor header 128. In the
// mixed case the 128s produce nothing, 0x00 gives the literal 1 and 0xFF gives 257 - 255 = 2
// copies of 2, so the row is 1, 2, 2.
TEST(PackBits, DecodesEveryHeaderKind) {
    const struct {
        const char* what;
        Bytes coded, row;
    } cases[] = {
        {"header 0: one literal", {0x00, 5}, {5}},
        {"header 127: 128 literals", cat({{127}, counting(128)}), counting(128)},
        {"header 129: 128 repeats", {129, 3}, rep(128, 3)},
        {"header 255: 2 repeats", {255, 3}, {3, 3}},
        {"128 is skipped wherever it stands", {128, 0x00, 1, 128, 0xFF, 2, 128, 128}, {1, 2, 2}},
        {"a row of no-ops only", {128, 128}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The row starts as 0xEE, a value no case expects, so a byte that unpackBits leaves
        // unwritten shows up in the comparison.
        Bytes row(c.row.size(), 0xEE);
        EXPECT_TRUE(unpackBits(c.coded, row));
        EXPECT_EQ(row, c.row);
    }
}

// A row has to use up its stored bytes and fill its width exactly. Too few bytes, too many pixels
// and data left after a full row all return false; only trailing 128 headers are let through, as
// the test above shows.
TEST(PackBits, RefusesRowsThatRunPastTheirBytesOrTheRow) {
    const struct {
        const char* what;
        Bytes coded;
        size_t width;
    } cases[] = {
        {"literals past the stored bytes", {0x02, 1, 2}, 3},
        {"a repeat without its byte", {0xFE}, 3},
        {"a literal run past the row", {0x02, 1, 2, 3}, 2},
        {"a repeat past the row", {0xFD, 1}, 3},
        {"too little for the row", {0x00, 1}, 2},
        {"nothing for a row", {}, 1},
        {"a run after the row is complete", {0x00, 1, 0x00, 2}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes row(c.width);
        EXPECT_FALSE(unpackBits(c.coded, row));
    }
}

TEST(PackBits, RowsOfFewValuesComeBackAndStayWithinTheBound) {
    // The fixed seed gives the same 500 rows on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int i = 0; i < 500; ++i) {
        const size_t n = 1 + rng() % 400;
        const unsigned values = 1 + rng() % 3, runiness = rng() % 4;
        Bytes row(n);
        // Each byte after the first copies the one before with a chance of runiness / 4, and is
        // otherwise drawn from one to three values. Small value ranges make short accidental runs
        // common, which is where literals and repeats meet.
        for (size_t k = 0; k < n; ++k) row[k] = k > 0 && rng() % 4 < runiness ? row[k - 1] : uint8_t(rng() % values);
        Bytes coded;
        packBits(row, coded);
        // Literals cost one header per group of up to 127, and the division rounds up: a row of
        // 128 bytes may take 128 + (128 + 126) / 127 = 130 bytes.
        EXPECT_LE(coded.size(), n + (n + 126) / 127);
        // Headers 127 and 128 are never written, and the last run is a literal one.
        uint8_t last = 0;
        // The walk steps from header to header. A literal header h is passed together with its h +
        // 1 bytes, so the step is h + 2; a repeat is a header and one byte, so the step is 2.
        for (size_t k = 0; k < coded.size(); k += coded[k] < 128 ? size_t(coded[k]) + 2 : 2) {
            last = coded[k];
            ASSERT_NE(last, 127);
            ASSERT_NE(last, 128);
        }
        // After the walk `last` holds the final header. Below 127 means a literal group, so no
        // coded row ends in a repeat.
        EXPECT_LT(last, 127);
        Bytes back(n);
        ASSERT_TRUE(unpackBits(coded, back));
        ASSERT_EQ(back, row);
    }
}

// ---------------------------------------------------------------------------
// Documents built for the reader
// ---------------------------------------------------------------------------

// The parts of a document; the image data comes from `planes` (one per
// channel, width x height bytes, top row first) in `compression` 0 or 1,
// unless `image` gives it whole.
struct Doc {
    uint16_t version = 1;
    // This number goes into the header as it stands and is not compared with planes.size(), so a
    // test can build a header that disagrees with its image data.
    uint16_t channels = 3;
    uint32_t width = 2, height = 2;
    uint16_t depth = 8, mode = kPsdRgb;
    // For indexed documents this is the colour table of 768 bytes: 256 reds, then 256 greens, then
    // 256 blues. RGB documents leave it empty.
    Bytes colorData;
    Bytes resources;
    // No value and an empty value are both written as a section length of 0.
    std::optional<Bytes> layers;  // the layer and mask section's contents; none: length 0
    uint16_t compression = 1;
    std::vector<Bytes> planes;
    std::optional<Bytes> image;  // everything after the compression field
};

Bytes imageData(const Doc& d) {
    // Bytes given whole are passed on unchecked, which is how damaged row tables get into a
    // document; the compression field before them is still written by build().
    if (d.image) return *d.image;
    Bytes out;
    // A plane that does not match width x height would make the row loop below read outside it, so
    // such a document gets no image data at all. The cases that do this change a header field
    // which the reader refuses earlier.
    for (const Bytes& p : d.planes)
        if (p.size() != size_t(d.width) * d.height) return out;  // a header the reader stops at
    if (d.compression == 0) {
        for (const Bytes& p : d.planes) append(out, p);
        return out;
    }
    // In compression 1 the lengths of all rows of all channels stand before the first coded row.
    // The rows are therefore collected apart and appended last; a 3-channel image of height 2
    // starts with 6 lengths, 12 bytes.
    Bytes rows;
    for (const Bytes& p : d.planes)
        for (uint32_t y = 0; y < d.height; ++y) {
            const size_t before = rows.size();
            packBits(std::span<const uint8_t>(p.data() + y * d.width, d.width), rows);
            // The length is what this one row added to the buffer, taken as a difference because
            // packBits appends. The row 200, 10 is coded as 0x01, 200, 10 and gets the length 3.
            be16(out, uint16_t(rows.size() - before));
        }
    append(out, rows);
    return out;
}

Bytes build(const Doc& d) {
    // The header takes 4 + 2 + 6 + 2 + 4 + 4 + 2 + 2 = 26 bytes. Each of the three sections after
    // it starts with its own 4-byte length, written even when the section is empty, because the
    // reader finds the next part only through it.
    Bytes f;
    text(f, "8BPS");
    be16(f, d.version);
    append(f, rep(6, 0));
    be16(f, d.channels);
    // Height stands before width in the file. PsdHeader lists its members in the same order, so a
    // swap shows in any image that is not square.
    be32(f, d.height);
    be32(f, d.width);
    be16(f, d.depth);
    be16(f, d.mode);
    be32(f, uint32_t(d.colorData.size()));
    append(f, d.colorData);
    be32(f, uint32_t(d.resources.size()));
    append(f, d.resources);
    be32(f, d.layers ? uint32_t(d.layers->size()) : 0);
    if (d.layers) append(f, *d.layers);
    be16(f, d.compression);
    append(f, imageData(d));
    return f;
}

// A resource: signature, id, a padded Pascal name, size and padded data.
Bytes resource(const std::string& name, const Bytes& data, const char* signature = "8BIM") {
    Bytes r;
    text(r, signature);
    be16(r, 1005);
    r.push_back(uint8_t(name.size()));
    text(r, name);
    // The length byte and the name together must take an even number of bytes, so it is the even
    // names that need a pad: "" takes 1 + 1, "ab" takes 3 + 1, and "abc" fills 4 without one.
    if (name.size() % 2 == 0) r.push_back(0);
    be32(r, uint32_t(data.size()));
    append(r, data);
    // The pad is not counted in the size field above; a reader has to round an odd size up by
    // itself to find the next resource.
    if (data.size() % 2) r.push_back(0);
    return r;
}
// The whole resource is 4 + 2 + 2 + 4 + 16 = 28 bytes, the figure behind the fixed offsets in the
// malformed documents.
const Bytes kResolution = resource("", Bytes(16, 1));

// A layer record of `channels` channels, no data of its own.
Bytes layerRecord(uint16_t channels, const char* blend = "8BIMnorm") {
    Bytes r;
    // The rectangle is top, left, bottom, right, here covering the whole 2 x 2 image.
    for (uint32_t v : {0u, 0u, 2u, 2u}) be32(r, v);
    be16(r, channels);
    for (uint16_t k = 0; k < channels; ++k) {
        // The fourth channel of four gets the id -1, stored as 0xFFFF, which marks a layer's
        // transparency; the others are 0, 1 and 2 for red, green and blue. With any other channel
        // count the ids just count up.
        be16(r, k + 1 == channels && channels == 4 ? 0xFFFF : k);
        // A channel's length includes its 2-byte compression field, so 2 stands for a channel
        // without pixel data.
        be32(r, 2);
    }
    // Both the 4-byte signature and the 4-byte blend key come from this one string, so a caller
    // can spoil either of them.
    text(r, blend);
    append(r, {255, 0, 0, 0});
    be32(r, 4);  // extra data: a mask length of 0
    be32(r, 0);
    return r;
}

// The layer and mask section's contents: the layer information (count,
// records and a compression field of raw data, 0 bytes a channel) and no
// global mask.
Bytes layerSection(int16_t count, const std::vector<Bytes>& records) {
    Bytes info;
    // The count is signed and stored in two's complement, -1 as 0xFFFF. A negative count has the
    // size of its absolute value and says that the merged image's extra channel is its
    // transparency. It is not checked against `records`, which lets a test promise more layers
    // than it writes.
    be16(info, uint16_t(count));
    for (const Bytes& r : records) append(info, r);
    Bytes s;
    // With one 4-channel record of 62 bytes the layer information is 2 + 62 = 64 bytes, and the
    // section 4 + 64 + 4 = 72.
    be32(s, uint32_t(info.size()));
    append(s, info);
    be32(s, 0);
    return s;
}

// A 2 x 2 RGB document of `channels` planes: red, green, blue (and alpha,
// and a fifth channel of 0x77).
Doc rgbDoc(uint16_t channels, std::optional<Bytes> layers = std::nullopt) {
    Doc d;
    d.channels = channels;
    d.resources = kResolution;
    d.layers = std::move(layers);
    d.planes = {{200, 10, 255, 0}, {100, 20, 255, 0}, {50, 30, 255, 0}, {128, 255, 0, 64}, rep(4, 0x77)};
    // All five planes are listed above and the surplus is cut off here. Asking for more than five
    // would add empty planes, so the 6-channel case pushes its own.
    d.planes.resize(channels);
    return d;
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

TEST(PsdRead, MergedImagesOfEveryKindTheReaderTakes) {
    // Pixel by pixel (top left, top right, bottom left, bottom right), 0xAARRGGBB.
    Doc raw = rgbDoc(3);
    raw.compression = 0;
    Doc indexed;
    indexed.mode = kPsdIndexed;
    indexed.channels = 1;
    indexed.colorData = Bytes(768, 0);
    for (int i = 0; i < 256; ++i) {
        // The table is stored as three blocks of 256 and not as triplets. Index 200 has red 200,
        // green 255 - 200 = 55 and blue 100, which is the 0xFFC83764 expected below; different
        // ramps make a mixed-up block visible.
        indexed.colorData[size_t(i)] = uint8_t(i);
        indexed.colorData[256 + size_t(i)] = uint8_t(255 - i);
        indexed.colorData[512 + size_t(i)] = uint8_t(i / 2);
    }
    indexed.planes = {{0, 1, 200, 255}};
    Doc padding = rgbDoc(3);
    // The three resources cover the padding rules: "ab" needs a pad after its name and its data,
    // "abc" needs neither, and the empty name with one data byte needs both. The second also
    // carries the other signature the reader takes.
    padding.resources = cat({resource("ab", {1, 2, 3}), resource("abc", {1, 2}, "MeSa"), resource("", {9})});
    padding.resources.pop_back();  // the last pad may be left out
    const struct {
        const char* what;
        Doc doc;
        int32_t layerCount;
        bool hasAlpha;
        std::vector<uint32_t> want;
    } cases[] = {
        {"3 channels, PackBits, opaque", rgbDoc(3), 0, false, {0xFFC86432, 0xFF0A141E, 0xFFFFFFFF, 0xFF000000}},
        {"3 channels, raw", raw, 0, false, {0xFFC86432, 0xFF0A141E, 0xFFFFFFFF, 0xFF000000}},
        {"resources of every padding", padding, 0, false, {0xFFC86432, 0xFF0A141E, 0xFFFFFFFF, 0xFF000000}},
        // Alpha 128 over white: (200 - 127) x 255 / 128 = 145; (100 - 127) is
        // taken as 0, (50 - 127) too. Alpha 255 keeps its colour; alpha 0 is
        // black; alpha 64 over colours 0: (0 - 191) is taken as 0.
        {"4 channels, layer count -1: the white is taken out", rgbDoc(4, layerSection(-1, {layerRecord(4)})), -1, true,
         {0x80910000, 0xFF0A141E, 0x00000000, 0x40000000}},
        {"4 channels, one layer: the same when the alpha is used", rgbDoc(4, layerSection(1, {layerRecord(4)})), 1,
         true, {0x80910000, 0xFF0A141E, 0x00000000, 0x40000000}},
        {"4 channels, no layers", rgbDoc(4), 0, true, {0x80910000, 0xFF0A141E, 0x00000000, 0x40000000}},
        {"5 channels: the fifth is ignored", rgbDoc(5, layerSection(-1, {layerRecord(4)})), -1, true,
         {0x80910000, 0xFF0A141E, 0x00000000, 0x40000000}},
        {"indexed: colours from the table", indexed, 0, false, {0xFF00FF00, 0xFF01FE00, 0xFFC83764, 0xFFFF007F}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = build(c.doc);
        Picture p;
        PsdInfo info;
        ASSERT_EQ(readPsd(file, p, kPsdImportMaxSide, PsdAlpha::Transparency, &info), PsdStatus::Ok);
        EXPECT_EQ(p.bitCount, 32);
        // Indexed images are expanded to 32-bit pixels as well, so no colour table is left for the
        // caller to deal with.
        EXPECT_TRUE(p.table.empty());
        EXPECT_EQ(pixelsOf(p), c.want);
        EXPECT_EQ(info.header, (PsdHeader{c.doc.channels, 2, 2, 8, c.doc.mode}));
        EXPECT_EQ(info.layerCount, c.layerCount);
        EXPECT_EQ(info.hasAlpha, c.hasAlpha);
        // Only a negative layer count states that the fourth channel is transparency. With a count
        // of 0 or more the file leaves this open, and alphaUnknown() reports it so that a caller
        // can decide.
        EXPECT_EQ(info.alphaUnknown(), c.hasAlpha && c.layerCount >= 0);

        // Ignoring the alpha gives the file's own colours, opaque.
        Picture opaque;
        ASSERT_EQ(readPsd(file, opaque, kPsdImportMaxSide, PsdAlpha::Ignore), PsdStatus::Ok);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 2; ++x) {
                const size_t i = size_t(y) * 2 + size_t(x);
                // An indexed image has no alpha and nothing to take out, so both ways of reading
                // it must agree.
                if (c.doc.mode == kPsdIndexed) {
                    EXPECT_EQ(argbAt(opaque, x, y), c.want[i]);
                    continue;
                }
                // The expected colour comes straight from the planes, before any white is removed:
                // the first pixel of a 4-channel document is 0xFFC86432 here, while it was
                // 0x80910000 above.
                const uint32_t stored = 0xFF000000u | uint32_t(c.doc.planes[0][i]) << 16 |
                                        uint32_t(c.doc.planes[1][i]) << 8 | c.doc.planes[2][i];
                EXPECT_EQ(argbAt(opaque, x, y), stored) << x << "," << y;
            }
    }
}

TEST(PsdRead, TheWhiteIsTakenOutOfEveryAlpha) {
    // One pixel per alpha, its colours stored as 0, 128 and 255: the result
    // stays inside 0..255 and goes back to what compositing over white made.
    Doc d;
    // Column x carries alpha x, so a single row covers all 256 values. The stored colours are not
    // all possible results of compositing: 0 under a low alpha lies below what white alone would
    // give and has to be clamped.
    d.channels = 4;
    d.width = 256;
    d.height = 1;
    d.layers = layerSection(-1, {layerRecord(4)});
    d.planes.assign(4, Bytes(256));
    for (int a = 0; a < 256; ++a) {
        d.planes[0][size_t(a)] = 0;
        d.planes[1][size_t(a)] = 128;
        d.planes[2][size_t(a)] = 255;
        d.planes[3][size_t(a)] = uint8_t(a);
    }
    Picture p;
    ASSERT_EQ(readPsd(build(d), p, kPsdImportMaxSide, PsdAlpha::Transparency), PsdStatus::Ok);
    for (int a = 0; a < 256; ++a) {
        SCOPED_TRACE(a);
        const ColorValue c = p.colorAt(a, 0);
        EXPECT_EQ(p.alphaAt(a, 0), a);
        EXPECT_EQ(c & 0xFF, 0u);
        EXPECT_EQ(c >> 16 & 0xFF, a == 0 ? 0u : 255u) << "white is white at any alpha above 0, alpha 0 black";
        const int g = int(c >> 8 & 0xFF);
        // White contributes 255 - a to the stored value; the rest is scaled back by 255 / a and
        // rounded down. At a = 200 this is (128 - 55) * 255 / 200 = 93, at a = 255 it is 128, and
        // at a = 127 nothing is left, so 0. Alpha 0 is split off because it would divide by zero.
        const int want = a == 0 ? 0 : std::max(0, 128 - (255 - a)) * 255 / a;
        EXPECT_EQ(g, want);
    }
}

// Truncated is wanted where a field or a length reaches past the end of the file, Damaged where
// lengths or rows inside the file contradict each other. NotRgb and Unsupported are for
// well-formed documents of a kind the reader does not take.
TEST(PsdRead, MalformedDocumentsAreRefused) {
    // The document is taken by value, so a change stays within its own case and the next one
    // starts from an intact copy.
    auto with = [](Doc d, auto change) {
        change(d);
        return d;
    };
    auto cut = [](Bytes b, size_t n) {
        b.resize(b.size() - n);
        return b;
    };
    // One byte of a finished file is replaced without moving anything, so the fixed offsets stay
    // valid; at() throws if an offset lies outside.
    auto poke = [](Bytes b, size_t at, uint8_t v) {
        b.at(at) = v;
        return b;
    };
    // After the 26-byte header come two 4-byte lengths, which puts the 28-byte resource at 34 and
    // the layer section length at 34 + 28 = 62. Inside the resource the name length is byte 40 and
    // the low byte of the data size is byte 45. The 6 row lengths fill bytes 68 to 79.
    const Bytes good = build(rgbDoc(3));
    // Offsets in `good`: colour data length 26, resources length 30, the
    // resource 34, layer section length 62, compression 66, row lengths 68.
    ASSERT_EQ(be16At(good, 66), 1);
    const Doc four = rgbDoc(4, layerSection(-1, {layerRecord(4)}));
    // Image data of a 3-channel 2 x 2 document: `first` rows as given, the
    // others each a run of two bytes.
    auto rowsOf = [](std::vector<Bytes> first) {
        while (first.size() < 6) first.push_back({0xFF, 9});
        // Three channels of two rows make the six rows that the list is filled up to, with 0xFF, 9
        // giving two bytes of 9. Only the rows under test can then be at fault.
        Bytes lengths, rows;
        for (const Bytes& r : first) {
            be16(lengths, uint16_t(r.size()));
            append(rows, r);
        }
        return cat({lengths, rows});
    };
    const struct {
        const char* what;
        Bytes file;
        PsdStatus want;
    } cases[] = {
        {"nothing", {}, PsdStatus::Truncated},
        {"a signature cut short", {'8', 'B'}, PsdStatus::Truncated},
        {"another signature", poke(good, 3, 'T'), PsdStatus::NotPsd},
        {"the header cut short", slice(good, 0, 25), PsdStatus::Truncated},
        {"version 0", poke(good, 5, 0), PsdStatus::NotPsd},
        {"a large document (version 2)", poke(good, 5, 2), PsdStatus::Unsupported},
        {"no channels", build(with(rgbDoc(3), [](Doc& d) { d.channels = 0; })), PsdStatus::BadHeader},
        {"57 channels", build(with(rgbDoc(3), [](Doc& d) { d.channels = 57; })), PsdStatus::BadHeader},
        {"width 0", build(with(rgbDoc(3), [](Doc& d) { d.width = 0; })), PsdStatus::BadHeader},
        {"height 30001", build(with(rgbDoc(3), [](Doc& d) { d.height = 30001; })), PsdStatus::BadHeader},
        {"depth 7", build(with(rgbDoc(3), [](Doc& d) { d.depth = 7; })), PsdStatus::BadHeader},
        {"CMYK", build(with(rgbDoc(4), [](Doc& d) { d.mode = kPsdCmyk; })), PsdStatus::NotRgb},
        {"greyscale", build(with(rgbDoc(3), [](Doc& d) { d.mode = kPsdGrayscale; })), PsdStatus::NotRgb},
        {"RGB with colour mode data", build(with(rgbDoc(3), [](Doc& d) { d.colorData = Bytes(768); })),
         PsdStatus::NotRgb},
        {"indexed without its table", build(with(rgbDoc(1), [](Doc& d) { d.mode = kPsdIndexed; })), PsdStatus::NotRgb},
        {"indexed with a short table",
         build(with(rgbDoc(1), [](Doc& d) { d.mode = kPsdIndexed, d.colorData = Bytes(767); })), PsdStatus::NotRgb},
        {"the colour table past the end",
         slice(build(with(rgbDoc(1), [](Doc& d) { d.mode = kPsdIndexed, d.colorData = Bytes(768); })), 0, 100),
         PsdStatus::Truncated},
        {"16 bits a channel", build(with(rgbDoc(3), [](Doc& d) { d.depth = 16; })), PsdStatus::Unsupported},
        {"1 bit a channel", build(with(rgbDoc(3), [](Doc& d) { d.depth = 1; })), PsdStatus::Unsupported},
        {"RGB of 2 channels", build(rgbDoc(2)), PsdStatus::Unsupported},
        {"RGB of 6 channels",
         build(with(rgbDoc(5), [](Doc& d) { d.channels = 6, d.planes.push_back(rep(4, 0)); })), PsdStatus::Unsupported},
        {"indexed of 2 channels",
         build(with(rgbDoc(2), [](Doc& d) { d.mode = kPsdIndexed, d.colorData = Bytes(768); })),
         PsdStatus::Unsupported},
        {"no resources length", slice(good, 0, 32), PsdStatus::Truncated},
        {"resources past the end", poke(good, 31, 200), PsdStatus::Truncated},
        {"a resource past its section", poke(good, 45, 17), PsdStatus::Damaged},
        {"a resource name past its section", poke(good, 40, 40), PsdStatus::Damaged},
        {"a resource of another signature", poke(good, 34, 'X'), PsdStatus::Damaged},
        {"bytes after the last resource",
         build(with(rgbDoc(3), [](Doc& d) { d.resources.insert(d.resources.end(), {0, 0}); })), PsdStatus::Damaged},
        {"no layer section length", slice(good, 0, 64), PsdStatus::Truncated},
        {"the layer section past the end", poke(good, 65, 200), PsdStatus::Truncated},
        {"a layer section too short for its length",
         build(with(rgbDoc(3), [](Doc& d) { d.layers = Bytes{0, 0}; })), PsdStatus::Damaged},
        {"layer information longer than its section",
         build(with(rgbDoc(3), [](Doc& d) { d.layers = Bytes{0, 0, 0, 9, 0, 1, 0, 0}; })), PsdStatus::Damaged},
        {"layer information of one byte",
         build(with(rgbDoc(3), [](Doc& d) { d.layers = Bytes{0, 0, 0, 1, 0, 0}; })), PsdStatus::Damaged},
        {"no compression", slice(good, 0, 67), PsdStatus::Truncated},
        {"ZIP compression", poke(good, 67, 2), PsdStatus::Unsupported},
        {"compression 4", poke(good, 67, 4), PsdStatus::Unsupported},
        {"raw data one byte short", cut(build(with(rgbDoc(3), [](Doc& d) { d.compression = 0; })), 1),
         PsdStatus::Truncated},
        {"row lengths cut short", slice(good, 0, 79), PsdStatus::Truncated},
        {"the last row one byte short", cut(good, 1), PsdStatus::Truncated},
        {"a row too short to fill its row", poke(poke(good, 68, 0), 69, 1), PsdStatus::Damaged},
        {"a row whose runs go past the row",
         build(with(rgbDoc(3), [&](Doc& d) { d.image = rowsOf({{0x02, 1, 2, 3}}); })),
         PsdStatus::Damaged},
        {"a row that makes too little", build(with(rgbDoc(3), [&](Doc& d) { d.image = rowsOf({{0x00, 1}}); })),
         PsdStatus::Damaged},
        {"a row with a run after its end",
         build(with(rgbDoc(3), [&](Doc& d) { d.image = rowsOf({{0xFF, 1, 0x00, 1}}); })),
         PsdStatus::Damaged},
        {"a row ending in no-ops", build(with(rgbDoc(3), [&](Doc& d) { d.image = rowsOf({{0xFF, 1, 0x80}}); })),
         PsdStatus::Ok},
        {"the alpha rows cut short", cut(build(four), 4), PsdStatus::Truncated},
    };
    // Several cases are one step beyond a limit: 57 channels against 56, a side of 30001 against
    // 30000, a table of 767 bytes against 768. A changed comparison in the reader shows up there
    // first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Picture p;
        // The picture starts with leftovers from an imagined earlier use, so the checks below
        // prove that a refused file clears the output and does not leave the old width or pixels
        // behind.
        p.width = 9;
        p.bits = {1};
        EXPECT_EQ(readPsd(c.file, p, kPsdImportMaxSide, PsdAlpha::Transparency), c.want);
        EXPECT_EQ(p.bits.empty(), c.want != PsdStatus::Ok);
        EXPECT_EQ(p.width, c.want == PsdStatus::Ok ? 2 : 0);
    }
}

// The limit is inclusive and applies to a single side: width 5 is refused at 4 and taken at 5,
// though the height is only 2.
TEST(PsdRead, SidesAboveTheCallersLimitAreTooLarge) {
    Doc d = rgbDoc(3);
    d.width = 5;
    d.planes.assign(3, rep(10, 1));
    const Bytes file = build(d);
    Picture p;
    EXPECT_EQ(readPsd(file, p, 4, PsdAlpha::Transparency), PsdStatus::TooLarge);
    EXPECT_EQ(readPsd(file, p, 5, PsdAlpha::Transparency), PsdStatus::Ok);
    EXPECT_EQ(p.width, 5);
    PsdHeader h;
    // Reading just the header takes no limit, so a caller can still learn the size of a document
    // that would be too large to read.
    EXPECT_EQ(readPsdHeader(file, h), PsdStatus::Ok);
    EXPECT_EQ(h, (PsdHeader{3, 2, 5, 8, kPsdRgb}));
}

// ---------------------------------------------------------------------------
// The probe
// ---------------------------------------------------------------------------

TEST(PsdProbe, StatusAndColourFormat) {
    auto sized = [](Doc d, uint32_t w, uint32_t h) {
        d.width = w;
        d.height = h;
        // Each plane is refilled with its own first byte to match the new size, since imageData()
        // gives no data for planes that do not fit. The planes must not be empty here.
        for (Bytes& p : d.planes) p = rep(size_t(w) * h, p[0]);
        return d;
    };
    // 8 x 8 is the smallest size used that the probe accepts, as the 7-pixel case shows, so the
    // other cases are decided by something other than the size.
    auto of = [&](uint16_t channels, std::optional<Bytes> layers = std::nullopt) {
        return sized(rgbDoc(channels, std::move(layers)), 8, 8);
    };
    auto with = [](Doc d, auto change) {
        change(d);
        return d;
    };
    Doc indexed = with(of(1), [](Doc& d) { d.mode = kPsdIndexed, d.colorData = Bytes(768); });
    const struct {
        const char* what;
        Doc doc;
        ImportStatus want;
        // With 4 channels the answer is Windows XP. With 3, the last record of one or two layers
        // decides: 4 channels in it give Windows XP, 3 give TrueColor, so the records 3, 4 and 4,
        // 3 differ. Three layers give TrueColor; no layer section gives Windows XP. A refused
        // document reports 0.
        int32_t format;
    } cases[] = {
        {"4 channels", of(4, layerSection(-1, {layerRecord(4)})), ImportStatus::Ok, WindowsXP},
        {"4 channels, layer count 1", of(4, layerSection(1, {layerRecord(4)})), ImportStatus::Ok, WindowsXP},
        {"3 channels, one layer of 4", of(3, layerSection(1, {layerRecord(4)})), ImportStatus::Ok, WindowsXP},
        {"3 channels, one layer of 4, count -1", of(3, layerSection(-1, {layerRecord(4)})), ImportStatus::Ok,
         WindowsXP},
        {"3 channels, two layers of 3 and 4", of(3, layerSection(2, {layerRecord(3), layerRecord(4)})),
         ImportStatus::Ok, WindowsXP},
        {"3 channels, one layer of 3", of(3, layerSection(1, {layerRecord(3)})), ImportStatus::Ok, TrueColor},
        {"3 channels, two layers of 4 and 3", of(3, layerSection(-2, {layerRecord(4), layerRecord(3)})),
         ImportStatus::Ok, TrueColor},
        {"3 channels, three layers", of(3, layerSection(3, {layerRecord(4), layerRecord(4), layerRecord(4)})),
         ImportStatus::Ok, TrueColor},
        {"3 channels, no layer section", of(3), ImportStatus::Ok, WindowsXP},
        {"3 channels, no image resources", with(of(3, layerSection(1, {layerRecord(3)})), [](Doc& d) {
             // Only the resources differ from the case of one layer of 3 channels above, yet the
             // wanted format changes from TrueColor to Windows XP.
             d.resources.clear();
         }),
         ImportStatus::Ok, WindowsXP},
        {"indexed", indexed, ImportStatus::Ok, Color256},
        {"128 x 128", sized(of(3), 128, 128), ImportStatus::Ok, WindowsXP},
        {"a layer blended otherwise", of(3, layerSection(1, {layerRecord(4, "8BIMmul ")})), ImportStatus::Unsupported,
         0},
        {"a second layer of another blend signature",
         of(3, layerSection(2, {layerRecord(3), layerRecord(4, "8B64norm")})), ImportStatus::Unsupported, 0},
        {"a layer record past the layer information",
         of(3, layerSection(2, {layerRecord(3)})), ImportStatus::Damaged, 0},
        {"7 pixels wide", sized(of(3), 7, 8), ImportStatus::SizeOutOfRange, 0},
        {"129 pixels high", sized(of(3), 8, 129), ImportStatus::SizeOutOfRange, 0},
        {"a small CMYK document", with(sized(of(4), 4, 4), [](Doc& d) { d.mode = kPsdCmyk; }),
         ImportStatus::SizeOutOfRange, 0},
        {"CMYK", with(of(4), [](Doc& d) { d.mode = kPsdCmyk; }), ImportStatus::NotRgb, 0},
        {"RGB with colour mode data", with(of(3), [](Doc& d) { d.colorData = Bytes(4); }), ImportStatus::NotRgb, 0},
        {"16 bits", with(of(3), [](Doc& d) { d.depth = 16; }), ImportStatus::Unsupported, 0},
        {"5 channels", of(5), ImportStatus::Unsupported, 0},
        {"ZIP compression", with(of(3), [](Doc& d) { d.compression = 2, d.image = Bytes(100); }),
         ImportStatus::Unsupported, 0},
        {"rows that do not decode", with(of(3), [](Doc& d) { d.image = Bytes(3 * 8 * 2, 0); }), ImportStatus::Damaged,
         0},
    };
    // The order of the checks is part of what is tested: a 4 x 4 CMYK document is reported for its
    // size and not for its mode. The last case has 3 * 8 = 24 row lengths of 0, which are complete
    // but cannot fill a row, so the probe must really decode the image to find it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PsdProbe probe;
        EXPECT_EQ(probePsd(build(c.doc), probe), c.want);
        EXPECT_EQ(probe.colorFormat, c.format);
        // The size is reported even when the document is refused, so a caller can name it in its
        // message.
        EXPECT_EQ(probe.width, int32_t(c.doc.width));
        EXPECT_EQ(probe.height, int32_t(c.doc.height));
    }
    // Headers the probe cannot take: nothing about the size is known.
    const struct {
        const char* what;
        Bytes file;
        ImportStatus want;
    } headers[] = {
        {"a header cut short", {'8', 'B', 'P', 'S', 0, 1}, ImportStatus::Damaged},
        {"no signature", Bytes(40, 0), ImportStatus::Damaged},
        {"version 3", build(with(of(3), [](Doc& d) { d.version = 3; })), ImportStatus::Damaged},
        {"a large document", build(with(of(3), [](Doc& d) { d.version = 2; })), ImportStatus::Unsupported},
    };
    for (const auto& c : headers) {
        SCOPED_TRACE(c.what);
        PsdProbe probe;
        EXPECT_EQ(probePsd(c.file, probe), c.want);
        // The probe's members must still be 0 here, because no valid header was read to take a
        // size from.
        EXPECT_EQ(probe.width, 0);
        EXPECT_EQ(probe.colorFormat, 0);
    }
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

struct FormatFixture {
    Workspace ws;
    PaletteState pal;
    Notices notices;
    FormatFixture() { pal.defaultPaletteLoaded = true; }
    // Pixels take the same way in as any other bitmap: they are packed into a DIB and imported, so
    // the writer is tested on a format the program made itself. The result refers to the
    // workspace's current format and is no copy, so it must not outlive the fixture.
    const ImageFormat& add(const DibPixels& px) {
        Bytes dib;
        EXPECT_TRUE(buildPackedDib(px, dib));
        EXPECT_EQ(makeFormatFromDib(ws, pal, notices, dib.data(), dib.size()), DibResult::Made);
        return *ws.current();
    }
};

// The parts of a document as it was written, each channel decoded.
struct Written {
    PsdHeader header;
    Bytes resources;
    int16_t layerCount = 0;
    Bytes record;                    // the layer record up to its channel data
    // For the documents written here the order is red, green, blue, transparency, which is why the
    // tests read alpha from index 3.
    std::vector<Bytes> layer;        // the layer's channels, decoded, in the order of the entries
    std::vector<Bytes> merged;       // the merged image's channels, decoded
    bool layerInfoPadded = false;
};

// Two places are followed at once: `rowsAt` is the fixed start of this channel's table of row
// lengths, and `pos` moves through the coded rows. It is a reference, so the caller finds it just
// behind the channel afterwards. The function returns void because the ASSERT macros need that.
void decodeChannel(const Bytes& f, size_t& pos, size_t rowsAt, uint32_t w, uint32_t h, Bytes& plane) {
    plane.assign(size_t(w) * h, 0);
    for (uint32_t y = 0; y < h; ++y) {
        const size_t n = be16At(f, rowsAt + 2 * y);
        ASSERT_LE(pos + n, f.size());
        ASSERT_TRUE(unpackBits(std::span<const uint8_t>(f.data() + pos, n),
                               std::span<uint8_t>(plane.data() + size_t(y) * w, w)));
        pos += n;
    }
}

// The file is walked by its own length fields, and each part must end exactly where the next
// begins, so a wrong length fails even if all pixels are right. Results go through `out` because
// the ASSERT macros need a void function.
void parseWritten(const Bytes& f, Written& out) {
    ASSERT_EQ(readPsdHeader(f, out.header), PsdStatus::Ok);
    const uint32_t w = out.header.width, h = out.header.height;
    size_t pos = 26;
    ASSERT_EQ(be32At(f, pos), 0u);
    pos += 4;
    const uint32_t resources = be32At(f, pos);
    out.resources.assign(f.begin() + pos + 4, f.begin() + pos + 4 + resources);
    pos += 4 + resources;
    const uint32_t section = be32At(f, pos), info = be32At(f, pos + 4);
    // The 4 bytes are the length field of the layer information itself; nothing else follows in
    // the section, not even an empty global mask.
    ASSERT_EQ(section, info + 4);
    const size_t infoAt = pos + 8, infoEnd = infoAt + info, mergedAt = pos + 4 + section;
    ASSERT_EQ(infoEnd, mergedAt);
    out.layerCount = int16_t(be16At(f, infoAt));
    ASSERT_EQ(out.layerCount, -1);
    size_t at = infoAt + 2;
    const uint16_t channels = be16At(f, at + 16);
    // The fixed parts are 18 bytes for rectangle and channel count and 16 for blend mode, flags
    // and the extra data's length, which sits 12 bytes into that part. Four channels and 56 bytes
    // of extra data give 18 + 24 + 16 + 56 = 114.
    const size_t recordSize = 18 + 6 * size_t(channels) + 16 + be32At(f, at + 18 + 6 * channels + 12);
    out.record.assign(f.begin() + at, f.begin() + at + recordSize);
    size_t data = at + recordSize;
    for (uint16_t k = 0; k < channels; ++k) {
        const size_t start = data;
        // A channel entry is a 2-byte id and a 4-byte length, so the + 2 steps over the id.
        const uint32_t length = be32At(f, at + 18 + 6 * k + 2);
        ASSERT_EQ(be16At(f, data), 1) << "PackBits";
        // The coded rows start behind the 2-byte compression field and one 2-byte length per row.
        // `rows` is then moved on by decodeChannel, so rows - start covers all three parts, as the
        // stored length must.
        size_t rows = data + 2 + 2 * h;
        Bytes plane;
        decodeChannel(f, rows, data + 2, w, h, plane);
        ASSERT_EQ(rows - start, length) << "channel " << k << "'s data length";
        out.layer.push_back(plane);
        data = rows;
    }
    // Layer information has to be of even length. The count, the records and the channel data can
    // add up to an odd number, in which case one zero byte must follow.
    out.layerInfoPadded = (data - infoAt) % 2 == 1;
    if (out.layerInfoPadded) {
        ASSERT_EQ(f.at(data), 0);
        ++data;
    }
    ASSERT_EQ(be32At(f, data), 0u) << "the closing word";
    ASSERT_EQ(data + 4, infoEnd);

    ASSERT_EQ(be16At(f, mergedAt), 1);
    // Four channels with a 2-byte length per row make 8 * h bytes of table. Unlike in the layer,
    // there is one table for all channels and one compression field before it.
    size_t rows = mergedAt + 2 + 8 * size_t(h);
    for (int k = 0; k < 4; ++k) {
        Bytes plane;
        decodeChannel(f, rows, mergedAt + 2 + 2 * size_t(h) * size_t(k), w, h, plane);
        out.merged.push_back(plane);
    }
    ASSERT_EQ(rows, f.size()) << "nothing after the merged image";
}

TEST(PsdWrite, AWindowsXpImageByteForByte) {
    // 4 x 1: red 10, 20, 30 opaque and a clear pixel; the rows' lengths add
    // up to an odd number, so the layer information takes a pad byte.
    FormatFixture f;
    // Pixels are given as 0xAABBGGRR, so 0xFF00070A is opaque with red 10, green 7 and blue 0.
    // Green and blue are equal in the three opaque pixels to get runs, red differs to get
    // literals.
    const ImageFormat& rec = f.add({4, 1, 32, {0xFF00070A, 0xFF000714, 0xFF00071E, 0x00000000}, {}, {}});
    Bytes file;
    ASSERT_TRUE(writePsd(rec, file));

    Bytes want;
    text(want, "8BPS");
    be16(want, 1);
    append(want, rep(6, 0));
    be16(want, 4);
    be32(want, 1);
    // The sizes are height 1 and then width 4, and the layer's rectangle below repeats them as
    // bottom and right.
    be32(want, 4);
    be16(want, 8);
    be16(want, 3);
    be32(want, 0);
    be32(want, 28);
    text(want, "8BIM");
    be16(want, 1005);
    be16(want, 0);
    be32(want, 16);
    for (int i = 0; i < 2; ++i) append(want, {0x00, 0x4B, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
    be32(want, 158);  // the section: the layer information and its length
    be32(want, 154);  // count 2, record 114, channels 33, pad 1, closing word 4
    be16(want, 0xFFFF);
    for (uint32_t v : {0u, 0u, 1u, 4u}) be32(want, v);
    be16(want, 4);
    // Each length counts the compression field, one row length and the coded row: 2 + 2 + 5 = 9
    // for red and 2 + 2 + 4 = 8 for the others, 33 together.
    for (auto [id, length] : {std::pair<uint16_t, uint32_t>{0, 9}, {1, 8}, {2, 8}, {0xFFFF, 8}}) {
        be16(want, id);
        be32(want, length);
    }
    text(want, "8BIMnorm");
    append(want, {255, 0, 0, 0});
    // The extra data is a mask length of 4 bytes, the length of the blending ranges with 4, the
    // ranges with 40 and the name with 8: 56.
    be32(want, 56);
    be32(want, 0);
    be32(want, 40);
    for (int i = 0; i < 10; ++i) append(want, {0x00, 0x00, 0xFF, 0xFF});
    // The length byte and "Layer 1" fill 8 bytes, already a multiple of 4, so the name needs no
    // pad.
    want.push_back(7);
    text(want, "Layer 1");
    append(want, {0, 1, 0, 5, 0x03, 10, 20, 30, 0});     // red: four literals
    append(want, {0, 1, 0, 4, 0xFE, 7, 0x00, 0});        // green: a run of 3 and a literal
    append(want, {0, 1, 0, 4, 0xFE, 0, 0x00, 0});        // blue
    append(want, {0, 1, 0, 4, 0xFE, 255, 0x00, 0});      // transparency
    want.push_back(0);                                   // pad
    be32(want, 0);                                       // closing word
    append(want, {0, 1, 0, 5, 0, 4, 0, 4, 0, 4});        // the merged image's row lengths
    // The first three pixels are opaque and unchanged. The fourth is 0 in the layer but 255 here,
    // because the merged colours are stored composited over white.
    append(want, {0x03, 10, 20, 30, 255});               // the clear pixel over white
    append(want, {0xFE, 7, 0x00, 255});
    append(want, {0xFE, 0, 0x00, 255});
    append(want, {0xFE, 255, 0x00, 0});
    EXPECT_EQ(file, want);

    // A format without an image cannot be written. The file still holds the earlier document at
    // this point, so the check after it proves that a failure empties the output.
    ImageFormat none;
    EXPECT_FALSE(writePsd(none, file));
    EXPECT_TRUE(file.empty());
}

TEST(PsdWrite, TheLayerHoldsTheFormatAndTheMergedImageItOverWhite) {
    // Every colour format, 7 x 3 (rows of odd length), a masked Screen and
    // Inverse pixel; Windows XP with every kind of alpha.
    const uint32_t K = 0xFF000000, W = 0xFFFFFFFF, R = 0xFF0000FF, G = 0xFF00FF00, B = 0xFFFF0000;
    const std::vector<uint32_t> colours = {K, R, W, G, B, R, R, G, G, G, B, K, W, R, R, R, R, R, B, G, W};
    std::vector<uint8_t> mask(21, 0);
    // Pixel 0 is black under the mask, pixels 2 and 20 are white under it, which gives both kinds
    // of masked pixel, at the first and the last position as well.
    mask[0] = mask[2] = mask[20] = 1;
    std::vector<uint32_t> xp(21);
    // The alpha grows by 13 a pixel, from 0 to 247 at i = 19. At i = 20 the 260 loses its top bit
    // in the shift and leaves alpha 4.
    for (size_t i = 0; i < xp.size(); ++i) xp[i] = uint32_t(i * 13) << 24 | (colours[i] & 0xFFFFFF);
    // These two replace the pattern with edge cases: a colour under alpha 0, and white under the
    // lowest alpha above 0.
    xp[3] = 0x00123456;
    xp[4] = 0x01FFFFFF;
    const struct {
        int bits;
        std::vector<uint32_t> pixels;
    } cases[] = {{1, colours}, {4, colours}, {8, colours}, {24, colours}, {32, xp}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        std::vector<uint32_t> pixels = c.pixels;
        // Two colours are all a 1-bit image can hold, so everything except white becomes black
        // before the import.
        if (c.bits == 1)
            for (uint32_t& p : pixels) p = (p & 0xFFFFFF) == 0xFFFFFF ? W : K;
        FormatFixture f;
        const ImageFormat& rec = f.add({7, 3, c.bits, pixels, c.bits == 32 ? std::vector<uint8_t>{} : mask,
                                        c.bits == 1 ? std::vector<ColorValue>{0, 0xFFFFFF}
                                                    : std::vector<ColorValue>{0, 0xFFFFFF, 0xFF, 0xFF00, 0xFF0000}});
        Bytes file;
        ASSERT_TRUE(writePsd(rec, file));
        Written wr;
        // An ASSERT inside parseWritten only leaves parseWritten; this wrapper ends the test too,
        // so that half-filled channels are not indexed below.
        ASSERT_NO_FATAL_FAILURE(parseWritten(file, wr));
        EXPECT_EQ(wr.header, (PsdHeader{4, 3, 7, 8, kPsdRgb}));
        ASSERT_EQ(wr.layer.size(), 4u);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 7; ++x) {
                const size_t i = size_t(y) * 7 + size_t(x);
                PixelState px;
                // The expected values are read from the imported format and not from `pixels`, so
                // the test compares the document with what the format really holds after import.
                ASSERT_TRUE(readPixel(rec, x, y, px));
                const ColorValue colour =
                    isIndexedFormat(rec.colorFormat) ? rec.tableColor(px.value) : px.value & 0xFFFFFF;
                // Windows XP pixels carry their own alpha in the top byte. In other formats the
                // mask is all there is, so alpha can only be 0 or 255.
                const uint8_t alpha = c.bits == 32 ? uint8_t(px.value >> 24) : px.mask ? 0 : 255;
                EXPECT_EQ(wr.layer[0][i], uint8_t(colour)) << x << "," << y;
                EXPECT_EQ(wr.layer[1][i], uint8_t(colour >> 8));
                EXPECT_EQ(wr.layer[2][i], uint8_t(colour >> 16));
                EXPECT_EQ(wr.layer[3][i], alpha);
                EXPECT_EQ(wr.merged[3][i], alpha);
                for (int k = 0; k < 3; ++k) {
                    // Colour 0 at alpha 13 over white gives 255 * 242 / 255 = 242. The tolerance
                    // of 0.5 leaves room for rounding to the nearest value only; cutting off the
                    // fraction would fail at some pixels.
                    const double over = (double(wr.layer[size_t(k)][i]) * alpha + 255.0 * (255 - alpha)) / 255;
                    EXPECT_NEAR(wr.merged[size_t(k)][i], over, 0.5) << "channel " << k << " at " << x << "," << y;
                }
            }
    }
}

TEST(PsdWrite, TransparentPixelsOfA256ColourImageAreClearInLayerAndMergedImage) {
    std::vector<uint32_t> pixels(32 * 32);
    std::vector<uint8_t> mask(32 * 32);
    std::vector<ColorValue> palette;
    // The product is cut to 24 bits. Its factor is odd, so the 256 entries stay different from one
    // another and a wrong index cannot go unnoticed.
    for (uint32_t i = 0; i < 256; ++i) palette.push_back(i * 0x010203u & 0xFFFFFF);
    palette[0] = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Stepping by 7 visits all 256 palette entries, because 7 and 256 have no common factor.
        pixels[i] = 0xFF000000u | palette[(i * 7) % 256];
        // Every fifth pixel is masked, and so are the whole rows 0, 9, 18 and 27, which gives the
        // coder both broken and full-width runs in the transparency channel.
        mask[i] = (i % 5 == 0 || (i / 32) % 9 == 0) ? 1 : 0;
        if (mask[i]) pixels[i] = 0xFF000000u;
    }
    FormatFixture f;
    const ImageFormat& rec = f.add({32, 32, 8, pixels, mask, palette});
    Bytes file;
    ASSERT_TRUE(writePsd(rec, file));
    Written wr;
    ASSERT_NO_FATAL_FAILURE(parseWritten(file, wr));
    for (size_t i = 0; i < mask.size(); ++i) {
        EXPECT_EQ(wr.layer[3][i] == 0, mask[i] == 1) << i;
        EXPECT_EQ(wr.merged[3][i] == 0, mask[i] == 1) << i;
        EXPECT_TRUE(wr.layer[3][i] == 0 || wr.layer[3][i] == 255);
    }

    // Read back: the same colours where opaque, and a Windows XP document.
    Picture p;
    PsdInfo info;
    ASSERT_EQ(readPsd(file, p, kPsdImportMaxSide, PsdAlpha::Transparency, &info), PsdStatus::Ok);
    // The writer stores the layer count as -1, so a reader is told outright that the fourth
    // channel is transparency.
    EXPECT_FALSE(info.alphaUnknown());
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            const size_t i = size_t(y) * 32 + size_t(x);
            EXPECT_EQ(p.alphaAt(x, y), mask[i] ? 0 : 255);
            // Masked pixels are left out, since alpha 0 comes back as black whatever the colour
            // was. Opaque ones must match exactly: at alpha 255 the white adds nothing and no
            // rounding takes place.
            if (!mask[i]) {
                EXPECT_EQ(p.colorAt(x, y), pixels[i] & 0xFFFFFF);
            }
        }
    PsdProbe probe;
    EXPECT_EQ(probePsd(file, probe), ImportStatus::Ok);
    // The probe goes by the four channels, so a document written from a 256-colour image comes
    // back as Windows XP.
    EXPECT_EQ(probe.colorFormat, WindowsXP);
}

TEST(PsdWrite, PartialAlphaReadsBackWithinWhatEightBitsHold) {
    // Every alpha and colour pairing the writer composites over white comes
    // back through the reader within 255 / alpha of itself.
    std::vector<uint32_t> pixels;
    // Each row of the 7 x 256 image has one alpha and each column one colour value. Green holds
    // 255 - c, so every pixel mixes a value with its opposite.
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t c : {0u, 1u, 77u, 128u, 200u, 254u, 255u})
            pixels.push_back(a << 24 | c << 16 | (255 - c) << 8 | c);
    FormatFixture f;
    const ImageFormat& rec = f.add({7, 256, 32, pixels, {}, {}});
    Bytes file;
    ASSERT_TRUE(writePsd(rec, file));
    Picture p;
    ASSERT_EQ(readPsd(file, p, kPsdImportMaxSide, PsdAlpha::Transparency), PsdStatus::Ok);
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 7; ++x) {
            const uint32_t want = pixels[size_t(y) * 7 + size_t(x)];
            const int a = int(want >> 24);
            ASSERT_EQ(p.alphaAt(x, y), a);
            // Nothing of the colour is left in the merged image at alpha 0, so there is nothing to
            // compare.
            if (a == 0) continue;
            const ColorValue got = p.colorAt(x, y);
            for (int shift : {0, 8, 16}) {
                const int d = int(got >> shift & 0xFF) - int(want >> shift & 0xFF);
                // The merged value was rounded to a whole number, and the reader enlarges that
                // error by 255 / alpha. The allowed difference is 2 at alpha 255, 6 at alpha 51
                // and 256 at alpha 1, where the stored value holds next to nothing of the colour.
                EXPECT_LE(std::abs(d), 255 / a + 1) << "alpha " << a << " at " << x << "," << y;
            }
        }
}

// ---------------------------------------------------------------------------
// Placing
// ---------------------------------------------------------------------------

// A workspace whose one format is `key`.
struct Live {
    Workspace ws;
    PaletteState pal;
    InkState inks;
    Notices notices;
    explicit Live(FormatKey key) {
        pal.defaultPaletteLoaded = true;
        ws.newFormatOrder = FormatOrder{};
        ws.newFormatOrder[0] = {key.width, key.height, key.colorFormat};
        // This is an EXPECT because the ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(newWorkspace(ws, pal, inks, notices, true));
    }
};

// A picture of `w` x `h` whose pixel (x, y) is `px(x, y)` as 0xAARRGGBB.
template <typename F>
Picture pictureOf(int32_t w, int32_t h, F px) {
    Picture p;
    EXPECT_TRUE(makePicture(p, w, h, 32));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t v = px(x, y);
            // Rows are stored bottom up, so y = 0 goes to the last row of the buffer. The bytes
            // then follow as blue, green, red, alpha, the low byte of `v` first.
            uint8_t* d = p.bits.data() + size_t(h - 1 - y) * p.stride() + 4 * size_t(x);
            d[0] = uint8_t(v);
            d[1] = uint8_t(v >> 8);
            d[2] = uint8_t(v >> 16);
            d[3] = uint8_t(v >> 24);
        }
    return p;
}

TEST(PsdPlace, OptionsForEveryTarget) {
    Picture rgba, rgb;
    ASSERT_TRUE(makePicture(rgba, 2, 2, 32));
    ASSERT_TRUE(makePicture(rgb, 2, 2, 24));
    const struct {
        const Picture* picture;
        int32_t format;
        bool keepAlpha;
        // 128 is the lowest alpha that counts as opaque in a format that has only a mask. It is 0
        // where no such limit applies: Windows XP keeps the alpha itself, and a 24-bit picture has
        // none.
        int opaqueAlpha;
    } cases[] = {
        {&rgba, WindowsXP, true, 0}, {&rgba, TrueColor, false, 128}, {&rgba, Color256, false, 128},
        {&rgba, Color16, false, 128}, {&rgba, Monochrome, false, 128}, {&rgb, WindowsXP, false, 0},
        {&rgb, Color256, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture->bitCount << " into " << c.format);
        for (bool noRedraw : {false, true}) {
            const PlaceOptions o = psdPlaceOptions(*c.picture, c.format, noRedraw);
            EXPECT_EQ(o.keepAlpha, c.keepAlpha);
            EXPECT_EQ(o.opaqueAlpha, c.opaqueAlpha);
            EXPECT_EQ(o.scaleMode, StretchMode::ColorOnColor);
            EXPECT_FALSE(o.keepPalette);
            EXPECT_EQ(o.noRedraw, noRedraw);
        }
    }
}

TEST(PsdPlace, AlphaDecidesWhichPixelsStayTransparent) {
    // 8 x 1 centred in 16 x 16 (at x 4..11, row 7): alpha 0, 1, 127, 128,
    // 254, 255, and 100 and 200, each its own colour.
    const uint8_t alphas[8] = {0, 1, 127, 128, 254, 255, 100, 200};
    // The colours are greys, 0x101010 for the first pixel up to 0x808080 for the last, so they
    // read the same with red and blue in either order and one constant serves for both notations.
    const Picture picture =
        pictureOf(8, 1, [&](int32_t x, int32_t) { return uint32_t(alphas[x]) << 24 | uint32_t(0x101010 * (x + 1)); });
    const struct {
        int32_t format;
        std::vector<bool> masked;
    } cases[] = {
        {WindowsXP, {true, false, false, false, false, false, false, false}},
        {TrueColor, {true, true, true, false, false, false, true, false}},
        {Color256, {true, true, true, false, false, false, true, false}},
        {Color16, {true, true, true, false, false, false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        Live e({16, 16, c.format});
        ASSERT_TRUE(placePsd(e.ws, e.pal, e.inks, e.notices, picture, true));
        const ImageFormat& rec = *e.ws.current();
        for (int32_t x = 0; x < 8; ++x) {
            SCOPED_TRACE(x);
            PixelState px;
            // The place follows from centring: (16 - 8) / 2 = 4 across, and (16 - 1) / 2 = 7 down,
            // rounded off.
            ASSERT_TRUE(readPixel(rec, 4 + x, 7, px));
            // The limit lies between 127 and 128 for formats with a mask only. In Windows XP just
            // alpha 0 is masked; even alpha 1 counts as part of the picture.
            EXPECT_EQ(px.mask, c.masked[size_t(x)]);
            const ColorValue colour = 0x101010u * uint32_t(x + 1);
            if (c.format == WindowsXP) {
                // Alpha 0 is exactly the Screen ink; any other keeps colour and alpha.
                EXPECT_EQ(px.value, alphas[x] == 0 ? 0u : uint32_t(alphas[x]) << 24 | colour);
            } else if (c.format == TrueColor) {
                // Values are compared only for the two formats that store colours; in the indexed
                // ones the value is a place in the table, and the mask is what counts.
                EXPECT_EQ(px.value, c.masked[size_t(x)] ? 0u : colour);
            }
        }
        // The masked pixels' colours must not take up table entries. Of the eight greys, those at
        // x = 0, 1, 2 and 6 have an alpha below 128 and may not be found.
        if (c.format == Color256) {
            // Only the colours of the opaque pixels went into the table.
            for (int32_t x = 0; x < 8; ++x) {
                bool inTable = false;
                for (uint32_t i = 0; i < 256; ++i)
                    inTable = inTable || rec.tableColor(i) == 0x101010u * uint32_t(x + 1);
                EXPECT_EQ(inTable, !c.masked[size_t(x)]) << x;
            }
        }
    }
}

TEST(PsdPlace, ALargerPictureIsScaledPixelByPixel) {
    // 64 x 32 of two colours in 2 x 2 blocks into 32 x 32: every placed pixel
    // is one of the two colours, never a blend.
    const Picture picture = pictureOf(64, 32, [](int32_t x, int32_t y) {
        // Halving the size turns each 2 x 2 block into one pixel, so neighbours in the result have
        // different colours and any averaging across a block's edge would give a third one. Alpha
        // 128 is just enough for the blue to be opaque in TrueColor.
        return ((x / 2 + y / 2) % 2) ? 0xFFFF0000u : 0x800000FFu;
    });
    for (int32_t format : {WindowsXP, TrueColor}) {
        SCOPED_TRACE(format);
        Live e({32, 32, format});
        ASSERT_TRUE(placePsd(e.ws, e.pal, e.inks, e.notices, picture, false));
        const ImageFormat& rec = *e.ws.current();
        // 64 x 32 is reduced to 32 x 16 with its proportions kept and centred, so it fills rows 8
        // to 23.
        for (int32_t y = 8; y < 24; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                PixelState px;
                ASSERT_TRUE(readPixel(rec, x, y, px));
                // TrueColor values have no alpha of their own, so a full one is added to compare
                // both formats in the same notation. Red 0xFFFF0000 in the picture is 0xFF0000FF
                // here, with red in the low byte.
                const uint32_t v = format == WindowsXP ? px.value : px.value | 0xFF000000u;
                const bool one = format == WindowsXP ? v == 0xFF0000FFu || v == 0x80FF0000u
                                                     : v == 0xFF0000FFu || v == 0xFFFF0000u;
                EXPECT_TRUE(one) << std::hex << v << " at " << std::dec << x << "," << y;
            }
    }
}

}  // namespace
}  // namespace easelry
