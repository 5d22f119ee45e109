// Tests of GIF files: the codec, opening a GIF as a workspace, and saving an image format as one
// (src/formats/gif_file.h).
#include "formats/gif_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "formats/icon_file.h"
#include "formats/lzw.h"

namespace easelry {
namespace {

// ---------------------------------------------------------------------------
// Pictures and files to work with
// ---------------------------------------------------------------------------

// The 16 colours of a new 16-colour image: black first, white last.
std::vector<ColorValue> sixteen() {
    // The order matters twice: draw() takes entry 0 as black and the last entry as white, and the
    // golden file below holds these 48 bytes in this order.
    return {rgb(0, 0, 0),       rgb(128, 0, 0),   rgb(0, 128, 0),   rgb(128, 128, 0),
            rgb(0, 0, 128),     rgb(128, 0, 128), rgb(0, 128, 128), rgb(192, 192, 192),
            rgb(128, 128, 128), rgb(255, 0, 0),   rgb(0, 255, 0),   rgb(255, 255, 0),
            rgb(0, 0, 255),     rgb(255, 0, 255), rgb(0, 255, 255), rgb(255, 255, 255)};
}
// 256 different colours, black first and white last, not the system layout.
std::vector<ColorValue> distinct256() {
    // Entry 0 stays zero, which is black. Red equals the index for 1 to 254, so no two entries
    // match and none of them can be a second black or white.
    std::vector<ColorValue> t(256);
    for (uint32_t i = 1; i < 255; ++i) t[i] = rgb(uint8_t(i), uint8_t(255 - i), uint8_t(i * 7));
    t[255] = rgb(255, 255, 255);
    return t;
}

// An indexed picture: index and mask of each pixel, top row first. A masked
// pixel is Screen when its colour is black, Inverse when it is white.
struct Pic {
    // Holds what the tests expect, apart from the code under test: Env::add() turns it into a real
    // format, and savedView() works out from it what a saved file should show.
    int32_t w, h;
    int bits;
    std::vector<ColorValue> table;
    std::vector<uint8_t> index;
    std::vector<uint8_t> mask;
    // mask takes its size from index, which works because index is declared before it. The factors
    // are widened to size_t before they are multiplied. Pixels start as index 0, unmasked.
    Pic(int32_t w_, int32_t h_, int bits_, std::vector<ColorValue> t)
        : w(w_), h(h_), bits(bits_), table(std::move(t)), index(size_t(w_) * size_t(h_)), mask(index.size()) {}
    // Does no range check: x and y must lie inside the picture and i inside the table.
    void set(int32_t x, int32_t y, uint8_t i, bool masked = false) {
        index[size_t(y) * size_t(w) + size_t(x)] = i;
        mask[size_t(y) * size_t(w) + size_t(x)] = masked;
    }
};

// A picture drawn from `f(x, y)`: an index, or kScreen / kInverse.
constexpr int kScreen = -1, kInverse = -2;
// Calls f row by row from the top, left to right, so an f that draws random numbers gives the same
// picture on each run. The two ink constants are negative and so cannot collide with an index.
template <typename F>
Pic draw(int32_t w, int32_t h, int bits, std::vector<ColorValue> table, F f) {
    Pic p(w, h, bits, std::move(table));
    // Inverse pixels get the last entry, so the table must end in white and have at most 256
    // entries for the cast to hold.
    const uint8_t white = uint8_t(p.table.size() - 1);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int v = f(x, y);
            if (v == kScreen)
                p.set(x, y, 0, true);
            else if (v == kInverse)
                p.set(x, y, white, true);
            else
                p.set(x, y, uint8_t(v));
        }
    return p;
}

// The state a test needs for making formats and reading files. The tests that loop over unrelated
// cases build a new one per case, so that no format is left over from the case before.
struct Env {
    Workspace ws;
    PaletteState pal;
    InkState inks;
    Notices notices;
    Env() { pal.defaultPaletteLoaded = true; }

    // Goes the way of a real import: the picture becomes a packed DIB, and makeFormatFromDib()
    // makes the format from it in ws. The result is the workspace's current format, owned by the
    // workspace, so the Env must outlive the reference.
    ImageFormat& add(const Pic& p) {
        DibPixels px;
        px.width = p.w;
        px.height = p.h;
        px.bitCount = p.bits;
        px.palette = p.table;
        px.mask = p.mask;
        // Masked pixels keep their colour as well, because black or white under the mask is what
        // tells Screen from Inverse.
        for (uint8_t i : p.index) px.pixels.push_back(p.table[i] | 0xFF000000u);
        std::vector<uint8_t> dib;
        // EXPECT and not ASSERT: gtest's ASSERT macros return from the function without a value,
        // which a function returning a reference does not allow.
        EXPECT_TRUE(buildPackedDib(px, dib));
        EXPECT_EQ(makeFormatFromDib(ws, pal, notices, dib.data(), dib.size()), DibResult::Made);
        return *ws.current();
    }
    // The result brings its own workspace; ws and pal only serve as input, which lets one Env read
    // several files in a row.
    GifReadResult read(const std::vector<uint8_t>& file) const {
        return readGifFile(file.data(), file.size(), ws, pal);
    }
};

// What a pixel shows: its colour, or kClear where it is masked.
constexpr uint32_t kClear = 0xFF000000u;
// Compares colours and not indices, so a file may come back with another table layout and still
// match. kClear has its top byte set and thus differs from black, which is 0. Screen and Inverse
// pixels both show as kClear.
std::vector<uint32_t> shown(const ImageFormat& rec) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < rec.height; ++y)
        for (int32_t x = 0; x < rec.width; ++x)
            out.push_back(rec.maskBit(x, y) ? kClear : rec.tableColor(rec.indexAt(x, y)));
    return out;
}
// What the saved file should show of a picture: Inverse as `inverse`'s
// colour, Screen as clear (or as `screen`'s colour when given).
std::vector<uint32_t> savedView(const Pic& p, int inverse, int screen = -1) {
    // Works from the Pic alone, so an error shared by the writer and the reader does not hide
    // itself. A masked pixel with the last index is Inverse, any other masked one is Screen.
    std::vector<uint32_t> out;
    for (size_t i = 0; i < p.index.size(); ++i) {
        if (!p.mask[i])
            out.push_back(p.table[p.index[i]]);
        else if (p.index[i] == p.table.size() - 1)
            out.push_back(p.table[size_t(inverse)]);
        else
            out.push_back(screen >= 0 ? p.table[size_t(screen)] : kClear);
    }
    return out;
}

