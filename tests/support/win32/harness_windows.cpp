// Finding the program's windows, reading them and posting input to them.
#include "gui_harness.h"

namespace easelry::gui {

namespace {

// Finds windows of a process, reads their state and drives them in two ways. Posted messages go
// straight to one window's queue and return before they are handled, so callers wait for the
// effect; real input moves the pointer or sends keys, and needs the target in front and mapped.
// Searches build on topLevelWindows and childWindows, and the wait functions poll them. This
// bound, in milliseconds, keeps a program that does not answer from holding up a text or button
// query.
constexpr DWORD kAnswerTimeoutMs = 2000;

// Both the filter and the result list of one enumeration. Its address travels through the LPARAM,
// which works because EnumWindows returns only after its last callback.
struct TopLevelQuery {
    DWORD processId;
    std::wstring className;
    bool visibleOnly;
    std::vector<HWND> found;
};

BOOL CALLBACK collectTopLevel(HWND window, LPARAM param) {
    auto* q = reinterpret_cast<TopLevelQuery*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    // Each path returns TRUE, since FALSE would end the enumeration and lose the windows still to
    // come.
    if (pid != q->processId) return TRUE;
    if (q->visibleOnly && !IsWindowVisible(window)) return TRUE;
    // An empty class name accepts windows of any class.
    if (!q->className.empty()) {
        wchar_t name[256] = {};
        GetClassNameW(window, name, 256);
        if (q->className != name) return TRUE;
    }
    q->found.push_back(window);
    return TRUE;
}

// EnumChildWindows also walks grandchildren, so the list holds descendants at every depth.
BOOL CALLBACK collectChild(HWND window, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}

// Builds the lParam a real keystroke would carry: repeat count 1 in the low word, scan code from
// bit 16, extended flag at bit 24. The left arrow, scan code 0x4B, gives 0x014B0001 going down and
// 0xC14B0001 coming up.
LPARAM keyParam(UINT virtualKey, bool up, bool system) {
    UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC) & 0xFF;
    LPARAM lp = 1 | (static_cast<LPARAM>(scan) << 16);
    switch (virtualKey) {
    // These keys are marked as extended, which tells them from the numeric pad keys that share
    // their scan codes.
    case VK_INSERT: case VK_DELETE: case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_RCONTROL: case VK_RMENU:
    case VK_DIVIDE: case VK_NUMLOCK:
        lp |= LPARAM{1} << 24;
        break;
    default:
        break;
    }
    // Bit 29 says that Alt is held, as it is for WM_SYSKEYDOWN and WM_SYSKEYUP.
    if (system) lp |= LPARAM{1} << 29;
    // A release reports the key as previously down (bit 30) and now going up (bit 31).
    if (up) lp |= (LPARAM{1} << 30) | (LPARAM{1} << 31);
    return lp;
}

}  // namespace

std::string windowText(HWND window) {
    if (!IsWindow(window)) return {};
    // WM_GETTEXT is marshalled across processes; windows whose process does
    // not answer fall back to the text the window manager keeps.
    DWORD_PTR length = 0;
    if (SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &length) &&
        length < 65536) {
        // One more character than reported, because WM_GETTEXT counts the terminator in the buffer
        // size.
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        DWORD_PTR got = 0;
        if (SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                                SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &got)) {
            // The answer excludes the terminator: length 5 makes a buffer of 6 and a reply of 5
            // trims it to 5. A reply as large as the buffer or larger is held to one less.
            text.resize(got < text.size() ? static_cast<size_t>(got) : text.size() - 1);
            return narrow(text);
        }
    }
    wchar_t buffer[1024] = {};
    // For a window of another process this reads the stored caption without sending a message, so
    // it cannot hang. Text beyond 1023 characters is cut.
    const int n = GetWindowTextW(window, buffer, 1024);
    return narrow(std::wstring_view(buffer, n > 0 ? static_cast<size_t>(n) : 0));
}

std::string windowClass(HWND window) {
    wchar_t name[256] = {};
    const int n = GetClassNameW(window, name, 256);
    return narrow(std::wstring_view(name, n > 0 ? static_cast<size_t>(n) : 0));
}

