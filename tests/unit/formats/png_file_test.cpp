// Tests of the PNG reader and writer and of CRC-32 (src/formats/png_file.h, src/formats/crc32.h).
#include "formats/png_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "formats/crc32.h"
#include "formats/icon_file.h"
#include "png_test_files.h"
#include "workspace/workspace.h"

namespace easelry {
namespace {

using namespace png_test;

// PNG stores its integers with the high byte first, so 00 00 00 0D reads as 13. Every access goes
// through at(), so an offset past the end throws instead of reading outside the vector.
uint32_t be32At(const Bytes& b, size_t at) {
    return uint32_t(b.at(at)) << 24 | uint32_t(b.at(at + 1)) << 16 | uint32_t(b.at(at + 2)) << 8 | b.at(at + 3);
}

// Packs pixel values of `bits` bits each, most significant bit first.
Bytes packRow(const std::vector<uint64_t>& values, uint32_t bits) {
    // Rounds up to whole bytes: ten 1-bit values need (10 + 7) / 8 = 2 bytes. The row starts as
    // zeros and only set bits are written, so the unused low bits of the last byte stay 0.
    Bytes row((values.size() * bits + 7) / 8, 0);
    for (size_t i = 0; i < values.size(); ++i)
        for (uint32_t k = 0; k < bits; ++k) {
            // Position counted from the top bit of the first byte. With bits = 2, the low bit of
            // value 1 has i = 1, k = 1, so it lands at position 3, mask 0x80 >> 3 = 0x10. A 48-bit
            // value starts with its bits 47..40, so its highest byte comes first.
            const uint64_t bit = i * bits + k;
            if ((values[i] >> (bits - 1 - k)) & 1u) row[bit / 8] |= uint8_t(0x80u >> (bit % 8));
        }
    return row;
}

// The raw data of an image of width x height pixel values, plain or Adam7.
Bytes imageData(const std::vector<uint64_t>& px, uint32_t w, uint32_t h, uint32_t bits, bool interlaced) {
    // First column and row of a pass, and the steps to its next column and row.
    struct P {
        uint32_t x0, y0, dx, dy;
    };
    // The seven Adam7 passes take each pixel exactly once; a 5 x 5 image gives them 1, 1, 2, 2, 3,
    // 6 and 10 pixels, 25 in all. The plain image is a single pass with steps of 1, so the same
    // loops serve both layouts.
    const std::vector<P> passes = interlaced ? std::vector<P>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                                             : std::vector<P>{{0, 0, 1, 1}};
    Bytes raw;
    for (const P& p : passes) {
        for (uint32_t y = p.y0; y < h; y += p.dy) {
            std::vector<uint64_t> values;
            for (uint32_t x = p.x0; x < w; x += p.dx) values.push_back(px[size_t(y) * w + x]);
            // Which columns a pass has does not depend on y, so one empty row means the whole pass
            // is empty. Going on would leave a filter byte without pixels in the data and shift
            // every later pass. A pass that starts below the image never enters the loop over y.
            if (values.empty()) break;  // an empty pass has no rows
            // Filter type 0 (None) leads each row, so the packed bytes after it stand as they are.
            raw.push_back(0);
            const Bytes row = packRow(values, bits);
            raw.insert(raw.end(), row.begin(), row.end());
        }
    }
    return raw;
}

// Pixel (x, y) of a decoded picture as 0xAARRGGBB.
uint32_t argbAt(const Picture& p, int32_t x, int32_t y) {
    // ColorValue has red in its low byte and blue in bits 16 to 23, so the two change places here
    // while green stays: 0x030201 with alpha 4 becomes 0x04010203.
    const ColorValue c = p.colorAt(x, y);
    return uint32_t(p.alphaAt(x, y)) << 24 | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
}
// Reads through argbAt, row 0 being the top, so pictures of 24 and 32 bits can be held against the
// same list whatever their row order and padding in memory.
std::vector<uint32_t> pixelsOf(const Picture& p) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) out.push_back(argbAt(p, x, y));
    return out;
}

// A 32-bit picture from rows of red, green, blue, alpha bytes, top row first.
Picture pictureOf(int32_t w, const std::vector<Bytes>& rows) {
    Picture p;
    // EXPECT rather than ASSERT, because googletest's fatal assertions return without a value and
    // do not compile in a function that returns one.
    EXPECT_TRUE(makePicture(p, w, int32_t(rows.size()), 32));
    for (size_t y = 0; y < rows.size(); ++y) {
        // Picture keeps its bottom row first. With two rows, the top one goes one stride into the
        // buffer and the second to offset 0.
        uint8_t* dst = p.bits.data() + (rows.size() - 1 - y) * p.stride();
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* s = rows[y].data() + 4 * x;
            // The source is red, green, blue, alpha and the picture stores blue, green, red,
            // alpha, so bytes 0 and 2 are exchanged.
            dst[4 * x] = s[2];
            dst[4 * x + 1] = s[1];
            dst[4 * x + 2] = s[0];
            dst[4 * x + 3] = s[3];
        }
    }
    return p;
}

