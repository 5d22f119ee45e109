// The selection frame, its floating pixels and the transforms (selection/, above the editor).
#include "selection/selection.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "editor/undo.h"

namespace easelry {

namespace {

// Runs the selection from the first press to the final write into the image. Drawing a frame
// copies the pixels under it into sel.floating and leaves the image alone; the first real drag
// fills the place they came from with Color B, and commitFloating later writes the block where it
// stands. sel.lifted says that the floating pixels are not in the image, and sel.pasted that they
// came from a paste and need an undo unit of their own, so both have to be right before a commit.
// Nudge, Flip and Rotate work on the block when it is lifted and otherwise on the image. Touched
// cells are gathered in `changed`.
constexpr int kStringOutOfMemory = 30;  // "Out of global memory.  Cannot complete this function."

constexpr uint32_t kColourBits = 0x00FFFFFFu;
constexpr uint32_t kAlphaBits = 0xFF000000u;

// What the pixel rules depend on: the image, its edit mode and Color B.
struct Rules {
    ImageFormat* image = nullptr;
    bool xp = false;
    int32_t mode = kXpViewBlendedEditAll;  // 0 for images other than Windows XP
    PixelState colorB;                     // Color B as a whole pixel (XP: colour and alpha)
    bool colorBScreen = false;
    bool colorBHidden = false;             // Color B pixels of the block let the image show
};

// Works out once what the pixel helpers need, so that a whole operation follows one set of rules.
// The inks' edit mode goes before the image's own, and a mode outside the known range falls back
// to editing everything.
Rules rulesOf(const SelectionEnv& env) {
    Rules r;
    r.image = env.image;
    r.xp = env.image && env.image->colorFormat == WindowsXP;
    if (r.xp) {
        const int32_t m = env.inks ? env.inks->xpEditMode : env.image->xpEditMode;
        r.mode = m >= kXpViewBlendedEditAll && m <= kXpViewAlphaEditAlpha ? m : int32_t(kXpViewBlendedEditAll);
    }
    const Ink b = env.inks ? env.inks->colorB : Ink{};
    r.colorBScreen = b.kind == InkKind::Screen;
    if (r.xp) {
        // The Screen ink is alpha 0 on Windows XP images whatever inkAlpha holds. A colour
        // 0x0000FF with inkAlpha 128 becomes 0x800000FF with mask false.
        const uint32_t alpha = r.colorBScreen ? 0u : uint32_t(b.inkAlpha);
        r.colorB = {(b.pixelValue & kColourBits) | (alpha << 24), alpha == 0};
    } else {
        r.colorB = {b.pixelValue, b.kind != InkKind::Color};
    }
    // The Text tool hides Color B pixels even when the transparent setting is off.
    r.colorBHidden = env.colorBTransparent || env.textTool;
    return r;
}

bool colourOnly(const Rules& r) { return r.mode == kXpViewBlendedEditColor || r.mode == kXpViewColorEditColor; }
bool alphaOnly(const Rules& r) { return r.mode == kXpViewBlendedEditAlpha || r.mode == kXpViewAlphaEditAlpha; }

// Whether a pixel counts as Color B: the same value and mask; on Windows XP
// images the bits the edit mode works on (mode 0: the whole value, any
// clear pixel for the Screen ink).
bool isColorB(const Rules& r, PixelState p) {
    if (!r.xp) return p == r.colorB;
    // Equal bits cancel in the exclusive or: 0x80112233 against 0x10112233 leaves 0x90000000,
    // which has no colour bits, so in a colour mode the two match.
    if (colourOnly(r)) return ((p.value ^ r.colorB.value) & kColourBits) == 0;
    if (alphaOnly(r)) return ((p.value ^ r.colorB.value) & kAlphaBits) == 0;
    if (r.colorBScreen) return (p.value & kAlphaBits) == 0;
    return p.value == r.colorB.value;
}

// The pixel `dst` becomes when `src` is moved onto it: on Windows XP images
// only the bits the edit mode works on move, and the mask follows alpha.
PixelState combined(const Rules& r, PixelState dst, PixelState src) {
    // In a colour mode, moving 0xFF112233 onto 0x80AABBCC gives 0x80112233; in an alpha mode it
    // gives 0xFFAABBCC.
    if (!r.xp) return src;
    uint32_t v = src.value;
    if (colourOnly(r)) v = (src.value & kColourBits) | (dst.value & kAlphaBits);
    else if (alphaOnly(r)) v = (dst.value & kColourBits) | (src.value & kAlphaBits);
    return {v, (v & kAlphaBits) == 0};
}

// The value and mask handed to setImagePixel so that, in the image's edit
// mode, the pixel takes `src`'s bits of that mode (mode 4 reads the alpha
// from bits 0-7).
PixelState writeValueOf(const Rules& r, PixelState src) {
    if (!r.xp) return src;
    const bool clear = (src.value & kAlphaBits) == 0;
    switch (r.mode) {
        case kXpViewBlendedEditColor:
        case kXpViewColorEditColor: return {src.value, false};
        case kXpViewBlendedEditAlpha: return {src.value & kAlphaBits, clear};
        // Here 0x80112233 is handed over as 0x80.
        case kXpViewAlphaEditAlpha: return {src.value >> 24, clear};
        default: return {src.value, clear};
    }
}

// The target points at the image and at `changed` without owning them, so both must outlive it.
PixelTarget targetOf(const Rules& r, ChangedCells& changed) {
    PixelTarget t;
    t.image = r.image;
    t.xpEditMode = r.mode;
    t.changed = &changed;
    return t;
}

bool hasPixels(const ImageFormat* image) { return image && image->hasImage() && image->width > 0 && image->height > 0; }

CellBox imageBox(const ImageFormat& image) { return {0, 0, image.width, image.height}; }

CellBox intersect(const CellBox& a, const CellBox& b) {
    CellBox c{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    // Boxes that do not meet become empty instead of negative: columns 0 to 5 against 8 to 10 give
    // left 8 and right 5, and right is raised to 8. Loops over the result then do nothing.
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

bool contains(const CellBox& b, int32_t x, int32_t y) {
    // Right and bottom are exclusive, so the reset rectangle of four -1 values contains no cell.
    return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
}

// Adds the cells of `box` inside the image, leaving out those of `except`.
void addCells(ChangedCells& changed, const ImageFormat* image, const CellBox& box, const CellBox* except = nullptr) {
    if (!image) return;
    // Clipping comes first, because a frame may be dragged partly or wholly off the image.
    const CellBox c = intersect(box, imageBox(*image));
    for (int32_t y = c.top; y < c.bottom; ++y)
        for (int32_t x = c.left; x < c.right; ++x)
            if (!except || !contains(*except, x, y)) changed.add(x, y);
}

// The block's pixels stand row by row at the rectangle's cells.
bool blockFitsRect(const Selection& sel) {
    // Code that turns a cell of the frame into an index of the block depends on this. A failed
    // lift leaves the block empty and so fails the test.
    const int64_t w = sel.width(), h = sel.height();
    return w > 0 && h > 0 && sel.floating.width == w && sel.floating.height == h &&
           int64_t(sel.floating.pixels.size()) == w * h;
}

void setBlockPositions(FloatingBlock& block, int32_t left, int32_t top) {
    for (size_t i = 0; i < block.pixels.size(); ++i) {
        // In a block 3 wide, pixel 4 lands at column 1, row 1. A block with pixels must have a
        // width above 0, or the division fails.
        block.pixels[i].x = left + int32_t(i % size_t(block.width));
        block.pixels[i].y = top + int32_t(i / size_t(block.width));
    }
}

// The area Nudge, Flip and Rotate work on, and whether it is the floating
// block.
struct Area {
    CellBox box;
    bool floating = false;
    int32_t width() const { return box.right - box.left; }
    int32_t height() const { return box.bottom - box.top; }
};

bool areaOf(const Selection& sel, const ImageFormat& image, Area& out) {
    if (sel.exists() && sel.lifted) {
        // A lifted block is worked on whole, including parts outside the image, so it must match
        // its frame exactly.
        if (!blockFitsRect(sel)) return false;
        out = {sel.rect, true};
    } else {
        // Unlifted pixels are still in the image, so the frame is cut to the part the image has.
        // With no frame the whole image is the area.
        out = {sel.exists() ? intersect(sel.rect, imageBox(image)) : imageBox(image), false};
    }
    return out.width() > 0 && out.height() > 0;
}

// Cells of an area addressed by column and row, on the floating block or on
// the image; put() moves `src`'s bits of the edit mode onto a cell whose
// state was `dst`.
class Surface {
public:
    // Holds references to the selection and the rules and the address of `changed`, so a Surface
    // must not outlive the call that made it.
    Surface(Selection& sel, const Rules& rules, const Area& area, ChangedCells& changed)
        : sel_(sel), rules_(rules), area_(area), target_(targetOf(rules, changed)) {}

    PixelState get(int32_t c, int32_t r) const {
        if (area_.floating) {
            const FloatingPixel& p = sel_.floating.pixels[index(c, r)];
            return {p.value, p.mask};
        }
        PixelState s;
        getImagePixel(target_, area_.box.left + c, area_.box.top + r, s);
        return s;
    }

    void put(int32_t c, int32_t r, PixelState dst, PixelState src) {
        const PixelState next = combined(rules_, dst, src);
        // A cell that would stay the same is not written at all.
        if (next == dst) return;
        if (area_.floating) {
            FloatingPixel& p = sel_.floating.pixels[index(c, r)];
            p.value = next.value;
            p.mask = next.mask;
        } else {
            // The source goes to setImagePixel and not `next`, because the target carries the edit
            // mode and writeValueOf already shapes the value for it. The floating block has no
            // such step, so there the merged pixel is stored directly.
            const PixelState w = writeValueOf(rules_, src);
            setImagePixel(target_, area_.box.left + c, area_.box.top + r, w.value, w.mask);
        }
    }

private:
    // Valid only because areaOf has checked that the floating block is exactly as wide and high as
    // the area.
    size_t index(int32_t c, int32_t r) const { return size_t(r) * size_t(area_.width()) + size_t(c); }

    Selection& sel_;
    const Rules& rules_;
    Area area_;
    PixelTarget target_;
};

// Runs `work` on the area: on the floating block (no unit, its cells added
// for repainting), or on the image inside unit `code`, a selection lifted
// again afterwards.
template <typename Work>
void transformArea(Selection& sel, SelectionEnv& env, int32_t code, ChangedCells& changed, Work work) {
    if (!hasPixels(env.image)) return;
    const Rules rules = rulesOf(env);
    Area area;
    if (!areaOf(sel, *env.image, area)) return;
    Surface surface(sel, rules, area, changed);
    if (area.floating) {
        work(surface, area.width(), area.height());
        // Changes to the block do not pass through setImagePixel, so the cells have to be added by
        // hand. No undo unit is needed either: the image changes only when the block is committed.
        addCells(changed, env.image, area.box);
        return;
    }
    beginUndoUnit(*env.image, code);
    work(surface, area.width(), area.height());
    endUndoUnit(*env.image, code);
    // The floating copy was taken before the image changed and would show the old pixels, so it is
    // read again.
    if (sel.exists()) liftSelection(sel, *env.image);
}

// Fills the first place with Color B in a unit named `code`, left open.
void fillFirstPlace(Selection& sel, SelectionEnv& env, int32_t code, ChangedCells& changed) {
    // Without an image nothing is filled and `lifted` stays as it was.
    if (!hasPixels(env.image)) return;
    const Rules rules = rulesOf(env);
    // The unit stays open so that the fill and the later drop undo as one step. Whoever calls this
    // has to see that commitFloating or closeOpenUndoUnit follows.
    beginUndoUnit(*env.image, code);
    PixelTarget t = targetOf(rules, changed);
    const PixelState b = writeValueOf(rules, rules.colorB);
    const CellBox c = intersect(sel.rect, imageBox(*env.image));
    for (int32_t y = c.top; y < c.bottom; ++y) {
        for (int32_t x = c.left; x < c.right; ++x) {
            PixelState p;
            // Cells that already count as Color B under the edit mode are left alone.
            if (getImagePixel(t, x, y, p) && !isColorB(rules, p)) setImagePixel(t, x, y, b.value, b.mask);
        }
    }
    // From here on the floating block holds the only current copy of these pixels.
    sel.lifted = true;
}

// Drops the floating pixels without writing them and leaves an open undo unit open, so anything to
// be kept must be committed first. The anchor is not reset.
void resetSelection(Selection& sel) {
    sel.state = kSelectionNone;
    sel.rect = {-1, -1, -1, -1};
    sel.floating = FloatingBlock{};
    sel.lifted = false;
    sel.pasted = false;
    sel.pasteUndoCode = 0;
    sel.drawing = false;
    sel.corner = {kNoCorner, kNoCorner};
    sel.grip = {0, 0};
    sel.framePhase = 0;
}

CellPos clampToImage(CellPos p, const ImageFormat& image) {
    // The image must be at least 1 x 1, because std::clamp needs a lower bound that does not
    // exceed the upper one.
    return {std::clamp(p.x, 0, image.width - 1), std::clamp(p.y, 0, image.height - 1)};
}

}  // namespace

CellBox spannedRect(CellPos a, CellPos b) {
    // Both cells belong to the frame, and the added 1 makes right and bottom exclusive. A drag
    // from (5, 2) to (3, 4) gives left 3, top 2, right 6, bottom 5.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
}

// Builds the frame from anchor and corner, so both must be set beforehand. The floating pixels are
// not touched.
void establishSelection(Selection& sel) {
    sel.rect = spannedRect(sel.anchor, sel.corner);
    sel.state = kSelectionShown;
    sel.framePhase = 0;
    sel.drawing = false;
}

// Copies the pixels under the frame and changes neither the image nor sel.lifted.
bool liftSelection(Selection& sel, const ImageFormat& image) {
    const int32_t w = sel.width(), h = sel.height();
    // Emptied before anything can fail, so a failed lift never leaves pixels of an earlier frame
    // behind.
    sel.floating = FloatingBlock{};
    if (w <= 0 || h <= 0) return false;
    FloatingBlock block;
    try {
        block.pixels.resize(size_t(w) * size_t(h));
    } catch (const std::bad_alloc&) {
        return false;
    }
    block.width = w;
    block.height = h;
    setBlockPositions(block, sel.rect.left, sel.rect.top);
    for (FloatingPixel& p : block.pixels) {
        PixelState s;
        if (readPixel(image, p.x, p.y, s)) {
            p.value = s.value;
            p.mask = s.mask;
        }
    }
    sel.floating = std::move(block);
    // The grip is the corner's offset inside the frame and has to be taken before the corner is
    // cleared. With the corner at (7, 5) and the frame at (3, 2) it is (4, 3).
    if (sel.corner.x != kNoCorner) sel.grip = {sel.corner.x - sel.rect.left, sel.corner.y - sel.rect.top};
    sel.corner = {kNoCorner, kNoCorner};
    return true;
}

void clearSelectionArea(Selection& sel, SelectionEnv& env, ChangedCells& changed) {
    // Must run while the frame still stands at the place to be filled. After a drag commitFloating
    // closes the unit; clearCommand ends it itself.
    fillFirstPlace(sel, env, kUndoEdit, changed);
}

void moveFloating(Selection& sel, SelectionEnv& env, int32_t x, int32_t y, ChangedCells& changed) {
    // Subtracting the grip keeps the same cell of the block under the pointer. With the frame at
    // column 10, grip 2 and the pointer at 15, the block moves by 3.
    const int32_t dx = x - (sel.rect.left + sel.grip.x), dy = y - (sel.rect.top + sel.grip.y);
    if (dx == 0 && dy == 0) return;
    const CellBox old = sel.rect;
    sel.rect = {old.left + dx, old.top + dy, old.right + dx, old.bottom + dy};
    for (FloatingPixel& p : sel.floating.pixels) {
        p.x += dx;
        p.y += dy;
    }
    // The frame has already moved, so only the cells it uncovered are added here and the overlap
    // is left to the next call.
    addCells(changed, env.image, old, &sel.rect);
    addCells(changed, env.image, sel.rect);
}

void commitFloating(Selection& sel, SelectionEnv& env, ChangedCells& changed) {
    // Pixels that are not lifted are still in the image, so there is nothing to write.
    // clearCommand relies on this to discard the block.
    if (!sel.lifted || !hasPixels(env.image)) return;
    ImageFormat& image = *env.image;
    const Rules rules = rulesOf(env);
    // Read once, so that the paste's unit is opened and closed under the same code.
    const int32_t code = sel.pasteUndoCode;
    if (sel.pasted) beginUndoUnit(image, code);
    else if (!image.undoUnitOpen) beginUndoUnit(image, kUndoEdit);  // the first place's unit is gone
    PixelTarget t = targetOf(rules, changed);
    for (FloatingPixel& p : sel.floating.pixels) {
        const PixelState s{p.value, p.mask};
        // Pixels dragged off the image are skipped, as are hidden Color B pixels, so the image
        // beneath those stays as it is.
        if (!pixelInImage(image, p.x, p.y) || (rules.colorBHidden && isColorB(rules, s))) continue;
        const PixelState w = writeValueOf(rules, s);
        setImagePixel(t, p.x, p.y, w.value, w.mask);
    }
    // Close the paste's own unit, or the one the first place was filled in
    // (under the name it was opened with).
    if (sel.pasted) endUndoUnit(image, code);
    else closeOpenUndoUnit(image);
    // What floats now is what the image holds.
    for (FloatingPixel& p : sel.floating.pixels) {
        PixelState s;
        readPixel(image, p.x, p.y, s);
        p.value = s.value;
        p.mask = s.mask;
    }
    sel.lifted = false;
    sel.pasted = false;
    sel.pasteUndoCode = 0;
}

// With `commit` false the floating pixels are given up, though an image already filled with Color
// B stays filled. After a successful commit `lifted` is false, which keeps the unit from being
// closed a second time below.
void removeSelection(Selection& sel, SelectionEnv& env, bool commit, ChangedCells& changed) {
    if (sel.exists()) {
        if (commit) commitFloating(sel, env, changed);
        // A dragged place dropped uncommitted: its Color B fill stays a unit.
        if (sel.lifted && !sel.pasted && env.image) closeOpenUndoUnit(*env.image);
        if (!sel.floating.empty()) addCells(changed, env.image, sel.rect);
    }
    resetSelection(sel);
}

// Gives the pixel as seen on screen: the floating block lies over the image, and a hidden Color B
// pixel in it falls through to the image below.
bool shownState(const Selection& sel, const SelectionEnv& env, int32_t x, int32_t y, PixelState& out) {
    out = PixelState{};
    if (!env.image || !pixelInImage(*env.image, x, y)) return false;
    if (sel.exists() && contains(sel.rect, x, y) && blockFitsRect(sel)) {
        const FloatingPixel& p =
            sel.floating.pixels[size_t(y - sel.rect.top) * size_t(sel.width()) + size_t(x - sel.rect.left)];
        const PixelState s{p.value, p.mask};
        // The pixel's own position has to agree with its place in the frame, otherwise the image's
        // pixel is used.
        if (p.x == x && p.y == y) {
            const Rules rules = rulesOf(env);
            if (!(rules.colorBHidden && isColorB(rules, s))) {
                out = s;
                return true;
            }
        }
    }
    return readPixel(*env.image, x, y, out);
}

void selectionPress(Selection& sel, SelectionEnv& env, CellPos p, ChangedCells& changed) {
    // A second press during a drag is ignored, so the grip stays what it was.
    if (sel.state == kSelectionDragging) return;
    // A press inside the frame only prepares a drag. The image is not touched until the pointer
    // reaches another cell.
    if (sel.exists() && !sel.drawing && contains(sel.rect, p.x, p.y)) {
        sel.state = kSelectionDragging;
        sel.grip = {p.x - sel.rect.left, p.y - sel.rect.top};
        sel.corner = p;
        return;
    }
    if (env.textTool) return;  // the Text tool only drags its text
    // The old block is written into the image before a new frame is begun.
    if (sel.exists()) removeSelection(sel, env, true, changed);
    sel.drawing = true;
    sel.anchor = p;
    sel.corner = p;
}

void selectionDragTo(Selection& sel, SelectionEnv& env, CellPos p, ChangedCells& changed) {
    if (sel.state == kSelectionDragging) {
        // Staying in the same cell does nothing, so a plain click in the frame neither fills its
        // place nor opens an undo unit.
        if (p == sel.corner) return;
        sel.corner = p;
        if (sel.floating.empty()) return;  // nothing was lifted: nothing moves
        // Happens once per lift, and before the move, because the fill uses the frame's current
        // rectangle.
        if (!sel.lifted) clearSelectionArea(sel, env, changed);
        moveFloating(sel, env, p.x, p.y, changed);
    } else if (sel.drawing) {
        sel.corner = p;
    }
}

bool selectionRelease(Selection& sel, SelectionEnv& env, CellPos p, ChangedCells& changed) {
    if (sel.state == kSelectionDragging) {
        selectionDragTo(sel, env, p, changed);
        // establishSelection rebuilds the frame from anchor and corner, so they are set to its
        // first and last cell, which gives back the same rectangle.
        sel.anchor = {sel.rect.left, sel.rect.top};
        sel.corner = {sel.rect.right - 1, sel.rect.bottom - 1};
        establishSelection(sel);
        return true;
    }
    if (!sel.drawing) return sel.exists();
    sel.drawing = false;
    // Releasing on the cell of the press counts as a click and leaves no selection.
    if (p == sel.anchor || !hasPixels(env.image)) {
        resetSelection(sel);
        return false;
    }
    sel.lifted = false;
    sel.pasted = false;
    sel.pasteUndoCode = 0;
    // The pointer may leave the image while drawing: on an image 32 wide, column 40 becomes 31.
    // hasPixels() above guarantees the sides that the clamping needs.
    sel.anchor = clampToImage(sel.anchor, *env.image);
    sel.corner = clampToImage(p, *env.image);
    establishSelection(sel);
    liftSelection(sel, *env.image);
    return true;
}

// True only when the state flips, so repeated moves on the same side of the frame report nothing.
bool selectionHover(Selection& sel, CellPos p) {
    const bool over = contains(sel.rect, p.x, p.y);
    if (sel.state == kSelectionShown && over) {
        sel.state = kSelectionHover;
        return true;
    }
    if (sel.state == kSelectionHover && !over) {
        sel.state = kSelectionShown;
        return true;
    }
    return false;
}

void clearCommand(Selection& sel, SelectionEnv& env, ChangedCells& changed) {
    if (!sel.exists()) return;
    if (!sel.lifted) {
        // The pixels are still in the image, so clearing means filling them with Color B in a unit
        // that is ended at once.
        clearSelectionArea(sel, env, changed);
        if (env.image) endUndoUnit(*env.image, kUndoEdit);
    } else if (!sel.pasted && env.image) {
        closeOpenUndoUnit(*env.image);  // the unit the drag filled the first place in
    }
    // Makes the commit inside removeSelection return immediately, so a dragged or pasted block
    // disappears without being written.
    sel.lifted = false;
    removeSelection(sel, env, true, changed);
}

void selectAll(Selection& sel, SelectionEnv& env, ChangedCells& changed) {
    // An older block is committed first, so the new frame picks up its pixels from the image.
    if (sel.exists()) removeSelection(sel, env, true, changed);
    if (!hasPixels(env.image)) return;
    sel.anchor = {0, 0};
    sel.corner = {env.image->width - 1, env.image->height - 1};
    sel.lifted = false;
    sel.pasted = false;
    sel.pasteUndoCode = 0;
    establishSelection(sel);
    liftSelection(sel, *env.image);
}

void colorBModeChanged(Selection& sel, SelectionEnv& env, ChangedCells& changed) {
    if (!sel.exists() || !env.image) return;
    if (!sel.lifted) liftSelection(sel, *env.image);
    // Switching the mode changes which pixels of the block let the image through, so the whole
    // frame is repainted even though no pixel changed.
    if (!sel.floating.empty()) addCells(changed, env.image, sel.rect);
}

void nudge(Selection& sel, SelectionEnv& env, int32_t command, ChangedCells& changed) {
    if (command < kCommandNudgeLeft || command > kCommandNudgeDown) return;
    const Rules rules = rulesOf(env);
    transformArea(sel, env, undoCodeOfCommand(command), changed, [&](Surface& s, int32_t w, int32_t h) {
        const bool horizontal = command == kCommandNudgeLeft || command == kCommandNudgeRight;
        const bool backwards = command == kCommandNudgeRight || command == kCommandNudgeDown;
        const int32_t lines = horizontal ? h : w, n = horizontal ? w : h;
        // Cell k of a line takes cell k + 1, counted against the direction
        // of travel; the last takes Color B.
        auto cell = [&](int32_t line, int32_t k, int32_t& c, int32_t& r) {
            // Walking from the end the pixels move towards means each cell is read before it is
            // overwritten, so no copy of the line is needed. For 4 cells nudged right, cell 3
            // takes 2, 2 takes 1, 1 takes 0, and cell 0 takes Color B.
            const int32_t along = backwards ? n - 1 - k : k;
            c = horizontal ? along : line;
            r = horizontal ? line : along;
        };
        for (int32_t line = 0; line < lines; ++line) {
            for (int32_t k = 0; k < n; ++k) {
                int32_t c, r, c2, r2;
                cell(line, k, c, r);
                PixelState src = rules.colorB;
                if (k + 1 < n) {
                    cell(line, k + 1, c2, r2);
                    src = s.get(c2, r2);
                }
                s.put(c, r, s.get(c, r), src);
            }
        }
    });
}

void flip(Selection& sel, SelectionEnv& env, bool horizontal, ChangedCells& changed) {
    const int32_t code = horizontal ? kUndoHorizontalFlip : kUndoVerticalFlip;
    transformArea(sel, env, code, changed, [&](Surface& s, int32_t w, int32_t h) {
        if (horizontal) {
            for (int32_t r = 0; r < h; ++r) {
                // Stopping at half the width swaps each pair once. With 5 columns, 0 and 4 then 1
                // and 3 change places, and column 2 stays.
                for (int32_t i = 0; i < w / 2; ++i) {
                    // Both cells are read before either is written, since the first put() would
                    // destroy the other's source.
                    const PixelState a = s.get(i, r), b = s.get(w - 1 - i, r);
                    s.put(i, r, a, b);
                    s.put(w - 1 - i, r, b, a);
                }
            }
        } else {
            for (int32_t j = 0; j < h / 2; ++j) {
                for (int32_t c = 0; c < w; ++c) {
                    const PixelState a = s.get(c, j), b = s.get(c, h - 1 - j);
                    s.put(c, j, a, b);
                    s.put(c, h - 1 - j, b, a);
                }
            }
        }
    });
}

void rotate(Selection& sel, SelectionEnv& env, int32_t quarterTurns, ChangedCells& changed, Notices& notices) {
    // Brings any count into 0 to 3, negative ones included: -1 becomes 3, a quarter turn to the
    // left.
    const int32_t q = ((quarterTurns % 4) + 4) % 4;
    if (q == 0 || !hasPixels(env.image)) return;
    ImageFormat& image = *env.image;
    Area area;
    if (!areaOf(sel, image, area)) return;
    int32_t w = area.width(), h = area.height();
    const size_t count = size_t(w) * size_t(h);

    // A square or a half turn keeps the area's shape, so the frame can stay where it is.
    if (w == h || q == 2) {
        // In place: every cell takes the one the turn brings onto it.
        std::vector<PixelState> old;
        try {
            // Allocated before transformArea opens an undo unit, so running out of memory leaves
            // no empty unit.
            old.resize(count);
        } catch (const std::bad_alloc&) {
            notices.push_back({kStringOutOfMemory, NoticeKind::Error, 0});
            return;
        }
        transformArea(sel, env, kUndoRotate, changed, [&](Surface& s, int32_t, int32_t) {
            // The cells are copied first because a turn moves them in cycles, and writing directly
            // would overwrite cells still to be read.
            for (int32_t r = 0; r < h; ++r)
                for (int32_t c = 0; c < w; ++c) old[size_t(r) * size_t(w) + size_t(c)] = s.get(c, r);
            for (int32_t r = 0; r < h; ++r) {
                for (int32_t c = 0; c < w; ++c) {
                    int32_t sc = w - 1 - c, sr = h - 1 - r;  // a half turn
                    // In a 3 x 3 area turned right, the top right cell (column 2, row 0) takes
                    // column 0, row 0. Using w for both sides works because a quarter turn reaches
                    // this branch only with w equal to h.
                    if (q == 1) sc = r, sr = w - 1 - c;
                    if (q == 3) sc = w - 1 - r, sr = c;
                    s.put(c, r, old[size_t(r) * size_t(w) + size_t(c)], old[size_t(sr) * size_t(w) + size_t(sc)]);
                }
            }
        });
        return;
    }

    // A quarter turn of an area that is not square goes through the
    // floating block: h wide and w high, around the same centre. Memory
    // first, so that a failure changes nothing.
    FloatingBlock turned;
    // Remembers that the frame is made here, so a failure can remove it again and leave an
    // existing selection in place.
    const bool selectedHere = !sel.exists();
    try {
        turned.pixels.resize(count);
        if (selectedHere) selectAll(sel, env, changed);
        if (sel.floating.empty() && !sel.lifted) liftSelection(sel, image);
        // A block that could not be lifted is reported through the same handler as a failed
        // allocation.
        if (!blockFitsRect(sel)) throw std::bad_alloc();
        turned.pixels.resize(sel.floating.pixels.size());  // the frame may reach past the image
    } catch (const std::bad_alloc&) {
        notices.push_back({kStringOutOfMemory, NoticeKind::Error, 0});
        if (selectedHere) resetSelection(sel);
        return;
    }
    const CellBox old = sel.rect;
    // The sides now come from the frame, which can be larger than the area clipped to the image
    // that was measured above.
    w = sel.width();
    h = sel.height();
    // A block that is already lifted had its first place dealt with earlier. The fill must come
    // before the frame changes, and its unit stays open until the block is committed.
    if (!sel.lifted) fillFirstPlace(sel, env, kUndoRotate, changed);

    turned.width = h;
    turned.height = w;
    for (int32_t r = 0; r < w; ++r) {
        for (int32_t c = 0; c < h; ++c) {
            // For a block 3 wide and 2 high turned right, the new top left takes index (2 - 1 - 0)
            // * 3 + 0 = 3, the old bottom left. Turned left it takes index 2, the old top right.
            const size_t from = q == 1 ? size_t(h - 1 - c) * size_t(w) + size_t(r)
                                       : size_t(c) * size_t(w) + size_t(w - 1 - r);
            const FloatingPixel& src = sel.floating.pixels[from];
            FloatingPixel& dst = turned.pixels[size_t(r) * size_t(h) + size_t(c)];
            dst.value = src.value;
            dst.mask = src.mask;
        }
    }
    // A 6 x 2 frame at (10, 10) becomes 2 x 6 at (10 - 1 + 3, 10 - 3 + 1) = (12, 8). The halves
    // are truncated, and the result may lie partly outside the image.
    const int32_t left = old.left - h / 2 + w / 2, top = old.top - w / 2 + h / 2;
    setBlockPositions(turned, left, top);
    sel.floating = std::move(turned);
    sel.anchor = {left, top};
    sel.corner = {left + h - 1, top + w - 1};
    establishSelection(sel);
    // The corner was needed only to build the frame.
    sel.corner = {kNoCorner, kNoCorner};
    addCells(changed, &image, old, &sel.rect);
    addCells(changed, &image, sel.rect);
}

int32_t quarterTurnsOf(int32_t angleChoice, bool rotateRight) {
    // Choices 0, 1 and 2 are one, two and three quarter turns to the right. To the left they
    // become 3, 2 and 1, the right turns with the same outcome.
    const int32_t turns = std::clamp(angleChoice, 0, 2) + 1;
    return rotateRight ? turns : 4 - turns;
}

// Replaces the current selection without committing it, so a caller that wants to keep its pixels
// has to commit beforehand.
void placePasted(Selection& sel, SelectionEnv& env, FloatingBlock block, int32_t undoCode,
                 ChangedCells& changed) {
    if (sel.exists() && !sel.floating.empty()) addCells(changed, env.image, sel.rect);
    resetSelection(sel);
    // A block whose sides and pixel count disagree leaves no selection. Past this check front() is
    // valid.
    if (block.width <= 0 || block.height <= 0 ||
        int64_t(block.pixels.size()) != int64_t(block.width) * int64_t(block.height))
        return;
    const CellPos topLeft{block.pixels.front().x, block.pixels.front().y};
    setBlockPositions(block, topLeft.x, topLeft.y);
    sel.anchor = topLeft;
    sel.corner = {topLeft.x + block.width - 1, topLeft.y + block.height - 1};
    establishSelection(sel);
    sel.corner = {kNoCorner, kNoCorner};
    sel.floating = std::move(block);
    // Marked as lifted without any fill, because pasted pixels have no first place in the image.
    // commitFloating will open the unit named by undoCode.
    sel.lifted = true;
    sel.pasted = true;
    sel.pasteUndoCode = undoCode;
    addCells(changed, env.image, sel.rect);
}

bool replaceFloating(Selection& sel, SelectionEnv& env, FloatingBlock block, ChangedCells& changed) {
    // Only a block of exactly the frame's size is taken; anything else leaves the selection as it
    // was.
    if (!sel.exists() || block.width != sel.width() || block.height != sel.height() ||
        int64_t(block.pixels.size()) != int64_t(sel.width()) * int64_t(sel.height()) || block.pixels.empty())
        return false;
    // A dragged place's fill becomes a unit of its own; the paste is another.
    if (sel.lifted && !sel.pasted && env.image) closeOpenUndoUnit(*env.image);
    // The block's own positions are discarded in favour of the frame's.
    setBlockPositions(block, sel.rect.left, sel.rect.top);
    sel.floating = std::move(block);
    sel.lifted = true;
    sel.pasted = true;
    sel.pasteUndoCode = 0;
    addCells(changed, env.image, sel.rect);
    return true;
}

LayoutRect frameRect(const CellBox& rect, const CanvasGeometry& geometry) {
    const LayoutRect& canvas = geometry.canvas;
    // The frame lies one pixel up and left of its first cell. With cells 10 wide and the canvas at
    // 100, columns 2 to 4 give left 119 and right 140.
    LayoutRect f{canvas.left + geometry.cellWidth * rect.left - 1, canvas.top + geometry.cellHeight * rect.top - 1,
                 canvas.left + geometry.cellWidth * rect.right, canvas.top + geometry.cellHeight * rect.bottom};
    // At column 0 the left edge would be 99 and is brought back to 100. A frame wholly off the
    // canvas ends up with no area and gives an empty rectangle.
    f.left = std::max(f.left, canvas.left);
    f.top = std::max(f.top, canvas.top);
    f.right = std::min(f.right, canvas.right);
    f.bottom = std::min(f.bottom, canvas.bottom);
    if (f.right <= f.left || f.bottom <= f.top) return LayoutRect{};
    return f;
}

bool framePatternDash(int32_t i, int32_t phase) {
    // The second modulo keeps k in 0 to 7 when i is below the phase: i 0 with phase 3 gives 5, a
    // gap, and i 3 gives 0, the start of a dash. A growing phase moves the dashes towards higher
    // i.
    const int32_t k = ((i - phase) % 8 + 8) % 8;
    return k < 4;
}

}  // namespace easelry
