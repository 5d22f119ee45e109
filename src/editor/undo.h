#pragma once
// Undo and redo.
//
// Each image format has an undo ring (ImageFormat::undoRing): every recorded
// pixel write appends one entry holding the pixel's old and new state.
// Entries are grouped into units, one per user action. Undo walks the ring
// backwards to the start of the last unit restoring old states; Redo walks it
// forwards re-applying new states up to the next unit. The oldest entries are
// overwritten as new ones arrive.
//
// Ring: 3 x width x height + 2 entries, 6 bytes for indexed images and 12
// for True Color and Windows XP images, little-endian:
//   bytes 0-1  position, y x 256 + x
//   bytes 2-3  flags (kUndoFlag...)
//   6-byte:  byte 4 old palette index, byte 5 new palette index
//   12-byte: bytes 4-7 old value, bytes 8-11 new value
//
// All undo state lives in the record, including the unit being recorded, so
// a unit opened on one format can never be written into another's ring.
//
// Calling order for an action (tools, commands):
//   beginUndoUnit(rec, code);  setImagePixel(...) any number of times;
//   endUndoUnit(rec, code);
// A unit in which nothing was written leaves the ring and the Undo and Redo
// state exactly as they were. Starting a unit first closes any unit still
// open (such as a pencil unit kept open across strokes).
//
// What the shell must wire:
//   - hooks.resetUndo may stay empty (resetUndoRing is then used); when set it
//     must call resetUndoRing.
//   - hooks.endPendingToolWork must close the open unit of the current record
//     after committing a floating selection or text: addUndoClosing(hooks)
//     wraps whatever hook is set so that this happens.
//   - selecting another tool, and Nudge, Flip and Rotate while the Pencil is
//     the tool, call closeOpenUndoUnit on the current record.
//   - the Undo command ends an active selection frame first (which may record
//     and close a unit of its own), then calls undo(); undo() itself closes a
//     pencil unit that is still open.
//   - after undo() or redo() returned true and was not silent: refresh the
//     image and the preview; the written cells are in `cells`.
//   - the Edit menu and the toolbar read undoAvailable, redoAvailable,
//     undoAction and redoAction of the current record (names: strings
//     kStringUndoNameFirst + code).
#include <cstdint>

#include "base/notice.h"
#include "editor/pixel_access.h"
#include "workspace/image_format.h"

