#pragma once
// Loading a system library from the system folder only (shell/win32, the services below the frame).
#include <windows.h>

namespace easelry {

// Loads a library from the system folder only (never from the program's or
// the current folder), or returns nullptr.
HMODULE loadSystemLibrary(const char* name);

}  // namespace easelry
