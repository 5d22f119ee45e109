// The palette window: painting, the mouse, the opacity slider and the palette menu (palette/win32, a tool window
// on the shell's services).
#include "palette/win32/palette_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/state_block.h"
#include "shell/win32/alerts.h"
#include "shell/win32/messages.h"
#include "palette/win32/palette_commands.h"
#include "shell/win32/frame_link.h"
#include "shell/win32/workspace_link.h"
#include "shell/win32/shell.h"
#include "shell/win32/tool_window.h"
#include "editor/tools.h"
#include "palette/palette_sort.h"
#include "palette/win32/color_editor_dialog.h"
#include "resources/resource.h"
#include "workspace/format_order.h"

namespace easelry {

namespace {

// Shows the palette in a tool window and turns input there into changes of inks, palette entries
// and opacity. The window procedure gathers shell state and the current layout into a PaletteEnv,
// asks the palette functions what a mouse event means, and carries out the reply they return.
// Painting, hit testing and the child controls share the one layout kept in parts(), so
// layoutPaletteWindow has to run after the format, edit mode or display order changes. The bitmaps
// and controls live from createPaletteWindow until WM_DESTROY, which resets them together.
constexpr DWORD kPaletteStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
constexpr DWORD kPaletteExStyle = WS_EX_TOOLWINDOW | WS_EX_CLIENTEDGE;
constexpr int kStringPaletteTitle = 2112;
constexpr int kWindowButton = 1073;
constexpr int kMenuButtonId = 1116;
constexpr int kSliderId = 1118;  // its tooltip is string 894
constexpr int kPercentId = 1119;
constexpr UINT_PTR kLeavePollTimer = 1;
constexpr UINT kLeavePollMs = 100;
constexpr UINT kMsgRelayKeyDown = WM_USER + 1;  // the frame's private key messages
constexpr UINT kMsgRelayKeyUp = WM_USER + 2;
constexpr COLORREF kKeyColour = RGB(255, 0, 255);
constexpr int kCursorPick = 70, kCursorDrop = 71;

// The state of the one palette window that the shell does not hold. WM_DESTROY assigns a fresh
// value to the whole struct, so each default has to mean "not created" or "not active". The
// bitmaps are owned here and freed there.
struct PaletteWindowParts {
    PaletteLayout layout;
    PaletteMetrics metrics;
    HWND slider = nullptr, percent = nullptr, menuButton = nullptr, tooltip = nullptr;
    HBITMAP menuGlyph = nullptr, screenGlyphs = nullptr, smallGlyphs = nullptr, endGlyphs = nullptr,
            checker = nullptr;
    HCURSOR pick = nullptr, drop = nullptr;
    bool pollTimer = false;
    bool buttonHot = false;
    bool menuOpen = false;
    // The button's own window procedure, saved when menuButtonProc takes its place; messages are
    // passed on to it.
    WNDPROC buttonProc = nullptr;
    int labelWidth = 0;
    uint32_t blendClearedAtRead = 0;  // defaultPaletteReads when the blend row was last cleared
    PaletteRect flashCell;            // the located colour's cell while the locator blinks
    COLORREF flashColor = 0;
    bool flashShown = false;          // a tick has filled the cell
};

// A single static instance, which works because createPaletteWindow returns the existing window
// instead of making a second one.
PaletteWindowParts& parts() {
    static PaletteWindowParts p;
    return p;
}

// The blinking cell, filled with the blink's colour of the last tick.
void drawFlash(HDC dc) {
    PaletteWindowParts& p = parts();
    // A cell whose right edge is not beyond its left stands for "nothing located"; endPaletteFlash
    // sets that state.
    if (!p.flashShown || p.flashCell.right <= p.flashCell.left) return;
    RECT r{p.flashCell.left, p.flashCell.top, p.flashCell.right, p.flashCell.bottom};
    HBRUSH brush = CreateSolidBrush(p.flashColor);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Callers must not delete the result: it is either the shell's font or a stock object.
HFONT smallFont() {
    Shell& s = shell();
    return s.interfaceFont ? s.interfaceFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Takes the measures that paletteLayout needs. As a side effect it stores the width of the opacity
// label in parts(), so it has to run before the opacity row is placed or painted. The text is
// measured in the font that later draws it, otherwise label and slider would not fit together.
PaletteMetrics measureMetrics() {
    PaletteMetrics m;
    m.frameX = GetSystemMetrics(SM_CXFRAME);
    m.frameY = GetSystemMetrics(SM_CYFRAME);
    m.smallCaption = GetSystemMetrics(SM_CYSMCAPTION);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, smallFont());
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    m.textHeight = tm.tmHeight;
    SIZE size{};
    const std::string label = loadText(kStringOpacityLabel);
    GetTextExtentPoint32A(dc, label.c_str(), static_cast<int>(label.size()), &size);
    parts().labelWidth = size.cx;
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return m;
}

// Without an image the window behaves as for a 256-colour one, so there is still a layout to show.
int32_t currentFormat() {
    const ImageFormat* f = shell().workspace.current();
    return f ? f->colorFormat : Color256;
}

// The edit mode counts only for the WindowsXP format; 0 is returned for other formats and when no
// image is open.
int32_t currentEditMode() {
    const ImageFormat* f = shell().workspace.current();
    return f && f->colorFormat == WindowsXP ? f->xpEditMode : 0;
}

// In these two modes the big grid shows 256 alpha levels instead of the palette's colours.
bool alphaModeLayout(const PaletteLayout& l) {
    return l.colorFormat == WindowsXP && (l.xpEditMode == kXpViewBlendedEditAlpha || l.xpEditMode == kXpViewAlphaEditAlpha);
}

// The formats drawn with the 256-cell grid; paintPalette gives the others the small grid.
bool deepLayout(const PaletteLayout& l) {
    return l.colorFormat == Color256 || l.colorFormat == TrueColor || l.colorFormat == WindowsXP;
}

// The window is sized so that its client area is the layout's, whatever
// the frame metrics of the system.
SIZE windowSizeFor(const PaletteLayout& l) {
    RECT r{0, 0, l.clientWidth, l.clientHeight};
    AdjustWindowRectEx(&r, kPaletteStyle, FALSE, kPaletteExStyle);
    return {r.right - r.left, r.bottom - r.top};
}

// Collects what the palette functions need to interpret a mouse event. The layout, palette, order
// and inks are pointers to live state while the flags are values of the moment, so an env is built
// for each event and not kept.
PaletteEnv currentEnv() {
    Shell& s = shell();
    PaletteWindowParts& p = parts();
    PaletteEnv env;
    env.layout = &p.layout;
    env.palette = &s.palette;
    env.order = &s.displayOrder;
    env.inks = &s.inks;
    env.colorEditorOpen = s.colorEditor.open;
    env.locatorTool = s.tools.currentTool == kToolColorLocator;
    env.rightDrawingOnCanvas = rightButtonStrokeOnCanvas();
    env.rgbHex = (s.settings.state.preferenceBits & kPrefRgbHex) != 0;
    return env;
}

void refreshWindowButton() {
    Shell& s = shell();
    if (!s.frame) return;
    if (HWND b = GetDlgItem(s.frame, kWindowButton)) InvalidateRect(b, nullptr, FALSE);
}

// Returns null when the resource does not load; the drawing functions test for that and leave the
// picture out.
HBITMAP loadBitmap(int id) {
    return static_cast<HBITMAP>(LoadImageA(shell().instance, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0));
}

// --- Painting ------------------------------------------------------------

COLORREF toColorRef(ColorValue c) { return static_cast<COLORREF>(c & 0xFFFFFF); }

void fillRect(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    RECT r{left, top, right, bottom};
    // An opaque ExtTextOutA without text fills the rectangle with the background colour, so no
    // brush has to be created for each cell. The DC keeps the changed background colour
    // afterwards.
    SetBkColor(dc, colour);
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// A cell: the two-pixel sunken border around a filled inside.
void drawCell(HDC dc, int x, int y, int w, int h, COLORREF fill) {
    RECT r{x, y, x + w, y + h};
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
    // The border takes two pixels on each side. A 13-pixel cell is left with 13 - 4 = 9 pixels
    // inside, the size of the checker and of the small glyphs.
    fillRect(dc, x + 2, y + 2, x + w - 2, y + h - 2, fill);
}

void drawGlyph(HDC dc, HBITMAP strip, int index, int size, int x, int y) {
    if (!strip) return;
    HDC src = CreateCompatibleDC(dc);
    if (!src) return;
    HGDIOBJ old = SelectObject(src, strip);
    // The strip holds square pictures side by side, so picture 1 of size 13 starts at source x 13.
    // Pixels in the key colour are not copied.
    transparentCopy(dc, x, y, size, size, src, index * size, 0, kKeyColour);
    SelectObject(src, old);
    DeleteDC(src);
}

// The transparency cue: the checker blended into a cell's inside with
// `alpha` (255: copied as it is).
void drawChecker(HDC dc, int x, int y, int alpha) {
    Shell& s = shell();
    PaletteWindowParts& p = parts();
    // The alpha blending entry point may be absent. The cue is then dropped altogether, even at
    // 255 where a plain copy would do, so cells do not show it at some levels only.
    if (!p.checker || !s.entry.alphaBlend || alpha <= 0) return;
    HDC src = CreateCompatibleDC(dc);
    if (!src) return;
    HGDIOBJ old = SelectObject(src, p.checker);
    if (alpha >= 255) {
        BitBlt(dc, x, y, 9, 9, src, 0, 0, SRCCOPY);
    } else {
        // One constant alpha applies to the whole checker; the last 0 says that its pixels carry
        // no alpha of their own.
        BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), 0};
        s.entry.alphaBlend(dc, x, y, 9, 9, src, 0, 0, 9, 9, blend);
    }
    SelectObject(src, old);
    DeleteDC(src);
}

void drawScreenInverseCell(HDC dc, int x, int y, int w, int h, bool screen, bool small) {
    PaletteWindowParts& p = parts();
    drawCell(dc, x, y, w, h, screen ? RGB(255, 255, 255) : RGB(0, 0, 0));
    const int size = small ? 9 : 13;
    // Small glyphs fill the inside of a 13-pixel cell exactly, at offset 2. Large ones are
    // centred: in a 26 by 17 cell the 13-pixel glyph starts at x + 6, y + 2.
    const int gx = small ? x + 2 : x + (w - size) / 2, gy = small ? y + 2 : y + (h - size) / 2;
    drawGlyph(dc, small ? p.smallGlyphs : p.screenGlyphs, screen ? 0 : 1, size, gx, gy);
}

void paintSmallGrid(HDC dc, const PaletteLayout& l) {
    const Shell& s = shell();
    const int gx = l.grid.left, gy = l.grid.top;
    if (l.colorFormat == Monochrome) {
        for (int i = 0; i < 4; ++i) {
            // Four cells in one row, 27 pixels apart: the two palette entries, then screen, then
            // inverse.
            const int x = gx + 27 * i;
            if (i < 2) drawCell(dc, x, gy, 26, 17, toColorRef(s.palette.currentPalette[size_t(i)]));
            else drawScreenInverseCell(dc, x, gy, 26, 17, i == 2, false);
        }
        return;
    }
    for (int cell = 0; cell < 18; ++cell) {
        // Six cells to a row, 18 pixels apart. Cell 16, the screen cell, falls in column 4 of row
        // 2, at gx + 72, gy + 36, and the inverse cell follows it.
        const int x = gx + 18 * (cell % 6), y = gy + 18 * (cell / 6);
        // A cell number is not a palette index here: kColor16CellOrder tells which entry each of
        // the sixteen cells shows.
        if (cell < 16)
            drawCell(dc, x, y, 17, 17, toColorRef(s.palette.currentPalette[kColor16CellOrder[size_t(cell)]]));
        else
            drawScreenInverseCell(dc, x, y, 17, 17, cell == 16, false);
    }
}

// The drawn corner of the cell at display position p of the big grid.
POINT bigCellCorner(const PaletteLayout& l, int p) {
    int column, row;
    // The first two rows hold ten cells and the later ones twelve, which leaves two free places at
    // the right of rows 0 and 1. Position 19 is column 9 of row 1, position 20 is column 0 of row
    // 2, and position 255 is column 7 of row 21, since 235 = 19 * 12 + 7.
    if (p < 20) {
        column = p % 10;
        row = p / 10;
    } else {
        column = (p - 20) % 12;
        row = 2 + (p - 20) / 12;
    }
    return {l.grid.left + 14 * column, l.grid.top + 14 * row};
}

void paintBigGrid(HDC dc, const PaletteLayout& l) {
    const Shell& s = shell();
    const bool xp = l.colorFormat == WindowsXP;
    const bool alpha = alphaModeLayout(l);
    // Clamped so that 255 - opacity below stays a valid blend strength.
    const int32_t opacity = std::clamp(s.inks.opacity, int32_t(0), int32_t(255));
    for (int p = 0; p < 256; ++p) {
        const POINT c = bigCellCorner(l, p);
        if (alpha) {
            // Each step takes one off all three channels: position 0 is white, position 64 is
            // 0xBFBFBF and position 255 is black.
            const COLORREF grey = p == 0 ? RGB(255, 255, 255) : toColorRef(0xFFFFFFu - uint32_t(p) * 0x010101u);
            drawCell(dc, c.x, c.y, 13, 13, grey);
            // The position doubles as the alpha level. At 0 the checker covers the cell
            // completely, and at 255 it is not drawn.
            drawChecker(dc, c.x + 2, c.y + 2, 255 - p);
            // The screen glyph goes on last, as the full-strength checker at position 0 would
            // cover it.
            if (p == 0) drawGlyph(dc, parts().smallGlyphs, 0, 9, c.x + 2, c.y + 2);
            continue;
        }
        // Cells follow the display order, which sorting changes, and not the order of the palette
        // entries.
        drawCell(dc, c.x, c.y, 13, 13, toColorRef(s.displayOrder.displayColors[size_t(p)]));
        // The cue grows as opacity falls: none at 255, the plain checker at 0.
        if (xp && l.xpEditMode == kXpViewBlendedEditAll) drawChecker(dc, c.x + 2, c.y + 2, 255 - opacity);
    }
    if (!xp) {
        // Offsets 140 and 154 are columns 10 and 11 of the 14-pixel grid, the two free places at
        // the end of row 1. The WindowsXP format draws no such cells.
        drawScreenInverseCell(dc, l.grid.left + 140, l.grid.top + 14, 13, 13, true, true);
        drawScreenInverseCell(dc, l.grid.left + 154, l.grid.top + 14, 13, 13, false, true);
    }
}

void paintBlendArea(HDC dc, const PaletteLayout& l) {
    const Shell& s = shell();
    PaletteWindowParts& p = parts();
    const int cap = p.metrics.smallCaption;
    // The fixed width of 168 equals the grid's twelve columns of 14 pixels.
    RECT line{0, 310, 168, 312};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    HGDIOBJ oldFont = SelectObject(dc, smallFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    const std::string caption = loadText(kStringColorBlendCaption);
    RECT text{0, 314, 168, 314 + cap};
    DrawTextA(dc, caption.c_str(), -1, &text, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    drawGlyph(dc, p.endGlyphs, 0, 15, l.leftEnd.left, l.leftEnd.top);
    drawGlyph(dc, p.endGlyphs, 1, 15, l.rightEnd.left, l.rightEnd.top);
    const bool cue = l.colorFormat == WindowsXP && l.xpEditMode == kXpViewBlendedEditAll;
    const int32_t opacity = std::clamp(s.inks.opacity, int32_t(0), int32_t(255));
    for (int i = 0; i < kBlendCells; ++i) {
        // The blend cells keep the grid's 14-pixel step and start below the caption, whose height
        // is the system's small caption height.
        const int x = 14 * i, y = 314 + cap;
        drawCell(dc, x, y, 13, 13, toColorRef(s.paletteWindowState.blendColors[size_t(i)]));
        if (cue) drawChecker(dc, x + 2, y + 2, 255 - opacity);
    }
}

void paintOpacityRow(HDC dc, const PaletteLayout& l) {
    PaletteWindowParts& p = parts();
    RECT line{0, l.opacityTop, l.clientWidth, l.opacityTop + 2};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    // The dividing line is drawn whenever the layout has the row; the label appears only when the
    // slider does.
    if (!l.opacityShown) return;
    // Worked out from the same measures as in placeOpacityControls, so that the painted label and
    // the real controls line up.
    const OpacityRowLayout row = opacityRowLayout(l, p.labelWidth, p.metrics.textHeight);
    HGDIOBJ oldFont = SelectObject(dc, smallFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    const std::string label = loadText(kStringOpacityLabel);
    RECT r{row.label.left, row.label.top, row.label.right + 2, row.label.bottom};
    DrawTextA(dc, label.c_str(), -1, &r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
}

void paintPalette(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    // Everything is drawn into a memory bitmap and copied over in one step. As WM_ERASEBKGND
    // erases nothing, the bitmap has to cover the whole client area, beginning with the background
    // fill.
    HDC memory = CreateCompatibleDC(dc);
    // An empty client area still asks for at least one pixel each way.
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(dc, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1))
                            : nullptr;
    if (!bitmap) {
        if (memory) DeleteDC(memory);
        // EndPaint is needed on this path too, to match BeginPaint.
        EndPaint(window, &ps);
        return;
    }
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    FillRect(memory, &client, GetSysColorBrush(COLOR_BTNFACE));
    const PaletteLayout& l = parts().layout;
    if (deepLayout(l)) {
        paintBigGrid(memory, l);
        if (l.blendArea) paintBlendArea(memory, l);
        if (l.opacityRow) paintOpacityRow(memory, l);
    } else {
        paintSmallGrid(memory, l);
    }
    // Drawn after the cells, so a repaint in the middle of a blink keeps the located cell filled.
    drawFlash(memory);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    // The bitmap has to leave the DC before it can be deleted.
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(window, &ps);
}

// --- The palette menu button ---------------------------------------------

void drawMenuButton(const DRAWITEMSTRUCT& d) {
    PaletteWindowParts& p = parts();
    const RECT r = d.rcItem;
    // While the menu is up the mouse button may already be released, so menuOpen keeps the pressed
    // look.
    const bool pressed = (d.itemState & ODS_SELECTED) != 0 || p.menuOpen;
    HDC dc = d.hDC;
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    int shift = 0;
    if (pressed) {
        // A dotted background, as a pressed flat button shows.
        static const WORD dots[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
        HBITMAP pattern = CreateBitmap(8, 8, 1, 1, dots);
        HBRUSH brush = pattern ? CreatePatternBrush(pattern) : nullptr;
        if (brush) {
            // A brush made from a one-bit pattern takes its two colours from the DC's text and
            // background colours. They are set before the fill and put back after it.
            COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_BTNFACE));
            COLORREF oldBk = SetBkColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
            RECT inside{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
            FillRect(dc, &inside, brush);
            SetTextColor(dc, oldText);
            SetBkColor(dc, oldBk);
            DeleteObject(brush);
        }
        // The brush does not take over the bitmap, so both are deleted.
        if (pattern) DeleteObject(pattern);
        RECT edge = r;
        DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
        shift = 1;
    } else if (p.buttonHot) {
        RECT edge = r;
        DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
    }
    // Centres the 12-pixel glyph: a button of 26 by 13 gives an offset of 7 and 0. Pressed, it
    // moves one pixel right and down.
    const int x = r.left + (r.right - r.left - 12) / 2 + shift, y = r.top + (r.bottom - r.top - 12) / 2 + shift;
    if (p.menuGlyph) {
        HDC src = CreateCompatibleDC(dc);
        if (src) {
            HGDIOBJ old = SelectObject(src, p.menuGlyph);
            transparentCopy(dc, x, y, 12, 12, src, 0, 0, kKeyColour);
            SelectObject(src, old);
            DeleteDC(src);
        }
    }
}

// Adds the hover look and the forwarding of keys to the owner-drawn button. Apart from keys sent
// to the parent, each message still reaches the button's own procedure.
LRESULT CALLBACK menuButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
    PaletteWindowParts& p = parts();
    switch (message) {
        case WM_MOUSEMOVE:
            // A leave request is used up by one WM_MOUSELEAVE, so it is made again at each entry,
            // when buttonHot turns true. Further moves inside the button cause no repaint.
            if (!p.buttonHot) {
                p.buttonHot = true;
                InvalidateRect(button, nullptr, FALSE);
                if (shell().entry.trackMouseEvent) {
                    TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, button, 0};
                    shell().entry.trackMouseEvent(&t);
                }
            }
            break;
        case WM_MOUSELEAVE:
            p.buttonHot = false;
            InvalidateRect(button, nullptr, FALSE);
            break;
        case WM_KEYDOWN:
        case WM_KEYUP:
            // The button keeps the focus after a click: its keys are the
            // palette window's, passed on to the frame.
            if (HWND owner = GetParent(button)) return SendMessageA(owner, message, wParam, lParam);
            break;
        default:
            break;
    }
    return CallWindowProcA(p.buttonProc, button, message, wParam, lParam);
}

// Locating a colour marks it in the palette and on the canvas, and the two marks have to end
// together.
void stopLocateFlash() {
    endPaletteFlash();
    stopCanvasBlink();
}

std::string menuText(int id) {
    std::string text = loadText(id);
    // The palette menu's items have no shortcut of their own.
    const size_t tab = text.find('\t');
    if (tab != std::string::npos) text.erase(tab);
    return text;
}

void showPaletteMenu(HWND window) {
    Shell& s = shell();
    PaletteWindowParts& p = parts();
    PaletteWindowState& st = s.paletteWindowState;
    // Decides from the window state, the same that paletteMenuClosed updates below, whether this
    // click opens a menu. If not, the button is only redrawn.
    if (!paletteMenuButtonCommand(st, s.colorEditor.open)) {
        if (p.menuButton) InvalidateRect(p.menuButton, nullptr, FALSE);
        return;
    }
    stopLocateFlash();
    const ImageFormat* f = s.workspace.current();
    const PaletteMenuModel model = paletteMenuModel(p.layout, f ? f->paletteSortOrder : 0);
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    if (model.sortEnabled) {
        HMENU sort = CreatePopupMenu();
        for (int i = 0; i < 4; ++i) {
            // The command and the text both follow the sort order. Order 2 is command 1129 with
            // string 46, and onCommand gets the 2 back by subtracting 1127.
            const UINT command = static_cast<UINT>(1127 + i);
            const UINT check = static_cast<int>(command) == model.checkedSortCommand ? MF_CHECKED : MF_UNCHECKED;
            AppendMenuA(sort, MF_STRING | check, command, loadText(44 + i).c_str());
        }
        // Once attached, the submenu belongs to its parent, so the one DestroyMenu below frees
        // both.
        AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sort), loadText(43).c_str());
    } else {
        AppendMenuA(menu, MF_STRING | MF_GRAYED | MF_DISABLED, 0, loadText(43).c_str());
    }
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, 1132, menuText(1307).c_str());
    AppendMenuA(menu, MF_STRING, 1133, menuText(1309).c_str());
    RECT r{};
    if (p.menuButton) GetWindowRect(p.menuButton, &r);
    p.menuOpen = true;
    if (p.menuButton) InvalidateRect(p.menuButton, nullptr, FALSE);
    // With TPM_RETURNCMD the choice comes back as the result instead of as a message, and 0 means
    // that nothing was chosen. The button can thus be restored before the command runs.
    const UINT command = static_cast<UINT>(TrackPopupMenu(
        menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, r.left, r.bottom, 0, window, nullptr));
    DestroyMenu(menu);
    p.menuOpen = false;
    // Only a click on the button itself closes the menu there; that click
    // then reaches the button and must not open the menu again.
    POINT at;
    GetCursorPos(&at);
    const bool buttonHeld = (GetAsyncKeyState(VK_LBUTTON) & 0x8000) || (GetAsyncKeyState(VK_RBUTTON) & 0x8000);
    // Without a menu button r stays empty, and no point lies inside it.
    paletteMenuClosed(st, command == 0 && buttonHeld && PtInRect(&r, at));
    if (p.menuButton) InvalidateRect(p.menuButton, nullptr, FALSE);
    // Sent last because it runs the command to its end, file dialogs included; by now the menu is
    // destroyed and its state settled.
    if (command) SendMessageA(window, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

// --- The opacity row ---------------------------------------------------

void placeOpacityControls() {
    PaletteWindowParts& p = parts();
    const PaletteLayout& l = p.layout;
    const int show = l.opacityShown ? SW_SHOWNA : SW_HIDE;
    // The row needs both controls; if either could not be created, nothing is placed or shown.
    if (!p.slider || !p.percent) return;
    if (l.opacityShown) {
        const OpacityRowLayout row = opacityRowLayout(l, p.labelWidth, p.metrics.textHeight);
        const int top = l.opacityTop + (l.opacityHeight - 20) / 2;
        // This first placement gives the trackbar a size from which it works out its thumb and
        // channel. Those measures then decide the final rectangle, so the order of the two
        // placements matters.
        SetWindowPos(p.slider, nullptr, 0, top, row.sliderFirstWidth, 20, SWP_NOZORDER | SWP_NOACTIVATE);
        RECT thumb{}, channel{};
        SendMessageA(p.slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        SendMessageA(p.slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
        const PaletteRect s =
            opacitySliderRect(l, p.labelWidth, thumb.right - thumb.left, channel.right - channel.left);
        SetWindowPos(p.slider, nullptr, s.left, s.top, s.right - s.left, s.bottom - s.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(p.percent, nullptr, row.percentText.left, row.percentText.top,
                     row.percentText.right - row.percentText.left, row.percentText.bottom - row.percentText.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(p.slider, show);
    ShowWindow(p.percent, show);
}

void onOpacityScroll(HWND window) {
    PaletteWindowParts& p = parts();
    if (!p.slider) return;
    // The position is a percentage, as the range is set to 0 to 100. opacitySliderMoved applies it
    // to the inks and returns the text for the percent field.
    const int position = static_cast<int>(SendMessageA(p.slider, TBM_GETPOS, 0, 0));
    const OpacityReply r = opacitySliderMoved(shell().inks, position);
    if (p.percent) SetWindowTextA(p.percent, r.text.c_str());
    if (r.repaint) InvalidateRect(window, nullptr, FALSE);
}

// Runs from WM_CREATE, before there is a valid size for the slider row. The children are therefore
// made hidden and with makeshift sizes; layoutPaletteWindow later places the slider and percent
// field and shows what the layout asks for.
void createChildren(HWND window) {
    Shell& s = shell();
    PaletteWindowParts& p = parts();
    p.menuButton = CreateWindowExA(0, "BUTTON", "", WS_CHILD | BS_OWNERDRAW, 140, 0, 26, 13, window,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMenuButtonId)), s.instance, nullptr);
    // The old procedure is kept in parts(), because menuButtonProc hands its messages on to it.
    if (p.menuButton)
        p.buttonProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(p.menuButton, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(menuButtonProc)));
    p.slider = CreateWindowExA(0, TRACKBAR_CLASSA, "",
                               WS_CHILD | WS_TABSTOP | TBS_HORZ | TBS_BOTTOM | TBS_FIXEDLENGTH | TBS_TOOLTIPS, 0, 0,
                               100, 20, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSliderId)), s.instance,
                               nullptr);
    if (p.slider) {
        SendMessageA(p.slider, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
        SendMessageA(p.slider, TBM_SETPAGESIZE, 0, 1);
        // The thumb length is only honoured because the control has TBS_FIXEDLENGTH.
        SendMessageA(p.slider, TBM_SETTHUMBLENGTH, 8, 0);
        for (int tick : {25, 50, 75}) SendMessageA(p.slider, TBM_SETTIC, 0, tick);
        SendMessageA(p.slider, TBM_SETTIPSIDE, TBTS_TOP, 0);
        // Matches the "100%" that the percent field starts with.
        SendMessageA(p.slider, TBM_SETPOS, TRUE, 100);
    }
    p.percent = CreateWindowExA(0, "STATIC", "100%", WS_CHILD | SS_CENTER | SS_NOPREFIX, 0, 0, 10, 10, window,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPercentId)), s.instance, nullptr);
    if (p.percent) SendMessageA(p.percent, WM_SETFONT, reinterpret_cast<WPARAM>(smallFont()), FALSE);
    // The tooltips of the menu button and the slider: their notifications
    // go to the frame, which gives texts by control number.
    p.tooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, s.instance, nullptr);
    if (p.tooltip) {
        for (HWND tool : {p.menuButton, p.slider}) {
            if (!tool) continue;
            TOOLINFOA info{};
            info.cbSize = sizeof info;
            // The tool is named by its window handle, and the tooltip watches the control's mouse
            // messages itself, so nothing has to be relayed to it.
            info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            info.hwnd = s.frame ? s.frame : window;
            info.uId = reinterpret_cast<UINT_PTR>(tool);
            info.lpszText = LPSTR_TEXTCALLBACKA;
            SendMessageA(p.tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
        }
    }
}

// --- The mouse -----------------------------------------------------------

void startLeaveTracking(HWND window) {
    Shell& s = shell();
    if (s.entry.trackMouseEvent) {
        TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, window, 0};
        // A failed request falls through to the timer, just as a missing entry point does.
        if (s.entry.trackMouseEvent(&t)) return;
    }
    // Without leave notifications a timer looks where the pointer went.
    SetTimer(window, kLeavePollTimer, kLeavePollMs, nullptr);
    // Remembered so that WM_DESTROY knows there is a timer to stop.
    parts().pollTimer = true;
}

