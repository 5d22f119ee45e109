// Undo and redo: the ring of each image format and its units (editor/, above the model).
#include "editor/undo.h"

#include <algorithm>
#include <limits>
#include <new>

#include "workspace/workspace.h"
#include "base/little_endian.h"

namespace easelry {

namespace {

// The ring of a record, checked: whole entries, at least two, inside the
// block, the position on an entry.
struct Ring {
    uint8_t* base = nullptr;
    uint64_t count = 0;  // entries
    uint32_t size = 0;   // bytes per entry
    uint64_t pos = 0;    // entry index of undoPos
};

// Fills out only when the record's byte offsets pass the checks, so callers can index entries
// without further tests. An indexed image of 4 by 4 has 3 x 16 + 2 = 50 entries, or 300 bytes;
// undoPos 12 then gives pos 2, while undoPos 13 is refused because it falls inside an entry.
bool ringOf(const ImageFormat& rec, Ring& out) {
    const uint32_t size = undoEntrySize(rec.colorFormat);
    if (rec.undoEnd <= rec.undoStart || uint64_t(rec.undoEnd) > uint64_t(rec.undoRing.size())) return false;
    const uint64_t bytes = uint64_t(rec.undoEnd) - rec.undoStart;
    if (bytes % size != 0 || bytes / size < 2) return false;
    if (rec.undoPos < rec.undoStart || rec.undoPos >= rec.undoEnd || (rec.undoPos - rec.undoStart) % size != 0)
        return false;
    // The cast lets the read-only queries on a const record share this function. Writes go through
    // a Ring only in functions that hold the record as non-const.
    out.base = const_cast<uint8_t*>(rec.undoRing.data()) + rec.undoStart;
    out.count = bytes / size;
    out.size = size;
    out.pos = (rec.undoPos - rec.undoStart) / size;
    return true;
}

// Neighbours wrap at the ends: with 50 entries, the one before 0 is 49 and the one after 49 is 0.
uint64_t prevIndex(const Ring& r, uint64_t i) { return i == 0 ? r.count - 1 : i - 1; }
uint64_t nextIndex(const Ring& r, uint64_t i) { return i + 1 == r.count ? 0 : i + 1; }

uint8_t* entryPtr(const Ring& r, uint64_t i) { return r.base + size_t(i) * r.size; }

using le::get16;
using le::get32;
using le::put16;
using le::put32;

uint16_t flagsAt(const Ring& r, uint64_t i) { return get16(entryPtr(r, i) + 2); }
void setFlags(const Ring& r, uint64_t i, uint16_t f) { put16(entryPtr(r, i) + 2, f); }

UndoEntry decode(const Ring& r, uint64_t i) {
    const uint8_t* p = entryPtr(r, i);
    UndoEntry e;
    const uint16_t position = get16(p);
    e.x = position & 0xFF;
    e.y = position >> 8;
    e.flags = get16(p + 2);
    if (r.size == 6) {
        e.oldValue = p[4];
        e.newValue = p[5];
    } else {
        e.oldValue = get32(p + 4);
        e.newValue = get32(p + 8);
    }
    return e;
}

void storePosition(ImageFormat& rec, const Ring& r, uint64_t i) {
    rec.undoPos = rec.undoStart + uint32_t(i * r.size);
}

// undoState mirrors the flag as 0 or 1. appendEntry reads a nonzero state as the sign that the
// next unit will be the oldest one.
void setUndoAvailable(ImageFormat& rec, bool available) {
    rec.undoAvailable = available;
    rec.undoState = available ? 0 : 1;
}

// The marker after the newest unit holds no change of its own. A boundary that is also a unit
// start is a real entry and must still be restored.
bool isRedoEnd(uint16_t f) { return (f & kUndoFlagBoundary) && !(f & kUndoFlagUnitStart); }

ImageFormat::UndoTable* tableWithId(ImageFormat& rec, uint32_t id) {
    for (ImageFormat::UndoTable& t : rec.undoTables)
        if (t.id == id) return &t;
    return nullptr;
}

// An entry about to be overwritten or cleared: the table it named goes.
void forgetEntry(ImageFormat& rec, const Ring& r, uint64_t i) {
    // The flag has to be tested first: in a pixel entry the same two bytes are coordinates, which
    // could equal the id of a table still in use.
    if (!(flagsAt(r, i) & kUndoFlagTable) || rec.undoTables.empty()) return;
    const uint32_t id = get16(entryPtr(r, i));
    std::erase_if(rec.undoTables, [id](const ImageFormat::UndoTable& t) { return t.id == id; });
}

void putTable(ImageFormat& rec, const std::vector<ColorValue>& colours, int32_t screen, int32_t inverse) {
    // The smaller of the two sizes bounds the loop, so a snapshot of another length neither reads
    // nor writes past an end.
    const uint32_t n = std::min<uint32_t>(rec.colorTableEntries(), uint32_t(colours.size()));
    for (uint32_t i = 0; i < n; ++i) rec.setTableColor(i, colours[i]);
    rec.screenValue = screen;
    rec.inverseValue = inverse;
    rec.displayStale = true;
    // undo and redo clear this before they walk, so afterwards it tells whether that one walk put
    // a table back.
    rec.undoTableRestored = true;
}

// Writes one entry's old or new state back with recording suspended.
void restore(ImageFormat& rec, const UndoEntry& e, bool useNew, ChangedCells* cells) {
    if (e.flags & kUndoFlagTable) {
        // decode split the id into two coordinate bytes, and this joins them again: id 300 is read
        // as x 44 and y 1, and 1 x 256 + 44 is 300. An id with no table is skipped.
        if (const ImageFormat::UndoTable* t = tableWithId(rec, uint32_t(e.y) * 256 + uint32_t(e.x))) {
            if (useNew) putTable(rec, t->after, t->screenAfter, t->inverseAfter);
            else putTable(rec, t->before, t->screenBefore, t->inverseBefore);
        }
        return;
    }
    const uint32_t value = useNew ? e.newValue : e.oldValue;
    const bool mask = (e.flags & (useNew ? kUndoFlagNewMask : kUndoFlagOldMask)) != 0;
    // A position the image does not hold is refused by writePixel.
    if (writePixel(rec, e.x, e.y, value, mask) && cells) cells->add(e.x, e.y);
}

}  // namespace

uint32_t undoEntrySize(int32_t colorFormat) { return isIndexedFormat(colorFormat) ? 6u : 12u; }

// Negative sides count as 0, which leaves 2 entries, the fewest ringOf accepts.
uint64_t undoCapacity(int32_t width, int32_t height) {
    return 3 * uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0)) + 2;
}


