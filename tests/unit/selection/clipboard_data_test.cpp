// Tests of the clipboard's data (src/selection/clipboard_data.h): the block layouts, the reader's refusals, the
// fitting and resizing of pasted content and its colours in the target image.
#include "selection/clipboard_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../editor/ascii_image.h"
#include "base/little_endian.h"
#include "editor/pixel_access.h"

namespace easelry {
namespace {

using testing_px::art256Color;
using testing_px::blankImage;
using testing_px::scramble;

// The pixels of a rectangle of `image`, lifted with their image positions.
FloatingBlock liftBlock(const ImageFormat& image, int32_t left, int32_t top, int32_t width, int32_t height) {
    // Walks row by row, the order in which the codec identifies pixels. The rectangle has to lie
    // inside the image, otherwise the readPixel check fails the test. Positions stay those of the
    // image, so lifting at (2, 1) gives a first pixel at (2, 1), not (0, 0).
    FloatingBlock b;
    b.width = width;
    b.height = height;
    for (int32_t y = top; y < top + height; ++y)
        for (int32_t x = left; x < left + width; ++x) {
            PixelState s;
            EXPECT_TRUE(readPixel(image, x, y, s));
            b.pixels.push_back({x, y, s.value, s.mask});
        }
    return b;
}

// Gives an empty vector for True Color and Windows XP images, which have no colour table.
std::vector<ColorValue> tableOf(const ImageFormat& image) {
    std::vector<ColorValue> t;
    for (uint32_t i = 0; i < image.colorTableEntries(); ++i) t.push_back(image.tableColor(i));
    return t;
}

// A pixel as the cases write it. `value` is a table index or, without a table, a colour, with
// alpha in the top byte for Windows XP. With `mask` set the pixel is not plain colour: value 0
// stands for Screen and the value of white for Inverse.
struct Px {
    uint32_t value;
    bool mask;
};

// Content of the format (with the standard table of its test images) whose
// pixels, row by row, are `pixels`.
ClipContent contentOf(int32_t colorFormat, int32_t width, const std::vector<Px>& pixels) {
    // The height follows from the number of pixels, which therefore has to be a multiple of
    // `width`: 6 pixels at width 3 make 2 rows. Positions start at (0, 0), as in content read from
    // the clipboard.
    ClipContent c;
    c.colorFormat = colorFormat;
    c.table = tableOf(blankImage(1, 1, colorFormat));
    c.block.width = width;
    c.block.height = int32_t(pixels.size()) / width;
    for (size_t i = 0; i < pixels.size(); ++i)
        c.block.pixels.push_back({int32_t(i % size_t(width)), int32_t(i / size_t(width)), pixels[i].value,
                                  pixels[i].mask});
    return c;
}

// Takes ints so that byte lists can be written without a cast at each number. Values are cut to 8
// bits.
std::vector<uint8_t> bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> v;
    for (int b : list) v.push_back(uint8_t(b));
    return v;
}

// --- "IK98Clip" and "PXDClip" layouts ----------------------------------

TEST(ClipLayout, Ik98BlockOfAMonochromeSelection) {
    // 2 x 2 pixels taken from (3, 5): white, Screen / Inverse, black.
    const ImageFormat image = blankImage(8, 8, Monochrome);
    // The pixels carry image positions from (3, 5) on, while the expected entries count from (0,
    // 0): the encoder has to subtract the corner of the block.
    FloatingBlock b;
    b.width = 2;
    b.height = 2;
    b.pixels = {{3, 5, 1, false}, {4, 5, 0, true}, {3, 6, 1, true}, {4, 6, 0, false}};
    // An entry has 12 bytes: column, row, two zeros, the value in four bytes with the lowest
    // first, the mask and three zeros. With a header of 20 bytes and a table of 2 x 4, the four
    // entries bring the block to 20 + 8 + 48 = 76 bytes.
    const std::vector<uint8_t> want = bytes({
        4, 0, 0, 0,  2, 0, 0, 0,  2, 0, 0, 0,  2, 0, 0, 0,  2, 0, 0, 0,  // count, width, height, format, n
        0, 0, 0, 0,  255, 255, 255, 0,                                    // black, white
        0, 0, 0, 0,  1, 0, 0, 0,  0, 0, 0, 0,                             // (0, 0) white
        1, 0, 0, 0,  0, 0, 0, 0,  1, 0, 0, 0,                             // (1, 0) Screen
        0, 1, 0, 0,  1, 0, 0, 0,  1, 0, 0, 0,                             // (0, 1) Inverse
        1, 1, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,                             // (1, 1) black
    });
    EXPECT_EQ(encodeIk98Clip(b, image), want);
}

TEST(ClipLayout, Ik98TableIsTheSourceTableInBlueGreenRedOrder) {
    ImageFormat image = blankImage(4, 4, Color16);
    // An entry with three different channels, because black, white or grey would look the same in
    // either byte order.
    image.setTableColor(3, rgb(0x11, 0x22, 0x33));
    const FloatingBlock b = liftBlock(image, 0, 0, 1, 1);
    const std::vector<uint8_t> data = encodeIk98Clip(b, image);
    // Header, 16 table entries of 4 bytes and one pixel entry: 96 bytes. Table entry 3 then starts
    // at 20 + 3 * 4 = 32, where the check below reads it.
    ASSERT_EQ(data.size(), 20u + 64u + 12u);
    EXPECT_EQ(le::get32(data.data() + 12), 16u);
    EXPECT_EQ(le::get32(data.data() + 16), 16u);
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + 20 + 12, data.begin() + 20 + 16), bytes({0x33, 0x22, 0x11, 0}));
    // True Color has no table: the entries follow the header.
    const ImageFormat tc = blankImage(4, 4, TrueColor);
    const std::vector<uint8_t> t = encodeIk98Clip(liftBlock(tc, 1, 1, 2, 1), tc);
    ASSERT_EQ(t.size(), 20u + 24u);
    EXPECT_EQ(le::get32(t.data() + 16), 0u);
}