void applyHover(const PaletteHoverReply& r, HWND window) {
    if (r.requestLeave) startLeaveTracking(window);
    // A string number takes precedence over ready-made text. The texts go to status field 2, which
    // restoreNormal empties again.
    if (r.writeText) setStatusText(2, r.stringId ? loadText(r.stringId) : r.text);
    if (r.restoreNormal) setStatusText(2, std::string());
}

HCURSOR cursorFor(PaletteCursor c) {
    Shell& s = shell();
    PaletteWindowParts& p = parts();
    switch (c) {
        // A cursor that did not load falls back to the shell's arrow.
        case PaletteCursor::Locator: return s.cursors.colorLocator ? s.cursors.colorLocator : s.cursors.arrow;
        case PaletteCursor::Pick: return p.pick ? p.pick : s.cursors.arrow;
        case PaletteCursor::Drop: return p.drop ? p.drop : s.cursors.arrow;
        case PaletteCursor::Arrow: break;
    }
    return s.cursors.arrow ? s.cursors.arrow : LoadCursorA(nullptr, IDC_ARROW);
}

void showCursorAt(int x, int y) {
    const PaletteEnv env = currentEnv();
    SetCursor(cursorFor(paletteCursor(shell().paletteWindowState, env, x, y)));
}

void locate(const PaletteMouseReply& r) {
    Shell& s = shell();
    const ImageFormat* image = s.workspace.current();
    // No open image counts as nothing found: the user hears a beep and no blinking starts.
    const std::vector<CellPos> cells = image ? paletteLocateCells(*image, s.inks.xpEditMode, r) : std::vector<CellPos>{};
    if (cells.empty() || !s.frame) {
        MessageBeep(MB_OK);
        return;
    }
    std::vector<BlinkCell> blink;
    blink.reserve(cells.size());
    for (const CellPos& c : cells) blink.push_back({c.x, c.y});
    startCanvasBlink(std::move(blink), kLocatorBlinkTimer, 10, kLocatorBlinkPeriodMs);
    // Only marks the cell in the palette; it is first filled when paletteFlashTick supplies a
    // colour.
    startPaletteFlash(PixelState{r.locateValue, r.locateScreen || r.locateInverse});
}

