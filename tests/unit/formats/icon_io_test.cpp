// Tests of reading and writing whole workspaces as icon files (src/formats/icon_io.h).
#include "formats/icon_io.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "formats/icon_file.h"
#include "formats/png_file.h"
#include "png_test_files.h"

namespace easelry {
namespace {

// Sends whole workspaces through writeIconFile and readIconFile and checks both the file bytes and
// the records that come back. noiseDib makes repeatable images, Live keeps a workspace with the
// palette and ink state that go with it, and fileOf and mixedFile encode files directly for the
// reading tests. A read yields a separate IconReadResult, and the live workspace changes only when
// adoptReadWorkspace is given a successful one. Many reading tests start from a sound file and
// patch single fields at fixed offsets, which rely on the 6-byte header and 16-byte directory
// entries.
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b.at(at) | (b.at(at + 1) << 8)); }
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b.at(at)) | (uint32_t(b.at(at + 1)) << 8) | (uint32_t(b.at(at + 2)) << 16) |
           (uint32_t(b.at(at + 3)) << 24);
}
// Patches a little-endian word in place. at() throws if the offset lies outside the buffer, so a
// wrong offset cannot write elsewhere or lengthen the file.
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b.at(at) = uint8_t(v);
    b.at(at + 1) = uint8_t(v >> 8);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b.at(at + i) = uint8_t(v >> (8 * i));
}

// A packed image (single height) filled with noise, with the Screen ink in
// its top-left pixel and, below 32 bits, the Inverse ink in its top-right
// one. Indexed tables start with black and end with white; every other entry
// is random, so no table looks like the system palette.
struct TestDib {
    int32_t w, h;
    int bits;
    std::vector<uint8_t> bytes;
    // 2, 16 or 256 table entries, and none for 24 and 32 bits. Both part offsets depend on this,
    // so bits has to be set before they are used.
    uint32_t entries() const { return bits <= 8 ? (1u << bits) : 0u; }
    // Bytes per colour row, rounded up to 4: three pixels at 24 bits are 72 bits, so (72 + 31) /
    // 32 = 3 words or 12 bytes.
    uint32_t xorStride() const { return (uint32_t(bits) * uint32_t(w) + 31) / 32 * 4; }
    uint32_t andStride() const { return (uint32_t(w) + 31) / 32 * 4; }
    size_t xorOffset() const { return 40 + 4 * size_t(entries()); }
    // The mask follows the colour rows directly. For 32x32 at 4 bits it starts at 40 + 64 + 512 =
    // 616.
    size_t andOffset() const { return xorOffset() + size_t(xorStride()) * size_t(h); }

    // Row y counted from the top.
    uint8_t* xorRow(int32_t y) { return bytes.data() + xorOffset() + size_t(xorStride()) * size_t(h - 1 - y); }
    // Flips y because the bottom row is stored first, as in xorRow.
    uint8_t* andRow(int32_t y) { return bytes.data() + andOffset() + size_t(andStride()) * size_t(h - 1 - y); }
    void setMask(int32_t x, int32_t y, bool on) {
        uint8_t& b = andRow(y)[x >> 3];
        // The leftmost pixel is the highest bit: x = 10 is bit 0x20 of the second byte.
        const uint8_t bit = uint8_t(0x80u >> (x & 7));
        b = on ? uint8_t(b | bit) : uint8_t(b & ~bit);
    }
    // Pixel value: an index for indexed depths, 0xAARRGGBB otherwise.
    void setPixel(int32_t x, int32_t y, uint32_t v) {
        uint8_t* row = xorRow(y);
        if (bits == 32) {
            row[4 * x] = uint8_t(v);
            row[4 * x + 1] = uint8_t(v >> 8);
            row[4 * x + 2] = uint8_t(v >> 16);
            row[4 * x + 3] = uint8_t(v >> 24);
        } else if (bits == 24) {
            // The top byte of the value has no place at 24 bits and is dropped.
            row[3 * x] = uint8_t(v);
            row[3 * x + 1] = uint8_t(v >> 8);
            row[3 * x + 2] = uint8_t(v >> 16);
        } else {
            const uint32_t pos = uint32_t(x) * uint32_t(bits);
            // Pixels fill a byte from its high end. At 4 bits, x = 2 starts at bit 8 and shifts by
            // 4, and x = 3 starts at bit 12 and shifts by 0, both in the second byte.
            const uint32_t shift = 8 - uint32_t(bits) - (pos & 7);
            uint8_t& b = row[pos >> 3];
            // Clears the old index before setting the new one, so neighbours in the same byte are
            // kept. The value is not masked and must be below 2^bits, or it would spill into them.
            b = uint8_t((b & ~(((1u << bits) - 1) << shift)) | (v << shift));
        }
    }
};

// Builds the image in an order that matters: noise first, then the header and table ends, then the
// mask, and last the two ink pixels. Equal arguments give equal bytes because the generator is
// seeded, so tests can compare against a second copy.
TestDib noiseDib(int32_t w, int32_t h, int bits, uint32_t seed) {
    TestDib d{w, h, bits, {}};
    std::mt19937 rng(seed);
    d.bytes.assign(d.andOffset() + size_t(d.andStride()) * size_t(h), 0);
    // The noise also covers row padding, so tests comparing whole blocks check those bytes too.
    // The 40 header bytes stay zero until the fields below are set.
    for (size_t i = 40; i < d.bytes.size(); ++i) d.bytes[i] = uint8_t(rng());
    put32(d.bytes, 0, 40);
    put32(d.bytes, 4, uint32_t(w));
    put32(d.bytes, 8, uint32_t(h));
    put16(d.bytes, 12, 1);
    put16(d.bytes, 14, uint16_t(bits));
    // Counts the colour rows without the mask, as a packed image in memory does.
    put32(d.bytes, 20, d.xorStride() * uint32_t(h));
    put32(d.bytes, 32, d.entries());
    const uint32_t n = d.entries();
    // The fourth byte of a table entry is reserved and kept at 0.
    for (uint32_t i = 0; i < n; ++i) d.bytes[40 + 4 * i + 3] = 0;
    if (n) {
        std::memset(d.bytes.data() + 40, 0, 3);
        std::memset(d.bytes.data() + 40 + 4 * (n - 1), 0xFF, 3);
    }
    // 32-bit images keep their mask in step with their alpha.
    if (bits == 32) {
        // Random mask bits would contradict the random alpha, and a reader that derives the mask
        // from alpha would then return a different block.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) d.setMask(x, y, d.xorRow(y)[4 * x + 3] == 0);
    }
    // At 32 bits this also sets alpha to 0, which agrees with the mask bit set next.
    d.setPixel(0, 0, 0);  // Screen: black, masked
    d.setMask(0, 0, true);
    // In an image one pixel wide the top-right pixel is also the top-left one, and writing Inverse
    // there would replace the Screen pixel.
    if (bits < 32 && w > 1) {
        // The last table entry was made white above, so n - 1 is white at the indexed depths. At
        // 24 bits n is 0 and the colour is given directly.
        d.setPixel(w - 1, 0, bits == 24 ? 0xFFFFFFu : n - 1);  // Inverse: white, masked
        d.setMask(w - 1, 0, true);
    }
    return d;
}

PaletteState testPalette() {
    PaletteState p;
    // Red runs up while green runs down, so the 256 entries all differ. The first and last are
    // then replaced by black and white.
    for (int i = 0; i < 256; ++i) p.defaultPalette[size_t(i)] = rgb(uint8_t(i), uint8_t(255 - i), 9);
    p.defaultPalette[0] = 0;
    p.defaultPalette[255] = 0xFFFFFF;
    p.defaultPaletteLoaded = true;
    return p;
}

// The state a read or write works with. Each test has its own, so nothing carries over from one
// test to the next.
struct Live {
    Workspace ws;
    PaletteState pal = testPalette();
    InkState inks;
    Notices notices;