// Turns bytes into text so that a failed comparison prints two readable dumps.
std::string hex(const std::vector<uint8_t>& b) {
    std::string s;
    // Two digits, a space and the closing zero fill the four bytes exactly.
    char t[4];
    for (uint8_t v : b) {
        std::snprintf(t, sizeof t, "%02X ", v);
        s += t;
    }
    return s;
}

// A GIF file put together block by block.
struct GifBytes {
    // The methods append to b and return the object, so a file reads as a chain of its blocks in
    // order. Nothing checks that order, which lets the tests build broken files too.
    std::vector<uint8_t> b;
    // Takes ints so that characters, numbers and computed values can stand in one list; what goes
    // in is the low byte of each.
    GifBytes& bytes(std::initializer_list<int> v) {
        for (int x : v) b.push_back(uint8_t(x));
        return *this;
    }
    // Low byte first, as GIF stores its numbers: 300 becomes 0x2C 0x01.
    GifBytes& u16(int v) { return bytes({v & 0xFF, (v >> 8) & 0xFF}); }
    GifBytes& header() { return bytes({'G', 'I', 'F', '8', '9', 'a'}); }
    // The screen with a global table of 2^(bits) colours (0: no table):
    // `table`, or black, distinct colours and white.
    GifBytes& screen(int w, int h, int bits, int background = 0, std::vector<ColorValue> table = {}) {
        // The packed byte has 0x80 for a global table, bits - 1 as the colour resolution in bits 4
        // to 6, and bits - 1 again as the table size. For 4 bits that is 0x80 | 0x30 | 3 = 0xB3,
        // the byte in the golden file; without a table it is 0.
        u16(w).u16(h).bytes({bits ? 0x80 | ((bits - 1) << 4) | (bits - 1) : 0, background, 0});
        // A table passed in must have exactly 2^bits entries, because its entries are written as
        // they are while the packed byte promises that number.
        if (bits && table.empty()) table = screenColors(bits);
        // A ColorValue has red in its low byte, so going from the low byte up gives the red,
        // green, blue order of a GIF table.
        for (ColorValue c : table) bytes({int(c & 0xFF), int((c >> 8) & 0xFF), int(c >> 16)});
        return *this;
    }
    // Public and static so that tests can work out expected colours from the table screen() writes
    // by default.
    static std::vector<ColorValue> screenColors(int bits) {
        std::vector<ColorValue> t(size_t(1) << bits);
        // Red equals the index, which keeps the entries different, and the fixed green of 50 keeps
        // them from being black or white. For 4 bits entry 2 is rgb(2, 50, 199).
        for (size_t i = 1; i < t.size(); ++i) t[i] = rgb(uint8_t(i), 50, uint8_t(200 - i / 2));
        t.back() = 0xFFFFFF;
        return t;
    }
    // Splits with the function under test; its splitting is checked on its own in the sub-block
    // test below.
    GifBytes& subBlocks(const std::vector<uint8_t>& data) {
        appendGifSubBlocks(data.data(), data.size(), b);
        return *this;
    }
    // Writes the blocks exactly as given, so a test decides where they end. A block can have at
    // most 255 bytes, and an empty one would read as the terminator.
    GifBytes& extension(int label, const std::vector<std::vector<uint8_t>>& blocks) {
        bytes({0x21, label});
        for (const auto& sb : blocks) {
            b.push_back(uint8_t(sb.size()));
            b.insert(b.end(), sb.begin(), sb.end());
        }
        return bytes({0});
    }
    // The four bytes are the flags, a delay of two zero bytes and the transparent index. Bit 0 of
    // the flags says whether that index counts.
    GifBytes& control(int flags, int index) { return extension(0xF9, {{uint8_t(flags), 0, 0, uint8_t(index)}}); }
    // In `packed` 0x80 announces a local table, which is not written here, and 0x40 means
    // interlaced. `m` is the code size, so the pixels must be below 2^m. They are encoded in the
    // order given: for an interlaced image the caller must sort the rows first. Their number may
    // differ from w x h, which one test below uses.
    GifBytes& image(int left, int top, int w, int h, int packed, int m, const std::vector<uint8_t>& px) {
        bytes({0x2C}).u16(left).u16(top).u16(w).u16(h).bytes({packed, m});
        std::vector<uint8_t> codes;
        EXPECT_TRUE(lzwEncode(px.data(), px.size(), m, codes));
        return subBlocks(codes);
    }
    GifBytes& trailer() { return bytes({0x3B}); }
};

// w x h pixels of f(x, y).
template <typename F>
std::vector<uint8_t> pixelsOf(int w, int h, F f) {
    // Rows run from the top down; an interlaced file needs them sorted afterwards.
    std::vector<uint8_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px.push_back(uint8_t(f(x, y)));
    return px;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

// An 8 x 8 16-colour image: the top row transparent, the rest of indices 1-4.
Pic goldenPicture() {
    // The formula gives 1 to 4, as x = 2, y = 1 gives (1 + 1) % 4 + 1 = 3. No opaque pixel has
    // index 0, so that is the lowest free index and becomes the transparent one.
    return draw(8, 8, 4, sixteen(), [](int x, int y) { return y == 0 ? kScreen : (x / 2 + y) % 4 + 1; });
}

// Both files share all bytes up to the image's packed byte; from there on the interlaced one
// differs in its flag and in its codes.
TEST(GifWrite, PlainAndInterlacedFilesByteForByte) {
    // 0xB3 announces a global table of 16 colours. After the 48 table bytes comes the control
    // extension, whose 1 switches transparency on, and then the image descriptor up to its height.
    const std::vector<uint8_t> start = {'G',  'I',  'F',  '8',  '7',  'a',  8,    0,    8,    0,    0xB3, 15,
                                        0,  // header, screen: background Color B (15)
                                        0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x80, 0x00, 0x80, 0x80, 0x00,
                                        0x00, 0x00, 0x80, 0x80, 0x00, 0x80, 0x00, 0x80, 0x80, 0xC0, 0xC0, 0xC0,
                                        0x80, 0x80, 0x80, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0x00,
                                        0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                        0x21, 0xF9, 4,    1,    0,    0,    0,    0,  // transparent index 0
                                        0x2C, 0,    0,    0,    0,    8,    0,    8,    0};
    struct Case {
        bool interlaced;
        // 0x43 is 0x03 with the interlace bit 0x40. The other row order gives LZW other repeats to
        // find, so the sub-block has 24 bytes (0x18) in place of 25 (0x19).
        std::vector<uint8_t> image;  // packed byte, code size, sub-blocks, terminator, trailer
    };
    const Case cases[] = {
        {false, {0x03, 4,    0x19, 0x10, 0xC8, 0x29, 0x85, 0x18, 0x83, 0x90, 0x10, 0xB0, 0xE6, 0xD6, 0x17,
                 0x58, 0x18, 0x78, 0x65, 0x04, 0x89, 0x72, 0xDE, 0x36, 0x0A, 0xA2, 0x1A, 0x01, 0x00, 0x3B}},
        {true, {0x43, 4,    0x18, 0x10, 0xC8, 0x29, 0x43, 0x10, 0x62, 0x0C, 0x42, 0x34, 0xB7, 0x98, 0x47,
                0x80, 0x58, 0xB6, 0x8D, 0xC1, 0x77, 0x99, 0xE1, 0x69, 0xA9, 0x6D, 0x04, 0x00, 0x3B}},
    };
    Env env;
    const ImageFormat& rec = env.add(goldenPicture());
    const GifSavePlan plan = planGifSave(rec, 0);
    // The expected bytes name index 0 as transparent, so with any other plan the comparison below
    // would say little.
    ASSERT_EQ(plan.transparentIndex, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interlaced ? "interlaced" : "plain");
        std::vector<uint8_t> out;
        // 9 as Color A leaves no trace, because the picture has no Inverse pixels; 15 as Color B
        // is the background byte of the screen.
        ASSERT_TRUE(writeGifImage(rec, plan, 9, 15, c.interlaced, out));
        std::vector<uint8_t> want = start;
        want.insert(want.end(), c.image.begin(), c.image.end());
        EXPECT_EQ(hex(out), hex(want));
    }
}