bool ensureUndoRing(ImageFormat& rec) {
    if (!rec.undoRing.empty()) return true;
    const uint64_t bytes = undoCapacity(rec.width, rec.height) * undoEntrySize(rec.colorFormat);
    // Offsets into the ring are kept in 32 bits, so a larger ring is refused. A True Color image
    // of 100 by 100 needs 30002 x 12 = 360024 bytes.
    if (bytes == 0 || bytes > std::numeric_limits<uint32_t>::max() || !allocateZeroed(rec.undoRing, size_t(bytes))) {
        // An empty vector is what marks a record without a ring, so a failed attempt must leave it
        // empty or the next call would report success.
        std::vector<uint8_t>().swap(rec.undoRing);
        return false;
    }
    rec.undoStart = rec.undoPos = 0;
    rec.undoEnd = uint32_t(bytes);
    return true;
}

void beginUndoUnit(ImageFormat& rec, int32_t code) {
    // This must come before the fields are set, because closing still needs the old unit's code
    // and count.
    closeOpenUndoUnit(rec);
    rec.undoUnitOpen = true;
    rec.undoUnitCode = code & kUndoFlagCode;
    rec.undoUnitCount = 0;
}

void endUndoUnit(ImageFormat& rec, int32_t code) {
    if (!rec.undoUnitOpen) return;
    // The count is saved and the unit's fields are cleared before the early return, so the unit
    // ends even when it wrote nothing or the ring is unusable.
    const uint32_t written = rec.undoUnitCount;
    rec.undoUnitOpen = false;
    rec.undoUnitCode = 0;
    rec.undoUnitCount = 0;
    rec.pencilUnitOpen = false;
    Ring r;
    if (written == 0 || !ringOf(rec, r)) return;
    const uint64_t last = prevIndex(r, r.pos);
    // undoPos already stands past the newest entry, hence the step back. The code goes on the last
    // entry because undo, walking backwards, reads the name of the next older unit there; redo
    // reads it from the first entry. OR keeps the start and mask bits.
    setFlags(r, last, uint16_t(flagsAt(r, last) | (code & kUndoFlagCode)));
    forgetEntry(rec, r, r.pos);
    // The marker sits in the slot at undoPos itself, so the next recorded change overwrites it.
    setFlags(r, r.pos, kUndoFlagBoundary);
    rec.undoAction = code & kUndoFlagCode;
    setUndoAvailable(rec, true);
}