    // Adds a record built from the packed image; returns its index.
    int add(const TestDib& d, int32_t hotX = 0, int32_t hotY = 0) {
        EXPECT_EQ(makeFormatFromDib(ws, pal, notices, d.bytes.data(), d.bytes.size()), DibResult::Made);
        // The hot spot is stored afterwards because makeFormatFromDib is not given one. This
        // relies on the new record being the current one.
        ws.current()->hotSpotX = hotX;
        ws.current()->hotSpotY = hotY;
        return ws.currentIndex;
    }
    int addBlank(int32_t w, int32_t h, int32_t code) {
        // makeFormat builds the record for the current key, so the key has to be set first.
        ws.setCurrentKey({w, h, code});
        EXPECT_TRUE(makeFormat(ws, pal, notices));
        return ws.currentIndex;
    }
    // Const, since reading takes the live workspace and palette but returns its result separately.
    IconReadResult read(const std::vector<uint8_t>& file) const {
        return readIconFile(file.data(), file.size(), ws, pal);
    }
};

// An icon or cursor file of the given images in the order given.
std::vector<uint8_t> fileOf(int type, const std::vector<const TestDib*>& dibs,
                            const std::vector<std::pair<uint16_t, uint16_t>>& hot = {}) {
    std::vector<IconImageRef> refs;
    for (size_t i = 0; i < dibs.size(); ++i) {
        IconImageRef r{dibs[i]->bytes};
        // The hot spot list may be shorter than the image list. Images beyond its end keep the
        // default of IconImageRef.
        if (i < hot.size()) {
            r.hotSpotX = hot[i].first;
            r.hotSpotY = hot[i].second;
        }
        refs.push_back(r);
    }
    std::vector<uint8_t> out;
    EXPECT_TRUE(encodeIconFile(type, refs, out));
    return out;
}

// Lists the keys in record order, so comparing two lists checks the order as well as the contents.
std::vector<FormatKey> keysOf(const Workspace& ws) {
    std::vector<FormatKey> out;
    for (const ImageFormat& r : ws.formats) out.push_back({r.width, r.height, r.colorFormat});
    return out;
}

// Null when the workspace has no such record. Otherwise the pointer leads into the workspace
// itself and is not a copy.
const ImageFormat* recordOf(const Workspace& ws, int32_t w, int32_t h, int32_t code) {
    const int k = findFormat(ws, w, h, code);
    return k < 0 ? nullptr : &ws.formats[size_t(k)];
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

TEST(IconWrite, TwoPassesInKeyOrderWithDirectoryFields) {
    Live live;
    live.add(noiseDib(16, 16, 8, 1));
    live.add(noiseDib(32, 32, 32, 2));
    live.add(noiseDib(32, 32, 4, 3));
    live.addBlank(48, 48, Color256);  // never painted: not written
    const std::vector<uint8_t> f = writeIconFile(live.ws, ResourceType::Icon);
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(le16(f, 0), 0);
    EXPECT_EQ(le16(f, 2), 1);
    EXPECT_EQ(le16(f, 4), 3);  // the blank format is not counted
    struct Want {
        int32_t w, h, code;
        uint8_t colorCount;
        uint16_t planes, bits;
    };
    // The records were added as 256 colours, 32 bits, 16 colours. The file lists 16x16 before
    // 32x32, and 16 colours before 32 bits within the same size.
    const Want want[] = {{16, 16, Color256, 0, 1, 8}, {32, 32, Color16, 16, 0, 0}, {32, 32, WindowsXP, 0, 1, 32}};
    // The blocks are 1384, 744 and 4264 bytes, so the images lie at 54, 1438 and 2182 and the file
    // ends at 6446.
    uint32_t offset = 54;  // 6 + 3 x 16
    for (size_t i = 0; i < 3; ++i) {
        const size_t e = 6 + 16 * i;
        const ImageFormat* rec = recordOf(live.ws, want[i].w, want[i].h, want[i].code);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(f[e], want[i].w);
        EXPECT_EQ(f[e + 1], want[i].h);
        EXPECT_EQ(f[e + 2], want[i].colorCount);
        EXPECT_EQ(f[e + 3], 0);
        EXPECT_EQ(le16(f, e + 4), want[i].planes);
        EXPECT_EQ(le16(f, e + 6), want[i].bits);
        EXPECT_EQ(le32(f, e + 8), rec->dibSize);
        EXPECT_EQ(le32(f, e + 12), offset);
        offset += rec->dibSize;
    }
    EXPECT_EQ(f.size(), offset);
}

TEST(IconWrite, ImageHeadersAreDoubledInTheFileOnly) {
    Live live;
    const int k = live.add(noiseDib(32, 32, 4, 7));
    // A copy of the record's block, used both to show that writing leaves it alone and as the
    // expected contents of the file.
    const std::vector<uint8_t> before = live.ws.formats[size_t(k)].dib;
    const std::vector<uint8_t> f = writeIconFile(live.ws, ResourceType::Icon);
    ASSERT_EQ(f.size(), 22u + 40 + 64 + 512 + 128);
    // The file holds the height of both stacked parts, 2 * 32, and an image size of 512 + 128 =
    // 640. The record keeps 32 and 512.
    EXPECT_EQ(le32(f, 22 + 8), 64u);
    EXPECT_EQ(le32(f, 22 + 20), 640u);
    const ImageFormat& rec = live.ws.formats[size_t(k)];
    EXPECT_EQ(le32(rec.dib, 8), 32u);
    EXPECT_EQ(le32(rec.dib, 20), 512u);
    EXPECT_EQ(rec.dib, before);
    // Apart from those two fields the block is the record's, byte for byte.
    std::vector<uint8_t> block(f.begin() + 22, f.end());
    put32(block, 8, 32);
    put32(block, 20, 512);
    EXPECT_EQ(block, before);
}

TEST(IconWrite, CursorsHoldTheir32x32ImagesWithHotSpots) {
    Live live;
    // Two of the four records are 32x32. The 16x16 and 48x48 ones have hot spots too, but must not
    // appear in a cursor file.
    live.add(noiseDib(16, 16, 4, 1), 3, 4);
    live.add(noiseDib(32, 32, 8, 2), 31, 0);
    live.add(noiseDib(32, 32, 1, 3), 5, 6);
    live.add(noiseDib(48, 48, 8, 4), 7, 8);
    const std::vector<uint8_t> f = writeIconFile(live.ws, ResourceType::Cursor);
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(le16(f, 2), 2);
    ASSERT_EQ(le16(f, 4), 2);
    EXPECT_EQ(f[6 + 2], 2);  // 32 x 32 monochrome first
    EXPECT_EQ(le16(f, 6 + 4), 5);
    EXPECT_EQ(le16(f, 6 + 6), 6);
    // The second entry starts at 6 + 16 = 22. Its colour count is 0 because 256 colours do not fit
    // the byte.
    EXPECT_EQ(f[22 + 2], 0);
    EXPECT_EQ(le16(f, 22 + 4), 31);
    EXPECT_EQ(le16(f, 22 + 6), 0);
}

TEST(IconWrite, AllBlankWorkspaceStillWritesAFileThatOpens) {
    Live icon;
    icon.addBlank(16, 16, Color16);
    icon.addBlank(32, 32, Color256);
    const std::vector<uint8_t> f = writeIconFile(icon.ws, ResourceType::Icon);
    ASSERT_FALSE(f.empty());
    // With nothing painted, both blank images are written, since a file without entries would be
    // refused on reading with NoEntries.
    EXPECT_EQ(le16(f, 4), 2);
    const IconReadResult r = icon.read(f);
    ASSERT_EQ(r.status, IconReadStatus::Read);
    // The blank images come back under the same keys in the same order.
    EXPECT_EQ(keysOf(r.workspace), keysOf(icon.ws));

    // A cursor writes its blank 32 x 32 images only.
    Live cursor;
    cursor.addBlank(16, 16, Color16);
    cursor.addBlank(32, 32, Color16);
    const std::vector<uint8_t> c = writeIconFile(cursor.ws, ResourceType::Cursor);
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(le16(c, 4), 1);
    EXPECT_EQ(c[6], 32);

    // Once one image is painted the blank ones stay out.
    Live mixed;
    mixed.addBlank(16, 16, Color16);
    mixed.add(noiseDib(32, 32, 4, 9));
    EXPECT_EQ(le16(writeIconFile(mixed.ws, ResourceType::Icon), 4), 1);

    // Nothing at all to write for a cursor without a 32 x 32 image.
    Live none;
    none.addBlank(16, 16, Color16);
    // The rule for blank images does not override the size rule of cursors, so an empty result
    // stands for nothing to write. A GIF type and a workspace without formats give the same.
    EXPECT_TRUE(writeIconFile(none.ws, ResourceType::Cursor).empty());
    EXPECT_TRUE(writeIconFile(none.ws, ResourceType::GifImage).empty());
    EXPECT_TRUE(writeIconFile(Workspace{}, ResourceType::Icon).empty());
}

TEST(IconWrite, SavedMarksTheWorkspaceClean) {
    Live live;
    live.add(noiseDib(16, 16, 4, 1));
    live.add(noiseDib(32, 32, 4, 2));
    // Set on both records so that the check at the end sees a change and not a default.
    for (ImageFormat& r : live.ws.formats) r.pendingUpdates = true;
    live.ws.isDirty = true;
    markIconFileSaved(live.ws, ResourceType::Cursor);
    EXPECT_FALSE(live.ws.isDirty);
    EXPECT_FALSE(live.ws.isUntitled);
    // The type passed in becomes the workspace's type, so saving as a cursor turns it into a
    // cursor workspace.
    EXPECT_EQ(live.ws.resourceType, ResourceType::Cursor);
    for (const ImageFormat& r : live.ws.formats) EXPECT_FALSE(r.pendingUpdates);
}

// Every colour format at every size, Screen and Inverse pixels, 32-bit alpha:
// written, read back, and the packed images are the same byte for byte.
TEST(IconRoundTrip, EveryFormatAndSizeAsAnIcon) {
    Live live;
    uint32_t seed = 100;
    // Five depths at six sizes, plus the odd-sized image below, make 31 records. The seed changes
    // with each one, so records mixed up on the way would not match.
    for (int bits : {1, 4, 8, 24, 32})
        for (int32_t side : {1, 16, 32, 48, 128, 256}) live.add(noiseDib(side, side, bits, seed++));
    // Five pixels at 4 bits take 2.5 bytes, so both a half-used byte and padding occur in each
    // row.
    live.add(noiseDib(5, 3, 4, seed++));  // not square, odd width
    const std::vector<uint8_t> f = writeIconFile(live.ws, ResourceType::Icon);
    ASSERT_FALSE(f.empty());
    const IconReadResult r = live.read(f);
    ASSERT_EQ(r.status, IconReadStatus::Read);
    EXPECT_EQ(r.entriesLeftOut, 0u);
    EXPECT_TRUE(r.notices.empty());
    EXPECT_EQ(r.workspace.resourceType, ResourceType::Icon);
    EXPECT_EQ(r.workspace.fileType, FileType::Ico);
    ASSERT_EQ(r.workspace.formats.size(), live.ws.formats.size());
    for (const ImageFormat& want : live.ws.formats) {
        SCOPED_TRACE(::testing::Message() << want.width << "x" << want.height << "x" << want.colorFormat);
        const ImageFormat* got = recordOf(r.workspace, want.width, want.height, want.colorFormat);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->dib, want.dib);
        EXPECT_FALSE(got->isBlank);
        // Only the 32-bit records may report alpha, although the other depths also have masked
        // pixels.
        EXPECT_EQ(got->hasAlpha, want.colorFormat == WindowsXP);
    }
}

