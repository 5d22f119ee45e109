#pragma once
// The palette window without its window: the layout of each colour format,
// which cell a client point is in, the status texts while hovering, the
// Color Blend row and the mouse state machine. Every function works on the
// records it is given and answers with decisions that the window procedure
// carries out (an ink to set with setInk, an entry to change with
// setPaletteEntry, what to capture, repaint or show).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/notice.h"
#include "editor/pixel_access.h"
#include "palette/display_order.h"
#include "base/ink.h"
#include "base/palette.h"
#include "palette/palette_ops.h"

namespace easelry {

constexpr int kStringPaletteScreen = 2116;          // "Screen"
constexpr int kStringPaletteInverse = 2117;         // "Inverse"
constexpr int kStringColorBlendCaption = 2118;      // "Color Blend"
constexpr int kStringOpacityLabel = 2134;           // "Opacity:"
constexpr int kStringCannotBlendScreen = 1326;      // "Transparent and inverse inks cannot be blended ..."
constexpr int kStringScreenWellsFixed = 1335;       // "The Screen and Inverse Screen ink wells cannot ..."

// Drag threshold: |dx| + |dy| from the press point.
constexpr int32_t kPaletteDragThreshold = 3;
constexpr int kBlendCells = 12;

struct PaletteRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const PaletteRect&) const = default;
};

// System metrics the shell measures: sizing-frame width and height, the
// small caption height, and the height of the window's small text font.
struct PaletteMetrics {
    int32_t frameX = 4;
    int32_t frameY = 4;
    int32_t smallCaption = 17;
    int32_t textHeight = 13;
};

struct PaletteLayout {
    int32_t colorFormat = 0;
    int32_t xpEditMode = 0;
    int32_t windowWidth = 0, windowHeight = 0;
    int32_t clientWidth = 0, clientHeight = 0;
    PaletteRect grid;           // hit tests count from its left and top
    int32_t cellSize = 0;       // drawn cell side (without its hit offset)
    int32_t pitch = 0;
    bool menuButtonShown = false;
    PaletteRect menuButton;     // also the button's tooltip area when shown
    bool blendArea = false;     // separator, caption, end buttons and Color Blend row drawn
    bool blendHitTested = false;  // the row and end buttons take the mouse (256 and deeper)
    PaletteRect blendRow;
    PaletteRect leftEnd, rightEnd;
    bool opacityRow = false;    // Windows XP: the row exists
    bool opacityShown = false;  // mode 0: label, percent text and slider shown
    int32_t opacityTop = 0, opacityHeight = 0;
    bool resetDisplayOrder = false;  // 256 and deeper: identity order, then the format's sort
};

// The layout for a colour format and Windows XP edit mode.
PaletteLayout paletteLayout(int32_t colorFormat, int32_t xpEditMode, const PaletteMetrics& m);

// Places of the opacity row's controls. The shell gives the width of the
// label "Opacity:" and, after sizing the slider to `sliderFirstWidth`, the
// thumb and channel widths it measured, to opacitySliderRect.
struct OpacityRowLayout {
    PaletteRect label;
    PaletteRect percentText;
    int32_t sliderFirstWidth = 0;
};
OpacityRowLayout opacityRowLayout(const PaletteLayout& layout, int32_t labelWidth, int32_t textHeight);
PaletteRect opacitySliderRect(const PaletteLayout& layout, int32_t labelWidth, int32_t thumbWidth,
                              int32_t channelWidth);

// --- Cells -------------------------------------------------------------

// The entry shown by 16-colour cell `cell` (0..15).
constexpr std::array<uint8_t, 16> kColor16CellOrder = {13, 12, 14, 10, 11, 9, 5, 4, 6, 2, 3, 1, 0, 8, 7, 15};

enum class PaletteCellKind : uint8_t {
    None,
    Entry,    // entry = palette index (position = display position for 256 and deeper)
    Screen,
    Inverse,
    Alpha,    // Windows XP alpha modes: value = alpha level = display position
    Blend,    // a Color Blend cell: value = 0..11
};

