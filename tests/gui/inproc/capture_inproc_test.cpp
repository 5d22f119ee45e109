// Screen Capture on the live frame with real input: dialog 909 answered by
// clicking its buttons, then the pointer dragged over a window of one
// colour that the test puts on the screen. What is checked is what the user
// gets: the outline inverted on the screen and gone again, the message,
// the bitmap on the clipboard, the Paste button, the frame back.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "inproc_fixture.h"
#include "selection/capture.h"
#include "selection/win32/capture_window.h"
#include "shell/win32/shell.h"

namespace easelry::inproc {
namespace {

constexpr COLORREF kSolid = RGB(0x30, 0x90, 0xC0);
constexpr uint32_t kSolidRgb = 0x3090C0;  // as the screen reads it, 0x00RRGGBB
// Below the frame and clear of its tool windows: Wine leaves them shown
// while the frame is minimised (Windows hides a minimised window's owned
// windows).
constexpr RECT kSolidPlace{660, 760, 960, 1000};

// A point of the screen, from the solid window's top-left corner.
POINT onSolid(int dx, int dy) { return POINT{kSolidPlace.left + dx, kSolidPlace.top + dy}; }

// A window of one colour on the screen, as another program's would be.
struct SolidWindow : gui::SolidWindow {
    SolidWindow() : gui::SolidWindow(kSolid, kSolidPlace) {}
};

using gui::clipboardBitmap;

std::string clipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(h))) {
            text = p;
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return text;
}

// Empties the clipboard and leaves `text` on it (nothing when empty).
void setClipboardText(HWND owner, const std::string& text) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    if (!text.empty()) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
        std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
        GlobalUnlock(block);
        EXPECT_NE(SetClipboardData(CF_TEXT, block), nullptr);
    }
    CloseClipboard();
}

uint32_t screenPixel(POINT p) {
    const int x = p.x, y = p.y;
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

bool cursorShowing() {
    CURSORINFO info{};
    info.cbSize = sizeof info;
    return GetCursorInfo(&info) && (info.flags & CURSOR_SHOWING);
}

// The radio button of dialog 909 that is checked (0 for none).
int checkedCaptureButton(HWND dialog) {
    for (int id = kCaptureButton16; id <= kCaptureButton128; ++id)
        if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) return id;
    return 0;
}

class CaptureInproc : public InProcessTest {
protected:
    void TearDown() override {
        // A test that failed half-way leaves no capture running.
        if (HWND w = captureWindow()) {
            DestroyWindow(w);
            realButton(false);
        }
        InProcessTest::TearDown();
    }

    // Command 1122 with dialog 909 answered by clicks: `choose` (0: none),
    // then OK or Cancel. Returns the button checked when it opened.
    int captureCommand(int choose, bool ok) {
        int checkedOnOpening = -1;
        {
            DialogDriver driver([&](HWND d) {
                if (!GetDlgItem(d, kCaptureButtonCustom)) return false;
                checkedOnOpening = checkedCaptureButton(d);
                title = gui::windowText(d);
                if (choose) {
                    EXPECT_TRUE(gui::clickWithPointerUntil(GetDlgItem(d, choose),
                                               [&] { return IsDlgButtonChecked(d, choose) == BST_CHECKED; }));
                }
                if (shotOfDialog) screenshot("dialog");
                EXPECT_TRUE(gui::clickWithPointerUntil(GetDlgItem(d, ok ? IDOK : IDCANCEL),
                                           [&] { return !IsWindow(d) || !IsWindowVisible(d); }));
                return true;
            });
            SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1122, 0), 0);
        }
        return checkedOnOpening;
    }

    // The real pointer at a point of the screen, seen by the capture.
    bool pointerAt(POINT p) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            realPointerTo(GetDesktopWindow(), p);
            if (pumpUntil([&] {
                    const CaptureTracker* t = runningCapture();
                    return t && t->seenPointer && t->last == CapturePoint{p.x, p.y};
                }, 1000))
                return true;
        }
        return false;
    }

    std::string title;
    bool shotOfDialog = false;
};

