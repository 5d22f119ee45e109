// Tests of the bitmap file reader and the import probe (src/formats/bmp_file.h).
#include "formats/bmp_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/little_endian.h"

namespace easelry {
namespace {

using Bytes = std::vector<uint8_t>;

// A bitmap file to build: the fields that matter, the rest as writers set them.
struct Bmp {
    // Picks the layout in build(): 12 is the core header with 16-bit sides, 40 puts the masks
    // after the header, and longer ones hold the masks inside, from file byte 54 on.
    uint32_t headerSize = 40;
    // Signed because a negative height marks a file whose rows are stored top first. build()
    // writes the sign as it is, except in a core header.
    int32_t width = 1, height = 1;
    uint16_t bits = 24;
    uint32_t compression = kBmpRgb;
    // Written as given and never derived from the table, so a test can declare 5 colours and still
    // store 16. A core header has no such field, so there the value is ignored.
    uint32_t colorsUsed = 0;
    std::vector<uint32_t> masks{};  // after a 40-byte header, else inside the header (as many as it holds)
    std::vector<ColorValue> table{};  // written as the header size has it (3 or 4 bytes an entry)
    // Appended byte for byte after the table. Nothing compares the length with width, height and
    // bits, which lets the refusal tests make pixel data too short.
    Bytes pixels{};
    std::optional<uint32_t> offset{};  // of the pixel data; by default right after the table
};

// Lays out the 14-byte file header, the information header, any masks, the table and the pixels,
// in that order. The fields are not checked against each other, as malformed files are built here
// too. With a 40-byte header, three masks and no table the pixels start at 14 + 40 + 12 = 66.
Bytes build(const Bmp& b) {
    const bool core = b.headerSize == 12;
    // Only masks after a 40-byte header push the table back. In a longer header they are already
    // counted in headerSize, so adding them again would misplace the table and the pixels.
    const size_t masksAfter = b.headerSize == 40 ? 4 * b.masks.size() : 0;
    const size_t entryBytes = core ? 3 : 4;
    const size_t tableAt = 14 + b.headerSize + masksAfter;
    const size_t pixelsAt = tableAt + entryBytes * b.table.size();
    // Zero-filled up to the pixels, so header fields not set below, and the fourth byte of 4-byte
    // table entries, read as 0.
    Bytes f(pixelsAt, 0);
    f[0] = 'B';
    f[1] = 'M';
    // The pixels are appended only at the end, so their length has to be added to pixelsAt here.
    le::put32(&f[2], uint32_t(pixelsAt + b.pixels.size()));
    // An explicit offset changes this field alone; the pixels still go right after the table. A
    // test that wants a gap must put the gap's bytes at the front of b.pixels itself.
    le::put32(&f[10], b.offset.value_or(uint32_t(pixelsAt)));
    le::put32(&f[14], b.headerSize);
    if (core) {
        // The cast keeps the low 16 bits, and core sides are unsigned, so a negative height cannot
        // be expressed in this header. The top-down test skips core files for that reason.
        le::put16(&f[18], uint16_t(b.width));
        le::put16(&f[20], uint16_t(b.height));
        le::put16(&f[22], 1);
        le::put16(&f[24], b.bits);
    } else {
        // A negative value keeps its bit pattern: -2 is stored as 0xFFFFFFFE and reads back as -2
        // when taken as signed.
        le::put32(&f[18], uint32_t(b.width));
        le::put32(&f[22], uint32_t(b.height));
        le::put16(&f[26], 1);
        le::put16(&f[28], b.bits);
        le::put32(&f[30], b.compression);
        le::put32(&f[34], uint32_t(b.pixels.size()));
        le::put32(&f[46], b.colorsUsed);
        // Masks start at the same place whether they follow a 40-byte header or lie inside a longer one.
        const size_t room = b.headerSize == 40 ? b.masks.size() : (b.headerSize - 40) / 4;
        // The second bound drops masks the header cannot hold, which would otherwise run into the
        // table or past the buffer. A 52-byte header has room for (52 - 40) / 4 = 3, a 56-byte one
        // for 4, a 108-byte one for 17.
        for (size_t i = 0; i < b.masks.size() && i < room; ++i) le::put32(&f[54 + 4 * i], b.masks[i]);
    }
    for (size_t i = 0; i < b.table.size(); ++i) {
        // A ColorValue has red in its low byte, while a table entry stores blue, green, red. So
        // bits 16 to 23 go first and the low byte last.
        uint8_t* e = &f[tableAt + entryBytes * i];
        e[0] = uint8_t(b.table[i] >> 16);
        e[1] = uint8_t(b.table[i] >> 8);
        e[2] = uint8_t(b.table[i]);
    }
    f.insert(f.end(), b.pixels.begin(), b.pixels.end());
    return f;
}

// Stored rows, in file order, each padded to 4 bytes: indices packed from
// the most significant bit, 16-bit values, 0xRRGGBB (24) or 0xAARRGGBB (32).
Bytes rows(uint16_t bits, const std::vector<std::vector<uint32_t>>& values) {
    Bytes out;
    for (const auto& row : values) {
        Bytes r;
        if (bits <= 8) {
            // Rounds up to whole bytes: three 4-bit indices are 12 bits and take 2 bytes. The zero
            // fill matters because the loop below only ORs bits in.
            r.assign((row.size() * bits + 7) / 8, 0);
            for (size_t x = 0; x < row.size(); ++x) {
                const size_t bit = x * bits;
                // Shifts the index to its place counted from the top of the byte. For 1 bit and x
                // = 2 the shift is 8 - 1 - 2 = 5, so the row 1 0 1 packs to 0xA0. An index must
                // fit in its bits, or it would spill into the pixel before it.
                r[bit / 8] |= uint8_t(row[x] << (8 - bits - bit % 8));
            }
        } else {
            // Low byte first, so the 24-bit value 0x102030 is stored as 30 20 10: blue, green,
            // red.
            for (uint32_t v : row)
                for (uint32_t k = 0; k < bits / 8u; ++k) r.push_back(uint8_t(v >> (8 * k)));
        }
        // Rounds the row up to a multiple of 4: three 24-bit pixels are 9 bytes and become 12,
        // three 1-bit pixels are 1 byte and become 4. The padding is zero.
        r.resize((r.size() + 3) / 4 * 4, 0);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

// Pixel (x, y), y = 0 the top row, as 0xAARRGGBB.
uint32_t argbAt(const Picture& p, int32_t x, int32_t y) {
    // The colour comes with red in the low byte, so the next line swaps red and blue around green:
    // 0x332211 with alpha 255 becomes 0xFF112233. That is the order rows() takes, which lets
    // stored and expected values be compared by eye.
    const ColorValue c = p.colorAt(x, y);
    return uint32_t(p.alphaAt(x, y)) << 24 | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
}
std::vector<uint32_t> pixelsOf(const Picture& p) {
    // Row by row from the top, left to right. Expected lists therefore show the last stored row
    // first for a bottom-up file.
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) out.push_back(argbAt(p, x, y));
    return out;
}
// An opaque pixel of a colour value.
uint32_t opaque(ColorValue c) { return 0xFF000000u | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu); }

// Sixteen colours, none black, for the indexed files.
std::vector<ColorValue> colors(size_t n) {
    std::vector<ColorValue> t;
    // An entry depends on its index alone, so colors(2) and colors(4) are the start of colors(16),
    // and c(i) is the right expectation for files with the shorter tables as well. Entry 1 is
    // rgb(25, 189, 4). Beyond 16 entries the casts wrap, which only matters to a test that
    // compares those colours.
    for (size_t i = 0; i < n; ++i) t.push_back(rgb(uint8_t(10 + 15 * i), uint8_t(200 - 11 * i), uint8_t(3 * i + 1)));
    return t;
}
const std::vector<ColorValue> kColors = colors(16);
// The expected pixel for index i of a file using these colours. There is no bounds check, so i
// must stay below 16.
uint32_t c(size_t i) { return opaque(kColors[i]); }

// What one readBitmap() call leaves behind, so that a test can check the status, the pixels, the
// file's own colours and the decoded header together.
struct Read {
    BmpStatus status;
    Picture picture;
    std::vector<ColorValue> palette;
    BmpHeader header;
};
Read read(const Bytes& file, int32_t maxSide = kBitmapImportMaxSide) {
    Read r;
    // The header pointer is the last argument and may be left out, as the test of refused files
    // does.
    r.status = readBitmap(file, r.picture, r.palette, maxSide, &r.header);
    return r;
}

// ---------------------------------------------------------------------------
// Depths, orientation and headers
// ---------------------------------------------------------------------------

struct DepthCase {
    const char* name;
    Bmp file;
    // The depth of the picture that comes out, not of the file: 32 for the 32-bit files and 24 for
    // the others, indexed ones included.
    uint16_t pictureBits;
    // As pixelsOf() lists them. file.pixels holds the bottom row first, so the second row given to
    // rows() comes first here.
    std::vector<uint32_t> topFirst;
    // Colours expected in the palette output; 0 for files without a colour table.
    size_t paletteEntries;
};

// Shared by the two tests below; returned by value, so the top-down one can rewrite its copies.
// The 8-bit cases leave colorsUsed at 0, which asks for 256 entries, but only 16 lie before the
// pixel data, and so 16 are expected.
std::vector<DepthCase> depthCases() {
    const std::vector<ColorValue> two = {kColors[0], kColors[1]};
    return {
        {"1 bit", {.width = 3, .height = 2, .bits = 1, .table = two, .pixels = rows(1, {{1, 0, 1}, {0, 0, 1}})},
         24, {c(0), c(0), c(1), c(1), c(0), c(1)}, 2},
        {"4 bits", {.width = 3, .height = 2, .bits = 4, .table = kColors, .pixels = rows(4, {{15, 0, 7}, {3, 9, 12}})},
         24, {c(3), c(9), c(12), c(15), c(0), c(7)}, 16},
        {"8 bits",
         {.width = 3, .height = 2, .bits = 8, .table = kColors, .pixels = rows(8, {{2, 4, 6}, {8, 10, 14}})},
         24, {c(8), c(10), c(14), c(2), c(4), c(6)}, 16},
        // 5-5-5: 16 of 31 is 132 of 255; the top bit is not a channel.
        {"16 bits",
         {.width = 3, .height = 2, .bits = 16,
          .pixels = rows(16, {{0x7C00, 0x03E0, 0x001F}, {0x4210, 0x8000, 0xFFFF}})},
         24, {0xFF848484, 0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, 0},
        {"24 bits",
         {.width = 3, .height = 2, .bits = 24,
          .pixels = rows(24, {{0x102030, 0x405060, 0x708090}, {0xA0B0C0, 1, 0xFFFFFF}})},
         24, {0xFFA0B0C0, 0xFF000001, 0xFFFFFFFF, 0xFF102030, 0xFF405060, 0xFF708090}, 0},
        // No pixel with a fourth byte: every pixel opaque.
        {"32 bits without alpha",
         {.width = 2, .height = 2, .bits = 32, .pixels = rows(32, {{0x102030, 0x405060}, {0x708090, 0}})},
         32, {0xFF708090, 0xFF000000, 0xFF102030, 0xFF405060}, 0},
        // One pixel with a fourth byte: the fourth bytes are alpha, 0 included.
        {"32 bits with alpha",
         {.width = 2, .height = 2, .bits = 32, .pixels = rows(32, {{0x80102030, 0x405060}, {0xFF708090, 0}})},
         32, {0xFF708090, 0x00000000, 0x80102030, 0x00405060}, 0},
        // The core header: 16-bit sides, 3-byte entries.
        {"core header 8 bits",
         {.headerSize = 12, .width = 3, .height = 2, .bits = 8, .table = kColors,
          .pixels = rows(8, {{1, 2, 3}, {4, 5, 6}})},
         24, {c(4), c(5), c(6), c(1), c(2), c(3)}, 16},
        {"core header 24 bits",
         {.headerSize = 12, .width = 1, .height = 2, .bits = 24, .pixels = rows(24, {{0x010203}, {0x040506}})},
         24, {0xFF040506, 0xFF010203}, 0},
        // Longer headers, their bit-field masks unused without bit fields.
        {"124-byte header 24 bits",
         {.headerSize = 124, .width = 2, .height = 1, .bits = 24, .masks = {1, 2, 3, 4},
          .pixels = rows(24, {{0x112233, 0x445566}})},
         24, {0xFF112233, 0xFF445566}, 0},
        {"108-byte header 32 bits",
         {.headerSize = 108, .width = 1, .height = 1, .bits = 32, .masks = {0xFF, 0xFF00, 0xFF0000, 0},
          .pixels = rows(32, {{0x11223344}})},
         32, {0x11223344}, 0},
    };
}

TEST(BmpRead, EveryDepthGivesItsColoursAndPalette) {
    for (const DepthCase& k : depthCases()) {
        SCOPED_TRACE(k.name);
        const Read r = read(build(k.file));
        // ASSERT ends the whole test at the first failing case, since the checks below need a
        // filled picture.
        ASSERT_EQ(r.status, BmpStatus::Ok);
        EXPECT_TRUE(r.picture.isValid());
        // Indexed files come out with direct colours, so the picture has no table of its own. The
        // file's colours are handed back separately in the palette.
        EXPECT_TRUE(r.picture.table.empty());
        EXPECT_EQ(r.picture.bitCount, k.pictureBits);
        EXPECT_EQ(r.picture.width, k.file.width);
        EXPECT_EQ(r.picture.height, k.file.height);
        EXPECT_EQ(pixelsOf(r.picture), k.topFirst);
        // Must be an ASSERT: the loop below indexes the file's table by the palette's size, and a
        // longer palette would read past the table's end.
        ASSERT_EQ(r.palette.size(), k.paletteEntries);
        for (size_t i = 0; i < r.palette.size(); ++i) EXPECT_EQ(r.palette[i], k.file.table[i]) << i;
    }
}

TEST(BmpRead, TopDownFilesGiveTheSamePicture) {
    // Taken by value because the body rewrites the pixels and the height.
    for (DepthCase k : depthCases()) {
        if (k.file.headerSize == 12) continue;  // core sides are unsigned
        SCOPED_TRACE(k.name);
        // The same rows stored top row first, with a negative height.
        const size_t stride = k.file.pixels.size() / size_t(k.file.height);
        Bytes flipped;
        // Copies whole rows, padding included, from the last stored to the first. For the 24-bit
        // case the stride is 24 / 2 = 12 bytes, so bytes 12 to 23 go first, then 0 to 11.
        for (int32_t y = k.file.height - 1; y >= 0; --y)
            flipped.insert(flipped.end(), k.file.pixels.begin() + ptrdiff_t(stride * size_t(y)),
                           k.file.pixels.begin() + ptrdiff_t(stride * size_t(y + 1)));
        k.file.pixels = flipped;
        // Only after the flip, as the stride and the loop above need the positive height.
        k.file.height = -k.file.height;
        const Read r = read(build(k.file));
        ASSERT_EQ(r.status, BmpStatus::Ok);
        EXPECT_TRUE(r.header.topDown);
        EXPECT_EQ(r.picture.height, -k.file.height);
        // The expectation is the same as for the bottom-up file: reversed storage and a negative
        // height cancel out.
        EXPECT_EQ(pixelsOf(r.picture), k.topFirst);
    }
}

TEST(BmpRead, HeaderFieldsAsChecked) {
    // The declared count of 5 is below both the 16 entries stored and the 16 that 4 bits allow, so
    // the result shows which of them is reported.
    const Bytes file = build({.headerSize = 40, .width = 3, .height = -2, .bits = 4, .colorsUsed = 5,
                              .table = kColors, .pixels = rows(4, {{0, 0, 0}, {0, 0, 0}})});
    BmpHeader h;
    ASSERT_EQ(readBmpHeader(file, h), BmpStatus::Ok);
    // Height -2 comes back as 2 with the top-down flag set. The pixel offset is 54 header bytes
    // plus sixteen 4-byte entries, 118, even though only 5 entries count.
    EXPECT_EQ(h, (BmpHeader{40, 3, 2, true, 4, kBmpRgb, 54 + 64, {}, 5}));
}

TEST(BmpRead, TheDeclaredFileSizeIsNotUsed) {
    Bytes file = build({.width = 1, .height = 1, .bits = 24, .pixels = rows(24, {{0x123456}})});
    // The file is 58 bytes long. The three values stand for no size, one smaller than the headers
    // and one far past the end, and none may change the result.
    for (const uint32_t declared : {0u, 1u, 0xFFFFFFFFu}) {
        le::put32(&file[2], declared);
        const Read r = read(file);
        ASSERT_EQ(r.status, BmpStatus::Ok) << declared;
        EXPECT_EQ(pixelsOf(r.picture), std::vector<uint32_t>{0xFF123456});
    }
}

TEST(BmpRead, PixelsMayStartAfterAGap) {
    Bmp b{.width = 2, .height = 1, .bits = 8, .colorsUsed = 2, .table = colors(2), .pixels = rows(8, {{1, 0}})};
    b.pixels.insert(b.pixels.begin(), 6, 0xEE);  // six bytes the offset skips
    // This is 68, where the real row starts; the default would be 62, the first of the skipped
    // bytes. Between table start and offset lie 14 bytes, room for three whole entries, so only
    // the declared count keeps the palette at two.
    b.offset = uint32_t(14 + 40 + 8 + 6);
    const Read r = read(build(b));
    ASSERT_EQ(r.status, BmpStatus::Ok);
    EXPECT_EQ(pixelsOf(r.picture), (std::vector<uint32_t>{c(1), c(0)}));
    EXPECT_EQ(r.palette.size(), 2u);  // the gap is not taken as colour entries past the declared count
}

// ---------------------------------------------------------------------------
// The colour table
// ---------------------------------------------------------------------------

TEST(BmpColorTable, EntriesFollowTheCountTheDepthAndTheBytesPresent) {
    struct Case {
        const char* name;
        uint32_t headerSize;
        uint16_t bits;
        uint32_t colorsUsed;
        size_t written;       // entries in the file before the pixel data
        uint32_t extraBytes;  // bytes between them and the pixel offset
        // The least of three numbers: colorsUsed (2^bits when it is 0 or the header is a core
        // one), 2^bits, and the whole entries that fit before the pixel offset. In the
        // partial-entry case that is min(12, 256, (5 * 4 + 3) / 4) = 5; in the last one (4 * 3 +
        // 2) / 3 = 4.
        uint32_t taken;
    };
    const Case cases[] = {
        {"0 means 2^bits", 40, 4, 0, 16, 0, 16},
        {"a smaller count", 40, 8, 3, 3, 0, 3},
        {"a count above 2^bits", 40, 4, 300, 16, 0, 16},
        {"a count above 2^bits, more entries written", 40, 1, 7, 7, 0, 2},
        {"fewer entries before the pixel offset than the count", 40, 8, 0, 10, 0, 10},
        {"a partial entry is not taken", 40, 8, 12, 5, 3, 5},
        {"no entries at all", 40, 8, 0, 0, 0, 0},
        {"core header: 2^bits entries of 3 bytes", 12, 4, 0, 16, 0, 16},
        {"core header cut short by the offset", 12, 8, 0, 4, 2, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::vector<ColorValue> table = colors(k.written);
        const uint32_t entryBytes = k.headerSize == 12 ? 3 : 4;
        Bmp b{.headerSize = k.headerSize, .width = 2, .height = 1, .bits = k.bits, .colorsUsed = k.colorsUsed,
              .table = table, .pixels = rows(k.bits, {{1, 0}})};
        // The extra bytes go in front of the pixel row and the offset below skips them. Their
        // value differs from the table's zero padding, so a wrongly taken entry would not look
        // like an empty one.
        b.pixels.insert(b.pixels.begin(), k.extraBytes, 0x77);
        b.offset = 14 + k.headerSize + entryBytes * uint32_t(k.written) + k.extraBytes;
        const Read r = read(build(b));
        ASSERT_EQ(r.status, BmpStatus::Ok);
        EXPECT_EQ(r.header.tableEntries, k.taken);
        ASSERT_EQ(r.palette.size(), k.taken);
        for (size_t i = 0; i < k.taken; ++i) EXPECT_EQ(r.palette[i], table[i]);
        // Index 1 past the entries taken is black; index 0 likewise without entries.
        EXPECT_EQ(r.picture.colorAt(0, 0), k.taken > 1 ? table[1] : kBlack);
        // The row holds index 1 and then index 0, so the second pixel shows the table's first
        // entry.
        EXPECT_EQ(r.picture.colorAt(1, 0), k.taken > 0 ? table[0] : kBlack);
    }
}

// ---------------------------------------------------------------------------
// Bit fields
// ---------------------------------------------------------------------------

TEST(BmpBitFields, MasksAfterOrInsideTheHeader) {
    struct Case {
        const char* name;
        Bmp file;
        uint16_t pictureBits;
        std::vector<uint32_t> topFirst;
    };
    // A 16-bit file gives a 24-bit picture even with an alpha mask. That is why 0x03FF, whose
    // 0x8000 bit is clear, is still expected opaque, while 32-bit files keep the masked alpha.
    const Case cases[] = {
        // 5-6-5 after a 40-byte header: 32 of 63 green is 130.
        {"16 bits 5-6-5", {.width = 3, .height = 1, .bits = 16, .compression = kBmpBitFields,
                           .masks = {0xF800, 0x07E0, 0x001F}, .pixels = rows(16, {{0xF800, 0x0400, 0x001F}})},
         24, {0xFFFF0000, 0xFF008200, 0xFF0000FF}},
        // The fourth byte is not alpha without an alpha mask.
        {"32 bits, three masks after a 40-byte header",
         {.width = 2, .height = 1, .bits = 32, .compression = kBmpBitFields, .masks = {0xFF0000, 0xFF00, 0xFF},
          .pixels = rows(32, {{0x80112233, 0x00445566}})},
         32, {0xFF112233, 0xFF445566}},
        {"32 bits, swapped masks", {.width = 1, .height = 1, .bits = 32, .compression = kBmpBitFields,
                                    .masks = {0xFF, 0xFF00, 0xFF0000}, .pixels = rows(32, {{0x00112233}})},
         32, {0xFF332211}},
        // Alpha bit fields after a 40-byte header: four masks.
        {"32 bits, alpha bit fields",
         {.width = 2, .height = 1, .bits = 32, .compression = kBmpAlphaBitFields,
          .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, .pixels = rows(32, {{0x80112233, 0x00445566}})},
         32, {0x80112233, 0x00445566}},
        // An alpha mask is taken even when every pixel's alpha is 0.
        {"108-byte header with an alpha mask",
         {.headerSize = 108, .width = 2, .height = 1, .bits = 32, .compression = kBmpBitFields,
          .masks = {0xFF000000, 0xFF0000, 0xFF00, 0xFF}, .pixels = rows(32, {{0x11223300, 0x44556600}})},
         32, {0x00112233, 0x00445566}},
        {"56-byte header with an alpha mask",
         {.headerSize = 56, .width = 1, .height = 1, .bits = 32, .compression = kBmpBitFields,
          .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, .pixels = rows(32, {{0x7F010203}})},
         32, {0x7F010203}},
        // A 52-byte header holds three masks, so no alpha.
        {"52-byte header", {.headerSize = 52, .width = 1, .height = 1, .bits = 32, .compression = kBmpBitFields,
                            .masks = {0xFF0000, 0xFF00, 0xFF}, .pixels = rows(32, {{0x7F010203}})},
         32, {0xFF010203}},
        {"124-byte header, 16 bits with alpha",
         {.headerSize = 124, .width = 2, .height = 1, .bits = 16, .compression = kBmpBitFields,
          .masks = {0x7C00, 0x03E0, 0x001F, 0x8000}, .pixels = rows(16, {{0xFC00, 0x03FF}})},
         24, {0xFFFF0000, 0xFF00FFFF}},
        // 2-10-10-10: 512 of 1023 is 128, 3 of 3 alpha is 255.
        {"10-bit channels", {.width = 1, .height = 1, .bits = 32, .compression = kBmpAlphaBitFields,
                             .masks = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},
                             .pixels = rows(32, {{0xC0000000u | (512u << 20) | (1023u << 10) | 0u}})},
         32, {0xFF80FF00}},
        // A channel without a mask is 0.
        {"a zero mask", {.width = 1, .height = 1, .bits = 16, .compression = kBmpBitFields,
                         .masks = {0, 0x03E0, 0x001F}, .pixels = rows(16, {{0x7FFF}})},
         24, {0xFF00FFFF}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Read r = read(build(k.file));
        ASSERT_EQ(r.status, BmpStatus::Ok);
        EXPECT_EQ(r.picture.bitCount, k.pictureBits);
        EXPECT_EQ(pixelsOf(r.picture), k.topFirst);
        // These files carry no colour table, and the masks must not be mistaken for one.
        EXPECT_TRUE(r.palette.empty());
    }
}

// ---------------------------------------------------------------------------
// RLE
// ---------------------------------------------------------------------------

TEST(BmpRle, Rle8RunsLiteralsMovesAndMarks) {
    // Bottom row: a run of three 1s, end of line. Middle row: literal 2 3 2
    // (padded to a word), a move of one row up. Top row: a run of one 3 at
    // x = 3, end of bitmap. Pixels not reached keep index 0.
    const Bytes data = {3, 1, 0, 0, 0, 3, 2, 3, 2, 0, 0, 2, 0, 1, 1, 3, 0, 1};
    // The move 0, 2, 0, 1 adds 0 to x and 1 to y, so x stays at 3, where the literal ended. The
    // single 3 after it therefore lands in the last column of the top row.
    const Read r =
        read(build({.width = 4, .height = 3, .bits = 8, .compression = kBmpRle8, .table = colors(4), .pixels = data}));
    ASSERT_EQ(r.status, BmpStatus::Ok);
    EXPECT_EQ(r.picture.bitCount, 24);
    EXPECT_EQ(pixelsOf(r.picture), (std::vector<uint32_t>{c(0), c(0), c(0), c(3),  //
                                                           c(2), c(3), c(2), c(0),  //
                                                           c(1), c(1), c(1), c(0)}));
    EXPECT_EQ(r.palette.size(), 4u);
}

TEST(BmpRle, Rle4AlternatesNibblesAndPadsOddLiterals) {
    // Bottom row: a run of five from 0x12, end of line. Top row: five literal
    // nibbles 3..7 in three bytes and a pad byte, a run of one 8, end of bitmap.
    const Bytes data = {5, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 1, 0x80, 0, 1};
    // A run starts with the high nibble, so five from 0x12 give 1 2 1 2 1. The low nibble of 0x70
    // is beyond the literal's count of five and is dropped; x is then 5, which is where the 8
    // goes.
    const Read r =
        read(build({.width = 7, .height = 2, .bits = 4, .compression = kBmpRle4, .table = kColors, .pixels = data}));
    ASSERT_EQ(r.status, BmpStatus::Ok);
    EXPECT_EQ(pixelsOf(r.picture), (std::vector<uint32_t>{c(3), c(4), c(5), c(6), c(7), c(8), c(0),  //
                                                           c(1), c(2), c(1), c(2), c(1), c(0), c(0)}));
}

TEST(BmpRle, OverrunsAreCutOffAtThePicture) {
    struct Case {
        const char* name;
        Bytes data;
        std::vector<uint32_t> topFirst;  // 3 x 2
    };
    // 200000 full runs, each with an end of line: 800000 bytes for a picture of two rows. The
    // first two runs fill it, and the rest must be passed over without writing anywhere.
    Bytes endless;
    for (int i = 0; i < 200000; ++i) endless.insert(endless.end(), {255, 2, 0, 0});
    endless.insert(endless.end(), {0, 1});
    // What does not fit is dropped, not wrapped to the next row. The bytes of an over-long literal
    // are still consumed with their pad byte, or the codes after it would be misread. Data may
    // stop without an end mark once the last pixel is written or the last row is ended; 3, 1, 0,
    // 0, 2, 1 stops one pixel early and is among the refused files.
    const Case cases[] = {
        {"a run past the row's end", {10, 1, 0, 0, 1, 2, 0, 1}, {c(2), c(0), c(0), c(1), c(1), c(1)}},
        {"a run after the row is full", {3, 1, 2, 2, 0, 0, 1, 3, 0, 1}, {c(3), c(0), c(0), c(1), c(1), c(1)}},
        {"a literal past the row's end", {0, 5, 1, 2, 3, 1, 2, 0, 0, 1}, {c(0), c(0), c(0), c(1), c(2), c(3)}},
        {"a move past the top and right", {0, 2, 255, 255, 1, 1, 0, 1}, {c(0), c(0), c(0), c(0), c(0), c(0)}},
        {"a move past the right", {0, 2, 200, 0, 1, 1, 0, 0, 1, 2, 0, 1}, {c(2), c(0), c(0), c(0), c(0), c(0)}},
        {"ends of line past the last row", {0, 0, 0, 0, 0, 0, 0, 0, 3, 1, 0, 1}, {c(0), c(0), c(0), c(0), c(0), c(0)}},
        {"the last pixel without an end mark", {3, 1, 0, 0, 3, 2}, {c(2), c(2), c(2), c(1), c(1), c(1)}},
        {"the last row ended without an end mark", {3, 1, 0, 0, 1, 2, 0, 0}, {c(2), c(0), c(0), c(1), c(1), c(1)}},
        {"a literal at the data's end without its pad byte",
         {0, 0, 0, 3, 1, 2, 3},
         {c(1), c(2), c(3), c(0), c(0), c(0)}},
        {"long data over a small picture", endless, {c(2), c(2), c(2), c(2), c(2), c(2)}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Read r = read(
            build({.width = 3, .height = 2, .bits = 8, .compression = kBmpRle8, .table = colors(4), .pixels = k.data}));
        ASSERT_EQ(r.status, BmpStatus::Ok);
        EXPECT_EQ(pixelsOf(r.picture), k.topFirst);
    }
}

TEST(BmpRle, ALargePictureNeedsDataInProportion) {
    auto file = [](int32_t w, int32_t h, const Bytes& data) {
        return build({.width = w, .height = h, .bits = 8, .compression = kBmpRle8, .table = colors(2), .pixels = data});
    };
    const Bytes endOnly = {0, 1};
    // Up to 2^20 pixels any data will do.
    Read r = read(file(1024, 1024, endOnly));
    ASSERT_EQ(r.status, BmpStatus::Ok);
    // The last column of the top row, which the data never reaches: it has index 0 and so the
    // table's first colour, not black.
    EXPECT_EQ(r.picture.colorAt(1023, 0), kColors[0]);
    // 2^21 pixels from the same two bytes. The end mark is as valid as before, so only the amount
    // of data can be the reason for the refusal.
    r = read(file(2048, 1024, endOnly));
    EXPECT_EQ(r.status, BmpStatus::Truncated);
    EXPECT_TRUE(r.picture.bits.empty());
    // An end of line on every row is data enough.
    Bytes lines;
    // 2048 bytes for 2^21 pixels. The last end of line closes the top row, so no end mark is
    // needed.
    for (int y = 0; y < 1024; ++y) lines.insert(lines.end(), {0, 0});
    r = read(file(2048, 1024, lines));
    EXPECT_EQ(r.status, BmpStatus::Ok);
}

// ---------------------------------------------------------------------------
// Refused files
// ---------------------------------------------------------------------------

struct Refused {
    std::string name;
    Bytes file;
    BmpStatus status;
    // The side limit is checked before the amount of pixel data: width 8193 gives TooLarge though
    // the pixels are short as well. A case that claims larger sides to test for Truncated has to
    // raise the limit.
    int32_t maxSide = kBitmapImportMaxSide;
};

std::vector<Refused> refusedFiles() {
    // Two rows of 6 bytes padded to 8, so the good file is 54 + 16 = 70 bytes. The cases below
    // spoil one thing at a time in this file or in one of the next two.
    const Bmp plain{.width = 2, .height = 2, .bits = 24, .pixels = rows(24, {{1, 2}, {3, 4}})};
    const Bmp rle{.width = 3, .height = 2, .bits = 8, .compression = kBmpRle8, .table = colors(2),
                  .pixels = {3, 1, 0, 0, 3, 1, 0, 1}};
    // The masks take bytes 54 to 65 and the pixels start at 66. A cut at 60 or an offset of 60
    // therefore falls inside the second mask, and a cut at 68 inside the place of a fourth.
    const Bmp bitFields{.width = 2, .height = 2, .bits = 16, .compression = kBmpBitFields,
                        .masks = {0xF800, 0x7E0, 0x1F}, .pixels = rows(16, {{1, 2}, {3, 4}})};
    // Changes a copy of the description before building, so the offsets follow the change.
    // patched() instead overwrites four bytes of a finished file and leaves the layout as it was,
    // which makes the field disagree with the rest.
    auto with = [](Bmp b, const std::function<void(Bmp&)>& change) {
        change(b);
        return build(b);
    };
    auto patched = [](Bytes f, size_t at, uint32_t v) {
        le::put32(&f[at], v);
        return f;
    };
    // The size must not exceed the file's, as nothing here checks it.
    auto cut = [](const Bytes& f, size_t size) { return Bytes(f.begin(), f.begin() + ptrdiff_t(size)); };
    const Bytes good = build(plain);
    Bytes otherSignature = good;
    otherSignature[1] = 'A';
    // A beginning that could still grow into a bitmap is Truncated, even the lone byte B. An empty
    // file or a wrong byte in the signature is NotBmp, and fields that contradict each other are
    // BadHeader.
    std::vector<Refused> out = {
        {"empty", {}, BmpStatus::NotBmp},
        {"another signature", otherSignature, BmpStatus::NotBmp},
        {"another first byte", Bytes{'b'}, BmpStatus::NotBmp},
        {"the first byte alone", Bytes{'B'}, BmpStatus::Truncated},
        {"the signature alone", Bytes{'B', 'M'}, BmpStatus::Truncated},
        {"cut inside the header size", cut(good, 16), BmpStatus::Truncated},
        {"header size 64", patched(good, 14, 64), BmpStatus::BadHeader},
        {"header size 0", patched(good, 14, 0), BmpStatus::BadHeader},
        {"header size 41", patched(good, 14, 41), BmpStatus::BadHeader},
        {"cut inside the information header", cut(good, 53), BmpStatus::Truncated},
        {"cut inside a 124-byte header", cut(with(plain, [](Bmp& b) { b.headerSize = 124; }), 137),
         BmpStatus::Truncated},
        {"cut inside a core header", cut(with(plain, [](Bmp& b) { b.headerSize = 12; }), 25), BmpStatus::Truncated},
        {"width 0", with(plain, [](Bmp& b) { b.width = 0; }), BmpStatus::BadHeader},
        {"negative width", with(plain, [](Bmp& b) { b.width = -2; }), BmpStatus::BadHeader},
        {"height 0", with(plain, [](Bmp& b) { b.height = 0; }), BmpStatus::BadHeader},
        {"the most negative height", with(plain, [](Bmp& b) { b.height = std::numeric_limits<int32_t>::min(); }),
         BmpStatus::BadHeader},
        {"core header width 0", with(plain, [](Bmp& b) { b.headerSize = 12;
             b.width = 0; }), BmpStatus::BadHeader},
        {"2 bits", with(plain, [](Bmp& b) { b.bits = 2; }), BmpStatus::Unsupported},
        {"0 bits", with(plain, [](Bmp& b) { b.bits = 0; }), BmpStatus::Unsupported},
        {"64 bits", with(plain, [](Bmp& b) { b.bits = 64; }), BmpStatus::Unsupported},
        {"JPEG inside", with(plain, [](Bmp& b) { b.compression = 4; }), BmpStatus::Unsupported},
        {"PNG inside", with(plain, [](Bmp& b) { b.compression = 5; }), BmpStatus::Unsupported},
        {"RLE8 of 4 bits", with(rle, [](Bmp& b) { b.bits = 4; }), BmpStatus::BadHeader},
        {"RLE4 of 8 bits", with(rle, [](Bmp& b) { b.compression = kBmpRle4; }), BmpStatus::BadHeader},
        {"RLE top-down", with(rle, [](Bmp& b) { b.height = -2; }), BmpStatus::BadHeader},
        {"bit fields of 24 bits", with(bitFields, [](Bmp& b) { b.bits = 24; }), BmpStatus::BadHeader},
        {"bit fields of 8 bits", with(bitFields, [](Bmp& b) { b.bits = 8; }), BmpStatus::BadHeader},
        {"masks cut off after a 40-byte header", cut(build(bitFields), 60), BmpStatus::Truncated},
        {"alpha mask cut off after a 40-byte header",
         cut(with(bitFields, [](Bmp& b) { b.compression = kBmpAlphaBitFields; }), 68), BmpStatus::Truncated},
        {"pixel offset inside the header", patched(good, 10, 40), BmpStatus::BadHeader},
        {"pixel offset inside the masks", with(bitFields, [](Bmp& b) { b.offset = 60; }), BmpStatus::BadHeader},
        {"pixel offset 0", patched(good, 10, 0), BmpStatus::BadHeader},
        {"pixel offset past the end", patched(good, 10, uint32_t(good.size() + 1)), BmpStatus::Truncated},
        {"pixel offset far past the end", patched(good, 10, 0xFFFFFFF0u), BmpStatus::Truncated},
        {"pixel data one byte short", cut(good, good.size() - 1), BmpStatus::Truncated},
        {"no pixel data", cut(good, 54), BmpStatus::Truncated},
        {"pixel offset leaving a row short", patched(good, 10, 54 + 4), BmpStatus::Truncated},
        {"indexed pixels short",
         build({.width = 9, .height = 3, .bits = 1, .table = colors(2), .pixels = Bytes(11, 0)}),
         BmpStatus::Truncated},
        {"huge width x height claimed by a small file",
         with(plain, [](Bmp& b) { b.width = 30000;
             // Claims 30000 rows of 90000 bytes, 2.7 billion in all, which is more than an int32_t
             // holds, while 16 bytes are present.
             b.height = 30000; }), BmpStatus::Truncated, kMaxPictureSide},
        {"huge RLE picture claimed by a small file",
         with(rle, [](Bmp& b) { b.width = 30000;
             // The RLE data still finishes with a proper end mark, so it is the 8 bytes against
             // 900 million pixels that get the file refused.
             b.height = 30000; }), BmpStatus::Truncated, kMaxPictureSide},
        {"a side above the limit", with(plain, [](Bmp& b) { b.width = 8193; }), BmpStatus::TooLarge},
        {"a height above the limit", with(plain, [](Bmp& b) { b.height = -9000; }), BmpStatus::TooLarge},
        {"the largest width", with(plain, [](Bmp& b) { b.width = std::numeric_limits<int32_t>::max(); }),
         BmpStatus::TooLarge, std::numeric_limits<int32_t>::max()},
        // Whole, but wider than any picture whatever limit the caller gives.
        {"wider than the largest picture",
         build({.width = kMaxPictureSide + 1, .height = 1, .bits = 1, .table = colors(2), .pixels = Bytes(4100, 0)}),
         BmpStatus::TooLarge, std::numeric_limits<int32_t>::max()},
        {"a limit of 0", good, BmpStatus::TooLarge, 0},
        {"RLE data ending without an end mark", with(rle, [](Bmp& b) { b.pixels = {3, 1, 0, 0, 2, 1}; }),
         BmpStatus::Truncated},
        {"RLE data ending inside a code", with(rle, [](Bmp& b) { b.pixels = {3, 1, 0}; }), BmpStatus::Truncated},
        {"RLE literal longer than the data", with(rle, [](Bmp& b) { b.pixels = {0, 6, 1, 1, 1}; }),
         BmpStatus::Truncated},
        {"RLE4 literal longer than the data",
         with(rle,
              [](Bmp& b) {
                  // Depth and compression have to change together, since RLE4 with 8 bits, or RLE8
                  // with 4, is refused as BadHeader before the data matters.
                  b.bits = 4;
                  b.compression = kBmpRle4;
                  // Five nibbles need three bytes and only two follow the count.
                  b.pixels = {0, 5, 0x11, 0x11};
              }),
         BmpStatus::Truncated},
        {"RLE move without its bytes", with(rle, [](Bmp& b) { b.pixels = {0, 2, 1}; }), BmpStatus::Truncated},
        {"RLE without data", with(rle, [](Bmp& b) { b.pixels = {}; }), BmpStatus::Truncated},
    };
    return out;
}

TEST(BmpRefused, MalformedFilesAreRefusedAndLeaveNothing) {
    for (const Refused& k : refusedFiles()) {
        SCOPED_TRACE(k.name);
        Picture picture;
        picture.width = 5;  // whatever was there goes
        // Filled beforehand, so that the checks below prove a refusal clears the outputs and does
        // not just leave them alone.
        std::vector<ColorValue> palette = {1, 2, 3};
        EXPECT_EQ(readBitmap(k.file, picture, palette, k.maxSide), k.status);
        EXPECT_TRUE(picture.bits.empty());
        EXPECT_EQ(picture.width, 0);
        EXPECT_TRUE(palette.empty());
    }
}

// ---------------------------------------------------------------------------
// The probe
// ---------------------------------------------------------------------------

TEST(BmpProbe, StatusAndColourFormat) {
    auto file = [](int32_t w, int32_t h, uint16_t bits) {
        Bmp b{.width = w, .height = h, .bits = bits};
        // A full table of 2^bits entries, so an indexed file is whole and the probe has only its
        // size, depth or pixel data to object to.
        if (bits <= 8) b.table = colors(size_t(1) << bits);
        // Bits rounded up to 32-bit units, the same padding rows() gives: 130 pixels of 24 bits
        // are 3120 bits, 98 units, 392 bytes.
        const size_t stride = (size_t(w) * bits + 31) / 32 * 4;
        // The stored size depends on the height without its sign; casting a negative one to size_t
        // directly would ask for an enormous buffer.
        b.pixels.assign(stride * size_t(h < 0 ? -h : h), 0);
        return build(b);
    };
    struct Case {
        const char* name;
        Bytes file;
        ImportStatus status;
        // Expected to be 0 in each case that is not Ok.
        int32_t colorFormat;
    };
    Bytes shortPixels = file(16, 16, 8);
    shortPixels.pop_back();
    Bytes cutShort = file(16, 16, 24);
    // One byte less than the 14 + 40 bytes of the two headers.
    cutShort.resize(53);
    Bytes jpeg = file(16, 16, 24);
    // Overwrites the compression field in the finished file, at the place where build() writes it.
    le::put32(&jpeg[30], 4);
    // The cases fix the limits at 8 and 128: those pass, 7 and 129 do not. Depth goes before size,
    // as the 1-bit file of 130 x 130 is Unsupported and not SizeOutOfRange. The probe is also
    // stricter than the reader: 1-bit and 16-bit files are read by readBitmap() but not accepted
    // here.
    const Case cases[] = {
        {"4 bits", file(16, 16, 4), ImportStatus::Ok, Color16},
        {"8 bits", file(8, 128, 8), ImportStatus::Ok, Color256},
        {"24 bits", file(48, 48, 24), ImportStatus::Ok, TrueColor},
        {"32 bits, top-down", file(32, -32, 32), ImportStatus::Ok, WindowsXP},
        {"1 bit", file(16, 16, 1), ImportStatus::Unsupported, 0},
        {"16 bits", file(16, 16, 16), ImportStatus::Unsupported, 0},
        {"1 bit of 130 x 130", file(130, 130, 1), ImportStatus::Unsupported, 0},
        {"JPEG inside", jpeg, ImportStatus::Unsupported, 0},
        {"130 x 130", file(130, 130, 24), ImportStatus::SizeOutOfRange, 0},
        {"7 wide", file(7, 16, 24), ImportStatus::SizeOutOfRange, 0},
        {"129 high", file(16, 129, 8), ImportStatus::SizeOutOfRange, 0},
        {"shorter than 54 bytes", cutShort, ImportStatus::Damaged, 0},
        {"not a bitmap", Bytes(200, 'x'), ImportStatus::Damaged, 0},
        {"pixel data short", shortPixels, ImportStatus::Damaged, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new probe for each case, so no value can be left over from the one before.
        BitmapProbe probe;
        EXPECT_EQ(probeBitmap(k.file, probe), k.status);
        EXPECT_EQ(probe.colorFormat, k.colorFormat);
        if (k.status == ImportStatus::Ok) {
            // For accepted files the probe must agree with the header reader, which gives the
            // height without its sign. The top-down file of -32 is thus reported as 32 high.
            BmpHeader h;
            ASSERT_EQ(readBmpHeader(k.file, h), BmpStatus::Ok);
            EXPECT_EQ(probe.width, h.width);
            EXPECT_EQ(probe.height, h.height);
            EXPECT_EQ(probe.bitCount, h.bitCount);
        }
    }
}

TEST(BmpProbe, SizesAreReportedWithTheSizeStatus) {
    // Rows of 390 bytes padded to 392, so the pixel data is complete and the width is the one
    // thing out of range.
    const Bytes f = build({.width = 130, .height = 4, .bits = 24, .pixels = Bytes(392 * 4, 0)});
    BitmapProbe probe;
    ASSERT_EQ(probeBitmap(f, probe), ImportStatus::SizeOutOfRange);
    // Unlike readBitmap(), which clears its outputs on a refusal, the probe still fills in sides
    // and depth with this status.
    EXPECT_EQ(probe.width, 130);
    EXPECT_EQ(probe.height, 4);
    EXPECT_EQ(probe.bitCount, 24);
}

}  // namespace
}  // namespace easelry
