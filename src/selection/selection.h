#pragma once
// The selection frame and the transforms: a rectangle of the current image
// marked with the Selection Frame tool, Select All or a paste, its pixels
// lifted into a floating block that can be dragged (with Color B shown
// transparent or opaque), cleared, nudged, flipped and rotated, and written
// back into the image when it is committed.
//
// Everything here works on records the caller owns (the Selection, the
// image, the inks); nothing draws. Each call adds the image cells whose
// shown state changed to a ChangedCells; the shell repaints each of them
// with shownState(), which gives the floating pixel where one is visible
// and the image pixel otherwise, and draws the marching frame from
// frameRect() and framePatternDash().
//
// Undo: dragging a selection that is not lifted fills its first place with
// Color B as the start of an "Edit" unit (code 0) that the commit closes; a
// pasted selection's commit is a unit of its own (pasteUndoCode). Nudge,
// Flip and Rotate of a lifted selection change only the floating pixels
// (no unit); of the image, they are units 15-21. A rotation that turns the
// area's shape fills the first place in a "Rotate" unit (21) that stays
// open in the same way until the commit.
//
// Windows XP images: writes follow the edit mode (inks->xpEditMode). Modes
// 1 and 3 move, compare and write colour bits only, modes 2 and 4 alpha
// bits only (mode 4 hands setImagePixel the alpha in bits 0-7), mode 0
// whole values.
//
// Positions of floating pixels are full image positions (they may lie
// outside the image; such pixels are neither shown nor written).
#include <cstdint>

#include "base/ink.h"
#include "base/notice.h"
#include "editor/canvas_geometry.h"
#include "editor/pixel_access.h"
#include "selection/floating.h"
#include "workspace/image_format.h"

namespace easelry {

// Commands of this module.
enum SelectionCommand : int32_t {
    kCommandClear = 1047,
    kCommandSelectAll = 1048,
    kCommandRemoveSelectionFrame = 1054,
    kCommandColorBTransparent = 1071,
    kCommandColorBOpaque = 1072,
    kCommandNudgeLeft = 1091,
    kCommandNudgeRight = 1092,
    kCommandNudgeUp = 1093,
    kCommandNudgeDown = 1094,
    kCommandFlipHorizontal = 1095,
    kCommandFlipVertical = 1096,
    kCommandRotate = 1097,
};

// selectionCorner while no drag is in progress.
constexpr int32_t kNoCorner = 9999;

enum SelectionPhase : int32_t {
    kSelectionNone = 0,      // no selection
    kSelectionShown = 1,     // frame shown, pointer outside it
    kSelectionHover = 2,     // frame shown, pointer over it
    kSelectionDragging = 3,  // being dragged
};

struct Selection {
    int32_t state = kSelectionNone;
    CellBox rect{-1, -1, -1, -1};   // image pixels, right and bottom exclusive; -1s: none
    CellPos anchor{0, 0};           // spans the rectangle with `corner` while drawn;
    CellPos corner{0, 0};           // while dragging: the last pixel under the pointer
    CellPos grip{0, 0};             // pointer pixel minus the rectangle's top-left
    FloatingBlock floating;         // empty: nothing floats
    bool lifted = false;            // the first place holds Color B; the content only floats
    bool pasted = false;            // from Paste or the text tool: its commit is a unit of its own
    int32_t pasteUndoCode = 0;      // 0 for pastes, 12 for text
    bool drawing = false;           // a new frame is being drawn (press to release)
    int32_t framePhase = 0;         // 0..7, the marching frame's phase

