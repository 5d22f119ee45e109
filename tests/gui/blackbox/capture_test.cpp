// Screen Capture in the real program: this test process puts a window of
// one colour on the screen, opens the capture in the editor, answers the
// dialog and drags over that window with the real pointer, then reads the
// bitmap the editor left on the clipboard.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "blackbox_test.h"

namespace easelry::gui {
namespace {

constexpr COLORREF kSolid = RGB(0xC0, 0x40, 0x80);
constexpr uint32_t kSolidRgb = 0xC04080;  // 0x00RRGGBB
constexpr uint32_t kInverted = kSolidRgb ^ 0xFFFFFF;
// Below the frame and its tool windows (which Wine leaves shown while the
// frame is minimised).
constexpr RECT kSolidPlace{660, 760, 960, 1000};

POINT onSolid(int dx, int dy) { return POINT{kSolidPlace.left + dx, kSolidPlace.top + dy}; }

// A window of one colour, above every other window.
struct SolidWindow : gui::SolidWindow {
    SolidWindow() : gui::SolidWindow(kSolid, kSolidPlace) {}
};

uint32_t screenPixel(POINT p) {
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// The real pointer to a point of the screen, with a move event as a mouse
// gives.
bool pointerTo(POINT p) {
    return waitUntil(
        [&] {
            SetCursorPos(p.x, p.y);
            INPUT in{};
            in.type = INPUT_MOUSE;
            in.mi.dwFlags = MOUSEEVENTF_MOVE;
            SendInput(1, &in, sizeof in);
            POINT now{};
            return GetCursorPos(&now) && now.x == p.x && now.y == p.y;
        },
        2000);
}

void leftButton(bool down) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput(1, &in, sizeof in);
}

// The window of its thread that holds the mouse.
HWND mouseHolder(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndCapture : nullptr;
}

// A click on a control with the pointer: the button goes up once the
// control has taken the mouse, as it does under a person's press.
// A press lost on a loaded machine is made again.
bool clickControl(HWND control) {
    const RECT r = windowRect(control);
    const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    if (!mappedOnDisplay(control) || !reachableAt(control, middle)) return false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!pointerTo(middle)) return false;
        leftButton(true);
        const bool pressed = waitUntil([&] { return mouseHolder(control) == control; }, 3000);
        leftButton(false);
        if (pressed) return true;
    }
    return false;
}

// The main toolbar of the frame (the one holding Paste).
HWND mainToolbar(HWND frame) {
    for (HWND child : childWindows(frame))
        if (windowClass(child) == TOOLBARCLASSNAMEA && SendMessageA(child, TB_COMMANDTOINDEX, 1045, 0) >= 0)
            return child;
    return nullptr;
}

using ScreenCapture = BlackBoxTest;

// Dialog 909 answered with the pointer ("Drag Custom Area", OK); a drag of
// 60 x 35 pixels over the window shows the inverted rectangle, and on
// release the editor is back with its message and the Paste button, and
// the clipboard holds exactly the window's pixels.
TEST_F(ScreenCapture, ADraggedAreaOfAnotherProgramsWindowReachesTheClipboard) {
    SolidWindow solid;
    ASSERT_TRUE(waitUntil([] { return screenPixel(onSolid(150, 130)) == kSolidRgb; }, kTimeoutMs));
    ASSERT_TRUE(OpenClipboard(solid.window()));
    EmptyClipboard();
    CloseClipboard();

    Process* p = start();
    ASSERT_NE(p, nullptr);
    HWND frame = waitForFrame(*p);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(p->settle());
    HWND toolbar = mainToolbar(frame);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(SendMessageA(toolbar, TB_ISBUTTONENABLED, 1045, 0), 0) << "nothing to paste yet";

    ASSERT_TRUE(postCommand(frame, 1122));
    HWND dialog = waitForDialog(*p, kTimeoutMs, "Screen Capture");
    ASSERT_NE(dialog, nullptr) << describeDialogs(p->id());
    EXPECT_EQ(buttonCheck(findChild(dialog, 831)), BST_CHECKED) << "32 x 32 to begin with";
    EXPECT_EQ(windowText(findChild(dialog, 833)), "Drag Custom Area");
    ASSERT_TRUE(bringToFront(dialog));
    ASSERT_TRUE(clickControl(findChild(dialog, 833)));
    ASSERT_TRUE(waitUntil([&] { return buttonCheck(findChild(dialog, 833)) == BST_CHECKED; }, kTimeoutMs));
    screenshot("dialog");
    // A loaded machine under Wine now and then loses a click: again until the dialog is gone.
    bool closed = false;
    for (int attempt = 0; attempt < 4 && !closed; ++attempt) {
        clickControl(findChild(dialog, IDOK));
        closed = waitUntil([&] { return !IsWindowVisible(dialog); }, 3000);
    }
    ASSERT_TRUE(closed) << describeDialogs(p->id());

    HWND capture = waitForWindow(*p, "PXWCapture", kTimeoutMs);
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(windowText(capture), "Capture");
    ASSERT_TRUE(waitUntil([&] { return IsIconic(frame) != 0; }, kTimeoutMs)) << "the frame steps aside";

    const POINT from = onSolid(20, 30), to = onSolid(79, 64);  // 60 wide, 35 tall
    ASSERT_TRUE(pointerTo(from));
    ASSERT_TRUE(p->settle());
    leftButton(true);
    ASSERT_TRUE(pointerTo(onSolid(50, 50)));
    // Until the editor shows the rectangle reaching `to`, the pointer is
    // moved there again, as a hand would nudge it: a loaded machine under
    // Wine now and then loses the last move of a drag.
    EXPECT_TRUE(waitUntil(
        [&] {
            pointerTo(POINT{to.x - 1, to.y - 1});
            pointerTo(to);
            return waitUntil([&] { return screenPixel(from) == kInverted && screenPixel(to) == kInverted; }, 500);
        },
        kTimeoutMs))
        << "the rectangle is inverted on the screen";
    EXPECT_EQ(screenPixel(onSolid(80, 65)), kSolidRgb);
    EXPECT_EQ(screenPixel(onSolid(19, 29)), kSolidRgb);
    screenshot("outline");
    leftButton(false);

    HWND box = waitForDialog(*p, kTimeoutMs);
    ASSERT_NE(box, nullptr) << describeDialogs(p->id());
    EXPECT_EQ(messageBoxText(box), "Bitmap information (60 x 35 pixels) successfully captured to Windows clipboard.");
    EXPECT_FALSE(IsIconic(frame)) << "the frame is back";
    EXPECT_EQ(screenPixel(from), kSolidRgb) << "the rectangle is gone from the screen";
    screenshot("message");
    ASSERT_TRUE(pressButton(box, IDOK));
    ASSERT_TRUE(waitForWindowGone(box, kTimeoutMs));
    EXPECT_FALSE(IsWindow(capture));

    const ClipboardBitmap got = clipboardBitmap();
    ASSERT_FALSE(got.pixels.empty());
    EXPECT_EQ(got.width, 60);
    EXPECT_EQ(got.height, 35);
    size_t other = 0;
    for (uint32_t px : got.pixels) other += px != kSolidRgb;
    EXPECT_EQ(other, 0u) << "pixels not of the window's colour";
    EXPECT_NE(SendMessageA(toolbar, TB_ISBUTTONENABLED, 1045, 0), 0) << "Paste is offered";
    ASSERT_TRUE(closeFrame(*p, frame));
}

}  // namespace
}  // namespace easelry::gui