// Gives one palette entry a dropped colour. If the entry is in use, the user may be asked first,
// with the count of uses from dropNeedsConfirm in the question. The update returned by
// setPaletteEntry then tells which views to bring up to date.
void dropColour(HWND window, int32_t entry, ColorValue colour) {
    Shell& s = shell();
    ImageFormat* image = s.workspace.current();
    if (!image) return;
    int32_t used = 0;
    if (dropNeedsConfirm(*image, s.inks.alertFlags, entry, used)) {
        const std::string format = loadText(kStringColorInUse);
        // The 32 spare bytes leave room for the number, which takes at most 11 characters with its
        // sign.
        std::vector<char> text(format.size() + 32);
        std::snprintf(text.data(), text.size(), format.c_str(), static_cast<int>(used));
        if (showAlert(window, text.data(), kAlertEditUsedColor, true, MB_ICONQUESTION) == IDCANCEL) return;
        image = s.workspace.current();  // the alert's message loop may have run anything
        if (!image) return;
    }
    Notices notices;
    const PaletteUpdate u = setPaletteEntry(*image, s.palette, s.inks, entry, colour, EntryEditSource::Drop, notices);
    // The layout comes first, as it restores the display order that the following repaint shows.
    // Notices wait until the state and the views are settled.
    if (u.displayOrderReset) layoutPaletteWindow();
    if (u.changed || u.imageChanged) refreshPalette(u.imageChanged);
    if (u.inksChanged) invalidateWells();
    showNotices(window, notices);
}