// 256 is the widest block the format takes, and its last column, 255, just fits the single byte
// for it. True Color has no table, so entry 255 starts at 20 + 12 * 255, and the byte after the
// column is the row, still 0.
TEST(ClipLayout, Ik98PositionsOfAWideBlockKeepEightBits) {
    const ImageFormat image = blankImage(256, 1, TrueColor);
    const std::vector<uint8_t> data = encodeIk98Clip(liftBlock(image, 0, 0, 256, 1), image);
    ASSERT_EQ(data.size(), 20u + 12u * 256u);
    EXPECT_EQ(data[20 + 12 * 255], 255);
    EXPECT_EQ(data[20 + 12 * 255 + 1], 0);
}

// A block of 2 x 2 with three pixels, or one with no size at all, gives an empty vector. Encoded
// anyway, its header would promise more entries than follow.
TEST(ClipLayout, Ik98RefusesABlockThatDoesNotHoldItsSize) {
    const ImageFormat image = blankImage(4, 4, Color16);
    FloatingBlock b = liftBlock(image, 0, 0, 2, 2);
    b.pixels.pop_back();
    EXPECT_TRUE(encodeIk98Clip(b, image).empty());
    EXPECT_TRUE(encodeIk98Clip(FloatingBlock{}, image).empty());
}

TEST(ClipLayout, PxdBlockOfAnIndexedSelection) {
    // A 16-colour image 10 x 7; the block has been dragged one column off
    // the left edge.
    const ImageFormat image = blankImage(10, 7, Color16);
    FloatingBlock b;
    b.width = 2;
    b.height = 1;
    b.pixels = {{-1, 6, 9, false}, {0, 6, 15, true}};
    // Here an entry has 8 bytes, two signed 16-bit coordinates and a 32-bit value. Positions stay
    // those of the image, so column -1 is written as FF FF. An opaque index gets FF in the top
    // byte, while a masked pixel becomes zero whatever its index, here 15. The tail adds 4 zero
    // bytes a pixel: 16 + 2 * 8 + 2 * 4 = 40 bytes.
    const std::vector<uint8_t> want = bytes({
        16, 0, 0, 0,  10, 0, 0, 0,  7, 0, 0, 0,  2, 0, 0, 0,  // header, image size, count
        0xFF, 0xFF, 6, 0,  9, 0, 0, 0xFF,                     // (-1, 6) index 9, opaque
        0, 0, 6, 0,  0, 0, 0, 0,                              // (0, 6) Inverse
        0, 0, 0, 0,  0, 0, 0, 0,                              // the unused tail
    });
    EXPECT_EQ(encodePxdClip(b, image), want);
}

TEST(ClipLayout, PxdValuesOfTrueColorAndWindowsXP) {
    FloatingBlock b;
    b.width = 3;
    b.height = 1;
    // The same three pixels go into both formats: one plain with alpha 0, one Inverse and one with
    // alpha 80. True Color replaces the alpha by FF, or the whole value by 0 where the mask is
    // set; Windows XP writes each value as it stands and ignores the mask.
    b.pixels = {{2, 1, 0x00123456, false}, {3, 1, 0x00FFFFFF, true}, {4, 1, 0x80123456, false}};
    const std::vector<uint8_t> tc = encodePxdClip(b, blankImage(5, 2, TrueColor));
    ASSERT_EQ(tc.size(), 16u + 36u);
    EXPECT_EQ(le::get32(tc.data() + 16 + 4), 0xFF123456u);
    EXPECT_EQ(le::get32(tc.data() + 24 + 4), 0u);
    EXPECT_EQ(le::get32(tc.data() + 32 + 4), 0xFF123456u);  // a True Color pixel has no alpha of its own
    const std::vector<uint8_t> xp = encodePxdClip(b, blankImage(5, 2, WindowsXP));
    ASSERT_EQ(xp.size(), 16u + 36u);
    EXPECT_EQ(le::get32(xp.data() + 16 + 4), 0x00123456u);
    EXPECT_EQ(le::get32(xp.data() + 24 + 4), 0x00FFFFFFu);
    EXPECT_EQ(le::get32(xp.data() + 32 + 4), 0x80123456u);
    EXPECT_EQ(le::get16(xp.data() + 32), 4u);
    EXPECT_EQ(le::get16(xp.data() + 34), 1u);
    // The values end at 16 + 3 * 8 = 40. The remaining 12 bytes are the unused tail and have to be
    // zero, so that no stray memory reaches the clipboard.
    for (size_t i = 16 + 24; i < xp.size(); ++i) EXPECT_EQ(xp[i], 0) << i;
}

// --- Reading "IK98Clip" --------------------------------------------------

