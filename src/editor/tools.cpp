// The drawing tools: press, moves and release of each stroke (editor/, above the model).
#include "editor/tools.h"

#include <algorithm>

#include "editor/flood.h"
#include "editor/undo.h"

namespace easelry {

namespace {

// Turns pointer input into strokes on the image. A press checks the context, fills the StrokeState
// and paints the first pixel, floods, or starts a rubber band; moves extend the stroke and the
// release closes it. Freehand tools write as they go inside an undo unit opened at the press,
// while shapes only show a band until the release paints them in a unit of their own. Painting
// runs through paintList, which applies the pattern, the modifier and the write, and reports cells
// in a ToolUpdate. Modifier post-processing must finish before the undo unit closes.
bool isShapeTool(int32_t tool) {
    return tool == kToolStraightLine || tool == kToolRectangle || tool == kToolEllipse;
}

// These tools write pixels during the drag, so they share the axis lock, the walk from the
// previous pixel and an undo unit that spans several calls.
bool isFreehandTool(int32_t tool) {
    return tool == kToolPencil || tool == kToolBrush || tool == kToolColorEraser;
}

// The undo name code of a stroke: the tool's command minus 1076, the six
// shapes named by their outline tool.
int32_t undoCodeOfTool(int32_t tool) { return undoCodeOfCommand(tool); }

// The size and the format are compared as well as the address, because the same ImageFormat record
// can be given new contents in place. A null context image never matches. The stored pointer is
// only compared, so it may outlive the record it came from.
bool sameImage(const StrokeState& s, const ToolContext& ctx) {
    return ctx.image && ctx.image == s.image && ctx.image->width == s.imageWidth &&
           ctx.image->height == s.imageHeight && ctx.image->colorFormat == s.imageColorFormat;
}

// The test that keeps band cells and paint points within the pixel arrays. showBand relies on it,
// since it turns a cell straight into an index.
bool inside(const ImageFormat& image, CellPos p) {
    return p.x >= 0 && p.y >= 0 && p.x < image.width && p.y < image.height;
}

PixelState strokeColor(const StrokeState& s, const ToolContext& ctx) {
    return strokeColorOf(s.strokeInk, *ctx.image, toolEditMode(ctx));
}

// Resets what must not leak into the next stroke and gives the drawing ink back to Color A. The
// point lists and the start stay until the next press replaces the whole record. Any band cells
// that still need repainting must be handed out before this, since bandShown is emptied here.
void endStroke(StrokeState& s, ToolContext& ctx) {
    s.active = false;
    s.lock = AxisLock::None;
    s.bandShown.clear();
    if (ctx.inks) ctx.inks->drawingInk = ctx.inks->colorA;
}

// The band's cells for the current list (and the interior of a filled or
// solid shape), inside the image; what was shown and is no longer goes to
// `restore`.
void showBand(StrokeState& s, ToolContext& ctx, ToolUpdate& up) {
    const ImageFormat& image = *ctx.image;
    RubberBand& band = up.band;
    band.changed = true;
    band.outlineState = strokeColor(s, ctx);
    band.outlineInk = s.strokeInk;
    // A solid shape uses one ink for outline and interior; a filled one takes its interior from
    // the other button's ink. fillShapeInterior makes the same choice, so the band previews what
    // the release paints.
    band.interiorInk = s.fillKind == kFillSolid ? s.strokeInk : s.otherInk;
    band.interiorState = strokeColorOf(band.interiorInk, image, toolEditMode(ctx));
    for (const CellPos& p : s.current())
        if (inside(image, p)) band.outline.push_back(p);
    // A straight line leaves s.box as the press set it, so it is excluded by tool, and an outline
    // shape has nothing to fill. The box test skips shapes too small to enclose a pixel.
    if (s.tool != kToolStraightLine && s.fillKind != kFillOutline && boxHasInterior(s.box))
        appendShapeInterior(band.interior, s.current(), image.width, image.height);

    const size_t w = size_t(image.width);
    // One byte per image pixel: 0 is not in the new band, 1 is in it, 2 is already queued for
    // restoring. With a width of 32, cell (3, 2) is byte 2 * 32 + 3 = 67. The marks make the
    // comparison of old and new band linear in the number of cells instead of a search for each
    // one.
    std::vector<uint8_t> shown(w * size_t(image.height), 0);
    for (const CellPos& p : band.outline) shown[size_t(p.y) * w + size_t(p.x)] = 1;
    for (const CellPos& p : band.interior) shown[size_t(p.y) * w + size_t(p.x)] = 1;
    for (const CellPos& p : s.bandShown) {
        if (!inside(image, p)) continue;
        uint8_t& mark = shown[size_t(p.y) * w + size_t(p.x)];
        if (mark == 0) {
            band.restore.push_back(p);
            mark = 2;  // listed once
        }
    }
    // Remembered only after the comparison above, because that loop needs the previous band. The
    // next call restores against this list.
    s.bandShown = band.outline;
    s.bandShown.insert(s.bandShown.end(), band.interior.begin(), band.interior.end());
}

// Takes the rubber band off the canvas.
void dropBand(StrokeState& s, ToolUpdate& up) {
    // With no band shown, band.changed stays false and the canvas is not asked to redraw. This is
    // the case for the freehand tools, which never fill bandShown.
    if (s.bandShown.empty()) return;
    up.band.changed = true;
    up.band.restore = s.bandShown;
    s.bandShown.clear();
}

// The Shift lock of the Pencil, the Brush and the Color Eraser; false when
// the move is to be ignored.
bool applyAxisLock(StrokeState& s, int32_t x, int32_t y, bool shift, int32_t clientX, int32_t clientY) {
    if (!shift) {
        s.lock = AxisLock::None;
        s.shiftAnchored = false;
    } else if (s.lock == AxisLock::None) {
        // Shift seen down without its key press: it went down since the last move.
        if (!s.shiftAnchored) {
            s.shiftAnchored = true;
            // The last accepted client position stands in for the place where Shift went down. It
            // must be read before the end of this function overwrites it with the current one.
            s.shiftX = s.lastClientX;
            s.shiftY = s.lastClientY;
        }
        const int32_t dx = clientX - s.shiftX, dy = clientY - s.shiftY;
        if (dx != 0 || dy != 0) {
            s.lock = lockAxis(dx, dy);
            // The lock holds the row or column of the last pixel handled, not of the pointer's new
            // pixel, so the stroke continues from where it stands.
            s.lockPixel = s.previous;
        }
    }
    // With a horizontal lock at (10, 20), a move to (15, 20) goes on and one to (15, 21) is
    // refused. A refused move leaves the last client position as it was, and the caller paints
    // nothing.
    if (s.lock == AxisLock::Horizontal && y != s.lockPixel.y) return false;
    if (s.lock == AxisLock::Vertical && x != s.lockPixel.x) return false;
    s.lastClientX = clientX;
    s.lastClientY = clientY;
    return true;
}

// PaintPoints without the modifiers' post-processing at its end (the caller
// runs it once after a series of paints).
void paintList(const StrokeState& s, ToolContext& ctx, const PointList& points, PixelState color, bool first,
               bool final, bool refresh, ToolUpdate& up);

void paintCurrent(StrokeState& s, ToolContext& ctx, bool first, bool final, bool refresh, ToolUpdate& up) {
    paintPoints(s, ctx, s.current(), strokeColor(s, ctx), first, final, refresh, up);
}

// The modifiers' post-processing of a drag step, skipped while another
// pointer move is waiting (the release runs it in any case).
void finishStep(ToolContext& ctx, ToolUpdate& up) {
    if (!ctx.modifier || ctx.moveQueued) return;
    PixelTarget target = toolTarget(ctx, up);
    ctx.modifier->finish(false, target);
}

// The end of a stroke for the modifiers: what the pending-pixel map holds
// is written, inside the stroke's undo unit (which the caller closes after).
void finishStroke(ToolContext& ctx, ToolUpdate& up) {
    if (!ctx.modifier) return;
    // Sampled before finish, because the final call writes the map out and the answer afterwards
    // could differ.
    const bool pending = ctx.modifier->hasPending();
    const size_t before = up.cells.cells.size();
    PixelTarget target = toolTarget(ctx, up);
    ctx.modifier->finish(true, target);
    if (pending || up.cells.cells.size() != before) up.imageChanged = true;
}

// The Brush along the freehand path, from the pixel next to the previous one
// towards the current one, with a trimmed stamp at the corner of every
// diagonal step.
void brushPath(StrokeState& s, ToolContext& ctx, const PointList& path, ToolUpdate& up) {
    CellPos r = s.previous;
    // lineDDA walked from the current pixel back to the previous one, so the list is read from its
    // end to paint in the direction of the drag.
    for (size_t i = path.size(); i-- > 0;) {
        const CellPos q = path[i];
        const int32_t dx = q.x - r.x, dy = q.y - r.y;
        // A diagonal step gets an extra stamp at the pixel that shares the old column and the new
        // row. From (5, 5) to (6, 6) that is (5, 6) with trim 1, followed by the full stamp at (6,
        // 6); a step upwards passes trim -1.
        if (dx == dy || dx == -dy) {
            buildToolPoints(s, ctx, r.x, q.y, q.y == r.y + 1 ? 1 : -1);
            paintList(s, ctx, s.current(), strokeColor(s, ctx), false, false, false, up);
        }
        buildToolPoints(s, ctx, q.x, q.y, 0);
        paintList(s, ctx, s.current(), strokeColor(s, ctx), false, false, false, up);
        r = q;
    }
    // One post-processing for the whole path, as PaintPoints would run at
    // the end of each stamp: the map's state after the path is the same.
    const size_t before = up.cells.cells.size();
    finishStep(ctx, up);
    if (up.cells.cells.size() != before) up.imageChanged = true;
}

}  // namespace

// Relies on the shape commands being consecutive, with the fill kinds in the order of the FillKind
// values. Command 1086 gives the ellipse with 1086 - 1085 = 1, the filled kind.
ToolAndFill toolOfCommand(int32_t command) {
    if (command >= kToolRectangle && command < kToolEllipse) return {kToolRectangle, command - kToolRectangle};
    if (command >= kToolEllipse && command < kToolText) return {kToolEllipse, command - kToolEllipse};
    return {command, kFillOutline};
}

bool patternAdmits(int32_t pattern, CellPos start, int32_t x, int32_t y) {
    // Added in 64 bits so that extreme coordinates cannot overflow. Parity by the low bit also
    // holds for negative sums.
    const int64_t sum = int64_t(x) + y;
    switch (pattern) {
        // With a stroke started at (2, 3), pixel (3, 4) gives 7 - 5 = 2 and is painted, while (4,
        // 4) gives 8 - 5 = 3 and is left out.
        case kApplyEveryOther: return ((sum - (int64_t(start.x) + start.y)) & 1) == 0;
        case kApplyEven: return (sum & 1) != 0;
        case kApplyOdd: return (sum & 1) == 0;
        default: return true;
    }
}

int32_t toolEditMode(const ToolContext& ctx) {
    if (!ctx.image || ctx.image->colorFormat != WindowsXP) return 0;
    return ctx.inks ? ctx.inks->xpEditMode : ctx.image->xpEditMode;
}

// The returned target points into `update` and at the context's image, so it must not outlive
// either. Callers build a fresh one for each operation.
PixelTarget toolTarget(ToolContext& ctx, ToolUpdate& update) {
    PixelTarget t;
    t.image = ctx.image;
    t.xpEditMode = toolEditMode(ctx);
    t.recording = true;
    t.pendingReadThrough = ctx.modifier ? ctx.modifier->readThrough() : nullptr;
    t.changed = &update.cells;
    return t;
}

PixelState strokeColorOf(const Ink& ink, const ImageFormat& image, int32_t xpEditMode) {
    return {paintValueOf(ink, image.colorFormat, xpEditMode), ink.kind != InkKind::Color};
}

// Lets paintList learn the outcome of a write before making it, so that a pixel already in that
// state is neither written nor recorded for undo.
PixelState writeResult(const ImageFormat& image, int32_t xpEditMode, PixelState old, uint32_t value, bool mask) {
    switch (image.bitCount()) {
        case 1: return {value != 0 ? 1u : 0u, mask};
        case 4: return {value & 0x0Fu, mask};
        case 8: return {value & 0xFFu, mask};
        case 24: return {value & 0xFFFFFFu, mask};
        default: break;
    }
    uint32_t v = value;
    switch (xpEditMode) {
        case kXpViewBlendedEditColor:
        // In the colour-only modes, value 0xFF445566 over 0x80112233 gives 0x80445566: new colour,
        // old alpha.
        case kXpViewColorEditColor: v = (value & 0xFFFFFFu) | (old.value & 0xFF000000u); break;
        // Here the alpha comes from the low byte of the value: 0x40 over 0x80112233 gives
        // 0x40112233. The next case takes it from the top byte instead.
        case kXpViewAlphaEditAlpha: v = (old.value & 0xFFFFFFu) | ((value & 0xFFu) << 24); break;
        case kXpViewBlendedEditAlpha: v = (old.value & 0xFFFFFFu) | (value & 0xFF000000u); break;
        default: break;
    }
    // At 32 bits the caller's mask is not used; a pixel counts as masked exactly when its
    // resulting alpha is 0.
    return {v, (v >> 24) == 0};
}

void buildToolPoints(StrokeState& s, const ToolContext& ctx, int32_t x, int32_t y, int32_t trim) {
    x = clampPoint(x);
    y = clampPoint(y);
    // Flipping the index before clearing keeps the previous position's points intact in the other
    // list. Any reference taken from current() before this call therefore refers to the old list.
    s.currentList ^= 1;
    PointList& list = s.lists[s.currentList];
    list.clear();
    switch (s.tool) {
        case kToolPencil: list.push_back({x, y}); break;
        case kToolStraightLine: appendStraightLine(list, s.start.x, s.start.y, x, y); break;
        case kToolRectangle:
        case kToolSelectionFrame:
            s.box = boxOf(s.start.x, s.start.y, x, y);
            appendRectangleOutline(list, s.start.x, s.start.y, x, y);
            break;
        case kToolEllipse:
            s.box = boxOf(s.start.x, s.start.y, x, y);
            appendEllipseOutline(list, s.box);
            break;
        case kToolBrush: appendBrushStamp(list, ctx.options.brushShape, x, y, trim); break;
        default: break;
    }
    // The release has no coordinates of its own and takes the end of a shape from here, after any
    // Shift snapping.
    s.lastBuilt = {x, y};
}

namespace {

void paintList(const StrokeState& s, ToolContext& ctx, const PointList& points, PixelState color, bool first,
               bool final, bool refresh, ToolUpdate& up) {
    if (!ctx.image) return;
    ImageFormat& image = *ctx.image;
    const int32_t mode = toolEditMode(ctx);
    PixelTarget target = toolTarget(ctx, up);
    PaintModifier* mod = ctx.modifier;
    const bool modifies = mod && mod->changesColor();
    bool changed = false;
    for (const CellPos& p : points) {
        // The bounds check lets callers pass points off the image, such as a stamp overhanging the
        // edge or a drag outside the canvas.
        if (!patternAdmits(ctx.options.applyTo, s.start, p.x, p.y) || !inside(image, p)) continue;
        PixelState old;
        if (!getImagePixel(target, p.x, p.y, old)) continue;
        // While the modifier diverts painting, the plain stroke colour goes to the map and colorAt
        // is not asked. Such pixels do not count as changed here; they reach imageChanged through
        // hasPending when refresh is set.
        if (mod && mod->diverting()) {
            mod->recordPending(p.x, p.y, color, old);
            continue;
        }
        const PixelState value = modifies ? mod->colorAt(p.x, p.y, old) : color;
        if (writeResult(image, mode, old, value.value, value.mask) == old) {
            // An unchanged pixel is still reported at the start and the end of a stroke, so that
            // the canvas repaints it from the image.
            if (first || final) up.cells.add(p.x, p.y);
            continue;
        }
        changed = true;
        // A held pixel is not written, so setImagePixel does not report it and the cell has to be
        // added by hand.
        if (mod && mod->holdsWrites(s.strokeInk.kind != InkKind::Color)) {
            mod->recordPending(p.x, p.y, value, old);
            up.cells.add(p.x, p.y);
            continue;
        }
        setImagePixel(target, p.x, p.y, value.value, value.mask);
    }
    if (changed || (refresh && mod && mod->hasPending())) up.imageChanged = true;
}

}  // namespace

void paintPoints(const StrokeState& s, ToolContext& ctx, const PointList& points, PixelState color, bool first,
                 bool final, bool refresh, ToolUpdate& up) {
    if (!ctx.image) return;
    paintList(s, ctx, points, color, first, final, refresh, up);
    if (!ctx.modifier) return;
    // A final paint ends the stroke for the modifier and ignores a queued move, since no later
    // step would do that work. Otherwise the post-processing is skipped while another move waits.
    if (final) {
        finishStroke(ctx, up);
    } else if (!ctx.moveQueued) {
        const size_t before = up.cells.cells.size();
        finishStep(ctx, up);
        if (refresh && up.cells.cells.size() != before) up.imageChanged = true;
    }
}

// Expects the current list to hold the shape's outline, as buildToolPoints left it. It paints with
// `final` unset, so the modifier's stroke stays open for the outline that follows.
void fillShapeInterior(const StrokeState& s, ToolContext& ctx, ToolUpdate& up) {
    if (!ctx.image) return;
    PointList interior;
    appendShapeInterior(interior, s.current(), ctx.image->width, ctx.image->height);
    const Ink& ink = s.fillKind == kFillSolid ? s.strokeInk : s.otherInk;
    paintPoints(s, ctx, interior, strokeColorOf(ink, *ctx.image, toolEditMode(ctx)), false, false, false, up);
}

bool selectColor(const ImageFormat& image, int32_t xpEditMode, int32_t button, int32_t x, int32_t y,
                 ColorPick& out) {
    PixelState p;
    // The pixel is read before `out` is reset, so a pick outside the image leaves the caller's
    // record unchanged.
    if (!readPixel(image, x, y, p)) return false;
    out = ColorPick{};
    out.button = button == 1 ? 1 : 0;
    // Windows XP pixels are answered before the mask test, so even a fully transparent one yields
    // a colour or an alpha, never Screen or Inverse. Pixel 0x80112233 gives alpha 0x80 in the
    // alpha modes, else colour 0x112233 with alpha 128.
    if (image.colorFormat == WindowsXP) {
        if (xpEditMode == kXpViewBlendedEditAlpha || xpEditMode == kXpViewAlphaEditAlpha) {
            out.kind = PickKind::Alpha;
            out.value = p.value >> 24;
        } else {
            out.kind = PickKind::Color;
            out.value = p.value & 0xFFFFFFu;
            out.alpha = int32_t(p.value >> 24);
        }
        return true;
    }
    const bool indexed = isIndexedFormat(image.colorFormat);
    if (p.mask) {
        // A negative inverseValue must be ruled out before the cast, which would turn it into a
        // large unsigned number. Masked pixels that do not match the inverse value are reported as
        // Screen.
        const bool inverse = indexed ? image.inverseValue >= 0 && p.value == uint32_t(image.inverseValue)
                                     : p.value == 0xFFFFFFu;
        out.kind = inverse ? PickKind::Inverse : PickKind::Screen;
        out.value = p.value;
        return true;
    }
    out.kind = indexed ? PickKind::Entry : PickKind::Color;
    out.value = p.value;
    return true;
}

CellBox eraserSquare(const ImageFormat& image, int32_t size, int32_t x, int32_t y) {
    // 64-bit arithmetic keeps x + r + 1 from overflowing near the limits of int32_t. Size 1 at (0,
    // 0) of a 32 x 32 image gives left 0 and right 2, so 2 x 2 cells of the 3 x 3 square remain.
    const int64_t r = std::clamp<int32_t>(size, 1, kMaxImageSide);
    const int64_t left = std::max<int64_t>(int64_t(x) - r, 0);
    const int64_t top = std::max<int64_t>(int64_t(y) - r, 0);
    const int64_t right = std::min<int64_t>(int64_t(x) + r + 1, image.width);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + r + 1, image.height);
    if (left >= right || top >= bottom) return {};
    return {int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
}

ToolUpdate pressTool(StrokeState& s, ToolContext& ctx, int32_t button, int32_t x, int32_t y, bool shift,
                     int32_t clientX, int32_t clientY) {
    ToolUpdate up;
    // Returning with `handled` false leaves a running stroke untouched, so a second button pressed
    // during a drag cannot restart it.
    if (!ctx.image || !ctx.inks || !ctx.image->hasImage() || s.active) return up;
    ImageFormat& image = *ctx.image;
    InkState& inks = *ctx.inks;
    x = clampPoint(x);
    y = clampPoint(y);
    const ToolAndFill tf = toolOfCommand(ctx.options.tool);
    const int32_t tool = tf.tool;
    const int32_t mode = toolEditMode(ctx);

    // The selector and the locator answer at once and never activate the stroke, so no undo unit
    // or release handling is involved.
    switch (tool) {
        case kToolColorSelector:
            up.handled = true;
            up.picked = selectColor(image, mode, button, x, y, up.pick);
            return up;
        case kToolColorLocator:
            up.handled = true;
            if (locateColor(image, mode, x, y, up.locatedCells, up.locatedState, up.notices)) {
                up.located = !up.locatedCells.empty();
                // A search that succeeds without finding a cell beeps; one that returns false
                // leaves both flags unset, and `notices` carries whatever it reported.
                up.beep = up.locatedCells.empty();
            }
            return up;
        case kToolPencil:
        case kToolStraightLine:
        case kToolBrush:
        case kToolFlood:
        case kToolColorEraser:
        case kToolRectangle:
        case kToolEllipse: break;
        default: return up;  // the Selection Frame and Text are not painted here
    }
    up.handled = true;

    if (PaintModifier* mod = ctx.modifier) {
        // Both inks are tested whichever button was pressed, so a Screen or Inverse ink in either
        // slot refuses the gradient. Refusals come before the stroke record is reset, so it stays
        // inactive.
        if (mod->isGradient() &&
            (inks.colorA.kind != InkKind::Color || inks.colorB.kind != InkKind::Color)) {
            up.notices.push_back({kStringGradientWithInk, NoticeKind::Error, 0});
            return up;
        }
        if (mod->isDodgeBurn() && image.colorFormat == WindowsXP && mode == kXpViewBlendedEditAll) {
            up.notices.push_back({kStringNoDodgeBurnEditAll, NoticeKind::Error, 0});
            return up;
        }
    }

    // The image's undo ring is made at its first edit; without memory for
    // it nothing is painted.
    if (!ensureUndoRing(image)) {
        up.notices.push_back({kStringToolOutOfMemory, NoticeKind::Error, 0});
        return up;
    }

    // Starts from a blank record so that no lock, band or point list survives from the last
    // stroke. The fields below must be complete before prepareStroke, which receives the record.
    s = StrokeState{};
    s.active = true;
    s.tool = tool;
    s.fillKind = (tool == kToolRectangle || tool == kToolEllipse)
                     ? (ctx.options.tool == tool ? ctx.options.fillKind : tf.fillKind)
                     : kFillOutline;
    // An out-of-range fill kind from the options falls back to an outline.
    if (s.fillKind < kFillOutline || s.fillKind > kFillSolid) s.fillKind = kFillOutline;
    s.button = button == 1 ? 1 : 0;
    s.start = s.previous = {x, y};
    s.lastClientX = clientX;
    s.lastClientY = clientY;
    if (shift) {
        s.shiftAnchored = true;
        s.shiftX = clientX;
        s.shiftY = clientY;
    }
    s.strokeInk = s.button == 1 ? inks.colorB : inks.colorA;
    s.otherInk = s.button == 1 ? inks.colorA : inks.colorB;
    inks.drawingInk = s.strokeInk;
    s.image = &image;
    s.imageWidth = image.width;
    s.imageHeight = image.height;
    s.imageColorFormat = image.colorFormat;
    s.box = boxOf(x, y, x, y);

    // A failure here does not end the press: the notice is added and the tool still paints. This
    // comes before the first paint so that the modifier is set up for the stroke's first pixel.
    if (ctx.modifier && !ctx.modifier->prepareStroke(s, ctx))
        up.notices.push_back({kStringToolOutOfMemory, NoticeKind::Error, 0});
    switch (tool) {
        case kToolPencil:
            beginPencilStroke(image, ctx.options.pencilUnitSinceToolSelected);
            buildToolPoints(s, ctx, x, y, 0);
            paintCurrent(s, ctx, true, false, true, up);
            break;
        case kToolBrush:
            buildToolPoints(s, ctx, x, y, 0);
            // The unit must be open before the first stamp is written. It stays open through the
            // moves until the release or an abort closes it.
            beginUndoUnit(image, undoCodeOfTool(kToolBrush));
            paintCurrent(s, ctx, true, false, true, up);
            break;
        case kToolFlood: floodFill(s, ctx, x, y, up); break;
        case kToolColorEraser:
            beginUndoUnit(image, undoCodeOfTool(kToolColorEraser));
            eraseColor(s, ctx, x, y, up);
            break;
        default: {
            // Straight Line, Rectangle, Ellipse: the start is the first band.
            s.currentList ^= 1;
            s.lists[s.currentList].clear();
            // If the pattern rejects the start pixel, the first band is empty, and a release
            // without a move then paints nothing.
            if (patternAdmits(ctx.options.applyTo, s.start, x, y)) s.lists[s.currentList].push_back({x, y});
            s.lastBuilt = {x, y};
            showBand(s, ctx, up);
            break;
        }
    }
    return up;
}

ToolUpdate moveTool(StrokeState& s, ToolContext& ctx, int32_t x, int32_t y, bool shift, int32_t clientX,
                    int32_t clientY) {
    ToolUpdate up;
    if (!s.active) return up;
    // Checked before any painting, so a stroke never continues on an image of another size or
    // format.
    if (!sameImage(s, ctx)) return abortStroke(s, ctx);
    up.handled = true;
    x = clampPoint(x);
    y = clampPoint(y);

    if (isFreehandTool(s.tool)) {
        // Runs before the same-pixel test so that the client position is followed even while the
        // pointer stays within one zoomed pixel.
        if (!applyAxisLock(s, x, y, shift, clientX, clientY)) return up;
        if (x == s.previous.x && y == s.previous.y) return up;
        // The walk from the current pixel back to the previous one, which
        // it leaves out.
        PointList path;
        lineDDA(x, y, s.previous.x, s.previous.y, s.tool == kToolPencil ? PencilDDAProc : DDAProc, &path);
        if (s.tool == kToolPencil) {
            s.currentList ^= 1;
            s.lists[s.currentList] = path;
            s.lastBuilt = {x, y};
            paintCurrent(s, ctx, false, false, true, up);
        } else if (s.tool == kToolBrush) {
            brushPath(s, ctx, path, up);
        } else {
            // Read backwards like the Brush's path, so erasing follows the drag, with a single
            // post-processing after the last square.
            for (size_t i = path.size(); i-- > 0;) eraseColor(s, ctx, path[i].x, path[i].y, up);
            finishStep(ctx, up);
        }
        s.previous = {x, y};
        return up;
    }

    if (isShapeTool(s.tool)) {
        if (shift) {
            const CellPos snapped =
                s.tool == kToolStraightLine ? snapLine(s.start.x, s.start.y, x, y) : snapSquare(s.start.x, s.start.y, x, y);
            x = snapped.x;
            y = snapped.y;
        }
        // Uses the snapped corner, so the area given to the modifier matches the shape that is
        // built next.
        if (ctx.modifier) ctx.modifier->prepareArea(boxOf(s.start.x, s.start.y, x, y));
        buildToolPoints(s, ctx, x, y, 0);
        showBand(s, ctx, up);
        s.previous = {x, y};
    }
    return up;
}

// Each branch finishes the modifier's work before closing the undo unit, and endStroke comes last
// because the branches still need the record.
ToolUpdate releaseTool(StrokeState& s, ToolContext& ctx) {
    ToolUpdate up;
    if (!s.active) return up;
    if (!sameImage(s, ctx)) return abortStroke(s, ctx);
    up.handled = true;
    ImageFormat& image = *ctx.image;
    PaintModifier* mod = ctx.modifier;
    switch (s.tool) {
        case kToolPencil:
            // Both branches end in finishStroke: the repaint reaches it through paintPoints with
            // `final` set. Repainting the last list also reports its unchanged cells.
            if (mod && mod->hasPending()) paintCurrent(s, ctx, false, true, true, up);
            else finishStroke(ctx, up);
            endPencilStroke(image);
            break;
        case kToolBrush:
            paintCurrent(s, ctx, false, true, true, up);
            endUndoUnit(image, undoCodeOfTool(kToolBrush));
            break;
        case kToolColorEraser:
            finishStroke(ctx, up);
            endUndoUnit(image, undoCodeOfTool(kToolColorEraser));
            break;
        case kToolStraightLine:
        case kToolRectangle:
        case kToolEllipse: {
            const int32_t code = undoCodeOfTool(s.tool);
            if (mod) mod->prepareArea(boxOf(s.start.x, s.start.y, s.lastBuilt.x, s.lastBuilt.y));
            beginUndoUnit(image, code);
            // The interior goes first because the outline's paint is the final one and ends the
            // stroke for the modifier. Reversed, the interior would be painted after the map was
            // written out.
            if (s.tool != kToolStraightLine && s.fillKind != kFillOutline && boxHasInterior(s.box))
                fillShapeInterior(s, ctx, up);
            paintCurrent(s, ctx, false, true, true, up);
            endUndoUnit(image, code);
            // Band cells the stroke did not paint (the apply-to pattern)
            // still show the band: repaint them all from the image.
            for (const CellPos& p : s.bandShown) up.cells.add(p.x, p.y);
            s.bandShown.clear();
            break;
        }
        default: break;  // the flood was done at the press
    }
    endStroke(s, ctx);
    return up;
}

void shiftChanged(StrokeState& s, bool down, int32_t clientX, int32_t clientY) {
    if (!s.active) return;
    if (!down) {
        s.lock = AxisLock::None;
        s.shiftAnchored = false;
        return;
    }
    if (s.shiftAnchored) return;  // the key's auto-repeat
    s.shiftAnchored = true;
    s.shiftX = clientX;
    s.shiftY = clientY;
    // Clearing the lock makes the next move choose the axis afresh from this position.
    s.lock = AxisLock::None;
}

// On a replaced image only the stroke record and the drawing ink are reset; no pixel is written
// and no undo unit is touched. Calling it without an active stroke does nothing.
ToolUpdate abortStroke(StrokeState& s, ToolContext& ctx) {
    ToolUpdate up;
    if (!s.active) return up;
    up.handled = true;
    if (sameImage(s, ctx)) {
        ImageFormat& image = *ctx.image;
        switch (s.tool) {
            case kToolPencil:
                // What the stroke collected is written before its unit closes.
                finishStroke(ctx, up);
                endPencilStroke(image);
                break;
            case kToolBrush:
            case kToolColorEraser:
                finishStroke(ctx, up);
                endUndoUnit(image, undoCodeOfTool(s.tool));
                break;
            // Shapes have no undo unit open before the release, so taking the band off is all they
            // need.
            default: break;
        }
        dropBand(s, up);
    }
    endStroke(s, ctx);
    return up;
}

}  // namespace easelry