// The sequence of mt19937 is fixed by the C++ standard, so a seed gives the same picture on every
// run. The bytes are multiples of 40 from 0 to 240, and alpha is noise like the colours, so a
// mix-up of channels shows.
Picture noisePicture(int32_t w, int32_t h, uint32_t seed) {
    Picture p;
    EXPECT_TRUE(makePicture(p, w, h, 32));
    std::mt19937 rng(seed);
    for (uint8_t& b : p.bits) b = uint8_t(rng() % 7 * 40);  // few values, so some rows compress
    return p;
}

// The chunks of a file, in order.
std::vector<Chunk> chunksOf(const Bytes& f) {
    std::vector<Chunk> out;
    // The 8 signature bytes are stepped over. Even a chunk without data takes 12 bytes: 4 of
    // length, 4 of type and 4 of CRC.
    for (size_t at = 8; at + 12 <= f.size();) {
        const uint32_t n = be32At(f, at);
        out.push_back({std::string(f.begin() + at + 4, f.begin() + at + 8),
                       Bytes(f.begin() + at + 8, f.begin() + at + 8 + n)});
        // The length counts the data alone, so the other 12 bytes are added: an IHDR at 8 with 13
        // data bytes puts the next chunk at 33. The CRC is passed over, neither kept nor compared.
        at += 12 + n;
    }
    return out;
}

// ---------------------------------------------------------------------------
// CRC-32
// ---------------------------------------------------------------------------

TEST(Crc32, KnownValuesAndContinuation) {
    // The CRC of no bytes is 0, which lets an empty first part in the loop below act as a plain
    // start value.
    EXPECT_EQ(crc32(bytesOf("")), 0u);
    EXPECT_EQ(crc32(bytesOf("123456789")), 0xCBF43926u);
    // A chunk's CRC covers its type and data. IEND has no data, so this is the CRC that ends both
    // golden files below: AE 42 60 82.
    EXPECT_EQ(crc32(bytesOf("IEND")), 0xAE426082u);
    const Bytes all = bytesOf("The quick brown fox jumps over the lazy dog");
    EXPECT_EQ(crc32(all), 0x414FA339u);
    // Feeding the CRC of the first part into the call for the second must equal one pass over
    // everything. Splits at 0 and at the full size make one of the two parts empty.
    for (size_t split : {size_t(0), size_t(1), size_t(17), all.size()}) {
        const std::span<const uint8_t> a(all.data(), split), b(all.data() + split, all.size() - split);
        EXPECT_EQ(crc32(b, crc32(a)), crc32(all)) << split;
    }
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

TEST(PngWrite, GoldenFiles) {
    // One pixel: None and Sub tie, None is kept; red, green, blue, alpha in that order.
    const Bytes onePixel = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
        0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x60, 0x64, 0x62, 0x66, 0x01, 0x00, 0x00, 0x19, 0x00, 0x0B,
        0xE7, 0x5A, 0x46, 0xA4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    // 2 x 2: a flat top row (Sub), then a row Paeth predicts best.
    const Bytes twoByTwo = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xB6, 0x0D, 0x24, 0x00, 0x00, 0x00,
        0x10, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x34, 0x02, 0x02, 0x06, 0x20, 0x60, 0x81, 0x31, 0x00, 0x11,
        0x78, 0x01, 0x96, 0x66, 0x0C, 0xA3, 0x02, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60,
        0x82};
    Bytes out;
    // The row inflates to 00 01 02 03 04, the filter byte and then the pixel. The last four bytes
    // of the zlib stream, 00 19 00 0B, are the Adler-32 of those five: 1 + 0 + 1 + 2 + 3 + 4 = 11
    // is its low half.
    ASSERT_TRUE(encodePng(pictureOf(1, {{1, 2, 3, 4}}), out));
    EXPECT_EQ(out, onePixel);
    const Bytes flat(8, 50), ramp(8, 100);
    // The top row sums to 400 with None and 200 with Sub. For the row of 100s under the 50s, None
    // gives 800, while Sub, Up and Average each give 400. Paeth predicts the first pixel from
    // above (4 x 50) and the second from the left (0), so its 200 wins. The same out is passed
    // again, so the second file must replace the first.
    ASSERT_TRUE(encodePng(pictureOf(2, {flat, ramp}), out));
    EXPECT_EQ(out, twoByTwo);
}