TEST(ClipRoundTrip, EncodedBlockReadsBackAsItWasLiftedInEveryColorFormat) {
    // Runs through each colour format because the table, and with it the offset of the first
    // entry, changes size: 2, 16 or 256 entries, or none.
    for (int32_t format : {Monochrome, Color16, Color256, TrueColor, WindowsXP}) {
        SCOPED_TRACE(format);
        ImageFormat image = blankImage(7, 5, format);
        scramble(image, 77u + uint32_t(format));
        // Changes an entry of the standard table, so that the comparison below proves the image's
        // own table travels with the block. A reader that filled in a standard table would fail
        // here.
        if (image.colorTableEntries() > 1) image.setTableColor(1, rgb(1, 2, 3));
        const FloatingBlock lifted = liftBlock(image, 2, 1, 4, 3);
        const std::vector<uint8_t> data = encodeIk98Clip(lifted, image);

        ClipContent back;
        ASSERT_TRUE(decodeIk98Clip(data.data(), data.size(), back));
        EXPECT_EQ(back.colorFormat, format);
        EXPECT_EQ(back.table, tableOf(image));
        ASSERT_EQ(back.block.width, 4);
        ASSERT_EQ(back.block.height, 3);
        ASSERT_EQ(back.block.pixels.size(), lifted.pixels.size());
        for (size_t i = 0; i < lifted.pixels.size(); ++i) {
            // The block was lifted at (2, 1) but comes back counted from its own corner, hence the
            // subtraction. Value and mask have to survive unchanged.
            const FloatingPixel want{lifted.pixels[i].x - 2, lifted.pixels[i].y - 1, lifted.pixels[i].value,
                                     lifted.pixels[i].mask};
            EXPECT_EQ(back.block.pixels[i], want) << i;
        }
    }
}

// An "IK98Clip" block assembled field by field: the table entries are
// grey(i), the pixel values `values` with mask 0 (as far as they reach).
struct RawClip {
    // The defaults form a valid block of 2 x 2 pixels in 16 colours, so a case needs to change
    // only the fields it is about. The fields are independent: `count` can contradict the sides,
    // and `n` the format.
    uint32_t count = 4, width = 2, height = 2, format = Color16, n = 16;
    std::vector<uint32_t> values = {0, 1, 2, 3};
    std::vector<uint8_t> masks;

    std::vector<uint8_t> build() const {
        // The buffer is sized by the table and the values really given, not by `count`. A case can
        // thus claim 65536 entries while the bytes hold four.
        std::vector<uint8_t> d(20 + 4 * size_t(n) + 12 * values.size(), 0);
        le::put32(d.data() + 0, count);
        le::put32(d.data() + 4, width);
        le::put32(d.data() + 8, height);
        le::put32(d.data() + 12, format);
        le::put32(d.data() + 16, n);
        // Fills three bytes of each entry and leaves the fourth 0. With equal channels the byte
        // order does not matter here; the layout tests above check that.
        for (uint32_t i = 0; i < n; ++i) std::memset(d.data() + 20 + 4 * i, int(i), 3);
        for (size_t i = 0; i < values.size(); ++i) {
            uint8_t* e = d.data() + 20 + 4 * size_t(n) + 12 * i;
            // The positions in bytes 0 to 3 stay zero in each entry, so the blocks also show that
            // the reader does not need them.
            le::put32(e + 4, values[i]);
            e[8] = i < masks.size() ? masks[i] : 0;
        }
        return d;
    }
};