// Carries out a reply from the palette functions. The order matters: capture is settled first, an
// old flash ends before a new one starts, and steps that can open a window come late.
void applyMouse(HWND window, const PaletteMouseReply& r) {
    Shell& s = shell();
    if (r.ignored) return;
    if (r.capture) SetCapture(window);
    // Capture is released only if this window still holds it, so that another window's capture is
    // left alone.
    if (r.releaseCapture && GetCapture() == window) ReleaseCapture();
    if (r.stopLocateFlash) stopLocateFlash();
    if (r.locate) locate(r);
    if (r.setInk) {
        if (ImageFormat* image = s.workspace.current()) {
            Notices notices;
            // A true result means that the wells and this window have to be redrawn; notices are
            // shown either way.
            if (setInk(*image, s.palette, s.inks, r.which, r.choice, notices)) {
                invalidateWells();
                InvalidateRect(window, nullptr, FALSE);
            }
            showNotices(window, notices);
        }
    }
    if (r.repaintBlend) InvalidateRect(window, nullptr, FALSE);
    // A drop collects its own notices in dropColour, so the reply's notices are shown only when
    // there is no drop.
    if (r.drop) dropColour(window, r.dropEntry, r.dropColor);
    else if (!r.notices.empty()) showNotices(window, r.notices);
    // The editor comes last because the call returns only when it closes.
    if (r.openColorEditor) openColorEditorDialog(r.which);
}