// Each row's filter is the one whose bytes sum least (as 0..255), ties to
// the first of None, Sub, Up, Average, Paeth; the top row tries None and Sub.
TEST(PngWrite, FiltersAreChosenBySmallestSumTiesToTheFirst) {
    // A row whose colour and alpha bytes all hold v.
    auto same = [](size_t pixels, uint8_t v) { return Bytes(4 * pixels, v); };
    struct Case {
        const char* what;
        int32_t width;
        std::vector<Bytes> rows;
        Bytes filters;
    };
    // The sums behind some choices: for 10s then 9s, None gives 76 and Sub 40 + 4 x 255 = 1060,
    // where signed counting would give Sub 44 and let it win. In the Average case half of the 200
    // above is exactly 100, so the sum is 0, while Up and Paeth leave 156 per byte. In the last
    // case Sub and Paeth both leave only the first pixel, 4 x 10 = 40.
    const Case cases[] = {
        {"top row: None and Sub tie", 1, {{9, 8, 7, 6}}, {0}},
        {"flat top row: Sub", 2, {same(2, 50)}, {1}},
        {"bytes count unsigned: -1 is 255", 2, {{10, 10, 10, 10, 9, 9, 9, 9}}, {0}},
        {"zeros: all tie, None", 2, {same(2, 0), same(2, 0)}, {0, 0}},
        {"repeated row: Up ties Paeth, Up kept", 2, {same(2, 10), same(2, 10)}, {1, 2}},
        {"Average", 1, {same(1, 200), same(1, 100)}, {0, 3}},
        {"Paeth", 2, {same(2, 50), same(2, 100)}, {1, 4}},
        {"Sub ties Paeth, Sub kept", 3, {same(3, 0), same(3, 10)}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Picture picture = pictureOf(c.width, c.rows);
        Bytes out;
        ASSERT_TRUE(encodePng(picture, out));
        const std::vector<Chunk> chunks = chunksOf(out);
        // The writer puts out one IDAT and no optional chunks. The check is fatal because the
        // lines after it index all three.
        ASSERT_EQ(chunks.size(), 3u);
        EXPECT_EQ(chunks[0].type, "IHDR");
        EXPECT_EQ(chunks[1].type, "IDAT");
        EXPECT_EQ(chunks[2].type, "IEND");
        EXPECT_EQ(chunks[0].data, ihdr(uint32_t(c.width), uint32_t(c.rows.size()), 8, 6).data);

        const size_t rowBytes = 4 * size_t(c.width);
        // Going in, n is the room in the buffer; uncompress sets it to the bytes written. More
        // data than rows x (1 + rowBytes) fails with Z_BUF_ERROR and less leaves n smaller, so the
        // two assertions together demand the exact size.
        uLongf n = uLongf(c.rows.size() * (1 + rowBytes));
        Bytes data(n);
        ASSERT_EQ(uncompress(data.data(), &n, chunks[1].data.data(), uLong(chunks[1].data.size())), Z_OK);
        ASSERT_EQ(n, data.size());
        Bytes filters;
        // The filter byte is the first of its row: with two pixels a row takes 1 + 8 bytes, so the
        // filters are at 0 and 9.
        for (size_t y = 0; y < c.rows.size(); ++y) filters.push_back(data[y * (1 + rowBytes)]);
        EXPECT_EQ(filters, c.filters);
        // One compress call at the default level made the IDAT.
        EXPECT_EQ(chunks[1].data, zlibOf(data));

        Picture back;
        ASSERT_EQ(decodePng(out, back, 256), PngStatus::Ok);
        EXPECT_EQ(back.bits, picture.bits);
    }
}

// Covers the smallest picture, odd sizes and a side of exactly 256, which a limit of 256 must
// still accept.
TEST(PngWrite, RoundTripsThroughTheReader) {
    for (const auto& [w, h] : std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {3, 2}, {17, 5}, {256, 256}}) {
        SCOPED_TRACE(::testing::Message() << w << "x" << h);
        const Picture p = noisePicture(w, h, uint32_t(w * 1000 + h));
        Bytes out;
        ASSERT_TRUE(encodePng(p, out));
        PngHeader header;
        ASSERT_EQ(readPngHeader(out, header), PngStatus::Ok);
        // Depth 8, colour type 6 (red, green, blue, alpha) and no interlacing.
        EXPECT_EQ(header, (PngHeader{uint32_t(w), uint32_t(h), 8, 6, 0}));
        Picture back;
        ASSERT_EQ(decodePng(out, back, 256), PngStatus::Ok);
        EXPECT_EQ(back.bitCount, 32);
        EXPECT_EQ(back.bits, p.bits);
        EXPECT_TRUE(back.table.empty());
    }
}

// Three ways to be refused: a valid picture of the wrong depth, a 32-bit one whose buffer is a
// byte short of its size, and a default-constructed one.
TEST(PngWrite, RefusesPicturesThatAreNot32Bit) {
    Picture p24;
    ASSERT_TRUE(makePicture(p24, 2, 2, 24));
    Picture shortBits = noisePicture(4, 4, 1);
    shortBits.bits.pop_back();
    const Picture empty;
    // as_const makes all three pointers const Picture*. Without it the list would mix two pointer
    // types and the loop could not deduce its element type.
    for (const Picture* p : {&std::as_const(p24), &std::as_const(shortBits), &empty}) {
        // Starts out filled, so an empty result shows that a refusal clears the output instead of
        // leaving old bytes there.
        Bytes out{1, 2};
        EXPECT_FALSE(encodePng(*p, out));
        EXPECT_TRUE(out.empty());
    }
}

// ---------------------------------------------------------------------------
// Image formats as PNG
// ---------------------------------------------------------------------------