void closeOpenUndoUnit(ImageFormat& rec) {
    if (rec.undoUnitOpen) endUndoUnit(rec, rec.undoUnitCode);
}

void beginPencilStroke(ImageFormat& rec, bool sinceToolSelected) {
    if (sinceToolSelected && rec.pencilUnitOpen && rec.undoUnitOpen) return;  // the stroke appends
    beginUndoUnit(rec, kUndoPencil);
    // Set only after beginUndoUnit, since closing an earlier unit there clears this flag.
    rec.pencilUnitOpen = sinceToolSelected;
}

void endPencilStroke(ImageFormat& rec) {
    if (!rec.pencilUnitOpen) endUndoUnit(rec, kUndoPencil);
}

namespace {

// Appends one entry to the open unit (an "Edit" unit is opened when none is):
// the position field, extra flags and the old and new states.
bool appendEntry(ImageFormat& rec, uint16_t position, uint16_t extraFlags, PixelState oldState,
                 PixelState newState) {
    // Both ring checks come before any unit field changes, so a failure leaves the record's undo
    // state as it was.
    if (!ensureUndoRing(rec)) return false;
    Ring r;
    if (!ringOf(rec, r)) return false;
    if (!rec.undoUnitOpen) {
        rec.undoUnitOpen = true;
        rec.undoUnitCode = kUndoEdit;
        rec.undoUnitCount = 0;
    }
    uint16_t flags = 0;
    if (rec.undoUnitCount == 0) {
        // The unit's first change: only now does it take a place in the ring
        // and discard what could have been redone.
        flags = uint16_t(kUndoFlagUnitStart | rec.undoUnitCode);
        // undoState must be read before setUndoAvailable resets it below. A first Brush entry,
        // code 3, gets 0x0103, or 0x8103 when there was nothing to undo.
        if (rec.undoState != 0) flags |= kUndoFlagBoundary;  // it becomes the oldest unit
        rec.redoAvailable = false;
    }
    if (oldState.mask) flags |= kUndoFlagOldMask;
    if (newState.mask) flags |= kUndoFlagNewMask;
    flags |= extraFlags;
    // After an Undo this slot may hold a change that could have been redone. Its table is dropped
    // before the new bytes replace the id and flag that lead to it.
    forgetEntry(rec, r, r.pos);
    uint8_t* p = entryPtr(r, r.pos);
    put16(p, position);
    put16(p + 2, flags);
    if (r.size == 6) {
        p[4] = uint8_t(oldState.value);
        p[5] = uint8_t(newState.value);
    } else {
        put32(p + 4, oldState.value);
        put32(p + 8, newState.value);
    }
    const uint64_t next = nextIndex(r, r.pos);
    forgetEntry(rec, r, next);
    // Stale start or boundary bits in the slot at undoPos would be taken for part of the current
    // history, so they are cleared as the position moves on. The slot's table has to be forgotten
    // first, as this wipes the flag that names it.
    setFlags(r, next, 0);
    storePosition(rec, r, next);
    ++rec.undoUnitCount;
    rec.undoAction = rec.undoUnitCode;
    setUndoAvailable(rec, true);
    return true;
}

}  // namespace

