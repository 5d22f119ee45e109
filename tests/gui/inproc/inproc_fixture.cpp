// The in-process GUI tests' fixture: starting the shell, answering dialogs, real input, reading back the
// controls.
#include "inproc_fixture.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cctype>

#include "app/frame_layout.h"
#include "app/settings.h"
#include "app/win32/canvas_mouse.h"
#include "app/win32/controls.h"
#include "shell/win32/shell.h"
#include "app/win32/startup.h"
#include "formats/icon_io.h"

namespace easelry::inproc {

namespace {
// Timer callbacks carry no pointer to their object, so the live one is found here. The constructor
// overwrites it and the destructor clears it, so two answerers must not be alive together.
ModalAnswerer* activeAnswerer = nullptr;
// Set when pumpPending takes a WM_QUIT off the queue; close() clears it and then waits for it.
bool quitSeen = false;
}  // namespace

void pumpPending() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // WM_QUIT is remembered and swallowed: the test process goes on after the program's end,
        // and messages queued behind it are still dispatched.
        if (msg.message == WM_QUIT) {
            quitSeen = true;
            continue;
        }
        if (preTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// The condition is tested before the first pump, so one that already holds returns true with no
// message handled. The time limit is checked between pumps: a modal loop entered from a dispatched
// message can outlast it.
bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (!done()) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // it gives 0x20, 32 ms.
        if (GetTickCount() - start > timeoutMs) return false;
        pumpPending();
        Sleep(5);
    }
    return true;
}

ModalAnswerer::ModalAnswerer(int button) : button_(button) {
    activeAnswerer = this;
    // A timer without a window is run by whichever loop dispatches this thread's messages, the
    // modal loop of a box included, so a box can be answered while the test's own code is blocked
    // beneath it. The system picks the id, kept for KillTimer.
    timer_ = SetTimer(nullptr, 0, 50, onTimer);
}

ModalAnswerer::~ModalAnswerer() {
    KillTimer(nullptr, timer_);
    activeAnswerer = nullptr;
}

namespace {
DialogDriver* activeDriver = nullptr;
}

void CALLBACK ModalAnswerer::onTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (!activeAnswerer) return;
    // The driver looks first within the same tick; otherwise the order of the two timers would
    // decide whether a new dialog is offered to the callback or dismissed below.
    if (activeDriver) DialogDriver::onTimer(nullptr, 0, 0, 0);
    DWORD pid = GetCurrentProcessId();
    for (HWND box : gui::topLevelWindows(pid, "#32770")) {
        if (!IsWindowVisible(box) || box == shell().paintModifiers) continue;  // a tool window, not a box
        // A dialog the callback refused is in neither of the driver's lists, so it falls through
        // and is dismissed here.
        if (activeDriver && activeDriver->took(box)) continue;
        activeAnswerer->texts.push_back(gui::messageBoxText(box));
        // Posted, so the box acts on it in its own loop after this callback has returned. The zero
        // high word is BN_CLICKED, which makes it read as a click on that button.
        PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(activeAnswerer->button_), 0);
    }
}

DialogDriver::DialogDriver(std::function<bool(HWND)> answer) : answer_(std::move(answer)) {
    activeDriver = this;
    timer_ = SetTimer(nullptr, 0, 50, onTimer);
}

DialogDriver::~DialogDriver() {
    KillTimer(nullptr, timer_);
    activeDriver = nullptr;
}

bool DialogDriver::took(HWND dialog) const {
    return std::find(seen_.begin(), seen_.end(), dialog) != seen_.end() ||
           std::find(offering_.begin(), offering_.end(), dialog) != offering_.end();
}

