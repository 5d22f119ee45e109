#pragma once
// The frame window: its procedure, the close path and the end of the program.
#include <windows.h>

namespace easelry {

// Posted once at start-up: the floating windows are made and shown.
constexpr UINT kMsgShowToolWindows = WM_USER + 6;

LRESULT CALLBACK frameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The close request: the questions of the close path. Returns true when the
// frame may close.
bool mayCloseFrame();

// Finishes an open stroke, a floating selection or the text entry.
void finishPendingEdits();

}  // namespace easelry
