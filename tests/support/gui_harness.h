#pragma once
// Driving a real program from outside, as a user would: start it with a
// command line, its own settings key and working folder, find its windows,
// read their texts, post commands, keys and mouse messages, answer its
// message boxes, read its settings from the registry and take screenshots.
//
// Strings are UTF-8 throughout; the harness talks to Windows through the wide
// functions, so it does not depend on the test program's code page.
// Every wait polls a condition until a timeout and keeps this thread's
// messages flowing, so a broadcast sent by the program never blocks on us.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "png_writer.h"

namespace easelry::gui {

// ---------------------------------------------------------------------------
// Text and paths
// ---------------------------------------------------------------------------
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);

// "/work/x/y.exe" becomes "Z:\work\x\y.exe" (Wine maps Z: to the Unix root);
// a path that already has a drive or is relative only has its slashes turned.
std::string toWindowsPath(std::string_view path);

// The value of an environment variable, or nothing when it is not set.
std::optional<std::string> environment(const char* name);

// The program under test (EASELRY_EXE) and the screenshot folder
// (EASELRY_ARTIFACTS), both as Windows paths; empty when not set.
std::string programPath();
std::string artifactsFolder();

// Folder helpers (Windows paths). makeFolders creates every missing level.
bool makeFolders(const std::string& path);
bool removeFolderTree(const std::string& path);
bool fileExists(const std::string& path);
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
// A bitmap file of width x height, 24 bits, every pixel `rgb` (0xRRGGBB).
std::vector<uint8_t> solidBitmapFile(int32_t width, int32_t height, uint32_t rgb);
std::optional<std::vector<uint8_t>> readFile(const std::string& path);

// ---------------------------------------------------------------------------
// Waiting
// ---------------------------------------------------------------------------
// Polls `condition` every `pollMs` until it holds or `timeoutMs` passed,
// dispatching this thread's messages meanwhile. True when it held.
// Under Wine: whether the program runs there; runs a Unix command line
// through /bin/sh and waits for it (false when not under Wine or it could
// not start); the Unix path of a Windows path ("" when there is none).
bool underWine();
// Starts a Unix program (a Windows path to it, with its arguments) under
// Wine without waiting for it.
bool startUnixProgram(const std::string& commandLine);
bool runUnixShell(const std::string& command);
std::string unixPathOf(const std::string& windowsPath);

bool waitUntil(const std::function<bool()>& condition, DWORD timeoutMs, DWORD pollMs = 20);

// ---------------------------------------------------------------------------
// Processes
// ---------------------------------------------------------------------------
struct LaunchOptions {
    std::string program;      // Windows path; empty: programPath()
    std::string arguments;    // the command-line text after the program name
    std::string settingsKey;  // EASELRY_SETTINGS_KEY for the child; empty: not set
    std::string workFolder;   // the child's current folder; empty: ours
    std::vector<std::pair<std::string, std::string>> environment;  // more variables
    int showCommand = SW_SHOWNORMAL;
};

// A started process. Closing the object does not end the process; the test
// fixture (blackbox_test.h) makes sure nothing is left running.
class Process {
public:
    Process() = default;
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;

    // Starts the program; on failure returns false and describes why.
    bool start(const LaunchOptions& options, std::string* error = nullptr);

    bool started() const { return handle_ != nullptr; }
    DWORD id() const { return id_; }
    HANDLE handle() const { return handle_; }
    const std::string& commandLine() const { return commandLine_; }

    bool running() const;
    // Waits for the end; true when it ended, with its exit code.
    bool waitExit(DWORD timeoutMs, DWORD* exitCode = nullptr) const;
    std::optional<DWORD> exitCode() const;  // nothing while running
    // Ends the process at once and waits for it to be gone.
    void terminate();

    // Waits until the process's thread is in a message loop, answering a
    // null message sent to each of its top-level windows.
    bool settle(DWORD timeoutMs = 5000) const;

private:
    void close();
    HANDLE handle_ = nullptr;
    DWORD id_ = 0;
    std::string commandLine_;
};

