// The palette window without its window: layout, hits, Color Blend and the mouse (palette/, above the editor).
#include "palette/palette_window_model.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "base/state_block.h"
#include "editor/pixel_access.h"
#include "workspace/format_order.h"
#include "workspace/image_format.h"

namespace easelry {
namespace {

// In these two edit modes a grid cell stands for an alpha level, not for a palette entry. Layout,
// hit test, double click and sort menu all ask here, so a new alpha mode has to be added in this
// one place.
bool alphaMode(int32_t mode) { return mode == kXpViewBlendedEditAlpha || mode == kXpViewAlphaEditAlpha; }

// The formats that share the grid of 12 columns and the display order. Color256 belongs here
// although its pixels are indices, so this test must not be used to tell colours from indices;
// isIndexedFormat does that.
bool deepFormat(int32_t format) { return format == Color256 || format == TrueColor || format == WindowsXP; }

// Cell index along one axis: hit area pitch * i + 1 <= v < pitch * i + pitch.
int32_t cellAlong(int32_t v, int32_t pitch, int32_t count) {
    // Needed because the division truncates toward zero: v = 0 would give -1 / 14 = 0 and count as
    // cell 0.
    if (v < 1) return -1;
    const int32_t i = (v - 1) / pitch;
    // The last pixel of each pitch is the line between cells. With pitch 14, v = 1..13 is cell 0,
    // v = 14 gives 13 % 14 == 13 and so no cell, and v = 15 starts cell 1.
    if ((v - 1) % pitch == pitch - 1 || i >= count) return -1;
    return i;
}

// Red is at shift 0, green at 8 and blue at 16. Bits 24-31 do not reach the result for these
// shifts.
uint32_t channel(ColorValue c, int shift) { return (c >> shift) & 0xFF; }

// Writes red first in each of the three styles, so pure red reads " FF0000" in hex although its
// value is 0x0000FF. `hex` wins over `compact`.
std::string colourText(ColorValue c, bool hex, bool compact) {
    char buf[40];
    const unsigned r = channel(c, 0), g = channel(c, 8), b = channel(c, 16);
    if (hex) std::snprintf(buf, sizeof buf, " %02X%02X%02X", r, g, b);
    else if (compact) std::snprintf(buf, sizeof buf, "%u,%u,%u", r, g, b);
    else std::snprintf(buf, sizeof buf, "%u, %u, %u", r, g, b);
    return buf;
}

// Left stands for Color A and any other button for Color B, the same pairing that the replies
// carry in `which`.
const Ink& inkOf(const InkState& inks, PaletteButton button) {
    return button == PaletteButton::Left ? inks.colorA : inks.colorB;
}

// Callers test this before they follow any of the four pointers. Whoever adds a pointer to
// PaletteEnv that the functions below dereference has to add it here too.
bool envUsable(const PaletteEnv& env) { return env.layout && env.palette && env.order && env.inks; }

// Blend cells act as colours only for True Color and Windows XP images.
bool blendPickable(const PaletteLayout& l) {
    // An indexed pixel can hold just a table index, and setInk refuses a colour for such images.
    // On a 256-colour image a blend cell can therefore be dragged to an entry but not picked as an
    // ink.
    return (l.colorFormat == TrueColor || l.colorFormat == WindowsXP) && l.blendHitTested;
}

}  // namespace

PaletteLayout paletteLayout(int32_t colorFormat, int32_t xpEditMode, const PaletteMetrics& m) {
    PaletteLayout l;
    l.colorFormat = colorFormat;
    // Other formats get mode 0 whatever was passed in, so a mode left over from a Windows XP image
    // cannot influence their layout.
    l.xpEditMode = colorFormat == WindowsXP ? std::clamp(xpEditMode, int32_t(0), int32_t(4)) : 0;
    const int32_t cap = m.smallCaption;
    if (colorFormat == Monochrome || colorFormat == Color16) {
        // One row of 18 pixels for Monochrome, three for 16 colours. The width of 108 is 4 cells
        // of 27 or 6 cells of 18, and Screen and Inverse take the last two cells.
        const int32_t gridHeight = colorFormat == Monochrome ? 18 : 54;
        l.clientWidth = 109;
        l.clientHeight = gridHeight + 1;
        l.windowWidth = 2 * m.frameX + l.clientWidth;
        l.windowHeight = cap + 2 * m.frameY + l.clientHeight;
        l.grid = {0, 0, 108, gridHeight};
        l.cellSize = colorFormat == Monochrome ? 26 : 17;
        l.pitch = colorFormat == Monochrome ? 27 : 18;
        return l;
    }
    // 256 colours, True Color and Windows XP share the big grid and the blend row.
    l.clientWidth = 169;
    l.clientHeight = cap + 329;
    l.windowWidth = 2 * m.frameX + l.clientWidth;
    l.windowHeight = 2 * cap + 2 * m.frameY + 329;
    // 12 columns and 22 rows of 14 pixels. The first two rows hold ten entries each and the other
    // twenty up to twelve, room for 260, so the last four cells of the bottom row stay empty.
    l.grid = {0, 0, 168, 308};
    l.cellSize = 13;
    l.pitch = 14;
    l.resetDisplayOrder = true;
    const bool alpha = colorFormat == WindowsXP && alphaMode(l.xpEditMode);
    l.menuButtonShown = !alpha;
    // Covers columns 10 and 11 of the top row, which is why paletteHitTest finds no entry there.
    l.menuButton = {140, 0, 166, 13};
    // In the alpha modes the area below the grid is blank and takes no clicks.
    l.blendArea = !alpha;
    l.blendHitTested = !alpha;
    l.leftEnd = {5, 314, 19, 328};
    l.rightEnd = {148, 314, 162, 328};
    // The row starts one small caption height below the tops of the two end wells. paletteHitTest
    // asks for the ends first, so they win if a caption under 14 pixels makes the areas overlap.
    l.blendRow = {0, cap + 314, l.windowWidth, cap + 328};
    if (colorFormat == WindowsXP) {
        // The row is reserved in every Windows XP mode but shown in one, so changing the edit mode
        // does not resize the window.
        l.opacityRow = true;
        l.opacityShown = l.xpEditMode == kXpViewBlendedEditAll;
        l.opacityTop = cap + 330;
        // Room for two text lines or the 20-pixel slider, whichever is taller, plus 4. A text
        // height of 13 gives 26 + 4 = 30, a height of 8 gives 20 + 4 = 24.
        l.opacityHeight = std::max(2 * m.textHeight, int32_t(20)) + 4;
        l.clientHeight += m.textHeight + 20;
        l.windowHeight += m.textHeight + 20;
    }
    return l;
}

OpacityRowLayout opacityRowLayout(const PaletteLayout& layout, int32_t labelWidth, int32_t textHeight) {
    OpacityRowLayout r;
    if (!layout.opacityRow) return r;
    labelWidth = std::max(labelWidth, int32_t(0));
    textHeight = std::max(textHeight, int32_t(0));
    // Centres the label and the percentage as one block of two lines: with a row of 30 and a text
    // height of 13 the block starts 2 pixels down.
    const int32_t top = layout.opacityTop + (layout.opacityHeight - 2 * textHeight) / 2;
    r.label = {2, top, 2 + labelWidth, top + textHeight};
    r.percentText = {2, top + textHeight, 2 + labelWidth, top + 2 * textHeight};
    const int32_t room = std::max(layout.clientWidth - labelWidth - 4, int32_t(0));
    // A first width for the slider, at most 100 and less when a long label leaves little room.
    // opacitySliderRect computes the later width from the thumb and channel sizes.
    r.sliderFirstWidth = std::min(room, int32_t(100));
    return r;
}

PaletteRect opacitySliderRect(const PaletteLayout& layout, int32_t labelWidth, int32_t thumbWidth,
                              int32_t channelWidth) {
    if (!layout.opacityRow) return {};
    labelWidth = std::max(labelWidth, int32_t(0));
    const int32_t room = std::max(layout.clientWidth - labelWidth - 4, int32_t(0));
    // Worked out in 64 bits so that odd metrics cannot overflow, then limited to the free room.
    // Thumb 11 and channel 84 want 127; in a client width of 169 with a label of 40 the room is
    // 125, so the slider gets 125.
    const int64_t wanted = int64_t(thumbWidth) - int64_t(channelWidth) + 200;
    const int32_t width = int32_t(std::clamp<int64_t>(wanted, 0, room));
    const int32_t spaceLeft = 2 + labelWidth;
    // Centres the slider in the space right of the label. With the numbers above that is 42 + (169
    // - 42 - 125) / 2 = 43.
    const int32_t left = spaceLeft + (layout.clientWidth - spaceLeft - width) / 2;
    const int32_t top = layout.opacityTop + (layout.opacityHeight - 20) / 2;
    return {left, top, left + width, top + 20};
}

// Turns a client point into a cell. The grid is tested first, then the blend ends, then the blend
// row. paletteCellRect is the way back from a position to a rectangle and must change together
// with this arithmetic.
PaletteHit paletteHitTest(const PaletteLayout& l, const DisplayOrder& order, int32_t x, int32_t y) {
    PaletteHit h;
    if (l.grid.contains(x, y)) {
        // Set before a cell is looked for, so a point on a line or an empty cell has inGrid
        // without a kind. Cursor and double click rely on inGrid alone.
        h.inGrid = true;
        const int32_t gx = x - l.grid.left, gy = y - l.grid.top;
        if (l.colorFormat == Monochrome) {
            const int32_t i = cellAlong(gx, 27, 4), j = cellAlong(gy, 18, 1);
            if (i < 0 || j < 0) return h;
            h.position = i;
            // In this layout the position is the entry itself; the display order plays no part in
            // the two small layouts.
            if (i < 2) {
                h.kind = PaletteCellKind::Entry;
                h.entry = i;
            } else {
                h.kind = i == 2 ? PaletteCellKind::Screen : PaletteCellKind::Inverse;
            }
            return h;
        }
        if (l.colorFormat == Color16) {
            const int32_t i = cellAlong(gx, 18, 6), j = cellAlong(gy, 18, 3);
            if (i < 0 || j < 0) return h;
            const int32_t cell = 6 * j + i;
            h.position = cell;
            if (cell < 16) {
                h.kind = PaletteCellKind::Entry;
                // The cells do not follow index order, so the cell number goes through the table.
                // locatedPaletteCell searches the same table for the opposite direction.
                h.entry = kColor16CellOrder[size_t(cell)];
            } else {
                h.kind = cell == 16 ? PaletteCellKind::Screen : PaletteCellKind::Inverse;
            }
            return h;
        }
        if (!deepFormat(l.colorFormat)) return h;
        const int32_t i = cellAlong(gx, 14, 12), j = cellAlong(gy, 14, 22);
        if (i < 0 || j < 0) return h;
        int32_t p = -1;
        if (j < 2) {
            // Columns 10 and 11 hold no entries in the first two rows. In the second row they are
            // Screen and Inverse, except on Windows XP images, where they are empty and p stays
            // -1.
            if (i < 10) p = 10 * j + i;
            else if (j == 1 && l.colorFormat != WindowsXP) {
                h.kind = i == 10 ? PaletteCellKind::Screen : PaletteCellKind::Inverse;
                return h;
            }
        } else {
            // Twenty entries lie above these rows. Column 3 of row 5 is 20 + 12 * 3 + 3 = 59.
            p = 20 + 12 * (j - 2) + i;
        }
        if (p < 0 || p > 255) return h;
        h.position = p;
        if (l.colorFormat == WindowsXP && alphaMode(l.xpEditMode)) {
            h.kind = PaletteCellKind::Alpha;
            // The level is the position on the grid: sorting the palette does not move alpha
            // levels.
            h.value = p;
        } else {
            h.kind = PaletteCellKind::Entry;
            // The position is what the user sees and the entry what the image uses. They differ
            // once the grid is sorted, so edits and inks must take `entry`, not `position`.
            h.entry = order.indexAtPosition[size_t(p)];
        }
        return h;
    }
    if (!l.blendHitTested) return h;
    if (l.leftEnd.contains(x, y)) {
        h.onLeftEnd = true;
        return h;
    }
    if (l.rightEnd.contains(x, y)) {
        h.onRightEnd = true;
        return h;
    }
    if (l.blendRow.contains(x, y)) {
        h.inBlendRow = true;
        // A point on a line between two blend cells keeps inBlendRow but gets no kind, and so acts
        // as no cell.
        const int32_t i = cellAlong(x - l.blendRow.left, 14, kBlendCells), j = cellAlong(y - l.blendRow.top, 14, 1);
        if (i >= 0 && j >= 0) {
            h.kind = PaletteCellKind::Blend;
            h.value = i;
        }
    }
    return h;
}

ColorValue paletteCellColor(const PaletteLayout& l, const PaletteState& palette, const DisplayOrder& order,
                            const std::array<ColorValue, kBlendCells>& blend, const PaletteHit& hit) {
    if (hit.kind == PaletteCellKind::Blend && hit.value >= 0 && hit.value < kBlendCells)
        return blend[size_t(hit.value)] & 0xFFFFFF;
    // 0 is also black, so the result means nothing for Screen, Inverse and Alpha hits. Callers
    // check the kind first.
    if (hit.kind != PaletteCellKind::Entry || hit.entry < 0 || hit.entry > 255) return 0;
    // The big grid shows displayColors, which is laid out by position. The lookup by entry below
    // serves the small layouts, which ignore the order.
    if (deepFormat(l.colorFormat) && hit.position >= 0 && hit.position < 256)
        return order.displayColors[size_t(hit.position)] & 0xFFFFFF;
    return palette.currentPalette[size_t(hit.entry)] & 0xFFFFFF;
}

void recomputeBlend(std::array<ColorValue, kBlendCells>& blend) {
    // The two ends are the sole input and are left as they are; each cell between them is
    // overwritten, with bits 24-31 clear.
    const ColorValue s = blend[0], e = blend[kBlendCells - 1];
    for (int i = 1; i < kBlendCells - 1; ++i) {
        ColorValue c = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int32_t a = int32_t(channel(s, shift)), b = int32_t(channel(e, shift));
            // The difference is scaled, not the channel, so the truncation works alike in both
            // directions. For i = 1, 0 to 255 gives 0 + 21 = 21 and 255 to 0 gives 255 - 21 = 234.
            const int32_t v = a - (a - b) * i / 12;  // truncates toward zero
            c |= ColorValue(v) << shift;
        }
        blend[size_t(i)] = c;
    }
}

