// Text conversion, paths, files and the polling wait.
#include "gui_harness.h"

#include <limits>

namespace easelry::gui {

// Converts text between UTF-8 and UTF-16 and builds path, file, Wine and waiting helpers on top.
// Paths are passed around as UTF-8 and mostly widened just before the Windows call. Failure shows
// as an empty string, false or nullopt. runUnixShell joins several parts: it starts a shell
// through startUnixProgram and polls with waitUntil for a mark file that the shell creates at the
// end.
std::wstring widen(std::string_view utf8) {
    if (utf8.empty() || utf8.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string narrow(std::wstring_view wide) {
    // The API takes int lengths and treats a length of 0 as an error, so both cases are turned
    // away first.
    if (wide.empty() || wide.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return {};
    // The first call only measures. Because the length is passed explicitly, n counts no
    // terminating zero and is exactly the size of the result.
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                      nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

std::string toWindowsPath(std::string_view path) {
    std::string out;
    // Wine maps drive Z: to the Unix root by default, so "/home/t/a.exe" becomes
    // "Z:\home\t\a.exe", while "C:/a" just becomes "C:\a".
    if (!path.empty() && path[0] == '/') out = "Z:";
    out += path;
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

std::optional<std::string> environment(const char* name) {
    const std::wstring wname = widen(name);
    // This size includes the terminating zero, whereas the second call returns the length without
    // it, and resize() then drops the extra character. A variable that is set but empty gives 1
    // and then 0, so the result is an empty string and not nullopt.
    DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
    if (n == 0) return std::nullopt;
    std::wstring value(n, L'\0');
    n = GetEnvironmentVariableW(wname.c_str(), value.data(), n);
    value.resize(n);
    return narrow(value);
}

std::string programPath() {
    auto v = environment("EASELRY_EXE");
    return v ? toWindowsPath(*v) : std::string();
}

std::string artifactsFolder() {
    auto v = environment("EASELRY_ARTIFACTS");
    return v ? toWindowsPath(*v) : std::string();
}

// Creates missing parents first by recursion. For "C:\a\b" it calls itself with "C:\a", whose last
// backslash is at index 2 after a drive letter, so the recursion stops there and never tries to
// create "C:".
bool makeFolders(const std::string& path) {
    std::string p = toWindowsPath(path);
    while (p.size() > 3 && p.back() == '\\') p.pop_back();
    if (p.empty()) return false;
    DWORD attributes = GetFileAttributesW(widen(p).c_str());
    // An existing folder counts as success, an existing file of that name as failure.
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const size_t cut = p.find_last_of('\\');
    if (cut != std::string::npos && cut > 0 && !(cut == 2 && p[1] == ':')) {
        if (!makeFolders(p.substr(0, cut))) return false;
    }
    // Another process may create the folder between the check above and this call; that is success
    // too.
    return CreateDirectoryW(widen(p).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool removeFolderTree(const std::string& path) {
    const std::wstring root = widen(toWindowsPath(path));
    // With an empty root the search pattern would be "\*", the root of the current drive.
    if (root.empty()) return false;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((root + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring full = root + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeFolderTree(narrow(full));
            } else {
                // DeleteFileW refuses read-only files, so the attribute is cleared first.
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(full.c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // Failures further down are not passed up; they show here, since a folder that still has
    // content cannot be removed. A folder that was never there counts as removed.
    return RemoveDirectoryW(root.c_str()) || GetFileAttributesW(root.c_str()) == INVALID_FILE_ATTRIBUTES;
}

bool fileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Replaces an existing file. A short write is reported as failure, but the partial file stays.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (bytes.size() > std::numeric_limits<DWORD>::max()) return false;
    HANDLE file = CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

std::optional<std::vector<uint8_t>> readFile(const std::string& path) {
    HANDLE file = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    LARGE_INTEGER size{};
    std::optional<std::vector<uint8_t>> result;
    // Test files are small; refuse anything that could not be a fixture.
    if (GetFileSizeEx(file, &size) && size.QuadPart >= 0 && size.QuadPart <= (int64_t{1} << 30)) {
        std::vector<uint8_t> bytes(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        // An empty file gives an empty vector without a read, which keeps it distinct from the
        // nullopt of a failure. The size limit above also keeps the length within a DWORD.
        if (bytes.empty() || (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) &&
                              got == bytes.size()))
            result = std::move(bytes);
    }
    CloseHandle(file);
    return result;
}

bool underWine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    // Wine's ntdll exports this function and the one of Windows does not.
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string unixPathOf(const std::string& windowsPath) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    auto toUnix = kernel ? reinterpret_cast<UnixName>(reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")))
                         : nullptr;
    if (!toUnix) return {};
    char* name = toUnix(widen(windowsPath).c_str());
    if (!name) return {};
    // The name was allocated on the process heap by Wine, so it is copied before being freed.
    std::string out = name;
    HeapFree(GetProcessHeap(), 0, name);
    return out;
}

// Builds a 24-bit BMP in memory: a 14-byte file header, a 40-byte info header, then the rows.
// Width and height must be positive.
std::vector<uint8_t> solidBitmapFile(int32_t width, int32_t height, uint32_t rgb) {
    // BMP rows are padded to a multiple of four bytes: width 5 needs 15 bytes, (15 + 3) & ~3 gives
    // 16. With height 2 the file has 54 + 32 = 86 bytes.
    const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
    std::vector<uint8_t> b(54 + size_t(stride) * size_t(height), 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) b[at + size_t(k)] = uint8_t(v >> (8 * k));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, uint32_t(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    b[26] = 1;
    b[28] = 24;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = b.data() + 54 + size_t(y) * stride + size_t(x) * 3;
            // Pixels are stored blue first, so 0x112233 is written as 33 22 11.
            p[0] = uint8_t(rgb);
            p[1] = uint8_t(rgb >> 8);
            p[2] = uint8_t(rgb >> 16);
        }
    return b;
}

bool startUnixProgram(const std::string& commandLine) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CreateProcessA takes a writable command line, so the constant argument is copied.
    std::string line = commandLine;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    // Wine starts a Unix program without a process object: hProcess comes
    // back null and hThread holds whatever was there, perhaps the value of
    // one of this process's live handles. Only the handles of a real
    // process are closed.
    if (pi.hProcess) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    return true;
}

// True means the command finished within 20 seconds, not that it succeeded: the ";" runs touch
// whatever the command's status was.
bool runUnixShell(const std::string& command) {
    if (!underWine()) return false;
    // Wine does not wait for a Unix process's end: the command leaves a mark
    // when it is done, and that is waited for.
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    const std::string mark = std::string(folder) + "easelry-shell-" + std::to_string(GetCurrentProcessId()) + ".done";
    // A mark left by an earlier call in this process would end the wait at once.
    DeleteFileA(mark.c_str());
    const std::string unixMark = unixPathOf(mark);
    if (unixMark.empty()) return false;
    if (!startUnixProgram("Z:\\bin\\sh -c \"" + command + "; touch '" + unixMark + "'\"")) return false;
    const bool done = waitUntil([&] { return GetFileAttributesA(mark.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000);
    DeleteFileA(mark.c_str());
    return done;
}

// Tests the condition before looking at the clock, so even a timeout of 0 checks it, and once more
// at the deadline to catch a late change.
bool waitUntil(const std::function<bool()>& condition, DWORD timeoutMs, DWORD pollMs) {
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        if (condition()) return true;
        const ULONGLONG elapsed = GetTickCount64() - start;
        if (elapsed >= timeoutMs) return condition();
        const DWORD left = static_cast<DWORD>(timeoutMs - elapsed);
        // Sleeps for the poll interval or the time left, whichever is shorter, but wakes early
        // when a message arrives. The condition can therefore run more often than pollMs suggests.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, left < pollMs ? left : pollMs, QS_ALLINPUT);
        MSG msg;
        // The queue is emptied so that windows owned by this thread keep responding while it
        // waits.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

}  // namespace easelry::gui
