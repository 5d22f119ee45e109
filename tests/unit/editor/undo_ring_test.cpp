// The undo ring itself: its size, the entries a unit leaves, and history
// that the ring overwrites.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "ascii_image.h"
#include "editor/undo.h"

namespace easelry {
namespace {

using testing_px::artImage;
using testing_px::blankImage;
using testing_px::imageIs;
using testing_px::Painter;
using testing_px::scramble;
using testing_px::undoneImage;

TEST(UndoRing, SizeFollowsTheImage) {
    struct C {
        int32_t w, h, format;
        uint64_t entries;
        uint32_t entrySize;
    };
    const std::vector<C> cases = {
        {16, 16, TrueColor, 770, 12}, {32, 32, Color16, 3074, 6},       {32, 32, Color256, 3074, 6},
        {1, 1, Monochrome, 5, 6},     {256, 256, WindowsXP, 196610, 12}, {256, 256, Monochrome, 196610, 6},
    };
    for (const C& c : cases) {
        ImageFormat img = blankImage(c.w, c.h, c.format);
        // A format nobody edited holds no ring; its first edit makes it.
        EXPECT_TRUE(img.undoRing.empty());
        EXPECT_EQ(undoEntryCount(img), c.entries) << c.w << " x " << c.h << " " << c.format;
        ASSERT_TRUE(ensureUndoRing(img));
        EXPECT_EQ(undoEntryCount(img), c.entries) << c.w << " x " << c.h << " " << c.format;
        EXPECT_EQ(undoEntrySize(c.format), c.entrySize);
        EXPECT_EQ(uint64_t(img.undoEnd - img.undoStart), c.entries * c.entrySize);
        EXPECT_EQ(img.undoRing.size(), c.entries * c.entrySize);
        EXPECT_EQ(img.undoState, 1);
        EXPECT_FALSE(img.undoAvailable);
        EXPECT_FALSE(img.redoAvailable);
    }
    ImageFormat img = blankImage(16, 16, TrueColor);
    PixelTarget t = testing_px::targetFor(img);
    beginUndoUnit(img, kUndoPencil);
    ASSERT_TRUE(setImagePixel(t, 1, 1, 0x123456, false));
    EXPECT_EQ(img.undoRing.size(), 9240u) << "the first recorded write makes the ring";
}

TEST(UndoRing, OnePixelUnitIsStartCodeAndEnd) {
    ImageFormat img = artImage(Color16, {"00", "00"});
    Painter p(img);
    beginUndoUnit(img, kUndoBrush);
    p.paint(1, 0, 9, false);
    endUndoUnit(img, kUndoBrush);

    UndoEntry e;
    ASSERT_TRUE(undoEntryAt(img, 0, e));
    EXPECT_EQ(e.flags, kUndoFlagBoundary | kUndoFlagUnitStart | kUndoBrush);
    EXPECT_EQ(e.x, 1);
    EXPECT_EQ(e.y, 0);
    EXPECT_EQ(e.oldValue, 0u);
    EXPECT_EQ(e.newValue, 9u);
    ASSERT_TRUE(undoEntryAt(img, 1, e));
    EXPECT_EQ(e.flags, kUndoFlagBoundary);  // the end of the redo history
    EXPECT_EQ(undoPosIndex(img), 1u);
    EXPECT_TRUE(img.undoAvailable);
    EXPECT_EQ(img.undoAction, kUndoBrush);

    Notices notices;
    ASSERT_TRUE(undo(img, false, nullptr, notices));
    EXPECT_TRUE(imageIs(img, {"00", "00"}));
    EXPECT_EQ(undoPosIndex(img), 0u);
    EXPECT_FALSE(img.undoAvailable);  // it was the oldest unit
    EXPECT_TRUE(notices.empty());
    ASSERT_TRUE(redo(img, nullptr));
    EXPECT_TRUE(imageIs(img, {"09", "00"}));
    EXPECT_FALSE(img.redoAvailable);
    EXPECT_TRUE(img.undoAvailable);
}

TEST(UndoRing, MaskStatesTravelInTheFlags) {
    ImageFormat img = artImage(TrueColor, {".~r"});
    Painter p(img);
    beginUndoUnit(img, kUndoPencil);
    p.paint(0, 0, rgb(0, 0, 255), false);  // old mask 1
    p.paint(2, 0, 0xFFFFFF, true);         // new mask 1
    endUndoUnit(img, kUndoPencil);
    UndoEntry e;
    ASSERT_TRUE(undoEntryAt(img, 0, e));
    EXPECT_EQ(e.flags & (kUndoFlagOldMask | kUndoFlagNewMask), kUndoFlagOldMask);
    ASSERT_TRUE(undoEntryAt(img, 1, e));
    EXPECT_EQ(e.flags & (kUndoFlagOldMask | kUndoFlagNewMask), kUndoFlagNewMask);
    EXPECT_EQ(e.flags & kUndoFlagCode, kUndoPencil);  // the last entry carries the code
    EXPECT_TRUE(imageIs(img, {"b~~"}));
    Notices n;
    undo(img, false, nullptr, n);
    EXPECT_TRUE(imageIs(img, {".~r"}));
}

// Many small units on a small ring: every unit that the ring still holds in
// full is undone exactly; the first one it holds only in part is undone as
// far as it goes, with message 20; Redo then walks all the way back.
TEST(UndoRing, WrapAroundUndoesWhatTheRingHolds) {
    struct C {
        int32_t format;
        int sizes[3];  // unit sizes, repeated
    };
    const std::vector<C> cases = {
        {Color16, {1, 1, 1}}, {Color16, {1, 2, 3}}, {WindowsXP, {2, 3, 1}}, {Monochrome, {3, 3, 3}},
        {TrueColor, {4, 1, 2}},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.format);
        ImageFormat img = blankImage(3, 3, c.format);  // 29 entries
        scramble(img, 7);
        const uint64_t survivors = undoEntryCount(img) - 1;
        Painter p(img);
        uint32_t seed = 99;
        std::vector<std::vector<uint8_t>> after{img.dib};  // after[k]: after unit k
        std::vector<size_t> firstWrite;                    // log index of unit k's first write
        for (int k = 0; k < 40; ++k) {
            firstWrite.push_back(p.log.size());
            p.unit(kUndoPencil + k % 3, c.sizes[k % 3], seed);
            after.push_back(img.dib);
        }
        const size_t total = p.log.size();
        const size_t oldestKept = total - size_t(survivors);
        int k = 40;
        Notices notices;
        while (k > 0 && firstWrite[size_t(k - 1)] >= oldestKept) {
            ASSERT_TRUE(img.undoAvailable) << "unit " << k;
            ASSERT_TRUE(undo(img, false, nullptr, notices));
            ASSERT_EQ(img.dib, after[size_t(k - 1)]) << "undoing unit " << k;
            EXPECT_TRUE(notices.empty());
            --k;
        }
        // Unit k is now the newest that the ring holds only in part (or not
        // at all, when the survivors begin exactly at a unit).
        ASSERT_GT(k, 0);
        ASSERT_TRUE(img.undoAvailable);
        const bool partial = firstWrite[size_t(k - 1)] < oldestKept &&
                             firstWrite[size_t(k - 1)] + size_t(c.sizes[(k - 1) % 3]) > oldestKept;
        EXPECT_EQ(undo(img, false, nullptr, notices), partial);
        ImageFormat model = img;
        model.dib = after[size_t(k)];
        EXPECT_EQ(img.dib, partial ? undoneImage(model, p.log, oldestKept, firstWrite[size_t(k - 1)] +
                                                                             size_t(c.sizes[(k - 1) % 3]))
                                   : after[size_t(k)]);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].stringId, kStringUndoBufferEnd);
        EXPECT_EQ(notices[0].kind, isIndexedFormat(c.format) ? NoticeKind::Information : NoticeKind::Error);
        EXPECT_FALSE(img.undoAvailable);
        EXPECT_FALSE(undo(img, false, nullptr, notices));
        EXPECT_EQ(notices.size(), 1u);

