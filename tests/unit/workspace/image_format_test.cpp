// Tests of one image format's layout and helpers (src/workspace/image_format.h).
#include "workspace/image_format.h"

#include "editor/undo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "workspace_fixture.h"

namespace easelry {
namespace {

TEST(ImageFormatConversions, BitCountOfCode) {
    const struct { int32_t code, bits; } cases[] = {
        {Monochrome, 1}, {Color16, 4}, {Color256, 8}, {TrueColor, 24},
        {WindowsXP, 32}, {0, 24},      {999, 24},     {24, 24},
    };
    for (const auto& c : cases) EXPECT_EQ(bitCountOf(c.code), c.bits) << c.code;
}

TEST(ImageFormatConversions, CodeOfHeaderUsesBitsTimesPlanes) {
    // The depth is bits times planes: 2 x 2 = 4 gives Color16 and 16 x 2 = 32 gives WindowsXP.
    // Products that match no format, here 0 and 16, become TrueColor.
    const struct { uint16_t bits, planes; int32_t code; } cases[] = {
        {1, 1, Monochrome}, {4, 1, Color16},  {8, 1, Color256}, {24, 1, TrueColor},
        {32, 1, WindowsXP}, {16, 1, TrueColor}, {2, 2, Color16}, {4, 2, Color256},
        {0, 1, TrueColor},  {16, 2, WindowsXP},
    };
    for (const auto& c : cases) {
        BitmapInfoHeader h;
        h.bitCount = c.bits;
        h.planes = c.planes;
        EXPECT_EQ(colorFormatOf(h), c.code) << c.bits << "x" << c.planes;
    }
}

TEST(ImageFormatConversions, PaletteEntriesAndOddDepthRewrite) {
    // A used count of 0 means a full table at 1, 4 and 8 bit and no table otherwise. Other counts
    // are taken as given but capped: 100 at 4 bit gives 16, 70000 at 32 bit gives 256. Depths 2
    // and 16 are rewritten to 24.
    const struct { uint16_t bits; uint32_t used, entries; uint16_t bitsAfter; } cases[] = {
        {1, 0, 2, 1},     {4, 0, 16, 4},   {8, 0, 256, 8},   {32, 0, 0, 32},
        {24, 0, 0, 24},   {16, 0, 0, 24},  {2, 0, 0, 24},    {8, 17, 17, 8},
        {4, 100, 16, 4},  {1, 9, 2, 1},    {24, 5, 5, 24},   {16, 3, 3, 16},
        {32, 70000, 256, 32},
    };
    for (const auto& c : cases) {
        BitmapInfoHeader h;
        h.bitCount = c.bits;
        h.clrUsed = c.used;
        EXPECT_EQ(paletteEntries(h), c.entries) << c.bits << "/" << c.used;
        // paletteEntries changes the header it is given, so code that needs the depth as it was
        // stored has to read it before the call.
        EXPECT_EQ(h.bitCount, c.bitsAfter) << c.bits << "/" << c.used;
    }
}

TEST(ImageFormatLayout, PackedSizesAtAwkwardWidths) {
    // Height 2 throughout: xorSize and andSize are two rows.
    const struct { int32_t code, width; uint32_t xorSize, andStride, andSize, dibSize; } cases[] = {
        {Monochrome, 1, 8, 4, 8, 64},      {Monochrome, 7, 8, 4, 8, 64},
        {Monochrome, 8, 8, 4, 8, 64},      {Monochrome, 31, 8, 4, 8, 64},
        {Monochrome, 32, 8, 4, 8, 64},     {Monochrome, 33, 16, 8, 16, 80},
        {Monochrome, 256, 64, 32, 64, 176},
        {Color16, 1, 8, 4, 8, 120},        {Color16, 7, 8, 4, 8, 120},
        {Color16, 8, 8, 4, 8, 120},        {Color16, 31, 32, 4, 8, 144},
        {Color16, 32, 32, 4, 8, 144},      {Color16, 33, 40, 8, 16, 160},
        {Color16, 256, 256, 32, 64, 424},
        {Color256, 1, 8, 4, 8, 1080},      {Color256, 7, 16, 4, 8, 1088},
        {Color256, 8, 16, 4, 8, 1088},     {Color256, 31, 64, 4, 8, 1136},
        {Color256, 32, 64, 4, 8, 1136},    {Color256, 33, 72, 8, 16, 1152},
        {Color256, 256, 512, 32, 64, 1640},
        {TrueColor, 1, 8, 4, 8, 56},       {TrueColor, 7, 48, 4, 8, 96},
        {TrueColor, 8, 48, 4, 8, 96},      {TrueColor, 31, 192, 4, 8, 240},
        {TrueColor, 32, 192, 4, 8, 240},   {TrueColor, 33, 200, 8, 16, 256},
        {TrueColor, 256, 1536, 32, 64, 1640},
        {WindowsXP, 1, 8, 4, 8, 56},       {WindowsXP, 7, 56, 4, 8, 104},
        {WindowsXP, 8, 64, 4, 8, 112},     {WindowsXP, 31, 248, 4, 8, 296},
        {WindowsXP, 32, 256, 4, 8, 304},   {WindowsXP, 33, 264, 8, 16, 320},
        {WindowsXP, 256, 2048, 32, 64, 2152},
    };
    for (const auto& c : cases) {
        // Rows are padded to 4 bytes. TrueColor at width 7 has 21 bytes, padded to 24, so 48 for
        // two rows; its mask row of 7 bits takes 4 bytes, so 8. The whole is a 40-byte header, 4
        // bytes per table entry and both parts: 40 + 0 + 48 + 8 = 96. Color256 adds 1024 for its
        // table.
        const DibLayout l = dibLayout(c.width, 2, c.code);
        SCOPED_TRACE(testing::Message() << c.code << " w" << c.width);
        EXPECT_TRUE(l.valid);
        EXPECT_EQ(l.xorSize, c.xorSize);
        EXPECT_EQ(l.andStride, c.andStride);
        EXPECT_EQ(l.andSize, c.andSize);
        EXPECT_EQ(l.dibSize, c.dibSize);
    }
    EXPECT_FALSE(dibLayout(0, 16, Color16).valid);
    // A side of 257 is refused, while the width of 256 above is still valid. Zero and negative
    // sides are refused too.
    EXPECT_FALSE(dibLayout(16, 257, Color16).valid);
    EXPECT_FALSE(dibLayout(-4, 16, WindowsXP).valid);
}

TEST(ImageFormatHeader, ReadsLittleEndianFieldsAndRefusesShortBlocks) {
    // Fields are little-endian: F0 FF FF FF is the signed height -16, 34 12 is 0x1234 and 10 01 is
    // 0x110.
    uint8_t raw[40] = {40, 0, 0, 0, 16, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0xFF, 1, 0, 8, 0,
                       0,  0, 0, 0, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                       0x10, 1, 0, 0, 0, 0, 0, 0};
    BitmapInfoHeader h;
    ASSERT_TRUE(readBitmapInfoHeader(raw, sizeof raw, h));
    EXPECT_EQ(h.width, 16);
    EXPECT_EQ(h.height, -16);
    EXPECT_EQ(h.bitCount, 8);
    EXPECT_EQ(h.sizeImage, 0x1234u);
    EXPECT_EQ(h.clrUsed, 0x110u);
    uint8_t back[40] = {};
    writeBitmapInfoHeader(h, back);
    // Comparing all 40 bytes also covers the fields not checked one by one above, such as planes.
    EXPECT_EQ(0, std::memcmp(raw, back, 40));
    EXPECT_FALSE(readBitmapInfoHeader(raw, 39, h));
    EXPECT_FALSE(readBitmapInfoHeader(nullptr, 40, h));
}

StringLookup testStrings() {
    // Static, because the returned lambda still uses the map after this function has ended.
    static const std::map<int, std::string> texts = {
        {1255, "Monochrome"},        {1256, "16 colors"},          {1257, "256 colors"},
        {1258, "True Color"},        {1259, "Windows XP"},         {2049, "%dx%d, %d color"},
        {2050, "%dx%d, True Color"}, {2051, "%dx%d, Windows XP"},  {2123, "%d bit, %d colors"},
        {2124, "24 bit, True Color"}, {2125, "32 bit, Windows XP"},
    };
    return [](int id) {
        auto it = texts.find(id);
        return it == texts.end() ? std::string() : it->second;
    };
}

TEST(ImageFormatText, DescriptionsOfEachFormat) {
    const auto lookup = testStrings();
    // The count in the text is 2 to the power of the depth, so 1 bit reads 2 colors and 8 bit
    // reads 256; TrueColor and WindowsXP have texts without a count.
    const struct { int32_t w, h, code; const char *name, *brief, *depth; } cases[] = {
        {32, 32, Monochrome, "Monochrome", "32x32, 2 color", "1 bit, 2 colors"},
        {16, 16, Color16, "16 colors", "16x16, 16 color", "4 bit, 16 colors"},
        {48, 24, Color256, "256 colors", "48x24, 256 color", "8 bit, 256 colors"},
        {24, 24, TrueColor, "True Color", "24x24, True Color", "24 bit, True Color"},
        {128, 64, WindowsXP, "Windows XP", "128x64, Windows XP", "32 bit, Windows XP"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatDescription(c.code, lookup), c.name);
        EXPECT_EQ(shortDescription(c.w, c.h, c.code, lookup), c.brief);
        EXPECT_EQ(depthDescription(c.code, lookup), c.depth);
    }
    // Unlike bitCountOf, which falls back to 24, an unknown code gives an empty text here.
    EXPECT_EQ(formatDescription(12, lookup), "");
}

TEST(ImageFormatText, FillersNeverReadMoreThanTheyAreGiven) {
    // Numbers replace %d from left to right. Once they run out the remaining %d stay as text,
    // where printf would read arguments that were not passed.
    EXPECT_EQ(fillNumbers("%d %d %d", {1}), "1 %d %d");
    // Other sequences, %n among them, are copied as they stand, and %% becomes a single %.
    EXPECT_EQ(fillNumbers("%s%n%x 100%% %d", {7}), "%s%n%x 100% 7");
    EXPECT_EQ(fillNumbers("tail %", {1}), "tail %");
    // Just the first %s is replaced; the second one and the %d stay in the text.
    EXPECT_EQ(fillString("remove the %s image? %s %d", "16x16, 16 color"),
              "remove the 16x16, 16 color image? %s %d");
}

// An 8-bit image of the given table, width 4, height 1, pixels as given.
ImageFormat indexedImage(const std::array<ColorValue, 256>& table, const std::array<uint8_t, 4>& px) {
    ImageFormat rec;
    rec.width = 4;
    rec.height = 1;
    rec.colorFormat = Color256;
    const DibLayout l = dibLayout(4, 1, Color256);
    rec.xorSize = l.xorSize;
    rec.andSize = l.andSize;
    rec.andStride = l.andStride;
    rec.dibSize = l.dibSize;
    // The table, the pixels and the mask live in dib, so it needs its size before they are set.
    // The zeroed mask leaves all four pixels opaque.
    rec.dib.assign(l.dibSize, 0);
    for (uint32_t i = 0; i < 256; ++i) rec.setTableColor(i, table[i]);
    std::copy(px.begin(), px.end(), rec.xorBits());
    return rec;
}

std::array<ColorValue, 256> systemLayoutTable() {
    std::array<ColorValue, 256> t{};
    // The ten entries at either end are left to withSystemColours. Red equals the index, so each
    // entry in between has its own colour and can be traced after a move.
    for (int i = 10; i <= 245; ++i) t[size_t(i)] = rgb(uint8_t(i), 7, uint8_t(255 - i));
    return testing_ws::withSystemColours(t);
}

TEST(ImageFormatRelayout, SystemLayoutMovesEntriesAndPixelsKeepTheirColours) {
    const auto table = systemLayoutTable();
    ImageFormat rec = indexedImage(table, {1, 100, 255, 247});
    // Table and pixels change together: the twenty system colours gather in entries 0 to 19, and
    // entries 10 to 245 move up by ten, so index 100 becomes 110.
    ASSERT_TRUE(relayoutSystemPaletteImage(rec));
    const uint8_t* px = rec.xorBits();
    EXPECT_EQ(px[0], 6);    // maroon
    EXPECT_EQ(px[1], 110);
    EXPECT_EQ(px[2], 17);   // white
    EXPECT_EQ(px[3], 19);   // medium grey
    const uint8_t old[4] = {1, 100, 255, 247};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rec.tableColor(px[i]), table[old[i]]);
    const ColorValue fixed[20] = {
        rgb(0, 0, 0),       rgb(128, 0, 128),   rgb(0, 0, 128),     rgb(0, 128, 128),
        rgb(0, 128, 0),     rgb(128, 128, 0),   rgb(128, 0, 0),     rgb(192, 192, 192),
        rgb(192, 220, 192), rgb(166, 202, 240), rgb(128, 128, 128), rgb(255, 0, 255),
        rgb(0, 0, 255),     rgb(0, 255, 255),   rgb(0, 255, 0),     rgb(255, 255, 0),
        rgb(255, 0, 0),     rgb(255, 255, 255), rgb(255, 251, 240), rgb(160, 160, 164)};
    for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(rec.tableColor(i), fixed[i]) << i;
    // The last of the moved entries: 245 + 10 = 255 just fills the table.
    EXPECT_EQ(rec.tableColor(255), table[245]);
    // Once re-laid the table no longer qualifies.
    EXPECT_FALSE(relayoutSystemPaletteImage(rec));
}

TEST(ImageFormatRelayout, TablesThatWouldLoseColoursAreLeftAlone) {
    // Each round overwrites one system colour, two near the start of the table and two near its
    // end. The fixed layout has no place for the changed colour, so the image has to be refused
    // and left as it was.
    for (size_t changed : {size_t(3), size_t(8), size_t(247), size_t(255)}) {
        auto table = systemLayoutTable();
        table[changed] = rgb(1, 2, 3);
        ImageFormat rec = indexedImage(table, {uint8_t(changed), 100, 0, 9});
        EXPECT_FALSE(relayoutSystemPaletteImage(rec)) << changed;
        EXPECT_EQ(rec.xorBits()[0], changed);
        EXPECT_EQ(rec.tableColor(uint32_t(changed)), rgb(1, 2, 3));
    }
}

TEST(ImageFormatAlpha, MaskFollowsAlphaAndDisplayCopyIsPremultiplied) {
    ImageFormat rec;
    rec.width = 3;
    rec.height = 1;
    rec.colorFormat = WindowsXP;
    const DibLayout l = dibLayout(3, 1, WindowsXP);
    rec.xorSize = l.xorSize;
    rec.andSize = l.andSize;
    rec.andStride = l.andStride;
    rec.dibSize = l.dibSize;
    rec.dib.assign(l.dibSize, 0);
    // Bytes run blue, green, red, alpha; the three alphas are 0, 1 and 128.
    const uint8_t px[12] = {200, 100, 50, 0, 200, 100, 50, 1, 255, 128, 10, 128};
    std::copy(px, px + 12, rec.xorBits());
    // 0x60 marks the second and third pixels, whose alpha is above 0, and leaves out the first, so
    // a mask kept from before would show.
    rec.andBits()[0] = 0x60;  // the stored mask is not trusted
    maskFromAlpha(rec);
    EXPECT_EQ(rec.andBits()[0], 0x80);
    EXPECT_TRUE(rec.maskBit(0, 0));
    EXPECT_FALSE(rec.maskBit(1, 0));
    EXPECT_FALSE(rec.maskBit(2, 0));
    // Each channel becomes value x alpha / 255, cut down: 128 x 128 / 255 = 64.25 gives 64. Alpha
    // sits in the top byte of the result, followed by red, green and blue.
    ASSERT_TRUE(updatePremultiplied(rec));
    ASSERT_EQ(rec.premultipliedBits.size(), 3u);
    EXPECT_EQ(rec.premultipliedBits[0], 0x00000000u);
    EXPECT_EQ(rec.premultipliedBits[1], 0x01000000u);  // 200 x 1 / 255 truncates to 0
    // blue 255, green 128, red 10 at alpha 128: 128, 64, 5
    EXPECT_EQ(rec.premultipliedBits[2], 0x80054080u);
}

TEST(ImageFormatUndoSeam, FreshRingIsEmptyAndSizedForTheImage) {
    // 3 x 16 x 8 + 2 = 386, so the two indexed formats get 2316 bytes and the two others twice
    // that, 4632.
    const struct { int32_t code; uint32_t bytes; } cases[] = {
        {Color16, (3 * 16 * 8 + 2) * 6}, {Color256, (3 * 16 * 8 + 2) * 6},
        {TrueColor, (3 * 16 * 8 + 2) * 12}, {WindowsXP, (3 * 16 * 8 + 2) * 12}};
    for (const auto& c : cases) {
        ImageFormat rec;
        rec.width = 16;
        rec.height = 8;
        rec.colorFormat = c.code;
        rec.undoAvailable = rec.redoAvailable = true;
        rec.undoPos = 42;
        // After the reset the ring still has no bytes; ensureUndoRing gives it its size, so an
        // edit has to call that before it writes to the ring.
        ASSERT_TRUE(resetUndoRing(rec));
        EXPECT_TRUE(rec.undoRing.empty()) << "made at the first edit";
        ASSERT_TRUE(ensureUndoRing(rec));
        EXPECT_EQ(rec.undoRing.size(), c.bytes);
        EXPECT_EQ(rec.undoEnd - rec.undoStart, c.bytes);
        EXPECT_EQ(rec.undoPos, rec.undoStart);
        EXPECT_EQ(rec.undoState, 1);
        EXPECT_FALSE(rec.undoAvailable);
        EXPECT_FALSE(rec.redoAvailable);
    }
}

}  // namespace
}  // namespace easelry