bool setBlendAnchor(std::array<ColorValue, kBlendCells>& blend, int anchorCell, const Ink& ink, Notices& notices) {
    // The cells between the ends are derived, so a colour stored in one of them would be lost at
    // the next recomputeBlend.
    if (anchorCell != 0 && anchorCell != kBlendCells - 1) return false;
    if (ink.kind == InkKind::Screen || ink.kind == InkKind::Inverse) {
        notices.push_back({kStringCannotBlendScreen, NoticeKind::Information, 0});
        return false;
    }
    blend[size_t(anchorCell)] = ink.inkColor & 0xFFFFFF;
    recomputeBlend(blend);
    return true;
}

bool paletteCellStatus(const PaletteEnv& env, const PaletteWindowState& st, const PaletteHit& hit, int& stringId,
                       std::string& text) {
    // Both outputs are cleared first: on true exactly one is filled, a string id for Screen and
    // Inverse or a text for the other kinds.
    stringId = 0;
    text.clear();
    if (!envUsable(env)) return false;
    const PaletteLayout& l = *env.layout;
    switch (hit.kind) {
        case PaletteCellKind::None: return false;
        case PaletteCellKind::Screen: stringId = kStringPaletteScreen; return true;
        case PaletteCellKind::Inverse: stringId = kStringPaletteInverse; return true;
        case PaletteCellKind::Alpha: {
            char buf[16];
            // Level 128 reads " 80" or "128", the hex form with the same leading space as
            // colourText.
            std::snprintf(buf, sizeof buf, env.rgbHex ? " %02X" : "%d", hit.value);
            text = buf;
            return true;
        }
        case PaletteCellKind::Entry:
        case PaletteCellKind::Blend:
            text = colourText(paletteCellColor(l, *env.palette, *env.order, st.blendColors, hit), env.rgbHex,
                              l.colorFormat == WindowsXP);
            return true;
    }
    return false;
}