        if (partial) {
            ASSERT_TRUE(redo(img, nullptr));
            EXPECT_EQ(img.dib, after[size_t(k)]);
        }
        for (int j = k + 1; j <= 40; ++j) {
            ASSERT_TRUE(img.redoAvailable) << "unit " << j;
            ASSERT_TRUE(redo(img, nullptr));
            ASSERT_EQ(img.dib, after[size_t(j)]) << "redoing unit " << j;
        }
        EXPECT_FALSE(img.redoAvailable);
        EXPECT_FALSE(redo(img, nullptr));
    }
}

// A pencil unit kept open past the ring's size overwrites its own start:
// Undo restores the newest 3 x w x h + 1 changes, reports message 20 and
// Undo is then unavailable; Redo brings the stroke back.
TEST(UndoRing, UnitLargerThanTheRing) {
    for (int32_t format : {Color256, TrueColor}) {
        ImageFormat img = blankImage(2, 2, format);  // 14 entries
        scramble(img, 3);
        Painter p(img);
        uint32_t seed = 5;
        beginPencilStroke(img, true);
        p.varied(8, seed);
        endPencilStroke(img);
        beginPencilStroke(img, true);
        p.varied(12, seed);
        endPencilStroke(img);
        const std::vector<uint8_t> finished = img.dib;
        ASSERT_EQ(p.log.size(), 20u);

        ImageFormat model = img;
        const std::vector<uint8_t> newest13Undone = undoneImage(model, p.log, 20 - 13, 20);

        Notices notices;
        ASSERT_TRUE(undo(img, false, nullptr, notices));
        EXPECT_EQ(img.dib, newest13Undone);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].stringId, kStringUndoBufferEnd);
        EXPECT_FALSE(img.undoAvailable);
        EXPECT_TRUE(img.redoAvailable);
        ASSERT_TRUE(redo(img, nullptr));
        EXPECT_EQ(img.dib, finished);
    }
}