TEST(IconRoundTrip, CursorsKeepImagesAndHotSpots) {
    Live live;
    uint32_t seed = 500;
    int32_t hot = 0;
    for (int bits : {1, 4, 8, 24, 32}) {
        // x runs 0, 7, 14, 21, 28 while y is 31 - x. The two differ in every case, so swapped
        // coordinates would be noticed.
        live.add(noiseDib(32, 32, bits, seed++), hot, 31 - hot);
        hot += 7;
    }
    const std::vector<uint8_t> f = writeIconFile(live.ws, ResourceType::Cursor);
    const IconReadResult r = live.read(f);
    ASSERT_EQ(r.status, IconReadStatus::Read);
    EXPECT_EQ(r.workspace.resourceType, ResourceType::Cursor);
    EXPECT_EQ(r.workspace.fileType, FileType::Cur);
    ASSERT_EQ(r.workspace.formats.size(), 5u);
    for (const ImageFormat& want : live.ws.formats) {
        const ImageFormat* got = recordOf(r.workspace, 32, 32, want.colorFormat);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->dib, want.dib);
        EXPECT_EQ(got->hotSpotX, want.hotSpotX);
        EXPECT_EQ(got->hotSpotY, want.hotSpotY);
    }
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

TEST(IconRead, HeaderWordsDecideBeforeAnythingIsRead) {
    const TestDib d = noiseDib(16, 16, 4, 1);
    const std::vector<uint8_t> good = fileOf(kIconFileType, {&d});
    std::vector<uint8_t> type3 = good;
    put16(type3, 2, 3);
    std::vector<uint8_t> reserved = good;
    put16(reserved, 0, 1);
    std::vector<uint8_t> count0 = good;
    put16(count0, 4, 0);
    // 22 bytes, the header and one entry, are the least a file can have. This is one byte less.
    const std::vector<uint8_t> short21(good.begin(), good.begin() + 21);
    // Both too short and of a wrong type. The length is expected to win, as the status for this
    // case shows.
    std::vector<uint8_t> type3short(type3.begin(), type3.begin() + 21);

    struct Case {
        const char* what;
        const std::vector<uint8_t>* file;
        IconReadStatus status;
        Notices notices;
    };
    // Three different statuses lead to the same message, so the status has to be tested to tell
    // the causes apart.
    const Case cases[] = {
        {"type 3", &type3, IconReadStatus::NotIconFile, {{kStringNotIconFile, NoticeKind::Error, 0}}},
        {"reserved 1", &reserved, IconReadStatus::NotIconFile, {{kStringNotIconFile, NoticeKind::Error, 0}}},
        {"count 0", &count0, IconReadStatus::NoEntries, {{kStringNotIconFile, NoticeKind::Error, 0}}},
        {"21 bytes", &short21, IconReadStatus::TooShort, {{kStringNotIconFile, NoticeKind::Error, 0}}},
        {"21 bytes of type 3", &type3short, IconReadStatus::TooShort, {{kStringNotIconFile, NoticeKind::Error, 0}}},
    };
    Live live;
    for (const Case& c : cases) {
        const IconReadResult r = live.read(*c.file);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.notices, c.notices) << c.what;
        EXPECT_TRUE(r.workspace.formats.empty()) << c.what;
    }
    // A null pointer with length 0 is answered as a file that is too short.
    EXPECT_EQ(readIconFile(nullptr, 0, live.ws, live.pal).status, IconReadStatus::TooShort);
}

