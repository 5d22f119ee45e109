#pragma once
// In-process GUI tests: the shell runs inside the test, which starts the
// program's spine with a command line and its own settings key, looks at
// the frame, the menus and the core records, and closes it again.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/canvas_render.h"
#include "workspace/workspace.h"
#include "gui_harness.h"

namespace easelry::inproc {

// Runs the thread's messages until `done` holds or the time is up.
bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs);
void pumpPending();

// Answers modal boxes of this thread from a timer: each box found is
// recorded with its text and dismissed with `button`. A DialogDriver alive
// at the same time sees every dialog first; what it takes is left to it.
class ModalAnswerer {
public:
    explicit ModalAnswerer(int button);
    ~ModalAnswerer();
    std::vector<std::string> texts;

private:
    static void CALLBACK onTimer(HWND, UINT, UINT_PTR, DWORD);
    int button_;
    UINT_PTR timer_;
};

// Answers dialogs of this thread from a timer with a callback of the test's:
// it gets each visible dialog once and returns true when it dealt with it.
class DialogDriver {
public:
    explicit DialogDriver(std::function<bool(HWND)> answer);
    ~DialogDriver();
    int handled = 0;

private:
    friend class ModalAnswerer;
    static void CALLBACK onTimer(HWND, UINT, UINT_PTR, DWORD);
    bool took(HWND dialog) const;
    std::function<bool(HWND)> answer_;
    std::vector<HWND> seen_;
    std::vector<HWND> offering_;  // dialogs being handed to the callback now
    UINT_PTR timer_;
};

// Fills the file name of an open or save dialog and presses its OK button.
bool answerFileDialog(HWND dialog, const std::string& path);
// Whether a dialog is an open or save dialog (it has the file-type box);
// picks filter `index` (1-based) in that box.
bool isFileDialog(HWND dialog);
void chooseFilter(HWND dialog, int index);

// A folder of its own in the temporary folder for a test's files.
std::string makeTempFolder(const std::string& name);
// Writes an icon file holding blank images of the given formats (the first
// one first); with `cursor` its type word says cursor.
void writeIconOf(const std::string& path, const std::vector<FormatKey>& keys, bool cursor = false);

// What the user sees of the frame's controls.
bool toolbarEnabled(int command);  // TB_ISBUTTONENABLED of the main toolbar
bool toolbarPressed(int command);
// The state of a menu item once its popup (0 File ... 4 Help) opened as the
// menu bar opens it (the frame applies its rules first).
UINT menuItemState(int popup, UINT command);
bool menuItemEnabled(int popup, UINT command);
// The items of the image-format list: the record of each.
std::vector<int> formatListItems();

// The client point at the middle of pixel (x, y)'s canvas cell.
POINT canvasPoint(int32_t x, int32_t y);
inline LPARAM canvasLParam(int32_t x, int32_t y) {
    const POINT p = canvasPoint(x, y);
    return MAKELPARAM(p.x, p.y);
}
// A stroke sent to the frame as mouse messages: press at the first pixel,
// moves, release at the last.
void sendCanvasStroke(const std::vector<POINT>& pixels, int button = 0);

// The pixels of a client rectangle of a window as the screen shows them,
// as 0x00RRGGBB words; and whether two pictures agree (with the first
// difference when they do not).
PixelBuffer captureClient(HWND window, int x, int y, int width, int height);
::testing::AssertionResult samePixels(const PixelBuffer& screen, const PixelBuffer& core);

// Under Wine: runs a Unix command line through /bin/sh and waits for it
// (false when not under Wine or it could not start); the Unix path of a
// Windows path ("" when there is none).
bool runUnixShell(const std::string& command);
std::string unixPathOf(const std::string& windowsPath);

// Real input through the system's queue (SendInput), to whatever window is
// under the pointer or has the focus, as a person's mouse and keyboard.
void realPointerTo(HWND window, POINT client);
void realButton(bool down, bool right = false);
void realKey(WORD virtualKey, bool down);
// Types `text` to the window with the focus, one character at a time.
void realText(const std::string& text);
// The real pointer onto pixel (x, y)'s canvas cell, again until the canvas
// has seen it there (Wine now and then drops a single move); false when
// it never did.
bool realPointerToCell(int32_t x, int32_t y);
// A press of the left button at the first cell, moves through the others
// and the release at the last, with the real pointer.
void realStrokeThrough(const std::vector<CellPos>& path);

class InProcessTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the program; false when start-up failed.
    bool start(const std::string& commandLine = "");
    // Closes the frame through the close path and waits for the end.
    void close();
    // Stores a preferred-format list of one entry, so that the new icon
    // made at start-up has that format.
    void storeFirstFormat(int32_t width, int32_t height, int32_t colorFormat);
    // Saves a picture of the whole screen, once the windows have finished
    // drawing, as <EASELRY_ARTIFACTS>\<suite>.<test>-<suffix>.png; returns
    // the path, empty when no folder is set or it could not be written.
    std::string screenshot(const std::string& suffix = {});
    gui::RegistryKey settings;
    bool started = false;
};

}  // namespace easelry::inproc