// The dialog remembers a click even when cancelled; a custom drag over the
// window of one colour shows the inverted rectangle while the button is
// down and puts exactly the dragged pixels, both corners included, on the
// clipboard; the user is told the size, Paste is offered, the frame is back.
TEST_F(CaptureInproc, DialogKeepsTheChoiceAndACustomDragIsCaptured) {
    SolidWindow solid;
    setClipboardText(solid.window(), "");
    ASSERT_TRUE(start());
    EXPECT_FALSE(toolbarEnabled(1045)) << "nothing to paste yet";

    EXPECT_EQ(captureCommand(kCaptureButton128, false), kCaptureButton32) << "32 x 32 to begin with";
    EXPECT_EQ(title, "Screen Capture");
    EXPECT_EQ(captureWindow(), nullptr) << "Cancel ends the command";
    shotOfDialog = true;
    EXPECT_EQ(captureCommand(kCaptureButtonCustom, true), kCaptureButton128) << "the cancelled click stayed";
    EXPECT_TRUE(shell().capture.captureCustom);

    HWND window = captureWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(gui::windowClass(window), "PXWCapture");
    EXPECT_EQ(gui::windowText(window), "Capture");
    EXPECT_TRUE(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
    EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
    const RECT r = gui::windowRect(window);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_TRUE(IsIconic(shell().frame));
    EXPECT_EQ(GetCapture(), window);

    // 40 wide and 25 tall.
    ModalAnswerer answerer(IDOK);
    ASSERT_TRUE(pointerAt(onSolid(40, 30)));
    realButton(true);
    ASSERT_TRUE(pumpUntil([] { return runningCapture() && runningCapture()->buttonDown; }, 1000));
    ASSERT_TRUE(pointerAt(onSolid(60, 40)));
    ASSERT_TRUE(pointerAt(onSolid(79, 54)));
    EXPECT_EQ(screenPixel(onSolid(40, 30)), kSolidRgb ^ 0xFFFFFF) << "the outline is inverted on the screen";
    EXPECT_EQ(screenPixel(onSolid(79, 54)), kSolidRgb ^ 0xFFFFFF);
    EXPECT_EQ(screenPixel(onSolid(80, 55)), kSolidRgb);
    EXPECT_EQ(screenPixel(onSolid(39, 29)), kSolidRgb);
    screenshot("outline");
    realButton(false);
    ASSERT_TRUE(pumpUntil([&] { return !answerer.texts.empty(); }, 5000));

    ASSERT_EQ(answerer.texts.size(), 1u);
    EXPECT_EQ(answerer.texts[0], "Bitmap information (40 x 25 pixels) successfully captured to Windows clipboard.");
    EXPECT_EQ(captureWindow(), nullptr);
    EXPECT_FALSE(IsIconic(shell().frame));
    EXPECT_NE(GetCapture(), window);
    EXPECT_EQ(screenPixel(onSolid(40, 30)), kSolidRgb) << "the outline is gone";
    const gui::ClipboardBitmap got = clipboardBitmap();
    ASSERT_TRUE(got.present);
    EXPECT_EQ(got.width, 40);
    EXPECT_EQ(got.height, 25);
    EXPECT_TRUE(got.allAre(kSolidRgb));
    EXPECT_TRUE(toolbarEnabled(1045)) << "Paste is offered";
    screenshot("captured");
}

// A drag of 9 x 21 pixels is refused with the height and the width, and
// what the clipboard held stays there.
TEST_F(CaptureInproc, ATooSmallDragIsRefusedAndTheClipboardKept) {
    SolidWindow solid;
    setClipboardText(solid.window(), "kept");
    ASSERT_TRUE(start());
    captureCommand(kCaptureButtonCustom, true);
    ASSERT_NE(captureWindow(), nullptr);

    ModalAnswerer answerer(IDOK);
    ASSERT_TRUE(pointerAt(onSolid(100, 100)));
    realButton(true);
    ASSERT_TRUE(pumpUntil([] { return runningCapture() && runningCapture()->buttonDown; }, 1000));
    ASSERT_TRUE(pointerAt(onSolid(108, 120)));
    realButton(false);
    ASSERT_TRUE(pumpUntil([&] { return !answerer.texts.empty(); }, 5000));
    ASSERT_EQ(answerer.texts.size(), 1u);
    EXPECT_EQ(answerer.texts[0],
              "Captured area is too small: 21 pixels tall, and 9 wide.\r\n\r\nArea must be at least 10 x 10 pixels.");
    EXPECT_EQ(captureWindow(), nullptr);
    EXPECT_FALSE(IsIconic(shell().frame));
    EXPECT_EQ(screenPixel(onSolid(100, 100)), kSolidRgb);
    EXPECT_EQ(clipboardText(), "kept");
    EXPECT_FALSE(clipboardBitmap().present);
    EXPECT_FALSE(toolbarEnabled(1045));
}

// The fixed square hides the cursor and follows the pointer with its
// top-left corner on it; the right button ends the capture with nothing
// taken and the screen as it was. The next capture offers the same size,
// and a click takes the square.
TEST_F(CaptureInproc, TheFixedSquareFollowsThePointerAndTheRightButtonCancels) {
    SolidWindow solid;
    setClipboardText(solid.window(), "kept");
    ASSERT_TRUE(start());
    captureCommand(kCaptureButton64, true);
    ASSERT_NE(captureWindow(), nullptr);
    EXPECT_FALSE(cursorShowing()) << "the square stands for the cursor";

    ModalAnswerer answerer(IDOK);
    ASSERT_TRUE(pointerAt(onSolid(10, 10)));
    ASSERT_TRUE(pointerAt(onSolid(20, 20)));
    EXPECT_EQ(screenPixel(onSolid(20, 20)), kSolidRgb ^ 0xFFFFFF);
    EXPECT_EQ(screenPixel(onSolid(83, 83)), kSolidRgb ^ 0xFFFFFF);
    EXPECT_EQ(screenPixel(onSolid(84, 84)), kSolidRgb);
    EXPECT_EQ(screenPixel(onSolid(19, 19)), kSolidRgb);
    ASSERT_TRUE(pointerAt(onSolid(150, 120)));
    EXPECT_EQ(screenPixel(onSolid(20, 20)), kSolidRgb) << "the old square is restored";
    EXPECT_EQ(screenPixel(onSolid(150, 120)), kSolidRgb ^ 0xFFFFFF);
    EXPECT_EQ(screenPixel(onSolid(213, 183)), kSolidRgb ^ 0xFFFFFF);
    screenshot("square");
    realButton(true, true);
    realButton(false, true);
    ASSERT_TRUE(pumpUntil([] { return captureWindow() == nullptr; }, 3000));
    pumpPending();
    EXPECT_TRUE(answerer.texts.empty()) << answerer.texts[0];
    EXPECT_EQ(screenPixel(onSolid(150, 120)), kSolidRgb);
    EXPECT_EQ(clipboardText(), "kept");
    EXPECT_FALSE(IsIconic(shell().frame));
    EXPECT_TRUE(cursorShowing());

    EXPECT_EQ(captureCommand(0, true), kCaptureButton64);
    ASSERT_TRUE(pointerAt(onSolid(50, 30)));
    ASSERT_TRUE(pointerAt(onSolid(51, 31)));
    realButton(true);
    realButton(false);
    ASSERT_TRUE(pumpUntil([&] { return !answerer.texts.empty(); }, 5000));
    EXPECT_EQ(answerer.texts[0], "Bitmap information (64 x 64 pixels) successfully captured to Windows clipboard.");
    const gui::ClipboardBitmap got = clipboardBitmap();
    ASSERT_TRUE(got.present);
    EXPECT_EQ(got.width, 64);
    EXPECT_EQ(got.height, 64);
    EXPECT_TRUE(got.allAre(kSolidRgb));
    EXPECT_TRUE(toolbarEnabled(1045));
}

}  // namespace
}  // namespace easelry::inproc
