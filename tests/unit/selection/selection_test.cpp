// The selection frame driven as the canvas drives it: drawing, dragging
// with Color B transparent or opaque, committing and clearing with Undo and
// Redo exact, Nudge, Flip and Rotate on the image and on floating pixels,
// the Windows XP edit modes, and the marching frame's geometry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../editor/ascii_image.h"
#include "editor/undo.h"
#include "selection/selection.h"

namespace easelry {
namespace {

using testing_px::artImage;
using testing_px::colorInk;
using testing_px::defaultLegend;
using testing_px::drawImage;
using testing_px::imageIs;
using testing_px::Legend;
using testing_px::maskInk;

using Art = std::vector<std::string>;

// An image, its inks and a selection, wired as the shell wires them. Every
// call checks that the cells handed back for repainting lie in the image.
struct Desk {
    ImageFormat image;
    InkState inks;
    // Holds raw pointers to this Desk's own image and inks, so tests change the inks or flags
    // between calls and the next call sees the new values.
    SelectionEnv env;
    Selection sel;
    ChangedCells changed;
    Notices notices;
    // Maps the characters of the art to pixel states. It belongs to the desk, so a test can add a
    // character of its own before it calls paste or shown.
    Legend legend;

    Desk(int32_t format, const Art& art) : image(artImage(format, art)), legend(defaultLegend(format)) {
        env.image = &image;
        env.inks = &inks;
        // Color B starts as colour 0, so a place the selection leaves behind reads as '0' in the
        // 16-colour art unless a test picks another ink.
        inks.colorB = colorInk(0);
    }
    // A copy's env would still point at the image and inks of the Desk it was copied from, so
    // copying is ruled out.
    Desk(const Desk&) = delete;