PaletteHoverReply paletteMouseHover(PaletteWindowState& st, const PaletteEnv& env, int32_t x, int32_t y) {
    PaletteHoverReply r;
    if (env.colorEditorOpen || !envUsable(env)) return r;
    // Leave tracking is asked for once and stays pending until paletteMouseLeave clears the flag,
    // so further moves do not ask again.
    if (!st.trackingLeave) {
        st.trackingLeave = true;
        r.requestLeave = true;
    }
    const PaletteHit hit = paletteHitTest(*env.layout, *env.order, x, y);
    int id = 0;
    std::string text;
    if (!paletteCellStatus(env, st, hit, id, text)) {
        // The normal status text is put back just when a cell's text was showing, so moving over
        // empty areas causes no repeated writes.
        if (st.shownValid) r.restoreNormal = true;
        st.shownValid = false;
        return r;
    }
    // Colour cells of the grid and of the blend row compare by colour alone.
    PaletteCellKind kind = hit.kind == PaletteCellKind::Blend ? PaletteCellKind::Entry : hit.kind;
    // Stays 0 for Screen and Inverse, which their kind alone tells apart.
    ColorValue value = 0;
    if (kind == PaletteCellKind::Entry) value = paletteCellColor(*env.layout, *env.palette, *env.order, st.blendColors, hit);
    else if (kind == PaletteCellKind::Alpha) value = ColorValue(hit.value);
    // Nothing is written while the text would stay the same, for example between two neighbouring
    // cells of equal colour.
    if (st.shownValid && st.shownKind == kind && st.shownValue == value) return r;
    st.shownValid = true;
    st.shownKind = kind;
    st.shownValue = value;
    r.writeText = true;
    r.stringId = id;
    r.text = std::move(text);
    return r;
}