struct FormatFixture {
    Workspace ws;
    PaletteState pal;
    Notices notices;
    FormatFixture() { pal.defaultPaletteLoaded = true; }
    // Packs the pixels as a DIB and runs them through makeFormatFromDib, so the tests get a format
    // made the way the program makes one from a DIB. The reference is to whatever ws has as its
    // current format after the call, so the fixture has to outlive its use.
    const ImageFormat& add(const DibPixels& px) {
        Bytes dib;
        EXPECT_TRUE(buildPackedDib(px, dib));
        EXPECT_EQ(makeFormatFromDib(ws, pal, notices, dib.data(), dib.size()), DibResult::Made);
        return *ws.current();
    }
};

TEST(PngOfFormat, MaskedPixelsAreTransparentBlackOrWhite) {
    // 16 colours, 3 x 2: top row Screen, red, Inverse; bottom row green, black, white.
    const uint32_t K = 0xFF000000, W = 0xFFFFFFFF, R = 0xFF0000FF, G = 0xFF00FF00;
    FormatFixture f;
    for (int bits : {4, 24}) {
        SCOPED_TRACE(bits);
        // Colours come first, then the mask, top row first in both, then the colour table. The two
        // masked pixels differ only in colour: black becomes 0x00000000 and white 0x00FFFFFF. The
        // black and white pixels of the bottom row have mask 0 and must stay opaque. Colours here
        // carry red in the low byte, the expected values carry it in bits 16 to 23.
        DibPixels px{3, 2, bits, {K, R, W, G, K, W}, {1, 0, 1, 0, 0, 0}, {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00}};
        const ImageFormat& rec = f.add(px);
        Bytes png;
        ASSERT_TRUE(pngFromFormat(rec, png));
        Picture p;
        ASSERT_EQ(decodePng(png, p, 256), PngStatus::Ok);
        EXPECT_EQ(pixelsOf(p), (std::vector<uint32_t>{0x00000000, 0xFFFF0000, 0x00FFFFFF, 0xFF00FF00, 0xFF000000,
                                                       0xFFFFFFFF}));
    }
}