// A dialog whose callback returns false is not recorded, so a later tick offers it again; a test
// can use that to wait until a dialog is ready.
void CALLBACK DialogDriver::onTimer(HWND, UINT, UINT_PTR, DWORD) {
    DialogDriver* d = activeDriver;
    if (!d) return;
    for (HWND dialog : gui::topLevelWindows(GetCurrentProcessId(), "#32770")) {
        if (!IsWindowVisible(dialog) || dialog == shell().paintModifiers) continue;
        if (d->took(dialog)) continue;
        // A callback that pumps messages (a screenshot, a nested wait) must
        // not be offered its own dialog again meanwhile.
        d->offering_.push_back(dialog);
        bool handledIt = d->answer_(dialog);
        // Looked up afresh: nested ticks during the callback may have added and removed other
        // entries, so an iterator or index from before the call could be stale.
        d->offering_.erase(std::find(d->offering_.begin(), d->offering_.end(), dialog));
        if (handledIt) {
            d->seen_.push_back(dialog);
            ++d->handled;
        }
    }
}

bool answerFileDialog(HWND dialog, const std::string& path) {
    // The file name box: a combo box (cmb13) in the newer dialogs, an edit
    // box (edt1) in the older.
    HWND name = GetDlgItem(dialog, 0x47C);
    if (!name) name = GetDlgItem(dialog, 0x480);
    if (!name) return false;
    SetWindowTextA(name, path.c_str());
    // Posted, not sent, so that the caller's callback can return before the dialog closes or puts
    // up a further box.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    return true;
}

bool toolbarEnabled(int command) {
    return SendMessageA(shell().toolbar, TB_ISBUTTONENABLED, static_cast<WPARAM>(command), 0) != 0;
}

bool toolbarPressed(int command) {
    return SendMessageA(shell().toolbar, TB_ISBUTTONPRESSED, static_cast<WPARAM>(command), 0) != 0;
}

UINT menuItemState(int popup, UINT command) {
    HMENU menu = GetSubMenu(GetMenu(shell().frame), popup);
    // Sent, so the frame has updated the items before the state is read. The last argument is the
    // popup's position; its zero high word says it is not the window menu.
    SendMessageA(shell().frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), popup);
    return GetMenuState(menu, command, MF_BYCOMMAND);
}

bool menuItemEnabled(int popup, UINT command) {
    // For a command the popup lacks, GetMenuState gives 0xFFFFFFFF, which has both bits set, so a
    // missing item counts as not enabled.
    return (menuItemState(popup, command) & (MF_GRAYED | MF_DISABLED)) == 0;
}

std::vector<int> formatListItems() {
    HWND list = GetDlgItem(shell().frame, 1124);
    std::vector<int> out;
    const LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
    // An error count (LB_ERR, -1) skips the loop like an empty list does.
    for (LRESULT i = 0; i < n; ++i) out.push_back(static_cast<int>(SendMessageA(list, LB_GETITEMDATA, i, 0)));
    return out;
}