RECT windowRect(HWND window) {
    RECT r{};
    // A failed call yields an empty rectangle at the origin, which clickWithPointer and
    // captureRect both turn down.
    if (!GetWindowRect(window, &r)) r = RECT{};
    return r;
}

RECT clientRect(HWND window) {
    RECT r{};
    if (!GetClientRect(window, &r)) r = RECT{};
    return r;
}

// The owner is not the parent: a dialog is owned by the window it belongs to but is no child of
// it.
HWND windowOwner(HWND window) { return GetWindow(window, GW_OWNER); }

DWORD windowProcess(HWND window) {
    // Stays 0 when the window no longer exists.
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return pid;
}

std::vector<HWND> topLevelWindows(DWORD processId, std::string_view className, bool visibleOnly) {
    TopLevelQuery q{processId, widen(className), visibleOnly, {}};
    EnumWindows(collectTopLevel, reinterpret_cast<LPARAM>(&q));
    return q.found;
}

std::vector<HWND> childWindows(HWND parent) {
    std::vector<HWND> found;
    if (IsWindow(parent)) EnumChildWindows(parent, collectChild, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Looks at direct children only, although childWindows lists deeper ones. Ids are compared by
// their low 16 bits, so -1 and 0xFFFF mean the same control.
HWND findChild(HWND parent, int controlId) {
    for (HWND child : childWindows(parent))
        if (GetParent(child) == parent && (GetDlgCtrlID(child) & 0xFFFF) == (controlId & 0xFFFF))
            return child;
    return nullptr;
}

// Searches descendants at any depth; an empty class or text matches everything. The class is
// compared first because asking for the text may cost a message to the other process and a wait.
HWND findChild(HWND parent, std::string_view className, std::string_view text) {
    for (HWND child : childWindows(parent)) {
        if (!className.empty() && windowClass(child) != className) continue;
        if (!text.empty() && windowText(child) != text) continue;
        return child;
    }
    return nullptr;
}

HWND waitForWindow(const Process& process, std::string_view className, DWORD timeoutMs, bool visibleOnly) {
    HWND found = nullptr;
    waitUntil(
        [&] {
            auto windows = topLevelWindows(process.id(), className, visibleOnly);
            if (!windows.empty()) found = windows.front();
            // A process that has exited can open no more windows, so waiting stops early and null
            // is returned instead of using up the timeout.
            return found != nullptr || !process.running();
        },
        timeoutMs);
    return found;
}

// A floating tool window made from a dialog template (the Paint Modifiers
// window) is no dialog the program waits on.
bool isToolWindow(HWND w) { return (GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0; }

HWND waitForDialog(const Process& process, DWORD timeoutMs, std::string_view caption) {
    HWND found = nullptr;
    waitUntil(
        [&] {
            for (HWND w : topLevelWindows(process.id(), kDialogClass, true)) {
                if (isToolWindow(w)) continue;
                // An empty caption takes the first dialog found, otherwise the title must match
                // exactly. Tool windows were passed over above.
                if (caption.empty() || windowText(w) == caption) {
                    found = w;
                    break;
                }
            }
            return found != nullptr || !process.running();
        },
        timeoutMs);
    return found;
}

bool waitForWindowGone(HWND window, DWORD timeoutMs) {
    // A window that is merely hidden counts as gone too, since programs may hide a window instead
    // of destroying it.
    return waitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); }, timeoutMs);
}

std::string messageBoxText(HWND box) {
    for (HWND child : childWindows(box))
        if ((GetDlgCtrlID(child) & 0xFFFF) == 0xFFFF && windowClass(child) == "Static") return windowText(child);
    return {};
}

// Writes one entry per visible dialog, as "caption": "text" and a line end, leaving out the text
// when there is none. An empty result means no dialog is open.
std::string describeDialogs(DWORD processId) {
    std::string out;
    for (HWND w : topLevelWindows(processId, kDialogClass, true)) {
        if (isToolWindow(w)) continue;
        out += "\"" + windowText(w) + "\"";
        const std::string text = messageBoxText(w);
        if (!text.empty()) out += ": \"" + text + "\"";
        out += "\n";
    }
    return out;
}