void onButtonDown(HWND window, PaletteButton button, LPARAM lParam) {
    PaletteWindowState& st = shell().paletteWindowState;
    applyMouse(window, paletteButtonDown(st, currentEnv(), button, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
}

void onButtonUp(HWND window, PaletteButton button, LPARAM lParam) {
    PaletteWindowState& st = shell().paletteWindowState;
    // The signed macros matter while the mouse is captured: five pixels left of the window x is
    // -5, which LOWORD would turn into 65531.
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    applyMouse(window, paletteButtonUp(st, currentEnv(), button, x, y));
    // The release may have ended a drag, so the cursor is chosen again from the new state.
    showCursorAt(x, y);
}

void onMouseMove(HWND window, LPARAM lParam) {
    PaletteWindowState& st = shell().paletteWindowState;
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    const PaletteEnv env = currentEnv();
    applyHover(paletteMouseHover(st, env, x, y), window);
    // The drag step runs only while paletteMouseState is not zero, after the hover text has been
    // updated for the same point.
    if (st.paletteMouseState != 0) paletteMouseMoveDown(st, env, x, y);
    // The captured pointer gets no WM_SETCURSOR: the cursor follows here.
    if (st.captured) showCursorAt(x, y);
}

void onLeavePoll(HWND window) {
    POINT at;
    GetCursorPos(&at);
    HWND under = WindowFromPoint(at);
    // Being over one of the child controls still counts as being in the window.
    if (under == window || (under && IsChild(window, under))) return;
    KillTimer(window, kLeavePollTimer);
    parts().pollTimer = false;
    // Posts the message that real leave tracking would send, so both ways end in the same handler.
    // The timer is stopped first and starts again only when a hover asks for it.
    PostMessageA(window, WM_MOUSELEAVE, 0, 0);
}

void onCommand(HWND window, int id) {
    Shell& s = shell();
    switch (id) {
        case kMenuButtonId: showPaletteMenu(window); break;
        case 1127: case 1128: case 1129: case 1130:
            // The four commands 1127 to 1130 become sort orders 0 to 3. The window is redrawn only
            // if sortPalette reports true.
            if (sortPalette(s.workspace.current(), s.palette, s.displayOrder, id - 1127))
                InvalidateRect(window, nullptr, FALSE);
            break;
        case 1132: openPaletteCommand(); break;
        case 1133: savePaletteCommand(); break;
        default: break;
    }
}

}  // namespace

LRESULT CALLBACK PXWPaletteWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Shell& s = shell();
    switch (message) {
        case WM_CREATE:
            // Set here already, because CreateWindowExA has not yet returned to
            // createPaletteWindow.
            s.paletteWindow = window;
            createChildren(window);
            return 0;
        case WM_DESTROY: {
            PaletteWindowParts& p = parts();
            if (p.pollTimer) KillTimer(window, kLeavePollTimer);
            if (p.tooltip) DestroyWindow(p.tooltip);
            for (HBITMAP b : {p.menuGlyph, p.screenGlyphs, p.smallGlyphs, p.endGlyphs, p.checker})
                if (b) DeleteObject(b);
            // Resetting everything drops the freed handles, so a window created later starts clean
            // and loads its own bitmaps.
            p = PaletteWindowParts{};
            if (s.paletteWindow == window) s.paletteWindow = nullptr;
            return 0;
        }
        case WM_MOVE:
            rememberToolWindowPlace(window, s.settings.state.paletteLeft, s.settings.state.paletteTop);
            return 0;
        case WM_CLOSE:
            // Closing goes through closeToolWindow, which gets the stored hidden flag; the frame's
            // button is redrawn if it reports true.
            if (closeToolWindow(window, s.settings.state.paletteHidden)) refreshWindowButton();
            return 0;
        case WM_NCACTIVATE:
            return toolWindowNcActivate(window, wParam, lParam);
        case WM_ERASEBKGND:
            return 1;  // the paint covers the whole client area
        case WM_PAINT:
            paintPalette(window);
            return 0;
        case WM_SETCURSOR:
            // Handled only over this window's own client area, not over a child, and only while
            // the thread has the focus. Other cases get the default cursor handling.
            if (LOWORD(lParam) == HTCLIENT && reinterpret_cast<HWND>(wParam) == window && GetFocus()) {
                POINT at;
                // This message carries no coordinates, so the pointer is asked for its position.
                GetCursorPos(&at);
                ScreenToClient(window, &at);
                showCursorAt(at.x, at.y);
                return TRUE;
            }
            break;
        case WM_MOUSEMOVE: onMouseMove(window, lParam); return 0;
        case WM_MOUSELEAVE: applyHover(paletteMouseLeave(s.paletteWindowState), window); return 0;
        case WM_TIMER:
            if (wParam == kLeavePollTimer) onLeavePoll(window);
            return 0;
        case WM_LBUTTONDOWN: onButtonDown(window, PaletteButton::Left, lParam); return 0;
        case WM_RBUTTONDOWN: onButtonDown(window, PaletteButton::Right, lParam); return 0;
        case WM_LBUTTONUP: onButtonUp(window, PaletteButton::Left, lParam); return 0;
        case WM_RBUTTONUP: onButtonUp(window, PaletteButton::Right, lParam); return 0;
        case WM_LBUTTONDBLCLK:
        // Windows sends this in place of the second button-down message, so the second press
        // reaches paletteDoubleClick and not onButtonDown.
        case WM_RBUTTONDBLCLK: {
            const PaletteButton b = message == WM_LBUTTONDBLCLK ? PaletteButton::Left : PaletteButton::Right;
            applyMouse(window, paletteDoubleClick(s.paletteWindowState, currentEnv(), b, GET_X_LPARAM(lParam),
                                                  GET_Y_LPARAM(lParam)));
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Releasing the capture oneself brings this message too; the captured flag in the
            // window state decides whether there is a drag to break off.
            if (reinterpret_cast<HWND>(lParam) != window && s.paletteWindowState.captured)
                paletteCaptureLost(s.paletteWindowState);
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
            // Keys pressed here belong to the frame, which takes them as its own private messages.
            // Keys from the menu button come by the same way.
            if (s.frame) SendMessageA(s.frame, message == WM_KEYDOWN ? kMsgRelayKeyDown : kMsgRelayKeyUp, wParam, lParam);
            return 0;
        case WM_DRAWITEM: {
            auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            if (d->CtlID == kMenuButtonId) {
                drawMenuButton(*d);
                return TRUE;
            }
            break;
        }
        case WM_HSCROLL:
            // The scroll code is ignored: onOpacityScroll reads the position from the control, so
            // dragging and keys are handled alike.
            if (reinterpret_cast<HWND>(lParam) == parts().slider) onOpacityScroll(window);
            return 0;
        case WM_COMMAND:
            onCommand(window, LOWORD(wParam));
            return 0;
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Creates the window hidden, or returns the existing one. Metrics, layout and size are worked out
// first, each from the one before. The bitmaps are loaded only once the window exists, so a failed
// creation leaves none to free. Returns null without a frame or on failure.
HWND createPaletteWindow() {
    Shell& s = shell();
    if (s.paletteWindow) return s.paletteWindow;
    if (!s.frame) return nullptr;
    PaletteWindowParts& p = parts();
    p.metrics = measureMetrics();
    p.layout = paletteLayout(currentFormat(), currentEditMode(), p.metrics);
    const SIZE size = windowSizeFor(p.layout);
    RECT frame{};
    GetWindowRect(s.frame, &frame);
    const StateBlock& st = s.settings.state;
    // A display size the shell has not filled in is asked from the system.
    const int screenW = s.display.screenWidth > 0 ? s.display.screenWidth : GetSystemMetrics(SM_CXSCREEN);
    const int screenH = s.display.screenHeight > 0 ? s.display.screenHeight : GetSystemMetrics(SM_CYSCREEN);
    const PalettePoint at = paletteStartPosition(true, {st.paletteLeft, st.paletteTop}, size.cx, size.cy, screenW,
                                                 screenH, frame.right, frame.top);
    HWND w = CreateWindowExA(kPaletteExStyle, "PXWPAlette", loadText(kStringPaletteTitle).c_str(), kPaletteStyle,
                             at.x, at.y, size.cx, size.cy, s.frame, nullptr, s.instance, nullptr);
    if (!w) return nullptr;
    s.paletteWindow = w;
    p.menuGlyph = loadBitmap(IDB_PALETTE_MENU);
    p.screenGlyphs = loadBitmap(IDB_PALETTE_SCREEN);
    p.smallGlyphs = loadBitmap(IDB_PALETTE_SCREEN_SMALL);
    p.endGlyphs = loadBitmap(IDB_BLEND_ENDS);
    p.checker = loadBitmap(IDB_PALETTE_CHECKER);
    // LoadCursorA returns shared cursors, so unlike the bitmaps they are not freed in WM_DESTROY.
    p.pick = LoadCursorA(s.instance, MAKEINTRESOURCEA(kCursorPick));
    p.drop = LoadCursorA(s.instance, MAKEINTRESOURCEA(kCursorDrop));
    // Shows the children and corrects the client size; the window itself stays hidden until
    // showPaletteWindow or togglePaletteWindow shows it.
    layoutPaletteWindow();
    return w;
}

void showPaletteWindow() {
    Shell& s = shell();
    // Respects the stored hidden flag and creates nothing; togglePaletteWindow is the one that
    // changes the flag and creates a missing window.
    if (!s.paletteWindow || s.settings.state.paletteHidden) return;
    ShowWindow(s.paletteWindow, SW_SHOWNOACTIVATE);
    refreshWindowButton();
}

void togglePaletteWindow() {
    Shell& s = shell();
    if (s.paletteWindow && IsWindowVisible(s.paletteWindow)) {
        ShowWindow(s.paletteWindow, SW_HIDE);
        s.settings.state.paletteHidden = 1;
    } else {
        s.settings.state.paletteHidden = 0;
        if (createPaletteWindow()) {
            // Needed for a window that already existed, as the format may have changed while it
            // was hidden.
            layoutPaletteWindow();
            ShowWindow(s.paletteWindow, SW_SHOWNA);
        }
    }
    refreshWindowButton();
}

// Brings the window in line with the current image: it recomputes the layout, then the display
// order, the controls and the size that depend on it, and ends with a repaint. Without a window it
// does nothing, not even to the display order.
void layoutPaletteWindow() {
    Shell& s = shell();
    if (!s.paletteWindow) return;
    PaletteWindowParts& p = parts();
    ImageFormat* f = s.workspace.current();
    p.layout = paletteLayout(currentFormat(), currentEditMode(), p.metrics);
    // Reading "default.pal" starts the Color Blend row afresh.
    if (p.blendClearedAtRead != s.palette.defaultPaletteReads) {
        // The count is recorded, so the row is cleared once for a new read and blends mixed
        // afterwards survive later layouts.
        p.blendClearedAtRead = s.palette.defaultPaletteReads;
        s.paletteWindowState.blendColors.fill(0);
    }
    if (p.layout.resetDisplayOrder) {
        // The reset gives the plain order; an image with a sort order of its own is then sorted
        // again, so its order survives the reset.
        resetDisplayOrder(s.displayOrder, s.palette.currentPalette);
        if (f && f->paletteSortOrder != 0) sortPalette(f, s.palette, s.displayOrder, f->paletteSortOrder);
    }
    if (p.menuButton) ShowWindow(p.menuButton, p.layout.menuButtonShown ? SW_SHOWNA : SW_HIDE);
    placeOpacityControls();
    RECT client;
    GetClientRect(s.paletteWindow, &client);
    // Resizes only when the client area differs from the layout, and keeps the window's position.
    if (client.right != p.layout.clientWidth || client.bottom != p.layout.clientHeight) {
        const SIZE size = windowSizeFor(p.layout);
        SetWindowPos(s.paletteWindow, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(s.paletteWindow, nullptr, FALSE);
}

// For changed colours in an unchanged arrangement: the displayed colours are fetched again and the
// display order stays, unlike in layoutPaletteWindow.
void paletteEntriesChanged() {
    Shell& s = shell();
    refreshDisplayColors(s.displayOrder, s.palette.currentPalette);
    if (s.paletteWindow) InvalidateRect(s.paletteWindow, nullptr, FALSE);
}

PaletteLayout paletteWindowLayout() { return parts().layout; }

// Remembers the cell of the located colour for the coming ticks. An earlier flash is ended first,
// so its cell is repainted. If the colour has no cell, flashCell stays empty and ticks draw
// nothing.
void startPaletteFlash(PixelState located) {
    Shell& s = shell();
    PaletteWindowParts& p = parts();
    endPaletteFlash();
    const ImageFormat* image = s.workspace.current();
    if (!image || !s.paletteWindow) return;
    PaletteRect cell;
    if (locatedPaletteCell(p.layout, s.displayOrder, *image, located, cell)) p.flashCell = cell;
}

void paletteFlashTick(COLORREF color) {
    Shell& s = shell();
    PaletteWindowParts& p = parts();
    if (!s.paletteWindow || p.flashCell.right <= p.flashCell.left) return;
    // The colour is stored as well as drawn, so that paintPalette can repeat it if the window is
    // repainted between two ticks.
    p.flashColor = color;
    p.flashShown = true;
    if (HDC dc = GetDC(s.paletteWindow)) {
        drawFlash(dc);
        ReleaseDC(s.paletteWindow, dc);
    }
}

void endPaletteFlash() {
    Shell& s = shell();
    PaletteWindowParts& p = parts();
    // The old cell is copied before the state is cleared, because its area has to be redrawn, and
    // by then drawFlash must no longer fill it.
    const PaletteRect was = p.flashCell;
    p.flashCell = {};
    p.flashShown = false;
    if (s.paletteWindow && was.right > was.left) {
        RECT r{was.left, was.top, was.right, was.bottom};
        InvalidateRect(s.paletteWindow, &r, FALSE);
    }
}

// Returns an empty rectangle while no colour is being located.
PaletteRect paletteFlashCell() { return parts().flashCell; }

void destroyPaletteWindow() {
    Shell& s = shell();
    // WM_DESTROY is handled inside this call, so the bitmaps and parts() are already reset when it
    // returns.
    if (s.paletteWindow) DestroyWindow(s.paletteWindow);
    s.paletteWindow = nullptr;
}

}  // namespace easelry
