// Screen Capture: dialog 909 and the full-screen capture window that outlines the area on the screen and
// puts it on the clipboard (selection/win32).
#include "selection/win32/capture_window.h"

#include <cstdio>
#include <string>

#include "shell/win32/messages.h"
#include "shell/win32/shell.h"

namespace easelry {

namespace {

constexpr int kStringCaptureTitle = 2115;  // "Capture"

// The one capture that may run at a time.
struct LiveCapture {
    HWND window = nullptr;
    CaptureTracker tracker;
    bool cursorHidden = false;
    void (*clipboardChanged)() = nullptr;
};
LiveCapture live;

INT_PTR CALLBACK captureDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            CheckRadioButton(dialog, kCaptureButton16, kCaptureButton128, captureButtonOnOpen(shell().capture));
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id == IDOK || id == IDCANCEL) {
                EndDialog(dialog, id);
                return TRUE;
            }
            // Each click counts at once, whatever ends the dialog.
            if (HIWORD(wParam) == BN_CLICKED && chooseCaptureButton(shell().capture, id)) return TRUE;
            break;
        }
        default:
            break;
    }
    return FALSE;
}

// Inverts the pixels of the area on the screen itself, over every window.
void invertOnScreen(HDC screen, const CaptureRect& r) {
    PatBlt(screen, r.left, r.top, r.width, r.height, DSTINVERT);
}

void showOutlines(const CaptureStep& step) {
    if (!step.invertBack && !step.invert) return;
    HDC screen = GetDC(nullptr);
    if (!screen) return;
    if (step.invertBack) invertOnScreen(screen, *step.invertBack);
    if (step.invert) invertOnScreen(screen, *step.invert);
    GdiFlush();
    ReleaseDC(nullptr, screen);
}

// A device bitmap holding what the screen shows in the area; null when it
// cannot be made.
HBITMAP bitmapOfScreen(const CaptureRect& r) {
    HDC screen = GetDC(nullptr);
    if (!screen) return nullptr;
    HBITMAP bitmap = CreateCompatibleBitmap(screen, r.width, r.height);
    HDC memory = bitmap ? CreateCompatibleDC(screen) : nullptr;
    bool copied = false;
    if (memory) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        copied = BitBlt(memory, 0, 0, r.width, r.height, screen, r.left, r.top, SRCCOPY | CAPTUREBLT) != 0;
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    ReleaseDC(nullptr, screen);
    if (!copied && bitmap) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    return bitmap;
}

// Empties the clipboard and hands it the bitmap; true only when the
// clipboard took it (it then owns the bitmap; otherwise it is deleted).
bool putBitmapOnClipboard(HWND owner, HBITMAP bitmap) {
    bool open = false;
    // Another program may hold the clipboard for a moment.
    for (int attempt = 0; attempt < 10 && !open; ++attempt) {
        open = OpenClipboard(owner) != 0;
        if (!open) Sleep(20);
    }
    bool took = false;
    if (open) {
        EmptyClipboard();
        took = SetClipboardData(CF_BITMAP, bitmap) != nullptr;
        CloseClipboard();
    }
    if (!took) DeleteObject(bitmap);
    return took;
}

std::string filledIn(int id, int first, int second) {
    const std::string format = loadText(id);
    char text[1024];
    std::snprintf(text, sizeof text, format.c_str(), first, second);
    return text;
}

// What the user is told once the capture window is gone.
enum class Report { Nothing, Captured, TooSmall, OutOfMemory, ClipboardRefused };

void closeCapture() {
    Shell& s = shell();
    if (HWND w = live.window) {
        if (GetCapture() == w) ReleaseCapture();
        DestroyWindow(w);  // WM_DESTROY shows the cursor again
    }
    if (s.frame) {
        ShowWindow(s.frame, SW_RESTORE);
        SetForegroundWindow(s.frame);
    }
}

void endCapture(CaptureEnd end) {
    Shell& s = shell();
    const CaptureRect area = live.tracker.captured;
    Report report = Report::Nothing;
    if (end == CaptureEnd::Captured) {
        // The outline has been inverted back: the screen shows what is taken.
        HBITMAP bitmap = bitmapOfScreen(area);
        if (!bitmap) {
            report = Report::OutOfMemory;
        } else if (putBitmapOnClipboard(s.frame, bitmap)) {
            report = Report::Captured;
            if (live.clipboardChanged) live.clipboardChanged();
        } else {
            report = Report::ClipboardRefused;
        }
    } else if (end == CaptureEnd::TooSmall) {
        report = Report::TooSmall;
    }
    closeCapture();
    switch (report) {
        case Report::Captured:
            // The size width first, as the program writes every size.
            showMessageText(s.frame, filledIn(kStringCaptureDone, area.width, area.height), MB_OK | MB_ICONINFORMATION);
            break;
        case Report::TooSmall:
            showMessageText(s.frame, filledIn(kStringCaptureTooSmall, area.height, area.width), MB_OK | MB_ICONERROR);
            break;
        case Report::OutOfMemory:
            showMessage(s.frame, kStringOutOfMemory, MB_OK | MB_ICONSTOP);
            break;
        case Report::ClipboardRefused:
            MessageBeep(MB_ICONHAND);
            break;
        case Report::Nothing:
            break;
    }
}

