#pragma once
// The frame window: its procedure, the close path and the end of the program.
#include <windows.h>

namespace easelry {

LRESULT CALLBACK frameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The close request: the questions of the close path. Returns true when the
// frame may close.
bool mayCloseFrame();

// Finishes an open stroke, a floating selection or the text entry.
void finishPendingEdits();

}  // namespace easelry
