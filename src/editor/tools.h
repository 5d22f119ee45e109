#pragma once
// The drawing tools: what a press, the moves of a drag and the release do to
// the current image with the Pencil, the Straight Line, the Brush, the
// Flood, the Color Eraser, the rectangles and ellipses (outline, filled,
// solid), the Color Selector and the Color Locator.
//
// The canvas drives a stroke with three calls and repaints what each one
// hands back:
//
//   ToolUpdate u = pressTool(stroke, ctx, button, x, y, shift, clientX, clientY);
//   u = moveTool(stroke, ctx, x, y, shift, clientX, clientY);   // every move
//   u = releaseTool(stroke, ctx);
//
// x, y are the pixel under the pointer (may lie outside the image; such
// pixels are never read or written), clientX/Y the pointer's client
// position (the Pencil's and Brush's Shift lock measures in screen pixels).
// Each call's ToolUpdate says which cells to repaint from the image, what
// rubber band to show, and which notices, beeps or colour picks came of it.
//
// Undo: every stroke that writes pixels is one undo unit of the image,
// named by the tool (command - 1076; all six shapes carry the outline
// tool's name). Pencil strokes under "Since Pencil tool selected" append to
// one unit that stays open until another unit begins (any other tool's
// stroke), the tool changes, Undo runs, or the format switches; the shell
// closes it on those events with closeOpenUndoUnit (editor/undo.h).
//
// The stroke record and the context are the caller's; nothing here keeps
// state of its own.
#include <cstdint>
#include <vector>

#include "base/notice.h"
#include "editor/line_walk.h"
#include "editor/pixel_access.h"
#include "editor/shapes.h"
#include "base/ink.h"
#include "workspace/image_format.h"