// Each case breaks the default block in one respect, and the reader has to return false with the
// caller's content unchanged. A new rule in the reader should get its row here, and its allowed
// edge a row in the next test.
TEST(ClipDecode, RefusesMalformedBlocksAndLeavesTheContent) {
    struct Case {
        const char* what;
        RawClip clip;
        long sizeChange;  // bytes added to (or cut from) the assembled block
    };
    // Builds a changed copy of the default clip inside the initializer, so each case reads as its
    // difference from a valid block.
    auto with = [](auto change) {
        RawClip c;
        change(c);
        return c;
    };
    // Two cases look consistent in 32 bits. 0x10000 x 0x10000 wraps to 0 and so matches count 0,
    // and 0xFFFF x 0x10001 is exactly 0xFFFFFFFF, so only the limit of 256 a side, or the missing
    // bytes, gives the block away. With 256 x 256 the header is allowed, but its entries need
    // 786432 bytes and the block has 132. An index is compared in full width, or 0x80000001 would
    // pass as 1.
    const Case cases[] = {
        {"header short of 20 bytes", with([](RawClip& c) { c.n = 0, c.format = TrueColor, c.values = {}; }), -1},
        {"count not width x height", with([](RawClip& c) { c.count = 5; }), 0},
        {"count of a wider block", with([](RawClip& c) { c.count = 3; }), 0},
        {"width 0", with([](RawClip& c) { c.width = 0, c.count = 0, c.values = {}; }), 0},
        {"height 0", with([](RawClip& c) { c.height = 0, c.count = 0, c.values = {}; }), 0},
        {"width 257", with([](RawClip& c) { c.width = 257, c.height = 1, c.count = 257, c.values.assign(257, 0); }), 0},
        {"height 257", with([](RawClip& c) { c.width = 1, c.height = 257, c.count = 257, c.values.assign(257, 0); }), 0},
        {"sides whose product wraps in 32 bits",
         with([](RawClip& c) { c.width = 0x10000, c.height = 0x10000, c.count = 0, c.values = {}; }), 0},
        {"huge count, its entries far beyond the block",
         with([](RawClip& c) { c.width = 0xFFFF, c.height = 0x10001, c.count = 0xFFFFFFFF; }), 0},
        {"largest block with its entries missing",
         with([](RawClip& c) { c.width = 256, c.height = 256, c.count = 65536; }), 0},
        {"truncated entries", RawClip{}, -1},
        {"truncated table", with([](RawClip& c) { c.values = {}; }), -5},
        {"n = 3", with([](RawClip& c) { c.n = 3; }), 0},
        {"n = 256 for a 16-colour source", with([](RawClip& c) { c.n = 256; }), 0},
        {"n = 2 for a 16-colour source", with([](RawClip& c) { c.n = 2; }), 0},
        {"n = 16 for a 256-colour source", with([](RawClip& c) { c.format = Color256; }), 0},
        {"a table for True Color", with([](RawClip& c) { c.format = TrueColor; }), 0},
        {"a table for Windows XP", with([](RawClip& c) { c.format = WindowsXP, c.n = 256; }), 0},
        {"no table for Monochrome", with([](RawClip& c) { c.format = Monochrome, c.n = 0, c.values = {0, 1, 0, 1}; }), 0},
        {"index 16 of 16", with([](RawClip& c) { c.values = {0, 1, 16, 3}; }), 0},
        {"index 2 of a monochrome table", with([](RawClip& c) { c.format = Monochrome, c.n = 2, c.values = {0, 1, 2, 1}; }), 0},
        {"index with high bits", with([](RawClip& c) { c.values = {0, 1, 0x80000001u, 3}; }), 0},
        {"mask byte 2", with([](RawClip& c) { c.masks = {0, 0, 0, 2}; }), 0},
        {"mask byte 0xFF", with([](RawClip& c) { c.masks = {0xFF}; }), 0},
        {"format code 0", with([](RawClip& c) { c.format = 0, c.n = 0; }), 0},
        {"format code 24", with([](RawClip& c) { c.format = 24, c.n = 0; }), 0},
        {"format code 4 with 16 entries", with([](RawClip& c) { c.format = 4; }), 0},
        {"format code 1023", with([](RawClip& c) { c.format = 1023, c.n = 0; }), 0},
        {"format code 4096", with([](RawClip& c) { c.format = 4096, c.n = 0; }), 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data = c.clip.build();
        // Computed in long so that a negative change shortens the size instead of wrapping.
        const size_t size = size_t(long(data.size()) + c.sizeChange);
        // The vector is not cut along with the size: only the size passed on shrinks, and the
        // remaining bytes keep their valid values. A reader that overran the size would thus find
        // a good block and wrongly succeed.
        data.resize(std::max(size, data.size()), 0);
        // Filled beforehand with recognisable content, one masked pixel of index 7 in 256 colours,
        // so that a reader which stored the format or the table before finding the fault is
        // caught.
        ClipContent out = contentOf(Color256, 1, {{7, true}});
        const ClipContent before = out;
        EXPECT_FALSE(decodeIk98Clip(data.data(), size, out)) << c.what;
        EXPECT_EQ(out.colorFormat, before.colorFormat) << c.what;
        EXPECT_EQ(out.table, before.table) << c.what;
        EXPECT_EQ(out.block.pixels, before.block.pixels) << c.what;
    }
    ClipContent out;
    EXPECT_FALSE(decodeIk98Clip(nullptr, 0, out));
}

// The counterpart of the refusals: sides of 256, the highest index of a table, both mask values
// and surplus bytes. A check that is off by one in the strict direction fails here.
TEST(ClipDecode, AcceptsTheEdgesOfWhatIsAllowed) {
    struct Case {
        const char* what;
        RawClip clip;
        size_t extra;
    };
    auto with = [](auto change) {
        RawClip c;
        change(c);
        return c;
    };
    const Case cases[] = {
        {"a 16-colour block", RawClip{}, 0},
        {"bytes beyond the block", RawClip{}, 13},
        {"index 15 of 16", with([](RawClip& c) { c.values = {15, 15, 15, 15}; }), 0},
        {"masks 0 and 1", with([](RawClip& c) { c.masks = {0, 1, 1, 0}; }), 0},
        {"any value of True Color", with([](RawClip& c) { c.format = TrueColor, c.n = 0, c.values[1] = 0xFFFFFFFF; }), 0},
        {"256 x 1", with([](RawClip& c) { c.width = 256, c.height = 1, c.count = 256, c.values.assign(256, 5); }), 0},
        {"1 x 256 of Windows XP",
         with([](RawClip& c) { c.format = WindowsXP, c.n = 0, c.width = 1, c.height = 256, c.count = 256, c.values.assign(256, 0x80FFFFFF); }), 0},
        {"index 255 of 256", with([](RawClip& c) { c.format = Color256, c.n = 256, c.values = {255, 0, 1, 2}; }), 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data = c.clip.build();
        // The surplus is filled with AB instead of zeros, so it would show if it were read as
        // entries. Clipboard memory may be larger than the data put in it, hence the reader has to
        // accept it.
        data.resize(data.size() + c.extra, 0xAB);
        ClipContent out;
        ASSERT_TRUE(decodeIk98Clip(data.data(), data.size(), out)) << c.what;
        EXPECT_EQ(out.colorFormat, int32_t(c.clip.format)) << c.what;
        EXPECT_EQ(out.table.size(), size_t(c.clip.n)) << c.what;
        EXPECT_EQ(out.block.pixels.size(), size_t(c.clip.count)) << c.what;
        // The values come back bit for bit, including 0xFFFFFFFF in True Color, where no table
        // limits them. Pixels without a mask in the case were built with 0 and have to read as
        // false.
        for (size_t i = 0; i < out.block.pixels.size(); ++i) {
            EXPECT_EQ(out.block.pixels[i].value, c.clip.values[i]) << c.what;
            EXPECT_EQ(out.block.pixels[i].mask, i < c.clip.masks.size() && c.clip.masks[i] == 1) << c.what;
        }
    }
}

TEST(ClipDecode, PlacesEntriesByTheirIndexWhateverTheirStoredPositions) {
    RawClip raw;
    raw.width = 2;
    raw.height = 3;
    raw.count = 6;
    raw.values = {0, 1, 2, 3, 4, 5};
    std::vector<uint8_t> data = raw.build();
    // Absolute positions and filled unused bytes, as other writers may leave them.
    for (size_t i = 0; i < 6; ++i) {
        // The entries start after the header of 20 bytes and the 16 table entries of 4.
        uint8_t* e = data.data() + 20 + 64 + 12 * i;
        e[0] = uint8_t(40 + i);
        e[1] = 200;
        // Overwrites the upper position bytes and the three after the mask. Byte 8, the mask, is
        // left out because 5A would make the whole block invalid.
        e[2] = e[3] = e[9] = e[10] = e[11] = 0x5A;
    }
    ClipContent out;
    ASSERT_TRUE(decodeIk98Clip(data.data(), data.size(), out));
    EXPECT_EQ(out.block.width, 2);
    EXPECT_EQ(out.block.height, 3);
    for (size_t i = 0; i < 6; ++i) {
        // Position follows from the index and the width alone: entry 5 of a block 2 wide lands at
        // (1, 2), although its stored column is 45 and its row 200.
        EXPECT_EQ(out.block.pixels[i].x, int32_t(i % 2));
        EXPECT_EQ(out.block.pixels[i].y, int32_t(i / 2));
    }
    EXPECT_EQ(out.table[9], grey(9));
}

// --- Fitting and resizing ------------------------------------------------

TEST(ClipFit, ShrinksByTheSmallerRatio) {
    // `rounded` chooses between rounding the scaled side to the nearest number and cutting off its
    // fraction. The caller of fitClipSize decides, so most shapes appear with both.
    struct Case {
        int32_t w, h, imageW, imageH;
        bool rounded;
        ClipSize want;
    };
    // The smaller of the two ratios scales both sides. For 40 x 39 into 32 x 16 they are 32/40 and
    // 16/39, so the height decides and the width becomes 40 * 16 / 39 = 16.4, cut to 16. For 256 x
    // 1 into 16 x 16 the height would be 1/16 and vanish in either mode, so a side is kept at 1 or
    // more.
    const Case cases[] = {
        {64, 32, 32, 32, true, {32, 16}},
        {40, 30, 16, 16, false, {16, 12}},
        {30, 40, 16, 16, false, {12, 16}},
        // The longer side alone would make the other side too tall or wide.
        {40, 39, 32, 16, true, {16, 16}},
        {40, 39, 32, 16, false, {16, 16}},
        {39, 40, 16, 32, true, {16, 16}},
        {256, 1, 16, 16, true, {16, 1}},
        {1, 256, 16, 16, false, {1, 16}},
        // 32 x 30 / 100 = 9.6; 32 x 33 / 64 = 16.5; 7 x 7 / 33 = 1 + 16/33,
        // where 16 is half of 33 truncated.
        {100, 30, 32, 32, true, {32, 10}},
        {100, 30, 32, 32, false, {32, 9}},
        {64, 33, 32, 32, true, {32, 17}},
        {64, 33, 32, 32, false, {32, 16}},
        {33, 7, 7, 7, true, {7, 2}},
        {33, 7, 7, 7, false, {7, 1}},
        {32, 31, 16, 16, true, {16, 16}},  // 15.5 rounds up and still fits
        // Content that fits keeps its size.
        {16, 16, 16, 16, true, {16, 16}},
        {10, 20, 32, 32, false, {10, 20}},
    };
    for (const Case& c : cases) {
        const ClipSize got = fitClipSize(c.w, c.h, c.imageW, c.imageH, c.rounded);
        EXPECT_EQ(got, c.want) << c.w << " x " << c.h << " into " << c.imageW << " x " << c.imageH
                               << (c.rounded ? " rounded" : " truncated") << ": " << got.width << " x "
                               << got.height;
        // Rounding up must not push a side past the image, so the bounds are checked for each
        // shrunk case apart from the exact size.
        if (clipNeedsShrinking(c.w, c.h, c.imageW, c.imageH)) {
            EXPECT_LE(got.width, c.imageW);
            EXPECT_LE(got.height, c.imageH);
        }
        // Ties the two functions together: shrinking is needed exactly when the fitted size
        // differs from the given one.
        EXPECT_EQ(clipNeedsShrinking(c.w, c.h, c.imageW, c.imageH), !(c.want == ClipSize{c.w, c.h}));
    }
    // One side too long by a single pixel is enough, and an exact fit is not too long.
    EXPECT_TRUE(clipNeedsShrinking(17, 16, 16, 16));
    EXPECT_TRUE(clipNeedsShrinking(16, 17, 16, 16));
    EXPECT_FALSE(clipNeedsShrinking(16, 16, 16, 16));
}

TEST(ClipResize, SamplesTheNearestPixelAndKeepsTransparency) {
    // 4 x 2 Windows XP content: clear pixels (alpha 0) and half-clear ones.
    const ClipContent c = contentOf(WindowsXP, 4, {{0x00000000, true}, {0xFF0000FF, false}, {0x80FF0000, false}, {0x00FFFFFF, true},
                                                   {0xFF00FF00, false}, {0x00000000, true}, {0x01010101, false}, {0xFFFFFFFF, false}});
    // Column x takes source column x * 4 / 2, so pixels 0 and 2 of the first row are picked as
    // they are. Averaging would mix in the red neighbour and blur the clear pixel's mask.
    const ClipContent half = resizeClip(c, 2, 1);
    EXPECT_EQ(half.colorFormat, WindowsXP);
    ASSERT_EQ(half.block.width, 2);
    ASSERT_EQ(half.block.height, 1);
    EXPECT_EQ(half.block.pixels, (std::vector<FloatingPixel>{{0, 0, 0x00000000, true}, {1, 0, 0x80FF0000, false}}));

    const ClipContent grown = resizeClip(c, 6, 3);
    ASSERT_EQ(grown.block.pixels.size(), 18u);
    // Column x of 6 takes column x * 4 / 6, row y of 3 row y * 2 / 3.
    const size_t from[18] = {0, 0, 1, 2, 2, 3, 0, 0, 1, 2, 2, 3, 4, 4, 5, 6, 6, 7};
    // `from` counts through the source row by row, so 4 to 7 are its second row. The positions
    // have to be those of the new grid, not copies of the source's.
    for (size_t i = 0; i < 18; ++i) {
        const FloatingPixel want{int32_t(i % 6), int32_t(i / 6), c.block.pixels[from[i]].value,
                                 c.block.pixels[from[i]].mask};
        EXPECT_EQ(grown.block.pixels[i], want) << i;
    }
}

// Resizing selects pixels and leaves their indexes alone, so the table has to come along unchanged
// or the indexes would mean other colours.
TEST(ClipResize, KeepsTheTableAndRefusesImpossibleSizes) {
    const ClipContent c = contentOf(Color16, 2, {{9, false}, {0, true}, {15, true}, {3, false}});
    const ClipContent same = resizeClip(c, 2, 2);
    EXPECT_EQ(same.table, c.table);
    EXPECT_EQ(same.block.pixels, c.block.pixels);
    EXPECT_EQ(resizeClip(c, 1, 1).block.pixels, (std::vector<FloatingPixel>{{0, 0, 9, false}}));
    // Sides of zero, below zero or above 256 give an empty block, but the table is still copied.
    // Callers can tell the refusal by the empty block.
    for (ClipSize bad : {ClipSize{0, 1}, ClipSize{1, 0}, ClipSize{257, 1}, ClipSize{-3, 4}}) {
        const ClipContent r = resizeClip(c, bad.width, bad.height);
        EXPECT_TRUE(r.block.empty());
        EXPECT_EQ(r.table, c.table);
    }
    // Three pixels in a block of 2 x 2. It is refused even though the size stays the same, so
    // there is no shortcut that passes a damaged block through.
    ClipContent broken = c;
    broken.block.pixels.pop_back();
    EXPECT_TRUE(resizeClip(broken, 2, 2).block.empty());
}

TEST(ClipResize, ColorsBySampling) {
    const std::vector<ColorValue> colors = {1, 2, 3, 4, 5, 6};  // 3 x 2
    // Columns 0 and 1 * 3 / 2 = 1 of the first row. In the next line the rows 0 to 3 take source
    // rows 0, 0, 1 and 1.
    EXPECT_EQ(resizeColors(colors, 3, 2, 2, 1), (std::vector<ColorValue>{1, 2}));
    EXPECT_EQ(resizeColors(colors, 3, 2, 3, 4), (std::vector<ColorValue>{1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6}));
    // Six colours do not make 2 x 2, and a width of zero is no size: both give an empty list.
    EXPECT_TRUE(resizeColors(colors, 2, 2, 2, 1).empty());
    EXPECT_TRUE(resizeColors(colors, 3, 2, 0, 1).empty());
}

// --- Colours of pasted content -------------------------------------------

TEST(ClipPaste, ConvertsColoursAndAlphaIntoTheTarget) {
    // Sources and targets carry the standard tables of the test images:
    // 16 colours with 9 red, 12 blue and 15 white; 256 colours art256Color
    // (0 black, 255 white, i = (i, 255 - i, 7), so red is nearest 254).
    struct Case {
        const char* what;
        int32_t from;
        Px source;
        int32_t into;
        Px want;
    };
    const uint32_t red = rgb(255, 0, 0);
    // The alpha limit depends on the target: with a table, 127 is already opaque and 126 Screen,
    // while True Color needs 128. For a Windows XP source the alpha decides and the mask does not,
    // so an opaque pixel marked as masked still pastes as red. Between formats, Screen becomes
    // masked 0 and Inverse masked white, which is 15, 255 or FFFFFF by target. With equal tables,
    // or without a change of format, value and mask pass through as they are.
    const Case cases[] = {
        {"same 256-colour table: taken as it is", Color256, {77, false}, Color256, {77, false}},
        {"same table keeps a masked index", Color256, {200, true}, Color256, {200, true}},
        {"same 16-colour table", Color16, {9, false}, Color16, {9, false}},
        {"16 colours into 256: red", Color16, {9, false}, Color256, {254, false}},
        {"16 colours into 256: white", Color16, {15, false}, Color256, {255, false}},
        {"16 colours into 256: Screen", Color16, {0, true}, Color256, {0, true}},
        {"16 colours into 256: Inverse", Color16, {15, true}, Color256, {255, true}},
        {"256 colours into 16", Color256, {255, true}, Color16, {15, true}},
        {"monochrome into 16", Monochrome, {1, false}, Color16, {15, false}},
        {"True Color into 16", TrueColor, {red, false}, Color16, {9, false}},
        {"True Color Screen into 16", TrueColor, {0, true}, Color16, {0, true}},
        {"True Color Inverse into 16", TrueColor, {0xFFFFFF, true}, Color16, {15, true}},
        {"XP alpha 127 into 256: opaque", WindowsXP, {0x7F000000u | red, false}, Color256, {254, false}},
        {"XP alpha 126 into 256: Screen", WindowsXP, {0x7E000000u | red, false}, Color256, {0, true}},
        {"XP alpha 0 into 16: Screen", WindowsXP, {0x00FFFFFF, true}, Color16, {0, true}},
        {"XP alpha 255 into 16", WindowsXP, {0xFF000000u | red, false}, Color16, {9, false}},
        {"XP alpha 127 into True Color: Screen", WindowsXP, {0x7F000000u | red, false}, TrueColor, {0, true}},
        {"XP alpha 128 into True Color: opaque", WindowsXP, {0x80000000u | red, false}, TrueColor, {red, false}},
        {"XP alpha 0 into True Color", WindowsXP, {0x00FFFFFF, true}, TrueColor, {0, true}},
        {"XP opaque but marked into True Color", WindowsXP, {0xFF000000u | red, true}, TrueColor, {red, false}},
        {"XP into XP: as it is", WindowsXP, {0x40123456, false}, WindowsXP, {0x40123456, false}},
        {"XP into XP: clear", WindowsXP, {0x00123456, true}, WindowsXP, {0x00123456, true}},
        {"16 colours into XP: table colour, opaque", Color16, {12, false}, WindowsXP, {0xFF000000u | rgb(0, 0, 255), false}},
        {"16 colours Screen into XP: clear", Color16, {0, true}, WindowsXP, {0, true}},
        {"256 colours into True Color", Color256, {5, false}, TrueColor, {art256Color(5), false}},
        {"256 colours Inverse into True Color", Color256, {255, true}, TrueColor, {0xFFFFFF, true}},
        {"True Color into XP: opaque", TrueColor, {red, false}, WindowsXP, {0xFF000000u | red, false}},
        {"True Color Screen into XP: clear", TrueColor, {0, true}, WindowsXP, {0, true}},
        {"True Color into True Color", TrueColor, {0x00ABCDEF, true}, TrueColor, {0x00ABCDEF, true}},
    };
    for (const Case& c : cases) {
        const ClipContent content = contentOf(c.from, 1, {c.source});
        // A single pixel pasted at (0, 0), so the outcome depends on the two formats and their
        // tables alone.
        const FloatingBlock b = pasteBlockOf(content, blankImage(4, 4, c.into), 0, 0);
        ASSERT_EQ(b.pixels.size(), 1u) << c.what;
        EXPECT_EQ(b.pixels[0].value, c.want.value) << c.what << ": 0x" << std::hex << b.pixels[0].value;
        EXPECT_EQ(b.pixels[0].mask, c.want.mask) << c.what;
    }
}

TEST(ClipPaste, ATableWithOneEntryChangedIsConverted) {
    ClipContent content = contentOf(Color256, 2, {{5, false}, {6, false}});
    // Source and target now differ in one entry. Index 5 means white in the source and has to
    // become 255, the target's white; index 6 is looked up too and finds its own colour at 6
    // again. Taking the tables for equal would leave the 5 in place.
    content.table[5] = kWhite;
    const FloatingBlock b = pasteBlockOf(content, blankImage(4, 4, Color256), 0, 0);
    EXPECT_EQ(b.pixels[0].value, 255u);
    EXPECT_EQ(b.pixels[1].value, 6u);
    // A shorter table with the same first entries is another table too:
    // entry 3 repeats entry 1, so its colour is found at 1.
    ClipContent shorter = contentOf(Color16, 1, {{3, false}});
    shorter.table[3] = shorter.table[1];
    ImageFormat target = blankImage(4, 4, Color256);
    // Makes the first 16 entries of the target equal to the shorter table. A comparison that
    // stopped at the shorter length would call the tables the same and return 3.
    for (uint32_t i = 0; i < 16; ++i) target.setTableColor(i, shorter.table[i]);
    EXPECT_EQ(pasteBlockOf(shorter, target, 0, 0).pixels[0].value, 1u);
}

TEST(ClipPaste, NearestEntryIsTheFirstExactMatchElseTheFirstClosest) {
    ImageFormat target = blankImage(2, 2, Color16);
    // White fills the entries not set below, far from the dark colours searched for, so only the
    // entries 2, 4, 5, 6 and 9 can win.
    for (uint32_t i = 0; i < 16; ++i) target.setTableColor(i, kWhite);
    target.setTableColor(5, rgb(1, 2, 3));
    target.setTableColor(9, rgb(1, 2, 3));
    target.setTableColor(4, rgb(20, 0, 0));
    target.setTableColor(6, rgb(0, 20, 0));
    target.setTableColor(2, rgb(0, 0, 19));
    // The distance is the sum of the channel differences. For (10, 10, 0), entry 5 at (1, 2, 3) is
    // 9 + 8 + 3 = 20 away, as are entries 4 and 6, so the first of them wins; squared differences
    // would give 154 against 200 and choose 5. (0, 0, 30) is 11 from entry 2 and 30 from entry 5.
    const ClipContent content = contentOf(TrueColor, 4, {{rgb(1, 2, 3), false}, {rgb(10, 10, 0), false},
                                                         {rgb(0, 0, 30), false}, {rgb(2, 2, 3), false}});
    const FloatingBlock b = pasteBlockOf(content, target, 0, 0);
    ASSERT_EQ(b.pixels.size(), 4u);
    EXPECT_EQ(b.pixels[0].value, 5u);  // exact, twice held
    EXPECT_EQ(b.pixels[1].value, 4u);  // 20 from entries 4, 5 and 6
    EXPECT_EQ(b.pixels[2].value, 2u);
    EXPECT_EQ(b.pixels[3].value, 5u);  // one from 5 and 9
}

TEST(ClipPaste, MovesPositionsAndKeepsTheShape) {
    const ClipContent content = contentOf(Color16, 3, {{1, false}, {2, false}, {3, false}, {4, false}, {5, false}, {6, true}});
    // The offset is added to each position: (0, 0) becomes (10, -1) and (2, 1) becomes (12, 0).
    // The row above the image is kept, not clipped, so the block still holds its full 3 x 2
    // pixels.
    const FloatingBlock b = pasteBlockOf(content, blankImage(16, 16, Color16), 10, -1);
    EXPECT_EQ(b.width, 3);
    EXPECT_EQ(b.height, 2);
    ASSERT_EQ(b.pixels.size(), 6u);
    EXPECT_EQ(b.pixels[0], (FloatingPixel{10, -1, 1, false}));
    EXPECT_EQ(b.pixels[5], (FloatingPixel{12, 0, 6, true}));
    // A height of 3 asks for nine pixels where six are held, and the result is an empty block.
    ClipContent broken = content;
    broken.block.height = 3;
    EXPECT_TRUE(pasteBlockOf(broken, blankImage(16, 16, Color16), 0, 0).empty());
}

TEST(ClipPaste, PlainBitmapColoursPasteOpaque) {
    const std::vector<ColorValue> colors = {rgb(255, 0, 0), rgb(0, 0, 0), rgb(250, 250, 250), rgb(1, 2, 3)};
    struct Case {
        int32_t into;
        std::vector<uint32_t> want;
    };
    // A plain bitmap has no mask, so each pixel comes out unmasked. In monochrome, red is 255 from
    // black and 510 from white and so becomes 0. Windows XP gets alpha FF on top of the colour; as
    // red is the lowest byte of a colour, rgb(1, 2, 3) turns into FF030201.
    const Case cases[] = {
        {Color16, {9, 0, 15, 0}},
        {Monochrome, {0, 0, 1, 0}},
        {TrueColor, {rgb(255, 0, 0), 0, rgb(250, 250, 250), rgb(1, 2, 3)}},
        {WindowsXP, {0xFF0000FF, 0xFF000000, 0xFFFAFAFA, 0xFF030201}},
    };
    for (const Case& c : cases) {
        const FloatingBlock b = pasteBlockOfColors(colors, 2, 2, blankImage(8, 8, c.into), 3, 4);
        ASSERT_EQ(b.pixels.size(), 4u) << c.into;
        EXPECT_EQ(b.width, 2);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(b.pixels[i], (FloatingPixel{3 + int32_t(i % 2), 4 + int32_t(i / 2), c.want[i], false}))
                << c.into << " pixel " << i;
        }
    }
    // Four colours for a block of 3 x 1 are refused as well: the count has to match exactly, not
    // merely suffice.
    EXPECT_TRUE(pasteBlockOfColors(colors, 3, 1, blankImage(8, 8, Color16), 0, 0).empty());
}

// --- The plain bitmap of a copy ------------------------------------------

TEST(ClipPlainBitmap, ShowsScreenAndInverseInColorB) {
    FloatingBlock b;
    b.width = 2;
    b.height = 2;
    Ink colorB;
    struct Case {
        int32_t format;
        std::vector<FloatingPixel> pixels;
        uint32_t colorB;
        std::vector<ColorValue> want;
    };
    const ColorValue blue = rgb(0, 0, 255);
    // Other programs know neither Screen nor Inverse, so both are drawn in colour B and only the
    // unmasked pixels keep their own colour. The result holds colours, not indexes: in 16 colours
    // B is entry 12, which is blue. For Windows XP the alpha is dropped from pixels and colour B
    // alike, so 80010203 gives 010203.
    const Case cases[] = {
        {Color16, {{0, 0, 0, true}, {1, 0, 15, true}, {0, 1, 9, false}, {1, 1, 15, false}}, 12,
         {blue, blue, rgb(255, 0, 0), kWhite}},
        {Color256, {{0, 0, 0, true}, {1, 0, 255, true}, {0, 1, 5, false}, {1, 1, 0, false}}, 7,
         {art256Color(7), art256Color(7), art256Color(5), kBlack}},
        {TrueColor, {{0, 0, 0, true}, {1, 0, 0xFFFFFF, true}, {0, 1, 0x123456, false}, {1, 1, 0, false}}, 0x010203,
         {0x010203, 0x010203, 0x123456, 0}},
        {WindowsXP, {{0, 0, 0, true}, {1, 0, 0x00FFFFFF, true}, {0, 1, 0x80123456, false}, {1, 1, 0xFF000000, false}},
         0x80010203, {0x010203, 0x010203, 0x123456, 0}},
    };
    for (const Case& c : cases) {
        b.pixels = c.pixels;
        // The meaning of colour B's value follows the image: an index where there is a table,
        // otherwise the colour itself. It therefore has to be set anew for each format, together
        // with the pixels.
        colorB.pixelValue = c.colorB;
        EXPECT_EQ(plainBitmapColors(b, blankImage(4, 4, c.format), colorB), c.want) << c.format;
    }
}

}  // namespace
}  // namespace easelry
