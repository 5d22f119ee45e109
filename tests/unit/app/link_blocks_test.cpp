// The linked mode's blocks: a workspace sent as an update block comes back as an icon block with the same
// pixels; the update block's bytes; and which icon blocks are refused, field by field.
#include "app/link_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "formats/icon_file.h"

namespace easelry {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds packed images, lays them out in blocks byte by byte, and runs them through
// buildUpdateBlock, readIconBlock and takeIconBlock. The round trip goes from a workspace to an
// update block, through iconBlockOfUpdate to an icon block, and by an IconBlock into a second
// workspace, where the images must match. The refusal and limit tests start from soundParts,
// change one thing, and read the result of Parts::build. Env supplies the workspace and the state
// the library functions work on, new for each test.
constexpr uint16_t kFormat = 0xC0DE;  // the clipboard format the tests use

// Fields of test blocks; at() throws for a field past the end.
uint16_t le16(const Bytes& b, size_t at) { return (void)b.at(at + 1), le::get16(b.data() + at); }
// Checking the field's last byte covers the whole field: in an 8-byte block, at = 4 passes and at
// = 5 throws.
uint32_t le32(const Bytes& b, size_t at) { return (void)b.at(at + 3), le::get32(b.data() + at); }
void put16(Bytes& b, size_t at, uint16_t v) { (void)b.at(at + 1), le::put16(b.data() + at, v); }
void put32(Bytes& b, size_t at, uint32_t v) { (void)b.at(at + 3), le::put32(b.data() + at, v); }
// The block grows first because put32 only overwrites bytes that are already there.
void append32(Bytes& b, uint32_t v) {
    b.resize(b.size() + 4);
    put32(b, b.size() - 4, v);
}

// A packed image (single height) of varied pixels and masks; indexed
// tables of distinct colours, so none is taken for the system layout; 32-bit
// alpha of 0 in some pixels.
Bytes noiseDib(int32_t w, int32_t h, int bits, uint32_t seed) {
    DibPixels px;
    px.width = w;
    px.height = h;
    px.bitCount = bits;
    // Table size by depth: 2, 16 or 256 entries up to 8 bits, and 0 for 24 and 32 bits, which also
    // selects the direct colours below.
    const uint32_t n = bits <= 8 ? 1u << bits : 0;
    // Red counts up with the index, so no two entries are equal; blue comes from the seed modulo
    // 256, for example 9 * 40 = 360 gives 104.
    for (uint32_t i = 0; i < n; ++i) px.palette.push_back(rgb(uint8_t(i), uint8_t(255 - i), uint8_t(seed * 40)));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t k = uint32_t(x * 7 + y * 13) + seed;
            // Indexed pixels take exact table colours. The others get k scattered by a wrapping
            // multiplication, with the top byte cleared where k is divisible by 3: for seed 5 the
            // first pixel has k = 5 and keeps it, the next has k = 12 and loses it.
            px.pixels.push_back(n ? px.palette[k % n] : (k * 2654435761u) & (k % 3 ? 0xFFFFFFFFu : 0x00FFFFFFu));
            px.mask.push_back(uint8_t(k % 4 == 0));
        }
    Bytes dib;
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns one.
    EXPECT_TRUE(buildPackedDib(px, dib));
    return dib;
}

// The same image as an icon file (and an icon block) holds it: height doubled.
Bytes stacked(Bytes dib) {
    // Offset 8 is the header's height field, so 2 rows are stored as 4. The image is passed by
    // value, which leaves the caller's single-height copy free for later comparison.
    put32(dib, 8, le32(dib, 8) * 2);
    return dib;
}

struct Env {
    Workspace ws;
    PaletteState pal;
    InkState inks;
    Notices notices;
    Env() {
        for (int i = 0; i < 256; ++i) pal.defaultPalette[size_t(i)] = rgb(uint8_t(i), 3, uint8_t(255 - i));
        pal.defaultPaletteLoaded = true;
    }
    const ImageFormat& add(const Bytes& dib) {
        EXPECT_EQ(makeFormatFromDib(ws, pal, notices, dib.data(), dib.size()), DibResult::Made);
        return *ws.current();
    }
    // makeFormat takes no size, so the key must be set on the workspace before the call.
    void addBlank(int32_t w, int32_t h, int32_t code) {
        ws.setCurrentKey({w, h, code});
        EXPECT_TRUE(makeFormat(ws, pal, notices));
    }
};

