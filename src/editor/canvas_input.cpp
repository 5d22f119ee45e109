// The mouse over the edit canvas: presses, drags, releases, hover feedback and the status readout (editor/,
// above the model).
#include "editor/canvas_input.h"

#include <algorithm>
#include <cstdio>

#include "editor/shapes.h"

namespace easelry {

namespace {

bool inImage(const ImageFormat& image, CellPos p) {
    return p.x >= 0 && p.y >= 0 && p.x < image.width && p.y < image.height;
}

// The gate for the handlers: past it, image and inks may be dereferenced, and width and height are
// at least 1, which the clamping below relies on.
bool usable(const CanvasEnv& env) {
    return env.image && env.inks && env.image->hasImage() && env.image->width > 0 && env.image->height > 0;
}

int32_t currentTool(const CanvasEnv& env) { return toolOfCommand(env.options.tool).tool; }

bool isFreehand(int32_t tool) { return tool == kToolPencil || tool == kToolBrush || tool == kToolColorEraser; }
bool isShapeDragTool(int32_t tool) {
    return tool == kToolStraightLine || tool == kToolRectangle || tool == kToolEllipse || tool == kToolSelectionFrame;
}

// Images of other formats have no edit mode and count as 0. The mode held with the inks goes
// before the image's own, which is used only when there are no inks.
int32_t editModeOf(const CanvasEnv& env) {
    if (!env.image || env.image->colorFormat != WindowsXP) return 0;
    return env.inks ? env.inks->xpEditMode : env.image->xpEditMode;
}

// Built anew for each tool call, so that a stroke sees the options and the modifier as they are at
// that moment.
ToolContext toolContext(CanvasEnv& env) {
    ToolContext ctx;
    ctx.image = env.image;
    ctx.inks = env.inks;
    ctx.options = env.options;
    ctx.modifier = env.modifier;
    ctx.moveQueued = env.moveQueued;
    return ctx;
}

// Division rounding down, where C++ rounds toward zero. With b = 10, a = -1 has quotient 0 and
// remainder -1, so it is lowered to -1; a = -10 divides evenly and stays -1. Plain division would
// put points just left of the canvas into column 0.
int32_t floorDiv(int32_t a, int32_t b) {
    int32_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Keeps a captured drag's pixel within one image size of the image, so a
// far-away pointer never builds huge point lists.
CellPos nearImage(const ImageFormat& image, CellPos p) {
    // For a width of 32 the column stays within -32 to 63, so a drag can still reach outside the
    // image on either side.
    return {std::clamp(p.x, -image.width, 2 * image.width - 1), std::clamp(p.y, -image.height, 2 * image.height - 1)};
}

// Needs an image of at least 1 by 1, since std::clamp requires its lower bound not to exceed the
// upper.
CellPos clampToImage(const ImageFormat& image, CellPos p) {
    return {std::clamp(p.x, 0, image.width - 1), std::clamp(p.y, 0, image.height - 1)};
}

// The complement of a pixel's colour, for the crosshair and the eraser square.
PixelState complementOf(const ImageFormat& image, PixelState p) {
    PixelState c;
    if (isIndexedFormat(image.colorFormat)) {
        uint32_t entries = std::max<uint32_t>(image.colorTableEntries(), 1);
        // Flips the index within the table: with 16 entries, 3 becomes 12. The mask works because
        // the entry count is taken to be a power of two; the minimum of 1 keeps entries - 1 from
        // wrapping when the count is 0.
        c.value = ~p.value & (entries - 1);
    } else if (image.colorFormat == WindowsXP) {
        // Opaque, so the crosshair shows over transparent pixels too.
        c.value = (~p.value & 0xFFFFFFu) | 0xFF000000u;
    } else {
        c.value = ~p.value & 0xFFFFFFu;
    }
    return c;
}

// A cell showing an ink: on Windows XP images in the ink's own colour, on
// others in the colour the written value shows.
CellPaint inkCell(const ImageFormat& image, CellPos cell, const Ink& ink, PixelState written) {
    if (image.colorFormat != WindowsXP) return {cell, written};
    return {cell, written, true, ink.inkColor & 0xFFFFFFu};
}

// A pixel that cannot be read adds nothing, so callers may walk along an edge without testing each
// cell.
void addComplement(const ImageFormat& image, int32_t x, int32_t y, std::vector<CellPaint>& out) {
    PixelState p;
    if (!readPixel(image, x, y, p)) return;
    out.push_back({{x, y}, complementOf(image, p)});
}

// The right and bottom edges are exclusive: a selection from 4 to 12 holds columns 4 to 11.
bool insideSelection(const CanvasEnv& env, CellPos p) {
    return env.hasSelection && p.x >= env.selection.left && p.x < env.selection.right && p.y >= env.selection.top &&
           p.y < env.selection.bottom;
}

// The hover feedback of the current tool at pixel p (inside the image).
std::vector<CellPaint> hoverFeedback(CanvasEnv& env, CellPos p) {
    // Works out the cells without touching the image or the CanvasInput; replaceHover decides what
    // has to be repainted. Tools without a case give an empty list.
    std::vector<CellPaint> out;
    const ImageFormat& image = *env.image;
    const int32_t tool = currentTool(env);
    const int32_t mode = editModeOf(env);
    // Over a selection the pointer grips it: the move cursor, no feedback.
    if (insideSelection(env, p)) return out;
    switch (tool) {
        case kToolBrush: {
            // A throwaway stroke that starts and stands at p yields the brush's cells, leaving the
            // real stroke in CanvasInput alone. No button is down while hovering, so Color A is
            // shown.
            StrokeState scratch;
            scratch.tool = kToolBrush;
            scratch.start = scratch.previous = p;
            ToolContext ctx = toolContext(env);
            buildToolPoints(scratch, ctx, p.x, p.y, 0);
            const PixelState ink = strokeColorOf(env.inks->colorA, image, mode);
            for (const CellPos& c : scratch.current())
                if (inImage(image, c)) out.push_back(inkCell(image, c, env.inks->colorA, ink));
            break;
        }
        case kToolColorEraser: {
            CellBox b = eraserSquare(image, env.options.eraserSize, p.x, p.y);
            if (b.left >= b.right || b.top >= b.bottom) break;
            // The outline of the square: the top and bottom rows in full, then the sides without
            // the corners. A 3 by 3 box gives 3 + 3 + 1 + 1 = 8 cells. The tests inside keep a box
            // one cell high or wide from listing a cell twice.
            for (int32_t x = b.left; x < b.right; ++x) {
                addComplement(image, x, b.top, out);
                if (b.bottom - 1 != b.top) addComplement(image, x, b.bottom - 1, out);
            }
            for (int32_t y = b.top + 1; y < b.bottom - 1; ++y) {
                addComplement(image, b.left, y, out);
                if (b.right - 1 != b.left) addComplement(image, b.right - 1, y, out);
            }
            break;
        }
        case kToolRectangle:
        case kToolEllipse:
        case kToolSelectionFrame: {
            // The crosshair passes under a selection's floating pixels.
            auto add = [&](int32_t x, int32_t y) {
                if (!(env.hasSelection && x >= env.selection.left && x < env.selection.right &&
                      y >= env.selection.top && y < env.selection.bottom))
                    addComplement(image, x, y, out);
            };
            // The whole row, then the column without the pixel they share, so the crossing is
            // listed once: 32 + 31 = 63 cells on a 32 by 32 image.
            for (int32_t x = 0; x < image.width; ++x) add(x, p.y);
            for (int32_t y = 0; y < image.height; ++y)
                if (y != p.y) add(p.x, y);
            break;
        }
        case kToolStraightLine:
            out.push_back(inkCell(image, p, env.inks->colorA, strokeColorOf(env.inks->colorA, image, mode)));
            break;
        default: break;
    }
    return out;
}

// Shows `next` as the hover feedback: cells of the old feedback that are not
// in the new one are repainted from the image.
void replaceHover(CanvasInput& in, const ImageFormat& image, std::vector<CellPaint> next, CanvasReply& r) {
    const size_t w = size_t(image.width);
    // One byte per pixel marks the new cells, so each old cell is looked up directly instead of
    // searched for in the list. The cells of `next` index it unchecked and must therefore lie
    // inside the image, as those of hoverFeedback do.
    std::vector<uint8_t> covered(w * size_t(image.height), 0);
    for (const CellPaint& c : next) covered[size_t(c.cell.y) * w + size_t(c.cell.x)] = 1;
    for (const CellPos& c : in.hoverShown) {
        if (!inImage(image, c)) continue;  // the image changed size since
        if (!covered[size_t(c.y) * w + size_t(c.x)]) r.repaint.push_back(c);
    }
    // hoverShown must end up naming exactly the cells on show, since the next replaceHover or
    // dropHover repaints from it.
    in.hoverShown.clear();
    for (const CellPaint& c : next) in.hoverShown.push_back(c.cell);
    r.show.insert(r.show.end(), next.begin(), next.end());
}

// Takes the hover feedback away by repainting all its cells. The list is cleared even without an
// image, so no stale cells are repainted on a later one.
void dropHover(CanvasInput& in, const CanvasEnv& env, CanvasReply& r) {
    if (env.image && env.image->hasImage()) {
        for (const CellPos& c : in.hoverShown)
            if (inImage(*env.image, c)) r.repaint.push_back(c);
    }
    in.hoverShown.clear();
}

// Copies what a tool call handed back into the reply, keeping only cells
// inside the image.
void takeUpdate(const ImageFormat& image, const ToolUpdate& u, CanvasReply& r) {
    // Everything here adds to the reply or sets a flag and clears none, so what the caller has
    // already put into the reply is kept.
    for (const CellPos& c : u.cells.cells)
        if (inImage(image, c)) r.written.add(c.x, c.y);
    for (const CellPos& c : u.band.restore)
        if (inImage(image, c)) r.repaint.push_back(c);
    for (const CellPos& c : u.band.outline)
        if (inImage(image, c)) r.show.push_back(inkCell(image, c, u.band.outlineInk, u.band.outlineState));
    for (const CellPos& c : u.band.interior)
        if (inImage(image, c)) r.show.push_back(inkCell(image, c, u.band.interiorInk, u.band.interiorState));
    if (u.imageChanged) r.refreshImage = true;
    r.notices.insert(r.notices.end(), u.notices.begin(), u.notices.end());
    if (u.beep) r.beep = true;
    if (u.picked) {
        r.picked = true;
        r.pick = u.pick;
    }
    if (u.located) {
        // An earlier blink is stopped before the newly located cells start theirs.
        r.stopBlink = true;
        r.locate = true;
        r.locatedState = u.locatedState;
        for (const CellPos& c : u.locatedCells)
            if (inImage(image, c)) r.blinkCells.push_back(c);
    }
}

// The flag makes an empty text count as a change, which is how the pane is cleared; a reply
// without the flag leaves the pane alone.
void setPositionText(CanvasReply& r, std::string text) {
    r.setPosition = true;
    r.position = std::move(text);
}

// The status readout for the pointer at pixel p.
void showReadout(CanvasInput& in, const CanvasEnv& env, CellPos p, bool overImage, CanvasReply& r) {
    const ImageFormat& image = *env.image;
    // During a shape drag the position pane holds the start and the colour pane the signed size.
    // The pointer is clamped for the size only: from column 5 to column 40 of a 32-wide image
    // counts to 31, giving 27.
    if (in.buttonDown && in.shapeDrag) {
        if (p == in.shown) return;
        in.shown = p;
        setPositionText(r, positionText(in.start.x, in.start.y));
        r.setColor = true;
        r.colorText = signedDragText(in.start, clampToImage(image, p));
        return;
    }
    if (!overImage) {
        // A shown column of -1 stands for no readout, so moves outside the canvas do not clear the
        // pane again and again.
        if (in.shown.x != -1) setPositionText(r, std::string());
        in.shown = {-1, -1};
        return;
    }
    // The same pixel needs no new text unless this reply wrote to the image, as the colour under a
    // resting pointer may then have changed.
    if (p == in.shown && !r.refreshImage && r.written.empty()) return;
    in.shown = p;
    if (!env.hasSelection) {
        int id = 0;
        std::string text;
        // When no text can be made, the colour pane keeps what it shows and only the position
        // changes.
        if (pixelColorText(image, editModeOf(env), env.rgbHex, p.x, p.y, id, text)) {
            r.setColor = true;
            r.colorString = id;
            r.colorText = std::move(text);
        }
    } else {
        // While a frame exists the pane gives the selection's size.
        r.setColor = true;
        // The selection's right and bottom are exclusive while signedDragText counts both ends,
        // hence the - 1: from 4 to 12 becomes 4 to 11, which reads as 8.
        r.colorText = signedDragText({env.selection.left, env.selection.top},
                                     {env.selection.right - 1, env.selection.bottom - 1});
    }
    setPositionText(r, positionText(p.x, p.y));
}


// Pixels written during a stroke: the image is refreshed at its end.
void noteWrites(CanvasInput& in, CanvasReply& r) {
    // Remembers the write and withholds the refresh, so a long stroke does not refresh on every
    // move. The written cells stay in the reply; canvasButtonUp and canvasCaptureLost turn
    // in.wrote into the one refresh.
    if (r.refreshImage || !r.written.empty()) in.wrote = true;
    r.refreshImage = false;
}

// Clears the drag flags, so callers that need selectionDrag read it first. The stroke itself is
// not ended here; that is for releaseTool or abortStroke.
void endButton(CanvasInput& in, CanvasReply& r) {
    in.buttonDown = false;
    in.selectionDrag = false;
    in.shapeDrag = false;
    if (in.captured) r.releaseCapture = true;
    in.captured = false;
}

}  // namespace

// Unlike pixelAt, this also answers for points off the canvas, which drags need. With the canvas
// at 100 and cells 10 wide, px = 95 gives floorDiv(-5, 10) = -1. Without a cell size there is
// nothing to divide by, and {-1, -1} lies outside every image.
CellPos canvasPixelOf(const CanvasGeometry& g, int32_t px, int32_t py) {
    if (g.cellWidth <= 0 || g.cellHeight <= 0) return {-1, -1};
    return {floorDiv(px - g.canvas.left, g.cellWidth), floorDiv(py - g.canvas.top, g.cellHeight)};
}

// The order of the tests decides who gets the press: the selection's menu, then the right button
// refused for selection tools, then hot spot mode, then a selection drag, and last the drawing
// tools. A press that ends early leaves buttonDown false, so its release is ignored.
CanvasReply canvasButtonDown(CanvasInput& in, CanvasEnv& env, int32_t button, int32_t px, int32_t py, bool shift) {
    CanvasReply r;
    // A second button while the first is down is no new stroke.
    if (in.buttonDown || !usable(env) || (button != 0 && button != 1)) {
        r.ignored = true;
        return r;
    }
    ImageFormat& image = *env.image;
    const CellPos p = canvasPixelOf(env.geometry, px, py);
    // Both tests are needed, as the canvas rectangle is one pixel larger than its cells: with 32
    // columns of 10, an offset of 320 gives column 32, which is outside the image.
    if (!env.geometry.hit.contains(px, py) || !inImage(image, p)) {
        r.ignored = true;
        return r;
    }
    const int32_t tool = currentTool(env);
    const bool selectionTool = tool == kToolSelectionFrame || tool == kToolText;

    // Comes before the refusal below, so that a right click inside the selection opens the menu
    // with the selection tools too.
    if (button == 1 && insideSelection(env, p)) {
        r.menu = tool == kToolText ? CanvasMenu::CopyOnly : CanvasMenu::CopyPasteRemove;
        return r;
    }
    if (button == 1 && selectionTool) {
        r.ignored = true;
        return r;
    }
    // Hot spot mode lasts for one press: the press sets the hot spot instead of painting, and no
    // capture or stroke begins.
    if (in.hotSpotMode) {
        in.hotSpotMode = false;
        r.hotSpotModeEnded = true;
        r.stopBlink = true;
        image.hotSpotX = p.x;
        image.hotSpotY = p.y;
        r.hotSpotSet = true;
        r.blinkCells.push_back(p);
        return r;
    }

    if (selectionTool) {
        dropHover(in, env, r);
        // For the text tool the old start is left as it was; only a selection frame measures its
        // drag from here.
        if (tool != kToolText) in.start = p;
        in.previous = p;
        in.buttonDown = true;
        // Button 1 has been turned away above for these tools, so the release to wait for is that
        // of button 0.
        in.button = 0;
        in.tool = tool;
        in.captured = true;
        in.selectionDrag = true;
        in.shapeDrag = tool == kToolSelectionFrame;
        r.capture = true;
        r.confine = true;
        const LayoutRect& c = env.geometry.canvas;
        // Two pixels in from the canvas rectangle on each side: edges at 100 and 421 confine the
        // pointer to 102 and 419.
        r.confineRect = {c.left + 2, c.top + 2, c.right - 2, c.bottom - 2};
        r.selectionPress = true;
        r.selectionPixel = p;
        // The pointer has usually hovered over p already; without this reset showReadout would
        // take the readout as up to date and skip it.
        in.shown = {-1, -1};
        showReadout(in, env, p, true, r);
        return r;
    }

    ToolContext ctx = toolContext(env);
    // The Color Selector and Locator act at once; the others start a stroke.
    if (tool != kToolColorSelector && tool != kToolColorLocator) dropHover(in, env, r);
    // The tool decides whether a stroke begins: stroke.active afterwards tells a started drag from
    // an action finished by the press itself.
    ToolUpdate u = pressTool(in.stroke, ctx, button, p.x, p.y, shift, px, py);
    takeUpdate(image, u, r);
    // Only a running stroke puts off its refresh. A tool that is done with the press keeps
    // refreshImage in this reply, since no release will deliver it.
    if (in.stroke.active) noteWrites(in, r);
    if (!in.stroke.active) {
        // A Locator press that found nothing and raised no notice would otherwise give no sign at
        // all.
        if (tool == kToolColorLocator && !u.located && u.notices.empty()) r.beep = true;
        return r;
    }
    // The button state is recorded only now that the tool has taken the stroke, so a refused press
    // captures nothing.
    in.start = in.previous = p;
    in.buttonDown = true;
    in.button = button;
    in.tool = tool;
    in.captured = true;
    in.shapeDrag = isShapeDragTool(tool);
    r.capture = true;
    in.shown = {-1, -1};
    showReadout(in, env, p, true, r);
    return r;
}

// Shift matters only while a button is down. Freehand tools are told of the change, selection
// drags ignore it, and a rubber band is redrawn by replaying a move at the same point with the new
// key state.
CanvasReply canvasShiftKey(CanvasInput& in, CanvasEnv& env, bool down, int32_t px, int32_t py) {
    CanvasReply r;
    if (!in.buttonDown || !usable(env)) {
        r.ignored = true;
        return r;
    }
    if (isFreehand(in.tool)) {
        // The lock waits for the pointer to move; the key itself paints nothing.
        shiftChanged(in.stroke, down, px, py);
        return r;
    }
    if (in.selectionDrag || !in.stroke.active) {
        r.ignored = true;
        return r;
    }
    // A rubber band snaps (or lets go) at once.
    return canvasMouseMove(in, env, px, py, down);
}

// Has two halves: with a button down the move feeds the selection drag or the stroke, otherwise it
// updates the hover feedback. Both finish with the status readout.
CanvasReply canvasMouseMove(CanvasInput& in, CanvasEnv& env, int32_t px, int32_t py, bool shift) {
    CanvasReply r;
    if (!usable(env)) {
        r.ignored = true;
        return r;
    }
    ImageFormat& image = *env.image;
    const CellPos p = canvasPixelOf(env.geometry, px, py);
    const bool over = env.geometry.hit.contains(px, py) && inImage(image, p);

    if (in.buttonDown) {
        if (in.selectionDrag) {
            r.selectionMove = true;
            // Not clamped to the image, so the selection code also learns of a pointer beyond its
            // edge.
            r.selectionPixel = nearImage(image, p);
        } else if (isFreehand(in.tool)) {
            // Freehand strokes only follow the pointer over the canvas: the
            // path picks up again where it comes back.
            if (over) {
                ToolContext ctx = toolContext(env);
                takeUpdate(image, moveTool(in.stroke, ctx, p.x, p.y, shift, px, py), r);
                noteWrites(in, r);
            }
        } else if (in.stroke.active) {
            // Unlike a freehand stroke, a rubber band goes on following the pointer outside the
            // image, within the limits of nearImage.
            const CellPos q = nearImage(image, p);
            ToolContext ctx = toolContext(env);
            takeUpdate(image, moveTool(in.stroke, ctx, q.x, q.y, shift, px, py), r);
            noteWrites(in, r);
        }
        if (!in.stroke.active && !in.selectionDrag) {
            // The stroke ended under us (the image was replaced).
            endButton(in, r);
        }
        showReadout(in, env, p, over, r);
        // Only pixels over the canvas are kept, so the pixel that canvasButtonUp reports for a
        // selection lies inside the image.
        if (over) in.previous = p;
        return r;
    }

    if (!over) {
        dropHover(in, env, r);
        // No real pixel equals this, so the first move back over the canvas builds its feedback
        // afresh.
        in.previous = {kNoPixel, kNoPixel};
        showReadout(in, env, p, false, r);
        return r;
    }
    // Moves within one cell keep the feedback. An empty list also forces a rebuild: a brush press
    // drops the feedback, and after the release the pointer may still rest on in.previous.
    if (p != in.previous || in.hoverShown.empty()) replaceHover(in, image, hoverFeedback(env, p), r);
    // The leave message is asked for once; canvasMouseLeave clears the flag, so the next entry
    // asks again.
    if (!in.tracking) {
        in.tracking = true;
        r.trackLeave = true;
    }
    showReadout(in, env, p, true, r);
    in.previous = p;
    return r;
}

// Only the button that began the drag ends it; releasing the other one is ignored.
CanvasReply canvasButtonUp(CanvasInput& in, CanvasEnv& env, int32_t button) {
    CanvasReply r;
    if (!in.buttonDown || button != in.button) {
        r.ignored = true;
        return r;
    }
    // Read before endButton, which clears selectionDrag.
    const bool selection = in.selectionDrag;
    const int32_t tool = in.tool;
    endButton(in, r);
    if (selection) {
        r.selectionRelease = true;
        r.selectionPixel = in.previous;
        in.shown = {-1, -1};  // the readout follows the pointer again
        return r;
    }
    ToolContext ctx = toolContext(env);
    // The tool hears of the release even if the image is no longer usable, so the stroke is not
    // left open; only copying the update needs the image.
    ToolUpdate u = releaseTool(in.stroke, ctx);
    if (usable(env)) takeUpdate(*env.image, u, r);
    // The image is refreshed once, when the stroke ends, if it wrote
    // anything on the way.
    r.refreshImage = in.wrote || !r.written.empty() || r.refreshImage;
    in.wrote = false;
    // The next move then counts as a new pixel, so the feedback returns even if the pointer has
    // not left its cell.
    if (tool == kToolStraightLine || tool == kToolRectangle || tool == kToolEllipse)
        in.previous = {kNoPixel, kNoPixel};
    in.shown = {-1, -1};
    return r;
}

// With a button down the drag goes on and its hover feedback went at the press, so at most the
// position text is cleared. A shape drag keeps its start and size on show.
CanvasReply canvasMouseLeave(CanvasInput& in, CanvasEnv& env) {
    CanvasReply r;
    in.tracking = false;
    if (in.buttonDown) {
        if (!in.shapeDrag) {
            if (in.shown.x != -1) setPositionText(r, std::string());
            in.shown = {-1, -1};
        }
        return r;
    }
    dropHover(in, env, r);
    in.previous = {kNoPixel, kNoPixel};
    if (in.shown.x != -1) setPositionText(r, std::string());
    in.shown = {-1, -1};
    return r;
}

CanvasReply canvasCaptureLost(CanvasInput& in, CanvasEnv& env) {
    CanvasReply r;
    // After an ordinary release buttonDown is already false, so a capture loss that follows from
    // it changes nothing.
    if (!in.buttonDown) return r;
    const bool selection = in.selectionDrag;
    // Cleared first because endButton asks for a release only while captured is set; the request
    // is then made explicitly below.
    in.captured = false;  // already gone
    endButton(in, r);
    r.releaseCapture = true;  // and the pointer confinement with it
    if (selection) {
        r.selectionRelease = true;
        r.selectionPixel = in.previous;
        return r;
    }
    ToolContext ctx = toolContext(env);
    // The stroke is aborted rather than released, unlike in canvasButtonUp. Pixels written by
    // earlier moves still need their refresh, hence in.wrote below.
    ToolUpdate u = abortStroke(in.stroke, ctx);
    if (usable(env)) {
        takeUpdate(*env.image, u, r);
        r.refreshImage = r.refreshImage || in.wrote || !r.written.empty();
    }
    in.wrote = false;
    in.previous = {kNoPixel, kNoPixel};
    return r;
}

CanvasReply clearCanvasHover(CanvasInput& in, CanvasEnv& env) {
    CanvasReply r;
    dropHover(in, env, r);
    // During a drag in.previous is still needed: it is the pixel a selection release reports.
    if (!in.buttonDown) in.previous = {kNoPixel, kNoPixel};
    return r;
}

void toggleHotSpotMode(CanvasInput& in) { in.hotSpotMode = !in.hotSpotMode; }

// While a button is down the drag decides the cursor, wherever the pointer is; otherwise the pixel
// under the pointer does. Hot spot mode goes before the selection's move cursor.
CanvasCursor canvasCursor(const CanvasInput& in, const CanvasEnv& env, int32_t px, int32_t py) {
    if (!env.geometry.hit.contains(px, py) && !in.buttonDown) return CanvasCursor::Arrow;
    if (in.hotSpotMode) return CanvasCursor::HotSpot;
    if (in.buttonDown ? in.selectionDrag && env.hasSelection : insideSelection(env, canvasPixelOf(env.geometry, px, py)))
        return CanvasCursor::Move;
    return CanvasCursor::Tool;
}

// The answer comes either as a string number, for screen and inverse pixels, or as finished text.
// On false neither is set and the caller should leave its pane alone.
bool pixelColorText(const ImageFormat& image, int32_t xpEditMode, bool hex, int32_t x, int32_t y, int& stringId,
                    std::string& text) {
    stringId = 0;
    text.clear();
    PixelState p;
    if (!readPixel(image, x, y, p)) return false;
    char buf[48];
    auto rgbText = [&](uint32_t r, uint32_t g, uint32_t b) {
        if (hex)
            std::snprintf(buf, sizeof buf, " %02X%02X%02X", unsigned(r), unsigned(g), unsigned(b));
        else
            std::snprintf(buf, sizeof buf, "%u, %u, %u", unsigned(r), unsigned(g), unsigned(b));
        text = buf;
    };
    if (image.colorFormat == WindowsXP) {
        // Red is the lowest byte and alpha the highest: 0x80FF4020 reads " 2040FF:80" in hex and
        // "32,64,255:128" in decimal when all four channels are edited.
        const uint32_t r = p.value & 0xFF, g = (p.value >> 8) & 0xFF, b = (p.value >> 16) & 0xFF,
                       a = p.value >> 24;
        if (xpEditMode == kXpViewBlendedEditAlpha || xpEditMode == kXpViewAlphaEditAlpha) {
            std::snprintf(buf, sizeof buf, hex ? " %02X" : "%u", unsigned(a));
        } else if (xpEditMode == kXpViewBlendedEditAll) {
            std::snprintf(buf, sizeof buf, hex ? " %02X%02X%02X:%02X" : "%u,%u,%u:%u", unsigned(r), unsigned(g),
                          unsigned(b), unsigned(a));
        } else {
            std::snprintf(buf, sizeof buf, hex ? " %02X%02X%02X" : "%u,%u,%u", unsigned(r), unsigned(g),
                          unsigned(b));
        }
        text = buf;
        return true;
    }
    if (isIndexedFormat(image.colorFormat)) {
        // A masked pixel is no colour of its own, so it is named instead: inverse when its value
        // is the image's inverse value, screen for any other.
        if (p.mask) {
            stringId = int32_t(p.value) == image.inverseValue ? kStringInverseInk : kStringScreenInk;
            return true;
        }
        const uint64_t entries = image.colorTableEntries();
        // Computed in 64 bits so that a large pixel value cannot wrap. Entry 3 lies 12 bytes into
        // the table; both the entry count and the end of the data are checked before it is read.
        const uint64_t offset = ImageFormat::colorTableOffset() + 4ull * p.value;
        if (p.value >= entries || offset + 4 > image.dib.size()) return false;
        const uint8_t* q = image.dib.data() + offset;  // blue, green, red, reserved
        rgbText(q[2], q[1], q[0]);
        return true;
    }
    // Without a colour table the value itself tells them apart: white under the mask is inverse,
    // anything else is screen.
    if (p.mask) {
        stringId = (p.value & 0xFFFFFFu) == 0xFFFFFFu ? kStringInverseInk : kStringScreenInk;
        return true;
    }
    rgbText(p.value & 0xFF, (p.value >> 8) & 0xFF, (p.value >> 16) & 0xFF);
    return true;
}

// Counts both end pixels and keeps the direction as the sign: 3 to 5 gives 3, 5 to 3 gives -3, and
// 5 to 5 gives 1, so 0 does not occur. The difference is taken in 64 bits so that distant
// coordinates cannot overflow.
std::string signedDragText(CellPos start, CellPos pointer) {
    auto extent = [](int32_t from, int32_t to) {
        int64_t d = int64_t(to) - from;
        return d >= 0 ? d + 1 : d - 1;
    };
    char buf[48];
    std::snprintf(buf, sizeof buf, " %lld x %lld", static_cast<long long>(extent(start.x, pointer.x)),
                  static_cast<long long>(extent(start.y, pointer.y)));
    return buf;
}

// The ink is first turned into the pixel state that drawing with it would give, using mode 0 for
// formats without edit modes, and the pixels are matched against that. The last argument marks a
// search for the screen ink.
std::vector<CellPos> pixelsOfInk(const ImageFormat& image, int32_t xpEditMode, const Ink& ink) {
    const int32_t mode = image.colorFormat == WindowsXP ? xpEditMode : 0;
    return pixelsMatching(image, xpEditMode, strokeColorOf(ink, image, mode), ink.kind == InkKind::Screen);
}

}  // namespace easelry