struct PaletteHit {
    bool inGrid = false;      // inside the grid rectangle (on a cell or between cells)
    bool inBlendRow = false;  // inside the Color Blend row (hit-tested layouts only)
    bool onLeftEnd = false;
    bool onRightEnd = false;
    PaletteCellKind kind = PaletteCellKind::None;
    int32_t position = -1;  // grid: display position (16 colours: cell number)
    int32_t entry = -1;     // Entry: palette index
    int32_t value = -1;     // Alpha: level; Blend: cell
    bool any() const { return inGrid || inBlendRow || onLeftEnd || onRightEnd; }
    bool operator==(const PaletteHit&) const = default;
};

// Which cell client point (x, y) is in. A point on a cell's hit area
// counts; the line between two cells belongs to neither.
PaletteHit paletteHitTest(const PaletteLayout& layout, const DisplayOrder& order, int32_t x, int32_t y);

// The drawn rectangle of the grid cell at `position` (the display position
// for 256 colours and deeper, the cell number of the smaller grids), or of
// the Screen or Inverse cell; empty when the layout has no such cell.
PaletteRect paletteCellRect(const PaletteLayout& layout, PaletteCellKind kind, int32_t position);

// The cell that shows a pixel the Color Locator found: its entry (indexed
// images), an entry of the same colour (True Color, the Windows XP colour
// modes), its alpha level (the alpha modes), or the Screen or Inverse cell
// for an ink pixel. False when no cell shows it.
bool locatedPaletteCell(const PaletteLayout& layout, const DisplayOrder& order, const ImageFormat& image,
                        PixelState located, PaletteRect& cell);

// The colour a colour cell shows (Entry and Blend), else 0.
ColorValue paletteCellColor(const PaletteLayout& layout, const PaletteState& palette, const DisplayOrder& order,
                            const std::array<ColorValue, kBlendCells>& blend, const PaletteHit& hit);

// --- Color Blend -------------------------------------------------------

// Cells 1..10 recomputed from the anchors 0 and 11.
void recomputeBlend(std::array<ColorValue, kBlendCells>& blend);

// An anchor (cell 0 or 11) takes the ink's colour and the row is
// recomputed. False with notice 1326 and nothing changed for a Screen or
// Inverse ink, or any other cell.
bool setBlendAnchor(std::array<ColorValue, kBlendCells>& blend, int anchorCell, const Ink& ink, Notices& notices);

// --- Window state and the mouse ----------------------------------------

struct PaletteWindowState {
    std::array<ColorValue, kBlendCells> blendColors{};  // all black at start and after "default.pal"
    int32_t paletteMouseState = 0;  // 0 idle, 1 button down, 3 dragging a colour
    bool dragPending = false;
    int32_t pressX = 0, pressY = 0;
    ColorValue draggedColor = 0;
    bool captured = false;
    // Status pane 2: the last text written for a cell.
    bool shownValid = false;
    ColorValue shownValue = 0;
    PaletteCellKind shownKind = PaletteCellKind::None;
    bool trackingLeave = false;
    bool menuShown = false;
};

// Whatever the window procedure needs besides the window state.
struct PaletteEnv {
    const PaletteLayout* layout = nullptr;
    const PaletteState* palette = nullptr;
    const DisplayOrder* order = nullptr;
    const InkState* inks = nullptr;
    bool colorEditorOpen = false;
    bool locatorTool = false;        // the Color Locator is the current tool
    bool rightDrawingOnCanvas = false;
    bool rgbHex = false;             // "RGB Status" preference is Hexadecimal
};

// What the shell does for a hover.
struct PaletteHoverReply {
    bool requestLeave = false;   // start leave tracking (or its poll timer)
    bool writeText = false;      // pane 2 gets `stringId` (when not 0) or `text`
    int stringId = 0;
    std::string text;
    bool restoreNormal = false;  // pane 2 gets its normal text back
};

// The status text of a cell (stringId for Screen/Inverse, else text).
// False when the hit is on no cell.
bool paletteCellStatus(const PaletteEnv& env, const PaletteWindowState& st, const PaletteHit& hit, int& stringId,
                       std::string& text);

PaletteHoverReply paletteMouseHover(PaletteWindowState& st, const PaletteEnv& env, int32_t x, int32_t y);
PaletteHoverReply paletteMouseLeave(PaletteWindowState& st);

enum class PaletteButton : uint8_t { Left, Right };

struct PaletteMouseReply {
    bool ignored = false;
    bool capture = false;
    bool releaseCapture = false;
    bool dragStarted = false;    // drop area = client rectangle, show the drag cursor