    // Run after calls that fill `changed`. A block may hang over the image's edge, but a cell to
    // repaint may not, so this also guards the clipping of dragged and turned blocks.
    void checkCells() {
        for (const CellPos& c : changed.cells)
            EXPECT_TRUE(c.x >= 0 && c.y >= 0 && c.x < image.width && c.y < image.height) << c.x << "," << c.y;
    }
    // Draws a frame from a to b with the Selection Frame tool.
    void frame(CellPos a, CellPos b) {
        // Both corners belong to the frame, while the resulting CellBox excludes its right and
        // bottom: a = (1,1) and b = (2,2) give {1, 1, 3, 3}. The two must differ, since a release
        // on the pressed pixel selects nothing and fails the check below.
        selectionPress(sel, env, a, changed);
        selectionDragTo(sel, env, b, changed);
        EXPECT_TRUE(selectionRelease(sel, env, b, changed));
        checkCells();
    }
    // Presses at `from` and drags through `path`, releasing at its end.
    void drag(CellPos from, const std::vector<CellPos>& path) {
        // `from` has to lie inside the selection, otherwise the press starts a new frame and the
        // next check fails. That ASSERT leaves only this helper, not the test that called it.
        // `path` must not be empty, because the release uses its last cell.
        selectionPress(sel, env, from, changed);
        ASSERT_EQ(sel.state, kSelectionDragging);
        for (const CellPos& p : path) selectionDragTo(sel, env, p, changed);
        EXPECT_TRUE(selectionRelease(sel, env, path.back(), changed));
        checkCells();
    }
    void commit() {
        // Passing true writes the floating pixels that lie inside the image and closes the undo
        // unit. Pixels outside it are lost here.
        removeSelection(sel, env, true, changed);
        checkCells();
    }
    // Places the art as a pasted block with its top-left pixel at `at`. The width comes from the
    // first row, so the other rows must be at least as long. The undo code given here is the one
    // the later commit is recorded under.
    void paste(const Art& art, CellPos at, int32_t undoCode = kUndoEdit) {
        FloatingBlock b;
        b.width = int32_t(art[0].size());
        b.height = int32_t(art.size());
        for (int32_t y = 0; y < b.height; ++y)
            for (int32_t x = 0; x < b.width; ++x) {
                // A character the legend lacks becomes an unmasked pixel of value 0 rather than an
                // error, so a typing slip in the art shows up as colour 0.
                const PixelState* s = legend.find(art[size_t(y)][size_t(x)]);
                b.pixels.push_back({at.x + x, at.y + y, s ? s->value : 0, s ? s->mask : false});
            }
        placePasted(sel, env, b, undoCode, changed);
        checkCells();
    }
    // The image as the canvas shows it (floating pixels over it).
    Art shown() const {
        Art rows;
        for (int32_t y = 0; y < image.height; ++y) {
            std::string row;
            for (int32_t x = 0; x < image.width; ++x) {
                PixelState s;
                // The '!' marks a pixel for which shownState returns false, so the comparison with
                // the expected art fails at that very place.
                row += shownState(sel, env, x, y, s) ? legend.charFor(s) : '!';
            }
            rows.push_back(row);
        }
        return rows;
    }
    // Undo gives back `before` byte for byte, Redo `after`; nothing more
    // to undo or redo past them.
    void expectOneUnit(const std::vector<uint8_t>& before, int32_t code) {
        // Call this once the operation has closed its unit, as `after` is taken from the image at
        // that moment. The closing Redo brings that state back, so a test can go on working with
        // the desk, as the nudge test does with a further drag.
        const std::vector<uint8_t> after = image.dib;
        EXPECT_FALSE(image.undoUnitOpen);
        EXPECT_EQ(image.undoAction, code);
        ASSERT_TRUE(undo(image, false, nullptr, notices));
        EXPECT_EQ(image.dib, before);
        // A second Undo has to fail: if lifting and dropping had been stored as two units, it
        // would succeed here.
        EXPECT_FALSE(undo(image, false, nullptr, notices));
        ASSERT_TRUE(redo(image, nullptr));
        EXPECT_EQ(image.dib, after);
        EXPECT_FALSE(redo(image, nullptr));
        EXPECT_TRUE(notices.empty());
    }
};

// No '0' occurs in it, so each 0 in a result drawn from it is a pixel filled with Color B.
const Art kSix = {"123456", "789abc", "def123", "456789"};

// The block 89/ef is gripped at its top-left pixel and moves by (3,1), so it ends at columns 4 and
// 5 of rows 2 and 3. The stop at (3,2) on the way must leave no trace.
TEST(SelectionDrag, MovesTheBlockAndCommitsItAsOneEditUnit) {
    Desk d(Color16, kSix);
    const std::vector<uint8_t> before = d.image.dib;
    d.frame({1, 1}, {2, 2});
    EXPECT_EQ(d.sel.rect, (CellBox{1, 1, 3, 3}));
    // Framing alone lifts nothing. The image and the undo state stay as they are until the block
    // really moves.
    EXPECT_FALSE(d.sel.lifted);

    d.drag({1, 1}, {{3, 2}, {4, 2}});
    EXPECT_EQ(d.sel.rect, (CellBox{4, 2, 6, 4}));
    EXPECT_EQ(d.sel.state, kSelectionShown);
    EXPECT_TRUE(d.sel.lifted);
    // Only the first place is written while the block floats.
    EXPECT_TRUE(imageIs(d.image, {"123456", "700abc", "d00123", "456789"}));
    EXPECT_EQ(d.shown(), (Art{"123456", "700abc", "d00189", "4567ef"}));
    // The unit opened by the move stays open while the block floats, so that filling the first
    // place and writing the block at the commit are undone together.
    EXPECT_TRUE(d.image.undoUnitOpen);

    d.commit();
    EXPECT_FALSE(d.sel.exists());
    EXPECT_TRUE(imageIs(d.image, {"123456", "700abc", "d00189", "4567ef"}));
    d.expectOneUnit(before, kUndoEdit);
}

TEST(SelectionDrag, PixelsDraggedOffTheImageAreKeptUntilTheCommitLosesThem) {
    Desk d(Color16, {"1234", "5678", "9abc"});
    d.frame({0, 0}, {1, 1});
    // Far off the right edge and back: nothing is lost while it floats.
    selectionPress(d.sel, d.env, {0, 0}, d.changed);
    // The steps are called one by one here because the picture is checked in mid-drag, before the
    // release. With the block wholly outside, only the Color B hole at its first place is seen.
    selectionDragTo(d.sel, d.env, {30, 0}, d.changed);
    EXPECT_EQ(d.shown(), (Art{"0034", "0078", "9abc"}));
    selectionDragTo(d.sel, d.env, {1, 1}, d.changed);
    EXPECT_TRUE(selectionRelease(d.sel, d.env, {1, 1}, d.changed));
    d.checkCells();
    EXPECT_EQ(d.shown(), (Art{"0034", "0128", "956c"}));
    // Then three quarters off the bottom-right corner: one pixel goes in.
    d.drag({1, 1}, {{3, 2}});
    // The block 12/56 now has its top-left at (3,2) in a 4 x 3 image, so only the 1 is inside. The
    // pixels it covered at its previous stop show again, as they were never written over.
    EXPECT_EQ(d.sel.rect, (CellBox{3, 2, 5, 4}));
    EXPECT_EQ(d.shown(), (Art{"0034", "0078", "9ab1"}));
    d.commit();
    EXPECT_TRUE(imageIs(d.image, {"0034", "0078", "9ab1"}));
}

// Color B pixels of the block let the image show through and are not
// written when Color B is transparent (always with the Text tool).
TEST(SelectionDrag, ColorBTransparentKeepsTheImageBeneath) {
    struct Case {
        const char* name;
        bool transparent, textTool;
        const char* shown;
    };
    // The block "10" lands on "23". Opaque, both pixels are written and the row ends in "10";
    // transparent, the 0 equals Color B and lets the 3 through, giving "13". The hole left behind
    // is 00 in each case.
    const Case cases[] = {
        {"opaque", false, false, "0010"},
        {"transparent", true, false, "0013"},
        {"text tool", false, true, "0013"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d(Color16, {"1023", "4567"});
        d.env.colorBTransparent = c.transparent;
        d.frame({0, 0}, {1, 0});
        // Set after the frame is drawn, so the case shows that the flag counts when the block is
        // shown and committed, even with colorBTransparent off.
        d.env.textTool = c.textTool;
        d.drag({0, 0}, {{2, 0}});
        EXPECT_EQ(d.shown()[0], c.shown);
        d.commit();
        EXPECT_TRUE(imageIs(d.image, {c.shown, "4567"}));
    }
}

TEST(SelectionClear, LeavesColorBAtTheFirstPlaceInOneClosedUnit) {
    struct Case {
        const char* name;
        bool dragged;
    };
    // Both cases must end in the same image. In place, the command has to make the unit itself;
    // after a drag, the hole is already there, the unit is open and has only to be closed, and the
    // moved pixels vanish without touching the 23 beneath them.
    for (const Case c : {Case{"in place", false}, Case{"after a drag", true}}) {
        SCOPED_TRACE(c.name);
        Desk d(Color16, kSix);
        // With the Screen ink as Color B the cleared pixels become masked, drawn as '.', which
        // sets them apart from pixels of colour 0.
        d.inks.colorB = maskInk(InkKind::Screen, 0);
        const std::vector<uint8_t> before = d.image.dib;
        d.frame({1, 1}, {2, 2});
        if (c.dragged) d.drag({1, 1}, {{4, 2}});
        clearCommand(d.sel, d.env, d.changed);
        d.checkCells();
        EXPECT_FALSE(d.sel.exists());
        EXPECT_TRUE(d.sel.floating.empty());
        EXPECT_TRUE(imageIs(d.image, {"123456", "7..abc", "d..123", "456789"}));
        EXPECT_EQ(d.shown(), (Art{"123456", "7..abc", "d..123", "456789"}));
        d.expectOneUnit(before, kUndoEdit);
    }
}

// A pasted block has no first place in the image, so clearing it has nothing to fill and nothing
// to undo.
TEST(SelectionClear, DiscardsAPasteWithoutAUnit) {
    Desk d(Color16, kSix);
    d.paste({"ff", "ff"}, {0, 0});
    clearCommand(d.sel, d.env, d.changed);
    EXPECT_FALSE(d.sel.exists());
    EXPECT_TRUE(imageIs(d.image, kSix));
    EXPECT_FALSE(d.image.undoAvailable);
    EXPECT_FALSE(d.image.undoUnitOpen);
}

TEST(SelectionNudge, LeftWithoutSelectionShiftsTheWholeImage) {
    Desk d(Color256, Art(16, std::string(16, '0')));
    testing_px::scramble(d.image, 7);
    d.inks.colorB = maskInk(InkKind::Screen, 0);
    // Copied after the scramble and before the nudge: it supplies the expected pixels and also the
    // bytes that Undo must give back.
    const ImageFormat old = d.image;
    nudge(d.sel, d.env, kCommandNudgeLeft, d.changed);
    d.checkCells();
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            PixelState want, have;
            // Each column takes the old pixel to its right. Column 15 has no such neighbour and
            // gets Color B, here a masked pixel of value 0, so the pixels that leave on the left
            // do not come back on the right.
            if (x < 15) readPixel(old, x + 1, y, want);
            else want = {0, true};
            readPixel(d.image, x, y, have);
            EXPECT_EQ(have, want) << x << "," << y;
        }
    }
    EXPECT_FALSE(d.sel.exists());
    d.expectOneUnit(old.dib, kUndoNudgeLeft);
}

// Inside a selection that is not lifted: the image changes in the
// command's unit and the selection floats the new pixels.
TEST(SelectionNudge, EachDirectionFillsTheTrailingSideWithColorB) {
    struct Case {
        int32_t command;
        Art after;
    };
    // The frame holds 789 over cde. Left gives 890 over de0, and Up gives cde over 000: the row or
    // column pushed out is dropped, not wrapped, and pixels outside the frame stay put.
    const Case cases[] = {
        {kCommandNudgeLeft, {"12345", "6890a", "bde0f", "12345"}},
        {kCommandNudgeRight, {"12345", "6078a", "b0cdf", "12345"}},
        {kCommandNudgeUp, {"12345", "6cdea", "b000f", "12345"}},
        {kCommandNudgeDown, {"12345", "6000a", "b789f", "12345"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Desk d(Color16, {"12345", "6789a", "bcdef", "12345"});
        const std::vector<uint8_t> before = d.image.dib;
        d.frame({1, 1}, {3, 2});
        nudge(d.sel, d.env, c.command, d.changed);
        d.checkCells();
        EXPECT_TRUE(imageIs(d.image, c.after));
        EXPECT_EQ(d.shown(), c.after);
        EXPECT_FALSE(d.sel.lifted);
        d.expectOneUnit(before, undoCodeOfCommand(c.command));
        // The selection floats the nudged pixels: dragging moves them.
        d.drag({1, 1}, {{1, 2}});
        // The block moves down one row, so its second row lands on row 3 between the untouched 1
        // and 5. For Left that is "1de05"; the old pixels "1cde5" would mean the selection had not
        // taken up the nudge.
        EXPECT_EQ(d.shown()[3], "1" + c.after[2].substr(1, 3) + "5");
    }
}

TEST(SelectionNudge, ALiftedBlockChangesOnlyItsFloatingPixels) {
    Desk d(Color16, {"123456", "789abc", "def123", "456789", "123456"});
    d.paste({"1234", "5678", "9abc", "def1"}, {1, 0}, kUndoText);
    // Saved to show that a nudge of floating pixels touches neither the image nor the undo ring.
    // The shift reaches the image only with the commit, inside the paste's own unit and under its
    // code, kUndoText, not the nudge's.
    const std::vector<uint8_t> dib = d.image.dib, ring = d.image.undoRing;
    nudge(d.sel, d.env, kCommandNudgeRight, d.changed);
    EXPECT_EQ(d.image.dib, dib);
    EXPECT_EQ(d.image.undoRing, ring);
    EXPECT_FALSE(d.image.undoAvailable);
    EXPECT_EQ(d.shown(), (Art{"101236", "70567c", "d09ab3", "40def9", "123456"}));
    d.commit();
    EXPECT_TRUE(imageIs(d.image, {"101236", "70567c", "d09ab3", "40def9", "123456"}));
    d.expectOneUnit(dib, kUndoText);
}

TEST(SelectionFlip, AnOddMiddleColumnOrRowStays) {
    struct Case {
        bool horizontal;
        int32_t code;
        Art after;
    };
    // In the horizontal case 12345 becomes 54321 with the 3 in place, and the third row is outside
    // the frame. In the vertical case rows 0 and 2 change places and row 1 stays.
    const Case cases[] = {
        {true, kUndoHorizontalFlip, {"54321", "a9876", "bcdef"}},
        {false, kUndoVerticalFlip, {"bcdef", "6789a", "12345"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.horizontal);
        Desk d(Color16, {"12345", "6789a", "bcdef"});
        const std::vector<uint8_t> before = d.image.dib;
        // The vertical case has no frame, so it covers the flip of the whole image as well.
        if (c.horizontal) d.frame({0, 0}, {4, 1});
        flip(d.sel, d.env, c.horizontal, d.changed);
        EXPECT_TRUE(imageIs(d.image, c.after));
        EXPECT_EQ(d.shown(), c.after);
        // Drops the selection without a commit. Nothing is lost, since the flip has already been
        // written to the image in a unit of its own.
        d.sel = Selection{};
        d.expectOneUnit(before, c.code);
    }
}

// The rows and columns of an image inside `box`, as art.
Art window(const Desk& d, const CellBox& box) {
    // `box` excludes its right and bottom, like a selection's rect, and must lie inside the image:
    // {9, 8, 15, 14} gives six rows of six characters.
    Art all = drawImage(d.image, d.legend), out;
    for (int32_t y = box.top; y < box.bottom; ++y)
        out.push_back(all[size_t(y)].substr(size_t(box.left), size_t(box.right - box.left)));
    return out;
}

TEST(SelectionRotate, AQuarterTurnOfAFourByTwoFloatsAroundTheSameCentre) {
    struct Case {
        const char* name;
        int32_t turns;
        Art after;
    };
    // A left turn of 270 degrees is one quarter turn to the right, so the first two cases expect
    // the same picture. The zeros beside the turned block are those parts of its first place that
    // it no longer covers.
    const Case cases[] = {
        {"right 90", quarterTurnsOf(0, true), {"999999", "995199", "906209", "907309", "998499", "999999"}},
        {"left 270", quarterTurnsOf(2, false), {"999999", "995199", "906209", "907309", "998499", "999999"}},
        {"left 90", quarterTurnsOf(0, false), {"999999", "994899", "903709", "902609", "991599", "999999"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Art art(14, std::string(15, '9'));
        art[10].replace(10, 4, "1234");
        art[11].replace(10, 4, "5678");
        Desk d(Color16, art);
        const std::vector<uint8_t> before = d.image.dib;
        d.frame({10, 10}, {13, 11});
        rotate(d.sel, d.env, c.turns, d.changed, d.notices);
        d.checkCells();
        // The 4 x 2 block at {10, 10, 14, 12} has its centre at (12,11). Turned, it is 2 wide and
        // 4 high, so it reaches 1 to each side and 2 up and down: {11, 9, 13, 13}.
        EXPECT_EQ(d.sel.rect, (CellBox{11, 9, 13, 13}));
        EXPECT_TRUE(d.sel.lifted);
        EXPECT_EQ(d.sel.state, kSelectionShown);
        d.commit();
        EXPECT_EQ(window(d, {9, 8, 15, 14}), c.after);
        d.expectOneUnit(before, kUndoRotate);
    }
}

// Here the turned area has the same width and height as before, so the result fits its old place:
// it is written at once as a complete unit and no selection is left floating.
TEST(SelectionRotate, SquareAreasAndHalfTurnsTurnInPlace) {
    struct Case {
        const char* name;
        Art before;
        int32_t turns;
        Art after;
    };
    const Case cases[] = {
        {"square, right 90", {"123", "456", "789"}, 1, {"741", "852", "963"}},
        {"square, left 90", {"123", "456", "789"}, 3, {"369", "258", "147"}},
        {"3 x 2, 180", {"123", "456"}, 2, {"654", "321"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d(Color16, c.before);
        const std::vector<uint8_t> before = d.image.dib;
        rotate(d.sel, d.env, c.turns, d.changed, d.notices);
        EXPECT_FALSE(d.sel.exists());
        EXPECT_TRUE(imageIs(d.image, c.after));
        d.expectOneUnit(before, kUndoRotate);
    }
}

TEST(SelectionRotate, WithoutASelectionANonSquareImageIsSelectedAndTurned) {
    Desk d(Color16, {"1234", "5678"});
    rotate(d.sel, d.env, 1, d.changed, d.notices);
    d.checkCells();
    // The centre of the 4 x 2 image is (2,1), so the turned 2 x 4 block runs from row -1 to row 2.
    // Its rows are 51, 62, 73 and 84, of which only 62 and 73 fall inside the image.
    EXPECT_EQ(d.sel.rect, (CellBox{1, -1, 3, 3}));
    EXPECT_EQ(d.shown(), (Art{"0620", "0730"}));
    EXPECT_TRUE(d.notices.empty());
}

// The count is in quarter turns to the right. For choices 0, 1 and 2 a right turn gives the choice
// plus 1 and a left turn gives 3 minus the choice, so left 90 is 3.
TEST(SelectionRotate, QuarterTurnsOfTheDialog) {
    EXPECT_EQ(quarterTurnsOf(0, true), 1);
    EXPECT_EQ(quarterTurnsOf(1, true), 2);
    EXPECT_EQ(quarterTurnsOf(2, true), 3);
    EXPECT_EQ(quarterTurnsOf(0, false), 3);
    EXPECT_EQ(quarterTurnsOf(1, false), 2);
    EXPECT_EQ(quarterTurnsOf(2, false), 1);
}

// Color B 'G' (green, alpha 0x80) fills the first place and the block is
// committed over red, in every edit mode: modes 1 and 3 move colour only,
// 2 and 4 alpha only (mode 4 hands the alpha over in the low byte).
TEST(SelectionXp, DragAndCommitFollowTheEditMode) {
    struct Case {
        int32_t mode;
        const char* after;
    };
    // In these results the letter carries the colour and its case the alpha. In mode 1 B and w
    // take green but keep their alpha, giving "Gg", and the two r pixels take blue and white,
    // giving "bw". In mode 2 the colours stay and w gets the alpha of G, giving "BW", while the
    // first r gets that of B, giving "Rr".
    const Case cases[] = {{0, "GGBw"}, {1, "Ggbw"}, {2, "BWRr"}, {3, "Ggbw"}, {4, "BWRr"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Desk d(WindowsXP, {"Bwrr"});
        d.inks.xpEditMode = c.mode;
        d.inks.colorB = colorInk(0x0000FF00, 0x80);
        const std::vector<uint8_t> before = d.image.dib;
        d.frame({0, 0}, {1, 0});
        d.drag({0, 0}, {{2, 0}});
        d.commit();
        EXPECT_TRUE(imageIs(d.image, {c.after}));
        d.expectOneUnit(before, kUndoEdit);
    }
}

// With the Screen ink as Color B every clear pixel of the block counts as
// Color B, whatever colour it keeps.
TEST(SelectionXp, ClearPixelsAreTransparentColorB) {
    Desk d(WindowsXP, {"bbb"});
    // Must come before the paste, which looks its characters up in the legend. Its colour differs
    // from that of '.', yet both have to let the b beneath through.
    d.legend.set('t', 0x0000FF00, true);  // green, fully transparent
    d.inks.colorB = maskInk(InkKind::Screen, 0);
    d.env.colorBTransparent = true;
    d.paste({"tr."}, {0, 0});
    EXPECT_EQ(d.shown(), Art{"brb"});
    d.commit();
    EXPECT_TRUE(imageIs(d.image, {"brb"}));
}

TEST(SelectionXp, FlipExchangesTheBitsOfTheEditMode) {
    struct Case {
        int32_t mode;
        const char* after;
    };
    // Mode 0 swaps whole pixels. Mode 1 swaps colour only, so the first pixel becomes red with the
    // alpha of B, 'R', and the second 'b'. Mode 2 swaps alpha only, giving "bR".
    const Case cases[] = {{0, "rB"}, {1, "Rb"}, {2, "bR"}, {3, "Rb"}, {4, "bR"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // On the image, inside unit 19.
        Desk d(WindowsXP, {"Br"});
        d.inks.xpEditMode = c.mode;
        const std::vector<uint8_t> before = d.image.dib;
        flip(d.sel, d.env, true, d.changed);
        EXPECT_TRUE(imageIs(d.image, {c.after}));
        d.expectOneUnit(before, kUndoHorizontalFlip);
        // On floating pixels.
        Desk f(WindowsXP, {".."});
        f.inks.xpEditMode = c.mode;
        f.paste({"Br"}, {0, 0});
        flip(f.sel, f.env, true, f.changed);
        EXPECT_EQ(f.shown(), Art{c.after});
        // The flip of a floating block follows the edit mode too, but leaves the image beneath as
        // it was.
        EXPECT_TRUE(imageIs(f.image, {".."}));
    }
}

TEST(SelectionFrameTool, DrawsHoversAndDragsByTheState) {
    Desk d(Color16, kSix);
    // A press and release on one pixel selects nothing.
    selectionPress(d.sel, d.env, {2, 2}, d.changed);
    EXPECT_TRUE(d.sel.drawing);
    EXPECT_FALSE(selectionRelease(d.sel, d.env, {2, 2}, d.changed));
    EXPECT_FALSE(d.sel.exists());

    // Drawn from the bottom-right to the top-left: the corners are put in order, the rect is 3 x 2
    // and so floats 6 pixels, and the starting corner is reset once the frame is done.
    d.frame({3, 2}, {1, 1});
    EXPECT_EQ(d.sel.rect, (CellBox{1, 1, 4, 3}));
    EXPECT_EQ(d.sel.floating.pixels.size(), 6u);
    EXPECT_EQ(d.sel.corner, (CellPos{kNoCorner, kNoCorner}));
    // selectionHover returns true only when the state changes, not whenever the pointer is inside.
    // (3,2) enters the rect, (2,2) stays in it and returns false, and (4,2) is already outside
    // because the right side is excluded.
    EXPECT_FALSE(selectionHover(d.sel, {0, 0}));
    EXPECT_TRUE(selectionHover(d.sel, {3, 2}));
    EXPECT_EQ(d.sel.state, kSelectionHover);
    EXPECT_FALSE(selectionHover(d.sel, {2, 2}));
    EXPECT_TRUE(selectionHover(d.sel, {4, 2}));
    EXPECT_EQ(d.sel.state, kSelectionShown);

    // A drag that does not leave its pixel clears nothing.
    selectionPress(d.sel, d.env, {2, 1}, d.changed);
    EXPECT_EQ(d.sel.state, kSelectionDragging);
    // The grip is the pressed cell relative to the rect's top-left: (2,1) less (1,1). It keeps the
    // block from jumping to the pointer when the drag begins.
    EXPECT_EQ(d.sel.grip, (CellPos{1, 0}));
    selectionDragTo(d.sel, d.env, {2, 1}, d.changed);
    EXPECT_TRUE(selectionRelease(d.sel, d.env, {2, 1}, d.changed));
    EXPECT_FALSE(d.sel.lifted);
    EXPECT_FALSE(d.image.undoUnitOpen);

    // A press outside commits a moved block and starts a new frame.
    d.drag({2, 1}, {{3, 1}});
    selectionPress(d.sel, d.env, {0, 3}, d.changed);
    EXPECT_FALSE(d.sel.exists());
    EXPECT_TRUE(d.sel.drawing);
    // The block 89a/ef1 moved one column to the right, so just column 1 of its first place is left
    // showing Color B.
    EXPECT_TRUE(imageIs(d.image, {"123456", "7089ac", "d0ef13", "456789"}));
    EXPECT_TRUE(d.image.undoAvailable);
    EXPECT_FALSE(d.image.undoUnitOpen);
}

TEST(SelectionFrameTool, SelectAllCommitsFirstAndFloatsTheWholeImage) {
    Desk d(Color16, kSix);
    d.paste({"f"}, {5, 3});
    selectAll(d.sel, d.env, d.changed);
    EXPECT_EQ(d.sel.rect, (CellBox{0, 0, 6, 4}));
    EXPECT_EQ(d.sel.state, kSelectionShown);
    EXPECT_FALSE(d.sel.lifted);
    // The new selection comes from the image and not from the paste, so the flag must not carry
    // over; a later clear would otherwise treat it as a paste.
    EXPECT_FALSE(d.sel.pasted);
    const Art committed = {"123456", "789abc", "def123", "45678f"};
    EXPECT_TRUE(imageIs(d.image, committed));
    EXPECT_EQ(d.shown(), committed);
    ASSERT_EQ(d.sel.floating.pixels.size(), 24u);
    // The pixels are stored row by row, so the last one, at 3 * 6 + 5 = 23, is (5,3). Its value 15
    // is the committed f, which shows that the commit came before the image was read.
    EXPECT_EQ(d.sel.floating.pixels[23], (FloatingPixel{5, 3, 15, false}));
}

TEST(SelectionFrame, LiesOnTheGridLinesCutToTheCanvas) {
    CanvasGeometry g;
    g.cellWidth = 8;
    g.cellHeight = 6;
    g.canvas = {10, 20, 10 + 16 * 8 + 1, 20 + 16 * 6 + 1};
    // Left is 10 + 2 * 8 - 1 = 25 and top is 20 + 3 * 6 - 1 = 37, one pixel before the first cell.
    // Right is 10 + 5 * 8 = 50 and bottom is 20 + 7 * 6 = 62. For cell 0 the same sum gives 9 and
    // 19, outside the canvas, so these are cut to 10 and 20.
    EXPECT_EQ(frameRect({2, 3, 5, 7}, g), (LayoutRect{25, 37, 50, 62}));
    // At the image's edges all four sides stay on the canvas.
    EXPECT_EQ(frameRect({0, 0, 16, 16}, g), (LayoutRect{10, 20, 138, 116}));
    EXPECT_EQ(frameRect({15, 0, 16, 1}, g), (LayoutRect{129, 20, 138, 26}));
}

TEST(SelectionFrame, DashesMoveOnWithThePhase) {
    // Draws 16 pixels of the pattern, two full periods of four on and four off. A higher phase
    // moves the dashes towards higher positions, and after phase 7 the next step is 0, which
    // continues the movement without a jump.
    auto line = [](int32_t phase) {
        std::string s;
        for (int32_t i = 0; i < 16; ++i) s += framePatternDash(i, phase) ? '#' : '.';
        return s;
    };
    EXPECT_EQ(line(0), "####....####....");
    EXPECT_EQ(line(1), ".####....####...");
    EXPECT_EQ(line(4), "....####....####");
    EXPECT_EQ(line(7), "###....####....#");
    EXPECT_EQ(nextFramePhase(7), 0);
    EXPECT_EQ(nextFramePhase(3), 4);
}

}  // namespace
}  // namespace easelry