PaletteHoverReply paletteMouseLeave(PaletteWindowState& st) {
    PaletteHoverReply r;
    st.trackingLeave = false;
    if (st.shownValid) r.restoreNormal = true;
    st.shownValid = false;
    return r;
}

// Starts a press. paletteMouseState is 0 when idle, 1 while a button is held and 3 during a drag.
// The button does not matter yet: paletteButtonUp chooses between Color A and Color B.
PaletteMouseReply paletteButtonDown(PaletteWindowState& st, const PaletteEnv& env, PaletteButton, int32_t x,
                                    int32_t y) {
    PaletteMouseReply r;
    // A second button while the first is held starts nothing new.
    if (env.colorEditorOpen || !envUsable(env) || st.paletteMouseState != 0) {
        r.ignored = true;
        return r;
    }
    const PaletteHit hit = paletteHitTest(*env.layout, *env.order, x, y);
    if (!hit.any()) {
        r.ignored = true;
        return r;
    }
    st.paletteMouseState = 1;
    if (!st.captured) r.capture = true;
    st.captured = true;
    st.dragPending = false;
    if (hit.kind == PaletteCellKind::Blend) {
        // The colour is copied at the press, so the drop delivers it whatever happens to the blend
        // cells meanwhile. Blend cells are the one place where a drag can begin.
        st.draggedColor = st.blendColors[size_t(hit.value)] & 0xFFFFFF;
        st.dragPending = true;
        st.pressX = x;
        st.pressY = y;
    }
    return r;
}

