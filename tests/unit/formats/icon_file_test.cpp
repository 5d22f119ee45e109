// Tests of the icon file bytes: directory, classification, packed bitmaps (src/formats/icon_file.h).
#include "formats/icon_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "formats/png_file.h"
#include "png_test_files.h"

namespace easelry {
namespace {

// Builds packed bitmaps in memory, encodes them into icon and cursor files, and checks the
// resulting bytes by offset against hand-computed values. The write tests go from pixels through
// buildPackedDib and encodeIconFile to the directory words and image blocks. The read tests take
// such files back through readIconDirectory and classifyIconImage, and measurePackedDib supplies
// the offsets used to look inside a block. Refusal tests fill the output beforehand, so an empty
// result shows that a failed call clears it. PNG blocks are tested both as stored bytes and as
// converted 32-bit bitmaps.
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b.at(at) | (b.at(at + 1) << 8)); }
// Little-endian read, lowest byte first. The checked at() throws on an offset past the end, so a
// file that came out too short fails the test instead of being read out of bounds.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b.at(at)) | (uint32_t(b.at(at + 1)) << 8) | (uint32_t(b.at(at + 2)) << 16) |
           (uint32_t(b.at(at + 3)) << 24);
}

// A picture of the given shape whose pixels all come from a two-colour
// palette, so it packs at every depth.
DibPixels samplePixels(int32_t w, int32_t h, int bits) {
    DibPixels p;
    p.width = w;
    p.height = h;
    p.bitCount = bits;
    p.palette = {rgb(0, 0, 0), rgb(255, 255, 255)};
    // The sides are widened before multiplying, so the count is not formed in 32-bit signed
    // arithmetic. The mask member stays empty, which buildPackedDib accepts.
    p.pixels.resize(size_t(w) * size_t(h));
    // White falls on indexes 0, 3, 6 and so on, the rest is black. Alpha is 0xFF throughout, so a
    // 32-bit block built from these pixels has no transparent pixel to mask.
    for (size_t i = 0; i < p.pixels.size(); ++i)
        p.pixels[i] = (i % 3 == 0) ? 0xFFFFFFFFu : 0xFF000000u;
    return p;
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros need a function returning void. If
// packing fails, the failure is recorded and the test goes on with whatever the block holds.
std::vector<uint8_t> packed(int32_t w, int32_t h, int bits) {
    std::vector<uint8_t> dib;
    EXPECT_TRUE(buildPackedDib(samplePixels(w, h, bits), dib));
    return dib;
}

// One image to write, with the directory values expected for it. The hot spot is passed for both
// file types but checked only in cursor files, while iconPlanes and iconBitCount are checked only
// in icon files.
struct ImageCase {
    int32_t width, height;
    int bits;
    uint16_t hotX, hotY;
    // expected directory bytes and words
    uint8_t widthByte, heightByte, colorCount;
    // Both words are expected to be 0 at 1 and 4 bits, where colorCount carries the table size
    // instead, and 1 and the depth from 8 bits up.
    uint16_t iconPlanes, iconBitCount;
    uint32_t dibSize;  // 40 + 4 * table + XOR + AND
};

// Rows of both parts are padded to 4 bytes. For the 5x3 image at 8 bits, 5 bytes become 8, so XOR
// is 8 * 3 = 24, and 5 mask bits become 4 bytes, so AND is 4 * 3 = 12. With the header and 256
// table entries that makes 40 + 1024 + 24 + 12 = 1100.
const ImageCase kCases[] = {
    // 1 bit, 16x16: table 2, XOR 4*16, AND 4*16
    {16, 16, 1, 0, 0, 16, 16, 2, 0, 0, 40 + 8 + 64 + 64},
    // 4 bits, 32x32: table 16, XOR 16*32, AND 4*32
    {32, 32, 4, 31, 0, 32, 32, 16, 0, 0, 40 + 64 + 512 + 128},
    // 8 bits, odd width 5x3: rows of 8 bytes, mask rows of 4
    {5, 3, 8, 2, 1, 5, 3, 0, 1, 8, 40 + 1024 + 24 + 12},
    // 24 bits, 48x48: rows of 144 bytes
    {48, 48, 24, 0, 47, 48, 48, 0, 1, 24, 40 + 144 * 48 + 8 * 48},
    // 32 bits, 256x256: written as 0 in the directory
    {256, 256, 32, 128, 128, 0, 0, 0, 1, 32, 40 + 1024 * 256 + 32 * 256},
    // 32 bits, not square
    {24, 40, 32, 3, 39, 24, 40, 0, 1, 32, 40 + 96 * 40 + 4 * 40},
};

// The parameter is the type word of the file, so the same images are written once as an icon and
// once as a cursor.
class IconFileWriteTest : public ::testing::TestWithParam<int> {};

TEST_P(IconFileWriteTest, DirectoryAndImagesParseBack) {
    const int type = GetParam();
    std::vector<std::vector<uint8_t>> dibs;
    std::vector<IconImageRef> refs;
    for (const ImageCase& c : kCases) dibs.push_back(packed(c.width, c.height, c.bits));
    for (size_t i = 0; i < dibs.size(); ++i) refs.push_back({dibs[i], kCases[i].hotX, kCases[i].hotY});
    // A copy taken before encoding, compared at the end to show that doubling the heights happens
    // in the file and not in the caller's blocks.
    const std::vector<std::vector<uint8_t>> before = dibs;

    std::vector<uint8_t> file;
    ASSERT_TRUE(encodeIconFile(type, refs, file));

    const size_t n = std::size(kCases);
    EXPECT_EQ(le16(file, 0), 0);
    EXPECT_EQ(le16(file, 2), type);
    EXPECT_EQ(le16(file, 4), n);
    // Images start right after the 6-byte header and the 16-byte entries. With the six cases the
    // first one lies at 6 + 96 = 102 and, being 176 bytes long, puts the second at 278.
    uint32_t expectOffset = uint32_t(6 + 16 * n);
    for (size_t i = 0; i < n; ++i) {
        const ImageCase& c = kCases[i];
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << "x" << c.bits);
        const size_t e = 6 + 16 * i;
        EXPECT_EQ(file[e + 0], c.widthByte);
        EXPECT_EQ(file[e + 1], c.heightByte);
        EXPECT_EQ(file[e + 2], c.colorCount);
        EXPECT_EQ(file[e + 3], 0);
        // The words at 4 and 6 of an entry depend on the file type: the hot spot in a cursor,
        // planes and bit count in an icon.
        if (type == kCursorFileType) {
            EXPECT_EQ(le16(file, e + 4), c.hotX);
            EXPECT_EQ(le16(file, e + 6), c.hotY);
        } else {
            EXPECT_EQ(le16(file, e + 4), c.iconPlanes);
            EXPECT_EQ(le16(file, e + 6), c.iconBitCount);
        }
        EXPECT_EQ(le32(file, e + 8), c.dibSize);
        EXPECT_EQ(le32(file, e + 12), expectOffset);

        // The image in the file: the caller's block with the stacked height
        // and the size of both parts, every other byte the same.
        const uint32_t at = le32(file, e + 12);
        // Stops the test before the iterators below could run past the end. The sum is formed in
        // 64 bits so that a bad offset near 4 GiB cannot wrap and pass.
        ASSERT_LE(uint64_t(at) + c.dibSize, file.size());
        EXPECT_EQ(int32_t(le32(file, at + 8)), 2 * c.height);
        // Mask rows take one bit per pixel, rounded up to 32 bits: width 48 gives (48 + 31) / 32 =
        // 2 words, so 8 bytes a row and 384 for 48 rows.
        const uint32_t andSize = ((uint32_t(c.width) + 31) / 32) * 4 * uint32_t(c.height);
        // The caller's header counts the colour part alone in its image size field, so the file's
        // value must be this plus the mask.
        const uint32_t xorSize = le32(before[i], 20);
        EXPECT_EQ(le32(file, at + 20), xorSize + andSize);
        std::vector<uint8_t> img(file.begin() + at, file.begin() + at + c.dibSize);
        std::vector<uint8_t> expect(before[i].begin(), before[i].begin() + c.dibSize);
        // Height and image size were checked above. Overwriting them with the caller's values lets
        // one comparison cover the remaining bytes of the block.
        std::memcpy(img.data() + 8, expect.data() + 8, 4);
        std::memcpy(img.data() + 20, expect.data() + 20, 4);
        EXPECT_EQ(img, expect);
        // Blocks lie back to back in directory order without padding, so the running sum is also
        // the expected file size after the last one.
        expectOffset += c.dibSize;
    }
    EXPECT_EQ(file.size(), expectOffset);
    // The caller's blocks keep the single height and the XOR size.
    EXPECT_EQ(dibs, before);
    // The second case is 32x32 at 4 bits. These fixed numbers hold even if the copy and the blocks
    // had been changed together.
    EXPECT_EQ(le32(dibs[1], 8), 32u);
    EXPECT_EQ(le32(dibs[1], 20), 512u);
}