// An icon block: head, the records, the name and its zero.
struct Parts {
    // The head's key is independent of the records: soundParts puts a 3 x 2 image under this 16 x
    // 16 key and the block is still read.
    FormatKey first{16, 16, Color16};
    // Kept apart from records.size() so that a case can make the count and the records disagree.
    uint32_t count = 1;
    std::vector<Bytes> records;
    std::string name = "Icon";
    bool terminated = true;
    // The head is 20 bytes: flags at 0, clipboard format at 2, key at 4, 8 and 12, count at 16.
    // With no records and the name "Icon" the block is 20 + 4 + 1 = 25 bytes.
    Bytes build() const {
        Bytes b(kIconBlockHeadSize, 0);
        put16(b, 0, kDdeResponse | kDdeRelease | kDdeAckRequested);
        put16(b, 2, kFormat);
        put32(b, 4, uint32_t(first.width));
        put32(b, 8, uint32_t(first.height));
        put32(b, 12, uint32_t(first.colorFormat));
        put32(b, 16, count);
        for (const Bytes& r : records) {
            // The length counts the record's bytes without these four.
            append32(b, uint32_t(r.size()));
            b.insert(b.end(), r.begin(), r.end());
        }
        b.insert(b.end(), name.begin(), name.end());
        if (terminated) b.push_back(0);
        return b;
    }
};

// The records of an update block, taken into an icon block (as the library
// program would answer with what it was sent).
Bytes iconBlockOfUpdate(const Bytes& update, FormatKey first, const std::string& name) {
    // The block is built without records but with the final count; the update's records are then
    // inserted between the head and the name.
    Parts parts;
    parts.first = first;
    parts.count = le32(update, 4);
    parts.name = name;
    Bytes b = parts.build();
    // Both blocks hold records as a length followed by the image, so they can be copied unchanged
    // once the update's head and its two spare bytes are left out.
    b.insert(b.begin() + kIconBlockHeadSize, update.begin() + kUpdateBlockHeadSize, update.end() - kUpdateBlockSpare);
    return b;
}

// ---------------------------------------------------------------------------
// A round trip
// ---------------------------------------------------------------------------