PaletteMouseReply paletteMouseMoveDown(PaletteWindowState& st, const PaletteEnv&, int32_t x, int32_t y) {
    PaletteMouseReply r;
    if (!st.dragPending || st.paletteMouseState != 1) return r;
    // Widened before subtracting, so that far apart coordinates cannot overflow.
    const int64_t dx = int64_t(x) - st.pressX, dy = int64_t(y) - st.pressY;
    // The distance is the sum of both axes: 3 right and 2 down count as 5.
    if ((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) < kPaletteDragThreshold) return r;
    // From here paletteButtonUp treats the release as a drop and no longer as a click. Clearing
    // dragPending keeps dragStarted from being reported twice.
    st.paletteMouseState = 3;
    st.dragPending = false;
    r.dragStarted = true;
    return r;
}

namespace {

// The pixel value a cell stands for, as the Color Locator looks for it.
void locateTarget(const PaletteEnv& env, const PaletteWindowState& st, const PaletteHit& hit, PaletteMouseReply& r) {
    const PaletteLayout& l = *env.layout;
    // Decides what locateValue means: a table index for indexed images, a colour for the others.
    const bool indexed = isIndexedFormat(l.colorFormat);
    switch (hit.kind) {
        case PaletteCellKind::None: return;
        case PaletteCellKind::Screen:
        case PaletteCellKind::Inverse: {
            const bool screen = hit.kind == PaletteCellKind::Screen;
            int32_t v = screen ? env.palette->screenIndex : env.palette->inverseIndex;
            // True Color images keep Screen and Inverse pixels as black and white.
            if (!indexed) v = screen ? 0 : 0xFFFFFF;
            r.locate = true;
            // screenIndex and inverseIndex are -1 when the table has no such entry. Without the
            // limit the conversion would turn that into 0xFFFFFFFF.
            r.locateValue = uint32_t(std::max(v, int32_t(0)));
            r.locateScreen = screen;
            r.locateInverse = !screen;
            return;
        }
        case PaletteCellKind::Alpha:
            r.locate = true;
            // A level sits in bits 24-31, so 128 becomes 0x80000000. Level 0 is looked for as
            // Screen, since masks of Windows XP images follow alpha.
            r.locateValue = hit.value == 0 ? 0 : uint32_t(hit.value) << 24;
            r.locateScreen = hit.value == 0;
            return;
        case PaletteCellKind::Blend:
            // Leaves `locate` unset where a blend cell cannot be a pixel value; otherwise the cell
            // is handled like an entry's colour.
            if (!blendPickable(l)) return;
            [[fallthrough]];
        case PaletteCellKind::Entry: {
            r.locate = true;
            if (indexed && hit.kind == PaletteCellKind::Entry) {
                r.locateValue = uint32_t(hit.entry);
                return;
            }
            const ColorValue c = paletteCellColor(l, *env.palette, *env.order, st.blendColors, hit);
            r.locateValue = c;
            if (l.colorFormat == WindowsXP && l.xpEditMode == kXpViewBlendedEditAll) {
                // In this mode a pixel is drawn with its opacity, so the search includes it: red
                // 0x0000FF at opacity 128 becomes 0x800000FF. Opacity 0 leaves no colour to
                // compare and is looked for as a Screen pixel.
                const int32_t a = std::clamp(env.inks->opacity, int32_t(0), int32_t(255));
                r.locateValue = c | (uint32_t(a) << 24);
                if (a == 0) {
                    r.locateValue = 0;
                    r.locateScreen = true;
                }
            }
            return;
        }
    }
}

}  // namespace