namespace easelry {

struct WorkspaceHooks;

// Name codes: the command number of the tool or command minus 1076. A unit
// is named by string kStringUndoNameFirst + code.
enum UndoCode : int32_t {
    kUndoEdit = 0,
    kUndoPencil = 1,
    kUndoLine = 2,
    kUndoBrush = 3,
    kUndoFlood = 4,
    kUndoErase = 5,
    kUndoRectangle = 6,
    kUndoFilledRectangle = 7,
    kUndoSolidRectangle = 8,
    kUndoEllipse = 9,
    kUndoFilledEllipse = 10,
    kUndoSolidEllipse = 11,
    kUndoText = 12,
    kUndoNudgeLeft = 15,
    kUndoNudgeRight = 16,
    kUndoNudgeUp = 17,
    kUndoNudgeDown = 18,
    kUndoHorizontalFlip = 19,
    kUndoVerticalFlip = 20,
    kUndoRotate = 21,
    kUndoDropShadow = 22,
};
constexpr int32_t kUndoCodeCount = 23;
constexpr int32_t kUndoCommandBase = 1076;
constexpr int32_t undoCodeOfCommand(int32_t command) { return command - kUndoCommandBase; }

constexpr int kStringUndoNameFirst = 1500;  // 1500..1522 by code
constexpr int kStringUndoBufferEnd = 20;    // "Reached end of undo buffer ..."
constexpr int kUndoNameSlot = 19;           // name table slots: 18 characters and the terminator

// Entry flags.
constexpr uint16_t kUndoFlagCode = 0x00FF;       // the unit's name code (first and last entry)
constexpr uint16_t kUndoFlagUnitStart = 0x0100;  // first entry of a unit
constexpr uint16_t kUndoFlagNewMask = 0x0200;    // new mask bit was 1
constexpr uint16_t kUndoFlagOldMask = 0x0400;    // old mask bit was 1
// The entry stands for a change of the colour table: its position field is
// the id of the record's undoTables snapshot that holds the table before
// and after.
constexpr uint16_t kUndoFlagTable = 0x0800;
// On a unit start: the oldest unit that can be undone. On an entry without
// kUndoFlagUnitStart: the end of the redo history.
constexpr uint16_t kUndoFlagBoundary = 0x8000;

// Makes the record's ring when it has none yet (resetUndoRing leaves it
// unmade). False when memory runs out (nothing changes; edits are then not
// recorded).
bool ensureUndoRing(ImageFormat& rec);

// Bytes per entry for a colour format: 6 indexed, 12 otherwise.
uint32_t undoEntrySize(int32_t colorFormat);
// Entries of the ring of an image: 3 x width x height + 2.
uint64_t undoCapacity(int32_t width, int32_t height);

// ResetUndo is resetUndoRing (workspace/image_format.h): a fresh zero-filled
// ring, nothing to undo or redo, no unit open.

// BeginUndoUnit: opens a unit with the name code (0..255; the low byte is
// kept). Any unit still open is closed first. Nothing is written to the ring
// until the first recorded change, which then discards the redo history.
void beginUndoUnit(ImageFormat& rec, int32_t code);
// EndUndoUnit: closes the open unit. When it recorded changes, `code` names
// it (OR-ed into its last entry), the end of the redo history is marked after
// it, and Undo becomes available under that name. A unit that recorded
// nothing leaves no trace.
void endUndoUnit(ImageFormat& rec, int32_t code);
// Closes whatever unit is open with the code it was begun with.
void closeOpenUndoUnit(ImageFormat& rec);

// Pencil strokes. With sinceToolSelected (the "Undo Pencil Action"
// preference "Since Pencil tool selected") the first stroke opens a unit that
// later strokes append to, until closeOpenUndoUnit (tool change; Nudge, Flip
// or Rotate while the pencil is the tool; Undo; a format switch) or the start
// of another unit. Otherwise each stroke is one unit, closed on release.
void beginPencilStroke(ImageFormat& rec, bool sinceToolSelected);
void endPencilStroke(ImageFormat& rec);

// Appends one change to the ring (setImagePixel calls this while
// recording). With no unit open an "Edit" unit is opened. False when the
// record has no usable ring or the position does not fit an entry.
bool recordUndoEntry(ImageFormat& rec, int32_t x, int32_t y, PixelState oldState,
                     PixelState newState);

// Undo: closes an open unit, then restores one unit, newest change first,
// with recording suspended (32-bit pixels get all four bytes back). Each
// restored cell is added to `cells` when given. When the walk reaches
// history that was overwritten, message 20 is added to `notices`
// (information for indexed images, stop for True Color and Windows XP) and
// Undo becomes unavailable. `silent` only tells the caller not to repaint;
// the walk is the same. False when there was nothing to undo.
bool undo(ImageFormat& rec, bool silent, ChangedCells* cells, Notices& notices);

// Redo: re-applies the next unit. False when there was nothing to redo.
bool redo(ImageFormat& rec, ChangedCells* cells);

// One ring entry, decoded (for tests, tools that inspect the ring, the bench).
struct UndoEntry {
    int32_t x = 0;
    int32_t y = 0;
    uint16_t flags = 0;
    uint32_t oldValue = 0;
    uint32_t newValue = 0;
};
// Entry `index` (0 = the ring's first); false outside the ring.
bool undoEntryAt(const ImageFormat& rec, uint64_t index, UndoEntry& out);
// Records, in the open unit, that the colour table of an indexed image
// changed from `before` (with black and white at screenBefore and
// inverseBefore) to what it holds now; Undo puts the old table back with
// the unit's pixels, Redo the new one. False when it could not be recorded
// (no unit open, not an indexed image, memory).
bool recordTableChange(ImageFormat& rec, const std::vector<ColorValue>& before, int32_t screenBefore,
                       int32_t inverseBefore);
// The colour table of an indexed image as it is now.
std::vector<ColorValue> colorTableOf(const ImageFormat& rec);

// Index of the entry at undoPos; the number of entries in the ring (that a
// record's ring will have once its first edit makes it).
uint64_t undoPosIndex(const ImageFormat& rec);
uint64_t undoEntryCount(const ImageFormat& rec);

// Wraps hooks.endPendingToolWork so that, after the tool's own pending work
// (which may commit a floating selection as a unit of its own), the current
// record's open unit is closed. Sets resetUndo to resetUndoRing when empty.
void addUndoClosing(WorkspaceHooks& hooks);

}  // namespace easelry