POINT canvasPoint(int32_t x, int32_t y) {
    // Uses the geometry of this moment, so a point kept across a change of layout may lie in
    // another cell. A cell from 10 to 18 gives 14.
    const LayoutRect r = cellOf(currentCanvasGeometry(), x, y);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// `pixels` holds image pixels, not client points, and must not be empty. The messages go straight
// to the frame's window procedure: each is handled before the next is sent, and the real pointer
// stays where it is.
void sendCanvasStroke(const std::vector<POINT>& pixels, int button) {
    HWND frame = shell().frame;
    const UINT down = button ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, up = button ? WM_RBUTTONUP : WM_LBUTTONUP;
    const WPARAM held = button ? MK_RBUTTON : MK_LBUTTON;
    // Converted anew for each message, so a change of the canvas geometry during the stroke is
    // followed.
    auto at = [](POINT p) { return canvasLParam(p.x, p.y); };
    SendMessageA(frame, WM_MOUSEMOVE, 0, at(pixels.front()));
    SendMessageA(frame, down, held, at(pixels.front()));
    for (size_t i = 1; i < pixels.size(); ++i) SendMessageA(frame, WM_MOUSEMOVE, held, at(pixels[i]));
    SendMessageA(frame, up, 0, at(pixels.back()));
}

// Gives up silently after five tries; a caller that depends on the move has to check its effect,
// as realPointerToCell does.
void realPointerTo(HWND window, POINT client) {
    // A dialog or floating window just shown may not be on the display yet,
    // and a press meanwhile would reach the window beneath.
    static HWND lastMapped = nullptr;
    HWND root = GetAncestor(window, GA_ROOT);
    // Remembered only when the check succeeded, so a window not yet on the display is asked about
    // again at the next call.
    if (root != shell().frame && root != lastMapped && gui::mappedOnDisplay(window)) lastMapped = root;
    ClientToScreen(window, &client);
    auto there = [&] {
        POINT at{};
        return GetCursorPos(&at) && at.x == client.x && at.y == client.y;
    };
    // Under Wine the pointer lives in the X server, and a motion event it
    // sent before (from where the pointer was) may still be on its way and
    // put the pointer back: the move is made again until it holds.
    for (int attempt = 0; attempt < 5; ++attempt) {
        SetCursorPos(client.x, client.y);
        // SetCursorPos moves the pointer; a real move event lets the window see it.
        INPUT in{};
        in.type = INPUT_MOUSE;
        in.mi.dwFlags = MOUSEEVENTF_MOVE;
        SendInput(1, &in, sizeof in);
        pumpPending();
        if (!pumpUntil(there, 1000)) continue;
        // Arriving once is not enough: the pause lets a late motion event come in, and the
        // position is checked again before the move counts.
        Sleep(20);
        pumpPending();
        if (there()) return;
    }
}

void realButton(bool down, bool right) {
    if (gui::xPointerButton(down, right)) {
        // The press reaches this thread through the X server: wait for it.
        const int key = right ? VK_RBUTTON : VK_LBUTTON;
        // GetAsyncKeyState is negative while the key is down, so the one comparison waits for a
        // press and for a release alike.
        pumpUntil([&] { return (GetAsyncKeyState(key) < 0) == down; }, 3000);
        pumpPending();
        return;
    }
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = right ? (down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP)
                          : (down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
    SendInput(1, &in, sizeof in);
    pumpPending();
}

namespace {

// Under Wine the modifier keys' state follows the X server's: each pointer
// motion brings it back to what X holds, so a Shift sent with SendInput
// alone is let go at the next move. The X server is told through xdotool,
// as a keyboard would press the key there.
const char* xKeyName(WORD virtualKey) {
    switch (virtualKey) {
        case VK_SHIFT: return "shift";
        case VK_CONTROL: return "ctrl";
        case VK_MENU: return "alt";
        // Keys without a name here make xKey return false, and realKey then sends them with
        // SendInput.
        default: return nullptr;
    }
}

bool xKey(WORD virtualKey, bool down) {
    // Worked out once, at the first call. Z: is the drive on which Wine by default shows the Unix
    // root.
    static const bool available = gui::underWine() && GetFileAttributesA("Z:\\usr\\bin\\xdotool") != INVALID_FILE_ATTRIBUTES;
    const char* name = xKeyName(virtualKey);
    if (!available || !name) return false;
    // The caller waits for the key to arrive; Wine gives no handle to wait on.
    return gui::startUnixProgram(std::string("Z:\\usr\\bin\\xdotool ") + (down ? "keydown " : "keyup ") + name);
}

}  // namespace

bool runUnixShell(const std::string& command) { return gui::runUnixShell(command); }

std::string unixPathOf(const std::string& windowsPath) { return gui::unixPathOf(windowsPath); }

void realKey(WORD virtualKey, bool down) {
    if (xKey(virtualKey, down)) {
        // The key reaches this thread through the X server: wait for it.
        pumpUntil([&] { return (GetAsyncKeyState(virtualKey) < 0) == down; }, 3000);
        pumpPending();
        return;
    }
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = virtualKey;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &in, sizeof in);
    pumpPending();
}

void realText(const std::string& text) {
    for (const wchar_t c : gui::widen(text)) {
        INPUT in[2]{};
        for (INPUT& i : in) {
            i.type = INPUT_KEYBOARD;
            // With KEYEVENTF_UNICODE the scan code field carries a UTF-16 unit and the virtual key
            // stays 0. TranslateMessage in pumpPending turns it into a WM_CHAR, so no keyboard
            // layout has to contain the character.
            i.ki.wScan = c;
            i.ki.dwFlags = KEYEVENTF_UNICODE;
        }
        in[1].ki.dwFlags |= KEYEVENTF_KEYUP;
        SendInput(2, in, sizeof(INPUT));
        pumpPending();
    }
}

// The pixels of a client rectangle as the screen shows them, read from the
// window's DC, as 0x00RRGGBB words.
PixelBuffer captureClient(HWND window, int x, int y, int width, int height) {
    PixelBuffer out;
    out.width = width;
    out.height = height;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory; a positive one would deliver the picture
    // upside down.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    // At 32 bits a row has no padding, so the whole picture can be copied below as one run of
    // width * height words.
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, section);
    HDC dc = GetDC(window);
    BitBlt(memory, 0, 0, width, height, dc, x, y, SRCCOPY);
    ReleaseDC(window, dc);
    // GDI may batch its calls; the copy has to be finished before the bits are read directly.
    GdiFlush();
    const uint32_t* p = static_cast<const uint32_t*>(bits);
    out.pixels.assign(p, p + size_t(width) * size_t(height));
    // The top byte of such a pixel carries no colour and may hold anything: 0xFF123456 becomes
    // 0x00123456, which can be compared.
    for (uint32_t& px : out.pixels) px &= 0xFFFFFFu;
    // The section must leave the DC before it can be deleted, and `bits` is gone with it, so the
    // pixels were copied out first.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(section);
    return out;
}