INSTANTIATE_TEST_SUITE_P(Types, IconFileWriteTest, ::testing::Values(int(kIconFileType), int(kCursorFileType)));

TEST(IconFileWrite, WrittenExampleOf32x32x16) {
    // Header height 64 and image size 512 + 128 in the file; first block at 22.
    std::vector<uint8_t> dib = packed(32, 32, 4);
    std::vector<uint8_t> file;
    ASSERT_TRUE(encodeIconFile(kIconFileType, {{dib}}, file));
    // The offset field is at 12 within an entry, so 6 + 12 = 18 for the first. With one entry the
    // image follows at 6 + 16 = 22.
    EXPECT_EQ(le32(file, 18), 22u);
    EXPECT_EQ(le32(file, 22 + 8), 64u);
    EXPECT_EQ(le32(file, 22 + 20), 640u);
    EXPECT_EQ(le32(dib, 8), 32u);
    EXPECT_EQ(le32(dib, 20), 512u);
}

TEST(IconFileWrite, RefusesWhatItCannotWrite) {
    // A sound 16x16 image of 40 + 1024 + 256 + 64 = 1384 bytes. Each variant below spoils a copy
    // of it in one respect, so a refusal can be traced to that change.
    const std::vector<uint8_t> good = packed(16, 16, 8);
    // One byte short of 1384, so the last mask row is incomplete while the header and colours are
    // intact.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    std::vector<uint8_t> wideTable = good;
    wideTable[32] = 1;  // colours used 256 + 1
    wideTable[33] = 1;
    std::vector<uint8_t> compressed = good;
    compressed[16] = 1;
    std::vector<uint8_t> depth16 = good;
    depth16[14] = 16;
    std::vector<uint8_t> topDown = good;
    // The four bytes from 8 give 0xFFFFFFF0, which is -16 as a signed height and marks a top-down
    // bitmap.
    topDown[8] = 0xF0;
    topDown[9] = topDown[10] = topDown[11] = 0xFF;  // height -16
    std::vector<uint8_t> huge = good;
    huge[4] = 0;
    huge[5] = 0;
    huge[6] = 0;
    huge[7] = 0x40;  // width 2^30: its rows could never be held
    // A packed bitmap header takes 40 bytes, so 39 leave its last field incomplete.
    const std::vector<uint8_t> tooShortForHeader(good.begin(), good.begin() + 39);

    struct Bad {
        const char* what;
        int type;
        std::vector<IconImageRef> images;
    };
    // The short mask case puts a good image first, so the failure comes at the second one and the
    // output must still end up empty.
    const Bad cases[] = {
        {"type 0", 0, {{good}}},
        {"type 3", 3, {{good}}},
        {"no images", kIconFileType, {}},
        {"short AND mask", kIconFileType, {{good}, {truncated}}},
        {"colour table past 2^bits", kIconFileType, {{wideTable}}},
        {"compressed", kCursorFileType, {{compressed}}},
        {"16 bits", kIconFileType, {{depth16}}},
        {"negative height", kIconFileType, {{topDown}}},
        {"huge width", kIconFileType, {{huge}}},
        {"no header", kIconFileType, {{tooShortForHeader}}},
    };
    for (const Bad& c : cases) {
        // Starts with three bytes in it, so the empty check fails if the encoder returns early
        // without clearing its output.
        std::vector<uint8_t> file{1, 2, 3};
        EXPECT_FALSE(encodeIconFile(c.type, c.images, file)) << c.what;
        EXPECT_TRUE(file.empty()) << c.what;
    }
}