// Open reads the header and the directory first: a file they refuse is not
// read further, and the answer is the one reading the whole file gives.
TEST(IconRead, TheFirstBytesDecideAsTheWholeFileWould) {
    const TestDib d = noiseDib(16, 16, 4, 1);
    const std::vector<uint8_t> good = fileOf(kIconFileType, {&d, &d});
    std::vector<uint8_t> type3 = good, count0 = good, farOffset = good, bigCount = good;
    put16(type3, 2, 3);
    put16(count0, 4, 0);
    // Entry 1 starts at 6 + 16 and its offset field lies 12 bytes in. The first entry stays sound,
    // so checking only that one would not find the fault.
    put32(farOffset, 6 + 16 + 12, 0xFFFFFFF0u);
    // 4000 entries would need a directory ending at 6 + 64000 bytes, while the file has 630.
    put16(bigCount, 4, 4000);
    struct Case {
        const char* what;
        const std::vector<uint8_t>* file;
        IconDirectoryStatus status;
    };
    const Case cases[] = {
        {"good", &good, IconDirectoryStatus::Ok},
        {"type 3", &type3, IconDirectoryStatus::NotIconFile},
        {"count 0", &count0, IconDirectoryStatus::NoEntries},
        {"an entry far past the end", &farOffset, IconDirectoryStatus::Truncated},
        {"more entries than the file holds", &bigCount, IconDirectoryStatus::Truncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t>& f = *c.file;
        // checkIconFileStart is called with growing prefixes: wanted tells how many bytes to pass
        // next, and 0 means that no more are needed. With nothing read it asks for the 6 header
        // bytes.
        uint64_t wanted = 0;
        IconDirectoryStatus st = checkIconFileStart({f.data(), 0}, f.size(), wanted);
        ASSERT_EQ(st, IconDirectoryStatus::Ok);
        EXPECT_EQ(wanted, 6u);
        st = checkIconFileStart({f.data(), 6}, f.size(), wanted);
        // A wrong type, a zero count or too many entries must be refused from the first 6 bytes. A
        // far offset shows up only once the directory is there, here 6 + 2 * 16 = 38 bytes.
        if (st == IconDirectoryStatus::Ok && wanted > 6) {
            ASSERT_LE(wanted, f.size());
            st = checkIconFileStart({f.data(), size_t(wanted)}, f.size(), wanted);
            EXPECT_EQ(wanted, 0u);
        }
        EXPECT_EQ(st, c.status);
        IconDirectory dir;
        // Checks the same file in one piece, so the stepwise answer cannot drift away from it.
        EXPECT_EQ(readIconDirectory(f, dir), c.status);
    }
    uint64_t wanted = 0;
    // The stated file size alone is enough here: 21 bytes are refused before a single byte has
    // been passed.
    EXPECT_EQ(checkIconFileStart({good.data(), 0}, 21, wanted), IconDirectoryStatus::TooShort);
}

TEST(IconRead, MessagesNameTheFileAndTheCauses) {
    const std::string path = "C:\\icons\\x.ico";
    EXPECT_EQ(iconReadMessage({kStringNotIconFile, NoticeKind::Error, 0}, path, builtinText),
              "The file \"C:\\icons\\x.ico\" is not a valid ICO file!");
    EXPECT_EQ(iconReadMessage({kStringFileDamaged, NoticeKind::Error, 0}, path, builtinText),
              "The file \"C:\\icons\\x.ico\" is damaged: it ends before the images it lists. Nothing was opened.");
    EXPECT_EQ(iconReadMessage({kStringNothingEditable, NoticeKind::Error, kLeftOutTooLarge}, path, builtinText),
              "The file \"C:\\icons\\x.ico\" holds no image Easelry can edit (images larger than 256 x 256 "
              "pixels). Nothing was opened.");
    // The causes are bit flags and can be combined. The text lists them in one pair of brackets,
    // separated by a comma.
    EXPECT_EQ(iconReadMessage({kStringImagesLeftOut, NoticeKind::Exclamation, kLeftOutKind | kLeftOutDamaged}, path,
                              builtinText),
              "Some images in this file use formats Easelry cannot edit (compressed bitmaps or depths Easelry does "
              "not hold, damaged image data). They were left out and will not be written back when you save.");
    // String 30 comes back as its plain text, without the path or a list of causes.
    EXPECT_EQ(iconReadMessage({30, NoticeKind::Error, 0}, path, builtinText), builtinText(30));
}

// Damaged and unsupported entries: each file is held in a vector of exactly
// its size, so a read past its end is caught by the sanitizers.
TEST(IconRead, MalformedEntriesAreRefusedOrLeftOut) {
    const TestDib bad = noiseDib(16, 16, 8, 11);
    const TestDib good = noiseDib(32, 32, 4, 12);
    // The entry that gets damaged comes first and a sound one second, so the cases also show
    // whether reading goes on after the damage.
    const std::vector<uint8_t> base = fileOf(kIconFileType, {&bad, &good});
    const size_t e0 = 6;                        // the first directory entry
    const size_t img = le32(base, e0 + 12);     // its image block
    const uint32_t stored = le32(base, e0 + 8);

    using Edit = void (*)(std::vector<uint8_t>&, size_t e0, size_t img, uint32_t stored);
    struct Case {
        const char* what;
        Edit edit;
        IconReadStatus status;  // of the file with the good second entry
        int32_t cause;          // the damaged entry is left out while the rest opens, for this cause
    };
    constexpr int32_t kNo = 0, kKind = kLeftOutKind, kBig = kLeftOutTooLarge, kBad = kLeftOutDamaged;
    // Entries that point outside the file condemn the whole file, while faults inside a block drop
    // just that image. The limits are met closely: width 257 is one too many, a doubled height of
    // 514 means 257 rows, 31 cannot be halved, and 300 colours exceed the 256 possible at 8 bits.
    const Case cases[] = {
        {"truncated header", [](std::vector<uint8_t>& f, size_t, size_t, uint32_t) { f.resize(20); },
         IconReadStatus::TooShort, kNo},
        {"directory past the end", [](std::vector<uint8_t>& f, size_t, size_t, uint32_t) { f.resize(30); },
         IconReadStatus::Truncated, kNo},
        {"offset past the end",
         [](std::vector<uint8_t>& f, size_t e, size_t, uint32_t) { put32(f, e + 12, uint32_t(f.size())); },
         IconReadStatus::Truncated, kNo},
        {"offset near 4 GiB", [](std::vector<uint8_t>& f, size_t e, size_t, uint32_t) { put32(f, e + 12, 0xFFFFFFF0u); },
         IconReadStatus::Truncated, kNo},
        {"size past the end",
         [](std::vector<uint8_t>& f, size_t e, size_t, uint32_t) { put32(f, e + 8, uint32_t(f.size())); },
         IconReadStatus::Truncated, kNo},
        {"header size 12", [](std::vector<uint8_t>& f, size_t, size_t i, uint32_t) { put32(f, i, 12); },
         IconReadStatus::Read, kKind},
        {"header size 108", [](std::vector<uint8_t>& f, size_t, size_t i, uint32_t) { put32(f, i, 108); },
         IconReadStatus::Read, kKind},
        {"planes 2", [](std::vector<uint8_t>& f, size_t, size_t i, uint32_t) { put16(f, i + 12, 2); },
         IconReadStatus::Read, kKind},
        {"bit count 16", [](std::vector<uint8_t>& f, size_t, size_t i, uint32_t) { put16(f, i + 14, 16); },
         IconReadStatus::Read, kKind},
        {"RLE compression", [](std::vector<uint8_t>& f, size_t, size_t i, uint32_t) { put32(f, i + 16, 1); },
         IconReadStatus::Read, kKind},
        {"bit fields", [](std::vector<uint8_t>& f, size_t, size_t i, uint32_t) { put32(f, i + 16, 3); },
         IconReadStatus::Read, kKind},
        {"width 0", [](std::vector<uint8_t>& f, size_t, size_t i, uint32_t) { put32(f, i + 4, 0); },
         IconReadStatus::Read, kBad},
        {"width 257", [](std::vector<uint8_t>& f, size_t, size_t i, uint32_t) { put32(f, i + 4, 257); },
         IconReadStatus::Read, kBig},
        {"negative height", [](std::vector<uint8_t>& f, size_t, size_t i, uint32_t) { put32(f, i + 8, uint32_t(-32)); },
         IconReadStatus::Read, kBad},
        {"odd doubled height", [](std::vector<uint8_t>& f, size_t, size_t i, uint32_t) { put32(f, i + 8, 31); },
         IconReadStatus::Read, kBad},
        {"doubled height 514", [](std::vector<uint8_t>& f, size_t, size_t i, uint32_t) { put32(f, i + 8, 514); },
         IconReadStatus::Read, kBig},
        {"colours used 300", [](std::vector<uint8_t>& f, size_t, size_t i, uint32_t) { put32(f, i + 32, 300); },
         IconReadStatus::Read, kBad},
        {"implied size above stored size",
         [](std::vector<uint8_t>& f, size_t e, size_t, uint32_t s) { put32(f, e + 8, s - 1); },
         IconReadStatus::Read, kBad},
        {"stored size below a header",
         [](std::vector<uint8_t>& f, size_t e, size_t, uint32_t) { put32(f, e + 8, 39); },
         IconReadStatus::Read, kBad},
        {"PNG signature over a bitmap",
         [](std::vector<uint8_t>& f, size_t, size_t i, uint32_t) {
             // Replaces the first 8 bytes of the bitmap header. The block then counts as a PNG,
             // and what follows the signature is not one, so the cause is damage and not an
             // unsupported kind.
             const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
             std::memcpy(f.data() + i, sig, 8);
         },
         IconReadStatus::Read, kBad},
    };
    Live live;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so no edit builds on an earlier one.
        std::vector<uint8_t> f = base;
        c.edit(f, e0, img, stored);
        f.shrink_to_fit();
        const std::vector<uint8_t> exact(f.begin(), f.end());
        const IconReadResult r = live.read(exact);
        EXPECT_EQ(r.status, c.status);
        if (c.cause != kNo) {
            EXPECT_EQ(r.entriesLeftOut, 1u);
            EXPECT_EQ(r.notices, (Notices{{kStringImagesLeftOut, NoticeKind::Exclamation, c.cause}}));
            EXPECT_EQ(keysOf(r.workspace), (std::vector<FormatKey>{{32, 32, Color16}}));
        } else {
            // Refused whole, and the user is told why.
            const int id = c.status == IconReadStatus::Truncated ? kStringFileDamaged : kStringNotIconFile;
            EXPECT_EQ(r.notices, (Notices{{id, NoticeKind::Error, 0}}));
            EXPECT_TRUE(r.workspace.formats.empty());
        }

        // Alone in its file, the entry opens nothing, and says why.
        if (c.cause != kNo) {
            std::vector<uint8_t> alone = f;
            // Lowers the count in the header and leaves the rest in place. The block stays at its
            // old offset and the second entry is no longer looked at.
            put16(alone, 4, 1);
            const std::vector<uint8_t> exactAlone(alone.begin(), alone.end());
            const IconReadResult a = live.read(exactAlone);
            EXPECT_EQ(a.status, IconReadStatus::NothingUsable);
            EXPECT_EQ(a.notices, (Notices{{kStringNothingEditable, NoticeKind::Error, c.cause}}));
        }
    }
}