    bool stopLocateFlash = false;
    bool locate = false;         // hand locateValue to the Color Locator
    uint32_t locateValue = 0;
    bool locateScreen = false;
    bool locateInverse = false;

    bool setInk = false;         // setInk(which, choice)
    InkWhich which = InkWhich::A;
    InkChoice choice;

    bool drop = false;           // setPaletteEntry(dropEntry, dropColor, Drop) after dropNeedsConfirm
    int32_t dropEntry = -1;
    ColorValue dropColor = 0;

    bool openColorEditor = false;  // on editorEntry
    int32_t editorEntry = -1;

    bool repaintBlend = false;
    Notices notices;             // shown with their beep
};

PaletteMouseReply paletteButtonDown(PaletteWindowState& st, const PaletteEnv& env, PaletteButton button, int32_t x,
                                    int32_t y);
PaletteMouseReply paletteMouseMoveDown(PaletteWindowState& st, const PaletteEnv& env, int32_t x, int32_t y);
PaletteMouseReply paletteButtonUp(PaletteWindowState& st, const PaletteEnv& env, PaletteButton button, int32_t x,
                                  int32_t y);
PaletteMouseReply paletteDoubleClick(PaletteWindowState& st, const PaletteEnv& env, PaletteButton button,
                                     int32_t x, int32_t y);

// The capture went elsewhere (another window took it, a dialog opened)
// while a button was down: the press or drag is abandoned, nothing is
// picked or dropped.
void paletteCaptureLost(PaletteWindowState& st);

// The pixels of `image` that the Color Locator finds for a reply with
// `locate` set: the same palette index and Screen or Inverse flag on
// indexed images, the same colour or Screen/Inverse pixel on True Color
// images, and on Windows XP images the colour part in modes 1 and 3, the
// alpha in modes 2 and 4 and the whole value in mode 0 (fully transparent
// pixels counting as one).
std::vector<CellPos> paletteLocateCells(const ImageFormat& image, int32_t xpEditMode, const PaletteMouseReply& r);

// Whether a drop on entry `entry` of `rec` first asks with the
// colour-in-use alert (indexed images with pixels of that entry, alert not
// turned off); useCount is its %d.
bool dropNeedsConfirm(const ImageFormat& rec, uint32_t alertFlags, int32_t entry, int32_t& useCount);

enum class PaletteCursor : uint8_t { Arrow, Locator, Pick, Drop };
PaletteCursor paletteCursor(const PaletteWindowState& st, const PaletteEnv& env, int32_t x, int32_t y);

// --- Opacity slider ----------------------------------------------------

struct OpacityReply {
    int32_t percent = 0;     // clamped slider position
    std::string text;        // "%d%%"
    bool repaint = true;
};
// Run on every notification of the slider, whatever its code (Home and End
// included): the position the slider now holds sets the opacity.
OpacityReply opacitySliderMoved(InkState& inks, int32_t position);

// --- Placement and the palette menu -----------------------------------

struct PalettePoint {
    int32_t x = 0, y = 0;
    bool operator==(const PalettePoint&) const = default;
};

// Where the window opens: the remembered top-left corner (from settings,
// so any value) moved until at least half the window is on the screen, or
// without one the frame's top-right corner.
PalettePoint paletteStartPosition(bool haveRemembered, PalettePoint remembered, int32_t windowWidth,
                                  int32_t windowHeight, int32_t screenWidth, int32_t screenHeight,
                                  int32_t frameRight, int32_t frameTop);

// Command 1116 from the palette menu button: true when the menu is to be
// built and shown. A click that closed the menu on its own button only
// clears the flag (and the button is repainted); while the colour editor is
// open the button, like the grid, does nothing.
bool paletteMenuButtonCommand(PaletteWindowState& st, bool colorEditorOpen = false);
// After the menu closed: flagged when the pointer was over the button.
void paletteMenuClosed(PaletteWindowState& st, bool pointerOverButton);

struct PaletteMenuModel {
    bool sortEnabled = true;  // false: "&Sort" grey, without its submenu
    int32_t checkedSortCommand = 1127;  // 1127..1130 for sort orders 0..3
};
PaletteMenuModel paletteMenuModel(const PaletteLayout& layout, int32_t paletteSortOrder);

}  // namespace easelry