// Blocks take 255 bytes as long as more data allows it, but a rest of exactly 314 gives 254 and
// then 60. The rule looks at the rest and not at the whole: 569 bytes give 255 first, and the 314
// left are split 254 and 60.
TEST(GifWrite, SubBlocksOf255ButA314ByteRestIsSplit254And60) {
    struct Case {
        size_t n;
        std::vector<size_t> blocks;
    };
    // The neighbours 313 and 315 show that 314 alone is special. 255 and 765 come out even, with
    // no empty block before the terminator, and no data at all gives the terminator alone.
    const Case cases[] = {
        {0, {}},          {1, {1}},         {255, {255}},          {256, {255, 1}},        {313, {255, 58}},
        {314, {254, 60}}, {315, {255, 60}}, {569, {255, 254, 60}}, {765, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        std::vector<uint8_t> data(c.n);
        // 31 is odd, so any 256 bytes in a row are all different, and a byte lost or repeated
        // where two blocks meet shows up.
        for (size_t i = 0; i < c.n; ++i) data[i] = uint8_t(i * 31 + 7);
        std::vector<uint8_t> out;
        appendGifSubBlocks(data.data(), data.size(), out);
        std::vector<uint8_t> want;
        size_t at = 0;
        for (size_t len : c.blocks) {
            want.push_back(uint8_t(len));
            want.insert(want.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + len));
            at += len;
        }
        want.push_back(0);
        EXPECT_EQ(out, want);
    }
}

// An image whose code stream is 314 bytes (found by trying noise of many
// sizes) is written with the split, and reads back.
TEST(GifWrite, AnImageOf314CodeBytes) {
    // The standard fixes the numbers mt19937 gives for a seed. Taking them modulo 16, without a
    // library distribution, keeps the picture the same on all platforms.
    std::mt19937 rng(2221);
    const Pic p = draw(22, 21, 4, sixteen(), [&](int, int) { return int(rng() % 16); });
    std::vector<uint8_t> codes;
    ASSERT_TRUE(lzwEncode(p.index.data(), p.index.size(), 4, codes));
    // Guards the premise: if the encoder's output changed in length, the offsets below would test
    // nothing, and another seed or size would have to be found.
    ASSERT_EQ(codes.size(), 314u);
    Env env;
    const ImageFormat& rec = env.add(p);
    std::vector<uint8_t> out;
    ASSERT_TRUE(writeGifImage(rec, planGifSave(rec, 0), 0, 15, false, out));
    // Header and screen take 13 bytes, the table 48, the image descriptor 10 and the code size 1,
    // which makes 72. There are no transparent pixels, hence no control extension to count.
    const size_t at = 13 + 48 + 10 + 1;  // the first sub-block
    // 72, then a length byte with 254 bytes, another with 60, the terminator and the trailer: 390
    // in all.
    ASSERT_EQ(out.size(), at + 1 + 254 + 1 + 60 + 1 + 1);
    EXPECT_EQ(out[at], 254);
    EXPECT_TRUE(std::equal(codes.begin(), codes.begin() + 254, out.begin() + std::ptrdiff_t(at + 1)));
    EXPECT_EQ(out[at + 255], 60);
    // The terminator follows both blocks: 1 + 254 + 1 + 60 = 316.
    EXPECT_EQ(out[at + 316], 0);
    const GifReadResult r = env.read(out);
    ASSERT_EQ(r.status, GifReadStatus::Read);
    EXPECT_EQ(shown(*r.workspace.current()), shown(rec));
}