    bool exists() const { return state != kSelectionNone; }
    int32_t width() const { return rect.right - rect.left; }
    int32_t height() const { return rect.bottom - rect.top; }
};

// What the calls read besides the selection.
struct SelectionEnv {
    ImageFormat* image = nullptr;  // the current image
    const InkState* inks = nullptr;
    bool colorBTransparent = false;
    bool textTool = false;         // the Text tool is current (Color B always transparent)
};

// The rectangle two pixels span, both included.
CellBox spannedRect(CellPos a, CellPos b);

// establishSelection: rect from anchor and corner, state 1, phase 0.
void establishSelection(Selection& sel);

// liftSelection: copies the rectangle's pixels into a new floating block
// (pixels outside the image float as value 0, mask 0); the grip becomes
// `corner` relative to the top-left, and corner the kNoCorner marker.
// False when memory could not be had (nothing floats; the frame stays).
bool liftSelection(Selection& sel, const ImageFormat& image);

// clearSelectionArea: opens undo unit 0 and fills the rectangle's pixels
// inside the image that differ from Color B with Color B (Windows XP: mode
// 0 Color B's colour with its alpha, modes 2 and 4 its alpha alone);
// lifted = true.
void clearSelectionArea(Selection& sel, SelectionEnv& env, ChangedCells& changed);

// moveFloating: moves the block so that its grip lies at (x, y); the
// rectangle follows. Nothing is written to the image.
void moveFloating(Selection& sel, SelectionEnv& env, int32_t x, int32_t y, ChangedCells& changed);

// commitFloating: writes the floating pixels inside the image by the edit
// mode rules (skipping Color B pixels when Color B is transparent or the
// tool is Text); a pasted block is wrapped in a unit of its own, otherwise
// the unit the first move opened is closed. Only a lifted selection writes;
// afterwards it is not lifted (nor pasted) and its floating pixels are
// those of the image again.
void commitFloating(Selection& sel, SelectionEnv& env, ChangedCells& changed);

// removeSelection: with commit, a lifted selection is written first; then
// no selection, nothing floats.
void removeSelection(Selection& sel, SelectionEnv& env, bool commit, ChangedCells& changed);

// The shown state of image pixel (x, y): the floating pixel over it when
// one is visible there (Color B pixels let the image show through when
// Color B is transparent or the tool is Text), else the image pixel. False
// outside the image.
bool shownState(const Selection& sel, const SelectionEnv& env, int32_t x, int32_t y, PixelState& out);

// --- the Selection Frame tool's mouse (the canvas hands these over) -------

// A press at pixel p. Inside the selection: the drag starts (state 3).
// Elsewhere a selection that exists is removed with commit and a new frame
// begins at p (`drawing`); with the Text tool a press elsewhere does
// nothing.
void selectionPress(Selection& sel, SelectionEnv& env, CellPos p, ChangedCells& changed);
// A move with the button down to pixel p: a drag moves the block (the
// first step clears the first place when the selection is not lifted;
// when nothing could be lifted nothing moves and nothing is cleared); a
// frame being drawn only records p (the canvas shows the rubber band).
void selectionDragTo(Selection& sel, SelectionEnv& env, CellPos p, ChangedCells& changed);
// The release at pixel p. A drag: anchor and corner span the moved
// rectangle and the frame is established there. A frame being drawn: when
// p differs from the press pixel the frame is established and lifted
// (not lifted, not pasted); otherwise nothing is selected. True when a
// frame now exists.
bool selectionRelease(Selection& sel, SelectionEnv& env, CellPos p, ChangedCells& changed);
// A move with no button down: state 1 <-> 2 as p enters or leaves the
// rectangle. True when the state changed.
bool selectionHover(Selection& sel, CellPos p);

// --- commands --------------------------------------------------------------

// Clear (1047): a selection not lifted has its place filled with Color B
// and that unit closed; a dragged selection's open unit is closed; the
// floating pixels are discarded and the selection removed.
void clearCommand(Selection& sel, SelectionEnv& env, ChangedCells& changed);

// Select All (1048) once pending work is ended: the whole image selected
// and lifted (not lifted in the undo sense, not pasted).
void selectAll(Selection& sel, SelectionEnv& env, ChangedCells& changed);

// Color B Is Transparent / Opaque changed: a selection that is not lifted
// is lifted again; the floating cells are added for repainting.
void colorBModeChanged(Selection& sel, SelectionEnv& env, ChangedCells& changed);

// Nudge (1091-1094), Flip (1095, 1096): on the floating block when the
// selection is lifted, else on the image inside units 15-20 (a selection
// is lifted again afterwards). The area is the selection or the whole
// image.
void nudge(Selection& sel, SelectionEnv& env, int32_t command, ChangedCells& changed);
void flip(Selection& sel, SelectionEnv& env, bool horizontal, ChangedCells& changed);

// Rotate (1097) by `quarterTurns` clockwise quarter turns (1, 2, 3). A
// non-square area with 1 or 3 goes through the floating block (Select All
// first when there is no selection; a place not lifted is filled with
// Color B) and ends as a lifted selection of the turned size around the
// same centre. Message 30 when memory fails (nothing changes).
void rotate(Selection& sel, SelectionEnv& env, int32_t quarterTurns, ChangedCells& changed, Notices& notices);

// The quarter turns of the Rotate dialog: angle choice 0, 1, 2 (90, 180,
// 270 degrees) and direction (right: clockwise).
int32_t quarterTurnsOf(int32_t angleChoice, bool rotateRight);

// Floats a pasted block (its first pixel's position is where its top-left
// goes; the others follow row by row): any selection is expected removed
// (a previous block's cells are added for repainting all the same); lifted
// and pasted set, undo code as given, anchor the block's top-left pixel
// ((0, 0) for clipboard data) and corner anchor + (width - 1, height - 1),
// the frame established around the block's pixels. An empty block leaves
// no selection.
void placePasted(Selection& sel, SelectionEnv& env, FloatingBlock block, int32_t undoCode,
                 ChangedCells& changed);
// Replaces the floating pixels of the selection by `block` (same size as
// the selection; positions become those of the selection): Paste Special
// into the current selection. The frame stays; lifted and pasted are set
// (undo code 0). False, and nothing changes, when there is no selection or
// the sizes differ.
bool replaceFloating(Selection& sel, SelectionEnv& env, FloatingBlock block, ChangedCells& changed);

// --- the marching frame ------------------------------------------------------

// The frame's screen rectangle (right and bottom exclusive) for the
// selection's rectangle: on the grid lines around the selected cells, the
// same after a new layout as when established, cut to the canvas
// rectangle (so a frame at the image's edge keeps all four sides). The
// edges are drawn on its first and last rows and columns.
LayoutRect frameRect(const CellBox& rect, const CanvasGeometry& geometry);
// Pixel i of a frame line at phase 0..7: true for the dash colour (the
// highlight text colour), false for the line colour (the highlight).
bool framePatternDash(int32_t i, int32_t phase);
// The next phase after a timer tick.
constexpr int32_t nextFramePhase(int32_t phase) { return (phase + 1) & 7; }

}  // namespace easelry