TEST(IconRead, MoreThanTwentyEntriesAreAllRead) {
    std::vector<TestDib> dibs;
    for (int32_t w = 1; w <= 25; ++w) dibs.push_back(noiseDib(w, 3, 4, uint32_t(w)));
    std::vector<const TestDib*> refs;
    // Pointers are taken only after the vector is complete, because a push_back that reallocates
    // would leave earlier ones dangling.
    for (const TestDib& d : dibs) refs.push_back(&d);
    const std::vector<uint8_t> f = fileOf(kIconFileType, refs);
    Live live;
    const IconReadResult r = live.read(f);
    ASSERT_EQ(r.status, IconReadStatus::Read);
    ASSERT_EQ(r.workspace.formats.size(), 25u);
    for (const TestDib& d : dibs) {
        const ImageFormat* rec = recordOf(r.workspace, d.w, 3, Color16);
        ASSERT_NE(rec, nullptr);
        // Compared with the generated bytes and not with another record, so row padding must
        // survive reading as well.
        EXPECT_EQ(rec->dib, d.bytes);
    }
}

TEST(IconRead, TheFirstOfTwoEntriesWithOneKeyWins) {
    const TestDib first = noiseDib(16, 16, 8, 1);
    // Same size and depth as the first but different noise and hot spot, so it is visible which of
    // the two was kept.
    const TestDib second = noiseDib(16, 16, 8, 2);
    const std::vector<uint8_t> f = fileOf(kCursorFileType, {&first, &second}, {{1, 2}, {3, 4}});
    Live live;
    const IconReadResult r = live.read(f);
    ASSERT_EQ(r.status, IconReadStatus::Read);
    ASSERT_EQ(r.workspace.formats.size(), 1u);
    EXPECT_EQ(r.workspace.formats[0].dib, first.bytes);
    EXPECT_EQ(r.workspace.formats[0].hotSpotX, 1);
    EXPECT_EQ(r.workspace.formats[0].hotSpotY, 2);
    // The ignored duplicate is not counted as left out, and no notice is raised for it.
    EXPECT_EQ(r.entriesLeftOut, 0u);
    EXPECT_TRUE(r.notices.empty());
}

TEST(IconRead, HotSpotsAreClampedToTheImage) {
    const TestDib d = noiseDib(16, 8, 4, 1);
    const std::vector<uint8_t> f = fileOf(kCursorFileType, {&d}, {{40000, 8}});
    Live live;
    const IconReadResult r = live.read(f);
    ASSERT_EQ(r.status, IconReadStatus::Read);
    // 40000 is cut to the last column, 16 - 1. Read as a signed word it would be negative, so this
    // also shows that the value is taken as unsigned. In y, 8 is just one past the last row and
    // becomes 7.
    EXPECT_EQ(r.workspace.formats[0].hotSpotX, 15);
    EXPECT_EQ(r.workspace.formats[0].hotSpotY, 7);
    // A cursor file with other sizes opens with them; the cursor rules decide.
    EXPECT_TRUE(r.workspace.hasOtherSizes);
    EXPECT_FALSE(r.workspace.has32x32);
}

