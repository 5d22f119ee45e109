// Tests of the palette operations and their undo (src/palette/palette_ops.h).
#include "palette/palette_ops.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../workspace/workspace_fixture.h"
#include "editor/pixel_access.h"
#include "editor/undo.h"
#include "workspace/activate_palette.h"

namespace easelry {
namespace {

using testing_ws::Env;
using testing_ws::plainPalette;

// A workspace with one blank image of the format whose palette is live.
struct Live : Env {
    ImageFormat* rec = nullptr;
    // Activation sets the screen and inverse indices and the inks that the tests start from. The
    // notices it may raise are dropped, so that each test can compare the list with its own
    // expected alerts.
    explicit Live(int32_t code, int32_t w = 4, int32_t h = 3) {
        add(w, h, code);
        rec = ws.current();
        activatePalette(*rec, pal, inks, notices);
        notices.clear();
    }
    // The defaults have to be in place before add, because a new 256-colour image takes its table
    // and the entry for its blank pixels from them. With a second black at 40, for example, the
    // blank pixels land on 40.
    Live(int32_t code, const PaletteColors& defaults) {
        pal.defaultPalette = defaults;
        add(4, 3, code);
        rec = ws.current();
        activatePalette(*rec, pal, inks, notices);
        notices.clear();
    }
    // Writes straight to the image without recording undo, so a later undoOnce takes back only the
    // operation under test. A failed ASSERT leaves just this helper.
    void put(int32_t x, int32_t y, uint32_t value, bool mask = false) {
        ASSERT_TRUE(writePixel(*rec, x, y, value, mask));
    }
    PixelState at(int32_t x, int32_t y) const {
        PixelState p;
        EXPECT_TRUE(readPixel(*rec, x, y, p));
        return p;
    }
    // The XOR bits and the AND mask, as stored.
    std::vector<uint8_t> pixelBytes() const {
        // The AND mask is read directly behind the XOR bits, so this relies on the two being
        // adjacent. The colour table is not included: a comparison of these bytes says nothing
        // about table changes.
        const uint8_t* b = rec->xorBits();
        return std::vector<uint8_t>(b, b + rec->xorSize + rec->andSize);
    }
    bool undoOnce() {
        // A list of its own keeps whatever Undo reports out of e.notices, which the tests compare
        // as a whole.
        Notices n;
        return undo(*rec, false, nullptr, n);
    }
};

// Takes the palette by value, so the caller's copy stays as it was and calls can be nested.
PaletteColors withEntry(PaletteColors p, size_t i, ColorValue c) {
    p[i] = c;
    return p;
}


// ---------------------------------------------------------------------------
// Reading a palette into a 256-colour image

// The plain palette turned by seven places: black moves from 0 to 7, white
// from 255 to 6, every other colour keeps a (new) entry of its own.
PaletteColors turnedPalette() {
    const PaletteColors old = plainPalette();
    PaletteColors p{};
    // Adding 249 modulo 256 is the same as going back 7 without a negative index: entry 7 takes
    // old 0, and entry 6 takes old (6 + 249) = 255.
    for (size_t i = 0; i < 256; ++i) p[i] = old[(i + 249) % 256];
    return p;
}

TEST(PaletteOpsRead, BlackMovingToEntry7TakesScreenPixelsAlongAndKeepsOpaqueColours) {
    Live e(Color256);
    ImageFormat& r = *e.rec;
    const PaletteColors old = plainPalette();
    ASSERT_EQ(e.pal.screenIndex, 0);
    ASSERT_EQ(e.pal.inverseIndex, 255);
    // Row 0 stays Screen; opaque colours and an Inverse pixel below.
    e.put(0, 1, 5);
    e.put(1, 1, 100);
    e.put(2, 1, 0);  // opaque black
    e.put(3, 1, 255, true);
    e.put(0, 2, 254);
    e.put(1, 2, 255);  // opaque white
    // Taken after the pixels are drawn and before the read, as the state that the one Undo must
    // return to.
    const std::vector<uint8_t> before = e.pixelBytes();

    const std::vector<uint8_t> file = encodeJascPal(turnedPalette());
    const PaletteUpdate up = readPaletteFile(file.data(), file.size(), &r, e.pal, e.inks, e.notices);
    // All three flags are expected: the palette and the image changed, and the display order no
    // longer fits the new entries.
    EXPECT_TRUE(up.changed && up.imageChanged && up.displayOrderReset);
    EXPECT_TRUE(e.notices.empty());
    EXPECT_EQ(e.pal.screenIndex, 7);
    EXPECT_EQ(e.pal.inverseIndex, 6);
    // The image keeps its own copy of the screen index, which has to move together with the one in
    // the palette state.
    EXPECT_EQ(r.screenValue, 7);
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(r.tableColor(i), turnedPalette()[i]);
    EXPECT_EQ(e.pal.currentPalette, turnedPalette());

    // A Screen pixel follows black to its new entry and stays masked; its old index 0 would now
    // point at another colour.
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(e.at(x, 0), (PixelState{7, true})) << x;
    EXPECT_EQ(e.at(2, 2), (PixelState{7, true}));
    EXPECT_EQ(e.at(3, 2), (PixelState{7, true}));
    EXPECT_EQ(e.at(3, 1), (PixelState{6, true}));
    // Opaque pixels are compared by colour, not by index, since the same colour now sits
    // elsewhere: old entry 5 is found at 12. The two end colours are included because an opaque
    // black or white must not be turned into a Screen or Inverse pixel.
    const struct { int32_t x, y; uint32_t oldIndex; } opaque[] = {
        {0, 1, 5}, {1, 1, 100}, {2, 1, 0}, {0, 2, 254}, {1, 2, 255}};
    for (const auto& o : opaque) {
        const PixelState p = e.at(o.x, o.y);
        EXPECT_FALSE(p.mask);
        EXPECT_EQ(r.tableColor(p.value), old[o.oldIndex]) << o.x << "," << o.y;
    }
    // The inks start over on the new black and white.
    EXPECT_EQ(e.inks.colorA.pixelValue, 7u);
    EXPECT_EQ(e.inks.colorB.pixelValue, 6u);

    // One undo gives every pixel back, byte for byte.
    EXPECT_TRUE(e.undoOnce());
    EXPECT_EQ(e.pixelBytes(), before);
}

// Blank rows (0, 2) are Screen pixels of entry 0; an Inverse pixel at (0, 1).
TEST(PaletteOpsRead, PaletteWithoutBlackOrWhiteTurnsTheirPixelsOpaque) {
    // Each case removes one of the two special colours and leaves the other. The pixels of the
    // missing one keep their index but lose the mask, so they show the new colour at 0 or 255,
    // while the other kind stays masked.
    const struct {
        ColorValue at0, at255;
        uint32_t screenPixel, inversePixel;
        bool screenMask, inverseMask;
        Notices notices;
    } cases[] = {
        {rgb(1, 2, 3), kWhite, 0, 255, false, true, {{kStringNoBlackInPalette, NoticeKind::Information, 8}}},
        {kBlack, rgb(250, 250, 250), 0, 255, true, false, {{kStringNoWhiteInPalette, NoticeKind::Information, 4}}},
    };
    for (const auto& c : cases) {
        Live e(Color256);
        // The blank image supplies the Screen pixels; this adds the one Inverse pixel that the
        // second half of each case needs.
        e.put(0, 1, 255, true);
        PaletteColors p = plainPalette();
        p[0] = c.at0;
        p[255] = c.at255;
        const std::vector<uint8_t> file = encodeJascPal(p);
        readPaletteFile(file.data(), file.size(), e.rec, e.pal, e.inks, e.notices);
        EXPECT_EQ(e.notices, c.notices);
        EXPECT_EQ(e.at(2, 2), (PixelState{c.screenPixel, c.screenMask}));
        EXPECT_EQ(e.at(0, 1), (PixelState{c.inversePixel, c.inverseMask}));
        // Inks never take a missing entry's -1.
        EXPECT_LT(e.inks.colorA.pixelValue, 256u);
        EXPECT_LT(e.inks.colorB.pixelValue, 256u);
    }
}

TEST(PaletteOpsRead, FileThatIsNoPaletteOrTooLargeIsRefusedAndChangesNothing) {
    const std::vector<uint8_t> jasc = encodeJascPal(turnedPalette());
    std::vector<uint8_t> big = jasc;
    // The size equals the limit exactly, which shows that the limit itself is already too large.
    big.resize(kPaletteFileSizeLimit, ' ');  // still JASC-PAL, but too large
    // The three ways to fail are a different signature, a JASC file that lacks its first byte, and
    // a well-formed beginning in a file that is too large.
    const std::vector<std::vector<uint8_t>> files = {
        {'B', 'M', 0, 0},
        std::vector<uint8_t>(jasc.begin() + 1, jasc.end()),
        big,
    };
    for (const auto& f : files) {
        Live e(Color256);
        e.put(1, 1, 42);
        // Copies of the whole bitmap, the palette state and the inks are needed, because a refusal
        // has to leave all three as they were.
        const std::vector<uint8_t> dib = e.rec->dib;
        const PaletteState pal = e.pal;
        const InkState inks = e.inks;
        const PaletteUpdate up = readPaletteFile(f.data(), f.size(), e.rec, e.pal, e.inks, e.notices);
        EXPECT_FALSE(up.changed);
        EXPECT_EQ(e.notices, (Notices{{kStringNotAPaletteFile, NoticeKind::Exclamation, 0}}));
        EXPECT_EQ(e.rec->dib, dib);
        EXPECT_EQ(e.pal.defaultPalette, pal.defaultPalette);
        EXPECT_EQ(e.pal.currentPalette, pal.currentPalette);
        EXPECT_EQ(e.pal.defaultFlags, pal.defaultFlags);
        EXPECT_EQ(e.pal.screenIndex, pal.screenIndex);
        EXPECT_EQ(e.inks.colorA, inks.colorA);
        // No unit may be left behind by a refused file, or the user's next Undo would appear to do
        // nothing.
        EXPECT_FALSE(e.undoOnce());
    }
}

TEST(PaletteOpsRead, MonochromeAnd16ColourImagesRefuseOpenPalette) {
    for (int32_t code : {Monochrome, Color16}) {
        Live e(code);
        // The check on its own says no, and the read below is tried regardless, so readPaletteFile
        // has to refuse these formats by itself.
        EXPECT_FALSE(canOpenPalette(e.rec));
        const std::vector<uint8_t> dib = e.rec->dib;
        const PaletteState pal = e.pal;
        const std::vector<uint8_t> file = encodeJascPal(turnedPalette());
        const PaletteUpdate up = readPaletteFile(file.data(), file.size(), e.rec, e.pal, e.inks, e.notices);
        EXPECT_FALSE(up.changed);
        EXPECT_EQ(e.rec->dib, dib);
        EXPECT_EQ(e.pal.defaultPalette, pal.defaultPalette);
        EXPECT_EQ(e.pal.currentPalette, pal.currentPalette);
    }
    // With no image open there is no format to object to, so a null image is accepted.
    EXPECT_TRUE(canOpenPalette(nullptr));
}

TEST(PaletteOpsRead, TrueColourImagesTakeThePaletteWithoutPixelsOrTable) {
    for (int32_t code : {TrueColor, WindowsXP}) {
        Live e(code);
        // Pixels in these formats hold colours rather than entry indices, so a new palette must
        // leave the whole bitmap untouched.
        const std::vector<uint8_t> dib = e.rec->dib;
        const std::vector<uint8_t> file = encodeJascPal(turnedPalette());
        const PaletteUpdate up = readPaletteFile(file.data(), file.size(), e.rec, e.pal, e.inks, e.notices);
        EXPECT_TRUE(up.changed && up.displayOrderReset);
        EXPECT_FALSE(up.imageChanged);
        EXPECT_EQ(e.rec->dib, dib);
        EXPECT_EQ(e.pal.currentPalette, turnedPalette());
        // The default palette is replaced as well as the current one.
        EXPECT_EQ(e.pal.defaultPalette, turnedPalette());
    }
}

// A RIFF palette whose flags bytes are all 0xFF.
std::vector<uint8_t> riffWithFlags(const PaletteColors& p, uint16_t version) {
    // With every flag byte at 0xFF, a flag that leaked into a colour or was lost on saving would
    // be visible in any entry.
    std::array<uint8_t, 256> flags{};
    flags.fill(0xFF);
    return encodeRiffPal(p, flags, version);
}

TEST(PaletteOpsFiles, RiffFlagsStayOutOfColoursAndGoBackIntoTheSavedFile) {
    Live e(Color256);
    const std::vector<uint8_t> file = riffWithFlags(turnedPalette(), 0x0300);
    readPaletteFile(file.data(), file.size(), e.rec, e.pal, e.inks, e.notices);
    // Flags are kept apart from the colours: one left in the top byte would make equal colours
    // compare as different, and black would not be found at entry 7.
    for (size_t i = 0; i < 256; ++i) ASSERT_EQ(e.pal.currentPalette[i] >> 24, 0u) << i;
    EXPECT_EQ(e.pal.screenIndex, 7);

    // One entry changes before the save: its flags do not follow the new colour.
    setPaletteEntry(*e.rec, e.pal, e.inks, 20, rgb(9, 8, 7), EntryEditSource::Drop, e.notices);
    // The first 24 bytes of the existing file are enough to decide its form and version, so the
    // rest is not passed.
    const PaletteSaveData saved = writePaletteFile(e.pal, file.data(), 24);
    ASSERT_EQ(saved.kind, PaletteFileKind::Riff);
    PaletteColors expected = withEntry(turnedPalette(), 20, rgb(9, 8, 7));
    std::array<uint8_t, 256> flags{};
    flags.fill(0xFF);
    // Entry 20 was given a new colour, so its flag byte is written as 0 while the other 255 go
    // back as they were read.
    flags[20] = 0;
    EXPECT_EQ(saved.bytes, encodeRiffPal(expected, flags, 0x0300));
}

TEST(PaletteOpsFiles, SaveKeepsAnExistingRiffFormAndItsVersionAndWritesJascOtherwise) {
    PaletteState pal;
    pal.currentPalette = turnedPalette();
    // The version is an odd value on purpose: it can appear in the saved file only if it was
    // copied from the existing header.
    const std::vector<uint8_t> riff = encodeRiffPal(plainPalette(), {}, 0x1234);
    std::vector<uint8_t> riffCount2 = riff;
    // Bytes 22 and 23 hold the entry count, low byte first, so this turns 256 into 2. A file with
    // another count is not continued as RIFF.
    riffCount2[22] = 2;
    riffCount2[23] = 0;
    const std::vector<uint8_t> jasc = encodeJascPal(plainPalette());
    // The count ends at byte 24, so a head of 24 bytes is the shortest that keeps the RIFF form;
    // 23 bytes cut the count in half and fall back to JASC, as does having no file at all.
    const struct {
        const uint8_t* head;
        size_t size;
        PaletteFileKind kind;
    } cases[] = {
        {riff.data(), 24, PaletteFileKind::Riff},
        {riff.data(), riff.size(), PaletteFileKind::Riff},
        {riff.data(), 23, PaletteFileKind::JascPal},
        {riffCount2.data(), 24, PaletteFileKind::JascPal},
        {jasc.data(), jasc.size(), PaletteFileKind::JascPal},
        {nullptr, 0, PaletteFileKind::JascPal},  // a new file
    };
    for (const auto& c : cases) {
        const PaletteSaveData s = writePaletteFile(pal, c.head, c.size);
        EXPECT_EQ(s.kind, c.kind);
        PaletteFileContents back;
        // The result is parsed again, so the form, version and colours are checked as a reader
        // would find them.
        ASSERT_TRUE(parsePaletteFile(s.bytes.data(), s.bytes.size(), back));
        EXPECT_EQ(back.kind, c.kind);
        EXPECT_EQ(back.colors, turnedPalette());
        if (c.kind == PaletteFileKind::Riff) {
            EXPECT_EQ(s.bytes.size(), kRiffPalFileSize);
            EXPECT_EQ(back.riffVersion, 0x1234);
        } else {
            EXPECT_EQ(s.bytes, encodeJascPal(turnedPalette()));
        }
    }
}

// ---------------------------------------------------------------------------
// Entries

TEST(PaletteOpsEntry, DroppingAColourOnTheOnlyBlackEntryAlertsAndKeepsScreenIndex) {
    // The second pass sets the flag that silences this alert; the edit itself must give the same
    // result in both.
    for (uint32_t flags : {0u, kAlertNoTransparent}) {
        Live e(Color256);
        e.inks.alertFlags = flags;
        const std::vector<uint8_t> pixels = e.pixelBytes();
        const PaletteUpdate up =
            setPaletteEntry(*e.rec, e.pal, e.inks, 0, rgb(10, 20, 30), EntryEditSource::Drop, e.notices);
        EXPECT_TRUE(up.changed && up.imageChanged);
        const Notices expected =
            flags ? Notices{} : Notices{{kStringNoBlackInPalette, NoticeKind::Information, 8}};
        EXPECT_EQ(e.notices, expected);
        // There is no other black entry to move to, so the index stays at 0 instead of becoming
        // -1.
        EXPECT_EQ(e.pal.screenIndex, 0);
        EXPECT_EQ(e.rec->screenValue, 0);
        EXPECT_EQ(e.rec->tableColor(0), rgb(10, 20, 30));
        EXPECT_EQ(e.pal.currentPalette[0], rgb(10, 20, 30));
        // The Screen pixels also stay on entry 0 with their mask; only the table colour beneath
        // them changed.
        EXPECT_EQ(e.pixelBytes(), pixels);
    }
}

TEST(PaletteOpsEntry, ScreenEntryLosingBlackHandsScreenPixelsToAnotherBlackEntry) {
    for (EntryEditSource source : {EntryEditSource::Drop, EntryEditSource::ColorEditor}) {
        // Entries 0 and 40 are both black here, so when 40 loses its black there is still one to
        // take over.
        Live e(Color256, withEntry(plainPalette(), 40, kBlack));
        // The blank image's Screen pixels use the last black entry.
        ASSERT_EQ(e.at(0, 0), (PixelState{40, true}));
        ASSERT_EQ(e.pal.screenIndex, 40);
        e.put(1, 1, 255, true);
        // Color A is made a Screen ink while Screen means entry 40, so that it has to be updated
        // to 0 along with the pixels.
        ASSERT_TRUE(setInk(*e.rec, e.pal, e.inks, InkWhich::A, {InkChoiceKind::Screen}, e.notices));
        const std::vector<uint8_t> before = e.pixelBytes();

        setPaletteEntry(*e.rec, e.pal, e.inks, 40, rgb(1, 2, 3), source, e.notices);
        EXPECT_TRUE(e.notices.empty());
        EXPECT_EQ(e.pal.screenIndex, 0);
        EXPECT_EQ(e.rec->screenValue, 0);
        EXPECT_EQ(e.at(0, 0), (PixelState{0, true}));
        // Inverse pixels are masked as well, but they belong to white and must not be moved with
        // the Screen ones.
        EXPECT_EQ(e.at(1, 1), (PixelState{255, true}));
        EXPECT_EQ(e.inks.colorA.kind, InkKind::Screen);
        EXPECT_EQ(e.inks.colorA.pixelValue, 0u);
        // Moving the pixels and changing the colour form one unit, so a single Undo is enough.
        EXPECT_TRUE(e.undoOnce());
        EXPECT_EQ(e.pixelBytes(), before);
    }
}

TEST(PaletteOpsEntry, BlackGivenWhileScreenIndexIsMissingBecomesItAndTakesTheScreenPixels) {
    for (EntryEditSource source : {EntryEditSource::Drop, EntryEditSource::ColorEditor}) {
        Live e(Color256, withEntry(plainPalette(), 0, rgb(3, 3, 3)));
        // Entry 0 was the only black in the plain palette, so replacing it leaves nothing to find
        // and the index is -1.
        ASSERT_EQ(e.pal.screenIndex, -1);
        ASSERT_EQ(e.at(0, 0), (PixelState{0, true}));  // no black: blank pixels use entry 0
        e.put(1, 1, 255, true);                        // Inverse
        e.put(2, 1, 17, true);                         // a Screen pixel on another entry
        e.put(3, 1, 9);                                // opaque
        const std::vector<uint8_t> before = e.pixelBytes();

        // This is the first black entry the palette gets, which is why it becomes the screen index
        // without being asked to.
        const PaletteUpdate up = setPaletteEntry(*e.rec, e.pal, e.inks, 40, kBlack, source, e.notices);
        EXPECT_TRUE(up.imageChanged);
        EXPECT_EQ(e.pal.screenIndex, 40);
        EXPECT_EQ(e.rec->screenValue, 40);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 4; ++x) {
                const PixelState p = e.at(x, y);
                // Of the 12 pixels only the Inverse and the opaque one keep their entries. Any
                // other masked pixel counts as Screen, including the one on entry 17, and moves to
                // 40.
                if (y == 1 && x == 1) EXPECT_EQ(p, (PixelState{255, true}));
                else if (y == 1 && x == 3) EXPECT_EQ(p, (PixelState{9, false}));
                else EXPECT_EQ(p, (PixelState{40, true})) << x << "," << y;
            }
        // Now Screen can be picked.
        EXPECT_TRUE(setInk(*e.rec, e.pal, e.inks, InkWhich::B, {InkChoiceKind::Screen}, e.notices));
        // The ink takes the newly found entry, which shows that the palette state and not just the
        // image was updated.
        EXPECT_EQ(e.inks.colorB.pixelValue, 40u);
        EXPECT_TRUE(e.undoOnce());
        EXPECT_EQ(e.pixelBytes(), before);
    }
}

TEST(PaletteOpsEntry, ColourEditorUpdatesEveryInkPickedFromTheEntryAndADropLeavesThem) {
    // Differs from the plain entry 9, so a missing update cannot pass by chance.
    const ColorValue fresh = rgb(200, 100, 50);
    for (int32_t code : {Color256, TrueColor}) {
        for (EntryEditSource source : {EntryEditSource::ColorEditor, EntryEditSource::Drop}) {
            Live e(code);
            ASSERT_TRUE(setInk(*e.rec, e.pal, e.inks, InkWhich::A, {InkChoiceKind::Entry, 9}, e.notices));
            ASSERT_TRUE(setInk(*e.rec, e.pal, e.inks, InkWhich::B, {InkChoiceKind::Entry, 9}, e.notices));
            // Color A also serves as the drawing ink, so one copy is enough to check all three
            // inks after the edit.
            const Ink before = e.inks.colorA;
            setPaletteEntry(*e.rec, e.pal, e.inks, 9, fresh, source, e.notices);
            if (source == EntryEditSource::ColorEditor) {
                Ink after = before;
                after.inkColor = fresh;
                // A true-colour ink writes the colour itself, so its pixel value changes too. In
                // an indexed image the pixel value is the entry number 9 and stays the same.
                if (code == TrueColor) after.pixelValue = fresh;
                EXPECT_EQ(e.inks.colorA, after);
                EXPECT_EQ(e.inks.colorB, after);
                EXPECT_EQ(e.inks.drawingInk, after);
            } else {
                // A drop changes the palette and the table but not the inks, which go on showing
                // the colour that was picked.
                EXPECT_EQ(e.inks.colorA, before);
                EXPECT_EQ(e.inks.colorB, before);
            }
            EXPECT_EQ(e.pal.currentPalette[9], fresh);
            if (code == Color256) {
                EXPECT_EQ(e.rec->tableColor(9), fresh);
            }
        }
    }
}

TEST(PaletteOpsEntry, EntriesPastTheTableOfAnIndexedImageAreRefused) {
    Live e(Color16);
    const PaletteColors current = e.pal.currentPalette;
    // 16 is the first index past the table, and 255 exists in the palette but not in this image.
    // -1 and 256 lie outside both.
    for (int32_t index : {16, 255, -1, 256}) {
        EXPECT_FALSE(setPaletteEntry(*e.rec, e.pal, e.inks, index, kBlack, EntryEditSource::Drop, e.notices).changed);
    }
    EXPECT_EQ(e.pal.currentPalette, current);
}

TEST(PaletteOpsEntry, CanEditEntryGuardsTheLastBlackAndWhiteAndNotesEntriesInUse) {
    // The rows cover refusal of the last black and white, a second black that may be edited, an
    // entry in use with and without its alert, an unused entry, and a true-colour image, where
    // entry 0 is not guarded. Silencing the alert leaves the use count of 2 in the result.
    const struct {
        int32_t code;
        PaletteColors palette;
        int32_t index;
        uint32_t flags;
        bool allowed;
        int32_t useCount;
        Notices notices;
    } cases[] = {
        {Color256, plainPalette(), 0, 0, false, 0, {{kStringLastBlackEntry, NoticeKind::Information, 0}}},
        {Color256, plainPalette(), 255, 0, false, 0, {{kStringLastWhiteEntry, NoticeKind::Information, 0}}},
        {Color256, withEntry(plainPalette(), 3, kBlack), 3, 0, true, 0, {}},
        {Color256, plainPalette(), 5, 0, true, 2, {{kStringColorInUse, NoticeKind::Information, 1}}},
        {Color256, plainPalette(), 5, kAlertEditUsedColor, true, 2, {}},
        {Color256, plainPalette(), 6, 0, true, 0, {}},
        {Color16, plainPalette(), 0, 0, false, 0, {{kStringLastBlackEntry, NoticeKind::Information, 0}}},
        {TrueColor, plainPalette(), 0, 0, true, 0, {}},
    };
    for (const auto& c : cases) {
        Live e(c.code, c.palette);
        // Only the 256-colour cases expect a count, so the others keep their blank pixels.
        if (c.code == Color256) {
            e.put(0, 1, 5);
            e.put(1, 1, 5);
            e.put(2, 1, 5, true);  // a masked pixel does not count
        }
        e.inks.alertFlags = c.flags;
        // Notices must be compared with the list as it stands after this one call, which works
        // because the constructor emptied it.
        const EntryEditCheck check = canEditEntry(*e.rec, e.pal, e.inks, c.index, e.notices);
        EXPECT_EQ(check.allowed, c.allowed) << c.index;
        EXPECT_EQ(check.useCount, c.useCount) << c.index;
        EXPECT_EQ(e.notices, c.notices) << c.index;
    }
}

// ---------------------------------------------------------------------------
// Inks

TEST(PaletteOpsInk, ScreenAndInverseWriteTheImagesBlackAndWhite) {
    const struct {
        int32_t code;
        bool swapTable;  // indexed: black and white at the far ends exchanged
        uint32_t screen, inverse;
    } cases[] = {
        {Monochrome, false, 0, 1},
        {Monochrome, true, 1, 0},
        {Color16, false, 0, 15},
        {Color256, false, 0, 255},
        {TrueColor, false, 0, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        Live e(c.code);
        if (c.swapTable) {
            // Taking the last index from the table size makes the exchange work for any indexed
            // format; for the monochrome case it is 1.
            const uint32_t last = e.rec->colorTableEntries() - 1;
            e.rec->setTableColor(0, kWhite);
            e.rec->setTableColor(last, kBlack);
            e.rec->screenValue = e.rec->inverseValue = 0;  // find them afresh
            activatePalette(*e.rec, e.pal, e.inks, e.notices);
        }
        // Colours other than black and white, so the check can tell that the shown ink colour
        // comes from these two settings while the pixel value comes from the image.
        e.inks.screenDisplayColor = rgb(1, 2, 3);
        e.inks.inverseDisplayColor = rgb(4, 5, 6);
        ASSERT_TRUE(setInk(*e.rec, e.pal, e.inks, InkWhich::A, {InkChoiceKind::Screen}, e.notices));
        ASSERT_TRUE(setInk(*e.rec, e.pal, e.inks, InkWhich::B, {InkChoiceKind::Inverse}, e.notices));
        EXPECT_EQ(e.inks.colorA.kind, InkKind::Screen);
        EXPECT_EQ(e.inks.colorA.pixelValue, c.screen) << c.code;
        EXPECT_EQ(e.inks.colorA.inkColor, rgb(1, 2, 3));
        EXPECT_EQ(e.inks.colorB.kind, InkKind::Inverse);
        EXPECT_EQ(e.inks.colorB.pixelValue, c.inverse) << c.code;
        EXPECT_EQ(e.inks.colorB.inkColor, rgb(4, 5, 6));
        // Setting Color A also sets the drawing ink, and setting Color B afterwards must not
        // replace it.
        EXPECT_EQ(e.inks.drawingInk, e.inks.colorA);
        EXPECT_TRUE(e.notices.empty());
    }
}

TEST(PaletteOpsInk, ScreenOrInverseWithoutTheirEntryIsRefusedWithTheWarning) {
    const struct {
        PaletteColors palette;
        InkChoiceKind kind;
        int stringId;
    } cases[] = {
        {withEntry(plainPalette(), 0, rgb(1, 1, 1)), InkChoiceKind::Screen, kStringNoBlackInPalette},
        {withEntry(plainPalette(), 255, rgb(254, 254, 254)), InkChoiceKind::Inverse, kStringNoWhiteInPalette},
    };
    // Each palette lacks exactly the colour that the requested ink needs.
    for (const auto& c : cases) {
        Live e(Color256, c.palette);
        e.inks.alertFlags = kAlertMask;  // silencing the activation alerts does not silence this
        const InkState before = e.inks;
        EXPECT_FALSE(setInk(*e.rec, e.pal, e.inks, InkWhich::A, {c.kind}, e.notices));
        // The notice carries 0 as its last value, unlike the 8 and 4 of the alerts raised when a
        // palette loses black or white, in keeping with its not being silenced by the alert flags.
        EXPECT_EQ(e.notices, (Notices{{c.stringId, NoticeKind::Information, 0}}));
        EXPECT_EQ(e.inks.colorA, before.colorA);
        // A refused choice must leave the drawing ink alone too, or drawing would go on with an
        // ink that Color A does not show.
        EXPECT_EQ(e.inks.drawingInk, before.drawingInk);
    }
}

TEST(PaletteOpsInk, EntryChoicesByFormat) {
    // The limit depends on the format: 16 is past the table of a 16-colour image, and 256 is past
    // the palette of a true-colour one, where 200 is still valid.
    const struct {
        int32_t code;
        uint32_t entry;
        bool ok;
    } cases[] = {
        {Color256, 200, true}, {Color16, 15, true}, {Color16, 16, false},
        {TrueColor, 200, true}, {WindowsXP, 200, true}, {TrueColor, 256, false},
    };
    for (const auto& c : cases) {
        Live e(c.code);
        const Ink before = e.inks.colorB;
        EXPECT_EQ(setInk(*e.rec, e.pal, e.inks, InkWhich::B, {InkChoiceKind::Entry, c.entry}, e.notices), c.ok);
        if (!c.ok) {
            EXPECT_EQ(e.inks.colorB, before);
            continue;
        }
        const Ink& b = e.inks.colorB;
        EXPECT_EQ(b.kind, InkKind::Color);
        EXPECT_EQ(b.paletteIndex, int32_t(c.entry));
        EXPECT_EQ(b.inkColor, e.pal.currentPalette[c.entry]);
        // An indexed image stores the entry number and a true-colour one the entry's colour, so
        // the same choice gives different pixel values.
        EXPECT_EQ(b.pixelValue, isIndexedFormat(c.code) ? c.entry : e.pal.currentPalette[c.entry]);
        EXPECT_NE(e.inks.drawingInk, b);  // Color B never becomes the drawing ink here
    }
}

TEST(PaletteOpsInk, WindowsXpAlphaFollowsTheEditMode) {
    // Modes 2 and 4 draw alpha as grey: alpha 64 is 0x40 and writes 0x404040. Mode 4 shows the
    // inverse, 0xFF - 0x40 = 0xBF, and a colour of 0xC8 becomes alpha 200, shown as 0x37. In mode
    // 0 an alpha given with the colour wins over the slider's 127. Alpha 0 in mode 2 gives the
    // Screen ink.
    const struct {
        int32_t mode;
        InkChoice choice;
        bool ok;
        InkKind kind;
        uint32_t pixelValue;
        ColorValue inkColor;
        uint8_t alpha;
    } cases[] = {
        // Opacity slider at 50 per cent: 127.
        {0, {InkChoiceKind::Entry, 9}, true, InkKind::Color, 0, 0, 127},
        {1, {InkChoiceKind::Entry, 9}, true, InkKind::Color, 0, 0, 33},  // keeps its alpha
        {3, {InkChoiceKind::Color, 0x123456}, true, InkKind::Color, 0x123456, 0x123456, 33},
        {0, {InkChoiceKind::Color, 0x123456, 200}, true, InkKind::Color, 0x123456, 0x123456, 200},
        {2, {InkChoiceKind::Alpha, 64}, true, InkKind::Color, 0x404040, 0x404040, 64},
        {4, {InkChoiceKind::Alpha, 64}, true, InkKind::Color, 0x404040, 0xBFBFBF, 64},
        {2, {InkChoiceKind::Alpha, 0}, true, InkKind::Screen, 0, 0, 0},
        {4, {InkChoiceKind::Color, 0x0000C8}, true, InkKind::Color, 0xC8C8C8, 0x373737, 200},
        {2, {InkChoiceKind::Entry, 9}, false, InkKind::Color, 0, 0, 0},
        {0, {InkChoiceKind::Alpha, 9}, false, InkKind::Color, 0, 0, 0},
        {0, {InkChoiceKind::Screen}, false, InkKind::Color, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Live e(WindowsXP);
        e.inks.xpEditMode = c.mode;
        e.inks.opacity = opacityFromSlider(50);
        // A starting alpha that no case asks for, so modes 1 and 3 can be seen to keep it.
        e.inks.colorA.inkAlpha = 33;
        const Ink before = e.inks.colorA;
        ASSERT_EQ(setInk(*e.rec, e.pal, e.inks, InkWhich::A, c.choice, e.notices), c.ok) << c.mode;
        const Ink& a = e.inks.colorA;
        if (!c.ok) {
            EXPECT_EQ(a, before);
            continue;
        }
        // The rows that pick entry 9 have 0 in their colour columns, because the real value comes
        // from the live palette and is put in below.
        const bool entry = c.choice.kind == InkChoiceKind::Entry;
        EXPECT_EQ(a.kind, c.kind) << c.mode;
        EXPECT_EQ(a.pixelValue, entry ? e.pal.currentPalette[9] : c.pixelValue) << c.mode;
        EXPECT_EQ(a.inkColor, entry ? e.pal.currentPalette[9] : c.inkColor) << c.mode;
        EXPECT_EQ(a.inkAlpha, c.alpha) << c.mode;
        EXPECT_EQ(e.inks.drawingInk, a);
    }
}

TEST(PaletteOpsInk, OpacitySliderPositions) {
    // The result is the percentage of 255 with the fraction cut off: 50 gives 127.5 and so 127,
    // and 1 gives 2.55 and so 2. Positions outside 0 to 100 are clamped.
    const int32_t cases[][2] = {{100, 255}, {50, 127}, {1, 2}, {0, 0}, {-5, 0}, {130, 255}};
    for (const auto& c : cases) EXPECT_EQ(opacityFromSlider(c[0]), c[1]) << c[0];
}

TEST(PaletteOpsInk, ColoursAreForTrueColourImagesOnly) {
    Live e(Color256);
    EXPECT_FALSE(setInk(*e.rec, e.pal, e.inks, InkWhich::A, {InkChoiceKind::Color, 0x123456}, e.notices));
    EXPECT_FALSE(setInk(*e.rec, e.pal, e.inks, InkWhich::A, {InkChoiceKind::Alpha, 9}, e.notices));
    Live t(TrueColor);
    ASSERT_TRUE(setInk(*t.rec, t.pal, t.inks, InkWhich::A, {InkChoiceKind::Color, 0xFF123456}, t.notices));
    // The top byte of the request is dropped, because only the lower 24 bits are colour.
    EXPECT_EQ(t.inks.colorA.pixelValue, 0x123456u);
    // A free colour belongs to no entry, so later edits of the palette have no index by which to
    // find this ink.
    EXPECT_EQ(t.inks.colorA.paletteIndex, -1);
}

// ---------------------------------------------------------------------------
// Pixels

TEST(PaletteOpsPixels, NearestPaletteIndexTiesGoToTheLowestIndex) {
    PaletteColors p = plainPalette();
    p[5] = kBlack;                 // a second black
    p[60] = rgb(100, 100, 100);    // distance 6 from (102, 102, 102)
    p[61] = rgb(104, 104, 104);    // distance 6 as well
    p[62] = rgb(102, 102, 102);    // exact
    Live e(Color256, p);
    // Entries 0 and 5 are both black and equally far away, so the lower index wins.
    EXPECT_EQ(nearestPaletteIndex(*e.rec, rgb(10, 10, 10)), 0u);
    EXPECT_EQ(nearestPaletteIndex(*e.rec, rgb(102, 102, 102)), 62u);
    // Removing the exact match leaves 60 and 61, whose channels each differ by 2, so the distance
    // of 6 ties and 60 is expected.
    e.rec->setTableColor(62, rgb(1, 2, 3));
    EXPECT_EQ(nearestPaletteIndex(*e.rec, rgb(102, 102, 102)), 60u);
    Live t(TrueColor);
    // A true-colour image has no table to search, and the result is then 0 for any colour, even
    // white.
    EXPECT_EQ(nearestPaletteIndex(*t.rec, rgb(255, 255, 255)), 0u);
}

TEST(PaletteOpsPixels, CountColorUseCountsOpaquePixelsOf8BitImagesOnly) {
    Live e(Color256);
    e.put(0, 0, 7);
    e.put(1, 0, 7);
    e.put(2, 0, 7, true);
    e.put(3, 2, 7);
    // Three opaque pixels count; the masked one on the same entry does not, since it shows Screen
    // and not colour 7.
    EXPECT_EQ(countColorUse(*e.rec, 7), 3);
    EXPECT_EQ(countColorUse(*e.rec, 0), 0);  // the blank pixels are all Screen
    // An index beyond 255 cannot occur in an 8-bit image, so nothing matches.
    EXPECT_EQ(countColorUse(*e.rec, 300), 0);
    Live s(Color16);
    s.put(0, 0, 7);
    // The 16-colour image does hold one opaque pixel of entry 7, so the 0 comes from the format
    // and not from an empty picture.
    EXPECT_EQ(countColorUse(*s.rec, 7), 0);
}

TEST(PaletteOpsPixels, RepointMovesMaskedPixelsAsOneUndoableUnitAndNeverWritesMinusOne) {
    Live e(Color256, withEntry(plainPalette(), 30, kBlack));
    ASSERT_EQ(e.pal.screenIndex, 30);
    e.put(0, 1, 255, true);  // Inverse
    e.put(1, 1, 12);         // opaque
    e.put(2, 1, 0, true);    // Screen on the other black
    const std::vector<uint8_t> before = e.pixelBytes();
    // Set by hand to the other black entry, to test the pixel move apart from the palette edits
    // that normally cause it.
    e.pal.screenIndex = 0;
    // Of the 12 pixels, the Inverse and the opaque one are left alone and (2, 1) is on entry 0
    // already, which leaves 9 to move and count.
    EXPECT_EQ(repointScreenPixels(*e.rec, e.pal, e.inks), 9);
    EXPECT_EQ(e.at(0, 0), (PixelState{0, true}));
    EXPECT_EQ(e.at(0, 1), (PixelState{255, true}));
    EXPECT_EQ(e.at(1, 1), (PixelState{12, false}));
    EXPECT_TRUE(e.undoOnce());
    EXPECT_EQ(e.pixelBytes(), before);
    // A second Undo finds nothing, so the nine pixels were recorded as one unit.
    EXPECT_FALSE(e.undoOnce());

    e.pal.inverseIndex = 200;
    e.pal.screenIndex = 30;
    // The Undo above put the blank pixels back on 30. Each masked pixel that is not on the screen
    // index now counts as Inverse, which includes the one on the old black entry 0.
    EXPECT_EQ(repointInversePixels(*e.rec, e.pal, e.inks), 2);  // (0, 1) and (2, 1)
    EXPECT_EQ(e.at(2, 1), (PixelState{200, true}));
    EXPECT_EQ(e.at(0, 0), (PixelState{30, true}));

    const std::vector<uint8_t> now = e.pixelBytes();
    // Without a target entry the calls must do nothing, because -1 written into an 8-bit pixel
    // would become index 255.
    e.pal.screenIndex = -1;
    e.pal.inverseIndex = -1;
    EXPECT_EQ(repointScreenPixels(*e.rec, e.pal, e.inks), 0);
    EXPECT_EQ(repointInversePixels(*e.rec, e.pal, e.inks), 0);
    EXPECT_EQ(e.pixelBytes(), now);
}

// An entry change is a step of its own: it ends an open pencil unit, and
// Undo takes the colour back before the pencil's pixel.
TEST(PaletteOpsPixels, AnEntryChangeIsAnUndoStepOfItsOwn) {
    Live e(Color256);
    const ColorValue old = e.rec->tableColor(9);
    beginPencilStroke(*e.rec, true);
    // The target is made after the stroke has begun, and the pixel is written through it so that
    // the pencil's undo unit records the change, which put would not do.
    PixelTarget t = pixelTargetFor(*e.rec, e.inks);
    ASSERT_TRUE(setImagePixel(t, 0, 0, 9, false));
    endPencilStroke(*e.rec);
    setPaletteEntry(*e.rec, e.pal, e.inks, 9, rgb(1, 2, 3), EntryEditSource::Drop, e.notices);
    EXPECT_FALSE(e.rec->pencilUnitOpen || e.rec->undoUnitOpen);
    ASSERT_TRUE(undo(*e.rec, false, nullptr, e.notices));
    EXPECT_EQ(e.rec->tableColor(9), old);
    // Reports whether the latest Undo put back a table. The second Undo restores only a pixel, so
    // the flag has to be cleared again.
    EXPECT_TRUE(e.rec->undoTableRestored);
    EXPECT_EQ(e.rec->indexAt(0, 0), 9u) << "the pencil's pixel stays for the next Undo";
    ASSERT_TRUE(undo(*e.rec, false, nullptr, e.notices));
    EXPECT_NE(e.rec->indexAt(0, 0), 9u);
    EXPECT_FALSE(e.rec->undoTableRestored);
}

// The picture as the user sees it, in RGB: each pixel's colour from the
// table, or "Screen" / "Inverse" for the two inks.
std::vector<int64_t> shownPicture(const ImageFormat& rec) {
    // 64-bit signed values leave room for -1 and -2 beside the 24-bit colours, so the two inks
    // cannot be confused with a colour.
    std::vector<int64_t> out;
    for (int32_t y = 0; y < rec.height; ++y)
        for (int32_t x = 0; x < rec.width; ++x) {
            PixelState p;
            EXPECT_TRUE(readPixel(rec, x, y, p));
            // Both inks are masked, and only the index tells them apart: one on the inverse entry
            // is Inverse, and a masked pixel on any other entry is taken as Screen.
            const bool inverse = p.mask && int32_t(p.value) == rec.inverseValue;
            out.push_back(p.mask ? (inverse ? -2 : -1) : int64_t(rec.tableColor(p.value)));
        }
    return out;
}

// Undo after each palette operation gives back the picture seen before,
// table and indices together, and Redo the picture after.
TEST(PaletteOpsUndo, UndoGivesBackThePictureBeforeEachPaletteOperation) {
    struct Case {
        const char* name;
        int32_t format;
        // A plain function pointer is enough because the lambdas below capture nothing; they work
        // only on the image passed in.
        void (*op)(Live&);
    };
    const Case cases[] = {
        {"Open Palette on a 256-colour image", Color256,
         [](Live& e) {
             // The turned palette changes the table and the pixel indices together, so undoing
             // just one of them would give wrong colours.
             const std::vector<uint8_t> jasc = encodeJascPal(turnedPalette());
             EXPECT_TRUE(readPaletteFile(jasc.data(), jasc.size(), e.rec, e.pal, e.inks, e.notices).changed);
         }},
        {"a colour dropped on an entry in use", Color256,
         [](Live& e) { setPaletteEntry(*e.rec, e.pal, e.inks, 7, rgb(0, 200, 0), EntryEditSource::Drop, e.notices); }},
        {"the black entry edited while another black holds the Screen pixels", Color256,
         [](Live& e) {
             // The table and the live palette are changed together so that they agree. The screen
             // index still names the first black, so editing that one hands its Screen pixels to
             // entry 200.
             e.rec->setTableColor(200, 0);  // a second black entry
             e.pal.currentPalette[200] = 0;
             setPaletteEntry(*e.rec, e.pal, e.inks, e.pal.screenIndex, rgb(255, 0, 0), EntryEditSource::ColorEditor,
                             e.notices);
         }},
        {"a 16-colour entry", Color16,
         [](Live& e) { setPaletteEntry(*e.rec, e.pal, e.inks, 3, rgb(9, 8, 7), EntryEditSource::ColorEditor, e.notices); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Live e(c.format, 6, 4);
        // Pixels of several entries, and Screen and Inverse ones.
        for (int32_t x = 0; x < 6; ++x) e.put(x, 0, uint32_t(x + 5) % e.rec->colorTableEntries());
        // The indices come from the palette state, so the same lines work for both the 16-colour
        // and the 256-colour cases.
        e.put(0, 1, uint32_t(e.pal.screenIndex), true);
        e.put(1, 1, uint32_t(e.pal.inverseIndex), true);
        e.put(2, 1, 7);
        const std::vector<int64_t> before = shownPicture(*e.rec);
        // The whole bitmap, table and pixels, is kept because the drop case changes no index and
        // the black entry case changes both.
        const std::vector<uint8_t> stored = e.rec->dib;
        c.op(e);
        const std::vector<int64_t> after = shownPicture(*e.rec);
        EXPECT_NE(e.rec->dib, stored) << "the operation changed the table or the indices";
        ASSERT_TRUE(e.undoOnce());
        EXPECT_TRUE(e.rec->undoTableRestored);
        // Compares what is seen rather than the stored bytes, so the table and the indices have to
        // be restored as a matching pair.
        EXPECT_EQ(shownPicture(*e.rec), before);
        EXPECT_FALSE(e.rec->undoAvailable) << "one unit";
        // Redo runs only after it is known that nothing more can be undone, so it has the whole
        // operation to bring back.
        ASSERT_TRUE(redo(*e.rec, nullptr));
        EXPECT_EQ(shownPicture(*e.rec), after);
    }
}

// Tables live only as long as the ring holds their entry: many changes on a
// small image keep no more of them than the ring has entries.
TEST(PaletteOpsUndo, OldTablesGoWithTheirEntries) {
    Live e(Color256, 2, 1);  // a ring of 8 entries
    // The 200 changes go round entries 5 to 44, and red takes a new value each time, so each call
    // is a real change. That is far more than the 8 entries the ring can hold.
    for (int i = 0; i < 200; ++i)
        setPaletteEntry(*e.rec, e.pal, e.inks, 5 + i % 40, rgb(uint8_t(i), 1, 2), EntryEditSource::Drop, e.notices);
    EXPECT_LE(e.rec->undoTables.size(), undoEntryCount(*e.rec));
    // The newest change must still have its table, or its Undo could not give the old colour back.
    EXPECT_GE(e.rec->undoTables.size(), 1u);
}

}  // namespace
}  // namespace easelry
