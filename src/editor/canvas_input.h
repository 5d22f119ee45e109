#pragma once
// The mouse over the edit canvas: which tool action a button press, a drag
// and a release become, the feedback shown while the pointer hovers (brush
// footprint, eraser square, crosshair, line cell), the status-bar readout
// of position and colour, the right-click menu of a selection and the Set
// Hot Spot mode.
//
// The shell hands every mouse message over the frame to these calls with
// client coordinates and carries out the CanvasReply: capture or release
// the mouse, confine the pointer, repaint cells, refresh the image, set the
// status texts, start a blink, show a menu. All cells a reply names lie
// inside the image.
//
//   CanvasReply r = canvasButtonDown(input, env, button, x, y, shift);
//   r = canvasMouseMove(input, env, x, y, shift);        // every move
//   r = canvasButtonUp(input, env, button);
//   r = canvasMouseLeave(input, env);                    // the pointer left the canvas
//   r = canvasCaptureLost(input, env);                   // another window took the mouse
#include <cstdint>
#include <string>
#include <vector>

#include "editor/canvas_geometry.h"
#include "base/notice.h"
#include "editor/pixel_access.h"
#include "editor/tools.h"
#include "base/ink.h"
#include "workspace/image_format.h"

namespace easelry {

// "no pixel": no stroke and no hover feedback on the canvas.
constexpr int32_t kNoPixel = 9999;

constexpr int kStringScreenInk = 2116;   // "Screen"
constexpr int kStringInverseInk = 2117;  // "Inverse"

// Commands of the selection's right-click menu.
constexpr int kCommandCopy = 1044, kCommandPasteSpecial = 1046, kCommandRemoveSelection = 1054;
constexpr int kStringCopy = 820, kStringPasteSpecial = 822, kStringRemoveSelection = 830;
constexpr int kCommandSetHotSpot = 1123;

// What the calls work on; the shell fills it from its live records before
// each call.
struct CanvasEnv {
    ImageFormat* image = nullptr;  // the current image (null: none)
    InkState* inks = nullptr;
    ToolOptions options;           // the current tool and its settings
    PaintModifier* modifier = nullptr;
    CanvasGeometry geometry;
    bool rgbHex = false;           // the "RGB Status" preference is "Hexadecimal"
    bool moveQueued = false;       // another pointer move waits: the modifiers' finish can wait too
    bool hasSelection = false;     // a selection frame exists
    CellBox selection;             // its pixels (right and bottom exclusive)
};

// The interaction between messages. One per canvas, owned by the shell.
struct CanvasInput {
    StrokeState stroke;
    bool buttonDown = false;
    int32_t button = 0;            // 0 left, 1 right: the button that started the stroke
    int32_t tool = 0;              // the tool the stroke began with
    bool captured = false;
    bool selectionDrag = false;    // a Selection Frame or Text drag handed to the selection code
    bool shapeDrag = false;        // Straight Line, Rectangle, Ellipse or Selection Frame drag
    CellPos start{kNoPixel, kNoPixel};
    CellPos previous{kNoPixel, kNoPixel};
    CellPos shown{-1, -1};         // the pixel the status bar shows, -1: off the canvas
    bool hotSpotMode = false;
    bool tracking = false;         // leave tracking is on
    bool wrote = false;            // the stroke has written pixels
    std::vector<CellPos> hoverShown;  // cells showing hover feedback
};

// A cell shown in the shown colour of a pixel state (hover feedback, the
// rubber band), or, with `solid`, filled with one colour: on Windows XP
// images the band and the ink feedback show the ink's own colour, which the
// value the stroke will write (colour-only or alpha-only) does not.
struct CellPaint {
    CellPos cell;
    PixelState state;
    bool solid = false;
    ColorValue color = 0;
    bool operator==(const CellPaint&) const = default;
};

enum class CanvasMenu : uint8_t {
    None,
    CopyOnly,       // Text tool: "Copy"
    CopyPasteRemove // "Copy", "Paste Special...", separator, "Remove Selection"
};

// What the shell does after a call.
struct CanvasReply {
    bool ignored = false;          // nothing happened (a second button, outside the canvas)
    bool capture = false;          // capture the mouse
    bool releaseCapture = false;   // release the capture and any pointer confinement
    bool confine = false;          // confine the pointer to `confineRect` (client coordinates)
    LayoutRect confineRect;
    std::vector<CellPos> repaint;  // repaint from the image, first
    std::vector<CellPaint> show;   // then show these
    ChangedCells written;          // pixels written by the tool (canvas and preview)
    bool refreshImage = false;     // the image's pixels changed: refresh it and mark the workspace changed
    bool setPosition = false;      // status part 1
    std::string position;
    bool setColor = false;         // status part 2: colorString's text when nonzero, else colorText
    int colorString = 0;
    std::string colorText;
    bool trackLeave = false;       // start noticing when the pointer leaves the canvas
    bool stopTracking = false;
    Notices notices;
    bool beep = false;
    bool picked = false;           // the Color Selector picked `pick`
    ColorPick pick;
    bool stopBlink = false;        // stop a running blink before anything below
    bool locate = false;           // blink `blinkCells` with timer 4, 10 phases
    PixelState locatedState;       // the located colour (its palette cell blinks too)
    bool hotSpotSet = false;       // the hot spot moved: blink it with timer 6, 5 phases;
                                   // the workspace is changed
    bool hotSpotModeEnded = false; // release toolbar button 1123
    std::vector<CellPos> blinkCells;
    CanvasMenu menu = CanvasMenu::None;
    // The Selection Frame and Text: the press, moves and release go to the
    // selection code with this pixel.
    bool selectionPress = false, selectionMove = false, selectionRelease = false;
    CellPos selectionPixel;
};

// The pixel of a client point, whether or not it is over the canvas
// (rounded towards minus infinity).
CellPos canvasPixelOf(const CanvasGeometry& g, int32_t px, int32_t py);

CanvasReply canvasButtonDown(CanvasInput& in, CanvasEnv& env, int32_t button, int32_t px, int32_t py, bool shift);
CanvasReply canvasMouseMove(CanvasInput& in, CanvasEnv& env, int32_t px, int32_t py, bool shift);
CanvasReply canvasButtonUp(CanvasInput& in, CanvasEnv& env, int32_t button);
// Shift went down or up with the pointer at (px, py) during a stroke: a
// freehand stroke's axis lock starts measuring from here (nothing is
// painted); a rubber band snaps or lets go at once.
CanvasReply canvasShiftKey(CanvasInput& in, CanvasEnv& env, bool down, int32_t px, int32_t py);
// The pointer left the canvas (or the frame): hover feedback and the
// position readout go.
CanvasReply canvasMouseLeave(CanvasInput& in, CanvasEnv& env);
// The capture went to another window in the middle of a stroke: the stroke
// ends where it is (what was painted stays, a rubber band goes).
CanvasReply canvasCaptureLost(CanvasInput& in, CanvasEnv& env);
// Takes the hover feedback off the canvas (a tool change, a new image).
CanvasReply clearCanvasHover(CanvasInput& in, CanvasEnv& env);

// Set Hot Spot (command 1123): the next press on the canvas sets the hot
// spot. Pressing it again leaves the mode.
void toggleHotSpotMode(CanvasInput& in);

// Which cursor the canvas shows.
enum class CanvasCursor : uint8_t { Arrow, Tool, HotSpot, Move };  // Move: over a selection, or dragging one
CanvasCursor canvasCursor(const CanvasInput& in, const CanvasEnv& env, int32_t px, int32_t py);

// The colour readout of pixel (x, y): either a string number (Screen,
// Inverse) in `stringId`, or the text. False outside the image.
bool pixelColorText(const ImageFormat& image, int32_t xpEditMode, bool hex, int32_t x, int32_t y, int& stringId,
                    std::string& text);
// " w x h" from the stroke start to the pointer, signed and inclusive.
std::string signedDragText(CellPos start, CellPos pointer);

// The pixels of the image that hold the ink (an ink-well click with the
// Color Locator): same value and mask; on Windows XP images only the
// colour part in modes 1 and 3 and only the alpha in modes 2 and 4.
std::vector<CellPos> pixelsOfInk(const ImageFormat& image, int32_t xpEditMode, const Ink& ink);

}  // namespace easelry