TEST(IconRead, ThirtyTwoBitAlphaDecidesTheMaskUnlessItIsAllClear) {
    // 2 x 2, top row: mask says transparent; bottom row: opaque.
    auto make = [](uint8_t alphaTopLeft) {
        TestDib d = noiseDib(2, 2, 32, 3);
        // All four pixels are overwritten, so the noise has no influence. The other three keep
        // alpha 0 in both cases, and the stored mask is the same too.
        d.setPixel(0, 0, (uint32_t(alphaTopLeft) << 24) | 0x112233);
        d.setPixel(1, 0, 0x00445566);
        d.setPixel(0, 1, 0x00778899);
        d.setPixel(1, 1, 0x00AABBCC);
        d.setMask(0, 0, true);
        d.setMask(1, 0, true);
        d.setMask(0, 1, false);
        d.setMask(1, 1, false);
        return d;
    };
    struct Case {
        const char* what;
        uint8_t alphaTopLeft;
        uint32_t px[4];     // top-left, top-right, bottom-left, bottom-right, 0xAARRGGBB
        bool masked[4];
    };
    const Case cases[] = {
        // Alpha 0 everywhere: the mask gives the transparency, colours kept.
        {"all clear", 0, {0x00112233, 0x00445566, 0xFF778899, 0xFFAABBCC}, {true, true, false, false}},
        // Any alpha set: alpha rules, the stored mask is not used.
        {"one pixel set", 0x80, {0x80112233, 0x00445566, 0x00778899, 0x00AABBCC}, {false, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TestDib d = make(c.alphaTopLeft);
        const std::vector<uint8_t> f = fileOf(kIconFileType, {&d});
        const std::vector<uint8_t> untouched = f;
        Live live;
        const IconReadResult r = live.read(f);
        EXPECT_EQ(f, untouched);  // the file's bytes are only read
        ASSERT_EQ(r.status, IconReadStatus::Read);
        const ImageFormat& rec = r.workspace.formats.at(0);
        const uint8_t* x = rec.xorBits();
        // Column and row of the four pixels in the order used by px and masked above.
        const int order[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int i = 0; i < 4; ++i) {
            const int px = order[i][0], py = order[i][1];
            // A row is 2 * 4 = 8 bytes and the bottom one comes first, so the top row starts at
            // offset 8.
            const uint8_t* p = x + 8 * (1 - py) + 4 * px;
            const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
            EXPECT_EQ(v, c.px[i]) << i;
            // When alpha is set anywhere, the mask is rebuilt from it: the visible top-left pixel
            // loses its mask bit, and the three with alpha 0 are masked whatever the file said.
            EXPECT_EQ(rec.maskBit(px, py), c.masked[i]) << i;
        }
    }
}

TEST(IconRead, ThirtyTwoBitImagesStoredWithoutTheirMask) {
    TestDib d = noiseDib(8, 4, 32, 21);
    d.setPixel(1, 1, 0x00FFFFFF);  // one transparent pixel
    // The changed pixel has to be masked in the source as well, so that the complete file gives
    // the result expected of the shortened ones.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x) d.setMask(x, y, d.xorRow(y)[4 * x + 3] == 0);
    const std::vector<uint8_t> full = fileOf(kIconFileType, {&d});
    Live live;
    const IconReadResult want = live.read(full);
    ASSERT_EQ(want.status, IconReadStatus::Read);
    // The mask of an 8x4 image is 4 rows of 4 bytes, so 16 removes it entirely.
    for (const uint32_t cut : {16u, 1u}) {  // the whole mask, or its last byte, missing
        std::vector<uint8_t> f(full.begin(), full.end() - cut);
        // The size in the directory has to shrink with the file. Left as it was, the entry would
        // reach past the end and the whole file would be refused as truncated.
        put32(f, 6 + 8, le32(f, 6 + 8) - cut);
        const IconReadResult r = live.read(f);
        ASSERT_EQ(r.status, IconReadStatus::Read) << cut;
        EXPECT_EQ(r.workspace.formats.at(0).dib, want.workspace.formats.at(0).dib) << cut;
        EXPECT_TRUE(r.workspace.formats.at(0).maskBit(1, 1));
    }
    // Without its last colour byte it is damaged.
    std::vector<uint8_t> f(full.begin(), full.end() - 17);
    put32(f, 6 + 8, le32(f, 6 + 8) - 17);
    EXPECT_EQ(live.read(f).status, IconReadStatus::NothingUsable);
}

TEST(IconRead, AFailedReadLeavesTheLiveWorkspaceAsItWas) {
    Live live;
    live.add(noiseDib(16, 16, 4, 1));
    live.add(noiseDib(32, 32, 8, 2));
    live.ws.filePath = "C:\\old.ico";
    live.ws.isDirty = true;
    // A value set just for this test, so that a read that touches the live palette state would
    // show.
    live.pal.screenIndex = 7;
    const std::vector<std::vector<uint8_t>> dibsBefore = {live.ws.formats[0].dib, live.ws.formats[1].dib};

    // The file fails at its last entry, after two good ones (one of them a
    // True Color image, whose reading touches the palette).
    const TestDib a = noiseDib(48, 48, 24, 3), b = noiseDib(16, 16, 1, 4), c = noiseDib(8, 8, 4, 5);
    std::vector<uint8_t> f = fileOf(kIconFileType, {&a, &b, &c});
    // The third entry starts at 6 + 32 and its size field is 8 bytes in. Claiming the whole file's
    // length from its own offset takes it past the end.
    put32(f, 6 + 32 + 8, uint32_t(f.size()));
    IconReadResult r = live.read(f);
    ASSERT_EQ(r.status, IconReadStatus::Truncated);
    // Adopting is called although the read failed. It must then do nothing, including leaving the
    // old path and the dirty flag.
    adoptReadWorkspace(live.ws, live.pal, live.inks, std::move(r), "C:\\new.ico");

    EXPECT_EQ(live.ws.formats.size(), 2u);
    EXPECT_EQ(live.ws.formats[0].dib, dibsBefore[0]);
    EXPECT_EQ(live.ws.formats[1].dib, dibsBefore[1]);
    EXPECT_EQ(live.ws.filePath, "C:\\old.ico");
    EXPECT_TRUE(live.ws.isDirty);
    EXPECT_EQ(live.pal.screenIndex, 7);

    // A good file goes live only through adoptReadWorkspace.
    const std::vector<uint8_t> ok = fileOf(kCursorFileType, {&b});
    // Set to a non-zero value so that the reset by adoptReadWorkspace can be seen below.
    live.inks.xpEditMode = 3;
    IconReadResult good = live.read(ok);
    ASSERT_EQ(good.status, IconReadStatus::Read);
    // After a successful read the old two records are still there. The exchange happens in the
    // next call.
    EXPECT_EQ(live.ws.formats.size(), 2u);
    adoptReadWorkspace(live.ws, live.pal, live.inks, std::move(good), "C:\\new.cur");
    EXPECT_EQ(keysOf(live.ws), (std::vector<FormatKey>{{16, 16, Monochrome}}));
    EXPECT_EQ(live.ws.filePath, "C:\\new.cur");
    EXPECT_EQ(live.ws.resourceType, ResourceType::Cursor);
    EXPECT_FALSE(live.ws.isDirty);
    EXPECT_FALSE(live.ws.isUntitled);
    EXPECT_EQ(live.inks.xpEditMode, 0);
    // The adopted workspace lists and selects as any other.
    EXPECT_TRUE(refreshFormatList(live.ws, live.pal, live.inks, live.notices, false, false));
    ASSERT_NE(live.ws.current(), nullptr);
}

TEST(IconRead, EntriesSharingTheirBytesCannotOutgrowTheFile) {
    const size_t n = 200;
    // Writes an icon header for 200 entries and leaves the entries zeroed, to be filled in below.
    // The directory ends at 6 + 3200 = 3206.
    auto directory = [&](std::vector<uint8_t>& f) {
        f.assign(6 + 16 * n, 0);
        put16(f, 2, 1);
        put16(f, 4, uint16_t(n));
    };
    Live live;

    // Every entry points at the same image: one key, the copies ignored.
    const TestDib big = noiseDib(256, 256, 32, 1);
    std::vector<uint8_t> same;
    directory(same);
    const size_t blockAt = same.size();
    const std::vector<uint8_t> one = fileOf(kIconFileType, {&big});
    // The first 22 bytes are the header and entry of the one-image file, so the copy starts at its
    // image block.
    same.insert(same.end(), one.begin() + 22, one.end());
    for (size_t i = 0; i < n; ++i) {
        put32(same, 6 + 16 * i + 8, uint32_t(same.size() - blockAt));
        put32(same, 6 + 16 * i + 12, uint32_t(blockAt));
    }
    IconReadResult r = live.read(same);
    ASSERT_EQ(r.status, IconReadStatus::Read);
    EXPECT_EQ(r.workspace.formats.size(), 1u);
    // The 199 repeats count as duplicates of a key already held and not as images left out.
    EXPECT_EQ(r.entriesLeftOut, 0u);

    // Headers 40 bytes apart with distinct keys, each claiming the rest of
    // the file as its image: what is held never exceeds the file.
    std::vector<uint8_t> shared;
    directory(shared);
    const size_t headersAt = shared.size();
    // Room for 200 headers and then the colours and mask of one 256x256 image, so that even the
    // last header has a full image behind it. The filler 0x80 also gives pixels a non-zero alpha.
    shared.resize(headersAt + 40 * n + 256 * 256 * 4 + 32 * 256, 0x80);
    for (size_t i = 0; i < n; ++i) {
        const size_t at = headersAt + 40 * i;
        std::memset(shared.data() + at, 0, 40);
        put32(shared, at, 40);
        put32(shared, at + 4, 256);
        // Heights fall from 256 to 57, stored doubled, so that each entry has its own key and
        // cannot be dropped as a duplicate.
        put32(shared, at + 8, uint32_t(2 * (256 - i)));
        put16(shared, at + 12, 1);
        put16(shared, at + 14, 32);
        put32(shared, 6 + 16 * i + 8, uint32_t(shared.size() - at));
        put32(shared, 6 + 16 * i + 12, uint32_t(at));
    }
    r = live.read(shared);
    ASSERT_EQ(r.status, IconReadStatus::Read);
    uint64_t held = 0;
    for (const ImageFormat& rec : r.workspace.formats) held += rec.dibSize;
    // The first image alone takes 270376 of the 281542 bytes, and even the smallest, 256x57, needs
    // 60232. Without a limit the records would add up to many times the file.
    EXPECT_LE(held, shared.size());
    EXPECT_GT(r.entriesLeftOut, 0u);
    // Every entry is accounted for: it is either held or counted as left out.
    EXPECT_EQ(r.workspace.formats.size() + r.entriesLeftOut, n);
}


// ---------------------------------------------------------------------------
// PNG-compressed images
// ---------------------------------------------------------------------------

// The PNG a Windows XP image of the packed DIB would be stored as.
std::vector<uint8_t> pngOf(const TestDib& d) {
    Picture p;
    EXPECT_TRUE(makePicture(p, d.w, d.h, 32));
    // The colour rows can be copied in one piece because rows of 32-bit pixels have no padding and
    // both sides are stored bottom up. The mask is not carried over, so the image must be 32 bits
    // deep with a mask that follows its alpha.
    std::copy(d.bytes.begin() + ptrdiff_t(d.xorOffset()), d.bytes.begin() + ptrdiff_t(d.andOffset()), p.bits.begin());
    std::vector<uint8_t> png;
    EXPECT_TRUE(encodePng(p, png));
    return png;
}

// A file of the images in the order given; each is a packed DIB or a PNG.
struct Image {
    const TestDib* dib = nullptr;
    std::vector<uint8_t> png = {};
    uint16_t hotX = 0, hotY = 0;
};
std::vector<uint8_t> mixedFile(int type, const std::vector<Image>& images) {
    std::vector<IconImageRef> refs;
    for (const Image& i : images)
        refs.push_back({i.dib ? std::span<const uint8_t>(i.dib->bytes) : std::span<const uint8_t>(), i.hotX, i.hotY,
                        i.png});
    std::vector<uint8_t> out;
    EXPECT_TRUE(encodeIconFile(type, refs, out));
    return out;
}

TEST(IconRead, PngImagesBecomeWindowsXpFormats) {
    const TestDib bitmap = noiseDib(16, 16, 4, 1);
    const TestDib xp = noiseDib(20, 10, 32, 2);  // its mask in step with its alpha
    // A 2-bit palette image with tRNS: decoded to 32 bits, alpha from tRNS.
    const std::vector<uint8_t> palette =
        png_test::fileOf({png_test::ihdr(4, 1, 2, 3), {"PLTE", {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9}}, {"tRNS", {0, 0x40}},
                png_test::idat(png_test::unfilteredRows({{0x1B}})), png_test::kIend});
    for (const int type : {int(kIconFileType), int(kCursorFileType)}) {
        SCOPED_TRACE(type);
        std::vector<uint8_t> f = mixedFile(type, {{&bitmap}, {nullptr, pngOf(xp), 19, 9}, {nullptr, palette, 3, 0}});
        // The directory's size bytes are not what the PNG says: they are not used.
        f[6 + 16] = 7;
        f[6 + 16 + 1] = 0;
        Live live;
        const IconReadResult r = live.read(f);
        ASSERT_EQ(r.status, IconReadStatus::Read);
        EXPECT_EQ(r.entriesLeftOut, 0u);
        EXPECT_TRUE(r.notices.empty());
        // The records keep the order of the file, so 4x1 comes last although it is the smallest.
        EXPECT_EQ(keysOf(r.workspace), (std::vector<FormatKey>{{16, 16, Color16}, {20, 10, WindowsXP}, {4, 1, WindowsXP}}));
        const ImageFormat* fromBitmap = recordOf(r.workspace, 16, 16, Color16);
        const ImageFormat* fromPng = recordOf(r.workspace, 20, 10, WindowsXP);
        const ImageFormat* fromPalette = recordOf(r.workspace, 4, 1, WindowsXP);
        ASSERT_TRUE(fromBitmap && fromPng && fromPalette);
        EXPECT_FALSE(fromBitmap->storedAsPng);
        EXPECT_TRUE(fromPng->storedAsPng);
        EXPECT_TRUE(fromPalette->storedAsPng);
        Live fromDib;  // the same image read as a bitmap
        // The mask is not stored in the PNG, so equal blocks mean that it was rebuilt correctly
        // from alpha.
        EXPECT_EQ(fromPng->dib, fromDib.ws.formats[size_t(fromDib.add(xp))].dib);
        EXPECT_TRUE(fromPng->hasAlpha);
        if (type == kCursorFileType) {
            EXPECT_EQ(fromPng->hotSpotX, 19);
            EXPECT_EQ(fromPng->hotSpotY, 9);
        }
        // Pixels as 0xAABBGGRR: red transparent, green at alpha 0x40, blue and the grey opaque.
        const uint8_t* px = fromPalette->xorBits();
        const uint32_t want[] = {0x000000FF, 0x4000FF00, 0xFFFF0000, 0xFF090909};
        for (int32_t x = 0; x < 4; ++x) {
            // The block stores blue, green, red, alpha. Red is put in the lowest byte here to
            // match the order used in want.
            const uint32_t v = uint32_t(px[4 * x + 2]) | uint32_t(px[4 * x + 1]) << 8 | uint32_t(px[4 * x]) << 16 |
                               uint32_t(px[4 * x + 3]) << 24;
            EXPECT_EQ(v, want[x]) << x;
            EXPECT_EQ(fromPalette->maskBit(x, 0), x == 0) << x;
        }
    }
}

TEST(IconRead, PngImagesThatCannotBeHeldSayWhy) {
    using png_test::fileOf, png_test::ihdr, png_test::idat, png_test::unfilteredRows, png_test::kIend;
    const TestDib good = noiseDib(32, 32, 4, 12);
    // A second, sound PNG placed after the faulty one, to show that one failure does not stop
    // later PNG images from being read.
    const TestDib big = noiseDib(256, 256, 32, 13);
    const std::vector<uint8_t> whole = pngOf(noiseDib(16, 16, 32, 14));
    std::vector<uint8_t> corrupt = whole;
    // Signature, IHDR chunk and the next chunk's length and type end at byte 41, so 50 lies in its
    // data.
    corrupt[50] ^= 0xFF;  // inside the compressed data
    // One row of 257 pixels with 4 bytes each is 1028 bytes. Its contents are sound, so the width
    // is the sole reason for leaving it out.
    const std::vector<uint8_t> wide = fileOf({ihdr(257, 1, 8, 6), idat(unfilteredRows({std::vector<uint8_t>(1028)})), kIend});
    // Colour type 3 takes its colours from a PLTE chunk, and this file has none.
    const std::vector<uint8_t> noPalette = fileOf({ihdr(1, 1, 8, 3), idat(unfilteredRows({{0}})), kIend});
    const std::vector<uint8_t> rgb = fileOf({ihdr(1, 1, 8, 2), idat(unfilteredRows({{1, 2, 3}})), kIend});
    // Changes to the file around the PNG block; the writer takes only sound PNGs.
    using Edit = void (*)(std::vector<uint8_t>& f, size_t entry, size_t block);
    const Edit none = [](std::vector<uint8_t>&, size_t, size_t) {};
    struct Case {
        const char* what;
        const std::vector<uint8_t>* png;
        Edit edit;
        int32_t cause;
    };
    // The faults in corrupt, noPalette and wide pass the writer and are found on reading. The rest
    // is patched in afterwards: shortening the size field cuts the block, and byte 24 of a PNG is
    // its bit depth, after the signature, the chunk length and type, and the two sides.
    const Case cases[] = {
        {"cut short", &whole, [](std::vector<uint8_t>& f, size_t e, size_t) { put32(f, e + 8, le32(f, e + 8) - 40); },
         kLeftOutDamaged},
        {"signature only", &whole, [](std::vector<uint8_t>& f, size_t e, size_t) { put32(f, e + 8, 8); }, kLeftOutDamaged},
        {"depth the colour type does not allow", &rgb, [](std::vector<uint8_t>& f, size_t, size_t b) { f[b + 24] = 5; },
         kLeftOutDamaged},
        {"compressed data damaged", &corrupt, none, kLeftOutDamaged},
        {"no palette", &noPalette, none, kLeftOutDamaged},
        {"wider than 256", &wide, none, kLeftOutTooLarge},
    };
    Live live;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> f = mixedFile(kIconFileType, {{nullptr, *c.png}, {&good}, {nullptr, pngOf(big)}});
        // The first entry starts at 6 and its image offset is 12 bytes further in. With three
        // entries that offset is 54.
        c.edit(f, 6, le32(f, 6 + 12));
        const IconReadResult r = live.read(f);
        ASSERT_EQ(r.status, IconReadStatus::Read);
        EXPECT_EQ(r.entriesLeftOut, 1u);
        EXPECT_EQ(r.notices, (Notices{{kStringImagesLeftOut, NoticeKind::Exclamation, c.cause}}));
        EXPECT_EQ(keysOf(r.workspace), (std::vector<FormatKey>{{32, 32, Color16}, {256, 256, WindowsXP}}));

        std::vector<uint8_t> alone = mixedFile(kIconFileType, {{nullptr, *c.png}});
        // With a single entry the block follows at 6 + 16 = 22.
        c.edit(alone, 6, 22);
        const IconReadResult a = live.read(alone);
        EXPECT_EQ(a.status, IconReadStatus::NothingUsable);
        EXPECT_EQ(a.notices, (Notices{{kStringNothingEditable, NoticeKind::Error, c.cause}}));
    }
}

// Windows XP images of 256 pixels a side, and those read from PNG images,
// are stored PNG-compressed; everything else stays a bitmap. Both read back
// as the same images, still marked.
TEST(IconRoundTrip, PngCompressedWhereWindowsExpectsIt) {
    for (const ResourceType type : {ResourceType::Icon, ResourceType::Cursor}) {
        SCOPED_TRACE(int(type));
        const bool cursor = type == ResourceType::Cursor;
        Live live;
        struct Rec {
            int32_t w, h;
            int bits;
            bool fromPng, wantPng;
        };
        // Cursors hold 32x32 images, so their PNG case can only come from the storedAsPng mark.
        // The icon list also has 256 pixels on just one side and at lower depths, where size
        // without 32 bits is not enough.
        const std::vector<Rec> recs =
            cursor ? std::vector<Rec>{{32, 32, 32, true, true}, {32, 32, 24, false, false}, {32, 32, 8, false, false}}
                   : std::vector<Rec>{{256, 256, 32, false, true}, {256, 128, 32, false, true},
                                      {16, 256, 32, false, true},  {256, 256, 8, false, false},
                                      {256, 256, 24, false, false}, {48, 48, 32, true, true},
                                      {32, 32, 32, false, false}};
        uint32_t seed = 40;
        for (const Rec& r : recs) {
            const int k = live.add(noiseDib(r.w, r.h, r.bits, seed++), cursor ? r.w - 1 : 0, 0);
            // Marks the record as if it had been read from a PNG, which add cannot do because it
            // builds from a bitmap.
            live.ws.formats[size_t(k)].storedAsPng = r.fromPng;
        }
        const std::vector<uint8_t> f = writeIconFile(live.ws, type);
        ASSERT_FALSE(f.empty());
        IconDirectory dir;
        ASSERT_EQ(readIconDirectory(f, dir), IconDirectoryStatus::Ok);
        // Gives the record indexes in the order they are written, which need not be the order in
        // the workspace, so entry i can be matched with its record.
        const std::vector<int> order = iconFileRecords(live.ws, type);
        ASSERT_EQ(dir.entries.size(), order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            const ImageFormat& rec = live.ws.formats[size_t(order[i])];
            SCOPED_TRACE(::testing::Message() << rec.width << "x" << rec.height << "x" << rec.colorFormat);
            const IconDirEntry& e = dir.entries[i];
            // Repeats the rule independently of the writer: 32 bits, and either a side of 256 or
            // the mark from an earlier read.
            const bool png = rec.colorFormat == WindowsXP && (rec.width == 256 || rec.height == 256 || rec.storedAsPng);
            const std::span<const uint8_t> block = std::span(f).subspan(e.imageOffset, e.bytesInResource);
            EXPECT_EQ(startsWithPngSignature(block), png);
            if (!png) continue;
            // The cast turns 256 into 0, as the directory stores it.
            EXPECT_EQ(e.width, uint8_t(rec.width));
            EXPECT_EQ(e.height, uint8_t(rec.height));
            EXPECT_EQ(e.colorCount, 0);
            EXPECT_EQ(e.planes, cursor ? uint16_t(rec.hotSpotX) : 1);
            // In a cursor this word is the vertical hot spot, which was set to 0 above. In an icon
            // it is the depth.
            EXPECT_EQ(e.bitCount, cursor ? 0 : 32);
        }
        const IconReadResult back = live.read(f);
        ASSERT_EQ(back.status, IconReadStatus::Read);
        EXPECT_TRUE(back.notices.empty());
        ASSERT_EQ(back.workspace.formats.size(), recs.size());
        for (const ImageFormat& want : live.ws.formats) {
            const ImageFormat* got = recordOf(back.workspace, want.width, want.height, want.colorFormat);
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(got->dib, want.dib);
            EXPECT_EQ(got->hotSpotX, want.hotSpotX);
            const bool png = want.colorFormat == WindowsXP && (want.width == 256 || want.height == 256 || want.storedAsPng);
            // The 256-pixel images did not have the mark before writing, but carry it after being
            // read from their PNG blocks.
            EXPECT_EQ(got->storedAsPng, png);
        }
        // And written again, the same bytes.
        EXPECT_EQ(writeIconFile(back.workspace, type), f);
    }
}

// Small PNG images can stand for large ones: together they unpack to no
// more than kLargestPngImagesRead bytes, and past that are left out.
TEST(IconRead, PngImagesCannotUnpackPastTheirLimit) {
    std::vector<Image> images;
    uint64_t claimed = 0;
    // Three widths and 129 heights give 387 distinct sizes, so no image can be ignored as a
    // duplicate of another.
    for (uint32_t w = 256; w >= 254; --w)
        for (uint32_t h = 256; h >= 128; --h) {
            // One filter byte and 4 * w colour bytes for each row, all zero, which compresses to
            // very little.
            const std::vector<uint8_t> zeros(size_t(h) * (1 + 4 * w), 0);
            images.push_back({nullptr, png_test::fileOf({png_test::ihdr(w, h, 8, 6), png_test::idat(zeros), png_test::kIend})});
            claimed += dibLayout(int32_t(w), int32_t(h), WindowsXP).dibSize;
        }
    // The sizes add up to about 78 million bytes. If the limit were raised above that, the test
    // would no longer reach it and fails here first.
    ASSERT_GT(claimed, kLargestPngImagesRead);
    const std::vector<uint8_t> f = mixedFile(kIconFileType, images);
    // Shows how far apart file size and unpacked size are, so a limit based on the length of the
    // file would not describe this case.
    ASSERT_LT(f.size(), claimed / 200);
    Live live;
    const IconReadResult r = live.read(f);
    ASSERT_EQ(r.status, IconReadStatus::Read);
    uint64_t held = 0;
    for (const ImageFormat& rec : r.workspace.formats) held += rec.dibSize;
    EXPECT_LE(held, kLargestPngImagesRead);
    EXPECT_GT(r.entriesLeftOut, 0u);
    EXPECT_EQ(r.workspace.formats.size() + r.entriesLeftOut, images.size());
    // Images dropped because of the limit are reported with the same cause as damaged data,
    // although their PNG data is sound.
    EXPECT_EQ(r.notices, (Notices{{kStringImagesLeftOut, NoticeKind::Exclamation, kLeftOutDamaged}}));
}

}  // namespace
}  // namespace easelry
