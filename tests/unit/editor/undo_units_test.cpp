// Undo units as the editor's actions use them: what Undo and Redo restore,
// their availability and names, empty units, pencil units and format
// switches.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "../workspace/workspace_fixture.h"
#include "ascii_image.h"
#include "editor/undo.h"

namespace easelry {
namespace {

using testing_px::artImage;
using testing_px::blankImage;
using testing_px::imageIs;
using testing_px::Painter;
using testing_px::scramble;

// Everything about a record that undo bookkeeping may change.
struct UndoSnapshot {
    std::vector<uint8_t> ring, dib;
    uint32_t pos;
    int32_t state;
    bool undoOn, redoOn;
    int32_t undoName, redoName;
    bool operator==(const UndoSnapshot&) const = default;
};
UndoSnapshot snapshot(const ImageFormat& r) {
    return {r.undoRing, r.dib, r.undoPos, r.undoState, r.undoAvailable, r.redoAvailable, r.undoAction, r.redoAction};
}

// Undo puts the packed image back byte for byte and Redo reproduces the
// painted one, in every colour format and every Windows XP edit mode; a
// pixel written twice in the unit comes back as it was before the unit.
TEST(UndoUnits, UndoAndRedoRestoreThePackedImage) {
    struct C {
        int32_t format, mode;
    };
    const std::vector<C> cases = {{Monochrome, 0}, {Color16, 0}, {Color256, 0}, {TrueColor, 0},
                                  {WindowsXP, 0},  {WindowsXP, 1}, {WindowsXP, 2}, {WindowsXP, 3},
                                  {WindowsXP, 4}};
    for (const C& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.format << " mode " << c.mode);
        ImageFormat img = blankImage(9, 7, c.format);
        scramble(img, uint32_t(c.format + c.mode));
        const std::vector<uint8_t> before = img.dib;
        Painter p(img, c.mode);
        uint32_t seed = 1;
        p.unit(kUndoBrush, 150, seed);  // more writes than pixels: many repeats
        const std::vector<uint8_t> painted = img.dib;
        ASSERT_NE(painted, before);
        Notices n;
        ASSERT_TRUE(undo(img, false, nullptr, n));
        EXPECT_EQ(img.dib, before);
        ASSERT_TRUE(redo(img, nullptr));
        EXPECT_EQ(img.dib, painted);
        ASSERT_TRUE(undo(img, true, nullptr, n));
        EXPECT_EQ(img.dib, before);
        EXPECT_TRUE(n.empty());
    }
}

TEST(UndoUnits, PixelPaintedTwiceComesBackAsBefore) {
    ImageFormat img = artImage(Color16, {"123", "..~"});
    Painter p(img);
    beginUndoUnit(img, kUndoPencil);
    p.paint(2, 1, 5, false);
    p.paint(2, 1, 0, true);
    p.paint(0, 0, 9, false);
    endUndoUnit(img, kUndoPencil);
    EXPECT_TRUE(imageIs(img, {"923", "..."}));
    Notices n;
    ChangedCells cells;
    ASSERT_TRUE(undo(img, false, &cells, n));
    EXPECT_TRUE(imageIs(img, {"123", "..~"}));
    EXPECT_EQ(cells.cells, (std::vector<CellPos>{{0, 0}, {2, 1}, {2, 1}}));
    cells.clear();
    ASSERT_TRUE(redo(img, &cells));
    EXPECT_TRUE(imageIs(img, {"923", "..."}));
    EXPECT_EQ(cells.cells, (std::vector<CellPos>{{2, 1}, {2, 1}, {0, 0}}));
}

// Recording is suspended while undoing, so a Windows XP pixel painted in an
// edit mode that kept its alpha gets all four bytes back.
TEST(UndoUnits, EditColorModeUndoRestoresAlphaToo) {
    testing_px::Legend l = testing_px::defaultLegend(WindowsXP);
    l.set('t', 0x0000FF00, true);  // green, fully transparent
    ImageFormat img = artImage(WindowsXP, {"R.", "kw"}, l);
    Painter p(img, kXpViewBlendedEditColor);
    beginUndoUnit(img, kUndoPencil);
    p.paint(0, 0, 0xFF00FF00, false);  // colour only: stays half opaque
    p.paint(1, 0, 0xFF00FF00, false);  // transparent pixel: colour changes, alpha 0 stays
    endUndoUnit(img, kUndoPencil);
    EXPECT_TRUE(imageIs(img, {"Gt", "kw"}, l));
    Notices n;
    ASSERT_TRUE(undo(img, false, nullptr, n));
    EXPECT_TRUE(imageIs(img, {"R.", "kw"}, l));
    ASSERT_TRUE(redo(img, nullptr));
    EXPECT_TRUE(imageIs(img, {"Gt", "kw"}, l));
}

TEST(UndoUnits, NamesFollowTheUnitsBackAndForth) {
    ImageFormat img = blankImage(4, 4, Color256);
    Painter p(img);
    uint32_t seed = 8;
    p.unit(kUndoLine, 2, seed);
    p.unit(kUndoFlood, 3, seed);
    p.unit(kUndoRotate, 1, seed);
    EXPECT_EQ(img.undoAction, kUndoRotate);
    Notices n;
    struct Step {
        bool isUndo;
        bool undoOn, redoOn;
        int32_t undoName, redoName;
    };
    const std::vector<Step> steps = {
        {true, true, true, kUndoFlood, kUndoRotate},  {true, true, true, kUndoLine, kUndoFlood},
        {true, false, true, kUndoLine, kUndoLine},    {false, true, true, kUndoLine, kUndoFlood},
        {false, true, true, kUndoFlood, kUndoRotate}, {false, true, false, kUndoRotate, kUndoRotate},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        ASSERT_TRUE(s.isUndo ? undo(img, false, nullptr, n) : redo(img, nullptr)) << "step " << i;
        EXPECT_EQ(img.undoAvailable, s.undoOn) << "step " << i;
        EXPECT_EQ(img.redoAvailable, s.redoOn) << "step " << i;
        if (s.undoOn) {
            EXPECT_EQ(img.undoAction, s.undoName) << "step " << i;
        }
        if (s.redoOn) {
            EXPECT_EQ(img.redoAction, s.redoName) << "step " << i;
        }
    }
    EXPECT_TRUE(n.empty());
}

TEST(UndoUnits, OldestUnitEndsUndoQuietly) {
    ImageFormat img = blankImage(3, 3, TrueColor);
    Painter p(img);
    uint32_t seed = 4;
    p.unit(kUndoPencil, 2, seed);
    p.unit(kUndoErase, 2, seed);
    Notices n;
    ASSERT_TRUE(undo(img, false, nullptr, n));
    ASSERT_TRUE(undo(img, false, nullptr, n));
    EXPECT_FALSE(img.undoAvailable);
    EXPECT_EQ(img.undoState, 1);
    const UndoSnapshot s = snapshot(img);
    EXPECT_FALSE(undo(img, false, nullptr, n));
    EXPECT_EQ(snapshot(img), s);
    EXPECT_TRUE(n.empty());
    // What is done after undoing everything is itself the oldest unit.
    p.unit(kUndoLine, 1, seed);
    ASSERT_TRUE(undo(img, false, nullptr, n));
    EXPECT_FALSE(img.undoAvailable);
    EXPECT_TRUE(n.empty());
}

TEST(UndoUnits, NewActionAfterUndoDiscardsRedo) {
    ImageFormat img = artImage(Color16, {"000"});
    Painter p(img);
    beginUndoUnit(img, kUndoPencil);
    p.paint(0, 0, 1, false);
    p.paint(1, 0, 1, false);
    endUndoUnit(img, kUndoPencil);
    Notices n;
    undo(img, false, nullptr, n);
    ASSERT_TRUE(img.redoAvailable);
    beginUndoUnit(img, kUndoLine);
    p.paint(2, 0, 7, false);
    EXPECT_FALSE(img.redoAvailable);
    endUndoUnit(img, kUndoLine);
    EXPECT_FALSE(redo(img, nullptr));
    EXPECT_TRUE(imageIs(img, {"007"}));
    ASSERT_TRUE(undo(img, false, nullptr, n));
    EXPECT_TRUE(imageIs(img, {"000"}));
    EXPECT_FALSE(img.undoAvailable);  // the undone pencil unit is gone for good
    ASSERT_TRUE(redo(img, nullptr));
    EXPECT_TRUE(imageIs(img, {"007"}));
    EXPECT_FALSE(img.redoAvailable);
}

// A click that paints nothing opens and closes a unit with no changes: the
// ring and the Undo and Redo state stay exactly as they were, in whatever
// state it happens.
TEST(UndoUnits, UnitWithoutChangesLeavesNoTrace) {
    struct C {
        const char* name;
        int units;  // units done first
        int undos;  // then undone
    };
    for (const C& c : {C{"fresh ring", 0, 0}, C{"after a unit", 2, 0}, C{"with redo pending", 3, 1},
                       C{"everything undone", 2, 2}}) {
        SCOPED_TRACE(c.name);
        ImageFormat img = blankImage(4, 4, Color256);
        scramble(img, 2);
        Painter p(img);
        uint32_t seed = 6;
        std::vector<std::vector<uint8_t>> after{img.dib};
        for (int i = 0; i < c.units; ++i) {
            p.unit(kUndoLine + i, 3, seed);
            after.push_back(img.dib);
        }
        Notices n;
        for (int i = 0; i < c.undos; ++i) undo(img, false, nullptr, n);
        const UndoSnapshot s = snapshot(img);
        beginUndoUnit(img, kUndoFlood);
        endUndoUnit(img, kUndoFlood);
        beginPencilStroke(img, false);
        endPencilStroke(img);
        beginPencilStroke(img, true);
        endPencilStroke(img);
        closeOpenUndoUnit(img);
        EXPECT_EQ(snapshot(img), s);
        // Undo and Redo still walk the real history.
        int at = c.units - c.undos;
        while (img.redoAvailable) {
            ASSERT_TRUE(redo(img, nullptr));
            EXPECT_EQ(img.dib, after[size_t(++at)]);
        }
        EXPECT_EQ(at, c.units);
        while (img.undoAvailable) {
            ASSERT_TRUE(undo(img, false, nullptr, n));
            EXPECT_EQ(img.dib, after[size_t(--at)]);
        }
        EXPECT_EQ(at, 0);
        EXPECT_TRUE(n.empty());
    }
}

// An empty unit right after a finished one must not take the slot that ends
// the redo history: Redo would otherwise run on into whatever that slot held.
TEST(UndoUnits, EmptyUnitKeepsRedoFromRunningIntoStaleEntries) {
    ImageFormat img = artImage(Color16, {"300"});
    Painter p(img);
    beginUndoUnit(img, kUndoPencil);
    p.paint(1, 0, 7, false);
    endUndoUnit(img, kUndoPencil);
    beginUndoUnit(img, kUndoFlood);
    endUndoUnit(img, kUndoFlood);
    EXPECT_EQ(img.undoAction, kUndoPencil);
    Notices n;
    ASSERT_TRUE(undo(img, false, nullptr, n));
    ASSERT_TRUE(redo(img, nullptr));
    EXPECT_TRUE(imageIs(img, {"370"}));
    EXPECT_FALSE(img.redoAvailable);
    EXPECT_FALSE(redo(img, nullptr));
    EXPECT_TRUE(imageIs(img, {"370"}));
}

TEST(UndoUnits, WriteOutsideAnyUnitIsAnEditUnit) {
    ImageFormat img = artImage(Monochrome, {"00"});
    Painter p(img);
    p.paint(1, 0, 1, false);
    EXPECT_TRUE(img.undoAvailable);
    EXPECT_EQ(img.undoAction, kUndoEdit);
    beginUndoUnit(img, kUndoLine);  // closes the implicit unit first
    p.paint(0, 0, 1, false);
    endUndoUnit(img, kUndoLine);
    Notices n;
    ASSERT_TRUE(undo(img, false, nullptr, n));
    EXPECT_TRUE(imageIs(img, {"01"}));
    EXPECT_EQ(img.undoAction, kUndoEdit);
    ASSERT_TRUE(undo(img, false, nullptr, n));
    EXPECT_TRUE(imageIs(img, {"00"}));
}

TEST(UndoPencil, SinceToolSelectedStrokesShareOneUnit) {
    ImageFormat img = artImage(Color16, {"0000"});
    Painter p(img);
    for (int32_t x = 0; x < 3; ++x) {
        beginPencilStroke(img, true);
        p.paint(x, 0, 4, false);
        endPencilStroke(img);
        EXPECT_TRUE(img.undoAvailable) << "Undo is offered once something was painted";
        EXPECT_EQ(img.undoAction, kUndoPencil);
    }
    EXPECT_TRUE(img.pencilUnitOpen);
    Notices n;
    ASSERT_TRUE(undo(img, false, nullptr, n));  // closes the unit, then undoes it whole
    EXPECT_FALSE(img.pencilUnitOpen);
    EXPECT_TRUE(imageIs(img, {"0000"}));
    EXPECT_FALSE(img.undoAvailable);
    ASSERT_TRUE(redo(img, nullptr));
    EXPECT_TRUE(imageIs(img, {"4440"}));
}

TEST(UndoPencil, SinceButtonUpEachStrokeIsAUnit) {
    ImageFormat img = artImage(Color16, {"0000"});
    Painter p(img);
    for (int32_t x = 0; x < 2; ++x) {
        beginPencilStroke(img, false);
        p.paint(x, 0, 4, false);
        endPencilStroke(img);
        EXPECT_FALSE(img.undoUnitOpen);
    }
    Notices n;
    ASSERT_TRUE(undo(img, false, nullptr, n));
    EXPECT_TRUE(imageIs(img, {"4000"}));
}

// Starting any other unit while the pencil unit is open closes the pencil
// unit under its own name first.
TEST(UndoPencil, AnotherUnitClosesTheOpenPencilUnit) {
    ImageFormat img = artImage(Color16, {"0000"});
    Painter p(img);
    beginPencilStroke(img, true);
    p.paint(0, 0, 4, false);
    endPencilStroke(img);
    beginUndoUnit(img, kUndoNudgeLeft);
    EXPECT_FALSE(img.pencilUnitOpen);
    p.paint(3, 0, 2, false);
    endUndoUnit(img, kUndoNudgeLeft);
    Notices n;
    ASSERT_TRUE(undo(img, false, nullptr, n));
    EXPECT_TRUE(imageIs(img, {"4000"}));
    EXPECT_EQ(img.undoAction, kUndoPencil);
    ASSERT_TRUE(undo(img, false, nullptr, n));
    EXPECT_TRUE(imageIs(img, {"0000"}));
    EXPECT_EQ(img.redoAction, kUndoPencil);
    // A later stroke opens a unit of its own.
    ASSERT_TRUE(redo(img, nullptr));
    beginPencilStroke(img, true);
    p.paint(1, 0, 4, false);
    endPencilStroke(img);
    ASSERT_TRUE(undo(img, false, nullptr, n));
    EXPECT_TRUE(imageIs(img, {"4000"}));
}

TEST(UndoPencil, ResettingTheRingDropsTheOpenUnit) {
    ImageFormat img = artImage(Color16, {"00"});
    Painter p(img);
    beginPencilStroke(img, true);
    p.paint(0, 0, 4, false);
    endPencilStroke(img);
    ASSERT_TRUE(resetUndoRing(img));
    EXPECT_FALSE(img.undoUnitOpen);
    EXPECT_FALSE(img.pencilUnitOpen);
    EXPECT_FALSE(img.undoAvailable);
    beginPencilStroke(img, true);  // a fresh unit, the oldest
    p.paint(1, 0, 4, false);
    endPencilStroke(img);
    Notices n;
    ASSERT_TRUE(undo(img, false, nullptr, n));
    EXPECT_TRUE(imageIs(img, {"40"}));
    EXPECT_FALSE(img.undoAvailable);
}

// With the shell's hook wrapped, switching formats closes the pencil unit
// in the format it was opened in; each format keeps its own history.
TEST(UndoPencil, FormatSwitchClosesTheOpenPencilUnit) {
    testing_ws::Env e;
    bool toolWorkRan = false;
    e.ws.hooks.endPendingToolWork = [&toolWorkRan](Workspace&) { toolWorkRan = true; };
    addUndoClosing(e.ws.hooks);
    e.add(16, 16, Color16);
    e.add(32, 32, Color16);
    ASSERT_TRUE(e.select(16, 16, Color16));
    ImageFormat& a = e.at(16, 16, Color16);
    PixelTarget ta = pixelTargetFor(a, e.inks);
    beginPencilStroke(a, true);
    ASSERT_TRUE(setImagePixel(ta, 3, 3, 9, false));
    endPencilStroke(a);
    ASSERT_TRUE(a.pencilUnitOpen);

    ASSERT_TRUE(e.select(32, 32, Color16));
    EXPECT_TRUE(toolWorkRan);
    ImageFormat& a2 = e.at(16, 16, Color16);
    EXPECT_FALSE(a2.undoUnitOpen);
    EXPECT_TRUE(a2.undoAvailable);
    EXPECT_EQ(a2.undoAction, kUndoPencil);
    ImageFormat& b = *e.ws.current();
    EXPECT_FALSE(b.undoAvailable);
    PixelTarget tb = pixelTargetFor(b, e.inks);
    beginPencilStroke(b, true);
    ASSERT_TRUE(setImagePixel(tb, 0, 0, 5, false));
    endPencilStroke(b);
    const std::vector<uint8_t> bImage = b.dib;

    ASSERT_TRUE(e.select(16, 16, Color16));
    ImageFormat& a3 = *e.ws.current();
    EXPECT_EQ(a3.indexAt(3, 3), 9u);
    Notices n;
    ASSERT_TRUE(undo(a3, false, nullptr, n));
    EXPECT_TRUE(a3.maskBit(3, 3));
    EXPECT_FALSE(a3.undoAvailable);
    EXPECT_EQ(e.at(32, 32, Color16).dib, bImage);
    EXPECT_TRUE(e.at(32, 32, Color16).undoAvailable);
}

TEST(UndoPencil, RebuiltFormatGetsAFreshRingThroughTheHook) {
    testing_ws::Env e;
    addUndoClosing(e.ws.hooks);
    e.add(16, 16, TrueColor);
    ImageFormat& r = *e.ws.current();
    EXPECT_EQ(undoEntryCount(r), 770u);
    EXPECT_EQ(r.undoState, 1);
}

}  // namespace
}  // namespace easelry