// ---------------------------------------------------------------------------
// Windows
// ---------------------------------------------------------------------------
std::string windowText(HWND window);
std::string windowClass(HWND window);
RECT windowRect(HWND window);  // screen coordinates; all zero when gone
RECT clientRect(HWND window);
HWND windowOwner(HWND window);
DWORD windowProcess(HWND window);

// Top-level windows of a process, in z order; `className` empty takes every
// class. `visibleOnly` skips hidden windows.
std::vector<HWND> topLevelWindows(DWORD processId, std::string_view className = {},
                                  bool visibleOnly = false);
std::vector<HWND> childWindows(HWND parent);  // every descendant
HWND findChild(HWND parent, int controlId);   // a direct child with that id
// A descendant whose class and text match (either may be empty: any).
HWND findChild(HWND parent, std::string_view className, std::string_view text);

// Waits for a top-level window of the process; stops early when it ends.
HWND waitForWindow(const Process& process, std::string_view className, DWORD timeoutMs,
                   bool visibleOnly = true);
// Dialog windows (class "#32770"): message boxes and the program's dialogs.
constexpr const char kDialogClass[] = "#32770";
HWND waitForDialog(const Process& process, DWORD timeoutMs, std::string_view caption = {});
// Waits until the window no longer exists (or is hidden).
bool waitForWindowGone(HWND window, DWORD timeoutMs);

// The text of a standard message box (its static control 0xFFFF).
std::string messageBoxText(HWND box);
// Every visible dialog of the process (not the tool windows made from
// dialog templates), described as "caption: text" lines,
// for failure messages and for checking that none is shown.
std::string describeDialogs(DWORD processId);