void take(const CaptureStep& step) {
    showOutlines(step);
    if (step.end != CaptureEnd::None) endCapture(step.end);
}

CapturePoint screenPoint(HWND window, LPARAM lParam) {
    POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ClientToScreen(window, &p);
    return CapturePoint{p.x, p.y};
}

void showCaptureCursor() {
    if (live.tracker.custom) {
        HCURSOR cross = shell().cursors.capture;
        SetCursor(cross ? cross : LoadCursorA(nullptr, IDC_CROSS));
    } else {
        SetCursor(nullptr);
    }
}

}  // namespace

HWND captureWindow() { return live.window; }

const CaptureTracker* runningCapture() { return live.window ? &live.tracker : nullptr; }

LRESULT CALLBACK captureWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            Shell& s = shell();
            live.window = window;
            // The window takes the mouse but shows nothing: with an empty
            // region it leaves the screen beneath in sight also where a
            // transparent window gets a surface of its own that would cover
            // the screen (a compositing desktop, Wine).
            SetWindowRgn(window, CreateRectRgn(0, 0, 0, 0), FALSE);
            if (s.frame) ShowWindow(s.frame, SW_MINIMIZE);
            ShowWindow(window, SW_SHOWNA);
            SetForegroundWindow(window);
            SetCapture(window);
            SetFocus(window);
            if (!live.tracker.custom) {
                ShowCursor(FALSE);
                live.cursorHidden = true;
            }
            showCaptureCursor();
            return 0;
        }
        case WM_SETCURSOR:
            showCaptureCursor();
            return TRUE;
        case WM_MOUSEMOVE:
            take(capturePointerMoved(live.tracker, screenPoint(window, lParam)));
            return 0;
        case WM_LBUTTONDOWN:
            take(captureLeftDown(live.tracker, screenPoint(window, lParam)));
            return 0;
        case WM_LBUTTONUP:
            take(captureLeftUp(live.tracker));
            return 0;
        case WM_RBUTTONDOWN:
            take(captureCancelled(live.tracker));
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) take(captureCancelled(live.tracker));
            return 0;
        case WM_CAPTURECHANGED:
            // Another window took the mouse: the capture cannot go on.
            if (reinterpret_cast<HWND>(lParam) != window && live.window == window &&
                live.tracker.end == CaptureEnd::None)
                take(captureCancelled(live.tracker));
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the screen beneath shows through
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(window, &ps);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_DESTROY:
            // However the window goes, the screen and the cursor are left as they were.
            if (live.tracker.end == CaptureEnd::None) showOutlines(captureCancelled(live.tracker));
            if (live.cursorHidden) {
                ShowCursor(TRUE);
                live.cursorHidden = false;
            }
            if (live.window == window) live.window = nullptr;
            return 0;
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void screenCaptureCommand(void (*clipboardChanged)()) {
    Shell& s = shell();
    if (live.window) return;
    if (runDialog(kDialogScreenCapture, s.frame, captureDialogProc, 0) != IDOK) return;
    live = LiveCapture{};
    live.clipboardChanged = clipboardChanged;
    live.tracker = startCapture(s.capture);
    const int width = s.display.screenWidth > 0 ? s.display.screenWidth : GetSystemMetrics(SM_CXSCREEN);
    const int height = s.display.screenHeight > 0 ? s.display.screenHeight : GetSystemMetrics(SM_CYSCREEN);
    const std::string title = loadText(kStringCaptureTitle);
    if (!CreateWindowExA(WS_EX_TRANSPARENT, "PXWCapture", title.c_str(), WS_POPUP, 0, 0, width, height, nullptr,
                         nullptr, s.instance, nullptr)) {
        if (s.frame && IsIconic(s.frame)) ShowWindow(s.frame, SW_RESTORE);
        MessageBeep(MB_ICONHAND);
    }
}

}  // namespace easelry
