// What the floating tool windows share: their places, closing as hiding, active captions (shell/win32, below the
// frame).
#include "shell/win32/tool_window.h"

#include "shell/win32/shell.h"

namespace easelry {

void rememberToolWindowPlace(HWND window, int32_t& left, int32_t& top) {
    if (IsIconic(window)) return;
    RECT r;
    GetWindowRect(window, &r);
    left = r.left;
    top = r.top;
}

bool closeToolWindow(HWND window, uint32_t& hiddenFlag) {
    const Shell& s = shell();
    if (!s.frame || s.closeConfirmed) {
        DestroyWindow(window);
        return false;
    }
    ShowWindow(window, SW_HIDE);
    hiddenFlag = 1;
    return true;
}

LRESULT toolWindowNcActivate(HWND window, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, WM_NCACTIVATE, wParam || shell().appActive, lParam);
}

}  // namespace easelry