TEST(IconFileWrite, BytesAfterTheMaskAreNotWritten) {
    std::vector<uint8_t> dib = packed(8, 8, 1);
    const size_t size = dib.size();
    // One byte more than the header implies. The 8x8 block measures 40 + 8 + 32 + 32 = 112, and
    // both the size field at 6 + 8 and the file length must leave the extra byte out.
    dib.push_back(0xAB);
    std::vector<uint8_t> file;
    ASSERT_TRUE(encodeIconFile(kIconFileType, {{dib}}, file));
    EXPECT_EQ(le32(file, 14), size);
    EXPECT_EQ(file.size(), 22 + size);
}

TEST(PackedDib, PacksEveryDepthBottomUp) {
    // 3x2 picture: top row red, green, blue; bottom row white, black, red.
    const uint32_t R = 0xFF0000FF, G = 0xFF00FF00, B = 0xFFFF0000, W = 0xFFFFFFFF, K = 0xFF000000;
    const std::vector<uint32_t> px = {R, G, B, W, K, R};
    const std::vector<ColorValue> pal = {rgb(0, 0, 0), rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255),
                                         rgb(255, 255, 255)};
    struct Case {
        int bits;
        std::vector<uint8_t> row0;  // bottom row of the DIB, padded
        std::vector<uint8_t> row1;  // top row
    };
    // At 4 bits the left pixel takes the high half of a byte. White, black, red are entries 4, 0,
    // 1 and pack to 0x40, 0x10; red, green, blue are 1, 2, 3 and pack to 0x12, 0x30. Both rows are
    // then padded to 4 bytes.
    const Case cases[] = {
        {4, {0x40, 0x10, 0, 0}, {0x12, 0x30, 0, 0}},
        {8, {4, 0, 1, 0}, {1, 2, 3, 0}},
        {24, {255, 255, 255, 0, 0, 0, 0, 0, 255, 0, 0, 0}, {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        DibPixels p{3, 2, c.bits, px, {}, pal};
        std::vector<uint8_t> dib;
        ASSERT_TRUE(buildPackedDib(p, dib)) << c.bits;
        PackedDibLayout l;
        ASSERT_TRUE(measurePackedDib(dib, l));
        EXPECT_EQ(l.totalSize, dib.size());
        const size_t stride = c.row0.size();
        // The first stored row is the bottom of the picture and the next one is the top.
        std::vector<uint8_t> bottom(dib.begin() + l.xorOffset, dib.begin() + l.xorOffset + stride);
        std::vector<uint8_t> top(dib.begin() + l.xorOffset + stride, dib.begin() + l.xorOffset + 2 * stride);
        EXPECT_EQ(bottom, c.row0) << c.bits;
        EXPECT_EQ(top, c.row1) << c.bits;
        if (c.bits <= 8) {
            // The palette has five colours, but the table is filled up to 16 or 256 entries and
            // the header states that full count.
            EXPECT_EQ(le32(dib, 32), 1u << c.bits);  // full table
            EXPECT_EQ(dib[40 + 4 * 1 + 2], 255);        // entry 1 is red: B, G, R, 0
            EXPECT_EQ(dib[40 + 4 * 3 + 0], 255);        // entry 3 is blue
            EXPECT_EQ(dib[l.xorOffset - 4], 0);         // padding entries black
        } else {
            EXPECT_EQ(le32(dib, 32), 0u);
        }
        EXPECT_EQ(le32(dib, 20), l.xorSize);
        EXPECT_EQ(le32(dib, 8), 2u);
    }
}

TEST(PackedDib, MaskFromInputOrFromAlpha) {
    // 2x2: top-left masked by input; in 32 bits the top-right has alpha 0.
    const std::vector<uint32_t> px = {0xFF000000, 0x00FFFFFF, 0x80FFFFFF, 0xFFFFFFFF};
    // Row by row from the top, 1 meaning masked: top-left and bottom-right. In mask bytes the
    // leftmost pixel is 0x80 and the second 0x40.
    const std::vector<uint8_t> mask = {1, 0, 0, 1};
    struct Case {
        int bits;
        uint8_t topMaskByte, bottomMaskByte;
    };
    // The white pixels with alpha 0 and 0x80 still match the white palette entry at 1 bit, so
    // alpha plays no part in finding an index. At 32 bits only the top-right pixel has alpha 0,
    // giving 0x40 on top and 0 below.
    const Case cases[] = {
        {1, 0x80, 0x40},
        {24, 0x80, 0x40},
        {32, 0x40, 0x00},  // derived from alpha; the given mask is not used
    };
    for (const Case& c : cases) {
        DibPixels p{2, 2, c.bits, px, mask, {rgb(0, 0, 0), rgb(255, 255, 255)}};
        std::vector<uint8_t> dib;
        ASSERT_TRUE(buildPackedDib(p, dib)) << c.bits;
        PackedDibLayout l;
        ASSERT_TRUE(measurePackedDib(dib, l));
        EXPECT_EQ(dib[l.andOffset], c.bottomMaskByte) << c.bits;
        // Mask rows are 4 bytes here and stored bottom up, so the top row is the second one.
        EXPECT_EQ(dib[l.andOffset + 4], c.topMaskByte) << c.bits;
    }
    DibPixels p{2, 2, 32, px, {}, {}};
    std::vector<uint8_t> dib;
    ASSERT_TRUE(buildPackedDib(p, dib));
    // Straight colour and alpha: the half-transparent white stays white.
    EXPECT_EQ(dib[40 + 0], 0xFF);
    EXPECT_EQ(dib[40 + 3], 0x80);
}

TEST(PackedDib, RefusesBadInput) {
    // 16 pixels with a two-entry palette. It must pack, as checked below, or the refusals of its
    // altered copies would prove nothing.
    const DibPixels ok = samplePixels(4, 4, 8);
    DibPixels notInPalette = ok;
    notInPalette.pixels[5] = 0xFF0000FF;
    DibPixels paletteTooLong = samplePixels(4, 4, 1);
    paletteTooLong.palette.push_back(rgb(1, 2, 3));
    DibPixels noPalette = ok;
    noPalette.palette.clear();
    DibPixels shortPixels = ok;
    shortPixels.pixels.pop_back();
    DibPixels shortMask = ok;
    // 15 mask bytes for 16 pixels. An empty mask is accepted, but one that is present must cover
    // the picture.
    shortMask.mask.assign(15, 0);
    DibPixels depth2 = ok;
    depth2.bitCount = 2;
    DibPixels zeroWidth = ok;
    zeroWidth.width = 0;
    DibPixels tooTall = ok;
    tooTall.height = kMaxDibSide + 1;

    std::vector<uint8_t> dib;
    ASSERT_TRUE(buildPackedDib(ok, dib));
    for (const DibPixels* p : {&notInPalette, &paletteTooLong, &noPalette, &shortPixels, &shortMask, &depth2,
                               &zeroWidth, &tooTall}) {
        // Refilled for each case, since the previous refusal has emptied it.
        dib.assign(3, 1);
        EXPECT_FALSE(buildPackedDib(*p, dib));
        EXPECT_TRUE(dib.empty());
    }
}

TEST(IconFileRead, DirectoryAndImagesAsWritten) {
    const std::vector<uint8_t> a = packed(48, 48, 8), b = packed(256, 256, 32);
    std::vector<uint8_t> file;
    ASSERT_TRUE(encodeIconFile(kCursorFileType, {{a, 7, 9}, {b, 255, 0}}, file));
    IconDirectory dir;
    ASSERT_EQ(readIconDirectory(file, dir), IconDirectoryStatus::Ok);
    EXPECT_EQ(dir.type, kCursorFileType);
    ASSERT_EQ(dir.entries.size(), 2u);
    EXPECT_EQ(dir.entries[0].width, 48);
    // The reader hands over the two words as they are in the file. In a cursor these fields
    // therefore hold the hot spot, here 7 and 9.
    EXPECT_EQ(dir.entries[0].planes, 7);
    EXPECT_EQ(dir.entries[0].bitCount, 9);
    // 256 does not fit a byte and is stored as 0, so the real side has to come from the image
    // block.
    EXPECT_EQ(dir.entries[1].width, 0);
    EXPECT_EQ(dir.entries[1].planes, 255);
    // Two entries put the first image at 6 + 32 = 38, and the second follows it directly.
    EXPECT_EQ(dir.entries[1].imageOffset, 38 + a.size());
    EXPECT_EQ(dir.entries[1].bytesInResource, b.size());

    // Each block measures as the packed image it came from.
    const std::vector<uint8_t>* dibs[] = {&a, &b};
    for (size_t i = 0; i < 2; ++i) {
        const IconDirEntry& e = dir.entries[i];
        PackedDibLayout fromFile, original;
        ASSERT_EQ(classifyIconImage(std::span(file).subspan(e.imageOffset, e.bytesInResource), fromFile),
                  IconImageKind::Dib);
        ASSERT_TRUE(measurePackedDib(*dibs[i], original));
        EXPECT_EQ(fromFile.totalSize, original.totalSize);
        // The block in the file has a doubled height and the packed one a single height, so
        // equality here means that classifying halves the stored value.
        EXPECT_EQ(fromFile.height, original.height);
        EXPECT_EQ(fromFile.xorOffset, original.xorOffset);
    }
    // A short block is never measured past its end.
    PackedDibLayout l;
    const IconDirEntry& e = dir.entries[0];
    EXPECT_EQ(classifyIconImage(std::span(file).subspan(e.imageOffset, e.bytesInResource - 1), l),
              IconImageKind::Unsupported);
}


// ---------------------------------------------------------------------------
// PNG-compressed images
// ---------------------------------------------------------------------------

// An RGBA PNG of w x h whose pixel (x, y) has alpha 0 where x == y.
std::vector<uint8_t> rgbaPng(int32_t w, int32_t h) {
    Picture p;
    EXPECT_TRUE(makePicture(p, w, h, 32));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Picture rows are stored bottom up, so row y counted from the top lies at h - 1 - y.
            uint8_t* px = p.bits.data() + size_t(h - 1 - y) * p.stride() + 4 * size_t(x);
            px[0] = uint8_t(x);
            px[1] = uint8_t(y);
            px[2] = 7;
            px[3] = x == y ? 0 : uint8_t(100 + x);
        }
    std::vector<uint8_t> png;
    EXPECT_TRUE(encodePng(p, png));
    return png;
}