TEST(LinkBlockRoundTrip, AnUpdateComesBackAsTheSameFormats) {
    Env sent;
    sent.add(noiseDib(8, 8, 1, 1));
    sent.add(noiseDib(16, 16, 4, 2));
    sent.add(noiseDib(32, 32, 8, 3));
    sent.add(noiseDib(24, 20, 24, 4));
    sent.add(noiseDib(20, 24, 32, 5));
    sent.addBlank(48, 48, Color16);  // never painted: not sent
    // Copied before the block is built, so the end of the test can show that doubling heights for
    // the block did not alter the workspace.
    const std::vector<ImageFormat> before = sent.ws.formats;

    Bytes update;
    ASSERT_TRUE(buildUpdateBlock(sent.ws, kFormat, update));
    EXPECT_EQ(le32(update, 4), 5u);
    // Neither the first nor the last image sent, so the current key can only match if it is taken
    // from the block's head.
    const FormatKey first{24, 20, TrueColor};
    Bytes icon = iconBlockOfUpdate(update, first, "Sample");
    icon.resize(icon.size() + 64, 0xEE);  // the partner's memory may be larger than the block

    IconBlock block;
    ASSERT_EQ(readIconBlock(icon, block), IconBlockStatus::Ok);
    EXPECT_EQ(block.flags, kDdeResponse | kDdeRelease | kDdeAckRequested);
    EXPECT_EQ(block.clipboardFormat, kFormat);
    EXPECT_EQ(block.name, "Sample");
    EXPECT_EQ(block.images.size(), 5u);

    Env got;
    got.add(noiseDib(64, 64, 4, 9));  // what the workspace held before goes
    // Both values differ from what is expected afterwards, so the checks for false and 0 show that
    // takeIconBlock resets them.
    got.ws.isDirty = true;
    got.inks.xpEditMode = 3;
    EXPECT_EQ(takeIconBlock(got.ws, got.pal, got.inks, got.notices, block), 5);
    EXPECT_TRUE(got.notices.empty());
    ASSERT_EQ(got.ws.formats.size(), 5u);
    for (const ImageFormat& want : before) {
        SCOPED_TRACE(testing::Message() << want.width << "x" << want.height << "x" << want.colorFormat);
        const int k = findFormat(got.ws, want.width, want.height, want.colorFormat);
        // findFormat gives a negative index for a key that is absent, as the unsent blank format
        // must be.
        if (want.isBlank) {
            EXPECT_LT(k, 0);
            continue;
        }
        ASSERT_GE(k, 0);
        const ImageFormat& rec = got.ws.formats[size_t(k)];
        EXPECT_EQ(rec.dib, want.dib) << "header (single height, colour rows' size), table, pixels and mask";
        EXPECT_FALSE(rec.isBlank);
    }
    EXPECT_EQ(got.ws.currentKey(), first);
    ASSERT_NE(got.ws.current(), nullptr);
    EXPECT_EQ((FormatKey{got.ws.current()->width, got.ws.current()->height, got.ws.current()->colorFormat}), first);
    EXPECT_FALSE(got.ws.isDirty);
    EXPECT_EQ(got.inks.xpEditMode, 0);
    EXPECT_TRUE(got.ws.filePath.empty()) << "the name is a title only";

    // The sent formats were left as they were.
    ASSERT_EQ(sent.ws.formats.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(sent.ws.formats[i].dib, before[i].dib);
}

TEST(LinkBlockTake, OneFormatPerKeyAndTheFirstShownKeyKeptWhenAbsent) {
    Parts parts;
    parts.first = {99, 5, Color256};  // no such image in the block
    const Bytes dib = noiseDib(5, 3, 4, 1);
    // The first two records share a key but differ in seed, so comparing the bytes tells which one
    // was kept.
    parts.records = {stacked(dib), stacked(noiseDib(5, 3, 4, 2)), stacked(noiseDib(3, 5, 8, 3))};
    parts.count = 3;
    IconBlock block;
    ASSERT_EQ(readIconBlock(parts.build(), block), IconBlockStatus::Ok);
    Env env;
    EXPECT_EQ(takeIconBlock(env.ws, env.pal, env.inks, env.notices, block), 2) << "the second 5x3x16 is ignored";
    const int k = findFormat(env.ws, 5, 3, Color16);
    ASSERT_GE(k, 0);
    EXPECT_EQ(env.ws.formats[size_t(k)].dib, dib) << "the first one stays";
    EXPECT_EQ(env.ws.currentKey(), parts.first);

    // A block with a key but no images still replaces the workspace, leaving it without formats
    // and without a current one.
    IconBlock none;
    none.width = 32;
    none.height = 32;
    none.colorFormat = Color16;
    EXPECT_EQ(takeIconBlock(env.ws, env.pal, env.inks, env.notices, none), 0);
    EXPECT_TRUE(env.ws.formats.empty());
    EXPECT_EQ(env.ws.current(), nullptr);
}

// ---------------------------------------------------------------------------
// The update block's bytes
// ---------------------------------------------------------------------------

TEST(LinkBlockUpdate, HeadRecordsInFileFormAndTwoSpareBytes) {
    Env env;
    env.add(noiseDib(4, 2, 1, 1));
    env.add(noiseDib(3, 5, 32, 2));
    const std::vector<ImageFormat> before = env.ws.formats;
    Bytes u;
    ASSERT_TRUE(buildUpdateBlock(env.ws, kFormat, u));
    EXPECT_EQ(le16(u, 0), kDdeRelease);
    EXPECT_EQ(le16(u, 2), kFormat);
    EXPECT_EQ(le32(u, 4), 2u);
    // Walks the block by record: the 4 x 2 monochrome image takes 40 + 8 + 8 + 8 = 64 bytes, so
    // the second record's length stands at 8 + 4 + 64 = 76.
    size_t at = kUpdateBlockHeadSize;
    for (const ImageFormat& rec : before) {
        SCOPED_TRACE(rec.colorFormat);
        ASSERT_EQ(le32(u, at), rec.dibSize);
        // The record is the format's image with the doubled height and
        // colour plus mask bytes as its image size, as in an icon file.
        Bytes want = rec.dib;
        put32(want, 8, uint32_t(rec.height) * 2);
        // Offset 20 is the header's image size. Only two header fields change, so the record is as
        // long as the format's own image.
        put32(want, 20, rec.xorSize + rec.andSize);
        EXPECT_EQ(Bytes(u.begin() + std::ptrdiff_t(at + 4), u.begin() + std::ptrdiff_t(at + 4 + rec.dibSize)), want);
        at += 4 + rec.dibSize;
    }
    ASSERT_EQ(u.size(), at + 2);
    EXPECT_EQ(le16(u, at), 0);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(env.ws.formats[i].dib, before[i].dib);

    Env blank;
    blank.addBlank(32, 32, Color16);
    ASSERT_TRUE(buildUpdateBlock(blank.ws, kFormat, u));
    // In little-endian order: flags 0x2000, format 0xC0DE, a count of 0 in four bytes and the two
    // spare bytes, 10 in all.
    EXPECT_EQ(u, (Bytes{0x00, 0x20, 0xDE, 0xC0, 0, 0, 0, 0, 0, 0})) << "a blank-only workspace sends no image";
}

// ---------------------------------------------------------------------------
// Reading: what is refused and what is taken
// ---------------------------------------------------------------------------

// One 3 x 2 16-colour image, followed in its record by spare bytes so that a
// changed header field is refused for itself and not for the bytes it implies.
Parts soundParts() {
    Parts p;
    Bytes r = stacked(noiseDib(3, 2, 4, 7));
    // The image itself needs 40 + 64 + 8 + 8 = 120 bytes. With 4096 more, even a height of 257
    // fits, as it implies 104 + 257 * 8 = 2160.
    r.resize(r.size() + 4096, 0);
    p.records = {r};
    return p;
}

// Offsets count from the start of the image header in the first record, not from the record's
// length.
void setField16(Parts& p, size_t at, uint16_t v) { put16(p.records[0], at, v); }
void setField32(Parts& p, size_t at, uint32_t v) { put32(p.records[0], at, v); }

TEST(LinkBlockRead, MalformedBlocksAreRefusedWhole) {
    struct Case {
        const char* what;
        void (*change)(Parts&);
        size_t cutTo = SIZE_MAX;  // keep only this many bytes of the block
    };
    // The cut lengths follow the layout: 19 is one short of the head, and 20 + 4 + 120 + 4095
    // drops the last byte of a 4216-byte record. The bit field case also sets 32 bits, a depth
    // that is accepted elsewhere, so that the compression value is what gets refused.
    const Case cases[] = {
        {"head short by one byte", [](Parts& p) { p = Parts{}, p.count = 0, p.name.clear(), p.terminated = false; }, 19},
        {"a count beyond the records", [](Parts& p) { p.count = 2; }},
        {"a record's length cut short", [](Parts&) {}, kIconBlockHeadSize + 2},
        {"a record past the end", [](Parts& p) { p.name.clear(), p.terminated = false; }, kIconBlockHeadSize + 4 + 120 + 4095},
        {"a record of 39 bytes", [](Parts& p) { p.records[0].resize(39); }},
        {"a record one byte shorter than its header implies", [](Parts& p) { p.records[0].resize(40 + 64 + 8 + 8 - 1); }},
        {"header size 12", [](Parts& p) { setField32(p, 0, 12); }},
        {"header size 124", [](Parts& p) { setField32(p, 0, 124); }},
        {"two planes", [](Parts& p) { setField16(p, 12, 2); }},
        {"run-length compression", [](Parts& p) { setField32(p, 16, 2); }},
        {"bit fields", [](Parts& p) { setField16(p, 14, 32), setField32(p, 16, 3); }},
        {"2 bits", [](Parts& p) { setField16(p, 14, 2); }},
        {"16 bits", [](Parts& p) { setField16(p, 14, 16); }},
        {"0 bits", [](Parts& p) { setField16(p, 14, 0); }},
        {"width 0", [](Parts& p) { setField32(p, 4, 0); }},
        {"width 257", [](Parts& p) { setField32(p, 4, 257); }},
        {"width -3", [](Parts& p) { setField32(p, 4, uint32_t(-3)); }},
        {"doubled height odd", [](Parts& p) { setField32(p, 8, 5); }},
        {"doubled height 0", [](Parts& p) { setField32(p, 8, 0); }},
        {"height 257", [](Parts& p) { setField32(p, 8, 514); }},
        {"height top-down", [](Parts& p) { setField32(p, 8, uint32_t(-4)); }},
        {"17 colours used of 16", [](Parts& p) { setField32(p, 32, 17); }},
        {"a compressed image", [](Parts& p) { std::memcpy(p.records[0].data(), "\x89PNG\r\n\x1a\n", 8); }},
        {"a name without its zero", [](Parts& p) { p.terminated = false; }},
        {"no images and no name's zero", [](Parts& p) { p.records.clear(), p.count = 0, p.name.clear(), p.terminated = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Parts p = soundParts();
        c.change(p);
        Bytes b = p.build();
        // A new vector is made because shrinking the old one would keep its memory, and a read
        // past the cut could then go unnoticed.
        if (c.cutTo < b.size()) b = Bytes(b.begin(), b.begin() + std::ptrdiff_t(c.cutTo));  // no spare capacity
        IconBlock out;
        // Filled beforehand so that the emptiness checks below fail unless a refusal clears the
        // result.
        out.images = {{1}};
        out.name = "left over";
        EXPECT_EQ(readIconBlock(b, out), IconBlockStatus::Malformed);
        EXPECT_TRUE(out.images.empty() && out.name.empty() && out.width == 0 && out.flags == 0);
    }
}

TEST(LinkBlockRead, SoundBlocksAtTheLimits) {
    struct Case {
        const char* what;
        void (*change)(Parts&);
        size_t images;
    };
    // A count of 0xFFFF0001 yields one image because only the low 16 bits count. With 3 colours
    // used the table shrinks from 64 to 12 bytes, which the record still covers.
    const Case cases[] = {
        {"spare bytes after a record's image", [](Parts&) {}, 1},
        {"an image of exactly the bytes it needs", [](Parts& p) { p.records[0].resize(40 + 64 + 8 + 8); }, 1},
        {"width 256", [](Parts& p) { setField32(p, 4, 256); }, 1},
        {"height 256", [](Parts& p) { setField32(p, 8, 512); }, 1},
        {"3 colours used", [](Parts& p) { setField32(p, 32, 3); }, 1},
        {"24 bits", [](Parts& p) { setField16(p, 14, 24); }, 1},
        {"no images", [](Parts& p) { p.records.clear(), p.count = 0; }, 0},
        {"a count's high 16 bits", [](Parts& p) { p.count = 0xFFFF0001u; }, 1},
        {"an empty name", [](Parts& p) { p.name.clear(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Parts p = soundParts();
        c.change(p);
        IconBlock out;
        // The block is a temporary that is gone after this line, so the checks below need
        // IconBlock to own its bytes.
        ASSERT_EQ(readIconBlock(p.build(), out), IconBlockStatus::Ok);
        ASSERT_EQ(out.images.size(), c.images);
        if (c.images) {
            EXPECT_EQ(out.images[0], p.records[0]) << "the record's bytes as the block holds them";
        }
        EXPECT_EQ(out.name, p.name);
        EXPECT_EQ((FormatKey{out.width, out.height, out.colorFormat}), p.first);
    }
}

TEST(LinkBlockRead, LongNamesAreCutBetweenCharacters) {
    const std::string a259(259, 'a');
    struct Case {
        std::string name, kept;
    };
    // The limit is 260 bytes. In the third case it falls between C3 and A9, so the cut moves back
    // to 259; in the fourth it falls right after the b and stays. The last has only continuation
    // bytes before the cut, so all 260 are kept. The literal is split before "b" because the hex
    // escape would otherwise take that letter as a digit.
    const Case cases[] = {
        {std::string(260, 'n'), std::string(260, 'n')},
        {std::string(300, 'n'), std::string(260, 'n')},
        {a259 + "\xC3\xA9" "b", a259},          // the cut would split a two-byte character
        {a259 + "b\xC3\xA9", a259 + "b"},       // it falls after a whole one
        {"ab" + std::string(258, '\x80') + "\x80", "ab" + std::string(258, '\x80')},  // no character to keep whole
    };
    for (const Case& c : cases) {
        Parts p = soundParts();
        p.name = c.name;
        IconBlock out;
        ASSERT_EQ(readIconBlock(p.build(), out), IconBlockStatus::Ok);
        EXPECT_EQ(out.name, c.kept) << c.name.size();
        EXPECT_LE(out.name.size(), kLinkNameMaxBytes);
    }
}

}  // namespace
}  // namespace easelry