bool recordUndoEntry(ImageFormat& rec, int32_t x, int32_t y, PixelState oldState, PixelState newState) {
    // Each coordinate has one byte of the position field.
    if (x < 0 || y < 0 || x > 255 || y > 255) return false;
    return appendEntry(rec, uint16_t(uint32_t(y) * 256 + uint32_t(x)), 0, oldState, newState);
}

std::vector<ColorValue> colorTableOf(const ImageFormat& rec) {
    std::vector<ColorValue> out;
    if (!rec.hasImage() || !isIndexedFormat(rec.colorFormat)) return out;
    const uint32_t n = rec.colorTableEntries();
    out.reserve(n);
    for (uint32_t i = 0; i < n; ++i) out.push_back(rec.tableColor(i));
    return out;
}

bool recordTableChange(ImageFormat& rec, const std::vector<ColorValue>& before, int32_t screenBefore,
                       int32_t inverseBefore) {
    if (!rec.undoUnitOpen || !isIndexedFormat(rec.colorFormat) || !rec.hasImage()) return false;
    ImageFormat::UndoTable t;
    t.before = before;
    // The new state is read from the record, so the caller must already have changed the table. An
    // unchanged table returns true without adding an entry.
    t.after = colorTableOf(rec);
    t.screenBefore = screenBefore;
    t.inverseBefore = inverseBefore;
    t.screenAfter = rec.screenValue;
    t.inverseAfter = rec.inverseValue;
    if (t.before == t.after && screenBefore == t.screenAfter && inverseBefore == t.inverseAfter) return true;
    // An id no kept table holds (at most one table per ring entry is kept).
    uint16_t id = rec.nextUndoTableId;
    while (tableWithId(rec, id)) ++id;
    t.id = id;
    // The cast wraps 65535 to 0; the loop above then steps over ids still in use.
    rec.nextUndoTableId = uint16_t(id + 1);
    try {
        rec.undoTables.push_back(std::move(t));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!appendEntry(rec, id, kUndoFlagTable, {}, {})) {
        // appendEntry fails only before it touches the tables, so the last one is still the
        // snapshot just added.
        rec.undoTables.pop_back();
        return false;
    }
    return true;
}