// An interlaced image stores rows 0, 8, 16 and so on, then 4, 12, then 2, 6, 10, and last the odd
// ones. Height 10 gives 0 8, then 4, then 2 6, then 1 3 5 7 9. In low images some passes have no
// row and are skipped.
TEST(GifWrite, InterlacedRowOrder) {
    struct Case {
        int32_t height;
        std::vector<int32_t> rows;
    };
    const Case cases[] = {
        {1, {0}},
        {2, {0, 1}},
        {5, {0, 4, 2, 1, 3}},
        {10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}},
        {17, {0, 8, 16, 4, 12, 2, 6, 10, 14, 1, 3, 5, 7, 9, 11, 13, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        for (int32_t k = 0; k < c.height; ++k) {
            EXPECT_EQ(gifRowAt(k, c.height, true), c.rows[size_t(k)]);
            // The two functions must undo each other: for height 10 row 6 comes at place 4, and
            // place 4 holds row 6.
            EXPECT_EQ(gifSequenceOfRow(c.rows[size_t(k)], c.height, true), k);
            EXPECT_EQ(gifRowAt(k, c.height, false), k);
        }
    }
}

TEST(GifWrite, OnlySixteenAndTwoHundredFiftySixColourImages) {
    Env env;
    const ImageFormat& mono = env.add(draw(8, 8, 1, {0, 0xFFFFFF}, [](int x, int) { return x % 2; }));
    const GifSavePlan plan = planGifSave(mono, 0);
    EXPECT_FALSE(plan.writable);
    EXPECT_TRUE(plan.questions.empty());
    // Filled beforehand, so the test sees that a refused write empties the output and does not
    // just leave it alone.
    std::vector<uint8_t> out = {1};
    EXPECT_FALSE(writeGifImage(mono, plan, 0, 1, false, out));
    EXPECT_TRUE(out.empty());

    // The second refusal is a TrueColor format, which has no table of 16 or 256 colours to write.
    env.ws.setCurrentKey({16, 16, TrueColor});
    ASSERT_TRUE(makeFormat(env.ws, env.pal, env.notices));
    EXPECT_FALSE(planGifSave(*env.ws.current(), 0).writable);
    EXPECT_FALSE(writeGifImage(*env.ws.current(), plan, 0, 1, false, out));
}

// ---------------------------------------------------------------------------
// The save plan
// ---------------------------------------------------------------------------

TEST(GifSavePlan, InksAndFreeIndices) {
    // planGifSave() looks at which indices the opaque pixels use and which inks occur. The
    // transparent index is the lowest free one, or -1 when none is needed or none is left.
    struct Case {
        const char* name;
        Pic pic;
        int32_t colorA;
        bool inverse, transparent;
        int32_t transparentIndex;
        Notices questions;
    };
    // Both questions can come up for one image; the one about Inverse pixels then stands first.
    const Notice ask36{kStringGifInverseAsColorA, NoticeKind::Information, 0};
    const Notice ask37{kStringGifNoFreeIndex, NoticeKind::Information, 0};
    // Leaves 13, 14 and 15 free in a table of 16. Taking one column or one row away for an ink
    // still leaves all of 0 to 12 in use, so 13 is the lowest free index.
    auto cells = [](int x, int y) { return (x + 3 * y) % 13; };  // indices 0-12
    // The cases around Color A differ in whether Inverse pixels exist. With indices 0 to 4 in use
    // and Color A at 5, the transparent index is 6 if Inverse pixels claim 5, and 5 itself if
    // there are none.
    const Case cases[] = {
        {"opaque only", draw(32, 32, 4, sixteen(), cells), 0, false, false, -1, {}},
        {"transparent, indices 0-12 in use",
         draw(32, 32, 4, sixteen(), [&](int x, int y) { return x == 5 ? kScreen : cells(x, y); }),
         0,
         false,
         true,
         13,
         {}},
        {"Inverse only",
         draw(32, 32, 4, sixteen(), [&](int x, int y) { return y == 2 ? kInverse : cells(x, y); }),
         3,
         true,
         false,
         -1,
         {ask36}},
        // Inverse pixels are written as Color A, so its index is not free.
        {"Inverse and transparent, Color A the lowest free index",
         draw(16, 16, 4, sixteen(), [](int x, int) { return x == 0   ? kInverse
                                                            : x == 1 ? kScreen
                                                                     : x % 5; }),
         5,
         true,
         true,
         6,
         {ask36}},
        {"transparent and Color A free, no Inverse",
         draw(16, 16, 4, sixteen(), [](int x, int) { return x == 1 ? kScreen : x % 5; }),
         5,
         false,
         true,
         5,
         {}},
        {"every index in use",
         draw(32, 32, 8, distinct256(),
              [](int x, int y) { return y == 31 && x < 4 ? kScreen : (x + 32 * y) % 256; }),
         0,
         false,
         true,
         -1,
         {ask37}},
        {"every index but Color A's, and Inverse pixels",
         draw(32, 32, 8, distinct256(),
              [](int x, int y) {
                  // Index 77 is swapped for 78, so no opaque pixel has it. The four ink pixels in
                  // the last row cost no index, since the same ones occur in higher rows. 77 would
                  // be free, but the Inverse pixels are written with it, and so nothing is left
                  // for the transparent ones.
                  return y == 31 && x < 4           ? (x % 2 ? kScreen : kInverse)
                         : (x + 32 * y) % 256 == 77 ? 78
                                                    : (x + 32 * y) % 256;
              }),
         77,
         true,
         true,
         -1,
         {ask36, ask37}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Env env;
        const GifSavePlan plan = planGifSave(env.add(c.pic), c.colorA);
        EXPECT_TRUE(plan.writable);
        EXPECT_EQ(plan.hasInverse, c.inverse);
        EXPECT_EQ(plan.hasTransparent, c.transparent);
        EXPECT_EQ(plan.transparentIndex, c.transparentIndex);
        EXPECT_EQ(plan.questions, c.questions);
    }
}

// ---------------------------------------------------------------------------
// Written and read back
// ---------------------------------------------------------------------------

struct Saved {
    // Keeps all stages of one save, so a test can check the plan, the bytes and the picture read
    // back.
    GifSavePlan plan;
    std::vector<uint8_t> file;
    GifReadResult back;
};
// Hands the same Color A to the plan and to the writer. They must agree: the plan keeps that index
// from becoming the transparent one, and the writer gives it to the Inverse pixels.
Saved saveAndRead(Env& env, const ImageFormat& rec, int32_t colorA, int32_t colorB, bool interlaced) {
    Saved s;
    s.plan = planGifSave(rec, colorA);
    EXPECT_TRUE(writeGifImage(rec, s.plan, colorA, colorB, interlaced, s.file));
    s.back = env.read(s.file);
    EXPECT_EQ(s.back.status, GifReadStatus::Read);
    EXPECT_TRUE(s.back.notices.empty());
    return s;
}
bool hasControlExtension(const std::vector<uint8_t>& file, size_t tableEntries) {
    // The first byte after header, screen and global table, which is where the writer puts the
    // extension if there is one. The size is checked first, so a short file gives false.
    const size_t at = 13 + 3 * tableEntries;
    return file.size() > at + 1 && file[at] == 0x21 && file[at + 1] == 0xF9;
}

TEST(GifRoundTrip, SixteenColoursWithTransparentPixelsGetTheFirstFreeIndex) {
    Env env;
    const Pic p =
        draw(32, 32, 4, sixteen(), [](int x, int y) { return (x * y) % 7 == 3 ? kScreen : (x + 3 * y) % 13; });
    const Saved s = saveAndRead(env, env.add(p), 0, 15, false);
    EXPECT_EQ(s.plan.transparentIndex, 13);
    ASSERT_TRUE(hasControlExtension(s.file, 16));
    // Counted from the end of the table, the index follows 0x21, 0xF9, the length, the flags and
    // two delay bytes, which puts it at offset 6.
    EXPECT_EQ(s.file[13 + 48 + 6], 13);
    EXPECT_EQ(shown(*s.back.workspace.current()), savedView(p, 0));
}

// Each index occurs in four rows and the diagonal takes at most one of them, so all 256 stay in
// use and the file cannot hold transparency.
TEST(GifRoundTrip, WithEveryIndexInUseTransparentPixelsBecomeColorB) {
    Env env;
    const Pic p =
        draw(32, 32, 8, distinct256(), [](int x, int y) { return x == y ? kScreen : (x + 32 * y) % 256; });
    const Saved s = saveAndRead(env, env.add(p), 0, 200, false);
    EXPECT_EQ(s.plan.questions, (Notices{{kStringGifNoFreeIndex, NoticeKind::Information, 0}}));
    EXPECT_FALSE(hasControlExtension(s.file, 256));
    // Six header bytes, width, height and the packed byte come before it. Color B serves both as
    // this background and as the index of the pixels that were transparent.
    EXPECT_EQ(s.file[11], 200);  // the background
    EXPECT_EQ(shown(*s.back.workspace.current()), savedView(p, 0, 200));
}

// Inverse pixels are written as Color A, and its index is never the
// transparent one: they read back opaque.
TEST(GifRoundTrip, InversePixelsBecomeColorA) {
    // Opaque pixels use 0 to 4 and Color A is 5, so the lowest index left for the transparent
    // pixels is 6.
    Env env;
    const Pic p = draw(16, 16, 4, sixteen(), [](int x, int y) {
        return (x + y) % 5 == 0 ? kInverse : (x + y) % 5 == 1 ? kScreen : x % 5;
    });
    const Saved s = saveAndRead(env, env.add(p), 5, 15, true);
    EXPECT_EQ(s.plan.questions, (Notices{{kStringGifInverseAsColorA, NoticeKind::Information, 0}}));
    EXPECT_EQ(s.plan.transparentIndex, 6);
    EXPECT_EQ(shown(*s.back.workspace.current()), savedView(p, 5));
}

// 4096 pixels of 256 colours fill the code table: the clear code comes
// mid-stream and every pixel reads back, plain or interlaced alike.
TEST(GifRoundTrip, PlainAndInterlacedReadBackIdentically) {
    std::mt19937 rng(11);
    Env env;
    // Index 255 stays free for the transparent pixels.
    const Pic p = draw(64, 64, 8, distinct256(), [&](int, int) {
        // A 255 drawn at random becomes a Screen pixel, so no opaque pixel has that index.
        const int v = int(rng() % 256);
        return v == 255 ? kScreen : v;
    });
    const ImageFormat& rec = env.add(p);
    const Saved plain = saveAndRead(env, rec, 0, 255, false);
    const Saved interlaced = saveAndRead(env, rec, 0, 255, true);
    // Makes sure that the interlace flag changed the file at all; without this, a writer ignoring
    // it would pass the next check.
    EXPECT_NE(plain.file, interlaced.file);
    EXPECT_EQ(shown(*plain.back.workspace.current()), shown(*interlaced.back.workspace.current()));
    // Two equally wrong pictures would pass the check above, so one of them is also compared with
    // the source.
    EXPECT_EQ(shown(*plain.back.workspace.current()), savedView(p, 0));
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

TEST(GifRead, RefusalsAndTheirNotices) {
    // A damaged file gives one notice. An incompatible one gives two, the special reason first and
    // the general read error after it.
    const Notices damaged = {{kStringGifReadError, NoticeKind::Exclamation, 0}};
    const Notices incompatible = {{kStringGifIncompatible, NoticeKind::Exclamation, 0},
                                  {kStringGifReadError, NoticeKind::Exclamation, 0}};
    const std::vector<uint8_t> px = pixelsOf(8, 8, [](int x, int y) { return (x + y) % 16; });
    // Header, screen and table take 61 bytes. Being a lambda, it gives each case a fresh builder
    // to append to.
    auto valid = [&] { return GifBytes().header().screen(8, 8, 4); };
    // Takes the builder by value and returns its first n bytes. n must not exceed the length,
    // since resize() would then add zeros where the case wants the file to end.
    auto cut = [](GifBytes g, size_t n) {
        g.b.resize(n);
        return g.b;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        // The decoder's status names the exact cause, while the status of the read only parts
        // damaged files from incompatible ones.
        GifDecodeStatus decoded;
        GifReadStatus status;
    };
    // The cuts count from 61: +6 ends inside the image descriptor, +10 right after it, and +4 more
    // takes in the code size, a length byte and two of the bytes it promises. Codes of code size 4
    // start 5 bits wide and are packed from the low bits up: 0x30 0x4C is 0x4C30, whose lowest 5
    // bits are 16, the next 5 are 1 and the next 5 are 19.
    const Case cases[] = {
        {"empty", {}, GifDecodeStatus::NotGif, GifReadStatus::Damaged},
        {"not GIF", GifBytes().bytes({'G', 'I', 'X', '8', '9', 'a'}).screen(8, 8, 4).b, GifDecodeStatus::NotGif,
         GifReadStatus::Damaged},
        {"header only", cut(valid(), 6), GifDecodeStatus::Truncated, GifReadStatus::Damaged},
        {"screen cut short", cut(valid(), 12), GifDecodeStatus::Truncated, GifReadStatus::Damaged},
        {"65 pixels wide", GifBytes().header().screen(65, 8, 4).image(0, 0, 8, 8, 0, 4, px).trailer().b,
         GifDecodeStatus::SizeRefused, GifReadStatus::Incompatible},
        {"65 x 65", GifBytes().header().screen(65, 65, 4).image(0, 0, 8, 8, 0, 4, px).trailer().b,
         GifDecodeStatus::SizeRefused, GifReadStatus::Incompatible},
        {"7 pixels high",
         GifBytes().header().screen(8, 7, 4).image(0, 0, 8, 7, 0, 4, std::vector<uint8_t>(56)).trailer().b,
         GifDecodeStatus::SizeRefused, GifReadStatus::Incompatible},
        {"no global table", GifBytes().header().screen(8, 8, 0).image(0, 0, 8, 8, 0, 4, px).trailer().b,
         GifDecodeStatus::NoGlobalTable, GifReadStatus::Incompatible},
        {"a local table", valid().image(0, 0, 8, 8, 0x83, 4, px).trailer().b, GifDecodeStatus::LocalTable,
         GifReadStatus::Incompatible},
        {"global table cut short", cut(valid(), 40), GifDecodeStatus::Truncated, GifReadStatus::Damaged},
        {"nothing after the table", valid().b, GifDecodeStatus::Truncated, GifReadStatus::Damaged},
        {"the trailer before an image", valid().trailer().b, GifDecodeStatus::NoImage, GifReadStatus::Damaged},
        {"an extension past the end", valid().bytes({0x21, 0xFE, 16, 'a', 'b', 'c'}).b, GifDecodeStatus::Truncated,
         GifReadStatus::Damaged},
        {"an extension without its terminator", valid().bytes({0x21, 0xFE, 3, 'a', 'b', 'c'}).b,
         GifDecodeStatus::Truncated, GifReadStatus::Damaged},
        {"an unknown block never ended", valid().bytes({0x99, 1, 2, 3}).b, GifDecodeStatus::Truncated,
         GifReadStatus::Damaged},
        {"image descriptor cut short", cut(valid().image(0, 0, 8, 8, 0, 4, px), 13 + 48 + 6),
         GifDecodeStatus::Truncated, GifReadStatus::Damaged},
        {"no code size", cut(valid().image(0, 0, 8, 8, 0, 4, px), 13 + 48 + 10), GifDecodeStatus::Truncated,
         GifReadStatus::Damaged},
        {"a sub-block past the end", cut(valid().image(0, 0, 8, 8, 0, 4, px), 13 + 48 + 10 + 4),
         GifDecodeStatus::Truncated, GifReadStatus::Damaged},
        {"code size 1", valid().bytes({0x2C, 0, 0, 0, 0, 8, 0, 8, 0, 0, 1, 1, 0x0C, 0}).trailer().b,
         GifDecodeStatus::BadCodeSize, GifReadStatus::Damaged},
        {"code size 9", valid().bytes({0x2C, 0, 0, 0, 0, 8, 0, 8, 0, 0, 9, 1, 0x00, 0}).trailer().b,
         GifDecodeStatus::BadCodeSize, GifReadStatus::Damaged},
        // clear (16), 1, then 19 while 18 is the next free code
        {"a code above the next free one",
         valid().bytes({0x2C, 0, 0, 0, 0, 8, 0, 8, 0, 0, 4, 2, 0x30, 0x4C, 0}).trailer().b,
         GifDecodeStatus::BadCode, GifReadStatus::Damaged},
        // clear, and the file ends with three bits of the next code
        {"codes end before the image", valid().bytes({0x2C, 0, 0, 0, 0, 8, 0, 8, 0, 0, 4, 1, 0x30}).b,
         GifDecodeStatus::ShortImage, GifReadStatus::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Env env;
        const GifReadResult r = env.read(c.file);
        EXPECT_EQ(r.decodeStatus, c.decoded);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.notices, c.status == GifReadStatus::Incompatible ? incompatible : damaged);
        // A refused file leaves no half-made format behind.
        EXPECT_TRUE(r.workspace.formats.empty());
    }
}

// What a screen of `w` x `h` shows when the image `px` (iw x ih) lies at
// (left, top) and the rest is `outside` (kClear or a colour).
std::vector<uint32_t> placed(int w, int h, const std::vector<ColorValue>& table, int left, int top, int iw, int ih,
                             const std::vector<uint8_t>& px, uint32_t outside, int transparent = -1) {
    // A second, simple model of the reader's placing. It walks over the screen and not over the
    // image, so parts of the image beyond an edge drop out by themselves.
    std::vector<uint32_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= left && x < left + iw && y >= top && y < top + ih;
            // -1 stands for a pixel the image does not cover. It is tested before the transparent
            // index, so the default of -1 for `transparent`, meaning none, never matches a pixel.
            const int v = inside ? px[size_t(y - top) * size_t(iw) + size_t(x - left)] : -1;
            out.push_back(v < 0 ? outside : v == transparent ? kClear : table[size_t(v)]);
        }
    return out;
}

// Blocks that are not the image are skipped, whatever their bytes; only the
// first image counts.
TEST(GifRead, ExtensionsStrayBytesAndLaterImagesAreSkipped) {
    const std::vector<ColorValue> table = GifBytes::screenColors(4);
    const std::vector<uint8_t> px = pixelsOf(8, 8, [](int x, int y) { return (x + 2 * y) % 16; });
    auto start = [] { return GifBytes().header().screen(8, 8, 4); };
    // The image covers the whole screen here, so the 0 given for the outside is never used.
    const std::vector<uint32_t> opaque = placed(8, 8, table, 0, 0, 8, 8, px, 0);
    const std::vector<uint32_t> clearThree = placed(8, 8, table, 0, 0, 8, 8, px, 0, 3);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        // Points to one of the two pictures above, which live until the end of the test.
        const std::vector<uint32_t>* want;
    };
    // Of several control extensions the last before the image decides, in both directions; the
    // flags value 5 also has bit 0 set. The second image promises a local table, which would be
    // refused in a first image, but reading ends before it matters.
    const Case cases[] = {
        {"plain", start().image(0, 0, 8, 8, 0, 4, px).trailer().b, &opaque},
        {"a comment holding zero bytes",
         start().extension(0xFE, {{'h', 'i', 0, '!'}, {0, 0, 0}}).image(0, 0, 8, 8, 0, 4, px).trailer().b, &opaque},
        {"a loop extension",
         start().extension(0xFF, {{'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'}, {1, 0, 0}})
             .image(0, 0, 8, 8, 0, 4, px).trailer().b,
         &opaque},
        {"plain text", start().extension(0x01, {std::vector<uint8_t>(12, 0), {'a', 'b'}}).image(0, 0, 8, 8, 0, 4, px).trailer().b,
         &opaque},
        {"stray zeros", start().bytes({0, 0}).image(0, 0, 8, 8, 0, 4, px).trailer().b, &opaque},
        {"an unknown block up to its zero", start().bytes({0x99, 1, 2, 0}).image(0, 0, 8, 8, 0, 4, px).trailer().b, &opaque},
        {"transparent index 3", start().control(1, 3).image(0, 0, 8, 8, 0, 4, px).trailer().b, &clearThree},
        {"a later control extension without the flag",
         start().control(1, 3).control(0, 3).image(0, 0, 8, 8, 0, 4, px).trailer().b, &opaque},
        {"the flag in a second extension", start().control(0, 5).control(5, 3).image(0, 0, 8, 8, 0, 4, px).trailer().b,
         &clearThree},
        {"a broken second image", start().image(0, 0, 8, 8, 0, 4, px).bytes({0x2C, 0, 0, 0, 0, 8, 0, 8, 0, 0x87, 1}).b,
         &opaque},
        {"no terminator and no trailer", [&] {
             // Without a trailer the last byte is the zero that ends the sub-blocks. All pixels
             // are decoded before it would be read, so dropping it does no harm.
             GifBytes g = start().image(0, 0, 8, 8, 0, 4, px);
             g.b.pop_back();
             return g.b;
         }(),
         &opaque},
        {"a code size above the table's", start().image(0, 0, 8, 8, 0, 8, px).trailer().b, &opaque},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Env env;
        const GifReadResult r = env.read(c.file);
        ASSERT_EQ(r.status, GifReadStatus::Read);
        EXPECT_TRUE(r.notices.empty());
        EXPECT_EQ(shown(*r.workspace.current()), *c.want);
    }
}

// The image lies at its left and top, cut at the screen's edges; the rest
// of the screen is the transparent index when there is one, else the
// background.
TEST(GifRead, TheImageRectangleIsPlacedAndClipped) {
    const std::vector<ColorValue> table = GifBytes::screenColors(4);
    // The pixels are 1 to 5, never the background 7 or the transparent 9, so uncovered places
    // cannot pass for image pixels.
    const std::vector<uint8_t> px = pixelsOf(8, 6, [](int x, int y) { return (x + 2 * y) % 5 + 1; });
    struct Case {
        const char* name;
        int left, top;
        bool interlaced, transparent;
    };
    // At left 10 and top 8 the image would reach to 18 x 14 on a screen of 16 x 12, so two columns
    // and two rows are cut. At left 16 it lies just past the edge, and the whole screen stays
    // uncovered.
    const Case cases[] = {
        {"inside", 3, 2, false, false},
        {"past the right and bottom edges", 10, 8, false, false},
        {"interlaced, past the bottom edge", 1, 9, true, false},
        {"uncovered pixels transparent", 4, 4, true, true},
        {"off the screen", 16, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifBytes g = GifBytes().header().screen(16, 12, 4, 7);
        if (c.transparent) g.control(1, 9);
        std::vector<uint8_t> order(px.size());
        // Puts the rows in file order, which for six interlaced rows is 0, 4, 2, 1, 3, 5. At top 9
        // only rows 0 to 2 fit on the screen, so the rows to drop lie between those to keep, and
        // the reader cannot stop at the first one that falls outside.
        for (int k = 0; k < 6; ++k)
            std::copy_n(px.begin() + gifRowAt(k, 6, c.interlaced) * 8, 8, order.begin() + k * 8);
        g.image(c.left, c.top, 8, 6, c.interlaced ? 0x40 : 0, 4, order).trailer();
        Env env;
        const GifReadResult r = env.read(g.b);
        ASSERT_EQ(r.status, GifReadStatus::Read);
        EXPECT_EQ(shown(*r.workspace.current()),
                  placed(16, 12, table, c.left, c.top, 8, 6, px, c.transparent ? kClear : table[7]));
    }
}

// Memory follows the screen: an image that claims 65535 x 65535 pixels
// needs only those the screen shows.
TEST(GifRead, TheSizeAnImageClaimsIsNotAllocated) {
    // Seven full rows of 65535 and 8 pixels of the eighth, 458753 in all, reach just as far as the
    // last pixel the 8 x 8 screen shows. The codes end there, far short of the claimed size, and
    // the read still succeeds.
    const std::vector<uint8_t> px(size_t(7) * 65535 + 8, 2);
    const std::vector<uint8_t> file =
        GifBytes().header().screen(8, 8, 4).image(0, 0, 65535, 65535, 0, 4, px).trailer().b;
    Env env;
    const GifReadResult r = env.read(file);
    ASSERT_EQ(r.status, GifReadStatus::Read);
    EXPECT_EQ(shown(*r.workspace.current()), std::vector<uint32_t>(64, GifBytes::screenColors(4)[2]));
}

// The last black entry is the Screen ink's, the last white one the Inverse
// ink's; without them, the first entries no opaque pixel uses become black
// and white. Transparent pixels are masked with black's index.
TEST(GifRead, BlackAndWhiteOfTheInks) {
    // Entries 0 and 255 lose their default black and white, so the pairs at 3 and 200 and at 7 and
    // 100 are the only ones. The later of each pair is expected: 200 and 100.
    std::vector<ColorValue> both = GifBytes::screenColors(8);
    both[0] = rgb(1, 2, 3);
    both[3] = both[200] = kBlack;
    both[7] = both[100] = kWhite;
    both[255] = rgb(9, 9, 9);
    std::vector<ColorValue> neither = both;
    // Replaces all four again, which leaves a table with neither black nor white.
    for (int i : {3, 7, 100, 200}) neither[size_t(i)] = rgb(uint8_t(i), 1, 1);
    // Black or white alone, in the entry of the transparent index, which no
    // opaque pixel uses: the other goes to the next free entry.
    std::vector<ColorValue> blackOnly = neither, whiteOnly = neither;
    blackOnly[3] = kBlack;
    whiteOnly[3] = kWhite;
    // Black stays at entry 0. The format has 256 entries, though, so the last black one is 255,
    // beyond the 16 of the file.
    std::vector<ColorValue> sixteenNoWhite = GifBytes::screenColors(4);
    sixteenNoWhite[15] = rgb(1, 1, 1);
    struct Case {
        const char* name;
        int bits;
        std::vector<ColorValue> table;
        int32_t screen, inverse;
    };
    // Opaque pixels use 0 to 9 without 3, so the free entries start with 3 and 10. Black is served
    // first: with neither present it gets 3 and white gets 10. White alone already holds 3, and
    // black then goes to 10.
    const Case cases[] = {
        {"two of each", 8, both, 200, 100},
        // pixels 0-9 but the transparent 3 in use
        {"neither", 8, neither, 3, 10},
        {"black alone", 8, blackOnly, 3, 10},
        {"white alone", 8, whiteOnly, 10, 3},
        // the entries past a 16-colour table are black
        {"sixteen colours without white", 4, sixteenNoWhite, 255, 3},
    };
    const std::vector<uint8_t> px = pixelsOf(8, 8, [](int x, int y) { return (x + y) % 10; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = GifBytes()
                                              .header()
                                              .screen(8, 8, c.bits, 0, c.table)
                                              .control(1, 3)
                                              .image(0, 0, 8, 8, 0, 4, px)
                                              .trailer()
                                              .b;
        Env env;
        const GifReadResult r = env.read(file);
        ASSERT_EQ(r.status, GifReadStatus::Read);
        const ImageFormat& rec = *r.workspace.current();
        EXPECT_EQ(r.palette.screenIndex, c.screen);
        EXPECT_EQ(r.palette.inverseIndex, c.inverse);
        // The indices must agree in the palette state and in the format, as both are handed out by
        // the read.
        EXPECT_EQ(rec.screenValue, c.screen);
        EXPECT_EQ(rec.inverseValue, c.inverse);
        EXPECT_EQ(rec.tableColor(uint32_t(c.screen)), kBlack);
        EXPECT_EQ(rec.tableColor(uint32_t(c.inverse)), kWhite);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const uint8_t v = px[size_t(y * 8 + x)];
                EXPECT_EQ(rec.maskBit(x, y), v == 3);
                // Opaque pixels keep the file's index; the transparent ones change from 3 to
                // black's index, which makes them Screen pixels and not Inverse ones.
                EXPECT_EQ(rec.indexAt(x, y), v == 3 ? uint32_t(c.screen) : v);
            }
    }
}

// A table in the system palette's layout is re-laid out, the pixels
// following their colours.
TEST(GifRead, ASystemPaletteIsReLaidOutWithThePixels) {
    // Puts the ten low system colours at 0 to 9 and the ten high ones at 246 to 255, which is the
    // layout the reader is to recognise.
    std::vector<ColorValue> table = GifBytes::screenColors(8);
    for (size_t i = 0; i < 10; ++i) {
        table[i] = kSystemPaletteLow[i];
        table[246 + i] = kSystemPaletteHigh[i];
    }
    const std::vector<uint8_t> px = pixelsOf(8, 8, [](int x, int y) {
        // Picks both ends of the low block (0 and 9), of the middle (10 and 245) and of the high
        // block (246 and 255), where a wrong boundary would show.
        const int v[] = {0, 5, 9, 10, 100, 245, 246, 250, 255, 7};
        return v[(x + y) % 10];
    });
    const std::vector<uint8_t> file =
        GifBytes().header().screen(8, 8, 8, 0, table).image(0, 0, 8, 8, 0, 8, px).trailer().b;
    Env env;
    const GifReadResult r = env.read(file);
    ASSERT_EQ(r.status, GifReadStatus::Read);
    const ImageFormat& rec = *r.workspace.current();
    // The colours must be the same as before the move; the two index checks below then prove that
    // a move took place.
    EXPECT_EQ(shown(rec), placed(8, 8, table, 0, 0, 8, 8, px, 0));
    EXPECT_EQ(rec.indexAt(3, 0), 20u);   // entry 10 moved to 20
    EXPECT_EQ(rec.indexAt(4, 0), 110u);  // 100 to 110
    EXPECT_EQ(rec.tableColor(uint32_t(r.palette.screenIndex)), kBlack);
    EXPECT_EQ(rec.tableColor(uint32_t(r.palette.inverseIndex)), kWhite);
}

TEST(GifRead, AGifImageWorkspaceThatIsClean) {
    const std::vector<uint8_t> file =
        GifBytes().header().screen(40, 24, 4).image(0, 0, 40, 24, 0, 4, std::vector<uint8_t>(960, 1)).trailer().b;
    Env env;
    // The limit, set in the live workspace, must be carried over into the new one, while the dirty
    // flag set next must not.
    env.ws.display.displayColorLimit = Color256;
    env.ws.isDirty = true;
    const GifReadResult r = env.read(file);
    ASSERT_EQ(r.status, GifReadStatus::Read);
    const Workspace& ws = r.workspace;
    EXPECT_EQ(ws.resourceType, ResourceType::GifImage);
    EXPECT_EQ(ws.fileType, FileType::Gif);
    EXPECT_FALSE(ws.isDirty);
    EXPECT_FALSE(ws.isUntitled);
    EXPECT_EQ(ws.display.displayColorLimit, Color256);
    ASSERT_EQ(ws.formats.size(), 1u);
    ASSERT_EQ(ws.current(), &ws.formats[0]);
    // The file's table has 16 colours, yet the format is Color256. The extra parentheses keep the
    // commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ((FormatKey{ws.formats[0].width, ws.formats[0].height, ws.formats[0].colorFormat}),
              (FormatKey{40, 24, Color256}));
    // The format still has updates pending although the workspace counts as unchanged; the two
    // flags are independent.
    EXPECT_TRUE(ws.formats[0].pendingUpdates);
    EXPECT_FALSE(ws.formats[0].isBlank);
    EXPECT_TRUE(env.ws.isDirty);  // the live workspace is only read
    EXPECT_TRUE(env.ws.formats.empty());
}

// ---------------------------------------------------------------------------
// After the save
// ---------------------------------------------------------------------------

TEST(GifSaved, OneFormatBecomesACleanGifImageAndMoreStayAsTheyWere) {
    // A GIF is written from one format. With a second one in the workspace part of it is still
    // unsaved, so the workspace must stay dirty and keep its type.
    for (const bool two : {false, true}) {
        SCOPED_TRACE(two ? "two formats" : "one format");
        Env env;
        env.add(goldenPicture()).pendingUpdates = true;
        if (two) env.add(draw(16, 16, 4, sixteen(), [](int x, int) { return x % 16; })).pendingUpdates = true;
        env.ws.isDirty = true;
        uint32_t heard = 0;
        // Set after the formats are made, so that only markGifSaved() is heard. The bits are
        // collected with |=, so it does not matter whether they come in one call or in several.
        env.ws.hooks.changed = [&](Workspace&, uint32_t changes) { heard |= changes; };
        markGifSaved(env.ws);
        EXPECT_EQ(env.ws.resourceType, two ? ResourceType::Icon : ResourceType::GifImage);
        EXPECT_EQ(env.ws.isDirty, two);
        for (const ImageFormat& rec : env.ws.formats) EXPECT_EQ(rec.pendingUpdates, two);
        // With two formats the hook must not report any change.
        EXPECT_EQ(heard, two ? 0u : (kChangedType | kChangedDirty));
        // markGifSaved() leaves this flag as it was in both cases, even where it clears the dirty
        // one.
        EXPECT_TRUE(env.ws.isUntitled);
    }
}

}  // namespace
}  // namespace easelry