::testing::AssertionResult samePixels(const PixelBuffer& screen, const PixelBuffer& core) {
    // Checked first because the loops below use the core picture's bounds for both.
    if (screen.width != core.width || screen.height != core.height)
        return ::testing::AssertionFailure() << "sizes " << screen.width << "x" << screen.height << " and "
                                             << core.width << "x" << core.height;
    int differing = 0;
    std::string first;
    for (int32_t y = 0; y < core.height; ++y)
        for (int32_t x = 0; x < core.width; ++x)
            if (screen.at(x, y) != core.at(x, y)) {
                // Counting goes on to the end, but only the first difference, in row order, is
                // described.
                if (differing++ == 0) {
                    char text[96];
                    snprintf(text, sizeof text, "first at (%d, %d): screen %06X, core %06X", x, y,
                             unsigned(screen.at(x, y)), unsigned(core.at(x, y)));
                    first = text;
                }
            }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ; " << first;
}

bool isFileDialog(HWND d) { return GetDlgItem(d, 0x470) != nullptr; }

void chooseFilter(HWND dialog, int index) {
    HWND types = GetDlgItem(dialog, 0x470);  // cmb1
    // Filter 1 is entry 0. CB_SETCURSEL does not notify the parent, so the message after it tells
    // the dialog that a choice was made.
    SendMessageA(types, CB_SETCURSEL, static_cast<WPARAM>(index - 1), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(0x470, CBN_SELENDOK), reinterpret_cast<LPARAM>(types));
}

std::string makeTempFolder(const std::string& name) {
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    // The process id keeps test programs running side by side apart. A folder already there is
    // used as it is, with its contents.
    std::string f = std::string(folder) + "easelry-" + name + "-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(f.c_str(), nullptr);
    return f;
}

void writeIconOf(const std::string& path, const std::vector<FormatKey>& keys, bool cursor) {
    Workspace ws;
    PaletteState palette;
    InkState inks;
    Notices notices;
    ws.newFormatOrder = FormatOrder{};
    // The first key, which must exist, goes in as the preferred format for the workspace made
    // next; the remaining keys are added to it as further images.
    ws.newFormatOrder[0] = {keys[0].width, keys[0].height, keys[0].colorFormat};
    newWorkspace(ws, palette, inks, notices, true);
    for (size_t i = 1; i < keys.size(); ++i) addImageFormat(ws, palette, inks, notices, keys[i], false);
    auto bytes = writeIconFile(ws, ResourceType::Icon);
    ASSERT_FALSE(bytes.empty());
    // Byte 2 is the low byte of the header's little-endian type word: 1 for an icon, 2 for a
    // cursor. The directory entries stay as written for an icon.
    if (cursor) bytes[2] = 2;
    ASSERT_TRUE(gui::writeFile(path, bytes));
}