namespace easelry {

// Tool command numbers. The six shape commands 1082..1087 select
// kToolRectangle (1082..1084) or kToolEllipse (1085..1087) with a fill kind.
enum ToolCommand : int32_t {
    kToolSelectionFrame = 1076,
    kToolPencil = 1077,
    kToolStraightLine = 1078,
    kToolBrush = 1079,
    kToolFlood = 1080,
    kToolColorEraser = 1081,
    kToolRectangle = 1082,
    kToolEllipse = 1085,
    kToolText = 1088,
    kToolColorSelector = 1089,
    kToolColorLocator = 1090,
};

enum FillKind : int32_t { kFillOutline = 0, kFillFilled = 1, kFillSolid = 2 };

// The tool and fill kind of a shape command 1082..1087 (other commands are
// returned as they are with kFillOutline).
struct ToolAndFill {
    int32_t tool = kToolPencil;
    int32_t fillKind = kFillOutline;
};
ToolAndFill toolOfCommand(int32_t command);

// The apply-to pattern of the paint modifiers, relative to the stroke start.
enum ApplyTo : int32_t {
    kApplyAllPixels = 0,
    kApplyEveryOther = 1,  // x + y of the same parity as the stroke start's
    kApplyEven = 2,        // x + y odd
    kApplyOdd = 3,         // x + y even
};
// Whether the pattern lets a stroke that began at `start` paint (x, y).
bool patternAdmits(int32_t pattern, CellPos start, int32_t x, int32_t y);

// Messages of the press refusals.
constexpr int kStringGradientWithInk = 1350;  // gradient with the Screen or Inverse ink
constexpr int kStringNoDodgeBurnEditAll = 1351;  // Dodge/Burn in "View Blended/Edit All"
constexpr int kStringToolOutOfMemory = 30;

struct StrokeState;
struct ToolContext;

// The paint modifiers as the tools see them. The tools apply the apply-to
// pattern themselves (ToolOptions::applyTo); the effects (Lighten, Darken,
// the gradients, edge anti-aliasing) and the pending-pixel map plug in
// here. The defaults are the standard colour: no effect, nothing diverted.
//
// Every stroke that paints calls prepareStroke at its press and finish with
// `final` set before its undo unit closes (the release, the end of a flood,
// an aborted stroke); that final call writes whatever the map holds into the
// image, so the stroke is one undo unit with its effects.
class PaintModifier {
public:
    virtual ~PaintModifier() = default;
    // A colour-changing effect (Lighten, Darken, a gradient) is in force:
    // the tools then take each pixel's colour from colorAt.
    virtual bool changesColor() const { return false; }
    virtual bool isGradient() const { return false; }       // Gradient (Image) or (Area)
    virtual bool isGradientImage() const { return false; }  // Gradient (Image)
    virtual bool isDodgeBurn() const { return false; }
    // Start of every stroke that paints (the press), once the stroke record
    // holds the tool, the start, the inks and the image. False when the
    // pending-pixel map could not be had: the stroke then runs without the
    // effect and the out-of-memory notice is shown.
    virtual bool prepareStroke(const StrokeState&, ToolContext&) { return true; }
    // A Straight Line, Rectangle or Ellipse drag moved: the gradient area is
    // the box from the stroke start to the pointer.
    virtual void prepareArea(const ShapeBox&) {}
    // Painting is collected in the pending-pixel map rather than written.
    virtual bool diverting() const { return false; }
    // A changed pixel of a stroke is held in the map until the stroke ends
    // (Gradient (Area), anti-aliasing) rather than written now.
    virtual bool holdsWrites(bool /*strokeIsInk*/) const { return false; }
    // Puts one pixel into the map (first values kept).
    virtual void recordPending(int32_t /*x*/, int32_t /*y*/, PixelState /*newState*/, PixelState /*oldState*/) {}
    // The effect's colour for (x, y) over its current state.
    virtual PixelState colorAt(int32_t /*x*/, int32_t /*y*/, PixelState old) { return old; }
    // Post-processing at the end of a paint and of a flood; cells whose
    // colour changed go to target.changed. With `final` (the stroke ends)
    // the map is then written into the image through the target.
    virtual void finish(bool /*final*/, PixelTarget&) {}
    // Writes the map into the image, recorded in the open undo unit.
    virtual void commit(PixelTarget&) {}
    // Whether the map holds pixels not yet written.
    virtual bool hasPending() const { return false; }
    // The map pixel reads look through (PixelTarget::pendingReadThrough).
    virtual const PendingPixels* readThrough() const { return nullptr; }
};

// What the tools are set to.
struct ToolOptions {
    int32_t tool = kToolPencil;  // a ToolCommand
    int32_t fillKind = kFillOutline;
    int32_t brushShape = 0;      // 0..7
    int32_t eraserSize = 1;      // r: the eraser covers (2r + 1) x (2r + 1); 1..256
    // The "Undo Pencil Action" preference is "Since Pencil tool selected".
    bool pencilUnitSinceToolSelected = false;
    int32_t applyTo = kApplyAllPixels;  // the pattern in force (0 while the modifiers are off)
};

// What a tool call works on. `image` and `inks` are the live records of the
// current image; `inks.drawingInk` is set from Color A or Color B at the
// press and goes back to Color A at the release.
struct ToolContext {
    ImageFormat* image = nullptr;
    InkState* inks = nullptr;
    ToolOptions options;
    PaintModifier* modifier = nullptr;  // null: modifiers off
    // Another pointer move is already waiting: the modifiers' post-processing
    // of this move is skipped (it runs again at the release).
    bool moveQueued = false;
};

// The rubber band of a Straight Line, Rectangle or Ellipse drag: nothing is
// written to the image until the release. All cells lie inside the image.
struct RubberBand {
    bool changed = false;           // the band differs from what is shown
    std::vector<CellPos> restore;   // cells no longer in the band: repaint from the image
    std::vector<CellPos> outline;   // show in the shown colour of outlineState
    std::vector<CellPos> interior;  // show in the shown colour of interiorState
    PixelState outlineState;        // the stroke colour as written (strokeColorOf)
    PixelState interiorState;       // the interior colour (filled: the other paint colour)
    // The inks themselves: on Windows XP images the written value depends on
    // the pixel under it (the colour-only and alpha-only modes), so the
    // canvas shows band cells in the ink's own colour (inkColor, inkAlpha).
    Ink outlineInk;
    Ink interiorInk;
};

// What the Color Selector picked, for the palette's ink setting (an ink of
// kind Entry, Screen, Inverse, Alpha or Color).
enum class PickKind : uint8_t {
    Entry,    // indexed: value = palette index
    Screen,
    Inverse,
    Alpha,    // Windows XP alpha modes: value = alpha 0..255
    Color,    // True Color and Windows XP: value = colour 0x00BBGGRR
};
struct ColorPick {
    int32_t button = 0;  // 0: Color A, 1: Color B
    PickKind kind = PickKind::Entry;
    uint32_t value = 0;
    int32_t alpha = -1;  // Windows XP colours: the pixel's alpha; -1 otherwise
    bool operator==(const ColorPick&) const = default;
};

// The result of one press, move or release.
struct ToolUpdate {
    bool handled = false;  // false: not a tool of this module (Selection Frame, Text), or ignored
    // Cells to repaint from the image (canvas and preview), in write order;
    // a cell may appear more than once.
    ChangedCells cells;
    bool imageChanged = false;  // pixels were written: refresh the image (display bitmaps,
                                // pendingUpdates, isDirty) and the preview
    RubberBand band;
    Notices notices;            // messages to show (each with its beep)
    bool beep = false;          // a beep without a message
    bool picked = false;        // the Color Selector picked `pick`
    ColorPick pick;
    bool located = false;       // the Color Locator found `locatedCells` of `locatedState`
    std::vector<CellPos> locatedCells;
    PixelState locatedState;
};

// One stroke, from press to release. Two point lists alternate so that the
// list of the previous position stays available while the next is built.
struct StrokeState {
    bool active = false;
    int32_t tool = 0;
    int32_t fillKind = kFillOutline;
    int32_t button = 0;  // 0 left, 1 right
    CellPos start;       // where the button went down
    CellPos previous;    // the pixel handled last
    Ink strokeInk;       // Color A (left) or Color B (right)
    Ink otherInk;        // the other one: the eraser's replacement, the filled interior
    PointList lists[2];
    int32_t currentList = 0;
    CellPos lastBuilt;   // the pixel the current list was built for
    ShapeBox box;        // of the last rectangle or ellipse built
    std::vector<CellPos> bandShown;  // the rubber band's cells on the canvas
    // Shift lock of the Pencil, the Brush and the Color Eraser: the axis is
    // decided by the first move away from where Shift went down.
    AxisLock lock = AxisLock::None;
    CellPos lockPixel;
    int32_t lastClientX = 0, lastClientY = 0;
    bool shiftAnchored = false;          // Shift is down and where it went down is known
    int32_t shiftX = 0, shiftY = 0;      // the pointer's client position then
    // The record the stroke began on (compared, never dereferenced).
    const ImageFormat* image = nullptr;
    int32_t imageWidth = 0, imageHeight = 0, imageColorFormat = 0;

