// The tool-option flyouts of the Brush, Color Eraser and shape buttons (app/win32, the frame).
#include "app/win32/flyouts.h"

#include <algorithm>
#include <string>

#include "app/frame_layout.h"
#include "app/win32/controls.h"
#include "shell/win32/messages.h"
#include "shell/win32/shell.h"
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
    int hot = -1;         // the item under the pointer
    HHOOK hook = nullptr;
    bool ownClick = false;  // the program clicks the tool's button itself
    bool opening = true;    // the press that opened it has not been released yet
};
Flyout flyout;

bool isShapes() { return flyout.command == 1082; }
int stepWidth() { return isShapes() ? 20 : 8; }

int currentItem() {
    const StateBlock& st = shell().settings.state;
    if (flyout.command == 1079) return st.brushShape;
    if (flyout.command == 1081) return st.eraserShape;
    return -1;
}

RECT toRect(const LayoutRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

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

// The items: the pictures, the current one in its selected look, the one
// under the pointer raised.
void drawItems(HDC dc) {
    const int command = flyout.command;
    if (command == 1079) drawBitmap(dc, IDB_BRUSH_SHAPES, 0, 0, 60, 30, flyout.band.left + 2, flyout.band.top + 1, false);
    if (command == 1081) drawBitmap(dc, IDB_ERASER_SIZES, 0, 0, 60, 30, flyout.band.left + 2, flyout.band.top + 1, false);
    if (isShapes()) {
        for (int item = 0; item < flyoutItemCount(command); ++item) {
            RECT c = toRect(flyoutItemRect(flyout.band, command, item));
            FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
            const int variant = flyoutShapeVariant(shell().tools.shapeVariant, item);
            drawBitmap(dc, IDB_TOOLS, 24 * (6 + variant), 0, 24, 24, c.left + 4, c.top + 2, true);
        }
    }
    const int selected = currentItem();
    if (selected >= 0 && selected < flyoutItemCount(command)) {
        RECT r = toRect(flyoutItemRect(flyout.band, command, selected));
        InvertRect(dc, &r);
    }
    if (flyout.hot >= 0) {
        // A two-pixel frame in the highlight colour around the item under the pointer.
        RECT r = toRect(flyoutItemRect(flyout.band, command, flyout.hot));
        HBRUSH brush = GetSysColorBrush(COLOR_HIGHLIGHT);
        FrameRect(dc, &r, brush);
        InflateRect(&r, -1, -1);
        FrameRect(dc, &r, brush);
    }
}

void drawWhole(HDC dc) {
    const int right = flyout.band.left + flyout.step * stepWidth();
    drawOutline(dc, std::min<int>(right, flyout.band.right));
    if (flyout.step >= kSteps) drawItems(dc);
}

void redraw() {
    Shell& s = shell();
    if (HDC dc = GetDC(s.frame)) {
        drawWhole(dc);
        ReleaseDC(s.frame, dc);
    }
}

// The item under the pointer is highlighted; the shape items tell what
// they are in the status bar.
void setHot(int item) {
    if (item == flyout.hot) return;
    flyout.hot = item;
    if (flyout.step >= kSteps) redraw();
    if (isShapes())
        setStatusText(0, item >= 0 ? loadText(1082 + flyoutShapeVariant(shell().tools.shapeVariant, item))
                                   : std::string());
}

void apply(int item) {
    Shell& s = shell();
    StateBlock& st = s.settings.state;
    const int tool = flyout.command;
    if (tool == 1079) st.brushShape = item;
    if (tool == 1081) st.eraserShape = item;
    if (tool == 1082) {
        const int variant = flyoutShapeVariant(s.tools.shapeVariant, item);
        s.tools.shapeVariant = variant;
        s.tools.fillStyle = variant % 3;
        st.shapeVariant = variant;
        st.fillStyle = variant % 3;
    }
    HWND button = flyout.button;
    closeFlyout();
    if (s.tools.currentTool != tool || tool == 1082) {
        // The flyout's tool becomes current as if its button were clicked.
        flyout.ownClick = true;
        SendMessageA(s.frame, WM_COMMAND, MAKEWPARAM(tool, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        flyout.ownClick = false;
    }
    if (button) InvalidateRect(button, nullptr, FALSE);
}

bool isPress(WPARAM m) {
    return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_NCLBUTTONDOWN || m == WM_NCRBUTTONDOWN;
}
bool isLeftRelease(WPARAM m) { return m == WM_LBUTTONUP || m == WM_NCLBUTTONUP; }
bool isMove(WPARAM m) { return m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE; }

// The flyout's mouse hook: the item under the pointer is highlighted, a
// release over an item chooses it, a press or release anywhere else closes
// the flyout. The release of the press that opened it, over its own button,
// leaves it open, so a click on the button opens it too.
LRESULT CALLBACK ButtonMouseProc(int code, WPARAM message, LPARAM lParam) {
    if (code != HC_ACTION || !flyout.command) return CallNextHookEx(nullptr, code, message, lParam);
    const auto* m = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    POINT p = m->pt;
    ScreenToClient(shell().frame, &p);
    const bool inBand = flyout.band.contains(p.x, p.y);
    const int item = flyout.step >= kSteps ? flyoutItemAt(flyout.band, flyout.command, p.x, p.y) : -1;
    RECT buttonRect{};
    GetWindowRect(flyout.button, &buttonRect);
    const bool overButton = PtInRect(&buttonRect, m->pt) != 0;
    if (isMove(message)) {
        setHot(item);
    } else if (isLeftRelease(message)) {
        if (item >= 0) {
            apply(item);
        } else if (!(flyout.opening && overButton) && !inBand) {
            closeFlyout();
        }
        flyout.opening = false;
        // The release goes on: the pressed button lets go of the mouse.
    } else if (isPress(message)) {
        if (inBand) return 1;  // a press on the flyout chooses at its release; nothing else sees it
        const bool ownButton = overButton;
        closeFlyout();
        if (ownButton) return 1;  // a press on the button closes what it opened
    }
    return CallNextHookEx(nullptr, code, message, lParam);
}

}  // namespace

bool flyoutOpen() { return flyout.command != 0; }

bool flyoutArea(RECT& area) {
    if (!flyout.command) return false;
    area = {flyout.band.left, flyout.band.top, flyout.band.right + 2, flyout.band.bottom};
    return true;
}

int flyoutStepsDone() { return flyout.step; }
int flyoutHotItem() { return flyout.hot; }

void openFlyout(int command, HWND button) {
    Shell& s = shell();
    if (flyout.ownClick || flyout.command || flyoutItemCount(command) == 0 || !button) return;
    RECT r;
    GetWindowRect(button, &r);
    MapWindowPoints(nullptr, s.frame, reinterpret_cast<POINT*>(&r), 2);
    flyout.command = command;
    flyout.button = button;
    flyout.band = flyoutBand({r.left, r.top, r.right, r.bottom}, command == 1082);
    flyout.step = 0;
    flyout.hot = -1;
    flyout.opening = true;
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
    redraw();
    if (flyout.step < kSteps) PostMessageA(s.frame, kMsgFlyoutStep, 0, 0);
}

void paintFlyout(HDC dc) {
    if (flyout.command && flyout.step > 0) drawWhole(dc);
}

void closeFlyout() {
    Shell& s = shell();
    if (!flyout.command) return;
    if (flyout.hook) UnhookWindowsHookEx(flyout.hook);
    KillTimer(s.frame, kFlyoutTimer);
    const bool shapes = isShapes();
    RECT r{flyout.band.left, flyout.band.top, flyout.band.right + 2, flyout.band.bottom};
    flyout = Flyout{};
    if (shapes) setStatusText(0, std::string());
    InvalidateRect(s.frame, &r, FALSE);
}

}  // namespace easelry