bool realPointerToCell(int32_t x, int32_t y) {
    const CellPos want{x, y};
    for (int attempt = 0; attempt < 4; ++attempt) {
        realPointerTo(shell().frame, canvasPoint(x, y));
        // Asks the canvas's own record rather than the cursor position, since the pointer can
        // arrive without the frame having handled a move.
        if (pumpUntil([want] { return canvasInputState().shown == want || canvasInputState().previous == want; },
                      1000))
            return true;
    }
    return false;
}

void realStrokeThrough(const std::vector<CellPos>& path) {
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(realPointerToCell(path.front().x, path.front().y));
    realButton(true);
    // The moves must not start before the canvas knows the button is down, or they would count as
    // plain hovering.
    pumpUntil([] { return canvasInputState().buttonDown; }, 1000);
    for (size_t i = 1; i < path.size(); ++i) ASSERT_TRUE(realPointerToCell(path[i].x, path[i].y));
    realButton(false);
    pumpUntil([] { return !canvasInputState().buttonDown; }, 1000);
    pumpPending();
}

void InProcessTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string key = std::string("Software\\IkonelTest\\inproc-") + info->test_suite_name() + "-" +
                      info->name() + "-" + std::to_string(GetCurrentProcessId());
    settings = gui::RegistryKey(key);
    // Clears what an earlier run with the same process id may have left behind.
    settings.removeTree();
    SetEnvironmentVariableA("EASELRY_SETTINGS_KEY", key.c_str());
    quitSeen = false;
}

bool InProcessTest::start(const std::string& commandLine) {
    started = beginProgram(GetModuleHandleA(nullptr), commandLine.c_str(), SW_SHOWNORMAL);
    pumpPending();
    return started;
}

void InProcessTest::close() {
    Shell& s = shell();
    if (!s.frame) return;
    // An earlier WM_QUIT must not satisfy the wait below. A changed icon raises a box during the
    // close, so a ModalAnswerer or DialogDriver has to be alive by then.
    quitSeen = false;
    PostMessageA(s.frame, WM_CLOSE, 0, 0);
    pumpUntil([] { return quitSeen && shell().frame == nullptr; }, 5000);
}

// Call before start(), as the list is read at start-up. The entries after the first stay zero.
void InProcessTest::storeFirstFormat(int32_t width, int32_t height, int32_t colorFormat) {
    FormatOrder order{};
    order[0] = {width, height, colorFormat};
    auto bytes = encodeFormatOrder(order);
    settings.writeBinary("Persistent", "New Format Order", bytes.data(), bytes.size());
}

void InProcessTest::TearDown() {
    {
        // A test that left the icon changed is answered "No" when it closes.
        ModalAnswerer discard(IDNO);
        if (shell().frame) close();
    }
    // Reached with a frame only when close() ran out of time. The tests share one process, so the
    // window and the shell's state must not last into the next one.
    if (shell().frame) DestroyWindow(shell().frame);
    pumpPending();
    resetShell();
    // Removed after the frame is gone, so that anything stored while closing goes too.
    settings.removeTree();
    SetEnvironmentVariableA("EASELRY_SETTINGS_KEY", nullptr);
}

std::string InProcessTest::screenshot(const std::string& suffix) {
    const std::string folder = gui::artifactsFolder();
    if (folder.empty() || !gui::makeFolders(folder)) return {};
    pumpPending();
    gui::RgbImage image;
    gui::captureScreenSettled(image);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    if (!suffix.empty()) name += "-" + suffix;
    // Parameterised tests have slashes in their names, which would be taken for folders:
    // "Modes/Paint.Draws/3" becomes "Modes_Paint.Draws_3".
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
    const std::string path = folder + "\\" + name + ".png";
    return gui::savePng(path, image) ? path : std::string();
}

}  // namespace easelry::inproc
