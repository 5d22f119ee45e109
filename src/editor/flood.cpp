// The flood fill, the colour eraser and the colour locator (editor/, above the model).
#include "editor/flood.h"

#include <algorithm>
#include <new>

#include "editor/undo.h"

namespace easelry {

namespace {

// Fills a connected region, recolours the matching pixels under the eraser, and lists the pixels
// that share one colour. Colours are matched by sameColor, after strokeAsPixel has turned a stroke
// ink into the form of an image pixel. Fill and eraser take each new colour from fillColorAt and
// pass it to writeFill, which hands it to the modifier as pending or writes it through the target.
// The fill opens and closes its own undo unit, the eraser relies on one already open, and the
// locator only reads.
bool transparent(PixelState p) { return (p.value >> 24) == 0; }

// The colour the fill or the eraser writes at (x, y) over `old`.
PixelState fillColorAt(ToolContext& ctx, int32_t x, int32_t y, PixelState old, PixelState color) {
    if (ctx.modifier && ctx.modifier->changesColor()) return ctx.modifier->colorAt(x, y, old);
    return color;
}

// Writes one pixel of a fill or an erase: into the pending map while the
// modifiers divert painting or hold the stroke's writes (`inkWrite`: the
// colour written is the Screen or Inverse ink), else through the target
// (recorded).
void writeFill(ToolContext& ctx, PixelTarget& target, int32_t x, int32_t y, PixelState old, PixelState value,
               bool inkWrite) {
    // The pending path bypasses setImagePixel, so the cell has to be added to the changed list
    // here.
    if (ctx.modifier && (ctx.modifier->diverting() || ctx.modifier->holdsWrites(inkWrite))) {
        ctx.modifier->recordPending(x, y, value, old);
        if (target.changed) target.changed->add(x, y);
        return;
    }
    setImagePixel(target, x, y, value.value, value.mask);
}

}  // namespace

// In mode 0, 0x00FF0000 and 0x00123456 match because both have alpha 0, while 0x80FF0000 and
// 0x81FF0000 differ. An edit mode not named in the switch is compared like mode 0.
bool sameColor(PixelState a, PixelState b, int32_t colorFormat, int32_t xpEditMode) {
    if (colorFormat != WindowsXP) return a.mask == b.mask && ((a.value ^ b.value) & 0xFFFFFFu) == 0;
    switch (xpEditMode) {
        case kXpViewBlendedEditColor:
        case kXpViewColorEditColor: return ((a.value ^ b.value) & 0xFFFFFFu) == 0;
        case kXpViewBlendedEditAlpha:
        case kXpViewAlphaEditAlpha: return (a.value >> 24) == (b.value >> 24);
        default:
            if (transparent(a) || transparent(b)) return transparent(a) && transparent(b);
            return a.value == b.value;
    }
}

// In mode 4 a stroke value of 0x00000080 becomes 0x80000080 with the mask clear; a low byte of 0
// gives alpha 0 and sets the mask. The result serves comparisons only: writes are given the
// unconverted stroke colour.
PixelState strokeAsPixel(PixelState stroke, int32_t colorFormat, int32_t xpEditMode) {
    if (colorFormat != WindowsXP) return stroke;
    uint32_t v = stroke.value;
    if (xpEditMode == kXpViewAlphaEditAlpha) v = (v & 0xFFFFFFu) | ((v & 0xFFu) << 24);
    return {v, (v >> 24) == 0};
}

bool floodFill(const StrokeState& stroke, ToolContext& ctx, int32_t x, int32_t y, ToolUpdate& update) {
    if (!ctx.image || !pixelInImage(*ctx.image, x, y)) return false;
    ImageFormat& rec = *ctx.image;
    const int32_t mode = toolEditMode(ctx);
    PixelTarget target = toolTarget(ctx, update);
    PixelState seed;
    if (!getImagePixel(target, x, y, seed)) return false;

    const PixelState color = strokeColorOf(stroke.strokeInk, rec, mode);
    const PixelState written = strokeAsPixel(color, rec.colorFormat, mode);
    const bool modifies = ctx.modifier && ctx.modifier->changesColor();
    // With a modifier that changes colours, the plain stroke colour says nothing about what will
    // be written, so this early exit applies only without one.
    if (!modifies && sameColor(seed, written, rec.colorFormat, mode)) return false;

    const uint32_t w = uint32_t(rec.width), h = uint32_t(rec.height);
    std::vector<uint8_t> queued;
    std::vector<uint32_t> queue;
    try {
        queued.assign(size_t(w) * h, 0);
        // Each pixel is queued at most once, so this capacity is enough for the whole fill. Memory
        // can therefore run out only here, before the undo unit is opened.
        queue.reserve(size_t(w) * h);
    } catch (const std::bad_alloc&) {
        update.notices.push_back({kStringToolOutOfMemory, NoticeKind::Error, 0});
        return false;
    }

    auto matches = [&](int32_t px, int32_t py) {
        PixelState s;
        return getImagePixel(target, px, py, s) && sameColor(s, seed, rec.colorFormat, mode);
    };
    // The flag is tested before the colour because the image changes during the fill: a painted
    // pixel may no longer match the seed, but it is already flagged. Unflagged pixels have not
    // been written yet, so matches still sees their original colour.
    auto push = [&](int32_t px, int32_t py) {
        const size_t i = size_t(py) * w + size_t(px);
        if (queued[i]) return;
        if (!matches(px, py)) return;
        queued[i] = 1;
        // Row and column share one word, with the column in the low 8 bits, so columns must stay
        // within 0 to 255. Pixel (5, 3) is stored as 773, and 773 & 0xFF gives 5, 773 >> 8 gives
        // 3.
        queue.push_back(uint32_t(py) * 256u + uint32_t(px));
    };

    beginUndoUnit(rec, kUndoFlood);
    bool firstPaint = true;
    queued[size_t(y) * w + size_t(x)] = 1;
    queue.push_back(uint32_t(y) * 256u + uint32_t(x));
    for (size_t taken = 0; taken < queue.size(); ++taken) {
        const int32_t px = int32_t(queue[taken] & 0xFF), py = int32_t(queue[taken] >> 8);
        if (patternAdmits(ctx.options.applyTo, stroke.start, px, py)) {
            PixelState old;
            getImagePixel(target, px, py, old);
            const PixelState value = fillColorAt(ctx, px, py, old, color);
            // Tested only at the first pixel the pattern admits, while nothing has been written
            // yet. Later pixels may take the seed's colour without stopping the fill.
            if (firstPaint && ctx.modifier && ctx.modifier->isGradientImage() &&
                sameColor(strokeAsPixel(value, rec.colorFormat, mode), seed, rec.colorFormat, mode)) {
                // A gradient that starts in the seed's own colour would fill
                // nothing but itself: the fill is abandoned untouched.
                endUndoUnit(rec, kUndoFlood);
                return false;
            }
            firstPaint = false;
            writeFill(ctx, target, px, py, old, value, stroke.strokeInk.kind != InkKind::Color);
        }
        // push does not check bounds, so these guards must. In an image 32 wide, column 32 of row
        // 0 would use flag 32, which belongs to pixel (0, 1).
        if (py > 0) push(px, py - 1);
        if (uint32_t(px) + 1 < w) push(px + 1, py);
        if (uint32_t(py) + 1 < h) push(px, py + 1);
        if (px > 0) push(px - 1, py);
    }
    // Must come before endUndoUnit, so that whatever the modifier writes through the target still
    // falls inside the Flood unit.
    if (ctx.modifier) ctx.modifier->finish(true, target);
    endUndoUnit(rec, kUndoFlood);
    update.imageChanged = true;
    return true;
}

void eraseColor(const StrokeState& stroke, ToolContext& ctx, int32_t x, int32_t y, ToolUpdate& update) {
    if (!ctx.image) return;
    ImageFormat& rec = *ctx.image;
    const CellBox square = eraserSquare(rec, ctx.options.eraserSize, x, y);
    if (square.left >= square.right || square.top >= square.bottom) return;
    const int32_t mode = toolEditMode(ctx);
    PixelTarget target = toolTarget(ctx, update);
    // Only the colour to look for is converted to pixel form; the replacement stays a stroke
    // colour, as writeResult and writeFill receive it.
    const PixelState match = strokeAsPixel(strokeColorOf(stroke.strokeInk, rec, mode), rec.colorFormat, mode);
    const PixelState replacement = strokeColorOf(stroke.otherInk, rec, mode);
    for (int32_t py = square.top; py < square.bottom; ++py) {
        for (int32_t px = square.left; px < square.right; ++px) {
            if (!patternAdmits(ctx.options.applyTo, stroke.start, px, py)) continue;
            PixelState old;
            if (!getImagePixel(target, px, py, old) || !sameColor(old, match, rec.colorFormat, mode)) continue;
            const PixelState value = fillColorAt(ctx, px, py, old, replacement);
            // A replacement that leaves the pixel as it is records nothing.
            if (writeResult(rec, mode, old, value.value, value.mask) == old) continue;
            writeFill(ctx, target, px, py, old, value, stroke.otherInk.kind != InkKind::Color);
            update.imageChanged = true;
        }
    }
}

bool locateColor(const ImageFormat& image, int32_t xpEditMode, int32_t x, int32_t y, std::vector<CellPos>& cells,
                 PixelState& color, Notices& notices) {
    cells.clear();
    color = PixelState{};
    if (!readPixel(image, x, y, color)) return false;
    const int32_t mode = image.colorFormat == WindowsXP ? xpEditMode : 0;
    try {
        cells.reserve(50);
        for (int32_t py = 0; py < image.height; ++py) {
            for (int32_t px = 0; px < image.width; ++px) {
                PixelState s;
                if (readPixel(image, px, py, s) && sameColor(s, color, image.colorFormat, mode))
                    cells.push_back({px, py});
            }
        }
    } catch (const std::bad_alloc&) {
        // Drops the partial list, so a caller never gets some of the matches as if they were all;
        // color keeps the pixel read at (x, y).
        cells.clear();
        notices.push_back({kStringToolOutOfMemory, NoticeKind::Error, 0});
        return false;
    }
    return true;
}

}  // namespace easelry