int buttonCheck(HWND button) {
    DWORD_PTR state = 0;
    // -1 marks a button that did not answer, apart from the real states, of which 0 is unchecked.
    if (!SendMessageTimeoutW(button, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &state)) return -1;
    return static_cast<int>(state);
}

// True means that the message was queued, not that the window has acted on it.
bool postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return IsWindow(window) && PostMessageW(window, message, wParam, lParam);
}

bool postClose(HWND window) { return postMessage(window, WM_CLOSE); }

bool postCommand(HWND window, int commandId, int notifyCode, HWND control) {
    // The command id goes into the low word and the notification code into the high word, as
    // WM_COMMAND expects.
    return postMessage(window, WM_COMMAND, MAKEWPARAM(commandId, notifyCode), reinterpret_cast<LPARAM>(control));
}

// Notifies the dialog as its button would, without touching the button. When the id is not found
// the command is still posted, with a null control handle.
bool pressButton(HWND dialog, int controlId) {
    HWND button = findChild(dialog, controlId);
    return postCommand(dialog, controlId, BN_CLICKED, button);
}

bool enterFileName(HWND dialog, const std::string& path) {
    HWND name = GetDlgItem(dialog, 0x47C);  // the combo box of the Explorer-style dialog
    // The second id is tried when the dialog has no control with the first.
    if (!name) name = GetDlgItem(dialog, 0x480);
    if (!name) return false;
    // Sent rather than posted: the name must be in place before OK is handled, and the temporary
    // string must outlive the call.
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(widen(path).c_str()));
    return pressButton(dialog, IDOK);
}

// Posted because a sent click would not return until its handler ends, which for a button that
// opens a modal dialog is when that dialog closes.
bool clickButton(HWND button) { return postMessage(button, BM_CLICK); }

bool postKeyDown(HWND window, UINT virtualKey, bool system) {
    return postMessage(window, system ? WM_SYSKEYDOWN : WM_KEYDOWN, virtualKey, keyParam(virtualKey, false, system));
}

bool postKeyUp(HWND window, UINT virtualKey, bool system) {
    return postMessage(window, system ? WM_SYSKEYUP : WM_KEYUP, virtualKey, keyParam(virtualKey, true, system));
}

// The release is not posted when the press could not be.
bool postKey(HWND window, UINT virtualKey, bool system) {
    return postKeyDown(window, virtualKey, system) && postKeyUp(window, virtualKey, system);
}

// The lParam of 1 is the repeat count; no scan code is supplied.
bool postChar(HWND window, wchar_t ch) { return postMessage(window, WM_CHAR, ch, 1); }

// Coordinates are relative to the client area and each is packed into 16 bits. The real pointer
// stays where it is.
bool postMouse(HWND window, UINT message, int x, int y, WPARAM keys) {
    return postMessage(window, message, keys, MAKELPARAM(x, y));
}

void postDrag(HWND window, int x0, int y0, int x1, int y1) {
    postMouse(window, WM_MOUSEMOVE, x0, y0);
    postMouse(window, WM_LBUTTONDOWN, x0, y0, MK_LBUTTON);
    // Eight moves trace the line in integer steps: from 0 to 100 they are 12, 25, 37, 50, 62, 75,
    // 87, 100. The last one lands exactly on the end point, where the button is then released.
    for (int i = 1; i <= 8; ++i)
        postMouse(window, WM_MOUSEMOVE, x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8, MK_LBUTTON);
    postMouse(window, WM_LBUTTONUP, x1, y1);
}

bool postClick(HWND window, int x, int y, bool right) {
    const UINT down = right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
    const UINT up = right ? WM_RBUTTONUP : WM_LBUTTONUP;
    // A move comes first, as with a real mouse, and the first post that fails stops the rest. The
    // release carries no button flag because the button is up by then.
    return postMouse(window, WM_MOUSEMOVE, x, y) && postMouse(window, down, x, y, right ? MK_RBUTTON : MK_LBUTTON) &&
           postMouse(window, up, x, y);
}

bool bringToFront(HWND window) {
    if (!IsWindow(window)) return false;
    SetForegroundWindow(window);
    // Windows may refuse or delay the change of foreground, so the result comes from looking at
    // the foreground window.
    return waitUntil([&] { return GetForegroundWindow() == window; }, 2000);
}

