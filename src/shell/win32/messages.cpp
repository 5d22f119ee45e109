// Texts of the resource module, message boxes and dialogs from templates (shell/win32, the services below the
// frame).
#include "shell/win32/messages.h"

#include "app/frame_geometry.h"
#include "base/strings.h"
#include "shell/win32/shell.h"
#include "resources/resource.h"

namespace easelry {

const char kProductName[] = "Ikonel Easelry";

std::string loadText(int id) {
    char buffer[2048];
    Shell& s = shell();
    int n = 0;
    const bool fromPack = s.resourceModule && s.resourceModule != s.instance;
    if (s.resourceModule) n = LoadStringA(s.resourceModule, static_cast<UINT>(id), buffer, sizeof buffer);
    // The pack's text is used only where it formats as the program's own does.
    if (n > 0 && fromPack) return checkedPackText(id, std::string(buffer, static_cast<size_t>(n)));
    if (n <= 0 && s.instance && s.instance != s.resourceModule)
        n = LoadStringA(s.instance, static_cast<UINT>(id), buffer, sizeof buffer);
    if (n <= 0) return std::string();
    return std::string(buffer, static_cast<size_t>(n));
}

int showMessageText(HWND owner, const std::string& text, UINT type) {
    UINT beep = MB_OK;
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND: beep = MB_ICONHAND; break;
        case MB_ICONEXCLAMATION: beep = MB_ICONEXCLAMATION; break;
        case MB_ICONQUESTION: beep = MB_ICONQUESTION; break;
        case MB_ICONASTERISK: beep = MB_ICONASTERISK; break;
        default: break;
    }
    MessageBeep(beep);
    return MessageBoxA(owner, text.c_str(), kProductName, type);
}

namespace {

// A dialog's procedure and parameter until it is made.
struct DialogStart {
    DLGPROC proc;
    LPARAM param;
};

// The dialog goes over the middle of its owner, within the owner's monitor.
void centreOverOwner(HWND dialog) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (!owner || !IsWindowVisible(owner) || IsIconic(owner)) return;
    RECT o, d;
    GetWindowRect(owner, &o);
    GetWindowRect(dialog, &d);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoA(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    const RECT& w = monitor.rcWork;
    const FramePoint at = centredOver({o.left, o.top, o.right, o.bottom}, d.right - d.left, d.bottom - d.top,
                                      {w.left, w.top, w.right, w.bottom});
    SetWindowPos(dialog, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The first procedure of every dialog: places it, then hands the dialog to
// its own procedure (which may place it otherwise, as Icon Properties and
// Preferences do).
INT_PTR CALLBACK startDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;
    const DialogStart* start = reinterpret_cast<const DialogStart*>(lParam);
    SetWindowLongPtrA(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(start->proc));
    centreOverOwner(dialog);
    return start->proc(dialog, message, wParam, start->param);
}

}  // namespace

INT_PTR runDialog(int id, HWND owner, DLGPROC proc, LPARAM param) {
    Shell& s = shell();
    DialogStart start{proc, param};
    const LPARAM startParam = reinterpret_cast<LPARAM>(&start);
    INT_PTR r = DialogBoxParamA(s.resourceModule, MAKEINTRESOURCEA(id), owner, startDialogProc, startParam);
    if (r == -1 && s.resourceModule != s.instance)
        r = DialogBoxParamA(s.instance, MAKEINTRESOURCEA(id), owner, startDialogProc, startParam);
    return r;
}

namespace {

INT_PTR CALLBACK buttonDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            for (int control : {IDC_ALERT_ICON, IDC_ABOUT_ICON})
                if (HWND icon = GetDlgItem(dialog, control))
                    SendMessageA(icon, STM_SETICON, static_cast<WPARAM>(lParam), 0);
            return TRUE;
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

}  // namespace

int showButtonDialog(int id, HWND owner, HICON icon) {
    return static_cast<int>(runDialog(id, owner, buttonDialogProc, reinterpret_cast<LPARAM>(icon)));
}

int showMessage(HWND owner, int id, UINT type) {
    return showMessageText(owner, loadText(id), type);
}

void warnDisplayDepth(HWND frame, int deepestColorFormat) {
    constexpr int kWarnDisplayDepth = 1415;  // "... need a display with more colors (%s) ..."
    int name = deepestColorFormat >= 2048 ? 1259 : deepestColorFormat >= 1024 ? 1258
               : deepestColorFormat >= 256 ? 1257 : 1256;
    std::string text = loadText(kWarnDisplayDepth);
    size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, loadText(name));
    showMessageText(frame, text, MB_OK | MB_ICONINFORMATION);
}

}  // namespace easelry
