// The canvas's mouse handling: presses, drags and releases with each
// button, Shift, leaving and re-entering the canvas, a second button, the
// hover feedback, the status readout, Set Hot Spot and the selection menu,
// driven with client coordinates as the frame hands them over.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ascii_image.h"
#include "editor/canvas_input.h"
#include "editor/undo.h"

namespace easelry {
namespace {

using testing_px::artImage;
using testing_px::defaultLegend;
using testing_px::imageIs;

using Art = std::vector<std::string>;

// Pixel (x, y) covers client columns kLeft + 8x to kLeft + 8x + 7 and the matching rows from kTop,
// so pixel (2, 1) is the square from (26, 28) to (33, 35). The unequal origin makes a mix-up of x
// and y show in the results.
constexpr int32_t kLeft = 10, kTop = 20, kCell = 8;

// Sets only the pixel value and leaves the kind and alpha at the Ink defaults. The helper of the
// same name in testing_px also sets the alpha; it is not brought in by a using declaration, so
// calls here reach this one.
Ink colorInk(uint32_t value) {
    Ink ink;
    ink.pixelValue = value;
    return ink;
}

// The character must be in the format's default legend, because the result of find is dereferenced
// unchecked. The pointer leads into a temporary Legend, which lives until the value has been
// copied out at the end of the expression.
uint32_t valueOf(int32_t format, char c) { return defaultLegend(format).find(c)->value; }

// A canvas of 8-pixel cells at (10, 20) over an image, with Color A red and
// Color B blue.
struct Board {
    // The environment below points at this image and these inks, so a test can change them
    // directly between calls and the next call sees the change.
    ImageFormat image;
    InkState inks;
    CanvasEnv env;
    CanvasInput in;

    Board(const Art& art, int32_t tool, int32_t format = TrueColor) : image(artImage(format, art)) {
        // Indexed legends have no colour letters, so there palette indices 1 and 2 stand in for
        // red and blue.
        const bool deep = format == TrueColor || format == WindowsXP;
        inks.colorA = colorInk(valueOf(format, deep ? 'r' : '1'));
        inks.colorB = colorInk(valueOf(format, deep ? 'b' : '2'));
        // Matches the state between strokes: the drawing ink is Color A, and the tests expect it
        // to be back there after a release.
        inks.drawingInk = inks.colorA;
        env.image = &image;
        env.inks = &inks;
        env.options.tool = tool;
        CanvasGeometry& g = env.geometry;
        g.cellWidth = g.cellHeight = kCell;
        // The canvas is one pixel larger than the cells on the right and bottom, and the hit area
        // leaves that border out. A 5 x 4 image gives a canvas of {10, 20, 51, 53} and a hit area
        // of {10, 20, 50, 52}, right and bottom exclusive.
        g.canvas = {kLeft, kTop, kLeft + kCell * image.width + 1, kTop + kCell * image.height + 1};
        g.hit = {g.canvas.left, g.canvas.top, g.canvas.right - 1, g.canvas.bottom - 1};
    }
    // A copy's environment would still point at the image and inks of the Board it came from.
    Board(const Board&) = delete;

