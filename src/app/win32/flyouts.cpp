#include "app/win32/flyouts.h"

#include "app/frame_layout.h"
#include "app/win32/controls.h"
#include "app/win32/shell.h"
#include "resources/resource.h"

namespace easelry {

namespace {

constexpr UINT_PTR kFlyoutTimer = 3;
constexpr UINT kMsgFlyoutStep = WM_USER + 5;
constexpr int kSteps = 8;
constexpr COLORREF kKey = RGB(255, 0, 255);

struct Flyout {
    int command = 0;      // 1079, 1081 or 1082 while open
    HWND button = nullptr;
    LayoutRect band;
    int step = 0;
    HHOOK hook = nullptr;
    bool ownClick = false;  // the program clicks the tool's button itself
};
Flyout flyout;

bool isShapes() { return flyout.command == 1082; }
int stepWidth() { return isShapes() ? 20 : 8; }

// The variants a shape flyout offers: the five others, from the one after the current.
int offeredVariant(int slot) { return (shell().tools.shapeVariant + 1 + slot) % 6; }

LayoutRect cellRectOf(int cell) {
    if (isShapes()) return {37 + 32 * cell, flyout.band.top + 2, 37 + 32 * (cell + 1), flyout.band.bottom - 2};
    int x = flyout.band.left + 2;
    if (flyout.command == 1079) {
        int row = cell / 4, column = cell % 4;
        return {x + 15 * column, flyout.band.top + 1 + 15 * row, x + 15 * (column + 1), flyout.band.top + 16 + 15 * row};
    }
    return {x + 15 * cell, flyout.band.top + 9, x + 15 * (cell + 1), flyout.band.top + 24};
}

int cellCount() { return isShapes() ? 5 : flyout.command == 1079 ? 8 : 4; }

int currentCell() {
    const StateBlock& st = shell().settings.state;
    if (flyout.command == 1079) return st.brushShape;
    if (flyout.command == 1081) return st.eraserShape;
    return -1;
}

void drawBitmap(HDC dc, int id, int sx, int sy, int w, int h, int dx, int dy, bool keyed) {
    HBITMAP b = static_cast<HBITMAP>(LoadImageA(shell().instance, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0));
    if (!b) return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, b);
    if (keyed)
        transparentCopy(dc, dx, dy, w, h, mem, sx, sy, kKey);
    else
        BitBlt(dc, dx, dy, w, h, mem, sx, sy, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(b);
}

void drawOutline(HDC dc, int right) {
    RECT r{flyout.band.left, flyout.band.top, right, flyout.band.bottom};
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &r, EDGE_RAISED, BF_TOP | BF_RIGHT | BF_BOTTOM);
}

void drawItems(HDC dc) {
    if (flyout.command == 1079) drawBitmap(dc, IDB_BRUSH_SHAPES, 0, 0, 60, 30, flyout.band.left + 2, flyout.band.top + 1, false);
    if (flyout.command == 1081) drawBitmap(dc, IDB_ERASER_SIZES, 0, 0, 60, 30, flyout.band.left + 2, flyout.band.top + 1, false);
    if (isShapes())
        for (int slot = 0; slot < 5; ++slot) {
            LayoutRect c = cellRectOf(slot);
            drawBitmap(dc, IDB_TOOLS, 24 * (6 + offeredVariant(slot)), 0, 24, 24, c.left + 4, c.top + 2, true);
        }
    int selected = currentCell();
    if (selected >= 0 && selected < cellCount()) {
        LayoutRect c = cellRectOf(selected);
        RECT r{c.left, c.top, c.right, c.bottom};
        InvertRect(dc, &r);
    }
}

void apply(int cell) {
    Shell& s = shell();
    StateBlock& st = s.settings.state;
    int tool = flyout.command;
    if (tool == 1079) st.brushShape = cell;
    if (tool == 1081) st.eraserShape = cell;
    int command = tool;
    if (tool == 1082) {
        int variant = offeredVariant(cell);
        s.tools.shapeVariant = variant;
        s.tools.fillStyle = variant % 3;
        st.shapeVariant = variant;
        st.fillStyle = variant % 3;
    }
    HWND button = flyout.button;
    closeFlyout();
    if (s.tools.currentTool != (tool == 1082 ? 1082 : command) || tool == 1082) {
        // The flyout's tool becomes current as if its button were clicked.
        flyout.ownClick = true;
        SendMessageA(s.frame, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        flyout.ownClick = false;
    }
    if (button) InvalidateRect(button, nullptr, FALSE);
}

LRESULT CALLBACK ButtonMouseProc(int code, WPARAM message, LPARAM lParam) {
    if (code == HC_ACTION && flyout.command && (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN ||
                                                message == WM_NCLBUTTONDOWN || message == WM_NCRBUTTONDOWN)) {
        auto* m = reinterpret_cast<MOUSEHOOKSTRUCT*>(lParam);
        POINT p = m->pt;
        ScreenToClient(shell().frame, &p);
        if (flyout.step >= kSteps)
            for (int cell = 0; cell < cellCount(); ++cell)
                if (cellRectOf(cell).contains(p.x, p.y)) {
                    apply(cell);
                    return 1;  // the click chose; nothing else sees it
                }
        closeFlyout();
    }
    return CallNextHookEx(nullptr, code, message, lParam);
}

}  // namespace

bool flyoutOpen() { return flyout.command != 0; }

void openFlyout(int command, HWND button) {
    Shell& s = shell();
    if (flyout.ownClick || flyout.command || (command != 1079 && command != 1081 && command != 1082)) return;
    RECT r;
    GetWindowRect(button, &r);
    MapWindowPoints(nullptr, s.frame, reinterpret_cast<POINT*>(&r), 2);
    flyout.command = command;
    flyout.button = button;
    flyout.band = flyoutBand({r.left, r.top, r.right, r.bottom}, command == 1082);
    flyout.step = 0;
    flyout.hook = SetWindowsHookExA(WH_MOUSE, ButtonMouseProc, nullptr, GetCurrentThreadId());
    SetTimer(s.frame, kFlyoutTimer, 10, nullptr);
}

void flyoutTimer() {
    KillTimer(shell().frame, kFlyoutTimer);
    flyoutStep();
}

void flyoutStep() {
    Shell& s = shell();
    if (!flyout.command || flyout.step >= kSteps) return;
    ++flyout.step;
    HDC dc = GetDC(s.frame);
    drawOutline(dc, flyout.band.left + flyout.step * stepWidth());
    if (flyout.step == kSteps) drawItems(dc);
    ReleaseDC(s.frame, dc);
    if (flyout.step < kSteps) PostMessageA(s.frame, kMsgFlyoutStep, 0, 0);
}

void closeFlyout() {
    Shell& s = shell();
    if (!flyout.command) return;
    if (flyout.hook) UnhookWindowsHookEx(flyout.hook);
    KillTimer(s.frame, kFlyoutTimer);
    RECT r{flyout.band.left, flyout.band.top, flyout.band.right + 2, flyout.band.bottom};
    flyout = Flyout{};
    InvalidateRect(s.frame, &r, TRUE);
}

}  // namespace easelry
