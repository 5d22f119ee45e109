#pragma once
// Commands from menus, accelerators and controls.
#include <windows.h>
#include <shellapi.h>

namespace easelry {

LRESULT dispatchCommand(HWND window, WPARAM wParam, LPARAM lParam);

// Whether a command is carried out by this build; the menu greys the others.
bool isCommandAvailable(int command);


void handleDroppedFiles(HDROP drop);

}  // namespace easelry