// Finishes a press and describes the outcome in the reply. Inks and palette are not changed here:
// the caller carries out setInk or the drop. The blend ends are the exception and are written at
// once.
PaletteMouseReply paletteButtonUp(PaletteWindowState& st, const PaletteEnv& env, PaletteButton button, int32_t x,
                                  int32_t y) {
    PaletteMouseReply r;
    if (env.colorEditorOpen || !envUsable(env)) {
        r.ignored = true;
        return r;
    }
    if (st.captured) r.releaseCapture = true;
    st.captured = false;
    st.dragPending = false;
    // Kept before the reset, because the rest depends on whether this was a click or a drag. The
    // reset comes ahead of each return below, so no outcome leaves a press behind.
    const int32_t state = st.paletteMouseState;
    st.paletteMouseState = 0;
    if (state == 0) {
        r.ignored = true;
        return r;
    }
    const PaletteLayout& l = *env.layout;
    // The cell under the release counts, not the one pressed: pressing on one entry and letting go
    // over another picks the second.
    const PaletteHit hit = paletteHitTest(l, *env.order, x, y);
    r.which = button == PaletteButton::Left ? InkWhich::A : InkWhich::B;
    // The locator takes the release before any ink or drop is considered, whichever state the
    // press was in.
    if (env.locatorTool) {
        r.stopLocateFlash = true;
        locateTarget(env, st, hit, r);
        return r;
    }
    if (env.rightDrawingOnCanvas) return r;
    if (state == 1) {
        if (hit.inGrid) {
            switch (hit.kind) {
                case PaletteCellKind::Entry: r.choice = {InkChoiceKind::Entry, uint32_t(hit.entry), -1}; break;
                case PaletteCellKind::Screen: r.choice = {InkChoiceKind::Screen, 0, -1}; break;
                case PaletteCellKind::Inverse: r.choice = {InkChoiceKind::Inverse, 0, -1}; break;
                case PaletteCellKind::Alpha: r.choice = {InkChoiceKind::Alpha, uint32_t(hit.value), -1}; break;
                // A line or an empty cell of the grid was hit, so there is nothing to choose.
                default: return r;
            }
            r.setInk = true;
        } else if (hit.onLeftEnd || hit.onRightEnd) {
            // Clicking an end copies the button's ink into it. When setBlendAnchor refuses, the
            // notice goes into the reply and no repaint is asked for.
            r.repaintBlend =
                setBlendAnchor(st.blendColors, hit.onLeftEnd ? 0 : kBlendCells - 1, inkOf(*env.inks, button), r.notices);
        } else if (hit.kind == PaletteCellKind::Blend && blendPickable(l)) {
            r.choice = {InkChoiceKind::Color, st.blendColors[size_t(hit.value)] & 0xFFFFFF, -1};
            r.setInk = true;
        }
        return r;
    }
    // A drop: only on the grid of the big layouts.
    if (state == 3 && hit.inGrid && deepFormat(l.colorFormat)) {
        if (hit.kind == PaletteCellKind::Screen || hit.kind == PaletteCellKind::Inverse) {
            r.notices.push_back({kStringScreenWellsFixed, NoticeKind::Information, 0});
        } else if (hit.kind == PaletteCellKind::Entry) {
            r.drop = true;
            // The entry, not the position, goes to the caller, so a drop on a sorted grid changes
            // the entry the user saw.
            r.dropEntry = hit.entry;
            r.dropColor = st.draggedColor & 0xFFFFFF;
        }
    }
    return r;
}

PaletteMouseReply paletteDoubleClick(PaletteWindowState&, const PaletteEnv& env, PaletteButton button, int32_t x,
                                     int32_t y) {
    PaletteMouseReply r;
    // Starts as ignored, unlike the other mouse functions, and is cleared once the point is known
    // to lie in a grid whose entries can be edited.
    r.ignored = true;
    if (env.colorEditorOpen || !envUsable(env) || env.locatorTool) return r;
    const PaletteLayout& l = *env.layout;
    if (!deepFormat(l.colorFormat)) return r;
    // In the alpha modes a cell is an alpha level, not an entry to edit.
    if (l.colorFormat == WindowsXP && alphaMode(l.xpEditMode)) return r;
    if (!paletteHitTest(l, *env.order, x, y).inGrid) return r;
    r.ignored = false;
    // The entry to edit comes from the button's ink, not from the cell under the pointer. The
    // caller must therefore have carried out the setInk of the preceding click.
    const Ink& ink = inkOf(*env.inks, button);
    r.which = button == PaletteButton::Left ? InkWhich::A : InkWhich::B;
    if (ink.kind == InkKind::Screen || ink.kind == InkKind::Inverse) {
        r.notices.push_back({kStringScreenWellsFixed, NoticeKind::Information, 0});
        return r;
    }
    if (ink.paletteIndex < 0 || ink.paletteIndex > 255) return r;  // a blended colour has no entry
    r.openColorEditor = true;
    r.editorEntry = ink.paletteIndex;
    return r;
}