TEST(PngOfFormat, WindowsXpKeepsItsColourAndAlpha) {
    FormatFixture f;
    // The second pixel is white with alpha 0. A writer that multiplied colour by alpha, or blanked
    // transparent pixels, would lose that white.
    const ImageFormat& rec = f.add({2, 1, 32, {0x80102030, 0x00FFFFFF}, {}, {}});
    Bytes png;
    ASSERT_TRUE(pngFromFormat(rec, png));
    Picture p;
    ASSERT_EQ(decodePng(png, p, 256), PngStatus::Ok);
    // Straight colour, also where alpha is 0.
    EXPECT_EQ(p.bits, Bytes(rec.xorBits(), rec.xorBits() + rec.xorSize));

    ImageFormat none;
    // png still holds the file made above, so finding it empty proves that the refusal cleared it.
    EXPECT_FALSE(pngFromFormat(none, png));
    EXPECT_TRUE(png.empty());
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

// Every colour type and depth, with PLTE and tRNS; 16-bit samples keep
// their high byte, and tRNS matches the whole 16-bit value.
TEST(PngRead, EveryColourTypeAndDepth) {
    // One image of one colour type and depth: its packed rows without filter bytes, the chunks
    // that go with it, and the picture it must decode to.
    struct Case {
        const char* what;
        uint32_t width;
        uint8_t type, depth;
        std::vector<Bytes> rows;
        std::vector<Chunk> extra;  // before IDAT
        // 32 when the type has alpha or a tRNS chunk is accepted, otherwise 24; a tRNS that is
        // ignored leaves it at 24.
        uint16_t bitCount;
        std::vector<uint32_t> want;  // 0xAARRGGBB, rows from the top
    };
    // Red, blue and (1, 2, 3): indices 0 to 2 exist, and index 3 lies past the end.
    const Bytes plte3 = {255, 0, 0, 0, 0, 255, 1, 2, 3};
    // Small grey samples are spread over 0..255: 2-bit values are multiplied by 85, so 0x1B, which
    // is 0, 1, 2, 3, gives 00, 55, AA, FF; the 4-bit 7 gives 7 x 17 = 0x77. For 16-bit grey,
    // 0xABCD is transparent and 0xABCE is not, although both shrink to 0xAB, so the match must
    // come before the low byte is dropped. A palette entry beyond the end of tRNS is opaque.
    const Case cases[] = {
        {"grey 1", 10, 0, 1, {{0xAC, 0xC0}}, {}, 24,
         {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF,
          0xFFFFFFFF}},
        {"grey 2", 5, 0, 2, {{0x1B, 0x40}}, {}, 24, {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF, 0xFF555555}},
        {"grey 4 with tRNS", 3, 0, 4, {{0x0F, 0x70}}, {{"tRNS", {0, 7}}}, 32, {0xFF000000, 0xFFFFFFFF, 0x00777777}},
        {"grey 8 with tRNS", 2, 0, 8, {{0x80, 0x81}}, {{"tRNS", {0, 0x80}}}, 32, {0x00808080, 0xFF818181}},
        {"grey 16 with tRNS", 3, 0, 16, {{0x12, 0x34, 0xAB, 0xCD, 0xAB, 0xCE}}, {{"tRNS", {0xAB, 0xCD}}}, 32,
         {0xFF121212, 0x00ABABAB, 0xFFABABAB}},
        {"RGB 8", 2, 2, 8, {{1, 2, 3, 4, 5, 6}}, {}, 24, {0xFF010203, 0xFF040506}},
        {"RGB 8 with tRNS", 2, 2, 8, {{1, 2, 3, 4, 5, 6}}, {{"tRNS", {0, 4, 0, 5, 0, 6}}}, 32, {0xFF010203, 0x00040506}},
        {"RGB 8, tRNS of the wrong length ignored", 1, 2, 8, {{1, 2, 3}}, {{"tRNS", {0, 1}}}, 24, {0xFF010203}},
        {"RGB 16", 1, 2, 16, {{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}}, {}, 24, {0xFF113355}},
        {"palette 1", 3, 3, 1, {{0xA0}}, {{"PLTE", {255, 0, 0, 0, 0, 255}}}, 24, {0xFF0000FF, 0xFFFF0000, 0xFF0000FF}},
        {"palette 2 with tRNS, index past PLTE black", 4, 3, 2, {{0x1B}}, {{"PLTE", plte3}, {"tRNS", {0, 0x80}}}, 32,
         {0x00FF0000, 0x800000FF, 0xFF010203, 0xFF000000}},
        {"palette 4", 2, 3, 4, {{0x21}}, {{"PLTE", plte3}}, 24, {0xFF010203, 0xFF0000FF}},
        {"palette 8, tRNS longer than PLTE ignored", 2, 3, 8, {{2, 0}}, {{"PLTE", plte3}, {"tRNS", {1, 2, 3, 4}}}, 24,
         {0xFF010203, 0xFFFF0000}},
        {"grey + alpha 8", 2, 4, 8, {{0x10, 0x20, 0x30, 0x40}}, {}, 32, {0x20101010, 0x40303030}},
        {"grey + alpha 16", 1, 4, 16, {{0x10, 0x11, 0x20, 0x21}}, {}, 32, {0x20101010}},
        {"RGBA 8", 1, 6, 8, {{1, 2, 3, 4}}, {}, 32, {0x04010203}},
        {"RGBA 16", 1, 6, 16, {{1, 0xFF, 2, 0xFF, 3, 0xFF, 4, 0xFF}}, {}, 32, {0x04010203}},
        {"rows bottom-up", 1, 0, 8, {{1}, {2}, {3}}, {}, 24, {0xFF010101, 0xFF020202, 0xFF030303}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // PLTE and tRNS have to come before the first IDAT, so the extra chunks go in right after
        // IHDR.
        std::vector<Chunk> chunks = {ihdr(c.width, uint32_t(c.rows.size()), c.depth, c.type)};
        chunks.insert(chunks.end(), c.extra.begin(), c.extra.end());
        chunks.push_back(idat(unfilteredRows(c.rows)));
        chunks.push_back(kIend);
        Picture p;
        PngHeader h;
        ASSERT_EQ(decodePng(fileOf(chunks), p, 256, &h), PngStatus::Ok);
        EXPECT_EQ(h, (PngHeader{c.width, uint32_t(c.rows.size()), c.depth, c.type, 0}));
        EXPECT_EQ(p.bitCount, c.bitCount);
        EXPECT_TRUE(p.isValid());
        EXPECT_EQ(pixelsOf(p), c.want);
    }
}

// Filters that reach back one byte for pixels smaller than a byte, and a
// pixel of 6 bytes.
TEST(PngRead, FiltersUseAtLeastOneBytePerPixel) {
    // 1-bit grey, 16 pixels: Sub, then Average and Paeth against it.
    const Bytes raw = {1, 0x80, 0x81, 3, 0x40, 0xC1, 4, 0x00, 0x00};
    Picture p;
    // A 1-bit pixel is an eighth of a byte, but the left neighbour for a filter is the byte
    // before; a distance rounded down to 0 would make each byte its own neighbour. Sums wrap at
    // 256: 0x81 + 0x80 = 0x101 leaves 0x01 in row 0.
    ASSERT_EQ(decodePng(fileOf({ihdr(16, 3, 1, 0), idat(raw), kIend}), p, 256), PngStatus::Ok);
    // Row 0 unfiltered: 0x80 0x01; row 1: 0x40 + 0x80/2 = 0x80, 0xC1 + (0x80 + 0x01)/2 = 0x01;
    // row 2: Paeth of zeros picks the byte above: 0x80 0x01.
    for (int32_t y = 0; y < 3; ++y) {
        SCOPED_TRACE(y);
        // All three rows come out as 0x80 0x01, so just the first and last of the 16 pixels are
        // white.
        for (int32_t x = 0; x < 16; ++x)
            EXPECT_EQ(argbAt(p, x, y), (x == 0 || x == 15) ? 0xFFFFFFFFu : 0xFF000000u) << x;
    }
    // RGB 16, Sub over 6-byte pixels.
    const Bytes rgb16 = {1, 0x10, 0xFF, 0x20, 0xFF, 0x30, 0xFF, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00};
    // The second pixel adds the bytes six places back: 0x01 + 0x10 = 0x11 and 0x00 + 0xFF = 0xFF,
    // so red is 0x11FF and keeps 0x11. p still holds the 16 x 3 picture, which the decoder has to
    // replace.
    ASSERT_EQ(decodePng(fileOf({ihdr(2, 1, 16, 2), idat(rgb16), kIend}), p, 256), PngStatus::Ok);
    EXPECT_EQ(pixelsOf(p), (std::vector<uint32_t>{0xFF102030, 0xFF112233}));
}

// Encodes the same random pixels once in plain row order and once in Adam7 order and expects
// identical pictures, so the plain reading is the measure for the interlaced one.
TEST(PngRead, InterlacedImagesMatchTheirPlainTwins) {
    struct Case {
        uint8_t type, depth;
        uint32_t bits;  // per pixel
    };
    // RGBA, 1-bit grey, 2-bit palette and 16-bit RGB. The two small ones have pass rows that end
    // inside a byte; the last has pixels of 6 bytes.
    const Case kinds[] = {{6, 8, 32}, {0, 1, 1}, {3, 2, 2}, {2, 16, 48}};
    // The last is inflated in several blocks of rows in its later passes.
    const std::pair<uint32_t, uint32_t> sizes[] = {{1, 1}, {2, 2}, {3, 1}, {1, 9}, {5, 5}, {9, 9}, {17, 13}, {250, 250}};
    Bytes plte;
    // One entry for each 2-bit index: (0, 255, 0), (60, 195, 1), (120, 135, 2) and (180, 75, 3).
    // They differ in every channel, so a wrong index cannot pass unnoticed.
    for (int i = 0; i < 4; ++i) plte.insert(plte.end(), {uint8_t(60 * i), uint8_t(255 - 60 * i), uint8_t(i)});
    for (const Case& k : kinds) {
        for (const auto& [w, h] : sizes) {
            SCOPED_TRACE(::testing::Message() << "type " << int(k.type) << " depth " << int(k.depth) << " " << w << "x"
                                              << h);
            std::mt19937_64 rng(w * 31 + h);
            std::vector<uint64_t> px(size_t(w) * h);
            // Keeps the low bits of the random number that fit the pixel. The largest kind has 48
            // bits, so the 64-bit shift stays in range.
            for (uint64_t& v : px) v = rng() & ((uint64_t(1) << k.bits) - 1);
            std::vector<Chunk> extra;
            if (k.type == 3) extra.push_back({"PLTE", plte});
            Picture plain, interlaced;
            for (const bool adam7 : {false, true}) {
                std::vector<Chunk> chunks = {ihdr(w, h, k.depth, k.type, adam7 ? 1 : 0)};
                chunks.insert(chunks.end(), extra.begin(), extra.end());
                chunks.push_back(idat(imageData(px, w, h, k.bits, adam7)));
                chunks.push_back(kIend);
                // Fatal, since a failed decode would leave nothing meaningful to compare after the
                // loop.
                ASSERT_EQ(decodePng(fileOf(chunks), adam7 ? interlaced : plain, 256), PngStatus::Ok);
            }
            EXPECT_EQ(interlaced.bits, plain.bits);
            EXPECT_EQ(interlaced.bitCount, plain.bitCount);
        }
    }
}

TEST(PngRead, ChunksBesideTheImageAndHowItIsSplit) {
    const Bytes raw = unfilteredRows({{1, 2, 3, 4}, {5, 6, 7, 8}});
    // Compressed here rather than by idat() so that the stream can be cut. A cut after 3 bytes
    // falls one byte past the 2-byte zlib header, inside the deflate data, so the reader must
    // carry its state from one IDAT to the next.
    const Bytes z = zlibOf(raw);
    // The stream split over three IDATs, one of them empty.
    const Chunk a{"IDAT", Bytes(z.begin(), z.begin() + 3)}, b{"IDAT", {}}, c{"IDAT", Bytes(z.begin() + 3, z.end())};
    // These chunks must be stepped over by their length alone. The last has 3 data bytes, and PNG
    // pads nothing, so a reader that rounded lengths up to an even number would miss the next
    // chunk.
    const Chunk text{"tEXt", bytesOf("Comment\0x")}, gama{"gAMA", {0, 1, 0x86, 0xA0}}, odd{"ab1d", {1, 2, 3}};
    Bytes badCrc = fileOf({ihdr(1, 2, 8, 6), idat(raw), kIend});
    // 8 bytes of signature, 8 of length and type and 13 of data come before it, so this is byte
    // 29.
    badCrc[8 + 8 + 13] ^= 0xFF;                  // IHDR's CRC
    // The closing IEND chunk takes 12 bytes and the CRC before it 4, so 16 from the end is that
    // CRC's first byte.
    badCrc[badCrc.size() - 16] ^= 0x01;          // IDAT's CRC
    Bytes trailing = fileOf({ihdr(1, 2, 8, 6), idat(raw), kIend});
    trailing.insert(trailing.end(), {1, 2, 3});  // after IEND
    Bytes noIend = fileOf({ihdr(1, 2, 8, 6), idat(raw)});
    // Three rows of data for an image of height 2: the third row must be dropped without an error.
    Bytes extraData = fileOf({ihdr(1, 2, 8, 6), idat(unfilteredRows({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 9, 9, 9}})), kIend});
    const std::pair<const char*, Bytes> files[] = {
        {"split stream", fileOf({ihdr(1, 2, 8, 6), a, b, c, kIend})},
        {"other chunks skipped", fileOf({ihdr(1, 2, 8, 6), text, gama, odd, idat(raw), text, kIend})},
        {"CRCs are not checked", badCrc},
        {"bytes after IEND", trailing},
        {"no IEND after complete data", noIend},
        {"more data than the image", extraData},
    };
    for (const auto& [what, file] : files) {
        SCOPED_TRACE(what);
        Picture p;
        ASSERT_EQ(decodePng(file, p, 256), PngStatus::Ok);
        // Every file carries the same two RGBA pixels, 1, 2, 3, 4 and 5, 6, 7, 8, so one expected
        // list serves them all.
        EXPECT_EQ(pixelsOf(p), (std::vector<uint32_t>{0x04010203, 0x08050607}));
    }
}

// Pins down which status goes with which defect. A file that simply stops is Truncated, while one
// that reaches IEND with missing or unusable image data is Damaged: no IDAT gives the first
// without IEND and the second with it.
TEST(PngRead, RefusalsSayWhy) {
    const Bytes good = unfilteredRows({{1, 2, 3, 4}, {5, 6, 7, 8}});
    const Bytes file = fileOf({ihdr(1, 2, 8, 6), idat(good), kIend});
    // The first n bytes of the good file. IHDR ends at 33, so 30 leaves it without most of its
    // CRC; 14 off the end removes IEND and half of the IDAT's CRC; 5 off leaves 7 of IEND's 12
    // bytes.
    auto cut = [&](size_t n) { return Bytes(file.begin(), file.begin() + ptrdiff_t(n)); };
    auto withIhdr = [&](Chunk h) { return fileOf({h, idat(good), kIend}); };
    Chunk shortIhdr = ihdr(1, 2, 8, 6);
    shortIhdr.data.pop_back();
    Chunk compression = ihdr(1, 2, 8, 6), filterMethod = ihdr(1, 2, 8, 6);
    // IHDR is width (4 bytes), height (4), depth, colour type, compression, filter method and
    // interlace, which puts compression at 10 and the filter method at 11.
    compression.data[10] = 1;
    filterMethod.data[11] = 1;
    Bytes hugeLength = fileOf({ihdr(1, 2, 8, 6), {"tEXt", {1}}, idat(good), kIend});
    // The tEXt chunk starts at 8 + 25 = 33, and its length is big-endian, so setting the first
    // byte turns 1 into 0x80000001. PNG lengths end at 2^31 - 1, hence Damaged and not Truncated,
    // though the file is far shorter too.
    hugeLength[33] = 0x80;  // the tEXt length: 2^31 + 1
    Bytes badFilter = good;
    // Each row is a filter byte and 4 pixel bytes, so index 5 is the filter of the second row; PNG
    // defines types 0 to 4.
    badFilter[5] = 5;
    Bytes garbage = zlibOf(good);
    // Past the 2-byte zlib header, so the header still reads well and the damage lies in the
    // compressed data.
    garbage[4] ^= 0x55;
    // Raw rows put into an IDAT uncompressed. Their first byte is 0, and a zlib header must have 8
    // in the low four bits there.
    Bytes notZlib = good;
    const Bytes zgood = zlibOf(good);

    struct Case {
        const char* what;
        Bytes file;
        int32_t maxSide;
        PngStatus status;
    };
    // The limits are tried from both sides: 257 against 256, height 2 against a limit of 1, and a
    // limit set above kMaxPictureSide, which must not raise the maximum. The 30000 x 30000 image
    // would need 8 bytes per pixel, 7.2 billion in all, while deflate expands at most about 1032
    // times, so its few IDAT bytes cannot hold it.
    const Case cases[] = {
        {"empty", {}, 256, PngStatus::NotPng},
        {"a GIF", bytesOf("GIF89a\x01\x00\x01\x00"), 256, PngStatus::NotPng},
        {"one signature byte wrong", [&] { Bytes f = file; f[4] = 0x0A; return f; }(), 256, PngStatus::NotPng},
        {"signature cut", cut(5), 256, PngStatus::Truncated},
        {"signature only", cut(8), 256, PngStatus::Truncated},
        {"IHDR cut", cut(30), 256, PngStatus::Truncated},
        {"IDAT past the end", cut(file.size() - 14), 256, PngStatus::Truncated},
        {"ends inside IEND", cut(file.size() - 5), 256, PngStatus::Truncated},
        {"image data cut, no IEND", fileOf({ihdr(1, 2, 8, 6), {"IDAT", Bytes(zgood.begin(), zgood.begin() + 4)}}),
         256, PngStatus::Truncated},
        {"no IDAT and no IEND", fileOf({ihdr(1, 2, 8, 6)}), 256, PngStatus::Truncated},
        {"IDAT before IHDR", fileOf({idat(good), ihdr(1, 2, 8, 6), kIend}), 256, PngStatus::BadHeader},
        {"second IHDR", fileOf({ihdr(1, 2, 8, 6), ihdr(1, 2, 8, 6), idat(good), kIend}), 256, PngStatus::BadHeader},
        {"IHDR of 12 bytes", withIhdr(shortIhdr), 256, PngStatus::BadHeader},
        {"width 0", withIhdr(ihdr(0, 2, 8, 6)), 256, PngStatus::BadHeader},
        {"height 2^31", withIhdr(ihdr(1, 0x80000000u, 8, 6)), 256, PngStatus::BadHeader},
        {"grey of 3 bits", withIhdr(ihdr(1, 2, 3, 0)), 256, PngStatus::BadHeader},
        {"RGB of 4 bits", withIhdr(ihdr(1, 2, 4, 2)), 256, PngStatus::BadHeader},
        {"palette of 16 bits", withIhdr(ihdr(1, 2, 16, 3)), 256, PngStatus::BadHeader},
        {"grey + alpha of 1 bit", withIhdr(ihdr(1, 2, 1, 4)), 256, PngStatus::BadHeader},
        {"colour type 5", withIhdr(ihdr(1, 2, 8, 5)), 256, PngStatus::BadHeader},
        {"compression 1", withIhdr(compression), 256, PngStatus::BadHeader},
        {"filter method 1", withIhdr(filterMethod), 256, PngStatus::BadHeader},
        {"interlace 2", withIhdr(ihdr(1, 2, 8, 6, 2)), 256, PngStatus::BadHeader},
        {"wider than the limit", withIhdr(ihdr(257, 2, 8, 6)), 256, PngStatus::TooLarge},
        {"taller than the limit", withIhdr(ihdr(1, 2, 8, 6)), 1, PngStatus::TooLarge},
        {"the limit is at most the largest picture", withIhdr(ihdr(kMaxPictureSide + 1, 1, 8, 6)), kMaxPictureSide + 9,
         PngStatus::TooLarge},
        {"a chunk of 2^31 bytes", hugeLength, 256, PngStatus::Damaged},
        {"filter type 5", fileOf({ihdr(1, 2, 8, 6), idat(badFilter), kIend}), 256, PngStatus::Damaged},
        {"zlib data damaged", fileOf({ihdr(1, 2, 8, 6), {"IDAT", garbage}, kIend}), 256, PngStatus::Damaged},
        {"not zlib data", fileOf({ihdr(1, 2, 8, 6), {"IDAT", notZlib}, kIend}), 256, PngStatus::Damaged},
        {"too little data", fileOf({ihdr(1, 3, 8, 6), idat(good), kIend}), 256, PngStatus::Damaged},
        {"no IDAT", fileOf({ihdr(1, 2, 8, 6), kIend}), 256, PngStatus::Damaged},
        {"palette image without PLTE", fileOf({ihdr(1, 1, 8, 3), idat({0, 0}), kIend}), 256, PngStatus::Damaged},
        {"PLTE not of whole entries", fileOf({ihdr(1, 1, 8, 3), {"PLTE", {1, 2, 3, 4}}, idat({0, 0}), kIend}), 256,
         PngStatus::Damaged},
        // 100 bytes that claim 30000 x 30000 RGBA at 16 bits: refused before
        // anything of that size is allocated.
        {"claims far more than its data can hold", fileOf({ihdr(30000, 30000, 16, 6), idat({0, 0, 0}), kIend}), 32768,
         PngStatus::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes exact(c.file.begin(), c.file.end());  // its size exactly, for the sanitizers
        Picture p;
        // A value no refusal should leave behind: reading 0 afterwards shows that decodePng reset
        // the picture.
        p.width = 9;
        EXPECT_EQ(decodePng(exact, p, c.maxSide), c.status);
        if (c.status != PngStatus::Ok) {
            EXPECT_EQ(p.width, 0);
            EXPECT_TRUE(p.bits.empty());
        }
    }
}

TEST(PngRead, HeaderIsReadAloneAndReportedWhenTooLarge) {
    // Signature and IHDR only, 33 bytes: the header can be read before any image data is there.
    const Bytes f = fileOf({ihdr(300, 20, 4, 3, 1)});
    PngHeader h;
    ASSERT_EQ(readPngHeader(f, h), PngStatus::Ok);
    EXPECT_EQ(h, (PngHeader{300, 20, 4, 3, 1}));
    // Channels times depth: a palette index is 1 x 4, RGBA 4 x 16, grey with alpha 2 x 8 and RGB 3
    // x 8.
    EXPECT_EQ(pngBitsPerPixel(h), 4u);
    EXPECT_EQ(pngBitsPerPixel({1, 1, 16, 6, 0}), 64u);
    EXPECT_EQ(pngBitsPerPixel({1, 1, 8, 4, 0}), 16u);
    EXPECT_EQ(pngBitsPerPixel({1, 1, 8, 2, 0}), 24u);
    PngHeader seen;
    Picture p;
    // The width of 300 is over the limit of 256. The result is TooLarge and not Truncated although
    // there is no IDAT, so the size is judged before the image data is looked for, and the header
    // is handed out even though the picture is refused.
    EXPECT_EQ(decodePng(f, p, 256, &seen), PngStatus::TooLarge);
    EXPECT_EQ(seen, h);
}

}  // namespace
}  // namespace easelry
