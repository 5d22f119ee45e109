#include "palette/win32/palette_window.h"

#include "app/win32/shell.h"

namespace easelry {

LRESULT CALLBACK PXWPaletteWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND createPaletteWindow() { return shell().paletteWindow; }
void showPaletteWindow() {}
void togglePaletteWindow() {}
void layoutPaletteWindow() {}
void paletteEntriesChanged() {
    if (shell().paletteWindow) InvalidateRect(shell().paletteWindow, nullptr, FALSE);
}
void destroyPaletteWindow() {}

}  // namespace easelry