// Ends a press or a drag without choosing anything. A release that still arrives finds state 0 and
// is reported as ignored.
void paletteCaptureLost(PaletteWindowState& st) {
    st.captured = false;
    st.dragPending = false;
    st.paletteMouseState = 0;
}

// `position` is a place on the grid, not a palette index, and is not used for Screen and Inverse.
// An empty rectangle means that the layout has no such cell.
PaletteRect paletteCellRect(const PaletteLayout& l, PaletteCellKind kind, int32_t position) {
    const int32_t gx = l.grid.left, gy = l.grid.top;
    if (l.colorFormat == Monochrome) {
        const int32_t i = kind == PaletteCellKind::Screen ? 2 : kind == PaletteCellKind::Inverse ? 3 : position;
        if (i < 0 || i > 3) return {};
        return {gx + 27 * i, gy, gx + 27 * i + 26, gy + 17};
    }
    if (l.colorFormat == Color16) {
        // Screen and Inverse follow the sixteen entries. Screen is cell 16, column 4 of row 2, at
        // x = 72 and y = 36 from the grid's corner.
        const int32_t c = kind == PaletteCellKind::Screen ? 16 : kind == PaletteCellKind::Inverse ? 17 : position;
        if (c < 0 || c > 17) return {};
        const int32_t x = gx + 18 * (c % 6), y = gy + 18 * (c / 6);
        return {x, y, x + 17, y + 17};
    }
    if (!deepFormat(l.colorFormat)) return {};
    if (kind == PaletteCellKind::Screen || kind == PaletteCellKind::Inverse) {
        if (l.colorFormat == WindowsXP) return {};
        // Columns 10 and 11, that is 10 * 14 and 11 * 14, in the second row.
        const int32_t x = gx + (kind == PaletteCellKind::Screen ? 140 : 154);
        return {x, gy + 14, x + 13, gy + 27};
    }
    if (position < 0 || position > 255) return {};
    // Undoes the numbering of paletteHitTest: position 59 gives column 39 % 12 = 3 and row 2 + 39
    // / 12 = 5.
    const int32_t column = position < 20 ? position % 10 : (position - 20) % 12;
    const int32_t row = position < 20 ? position / 10 : 2 + (position - 20) / 12;
    const int32_t x = gx + 14 * column, y = gy + 14 * row;
    return {x, y, x + 13, y + 13};
}

bool locatedPaletteCell(const PaletteLayout& l, const DisplayOrder& order, const ImageFormat& image,
                        PixelState located, PaletteRect& cell) {
    PaletteCellKind kind = PaletteCellKind::Entry;
    // Stays -1 for masked pixels, which is fine because their cell is found by kind. For an entry
    // it means that no cell matches.
    int32_t position = -1;
    if (image.colorFormat == WindowsXP) {
        if (alphaMode(l.xpEditMode)) {
            // The top byte is 0..255 and thus a valid position as it stands.
            position = int32_t(located.value >> 24);
        } else {
            const ColorValue colour = located.value & 0xFFFFFF;
            // Takes the first match in display order, so with duplicate colours the marked cell
            // can change when the grid is sorted.
            for (int32_t p = 0; p < 256 && position < 0; ++p)
                if (order.displayColors[size_t(p)] == colour) position = p;
        }
    } else if (located.mask) {
        DisplayContext context;
        kind = shownColor(image, located, context).kind == ShownKind::Inverse ? PaletteCellKind::Inverse
                                                                               : PaletteCellKind::Screen;
    } else if (image.colorFormat == TrueColor) {
        const ColorValue colour = located.value & 0xFFFFFF;
        for (int32_t p = 0; p < 256 && position < 0; ++p)
            if (order.displayColors[size_t(p)] == colour) position = p;
    } else if (image.colorFormat == Color16) {
        for (int32_t c = 0; c < 16 && position < 0; ++c)
            if (kColor16CellOrder[size_t(c)] == located.value) position = c;
    } else if (image.colorFormat == Monochrome) {
        // Just 0 and 1 have a cell in this layout.
        position = located.value <= 1 ? int32_t(located.value) : -1;
    } else if (located.value < 256) {
        // The stored inverse of indexAtPosition, so no search is needed and duplicate colours
        // cannot be confused.
        position = order.positionOfIndex[located.value];
    }
    if (kind == PaletteCellKind::Entry && position < 0) return false;
    cell = paletteCellRect(l, kind, position);
    // Rejects the empty rectangle, for instance when layout and image disagree about having Screen
    // and Inverse cells.
    return cell.right > cell.left;
}