TEST(IconFileWrite, PngImagesAreStoredAsTheyAreWithTheirOwnEntry) {
    const std::vector<uint8_t> dib = packed(16, 16, 4), big = rgbaPng(256, 256), small = rgbaPng(48, 20);
    for (const int type : {int(kIconFileType), int(kCursorFileType)}) {
        SCOPED_TRACE(type);
        std::vector<uint8_t> file;
        // The third image passes a bitmap as well as a PNG. The PNG is the one expected in the
        // file, and the hot spot applies to it as it does to a bitmap.
        ASSERT_TRUE(encodeIconFile(type, {{dib}, {{}, 5, 6, big}, {dib, 7, 8, small}}, file));
        struct Want {
            uint8_t width, height;
            const std::vector<uint8_t>* png;
            uint16_t hotX, hotY;
        };
        const Want want[] = {{0, 0, &big, 5, 6}, {48, 20, &small, 7, 8}};
        for (size_t i = 0; i < 2; ++i) {
            // Skips the first entry, which belongs to the bitmap.
            const size_t e = 6 + 16 * (i + 1);
            EXPECT_EQ(file[e], want[i].width);
            EXPECT_EQ(file[e + 1], want[i].height);
            EXPECT_EQ(file[e + 2], 0);  // colour count
            EXPECT_EQ(file[e + 3], 0);
            // An icon entry for a PNG states 1 plane and 32 bits, with a colour count of 0. In a
            // cursor the same words carry the hot spot.
            EXPECT_EQ(le16(file, e + 4), type == kCursorFileType ? want[i].hotX : 1);
            EXPECT_EQ(le16(file, e + 6), type == kCursorFileType ? want[i].hotY : 32);
            EXPECT_EQ(le32(file, e + 8), want[i].png->size());
            const uint32_t at = le32(file, e + 12);
            ASSERT_LE(at + want[i].png->size(), file.size());
            EXPECT_EQ(std::vector<uint8_t>(file.begin() + at, file.begin() + at + want[i].png->size()), *want[i].png);
        }
        EXPECT_EQ(le32(file, 6 + 16 * 2 + 12), le32(file, 6 + 16 + 12) + big.size());
    }
    std::vector<uint8_t> notPng = big;
    // The signature takes 8 bytes and the chunk length 4, so byte 12 is the first letter of the
    // chunk type. The signature is still intact, which shows that the writer looks further than
    // that.
    notPng[12] = 'X';  // IHDR's type
    std::vector<uint8_t> file{1};
    EXPECT_FALSE(encodeIconFile(kIconFileType, {{dib}, {{}, 0, 0, notPng}}, file));
    EXPECT_TRUE(file.empty());
}