// Presses the keys in the given order and releases them in reverse: Ctrl, S becomes Ctrl down, S
// down, S up, Ctrl up. The keys reach whichever window has the focus, so the target has to be in
// front first.
bool sendKeyChord(const std::vector<UINT>& chord) {
    std::vector<INPUT> inputs;
    for (UINT vk : chord) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = static_cast<WORD>(vk);
        in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        inputs.push_back(in);
    }
    for (auto it = chord.rbegin(); it != chord.rend(); ++it) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = static_cast<WORD>(*it);
        in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(*it, MAPVK_VK_TO_VSC));
        in.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(in);
    }
    if (inputs.empty()) return true;
    // One call for the whole chord keeps other input from slipping in between its keys.
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

bool mappedOnDisplay(HWND window, DWORD timeoutMs) {
    // Under Wine a window is visible to Windows before the X server maps it,
    // and a click meanwhile reaches the window beneath: the X window that
    // Wine made for the top-level window is asked for its state.
    if (!underWine()) return true;
    HWND root = GetAncestor(window, GA_ROOT);
    const auto id = reinterpret_cast<uintptr_t>(GetPropA(root, "__wine_x11_whole_window"));
    // Where the state cannot be asked for, here and at the other early returns, the window is
    // taken as mapped so that the click still goes ahead.
    if (!id) return true;
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    // The process id in the name keeps test programs that run side by side from reading each
    // other's answer.
    const std::string out = std::string(folder) + "easelry-map-" + std::to_string(GetCurrentProcessId()) + ".txt";
    const std::string unixOut = unixPathOf(out);
    if (unixOut.empty()) return true;
    // Error output goes to the same file, so a failed query just leaves text without the wanted
    // state and is tried again.
    const std::string command = "xwininfo -id " + std::to_string(id) + " > '" + unixOut + "' 2>&1";
    const bool mapped = waitUntil(
        [&] {
            if (!runUnixShell(command)) return false;
            const auto text = readFile(out);
            const std::string state = text ? std::string(text->begin(), text->end()) : std::string();
            return state.find("IsViewable") != std::string::npos;
        },
        timeoutMs, 50);
    DeleteFileA(out.c_str());
    return mapped;
}

// Tells whether a click at this screen point would land in the target's top-level window, raising
// that window if it is covered.
bool reachableAt(HWND window, POINT at) {
    // Another top-level window (a tool window shown late, a message box)
    // may lie over the point: the target's own window is brought forward.
    // Within the target's window the hit may be a group box around it.
    HWND root = GetAncestor(window, GA_ROOT);
    auto under = [&] {
        HWND hit = WindowFromPoint(at);
        return hit && GetAncestor(hit, GA_ROOT) == root;
    };
    if (under()) return true;
    return waitUntil(
        [&] {
            // The zero position and size are ignored because of the flags; just the stacking order
            // changes. It is repeated at each poll in case another window comes up again.
            SetWindowPos(root, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            SetForegroundWindow(root);
            return under();
        },
        2000);
}

// Clicks the window's centre with the real pointer. Cover and mapping are checked before the
// pointer moves, since the click goes to whatever lies at that point.
bool clickWithPointer(HWND window) {
    const RECT r = windowRect(window);
    if (r.right <= r.left || r.bottom <= r.top) return false;
    const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    if (!reachableAt(window, at) || !mappedOnDisplay(window)) return false;
    // Wine now and then drops one synthetic move: move until the pointer is there.
    if (!waitUntil(
            [&] {
                SetCursorPos(at.x, at.y);
                POINT now{};
                return GetCursorPos(&now) && now.x == at.x && now.y == at.y;
            },
            2000))
        return false;
    if (xPointerButton(true)) {
        // The high bit of the key state makes the value negative while the button is held. Waiting
        // for it shows that the press has arrived before the release is sent.
        const bool pressed = waitUntil([] { return GetAsyncKeyState(VK_LBUTTON) < 0; }, 3000);
        // The press result is tested last, so the release goes out even when the press was not
        // seen and the button is not left down.
        return xPointerButton(false) && waitUntil([] { return GetAsyncKeyState(VK_LBUTTON) >= 0; }, 3000) && pressed;
    }
    INPUT inputs[2]{};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    return SendInput(2, inputs, sizeof(INPUT)) == 2;
}

bool xPointerButton(bool down, bool right) {
    // Worked out once, on the first call, and kept for the rest of the run. False sends
    // clickWithPointer to its SendInput path.
    static const bool available =
        underWine() && GetFileAttributesA("Z:\\usr\\bin\\xdotool") != INVALID_FILE_ATTRIBUTES;
    if (!available) return false;
    return startUnixProgram(std::string("Z:\\usr\\bin\\xdotool ") + (down ? "mousedown " : "mouseup ") +
                            (right ? "3" : "1"));
}

bool clickWithPointerUntil(HWND window, const std::function<bool()>& done, DWORD eachMs) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Asking before each click avoids a second one that could undo what a late first click has
        // done. There are at most four clicks, and a click that fails ends the loop with one last
        // look.
        if (done()) return true;
        if (!clickWithPointer(window)) return done();
        if (waitUntil(done, eachMs)) return true;
    }
    return false;
}