bool undo(ImageFormat& rec, bool silent, ChangedCells* cells, Notices& notices) {
    (void)silent;  // the walk is the same; the caller skips the repaint
    closeOpenUndoUnit(rec);
    rec.undoTableRestored = false;
    Ring r;
    if (!rec.undoAvailable || !ringOf(rec, r)) return false;

    // The position stands after the newest entry, so each step moves back before it reads. With
    // unit A in entries 0 to 2 and B in 3 and 4, the position is 5: the first Undo restores 4 and
    // 3 and stops at 3, the second restores 2, 1 and 0. Entry 0 also carries the boundary, which
    // makes Undo unavailable.
    uint64_t pos = r.pos;
    bool restored = false, atBoundary = false, overwritten = false;
    for (uint64_t step = 0; step < r.count; ++step) {
        pos = prevIndex(r, pos);
        const uint16_t f = flagsAt(r, pos);
        if (!isRedoEnd(f)) {
            restore(rec, decode(r, pos), false, cells);
            restored = true;
        }
        if (f & kUndoFlagBoundary) {
            atBoundary = true;
            if (!(f & kUndoFlagUnitStart)) {
                // The slot after the newest unit: everything before it was
                // overwritten.
                pos = nextIndex(r, pos);
                overwritten = true;
            }
            break;
        }
        if (f & kUndoFlagUnitStart) break;
        if (step + 1 == r.count) {
            // A full turn without a unit start or boundary: nothing older
            // can be trusted.
            atBoundary = overwritten = true;
        }
    }
    // The position now rests on the first entry of what was undone, exactly where redo starts.
    storePosition(rec, r, pos);
    if (atBoundary) setUndoAvailable(rec, false);
    if (overwritten) {
        notices.push_back({kStringUndoBufferEnd,
                           isIndexedFormat(rec.colorFormat) ? NoticeKind::Information : NoticeKind::Error, 0});
    }
    if (restored) {
        rec.redoAvailable = true;
        rec.redoAction = rec.undoAction;
        // The entry before the position ends the next older unit and carries its name code. At the
        // boundary there is no such unit, so the name is left alone.
        if (!atBoundary) rec.undoAction = flagsAt(r, prevIndex(r, pos)) & kUndoFlagCode;
    }
    return restored;
}

bool redo(ImageFormat& rec, ChangedCells* cells) {
    rec.undoTableRestored = false;
    Ring r;
    if (!rec.redoAvailable || !ringOf(rec, r)) return false;
    // An open unit here has recorded nothing (its first change ends the redo
    // history), so it simply starts wherever Redo leaves the position.
    uint64_t pos = r.pos;
    if (isRedoEnd(flagsAt(r, pos))) {
        rec.redoAvailable = false;
        return false;
    }
    for (uint64_t step = 0; step < r.count; ++step) {
        // The entry at the position is applied before any stop test, because it is itself a unit
        // start. In the example in undo, Redo from 3 applies 3 and 4 and stops at the marker in 5.
        restore(rec, decode(r, pos), true, cells);
        pos = nextIndex(r, pos);
        const uint16_t f = flagsAt(r, pos);
        if (f & kUndoFlagBoundary) {
            rec.redoAvailable = false;
            break;
        }
        if (f & kUndoFlagUnitStart) break;
    }
    storePosition(rec, r, pos);
    setUndoAvailable(rec, true);
    rec.undoAction = rec.redoAction;
    // The position is now at the next unit's first entry, which holds its code; on the end marker
    // the code bits are 0.
    rec.redoAction = flagsAt(r, pos) & kUndoFlagCode;
    return true;
}

bool undoEntryAt(const ImageFormat& rec, uint64_t index, UndoEntry& out) {
    out = UndoEntry{};
    Ring r;
    if (!ringOf(rec, r) || index >= r.count) return false;
    out = decode(r, index);
    return true;
}

uint64_t undoPosIndex(const ImageFormat& rec) {
    Ring r;
    return ringOf(rec, r) ? r.pos : 0;
}

uint64_t undoEntryCount(const ImageFormat& rec) {
    if (rec.undoRing.empty()) return undoCapacity(rec.width, rec.height);
    Ring r;
    return ringOf(rec, r) ? r.count : 0;
}

void addUndoClosing(WorkspaceHooks& hooks) {
    // The earlier hook is copied because the member is replaced on the next line and the new hook
    // still has to call it.
    auto toolWork = hooks.endPendingToolWork;
    hooks.endPendingToolWork = [toolWork](Workspace& ws) {
        // Pending work runs first, so whatever it records is in the ring before the unit is
        // closed.
        if (toolWork) toolWork(ws);
        if (ImageFormat* rec = ws.current()) closeOpenUndoUnit(*rec);
    };
    if (!hooks.resetUndo) hooks.resetUndo = [](ImageFormat& rec) { return resetUndoRing(rec); };
}

}  // namespace easelry