    // Aims 3 pixels into the cell, clear of its borders: cx(2) is 29, within columns 26 to 33.
    static int32_t cx(int32_t x) { return kLeft + kCell * x + 3; }
    static int32_t cy(int32_t y) { return kTop + kCell * y + 3; }
    // Button 0 is the left one and 1 the right one; x and y are image pixels, turned into client
    // coordinates here.
    CanvasReply down(int32_t x, int32_t y, int32_t button = 0, bool shift = false) {
        return canvasButtonDown(in, env, button, cx(x), cy(y), shift);
    }
    CanvasReply move(int32_t x, int32_t y, bool shift = false) { return canvasMouseMove(in, env, cx(x), cy(y), shift); }
    // Takes raw client coordinates, for pointer positions that lie on no pixel of the image.
    CanvasReply moveClient(int32_t px, int32_t py) { return canvasMouseMove(in, env, px, py, false); }
    CanvasReply up(int32_t button = 0) { return canvasButtonUp(in, env, button); }
};

// Checks the three cell lists of a reply: cells to restore, cells to show feedback in, and cells
// written. Empty lists pass, so this says nothing about whether a reply contains any cells.
bool allInside(const ImageFormat& image, const CanvasReply& r) {
    auto in = [&](CellPos p) { return p.x >= 0 && p.y >= 0 && p.x < image.width && p.y < image.height; };
    for (const CellPos& p : r.repaint)
        if (!in(p)) return false;
    for (const CellPaint& p : r.show)
        if (!in(p.cell)) return false;
    for (const CellPos& p : r.written.cells)
        if (!in(p)) return false;
    return true;
}

// One step of a scripted sequence.
struct Step {
    // Out is a move given in client coordinates, while Leave is the separate notice that the
    // pointer has left and uses none of the other fields.
    enum Kind { Down, Move, Up, Out, Leave } kind;
    // For Down and Move these are image pixels, for Out client coordinates. Up reads only the
    // button, so a right-button release has to be written {Step::Up, 0, 0, 1}; a plain {Step::Up}
    // releases the left one.
    int32_t x = 0, y = 0, button = 0;
    bool shift = false;
};

struct SequenceCase {
    const char* name;
    int32_t tool;
    std::vector<Step> steps;
    Art after;
};

// Each case plays its steps on a fresh board, then checks the final picture, the mouse state and
// that one Undo restores the image byte for byte.
TEST(CanvasInputStroke, SequencesPaintWhatTheButtonsAsk) {
    const Art blank = {"wwwww", "wwwww", "wwwww", "wwwww"};
    // The band tools must keep only their last shape. The rectangle passes through (3, 2) before
    // ending at (4, 3), and the line through (2, 2) before ending at (4, 0); neither intermediate
    // shape may remain in the result.
    const SequenceCase cases[] = {
        {"pencil left paints Color A", kToolPencil,
         {{Step::Down, 0, 0}, {Step::Move, 3, 0}, {Step::Up}},
         {"rrrrw", "wwwww", "wwwww", "wwwww"}},
        {"pencil right paints Color B", kToolPencil,
         {{Step::Down, 1, 1, 1}, {Step::Move, 1, 3}, {Step::Up, 0, 0, 1}},
         {"wwwww", "wbwww", "wbwww", "wbwww"}},
        {"a second button is ignored", kToolPencil,
         {{Step::Down, 0, 0}, {Step::Down, 4, 3, 1}, {Step::Move, 2, 0}, {Step::Up, 0, 0, 1}, {Step::Move, 4, 0},
          {Step::Up}},
         {"rrrrr", "wwwww", "wwwww", "wwwww"}},
        // Out of the canvas and back: the path resumes where the pointer
        // comes back, with no line to the far-away point.
        {"pencil leaves and comes back", kToolPencil,
         {{Step::Down, 0, 0}, {Step::Move, 1, 0}, {Step::Out, -4000, -4000}, {Step::Leave}, {Step::Move, 1, 2},
          {Step::Up}},
         {"rrwww", "wrwww", "wrwww", "wwwww"}},
        {"pencil shift locks to the row", kToolPencil,
         {{Step::Down, 0, 1, 0, true}, {Step::Move, 2, 1, 0, true}, {Step::Move, 3, 3, 0, true},
          {Step::Move, 4, 1, 0, true}, {Step::Up}},
         {"wwwww", "rrrrr", "wwwww", "wwwww"}},
        {"rectangle right button", kToolRectangle,
         {{Step::Down, 1, 0, 1}, {Step::Move, 3, 2}, {Step::Move, 4, 3}, {Step::Up, 0, 0, 1}},
         {"wbbbb", "wbwwb", "wbwwb", "wbbbb"}},
        // A rectangle dragged out of the canvas keeps its far edges off the
        // image: only the part inside is painted.
        {"rectangle dragged outside", kToolRectangle,
         {{Step::Down, 2, 1}, {Step::Out, 4000, 4000}, {Step::Up}},
         {"wwwww", "wwrrr", "wwrww", "wwrww"}},
        {"line", kToolStraightLine,
         {{Step::Down, 0, 0}, {Step::Move, 2, 2}, {Step::Move, 4, 0}, {Step::Up}},
         {"rrrrr", "wwwww", "wwwww", "wwwww"}},
        {"flood with the right button", kToolFlood, {{Step::Down, 2, 2, 1}, {Step::Up, 0, 0, 1}},
         {"bbbbb", "bbbbb", "bbbbb", "bbbbb"}},
    };
    for (const SequenceCase& c : cases) {
        Board b(blank, c.tool);
        // Kept as packed bytes rather than art, so the comparison after Undo covers the whole
        // stored image, mask included.
        const std::vector<uint8_t> before = b.image.dib;
        // Capture, release and refresh arrive in the replies to different steps, so they are
        // collected over the whole sequence and judged at the end.
        bool refreshed = false, captured = false, released = false;
        for (const Step& s : c.steps) {
            CanvasReply r;
            switch (s.kind) {
                case Step::Down: r = b.down(s.x, s.y, s.button, s.shift); break;
                case Step::Move: r = b.move(s.x, s.y, s.shift); break;
                case Step::Up: r = b.up(s.button); break;
                case Step::Out: r = b.moveClient(s.x, s.y); break;
                case Step::Leave: r = canvasMouseLeave(b.in, b.env); break;
            }
            EXPECT_TRUE(allInside(b.image, r)) << c.name;
            refreshed = refreshed || r.refreshImage;
            captured = captured || r.capture;
            released = released || r.releaseCapture;
            if (s.kind != Step::Up) {
                EXPECT_FALSE(r.refreshImage) << c.name << ": refresh comes with the release";
            }
        }
        EXPECT_TRUE(imageIs(b.image, c.after)) << c.name;
        // Holds for the flood cases too: a press that finishes its painting at once still captures
        // the mouse and leaves the release and refresh to the button-up.
        EXPECT_TRUE(captured && released && refreshed) << c.name;
        EXPECT_FALSE(b.in.buttonDown) << c.name;
        // Matters for the right-button cases, where the stroke painted with Color B.
        EXPECT_EQ(b.inks.drawingInk, b.inks.colorA) << c.name;
        Notices notices;
        // Undo is called just once, so a stroke recorded as several units would leave part of its
        // paint behind and fail the byte comparison.
        ASSERT_TRUE(undo(b.image, false, nullptr, notices)) << c.name;
        EXPECT_EQ(b.image.dib, before) << c.name << ": Undo takes the whole stroke back";
    }
}

// Shift pressed and released between the moves of a stroke, as a keyboard
// delivers it: the key itself never paints, the axis is decided by the
// first move away from where Shift went down, and a key repeat is no new
// press. Each step's pointer position is the cell the key arrives over.
TEST(CanvasInputStroke, ShiftKeysBetweenMovesOfAFreehandStroke) {
    enum Kind { Down, Move, ShiftDown, ShiftUp, Up };
    struct KeyStep {
        Kind kind;
        int32_t x, y;
    };
    struct KeyCase {
        const char* name;
        int32_t tool;
        std::vector<KeyStep> steps;
        Art after;
        // The eraser case needs its own start: it replaces only Color A pixels, so on the white
        // default it would change nothing.
        Art before = {};  // blank when empty
    };
    const Art blank = {"wwwww", "wwwww", "wwwww", "wwwww"};
    // In the key-repeat case the second ShiftDown comes at (2, 2) and the next move goes to (2,
    // 0). Had the repeat restarted the lock there, that move would have chosen the column and
    // painted (2, 0) and (2, 1); with the first press still in force, only row 2 is painted.
    const KeyCase cases[] = {
        {"shift in mid-stroke, then across: the row", kToolPencil,
         {{Down, 0, 1}, {Move, 1, 1}, {ShiftDown, 1, 1}, {Move, 3, 1}, {Move, 3, 3}, {Move, 4, 1}, {ShiftUp, 4, 1},
          {Up, 4, 1}},
         {"wwwww", "rrrrr", "wwwww", "wwwww"}},
        {"shift in mid-stroke, then down: the column", kToolPencil,
         {{Down, 1, 0}, {Move, 1, 1}, {ShiftDown, 1, 1}, {Move, 1, 3}, {Move, 3, 3}, {ShiftUp, 3, 3}, {Up, 3, 3}},
         {"wrwww", "wrwww", "wrwww", "wrwww"}},
        {"releasing shift away from the row paints no segment", kToolPencil,
         {{Down, 0, 0}, {ShiftDown, 0, 0}, {Move, 3, 0}, {Move, 3, 3}, {ShiftUp, 3, 3}, {Up, 3, 3}},
         {"rrrrw", "wwwww", "wwwww", "wwwww"}},
        {"a repeated key press does not move the anchor", kToolPencil,
         {{Down, 0, 2}, {ShiftDown, 0, 2}, {Move, 2, 2}, {ShiftDown, 2, 2}, {Move, 2, 0}, {Move, 4, 2}, {Up, 4, 2}},
         {"wwwww", "wwwww", "rrrrr", "wwwww"}},
        // The 3 x 3 stamp along row 1; the move down to row 3 is ignored.
        {"brush: shift in mid-stroke locks the row", kToolBrush,
         {{Down, 1, 1}, {ShiftDown, 1, 1}, {Move, 3, 1}, {Move, 3, 3}, {ShiftUp, 3, 3}, {Up, 3, 3}},
         {"rrrrr", "rrrrr", "rrrrr", "wwwww"}},
        // The eraser turns Color A into Color B under its 3 x 3 square.
        {"color eraser: shift in mid-stroke locks the row", kToolColorEraser,
         {{Down, 1, 1}, {Move, 2, 1}, {ShiftDown, 2, 1}, {Move, 3, 1}, {Move, 3, 3}, {ShiftUp, 3, 3}, {Up, 3, 3}},
         {"bbbbb", "bbbbb", "bbbbb", "rrrrr"},
         {"rrrrr", "rrrrr", "rrrrr", "rrrrr"}},
    };
    for (const KeyCase& c : cases) {
        Board b(c.before.empty() ? blank : c.before, c.tool);
        // Carries the key state from step to step, because a press or move passes on the current
        // Shift state while only the key steps change it.
        bool shift = false;
        for (const KeyStep& s : c.steps) {
            CanvasReply r;
            switch (s.kind) {
                case Down: r = b.down(s.x, s.y, 0, shift); break;
                case Move: r = b.move(s.x, s.y, shift); break;
                case ShiftDown:
                case ShiftUp:
                    shift = s.kind == ShiftDown;
                    r = canvasShiftKey(b.in, b.env, shift, Board::cx(s.x), Board::cy(s.y));
                    // Holds for the freehand tools listed here. A rubber band does redraw on the
                    // key, as the next test shows.
                    EXPECT_TRUE(r.written.empty() && r.show.empty() && !r.refreshImage) << c.name << ": a key paints";
                    break;
                // The coordinates of an Up step are not used: a release carries no position, so
                // the stroke ends at the last one reported.
                case Up: r = b.up(); break;
            }
        }
        EXPECT_TRUE(imageIs(b.image, c.after)) << c.name;
    }
}

TEST(CanvasInputStroke, ShiftKeySnapsARubberBandAtOnce) {
    // The pointer is 4 across and 1 down from the start, so the lock must choose the horizontal.
    Board b({"wwwww", "wwwww", "wwwww"}, kToolStraightLine);
    b.down(0, 0);
    b.move(4, 1);
    CanvasReply r = canvasShiftKey(b.in, b.env, true, Board::cx(4), Board::cy(1));
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(r.show.empty());
    for (const CellPaint& c : r.show) EXPECT_EQ(c.cell.y, 0) << "the line is horizontal now";
    // The band is feedback only; the image is not written until the release.
    EXPECT_TRUE(r.written.empty());
    b.up();
    // No move follows the key, so the release must use the end point the key snapped to, (4, 0),
    // and not the pointer's row 1.
    EXPECT_TRUE(imageIs(b.image, {"rrrrr", "wwwww", "wwwww"}));
}

TEST(CanvasInputStroke, DrawingInkFollowsTheButtonDuringTheStroke) {
    Board b({"www"}, kToolPencil);
    b.down(0, 0, 1);
    EXPECT_EQ(b.inks.drawingInk, b.inks.colorB);
    b.up(0);  // the other button's release does not end the stroke
    EXPECT_TRUE(b.in.buttonDown);
    EXPECT_EQ(b.inks.drawingInk, b.inks.colorB);
    b.up(1);
    EXPECT_EQ(b.inks.drawingInk, b.inks.colorA);
}

TEST(CanvasInputStroke, LostCaptureEndsTheStrokeAndTakesTheBandOff) {
    Board b({"wwww", "wwww", "wwww"}, kToolRectangle);
    b.down(0, 0);
    // The band is on screen but not yet in the image, which is what makes it necessary to take it
    // off when the capture goes.
    CanvasReply band = b.move(3, 2);
    EXPECT_FALSE(band.show.empty());
    CanvasReply r = canvasCaptureLost(b.in, b.env);
    EXPECT_FALSE(b.in.buttonDown);
    // A cell counts as restored whether the reply lists it for repaint or as written, since both
    // have it drawn again from the image. Extra cells are allowed; a missing one would leave a
    // piece of the band behind.
    std::set<std::pair<int, int>> restored;
    for (const CellPos& p : r.repaint) restored.insert({p.x, p.y});
    for (const CellPos& p : r.written.cells) restored.insert({p.x, p.y});
    for (const CellPaint& p : band.show) EXPECT_TRUE(restored.count({p.cell.x, p.cell.y})) << p.cell.x << "," << p.cell.y;
    // The unfinished rectangle is dropped, not committed.
    EXPECT_TRUE(imageIs(b.image, {"wwww", "wwww", "wwww"}));
    // The stroke is already over, so a button-up that still arrives must not end it a second time.
    EXPECT_TRUE(b.up().ignored);
}

// Each side is the difference plus one step in its own direction: from 2 to 5 gives 5 - 2 + 1 = 4,
// and from 5 back to 2 gives 2 - 5 - 1 = -4. A side is therefore never 0.
TEST(CanvasInputStatus, DragSizeIsSignedAndInclusive) {
    struct Case {
        CellPos from, to;
        const char* size;
    } cases[] = {
        {{2, 2}, {5, 4}, " 4 x 3"},
        {{5, 4}, {2, 2}, " -4 x -3"},
        {{0, 5}, {5, 0}, " 6 x -6"},
    };
    for (const Case& c : cases) {
        Board b({"wwwwww", "wwwwww", "wwwwww", "wwwwww", "wwwwww", "wwwwww"}, kToolRectangle);
        b.down(c.from.x, c.from.y);
        CanvasReply r = b.move(c.to.x, c.to.y);
        EXPECT_TRUE(r.setColor);
        EXPECT_EQ(r.colorText, c.size);
        ASSERT_TRUE(r.setPosition);
        EXPECT_EQ(r.position, positionText(c.from.x, c.from.y)) << "the position shows the stroke start";
    }
    // Off the image the pointer's pixel is clamped for the size.
    Board b({"wwww", "wwww"}, kToolRectangle);
    b.down(1, 0);
    // The point clamps to pixel (0, 1) of the 4 x 2 image. From the start at (1, 0) that is 0 - 1
    // - 1 = -2 across and 1 - 0 + 1 = 2 down.
    CanvasReply r = b.moveClient(-500, 5000);
    EXPECT_EQ(r.colorText, " -2 x 2");
}

TEST(CanvasInputStatus, ColourTextOfEachFormat) {
    struct Case {
        const char* name;
        int32_t format, mode;
        bool hex;
        uint32_t value;
        bool mask;
        // Where this is not 0, the readout is a string resource and the text stays empty; where it
        // is 0, the text itself is shown.
        int stringId;
        const char* text;
    } cases[] = {
        {"true colour hex is red first", TrueColor, 0, true, 0x102030, false, 0, " 302010"},
        {"true colour decimal", TrueColor, 0, false, 0x102030, false, 0, "48, 32, 16"},
        {"true colour screen", TrueColor, 0, false, 0, true, kStringScreenInk, ""},
        {"true colour inverse", TrueColor, 0, false, 0xFFFFFF, true, kStringInverseInk, ""},
        {"xp mode 0", WindowsXP, 0, false, 0x800000FF, false, 0, "255,0,0:128"},
        {"xp mode 0 hex", WindowsXP, 0, true, 0x800000FF, false, 0, " FF0000:80"},
        {"xp mode 2 alpha", WindowsXP, 2, false, 0x800000FF, false, 0, "128"},
        {"xp mode 4 alpha hex", WindowsXP, 4, true, 0x800000FF, false, 0, " 80"},
        {"xp mode 3 colour", WindowsXP, 3, false, 0x800000FF, false, 0, "255,0,0"},
    };
    for (const Case& c : cases) {
        // Writing to x = 1 of a two-pixel image leaves a blank neighbour, so reading the wrong
        // pixel gives a different text.
        ImageFormat image = testing_px::blankImage(2, 1, c.format);
        ASSERT_TRUE(writePixel(image, 1, 0, c.value, c.mask)) << c.name;
        // Starts at a value no case expects, so a call that forgets to set the id is caught even
        // where 0 is right.
        int id = -1;
        std::string text;
        ASSERT_TRUE(pixelColorText(image, c.mode, c.hex, 1, 0, id, text)) << c.name;
        EXPECT_EQ(id, c.stringId) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
    // Indexed images show the palette colour; positions off the image show nothing.
    ImageFormat indexed = artImage(Color16, {"0f"});
    int id = 0;
    std::string text;
    ASSERT_TRUE(pixelColorText(indexed, 0, false, 1, 0, id, text));
    EXPECT_EQ(text, "255, 255, 255");
    // Position 2 is the first one past a two-pixel row.
    EXPECT_FALSE(pixelColorText(indexed, 0, false, 2, 0, id, text));
    EXPECT_FALSE(pixelColorText(indexed, 0, false, -1, 0, id, text));
}

TEST(CanvasInputStatus, PositionFollowsThePointerAndClearsOffTheCanvas) {
    Board b({"wwr", "www"}, kToolPencil);
    CanvasReply r = b.move(2, 0);
    ASSERT_TRUE(r.setPosition);
    EXPECT_EQ(r.position, " 2,0");
    EXPECT_EQ(r.colorText, "255, 0, 0");
    r = b.move(2, 0);
    EXPECT_FALSE(r.setPosition) << "the same pixel again";
    // Three pixels left of the canvas. The reply must still set the position, with an empty text,
    // or the last coordinates would stay in the pane.
    r = b.moveClient(kLeft - 3, kTop + 4);
    ASSERT_TRUE(r.setPosition);
    EXPECT_EQ(r.position, "");
    // With a selection the colour pane gives the selection's size, not a
    // colour (nor what a finished drag left there).
    b.env.hasSelection = true;
    // Right and bottom are exclusive: 4 - 1 = 3 wide and 2 - 0 = 2 high.
    b.env.selection = {1, 0, 4, 2};
    r = b.move(1, 1);
    EXPECT_TRUE(r.setPosition);
    ASSERT_TRUE(r.setColor);
    EXPECT_EQ(r.colorString, 0);
    EXPECT_EQ(r.colorText, " 3 x 2");
}

TEST(CanvasInputHover, FeedbackIsReplacedAndLeavesWithThePointer) {
    Board b({"wwwww", "wwwww", "wwwww", "wwwww", "wwwww"}, kToolRectangle);
    CanvasReply r = b.move(1, 2);
    EXPECT_TRUE(r.trackLeave);
    // Five cells of the row and five of the column, with the shared cell (1, 2) listed once.
    EXPECT_EQ(r.show.size(), 9u) << "row and column of the pixel";
    for (const CellPaint& c : r.show) {
        EXPECT_TRUE(c.cell.x == 1 || c.cell.y == 2);
        EXPECT_EQ(c.state.value, 0u) << "the complement of white";
    }
    r = b.move(3, 2);
    EXPECT_FALSE(r.trackLeave) << "tracking is already on";
    std::set<std::pair<int, int>> repainted;
    for (const CellPos& p : r.repaint) repainted.insert({p.x, p.y});
    // Row 2 belongs to both the old and the new feedback, so only the four other cells of column 1
    // are restored. Repainting the shared row as well would redraw cells that are still covered.
    EXPECT_EQ(repainted, (std::set<std::pair<int, int>>{{1, 0}, {1, 1}, {1, 3}, {1, 4}}));
    r = canvasMouseLeave(b.in, b.env);
    EXPECT_EQ(r.repaint.size(), 9u);
    EXPECT_EQ(r.position, "");
    // With the previous pixel forgotten, coming back to the same pixel counts as a new position.
    EXPECT_EQ(b.in.previous.x, kNoPixel);
    EXPECT_TRUE(b.in.hoverShown.empty());

    // The brush's footprint goes when the pointer jumps off the canvas.
    Board brush({"wwwww", "wwwww", "wwwww"}, kToolBrush);
    r = brush.move(2, 1);
    EXPECT_FALSE(r.show.empty());
    for (const CellPaint& c : r.show) EXPECT_EQ(c.state.value, valueOf(TrueColor, 'r'));
    const size_t shown = r.show.size();
    r = brush.moveClient(4000, 4000);
    // The restored cells must match the shown footprint in number, so none stays on screen.
    EXPECT_EQ(r.repaint.size(), shown);
    EXPECT_EQ(r.position, "");
    EXPECT_TRUE(imageIs(brush.image, {"wwwww", "wwwww", "wwwww"})) << "hover writes nothing";
}

// On Windows XP images the band and the ink feedback show the ink itself in
// every edit mode: the value a colour-only or alpha-only stroke writes
// (alpha 0 in mode 1, the alpha in the low byte in mode 4) would show the
// background or white instead.
TEST(CanvasInputHover, WindowsXPFeedbackShowsTheInksOwnColour) {
    for (int32_t mode = 0; mode <= 4; ++mode) {
        SCOPED_TRACE(testing::Message() << "edit mode " << mode);
        // The casts give the list a single element type. The filled rectangle is the only one of
        // the three with an interior, drawn in Color B.
        for (int32_t tool : {int32_t(kToolRectangle + kFillFilled), int32_t(kToolBrush), int32_t(kToolStraightLine)}) {
            Board b({"wwwww", "wwwww", "wwwww", "wwwww"}, tool, WindowsXP);
            b.inks.xpEditMode = mode;
            // The pixel value stays 0 while the ink colour is set apart from it, so feedback taken
            // from the wrong field is noticed. The alpha of 0 checks that even a fully transparent
            // ink shows its colour.
            b.inks.colorA = colorInk(0);
            b.inks.colorA.inkColor = rgb(200, 10, 20);
            b.inks.colorA.inkAlpha = 0;
            b.inks.colorB = colorInk(0);
            b.inks.colorB.inkColor = rgb(5, 6, 7);
            std::vector<CellPaint> shown;
            // The brush shows its footprint on hover, while the other two need a press and a drag
            // before there is a band.
            if (tool == kToolBrush) {
                shown = b.move(2, 2).show;
            } else {
                b.down(0, 0);
                shown = b.move(4, 3).show;
            }
            ASSERT_FALSE(shown.empty()) << tool;
            bool interiorSeen = false;
            for (const CellPaint& c : shown) {
                EXPECT_TRUE(c.solid) << tool;
                // The drag from (0, 0) to (4, 3) spans the whole 5 x 4 image, so the rectangle's
                // outline is the image's border.
                const bool edge = c.cell.x == 0 || c.cell.y == 0 || c.cell.x == 4 || c.cell.y == 3;
                const bool interior = tool != kToolBrush && tool != kToolStraightLine && !edge;
                interiorSeen = interiorSeen || interior;
                EXPECT_EQ(c.color, interior ? rgb(5, 6, 7) : rgb(200, 10, 20)) << tool;
            }
            // Proves the Color B check above really ran for the filled rectangle.
            EXPECT_EQ(interiorSeen, tool == kToolRectangle + kFillFilled);
        }
    }
}

TEST(CanvasInputHover, RepaintsSkipCellsOfAnImageThatShrank) {
    Board b({"wwwww", "wwwww", "wwwww", "wwwww", "wwwww"}, kToolRectangle);
    // Leaves row 4 and column 4 recorded as shown; none of those cells exists in the 2 x 2 image
    // that replaces this one.
    b.move(4, 4);
    ImageFormat small = artImage(TrueColor, {"ww", "ww"});
    b.env.image = &small;
    EXPECT_TRUE(allInside(small, clearCanvasHover(b.in, b.env)));
}

TEST(CanvasInputHotSpot, APressSetsTheHotSpotAndEndsTheMode) {
    Board b({"www", "www", "www"}, kToolPencil);
    toggleHotSpotMode(b.in);
    EXPECT_EQ(canvasCursor(b.in, b.env, Board::cx(1), Board::cy(1)), CanvasCursor::HotSpot);
    CanvasReply r = b.down(2, 1);
    EXPECT_TRUE(r.hotSpotSet && r.hotSpotModeEnded && r.stopBlink);
    // No capture means no stroke begins, which is why the release further down is ignored and the
    // pencil leaves no paint.
    EXPECT_FALSE(r.capture);
    EXPECT_EQ(b.image.hotSpotX, 2);
    EXPECT_EQ(b.image.hotSpotY, 1);
    EXPECT_EQ(r.blinkCells, (std::vector<CellPos>{{2, 1}}));
    EXPECT_TRUE(imageIs(b.image, {"www", "www", "www"}));
    EXPECT_TRUE(b.up().ignored);
    EXPECT_FALSE(b.in.hotSpotMode);
    EXPECT_EQ(canvasCursor(b.in, b.env, Board::cx(1), Board::cy(1)), CanvasCursor::Tool);
    // Client (0, 0) lies outside the canvas, which starts at (10, 20).
    EXPECT_EQ(canvasCursor(b.in, b.env, 0, 0), CanvasCursor::Arrow);
}

TEST(CanvasInputSelection, RightClickMenuAndSelectionDrags) {
    struct Case {
        int32_t tool;
        CellPos at;
        CanvasMenu menu;
        bool ignored;
    } cases[] = {
        {kToolText, {1, 1}, CanvasMenu::CopyOnly, false},
        {kToolSelectionFrame, {1, 1}, CanvasMenu::CopyPasteRemove, false},
        {kToolPencil, {2, 2}, CanvasMenu::CopyPasteRemove, false},
        {kToolSelectionFrame, {3, 3}, CanvasMenu::None, true},
        {kToolText, {0, 3}, CanvasMenu::None, true},
    };
    for (const Case& c : cases) {
        Board b({"wwww", "wwww", "wwww", "wwww"}, c.tool);
        b.env.hasSelection = true;
        // Covers pixels 1 and 2 in both directions, so (2, 2) is inside and (3, 3) just outside.
        // Right presses outside it are ignored with the two selection tools used here.
        b.env.selection = {1, 1, 3, 3};
        CanvasReply r = b.down(c.at.x, c.at.y, 1);
        EXPECT_EQ(r.menu, c.menu) << c.tool;
        EXPECT_EQ(r.ignored, c.ignored) << c.tool;
        // The pencil case matters most: a right press inside the selection opens the menu instead
        // of starting a Color B stroke.
        EXPECT_FALSE(b.in.buttonDown);
        EXPECT_TRUE(imageIs(b.image, {"wwww", "wwww", "wwww", "wwww"}));
    }
    // A left press with the Selection Frame goes to the selection code,
    // with the pointer confined to the canvas less 2 pixels.
    Board b({"wwww", "wwww"}, kToolSelectionFrame);
    CanvasReply r = b.down(1, 0);
    EXPECT_TRUE(r.selectionPress && r.capture && r.confine);
    // The canvas is {10, 20, 43, 37} here, so the confined area is {12, 22, 41, 35}.
    EXPECT_EQ(r.confineRect, (LayoutRect{kLeft + 2, kTop + 2, kLeft + 4 * kCell + 1 - 2, kTop + 2 * kCell + 1 - 2}));
    r = b.move(3, 1);
    EXPECT_TRUE(r.selectionMove);
    EXPECT_EQ(r.selectionPixel, (CellPos{3, 1}));
    // The size runs from the press at (1, 0) to (3, 1), both ends counted.
    EXPECT_EQ(r.colorText, " 3 x 2");
    r = b.up();
    EXPECT_TRUE(r.selectionRelease && r.releaseCapture);
}

TEST(CanvasInputTools, SelectorPicksAndLocatorBlinksWithoutAStroke) {
    Board sel({"rb"}, kToolColorSelector);
    CanvasReply r = sel.down(1, 0, 1);
    EXPECT_TRUE(r.picked);
    // The reply reports which button picked, along with the value found under the pointer.
    EXPECT_EQ(r.pick.button, 1);
    EXPECT_EQ(r.pick.value, valueOf(TrueColor, 'b'));
    EXPECT_FALSE(r.capture);
    EXPECT_FALSE(sel.in.buttonDown);

    Board loc({"rbr", "brb"}, kToolColorLocator);
    r = loc.down(0, 0);
    EXPECT_TRUE(r.locate && r.stopBlink);
    // The matching pixels are listed row by row from the top, left to right; the pixel pressed on
    // is among them.
    EXPECT_EQ(r.blinkCells, (std::vector<CellPos>{{0, 0}, {2, 0}, {1, 1}}));

    // An ink well click finds the ink's pixels.
    EXPECT_EQ(pixelsOfInk(loc.image, 0, loc.inks.colorB), (std::vector<CellPos>{{1, 0}, {0, 1}, {2, 1}}));
    // A colour the image does not contain gives an empty list, not a failure.
    EXPECT_TRUE(pixelsOfInk(loc.image, 0, colorInk(valueOf(TrueColor, 'g'))).empty());
}

TEST(CanvasInputTools, PressesOffTheImageAreIgnored) {
    Board b({"ww", "ww"}, kToolPencil);
    EXPECT_TRUE(canvasButtonDown(b.in, b.env, 0, kLeft - 1, kTop, false).ignored);
    // Column 26 is inside the canvas rectangle but is the exclusive right edge of the hit area.
    EXPECT_TRUE(canvasButtonDown(b.in, b.env, 0, kLeft + 2 * kCell, kTop, false).ignored) << "the border column";
    // The position is valid here, so it is the button, neither left nor right, that gets the press
    // ignored.
    EXPECT_TRUE(canvasButtonDown(b.in, b.env, 2, Board::cx(0), Board::cy(0), false).ignored);
    // With no image both a press and a move must be turned away before anything reads through the
    // pointer.
    b.env.image = nullptr;
    EXPECT_TRUE(b.down(0, 0).ignored);
    EXPECT_TRUE(b.move(0, 0).ignored);
}

}  // namespace
}  // namespace easelry