namespace {
constexpr char kSolidClass[] = "HarnessSolidWindow";
}  // namespace

// Shows a plain rectangle of one colour without paint code: DefWindowProcA erases the background
// with the class brush. The styles keep it above normal windows without taking the focus.
SolidWindow::SolidWindow(COLORREF color, RECT place) {
    WNDCLASSA c{};
    c.lpfnWndProc = DefWindowProcA;
    c.hInstance = GetModuleHandleA(nullptr);
    c.hbrBackground = brush_ = CreateSolidBrush(color);
    c.lpszClassName = kSolidClass;
    RegisterClassA(&c);
    window_ = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kSolidClass, "",
                              WS_POPUP | WS_VISIBLE, place.left, place.top, place.right - place.left,
                              place.bottom - place.top, nullptr, nullptr, c.hInstance, nullptr);
    // Paints at once instead of waiting for a message loop, so the colour is drawn before the
    // constructor returns.
    UpdateWindow(window_);
}

SolidWindow::~SolidWindow() {
    // The window has to go first, because a class cannot be unregistered while a window of it
    // exists.
    DestroyWindow(window_);
    UnregisterClassA(kSolidClass, GetModuleHandleA(nullptr));
    DeleteObject(brush_);
}

bool ClipboardBitmap::allAre(uint32_t rgb) const {
    // An empty picture matches no colour; otherwise a failed read would pass for a match.
    if (pixels.empty()) return false;
    for (uint32_t p : pixels)
        if (p != rgb) return false;
    return true;
}

ClipboardBitmap clipboardBitmap() {
    ClipboardBitmap out;
    if (!OpenClipboard(nullptr)) return out;
    // The clipboard owns this bitmap: it is not deleted here, and its pixels are copied out before
    // CloseClipboard.
    if (auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP))) {
        BITMAP info{};
        if (GetObjectA(bitmap, sizeof info, &info) && info.bmWidth > 0 && info.bmHeight > 0) {
            out.present = true;
            out.width = info.bmWidth;
            out.height = info.bmHeight;
            out.pixels.resize(size_t(out.width) * size_t(out.height));
            BITMAPINFO bi{};
            bi.bmiHeader.biSize = sizeof bi.bmiHeader;
            bi.bmiHeader.biWidth = out.width;
            bi.bmiHeader.biHeight = -out.height;  // rows from the top
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 32;
            HDC screen = GetDC(nullptr);
            // Fewer rows than asked for discards the pixels while present and the size stay set,
            // so a bitmap that could not be read differs from no bitmap.
            if (GetDIBits(screen, bitmap, 0, UINT(out.height), out.pixels.data(), &bi, DIB_RGB_COLORS) != out.height)
                out.pixels.clear();
            ReleaseDC(nullptr, screen);
            // The top byte of a 32-bit pixel is unused and may hold anything; clearing it leaves
            // 0xRRGGBB, which allAre can compare.
            for (uint32_t& p : out.pixels) p &= 0xFFFFFF;
        }
    }
    CloseClipboard();
    return out;
}

}  // namespace easelry::gui
