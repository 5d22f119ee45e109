#pragma once
// What the floating tool windows (palette, preview) share: their place kept
// in "State", and closing by the user as hiding.
#include <windows.h>

#include <cstdint>

namespace easelry {

// WM_MOVE: the window's top-left corner is remembered (not while minimised).
void rememberToolWindowPlace(HWND window, int32_t& left, int32_t& top);

// WM_CLOSE: while the program shuts down the window is destroyed (false);
// otherwise it is hidden and `hiddenFlag` set (true: the user closed it).
bool closeToolWindow(HWND window, uint32_t& hiddenFlag);

// WM_NCACTIVATE: the caption looks active while the program is, as the frame's does.
LRESULT toolWindowNcActivate(HWND window, WPARAM wParam, LPARAM lParam);

}  // namespace easelry
