// The alert dialog a user may silence (shell/win32, the services below the frame).
#include "shell/win32/alerts.h"

#include "shell/win32/messages.h"
#include "shell/win32/shell.h"
#include "resources/resource.h"

namespace easelry {

namespace {

// Shows a message box with a tick box that silences that alert from then on. showAlert first
// checks the alert's bit in the ink state and answers IDOK without a dialog if it is set;
// otherwise it passes an AlertRequest on its stack to alertProc, which fills the controls and
// records the tick box. A new silence bit is then stored in both the ink state and the settings
// state.
struct AlertRequest {
    const std::string* text;
    bool withCancel;
    UINT icon;
    bool silence = false;
};

LPCSTR systemIcon(UINT icon) {
    switch (icon) {
        case MB_ICONHAND: return IDI_HAND;
        case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
        case MB_ICONQUESTION: return IDI_QUESTION;
        default: return IDI_ASTERISK;
    }
}

INT_PTR CALLBACK alertProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored the pointer, since messages can arrive before that.
    auto* request = reinterpret_cast<AlertRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            request = reinterpret_cast<AlertRequest*>(lParam);
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            SetDlgItemTextA(dialog, IDC_ALERT_TEXT, request->text->c_str());
            SendDlgItemMessageA(dialog, IDC_ALERT_ICON, STM_SETICON,
                                reinterpret_cast<WPARAM>(LoadIconA(nullptr, systemIcon(request->icon))), 0);
            if (!request->withCancel) {
                // OK alone takes Cancel's place.
                HWND cancel = GetDlgItem(dialog, IDCANCEL), ok = GetDlgItem(dialog, IDOK);
                RECT r;
                GetWindowRect(cancel, &r);
                // SetWindowPos places a child in its parent's client coordinates, while
                // GetWindowRect gives screen ones; the count 2 converts both corners of the
                // rectangle.
                MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
                ShowWindow(cancel, SW_HIDE);
                SetWindowPos(ok, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            }
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                if (request) request->silence = IsDlgButtonChecked(dialog, IDC_ALERT_SILENCE) == BST_CHECKED;
                // Escape sends IDCANCEL even when the Cancel button is hidden, so without
                // withCancel it is reported as IDOK.
                EndDialog(dialog, LOWORD(wParam) == IDCANCEL && request && request->withCancel ? IDCANCEL : IDOK);
                return TRUE;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

}  // namespace

int showAlert(HWND owner, const std::string& text, uint32_t silenceBit, bool withCancel, UINT icon) {
    Shell& s = shell();
    // A silenceBit of 0 marks an alert that cannot be silenced: it is shown each time and its tick
    // box has no effect.
    if (silenceBit && (s.inks.alertFlags & silenceBit)) return IDOK;
    MessageBeep(icon);
    AlertRequest request{&text, withCancel, icon};
    INT_PTR r = runDialog(917, owner, alertProc, reinterpret_cast<LPARAM>(&request));
    // A dialog that could not be run gives the same answer as a silenced one.
    if (r == -1) return IDOK;
    if (request.silence && silenceBit) {
        s.inks.alertFlags |= silenceBit;
        s.settings.state.alertFlags = s.inks.alertFlags;
    }
    return static_cast<int>(r);
}

}  // namespace easelry