    const PointList& current() const { return lists[currentList]; }
    const PointList& other() const { return lists[currentList ^ 1]; }
};

// The stroke: press, moves, release. A press while a stroke is active is
// ignored; moves and releases without one do nothing. A stroke whose image
// was replaced (a format switch) ends at the next call without painting.
ToolUpdate pressTool(StrokeState& stroke, ToolContext& ctx, int32_t button, int32_t x, int32_t y, bool shift,
                     int32_t clientX, int32_t clientY);
ToolUpdate moveTool(StrokeState& stroke, ToolContext& ctx, int32_t x, int32_t y, bool shift, int32_t clientX,
                    int32_t clientY);
ToolUpdate releaseTool(StrokeState& stroke, ToolContext& ctx);
// Shift went down (a repeat of the key changes nothing) or up during a
// stroke, with the pointer at the client position: the Pencil's, Brush's
// and Color Eraser's axis lock measures from there. Never paints.
void shiftChanged(StrokeState& stroke, bool down, int32_t clientX, int32_t clientY);
// The same with the pixel standing in for the client position.
inline ToolUpdate pressTool(StrokeState& s, ToolContext& c, int32_t button, int32_t x, int32_t y, bool shift) {
    return pressTool(s, c, button, x, y, shift, x, y);
}
inline ToolUpdate moveTool(StrokeState& s, ToolContext& c, int32_t x, int32_t y, bool shift) {
    return moveTool(s, c, x, y, shift, x, y);
}
// Ends a stroke at once (capture lost, a format switch or a tool change
// during a drag): what was painted stays and its unit is closed; a rubber
// band is taken off the canvas.
ToolUpdate abortStroke(StrokeState& stroke, ToolContext& ctx);

// The steps a stroke is made of, for the other editing tools and for tests.

// The stroke colour as written to this image: the ink's pixel value (with
// the ink's alpha as the edit mode wants it on Windows XP images) and the
// ink flag (Screen or Inverse).
PixelState strokeColorOf(const Ink& ink, const ImageFormat& image, int32_t xpEditMode);
// The edit mode the tools paint in (the inks', else the image's); 0 for
// images other than Windows XP.
int32_t toolEditMode(const ToolContext& ctx);
// The target the tools write through: the context's image in its edit mode,
// recording, reading through the modifier's map, every written cell added
// to update.cells.
PixelTarget toolTarget(ToolContext& ctx, ToolUpdate& update);

// The state a pixel has after a recorded write of (value, mask) over `old`
// in this image and edit mode (32-bit writes keep the bytes the mode keeps,
// and their mask follows alpha).
PixelState writeResult(const ImageFormat& image, int32_t xpEditMode, PixelState old, uint32_t value, bool mask);

// BuildToolPoints: switches to the other point list and fills it with the
// tool's point set for (x, y): Pencil the point; Straight Line the line from
// the stroke start; Rectangle and Selection Frame the rectangle outline,
// Ellipse the ellipse outline of the box from the start (the box is kept);
// Brush the stamp, trimmed when trim != 0.
void buildToolPoints(StrokeState& stroke, const ToolContext& ctx, int32_t x, int32_t y, int32_t trim);

// PaintPoints: paints `points` in `color` (the apply-to pattern, the
// modifiers and undo recording apply). With first or final, cells whose
// pixel does not change are repainted too. Written and repainted cells go
// to update.cells; refresh sets update.imageChanged when anything changed.
void paintPoints(const StrokeState& stroke, ToolContext& ctx, const PointList& points, PixelState color, bool first,
                 bool final, bool refresh, ToolUpdate& update);

// FillShapeInterior: paints the interior of the current outline: the stroke
// colour for solid shapes, the other paint colour for filled ones.
void fillShapeInterior(const StrokeState& stroke, ToolContext& ctx, ToolUpdate& update);

// SelectColor: the pick the Color Selector makes at (x, y) with `button`.
// False outside the image.
bool selectColor(const ImageFormat& image, int32_t xpEditMode, int32_t button, int32_t x, int32_t y,
                 ColorPick& out);

// The square the Color Eraser covers around (x, y), clipped to the image
// (right and bottom exclusive); empty (left == right) when none of it is in.
CellBox eraserSquare(const ImageFormat& image, int32_t size, int32_t x, int32_t y);

}  // namespace easelry