TEST(IconImage, PngBlocksBecome32BitPackedImages) {
    using namespace png_test;
    // A grey image without alpha: opaque; RGBA: the mask follows alpha.
    const std::vector<uint8_t> grey = fileOf({ihdr(3, 2, 2, 0), idat(unfilteredRows({{0x1B}, {0xE4}})), kIend});
    const std::vector<uint8_t> rgba = rgbaPng(5, 3);
    struct Case {
        const char* what;
        const std::vector<uint8_t>* png;
        int32_t width, height;
    };
    for (const Case& c : {Case{"grey", &grey, 3, 2}, Case{"RGBA", &rgba, 5, 3}}) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> dib;
        // Set to true beforehand, so the check below shows that the call itself clears it.
        bool outOfMemory = true;
        ASSERT_EQ(packedDibFromPng(*c.png, dib, outOfMemory), IconImageProblem::None);
        EXPECT_FALSE(outOfMemory);
        EXPECT_EQ(iconImageProblem(*c.png), IconImageProblem::None);
        PackedDibLayout l;
        ASSERT_TRUE(measurePackedDib(dib, l));
        EXPECT_EQ(l.totalSize, dib.size());
        EXPECT_EQ(l.width, c.width);
        EXPECT_EQ(l.height, c.height);
        EXPECT_EQ(l.bitCount, 32);
        EXPECT_EQ(le32(dib, 20), l.xorSize);
        Picture p;
        // Decoded a second time as the reference, so the conversion is compared with the picture
        // pixel by pixel.
        ASSERT_EQ(decodePng(*c.png, p, 256), PngStatus::Ok);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                // At 32 bits a row is exactly 4 * width bytes and needs no padding, so a pixel
                // index times 4 is enough. The mask below does need its stride.
                const uint8_t* px = dib.data() + l.xorOffset + 4 * size_t((c.height - 1 - y) * c.width + x);
                const ColorValue color = rgb(px[2], px[1], px[0]);
                EXPECT_EQ(color, p.colorAt(x, y)) << x << "," << y;
                EXPECT_EQ(px[3], p.alphaAt(x, y)) << x << "," << y;
                // Bit 7 of a mask byte is the leftmost pixel: x = 4 is tested with 0x80 >> 4 =
                // 0x08 in the first byte of the row.
                const bool masked = dib[l.andOffset + l.andStride * size_t(c.height - 1 - y) + size_t(x / 8)] &
                                    (0x80u >> (x % 8));
                EXPECT_EQ(masked, px[3] == 0) << x << "," << y;
            }
    }

    // What cannot be held says why.
    std::vector<uint8_t> damaged = rgba;
    // The signature and the IHDR chunk fill the first 33 bytes, and the next chunk's length and
    // type take 8 more, so its data starts at 41.
    damaged[45] ^= 0xFF;  // inside the compressed data
    // One picture is a single column over the 256 limit. The other declares a depth of 3 bits,
    // which PNG does not have, and contains no image data.
    const std::vector<uint8_t> wide = rgbaPng(257, 1), bad = fileOf({ihdr(1, 1, 3, 0), kIend});
    const std::pair<const std::vector<uint8_t>*, IconImageProblem> problems[] = {
        {&damaged, IconImageProblem::Damaged}, {&wide, IconImageProblem::TooLarge}, {&bad, IconImageProblem::Damaged}};
    for (const auto& [png, problem] : problems) {
        std::vector<uint8_t> dib{1};
        bool outOfMemory = true;
        EXPECT_EQ(packedDibFromPng(*png, dib, outOfMemory), problem);
        EXPECT_FALSE(outOfMemory);
        EXPECT_TRUE(dib.empty());
        // The check without a conversion must give the same reason as the conversion itself.
        EXPECT_EQ(iconImageProblem(*png), problem);
    }
}

}  // namespace
}  // namespace easelry
