/*
 * Loads string resources by id and shows them, or ready text, in message boxes titled with the
 * product name, after a beep that matches the box's icon.
 */
#include "app/win32/messages.h"

#include "app/win32/shell.h"

namespace easelry {

const char kProductName[] = "Ikonel Easelry";

// Asks the resource module first and the program's own module only when that is a different one.
// An id found in neither gives an empty string; text beyond 2047 characters is cut.
std::string loadText(int id) {
    char buffer[2048];
    Shell& s = shell();
    int n = 0;
    if (s.resourceModule) n = LoadStringA(s.resourceModule, static_cast<UINT>(id), buffer, sizeof buffer);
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

int showMessage(HWND owner, int id, UINT type) {
    return showMessageText(owner, loadText(id), type);
}

}  // namespace easelry