// Button state across processes (BM_GETCHECK); -1 when it does not answer.
int buttonCheck(HWND button);

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------
// Posted messages, so that a modal box the program opens in response never
// blocks the test.
bool postMessage(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
bool postClose(HWND window);
// WM_COMMAND as a menu (code 0, no control), an accelerator (code 1) or a
// control would send it.
bool postCommand(HWND window, int commandId, int notifyCode = 0, HWND control = nullptr);
// A dialog button: WM_COMMAND (id, BN_CLICKED, button) to the dialog.
bool pressButton(HWND dialog, int controlId);
// Types `path` into an open or save dialog's file-name box and presses OK;
// false when the dialog has no such box.
bool enterFileName(HWND dialog, const std::string& path);
// BM_CLICK to the button itself, as a mouse click on it would.
bool clickButton(HWND button);

// Key messages with the lParam Windows builds (repeat 1, scan code, extended
// bit, previous-state and transition bits). `system` posts WM_SYSKEYDOWN /
// WM_SYSKEYUP with the context bit, as Alt combinations arrive.
bool postKeyDown(HWND window, UINT virtualKey, bool system = false);
bool postKeyUp(HWND window, UINT virtualKey, bool system = false);
bool postKey(HWND window, UINT virtualKey, bool system = false);  // down and up
bool postChar(HWND window, wchar_t ch);

// Mouse messages at client coordinates; `keys` are the MK_ flags.
bool postMouse(HWND window, UINT message, int x, int y, WPARAM keys = 0);
// Move, button down and up at one point.
bool postClick(HWND window, int x, int y, bool right = false);
// A left-button drag from (x0, y0) to (x1, y1) in eight moves.
void postDrag(HWND window, int x0, int y0, int x1, int y1);

// Real input through the system's input queue, to the foreground window; the
// target sees key state as with a keyboard (accelerators with Ctrl or Alt).
// `chord` is pressed in order and released in reverse.
bool bringToFront(HWND window);
bool sendKeyChord(const std::vector<UINT>& chord);
// Moves the real pointer to the middle of `window` and clicks the left
// button there, as a person would.
// Whether `at` (screen) lies on `window`'s top-level window; when another
// window covers it, that top-level window is raised first.
bool reachableAt(HWND window, POINT at);
// Whether the display shows `window`'s top-level window (under Wine, the X
// server has mapped it), waiting up to `timeoutMs`.
bool mappedOnDisplay(HWND window, DWORD timeoutMs = 5000);
// Under Wine: presses or releases the pointer's left (or right) button in
// the X server, as a mouse does, so that Wine and X agree on the buttons
// (with SendInput alone X is unaware of them, and now and then a release or
// a press arrives that nobody made). The caller
// waits for GetAsyncKeyState to show it. False when X cannot be reached
// that way (not under Wine, no xdotool): SendInput is then the way.
bool xPointerButton(bool down, bool right = false);
bool clickWithPointer(HWND window);
// The same, again until `done` holds (messages are pumped while waiting):
// a loaded machine under Wine now and then loses a click. False when it
// never held after a few clicks.
bool clickWithPointerUntil(HWND window, const std::function<bool()>& done, DWORD eachMs = 3000);

// A top-most borderless window of one colour at `place` (screen), as
// another program's window would be; gone with the object.
class SolidWindow {
public:
    SolidWindow(COLORREF color, RECT place);
    ~SolidWindow();
    SolidWindow(const SolidWindow&) = delete;
    SolidWindow& operator=(const SolidWindow&) = delete;
    HWND window() const { return window_; }

private:
    HBRUSH brush_ = nullptr;
    HWND window_ = nullptr;
};

// The bitmap on the clipboard (CF_BITMAP), read as 0x00RRGGBB pixels,
// rows from the top; `present` false when there is none.
struct ClipboardBitmap {
    bool present = false;
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    bool allAre(uint32_t rgb) const;
};
ClipboardBitmap clipboardBitmap();

// ---------------------------------------------------------------------------
// Registry (HKEY_CURRENT_USER)
// ---------------------------------------------------------------------------
struct RegistryValue {
    DWORD type = REG_NONE;
    std::vector<uint8_t> data;
};

// A key under HKEY_CURRENT_USER and its sections (subkeys).
class RegistryKey {
public:
    RegistryKey() = default;
    explicit RegistryKey(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }

    bool exists(std::string_view section = {}) const;
    std::optional<RegistryValue> read(std::string_view section, std::string_view name) const;
    // Binary values as stored (any type); strings of REG_SZ values as UTF-8
    // without the terminating zero (nothing for other types).
    std::optional<std::vector<uint8_t>> readBytes(std::string_view section, std::string_view name) const;
    std::optional<std::string> readText(std::string_view section, std::string_view name) const;
    std::vector<std::string> valueNames(std::string_view section) const;

    bool writeBinary(std::string_view section, std::string_view name, const void* data, size_t size);
    bool writeBinary(std::string_view section, std::string_view name, const std::vector<uint8_t>& data) {
        return writeBinary(section, name, data.data(), data.size());
    }
    bool writeText(std::string_view section, std::string_view name, std::string_view text);
    bool removeValue(std::string_view section, std::string_view name);
    // Deletes the key with everything under it; true when it is gone.
    bool removeTree();

private:
    std::wstring sectionPath(std::string_view section) const;
    std::string path_;
};

// Little-endian 32-bit field of a byte block; nothing when it does not fit.
std::optional<int32_t> le32(const std::vector<uint8_t>& bytes, size_t offset);

// ---------------------------------------------------------------------------
// Screen
// ---------------------------------------------------------------------------
RECT screenRect();  // the whole (virtual) screen
bool captureRect(const RECT& rect, RgbImage& out);
bool captureScreen(RgbImage& out);
// The window's rectangle as it shows on the screen (what covers it shows too).
bool captureWindow(HWND window, RgbImage& out);
// Captures until two captures in a row agree (the windows have finished
// drawing) or the timeout passed; the last capture is kept either way.
bool captureScreenSettled(RgbImage& out, DWORD timeoutMs = 2000);
bool savePng(const std::string& path, const RgbImage& image);

}  // namespace easelry::gui