std::vector<CellPos> paletteLocateCells(const ImageFormat& image, int32_t xpEditMode, const PaletteMouseReply& r) {
    if (!r.locate) return {};
    // Screen and Inverse are looked for as masked pixels, anything else as unmasked ones.
    const bool special = r.locateScreen || r.locateInverse;
    return pixelsMatching(image, xpEditMode, PixelState{r.locateValue, special}, r.locateScreen);
}

bool dropNeedsConfirm(const ImageFormat& rec, uint32_t alertFlags, int32_t entry, int32_t& useCount) {
    useCount = 0;
    // With the alert switched off the pixels are not counted, so a useCount of 0 does not prove
    // that the entry is unused.
    if (!isIndexedFormat(rec.colorFormat) || (alertFlags & kAlertEditUsedColor) != 0) return false;
    useCount = countColorUse(rec, entry);
    return useCount > 0;
}

PaletteCursor paletteCursor(const PaletteWindowState& st, const PaletteEnv& env, int32_t x, int32_t y) {
    if (!envUsable(env)) return PaletteCursor::Arrow;
    const PaletteLayout& l = *env.layout;
    const PaletteHit hit = paletteHitTest(l, *env.order, x, y);
    if (env.locatorTool) return hit.inGrid ? PaletteCursor::Locator : PaletteCursor::Arrow;
    // During a drag the grid and both blend ends show the drop cursor, but paletteButtonUp
    // delivers the colour just to an entry of the grid.
    if (st.paletteMouseState == 3)
        return hit.inGrid || hit.onLeftEnd || hit.onRightEnd ? PaletteCursor::Drop : PaletteCursor::Pick;
    if (hit.inGrid) return PaletteCursor::Pick;
    if (hit.kind == PaletteCellKind::Blend && blendPickable(l)) return PaletteCursor::Pick;
    if (hit.onLeftEnd || hit.onRightEnd) return PaletteCursor::Drop;
    return PaletteCursor::Arrow;
}

OpacityReply opacitySliderMoved(InkState& inks, int32_t position) {
    OpacityReply r;
    // Text and opacity both come from the limited value, so a position of 130 shows "100%" and is
    // stored as 100 per cent.
    r.percent = std::clamp(position, int32_t(0), int32_t(100));
    inks.opacity = opacityFromSlider(r.percent);
    r.text = std::to_string(r.percent) + "%";
    return r;
}

namespace {

// One axis of the start position, in 64-bit arithmetic.
int32_t keepHalfOnScreen(int32_t pos, int32_t size, int32_t screen) {
    int64_t p = pos;
    // A window of 181 has half = 90 and may stand at -50, but -100 moves to 0. On a screen of 1024
    // the limit is 934, so 950 moves to 1024 - 181 = 843, fully in view.
    const int64_t half = int64_t(size) / 2;
    if (p < -half) p = 0;
    if (p > int64_t(screen) - half) p = int64_t(screen) - size;
    return int32_t(std::clamp<int64_t>(p, INT32_MIN, INT32_MAX));
}

}  // namespace

PalettePoint paletteStartPosition(bool haveRemembered, PalettePoint remembered, int32_t windowWidth,
                                  int32_t windowHeight, int32_t screenWidth, int32_t screenHeight,
                                  int32_t frameRight, int32_t frameTop) {
    // The position beside the frame is used as given; the correction applies to a remembered one,
    // which may come from another screen size.
    if (!haveRemembered) return {frameRight, frameTop};
    return {keepHalfOnScreen(remembered.x, windowWidth, screenWidth),
            keepHalfOnScreen(remembered.y, windowHeight, screenHeight)};
}

bool paletteMenuButtonCommand(PaletteWindowState& st, bool colorEditorOpen) {
    // Set when the menu closed with the pointer on the button. The click is then used up by
    // clearing the flag, and the menu does not open again until the next one.
    if (st.menuShown) {
        st.menuShown = false;
        return false;
    }
    return !colorEditorOpen;
}

// Has to be called each time the menu closes, since it also clears the flag when the pointer is
// elsewhere; otherwise the next click on the button would do nothing.
void paletteMenuClosed(PaletteWindowState& st, bool pointerOverButton) { st.menuShown = pointerOverButton; }

PaletteMenuModel paletteMenuModel(const PaletteLayout& layout, int32_t paletteSortOrder) {
    PaletteMenuModel m;
    // In the alpha modes the cells are levels in a fixed order, so there is nothing to sort.
    m.sortEnabled = !(layout.colorFormat == WindowsXP && alphaMode(layout.xpEditMode));
    // The sort commands are numbered in the order of PaletteSortOrder: order 2 checks 1129.
    // Limiting the value keeps a stray number from checking a command outside 1127-1130.
    m.checkedSortCommand = 1127 + std::clamp(paletteSortOrder, int32_t(0), int32_t(3));
    return m;
}

}  // namespace easelry
