// Loading a system library from the system folder only (shell/win32, the services below the frame).
#include "shell/win32/system_library.h"

#include <string>

namespace easelry {

HMODULE loadSystemLibrary(const char* name) {
    char folder[MAX_PATH];
    UINT n = GetSystemDirectoryA(folder, sizeof folder);
    if (n == 0 || n >= sizeof folder) return nullptr;
    std::string path(folder, n);
    if (path.back() != '\\') path += '\\';
    path += name;
    return LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace easelry
