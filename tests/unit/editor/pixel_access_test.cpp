// Tests of pixel access and display colours (src/editor/pixel_access.h).
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ascii_image.h"
#include "editor/pending_pixels.h"
#include "editor/pixel_access.h"
#include "editor/undo.h"

namespace easelry {
namespace {

using testing_px::artImage;
using testing_px::blankImage;
using testing_px::imageIs;
using testing_px::targetFor;

// Byte offset of pixel row y (0 = top) in the XOR bits.
size_t xorRow(const ImageFormat& img, int32_t y) {
    // Rows lie bottom-up, so row 0 sits height - 1 strides after the start of the XOR bits. In a 3
    // x 2 image of 256 colours the stride is 4, which puts row 0 at byte 4 and row 1 at byte 0.
    // The caller must keep y within 0 to height - 1, because a negative row count would wrap when
    // cast to size_t.
    return img.xorOffset() + size_t(img.height - 1 - y) * img.xorStride();
}

// Arguments of one setImagePixel call. The value is a palette index in the indexed formats,
// 0x00BBGGRR in True Color and 0xAABBGGRR in Windows XP.
struct Write {
    int32_t x, y;
    uint32_t value;
    bool mask;
};

// The writes are applied in order to one image drawn from before, and the result must equal after.
// Both pictures need the same width and height.
struct PaintCase {
    const char* name;
    int32_t format;
    std::vector<std::string> before;
    std::vector<Write> writes;
    std::vector<std::string> after;
};

// Writes through every layout, at both nibbles, both ends of a byte and past
// the first 32-bit word of a row, with and without the mask; the whole image
// is compared afterwards, so a write that strays into a neighbour shows.
TEST(PixelAccessPaint, EveryColourFormatWritesOnlyItsPixelAndMask) {
    // In the pictures a dot is value 0 under the mask and ~ is white under the mask, so {8, 2, 7,
    // false} turns a dot into a plain 7, while {4, 1, 15, true} gives ~. Among 256 colours, 0x123
    // keeps 0x23, which is 35 and drawn as z. Capitals in the Windows XP pictures are half-opaque
    // colours: 0x80FF0000 comes back as B although the mask was passed as true.
    const std::vector<PaintCase> cases = {
        {"monochrome", Monochrome,
         {"0000000011", "1111111100", ".........."},
         {{0, 0, 1, false}, {7, 0, 1, false}, {8, 1, 1, false}, {9, 2, 1, true}, {3, 1, 0, true}},
         {"1000000111", "111.111110", ".........~"}},
        {"16 colours", Color16,
         {"0123456789", "abcdef0123", ".........."},
         {{0, 0, 15, false}, {1, 0, 14, false}, {9, 1, 0, true}, {8, 2, 7, false}, {4, 1, 15, true}},
         {"fe23456789", "abcd~f012.", "........7."}},
        {"256 colours", Color256,
         {"0123456789", "abcdefghij", ".........."},
         // Only the low byte of the value is stored.
         {{0, 0, 0x123, false}, {9, 1, 3, false}, {5, 2, 255, true}, {4, 0, 0, true}},
         {"z123.56789", "abcdefghi3", ".....~...."}},
        {"True Color", TrueColor,
         {"rgbkwrgbkw", "..........", "~~~~~~~~~~"},
         {{0, 0, rgb(0, 0, 255), false}, {9, 0, 0, true}, {4, 1, rgb(255, 255, 0), false},
          {9, 2, rgb(0, 255, 255), false}, {0, 2, 0, true}},
         {"bgbkwrgbk.", "....y.....", ".~~~~~~~~c"}},
        {"Windows XP", WindowsXP,
         {"rgbkwRGBKW", "..........", "kkkkkkkkkk"},
         // The mask argument is never used: alpha decides.
         {{0, 0, 0x00000000, false}, {9, 0, 0xFF0000FF, true}, {5, 1, 0x80FF0000, true},
          {9, 2, 0x8000FF00, false}},
         {".gbkwRGBKr", ".....B....", "kkkkkkkkkG"}},
    };
    for (const PaintCase& c : cases) {
        SCOPED_TRACE(c.name);
        ImageFormat img = artImage(c.format, c.before);
        PixelTarget t = targetFor(img);
        // EXPECT rather than ASSERT lets the picture comparison still run after a refused write,
        // which shows what the other writes did.
        for (const Write& w : c.writes) EXPECT_TRUE(setImagePixel(t, w.x, w.y, w.value, w.mask));
        EXPECT_TRUE(imageIs(img, c.after));
    }
}

// A whole row reads what each of its pixels reads, in every layout, with an
// odd width so that partial bytes and words end the rows.
TEST(PixelAccessRead, RowsReadAsTheirPixels) {
    // At width 11 a monochrome row ends 3 bits into its second byte, a 16-colour row uses five and
    // a half bytes, and a True Color row has 33 bytes before its padding to 36.
    const struct {
        int32_t format;
        std::vector<std::string> art;
    } cases[] = {
        {Monochrome, {"0100110111.", "1.0110010~0"}},
        {Color16, {"0123456789a", "fedcba.9876"}},
        {Color256, {"0123456789a", "zyx.wvut~rq"}},
        {TrueColor, {"rgbkwrgbkwr", "~.gbkw~rgb."}},
        {WindowsXP, {"rgbkwRGBKW.", ".kRGBkwrgbK"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const ImageFormat img = artImage(c.format, c.art);
        // readRow gets a bare pointer and no length, so the buffer must already have room for
        // img.width states.
        std::vector<PixelState> row(size_t(img.width));
        for (int32_t y = 0; y < img.height; ++y) {
            ASSERT_TRUE(readRow(img, y, row.data()));
            for (int32_t x = 0; x < img.width; ++x) {
                PixelState p;
                ASSERT_TRUE(readPixel(img, x, y, p));
                EXPECT_EQ(row[size_t(x)], p) << x << "," << y;
            }
        }
        // The row index equal to the height is the first one outside the image.
        EXPECT_FALSE(readRow(img, img.height, row.data()));
    }
}

// The left pixel of a pair is the high nibble. Writing 0xA over 0x3C gives 0xAC at x 0 and 0x3A at
// x 1.
TEST(PixelAccessPaint, FourBitWriteReplacesOneNibble) {
    for (const auto& [x, want] : {std::pair<int32_t, uint8_t>{0, 0xAC}, {1, 0x3A}}) {
        ImageFormat img = blankImage(2, 1, Color16);
        // The byte is set directly, with both nibbles non-zero and different, so a write that
        // cleared or swapped the neighbour would change the result.
        img.dib[xorRow(img, 0)] = 0x3C;
        PixelTarget t = targetFor(img);
        ASSERT_TRUE(setImagePixel(t, x, 0, 0x0A, false));
        EXPECT_EQ(img.dib[xorRow(img, 0)], want) << "x " << x;
    }
}

// Memory holds blue, green, red, while the value holds red in its low byte. The bytes 0x10, 0x20,
// 0x30 therefore read as 0x102030, and writing that value back must restore the same three bytes.
TEST(PixelAccessPaint, TrueColorValueIsRedInTheLowByte) {
    ImageFormat img = blankImage(2, 1, TrueColor);
    // A pixel takes 3 bytes, so pixel 1 starts 3 bytes into the row.
    uint8_t* p = img.dib.data() + xorRow(img, 0) + 3;  // pixel 1
    p[0] = 0x10;
    p[1] = 0x20;
    p[2] = 0x30;
    PixelState s;
    ASSERT_TRUE(readPixel(img, 1, 0, s));
    EXPECT_EQ(s.value, 0x102030u);
    // Clearing the bytes first means the checks below can pass only if the write stored all three
    // channels.
    std::fill(p, p + 3, uint8_t(0));
    PixelTarget t = targetFor(img);
    ASSERT_TRUE(setImagePixel(t, 1, 0, s.value, false));
    EXPECT_EQ(p[0], 0x10);
    EXPECT_EQ(p[1], 0x20);
    EXPECT_EQ(p[2], 0x30);
    // Pixel 0 was not touched.
    EXPECT_EQ(img.dib[xorRow(img, 0)], 0);
}

TEST(PixelAccessPaint, RowsAreStoredBottomUp) {
    ImageFormat img = blankImage(3, 2, Color256);
    PixelTarget t = targetFor(img);
    ASSERT_TRUE(setImagePixel(t, 2, 0, 77, false));
    // Top row is the last one in memory: stride 4, so it starts at byte 4.
    EXPECT_EQ(img.dib[img.xorOffset() + 4 + 2], 77);
    // The same column of the bottom row stays 0. A top-down layout would have put 77 here.
    EXPECT_EQ(img.dib[img.xorOffset() + 2], 0);
    // Mask row of the top row also comes last.
    EXPECT_EQ(img.dib[img.andOffset() + 4], 0xDF);
    // A blank image starts with its mask bits set, so an untouched mask byte is 0xFF. The unmasked
    // write at x 2 cleared bit 7 - 2 = 5 in the top row, and 0xFF without 0x20 is the 0xDF checked
    // above.
    EXPECT_EQ(img.dib[img.andOffset()], 0xFF);
}

// One write in one edit mode: the pixel before, the argument passed, and the pixel that must come
// out.
struct XpCase {
    const char* name;
    int32_t mode;
    uint32_t stored;    // 0xAABBGGRR
    uint32_t written;
    uint32_t result;    // stored and recorded as new
    // Expected mask after the write. It is true exactly where the result has alpha 0, whatever
    // mask argument is passed.
    bool mask;
};

// Mode 0 stores the whole value, and modes 1 and 3 take the three colour bytes but keep the stored
// alpha. Modes 2 and 4 keep the colour and change only alpha, taken from the high byte in mode 2
// and from the low byte in mode 4. Thus 0x000000C0 in mode 4 over 0xFF654321 gives 0xC0654321.
TEST(PixelAccessXpModes, EachEditModeWritesItsBytesAndRecordsTheResult) {
    const std::vector<XpCase> cases = {
        {"mode 0 alpha 0 sets the mask", 0, 0xFF123456, 0x00FFFFFF, 0x00FFFFFF, true},
        {"mode 0 alpha 1 clears it", 0, 0x00000000, 0x01000000, 0x01000000, false},
        {"mode 1 keeps alpha", 1, 0x40000000, 0x80332211, 0x40332211, false},
        {"mode 3 keeps alpha", 3, 0x40000000, 0x80332211, 0x40332211, false},
        {"mode 3 over a transparent pixel stays masked", 3, 0x00ABCDEF, 0xFF332211, 0x00332211, true},
        {"mode 4 alpha from the low byte", 4, 0xFF654321, 0x000000C0, 0xC0654321, false},
        {"mode 4 low byte 0 makes it transparent", 4, 0xFF654321, 0xFFFFFF00, 0x00654321, true},
        {"mode 2 alpha from the high byte", 2, 0xFF654321, 0x80ABCDEF, 0x80654321, false},
        {"mode 2 high byte 0 makes it transparent", 2, 0x10654321, 0x00ABCDEF, 0x00654321, true},
        {"an unknown mode writes the whole value", 9, 0xFF654321, 0x11223344, 0x11223344, false},
    };
    for (const XpCase& c : cases) {
        SCOPED_TRACE(c.name);
        ImageFormat img = blankImage(2, 2, WindowsXP);
        // The starting pixel is stored before the undo unit opens, so entry 0 below describes the
        // setImagePixel call.
        ASSERT_TRUE(writePixel(img, 1, 1, c.stored, false));
        PixelTarget t = targetFor(img, c.mode);
        beginUndoUnit(img, kUndoPencil);
        ASSERT_TRUE(setImagePixel(t, 1, 1, c.written, false));
        endUndoUnit(img, kUndoPencil);
        PixelState s;
        ASSERT_TRUE(readPixel(img, 1, 1, s));
        EXPECT_EQ(s.value, c.result);
        EXPECT_EQ(s.mask, c.mask);
        UndoEntry e;
        ASSERT_TRUE(undoEntryAt(img, 0, e));
        EXPECT_EQ(e.oldValue, c.stored);
        // The entry must hold the merged pixel, not the argument. In mode 1, writing 0x80332211
        // over 0x40000000 records 0x40332211, the value that really reached the image.
        EXPECT_EQ(e.newValue, c.result);
        EXPECT_EQ((e.flags & kUndoFlagNewMask) != 0, c.mask);
        // The old mask flag follows the stored alpha too. The starting pixel 0x00ABCDEF was
        // written with mask false and still counts as masked.
        EXPECT_EQ((e.flags & kUndoFlagOldMask) != 0, (c.stored >> 24) == 0);
    }
}

// With recording off, the edit mode no longer picks bytes. Over the opaque black pixel, modes 1
// and 3 would otherwise keep alpha 0xFF and give 0xFF112233, but 0x00112233 must land unchanged
// and read as masked because its alpha is 0.
TEST(PixelAccessXpModes, SuspendedRecordingWritesAllFourBytesInAnyMode) {
    for (int32_t mode = 0; mode <= 4; ++mode) {
        ImageFormat img = blankImage(1, 1, WindowsXP);
        ASSERT_TRUE(writePixel(img, 0, 0, 0xFF000000, false));
        // Copied after the setup write, so the comparison below covers the setImagePixel call
        // alone.
        const std::vector<uint8_t> ring = img.undoRing;
        PixelTarget t = targetFor(img, mode);
        t.recording = false;
        ASSERT_TRUE(setImagePixel(t, 0, 0, 0x00112233, false));
        PixelState s;
        readPixel(img, 0, 0, s);
        EXPECT_EQ(s, (PixelState{0x00112233, true})) << "mode " << mode;
        EXPECT_EQ(img.undoRing, ring);
        EXPECT_FALSE(img.undoAvailable);
    }
}

// In "View Blended/Edit Alpha" a tool paints the ink's alpha: painting with
// a half-opaque ink makes pixels half opaque, not transparent, and keeps
// their colour.
TEST(PixelAccessXpModes, PaintingInEditAlphaWritesTheInksAlpha) {
    testing_px::Legend l = testing_px::defaultLegend(WindowsXP);
    ImageFormat img = artImage(WindowsXP, {"rgb", "kwr"});
    Ink ink;
    ink.kind = InkKind::Color;
    ink.pixelValue = 0x808080;  // the grey level the alpha modes show
    ink.inkAlpha = 0x80;
    PixelTarget t = targetFor(img, kXpViewBlendedEditAlpha);
    // The pixel value alone has a zero high byte, and this mode takes alpha from that byte.
    // paintValueOf has to put the ink's 0x80 there, or the painted pixels would turn transparent.
    const uint32_t v = paintValueOf(ink, WindowsXP, kXpViewBlendedEditAlpha);
    // Only the top row is painted. The second row must come out as it went in.
    for (int32_t x = 0; x < 3; ++x) ASSERT_TRUE(setImagePixel(t, x, 0, v, false));
    EXPECT_TRUE(imageIs(img, {"RGB", "kwr"}, l));
}

// The ink's alpha is added in the high byte only for Windows XP in modes 0 and 2, so 0x00123456
// with alpha 0x80 becomes 0x80123456. In the other modes and formats listed, the pixel value
// passes through unchanged.
TEST(PixelAccessXpModes, PaintValueOfAnInkForEachMode) {
    Ink colour;
    colour.pixelValue = 0x00123456;
    colour.inkAlpha = 0x80;
    Ink grey;
    grey.pixelValue = 0x00404040;
    grey.inkAlpha = 0x40;
    Ink screen;
    screen.kind = InkKind::Screen;
    screen.pixelValue = 0;
    screen.inkAlpha = 0;
    struct C {
        // Points at the inks declared above, which must outlive the table.
        const Ink* ink;
        int32_t format, mode;
        uint32_t want;
    };
    const std::vector<C> cases = {
        {&colour, Color256, 0, 0x00123456}, {&colour, TrueColor, 2, 0x00123456},
        {&colour, WindowsXP, 0, 0x80123456}, {&colour, WindowsXP, 1, 0x00123456},
        {&colour, WindowsXP, 3, 0x00123456}, {&grey, WindowsXP, 2, 0x40404040},
        {&grey, WindowsXP, 4, 0x00404040},   {&screen, WindowsXP, 2, 0x00000000},
    };
    for (const C& c : cases) {
        EXPECT_EQ(paintValueOf(*c.ink, c.format, c.mode), c.want) << c.format << " mode " << c.mode;
        // What lands in the image agrees with the mode's meaning.
        if (c.format != WindowsXP || c.mode == 1 || c.mode == 3) continue;
        // Modes 1 and 3 are skipped because they keep the stored alpha, so the ink's alpha cannot
        // show there. The rest start from opaque black, where a write that left alpha alone would
        // fail.
        ImageFormat img = blankImage(1, 1, WindowsXP);
        writePixel(img, 0, 0, 0xFF000000, false);
        PixelTarget t = targetFor(img, c.mode);
        setImagePixel(t, 0, 0, c.want, false);
        PixelState s;
        readPixel(img, 0, 0, s);
        // In mode 4 alpha comes from the low byte of the pixel value, so this check relies on the
        // grey ink having 0x40 both as its level and as its alpha.
        const uint32_t alpha = c.ink->kind == InkKind::Screen ? 0u : c.ink->inkAlpha;
        EXPECT_EQ(s.value >> 24, alpha) << "mode " << c.mode;
    }
}

// The positions include one step past each edge and the extremes of int32_t, where computing a
// byte offset before checking the range could overflow. Refusal must leave no trace in the image,
// the undo ring or the changed cells.
TEST(PixelAccessBounds, PositionsOutsideTheImageAreRefused) {
    for (int32_t format : {Monochrome, Color16, Color256, TrueColor, WindowsXP}) {
        ImageFormat img = blankImage(5, 3, format);
        const std::vector<uint8_t> dib = img.dib, ring = img.undoRing;
        PixelTarget t = targetFor(img);
        ChangedCells cells;
        t.changed = &cells;
        beginUndoUnit(img, kUndoPencil);
        for (const auto& [x, y] : {std::pair<int32_t, int32_t>{-1, 0}, {0, -1}, {5, 0}, {0, 3}, {255, 255},
                                   {256, 0}, {INT32_MIN, 0}, {0, INT32_MAX}}) {
            EXPECT_FALSE(setImagePixel(t, x, y, 1, true)) << x << ", " << y;
            // Starts with a value and mask unlike the default, so the check below proves that a
            // refused read resets the output instead of leaving it alone.
            PixelState s{7, true};
            EXPECT_FALSE(getImagePixel(t, x, y, s));
            EXPECT_EQ(s, PixelState{});
            EXPECT_FALSE(writePixel(img, x, y, 1, true));
        }
        endUndoUnit(img, kUndoPencil);
        EXPECT_EQ(img.dib, dib);
        EXPECT_EQ(img.undoRing, ring);
        EXPECT_TRUE(cells.empty());
        // An undo unit that is opened and closed without a successful write must not offer
        // anything to undo.
        EXPECT_FALSE(img.undoAvailable);
    }
}

TEST(PixelAccessBounds, RecordsThatDoNotHoldTheirLayoutAreRefused) {
    // Takes the image by value, so the trial write never reaches the caller's record. It returns
    // true only when both the read and the write are refused.
    auto refused = [](ImageFormat img) {
        PixelState s;
        return !readPixel(img, 0, 0, s) && !writePixel(img, 0, 0, 1, false);
    };
    ImageFormat img = blankImage(4, 4, TrueColor);
    ImageFormat shortBlock = img;
    // One missing byte is enough, even though pixel 0, 0 itself may lie well inside the block.
    shortBlock.dib.resize(shortBlock.dib.size() - 1);
    EXPECT_TRUE(refused(shortBlock));
    ImageFormat wrongSize = img;
    // The block is untouched here. The size field alone no longer agrees with the width, height
    // and format.
    wrongSize.xorSize += 4;
    EXPECT_TRUE(refused(wrongSize));
    ImageFormat wrongHeader = img;
    // The record's own fields stay as they were, and only the header inside the block contradicts
    // them.
    wrongHeader.dib[14] = 8;
    EXPECT_TRUE(refused(wrongHeader));
    ImageFormat tooWide = img;
    tooWide.width = 300;
    EXPECT_TRUE(refused(tooWide));
    // The control case: the unmodified image must not be refused, or the checks above would prove
    // nothing.
    EXPECT_FALSE(refused(img));
    ImageFormat none;
    EXPECT_TRUE(refused(none));
    PixelTarget t;  // no image at all
    EXPECT_FALSE(setImagePixel(t, 0, 0, 0, false));
}

// Coordinates reach 255 in both directions, so the undo entries must hold that number without
// loss.
TEST(PixelAccessBounds, LargestImageWorksAtItsFarCorner) {
    for (int32_t format : {Monochrome, Color16, Color256, TrueColor, WindowsXP}) {
        ImageFormat img = blankImage(256, 256, format);
        PixelTarget t = targetFor(img);
        beginUndoUnit(img, kUndoPencil);
        ASSERT_TRUE(setImagePixel(t, 255, 255, 1, false));
        ASSERT_TRUE(setImagePixel(t, 0, 255, 1, false));
        endUndoUnit(img, kUndoPencil);
        PixelState s;
        ASSERT_TRUE(readPixel(img, 255, 255, s));
        // Only the colour bytes are compared, which keeps the alpha byte of Windows XP out of the
        // check.
        EXPECT_EQ(s.value & 0xFFFFFF, 1u);
        UndoEntry e;
        // Entries within the unit are numbered in the order of writing: 0 is the far corner and 1
        // is the left pixel of the same row.
        ASSERT_TRUE(undoEntryAt(img, 0, e));
        EXPECT_EQ(e.x, 255);
        EXPECT_EQ(e.y, 255);
        ASSERT_TRUE(undoEntryAt(img, 1, e));
        EXPECT_EQ(e.x, 0);
        EXPECT_EQ(e.y, 255);
        Notices notices;
        // Both writes belong to one unit, so a single undo brings the corner back to its blank
        // state, value 0 under the mask.
        ASSERT_TRUE(undo(img, false, nullptr, notices));
        EXPECT_TRUE(readPixel(img, 255, 255, s));
        EXPECT_EQ(s, (PixelState{0, true}));
    }
}

// The image keeps its old pixels while the stroke waits in the map. A read returns the pending
// value only if the target points at the map, the map's count is not zero, and the cell has an
// entry that is not blended.
TEST(PixelAccessRead, PendingStrokeReadsBackAsPainted) {
    ImageFormat img = artImage(TrueColor, {"rrr", "..."});
    PendingPixels map;
    ASSERT_TRUE(map.reset(3, 2));
    ASSERT_TRUE(map.record(0, 1, {rgb(0, 0, 255), true}, {0, true}));
    ASSERT_TRUE(map.record(1, 1, {rgb(0, 255, 0), false}, {0, true}));
    EXPECT_FALSE(map.record(1, 1, {rgb(1, 1, 1), false}, {0, true}));  // first values stay
    map.entry(1, 1)->flags |= kPendingBlended;
    PixelTarget t = targetFor(img);
    PixelState s;
    ASSERT_TRUE(getImagePixel(t, 0, 1, s));
    EXPECT_EQ(s, (PixelState{0, true})) << "no read-through unless asked";
    // The target holds only a pointer, so the map must outlive the reads.
    t.pendingReadThrough = &map;
    ASSERT_TRUE(getImagePixel(t, 0, 1, s));
    // The entry was recorded with its mask set, yet a painted pixel reads back with the mask
    // clear.
    EXPECT_EQ(s, (PixelState{rgb(0, 0, 255), false}));
    ASSERT_TRUE(getImagePixel(t, 1, 1, s));
    EXPECT_EQ(s, (PixelState{0, true})) << "blended entries are read from the image";
    ASSERT_TRUE(getImagePixel(t, 2, 0, s));
    EXPECT_EQ(s, (PixelState{rgb(255, 0, 0), false}));
    // The entries stay in place and only the count is cleared, which shows that the count alone
    // switches read-through off.
    map.touchedCount = 0;
    ASSERT_TRUE(getImagePixel(t, 0, 1, s));
    EXPECT_EQ(s, (PixelState{0, true})) << "an empty map is not consulted";
}

// Resetting from 4 x 4 to 2 x 2 keeps the block of 16 entries, so a smaller stroke needs no new
// allocation, but old entries must not show through.
TEST(PixelAccessRead, PendingMapReusesItsBlockAndClearsIt) {
    PendingPixels map;
    ASSERT_TRUE(map.reset(4, 4));
    map.record(3, 3, {1, false}, {0, false});
    ASSERT_TRUE(map.reset(2, 2));
    EXPECT_EQ(map.touchedCount, 0u);
    EXPECT_EQ(map.entries.size(), 16u);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x) EXPECT_EQ(*map.entry(x, y), PendingEntry{});
    // The block still has room for this position. Bounds follow the current 2 x 2 size, not the
    // size of the block.
    EXPECT_EQ(map.entry(2, 0), nullptr);
    EXPECT_FALSE(map.record(-1, 0, {1, false}, {0, false}));
    EXPECT_FALSE(map.reset(0, 5));
    // A refused reset leaves the map empty. It does not fall back to the earlier 2 x 2 size.
    EXPECT_EQ(map.entry(0, 0), nullptr);
}

// Cells are listed in the order of writing and repeats are kept, so 5, 2 appears twice. The box
// excludes its right and bottom edges: the largest x of 5 gives right 6, and the largest y of 6
// gives bottom 7.
TEST(PixelAccessCells, EveryWriteIsReportedWithItsBox) {
    ImageFormat img = blankImage(8, 8, Color16);
    ChangedCells cells;
    PixelTarget t = targetFor(img);
    t.changed = &cells;
    setImagePixel(t, 5, 2, 3, false);
    setImagePixel(t, 1, 6, 3, false);
    setImagePixel(t, 5, 2, 4, false);
    EXPECT_EQ(cells.cells, (std::vector<CellPos>{{5, 2}, {1, 6}, {5, 2}}));
    EXPECT_EQ(cells.left, 1);
    EXPECT_EQ(cells.top, 2);
    EXPECT_EQ(cells.right, 6);
    EXPECT_EQ(cells.bottom, 7);
}

// Inputs and expected result of one displayColor call. The value is 0xAABBGGRR.
struct DisplayCase {
    const char* name;
    uint32_t value;
    bool forceBlend;
    int32_t mode;
    bool texture;
    ColorValue background;
    ColorValue want;
};

TEST(PixelDisplay, DisplayColorPerEditMode) {
    const ColorValue white = rgb(255, 255, 255);
    // Colour and background are each multiplied and truncated before they are added. For red 3
    // over 3 at alpha 128, 384 / 255 = 1 and 381 / 255 = 1 give 2, where dividing the sum once
    // would give 3. Mode 4 shows 255 - alpha as a grey, so alpha 0x40 becomes 0xBF in each
    // channel.
    const std::vector<DisplayCase> cases = {
        {"blue at half alpha over white", 0x80FF0000, false, 0, false, white, rgb(127, 127, 255)},
        {"each quotient truncated on its own", 0x80010203, false, 1, false, rgb(3, 2, 1),
         rgb(2, 1, 0)},
        {"mode 2 blends too", 0x00123456, false, 2, false, rgb(9, 8, 7), rgb(9, 8, 7)},
        {"opaque shows the colour", 0xFF123456, false, 0, false, white, 0x123456},
        {"the texture does the blending", 0x80FF0000, false, 0, true, white, 0xFF0000},
        {"forced blending ignores the texture and the mode", 0x80FF0000, true, 4, true, white,
         rgb(127, 127, 255)},
        {"mode 3 drops alpha", 0x00123456, false, 3, false, white, 0x123456},
        {"mode 4 opaque is black", 0xFF123456, false, 4, false, white, 0x000000},
        {"mode 4 transparent is white", 0x00123456, false, 4, true, white, 0xFFFFFF},
        {"mode 4 grey", 0x40123456, false, 4, false, white, 0xBFBFBF},
        {"an unknown mode returns the value", 0x40123456, false, 7, false, white, 0x40123456},
    };
    for (const DisplayCase& c : cases) {
        DisplayContext ctx;
        ctx.xpEditMode = c.mode;
        ctx.textureGridActive = c.texture;
        ctx.background = c.background;
        EXPECT_EQ(displayColor(c.value, c.forceBlend, ctx), c.want) << c.name;
    }
}

// Outside Windows XP, a masked pixel is Inverse only if its value equals the image's inverse
// value, and otherwise Background, even for a stray colour such as 0x123456. Windows XP goes by
// alpha instead and returns a finished colour, so a transparent pixel gives the background colour
// itself with kind Color.
TEST(PixelDisplay, ShownColourOfInksAndColours) {
    DisplayContext ctx;
    ctx.background = rgb(1, 2, 3);
    const ImageFormat tc = blankImage(1, 1, TrueColor);
    EXPECT_EQ(shownColor(tc, {0x000000, true}, ctx), (ShownColor{ShownKind::Background, 0}));
    EXPECT_EQ(shownColor(tc, {0x123456, true}, ctx), (ShownColor{ShownKind::Background, 0}));
    EXPECT_EQ(shownColor(tc, {0xFFFFFF, true}, ctx), (ShownColor{ShownKind::Inverse, 0}));
    EXPECT_EQ(shownColor(tc, {0xFFFFFF, false}, ctx), (ShownColor{ShownKind::Color, 0xFFFFFF}));
    const ImageFormat c16 = blankImage(1, 1, Color16);
    EXPECT_EQ(shownColor(c16, {9, false}, ctx), (ShownColor{ShownKind::Color, rgb(255, 0, 0)}));
    EXPECT_EQ(shownColor(c16, {15, true}, ctx), (ShownColor{ShownKind::Inverse, 0}));
    EXPECT_EQ(shownColor(c16, {0, true}, ctx), (ShownColor{ShownKind::Background, 0}));
    ImageFormat c256 = blankImage(1, 1, Color256);
    c256.inverseValue = -1;  // a palette without white has no Inverse ink
    // No palette index equals -1, so 255 under the mask falls through to Background.
    EXPECT_EQ(shownColor(c256, {255, true}, ctx), (ShownColor{ShownKind::Background, 0}));
    EXPECT_EQ(shownColor(c256, {17, false}, ctx), (ShownColor{ShownKind::Color, testing_px::art256Color(17)}));
    const ImageFormat xp = blankImage(1, 1, WindowsXP);
    EXPECT_EQ(shownColor(xp, {0x00FFFFFF, true}, ctx), (ShownColor{ShownKind::Color, rgb(1, 2, 3)}));
}

// The box runs from the cell's corner to corner plus size, less one on the right and bottom where
// the grid line is drawn: 10 + 8 - 1 = 17. An active texture grid in Windows XP leaves no room for
// that line, even with the pixel grid on.
TEST(PixelDisplay, CellRectLeavesTheGridLine) {
    CellGeometry g;
    g.cellWidth = g.cellHeight = 8;
    g.pixelGrid = true;
    EXPECT_EQ(cellRect(10, 10, g), (CellBox{10, 10, 17, 17}));
    g.pixelGrid = false;
    EXPECT_EQ(cellRect(10, 10, g), (CellBox{10, 10, 18, 18}));
    g.pixelGrid = true;
    g.isWindowsXP = true;
    g.textureGridActive = true;
    EXPECT_EQ(cellRect(10, 10, g), (CellBox{10, 10, 18, 18}));
    g.textureGridActive = false;
    g.cellWidth = 12;
    // The height is still 8, so the two sides are worked out separately: 0 + 12 - 1 = 11 across
    // and 4 + 8 - 1 = 11 down.
    EXPECT_EQ(cellRect(0, 4, g), (CellBox{0, 4, 11, 11}));
}

}  // namespace
}  // namespace easelry

namespace easelry {
namespace {

// The blends divide products of two bytes by 255 without a division: every
// such product gives the truncated quotient.
TEST(PixelAccessBlend, Div255IsExactForEveryProductOfTwoBytes) {
    // Checks all the integers from 0 to 65025, not just those that are products. ASSERT stops at
    // the first mismatch instead of reporting thousands.
    for (uint32_t x = 0; x <= 255u * 255u; ++x) ASSERT_EQ(div255(x), x / 255) << x;
}

}  // namespace
}  // namespace easelry