// The largest image: a unit that writes every pixel is undone and redone
// byte for byte, in every colour format.
TEST(UndoRing, WholeLargestImageRoundTrips) {
    for (int32_t format : {Monochrome, Color16, Color256, TrueColor, WindowsXP}) {
        SCOPED_TRACE(format);
        ImageFormat img = blankImage(256, 256, format);
        scramble(img, 11);
        const std::vector<uint8_t> before = img.dib;
        PixelTarget t = testing_px::targetFor(img);
        uint32_t seed = 23;
        beginUndoUnit(img, kUndoFlood);
        for (int32_t y = 0; y < 256; ++y)
            for (int32_t x = 0; x < 256; ++x) {
                const PixelState s = testing_px::variedState(format, seed);
                ASSERT_TRUE(setImagePixel(t, x, y, s.value, s.mask));
            }
        endUndoUnit(img, kUndoFlood);
        const std::vector<uint8_t> painted = img.dib;
        ASSERT_NE(painted, before);
        Notices notices;
        ChangedCells cells;
        ASSERT_TRUE(undo(img, false, &cells, notices));
        EXPECT_EQ(img.dib, before);
        EXPECT_TRUE(notices.empty());
        EXPECT_EQ(cells.cells.size(), 65536u);
        EXPECT_EQ(cells.cells.front(), (CellPos{255, 255}));  // newest first
        EXPECT_EQ(cells.right, 256);
        EXPECT_EQ(cells.bottom, 256);
        ASSERT_TRUE(redo(img, nullptr));
        EXPECT_EQ(img.dib, painted);
    }
}

TEST(UndoRing, DamagedRingIsNeverWalked) {
    ImageFormat img = artImage(Color16, {"00"});
    Painter p(img);
    beginUndoUnit(img, kUndoPencil);
    p.paint(0, 0, 5, false);
    endUndoUnit(img, kUndoPencil);
    Notices n;
    for (auto damage : {+[](ImageFormat& r) { r.undoPos += 1; }, +[](ImageFormat& r) { r.undoEnd += 6; },
                        +[](ImageFormat& r) { r.undoRing.resize(6); }}) {
        ImageFormat broken = img;
        damage(broken);
        EXPECT_FALSE(undo(broken, false, nullptr, n));
        EXPECT_TRUE(imageIs(broken, {"50"}));
        PixelTarget t = testing_px::targetFor(broken);
        EXPECT_TRUE(setImagePixel(t, 1, 0, 3, false));  // the image itself stays editable
    }
    // An entry whose position the image does not hold is skipped.
    img.undoRing[0] = 7;
    EXPECT_TRUE(undo(img, false, nullptr, n));
    EXPECT_TRUE(imageIs(img, {"50"}));
}

}  // namespace
}  // namespace easelry
