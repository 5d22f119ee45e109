// Tools > Windows XP Effects > Drop Shadow on the live frame, reached with
// the keyboard as a user reaches it: the shadow on the screen beside an
// opaque block, the Edit menu's Undo naming it, Ctrl+Z taking it back, and
// the submenu greyed on a True Color image.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/win32/canvas_view.h"
#include "app/win32/controls.h"
#include "app/win32/session.h"
#include "editor/canvas_render.h"
#include "editor/pixel_access.h"
#include "editor/undo.h"
#include "inproc_fixture.h"
#include "shell/win32/shell.h"
#include "shell/win32/workspace_link.h"

namespace easelry::inproc {
namespace {

constexpr int kEditMenu = 1, kToolsMenu = 3;
constexpr UINT kXpEffectsPosition = 8;
constexpr UINT kDropShadow = 1098, kUndo = 1041;

// The block: pixels 8..15 in both directions, opaque red.
constexpr int32_t kBlockFirst = 8, kBlockLast = 15;

uint32_t screenAt(int32_t x, int32_t y) {
    const POINT p = canvasPoint(x, y);
    return captureClient(shell().frame, p.x, p.y, 1, 1).at(0, 0);
}

uint32_t channelSum(uint32_t rgb) { return (rgb & 0xFF) + ((rgb >> 8) & 0xFF) + ((rgb >> 16) & 0xFF); }

// The canvas on the screen against the core's render of the current image.
::testing::AssertionResult canvasOnScreenIsTheRender() {
    const ImageFormat* f = shell().workspace.current();
    if (!f) return ::testing::AssertionFailure() << "no current image";
    const CanvasGeometry& g = currentCanvasGeometry();
    PixelBuffer core;
    if (!renderCanvas(*f, currentCanvasViewFor(g), core)) return ::testing::AssertionFailure() << "no render";
    return samePixels(captureClient(shell().frame, g.canvas.left, g.canvas.top, core.width, core.height), core);
}

std::string menuText(HMENU menu, UINT command) {
    char text[128] = {};
    GetMenuStringA(menu, command, text, sizeof text, MF_BYCOMMAND);
    return text;
}

class DropShadowInproc : public InProcessTest {
protected:
    void TearDown() override {
        if (shell().frame) setWorkspaceDirty(false);
        ModalAnswerer dontSave(IDNO);
        InProcessTest::TearDown();
    }
    bool startFront() {
        if (!start()) return false;
        gui::bringToFront(shell().frame);
        SetFocus(shell().frame);
        pumpPending();
        return true;
    }
    // The opaque block, written straight into the image (not recorded).
    void paintBlock() {
        ImageFormat& f = *shell().workspace.current();
        for (int32_t y = kBlockFirst; y <= kBlockLast; ++y)
            for (int32_t x = kBlockFirst; x <= kBlockLast; ++x) writePixel(f, x, y, 0xFF0000FFu, false);
        refreshImage();
        UpdateWindow(shell().frame);
        pumpPending();
    }
    // Alt+T, then X (Windows XP Effects) and D (Drop Shadow), as typed: the
    // menu loop reads the keys from the queue.
    void typeDropShadowKeys() {
        const WORD sequence[][2] = {{VK_MENU, 0}, {'T', 0}, {'T', 1}, {VK_MENU, 1},
                                    {'X', 0},     {'X', 1}, {'D', 0}, {'D', 1}};
        std::vector<INPUT> keys;
        for (const auto& k : sequence) {
            INPUT in{};
            in.type = INPUT_KEYBOARD;
            in.ki.wVk = k[0];
            in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(k[0], MAPVK_VK_TO_VSC));
            in.ki.dwFlags = k[1] ? KEYEVENTF_KEYUP : 0;
            keys.push_back(in);
        }
        SendInput(UINT(keys.size()), keys.data(), sizeof(INPUT));
    }
};

TEST_F(DropShadowInproc, MenuKeysShadowTheBlockAndCtrlZTakesItBack) {
    storeFirstFormat(32, 32, WindowsXP);
    ASSERT_TRUE(startFront());
    ImageFormat& f = *shell().workspace.current();
    ASSERT_EQ(f.colorFormat, WindowsXP);
    paintBlock();
    EXPECT_TRUE(menuItemEnabled(kToolsMenu, kDropShadow));
    EXPECT_FALSE(toolbarEnabled(kUndo));
    const std::vector<uint8_t> before = f.dib;
    // Right of the block (shadow 144), diagonally below its corner (108),
    // and above-left of it, where no shadow falls.
    const std::vector<std::pair<int32_t, int32_t>> shadowed = {{16, 12}, {16, 16}};
    const std::pair<int32_t, int32_t> unshadowed{7, 7};
    std::vector<uint32_t> shownBefore;
    for (const auto& [x, y] : shadowed) shownBefore.push_back(screenAt(x, y));
    const uint32_t unshadowedBefore = screenAt(unshadowed.first, unshadowed.second);
    screenshot("block");

    typeDropShadowKeys();
    ASSERT_TRUE(pumpUntil([&] { return f.undoAvailable && f.undoAction == kUndoDropShadow; }, 5000))
        << "the menu keys did not reach Drop Shadow";
    UpdateWindow(shell().frame);
    pumpPending();
    screenshot("shadow");

    for (size_t i = 0; i < shadowed.size(); ++i) {
        const auto [x, y] = shadowed[i];
        const uint32_t now = screenAt(x, y);
        EXPECT_LT(channelSum(now), channelSum(shownBefore[i])) << "no darker shadow at " << x << "," << y;
    }
    EXPECT_EQ(screenAt(unshadowed.first, unshadowed.second), unshadowedBefore);
    EXPECT_TRUE(canvasOnScreenIsTheRender());
    PixelState p;
    ASSERT_TRUE(readPixel(f, 16, 12, p));
    EXPECT_EQ(p.value >> 24, 144u);
    EXPECT_TRUE(toolbarEnabled(kUndo));
    menuItemState(kEditMenu, kUndo);  // the Edit menu opens and relabels Undo
    EXPECT_EQ(menuText(GetSubMenu(GetMenu(shell().frame), kEditMenu), kUndo), "&Undo Drop Shadow\tCtrl+Z");
    EXPECT_TRUE(shell().workspace.isDirty);

    // Ctrl+Z with the real keyboard: the block stands as it was painted.
    gui::sendKeyChord({VK_CONTROL, 'Z'});
    ASSERT_TRUE(pumpUntil([&] { return f.dib == before; }, 5000)) << "Undo did not restore the image";
    UpdateWindow(shell().frame);
    pumpPending();
    for (size_t i = 0; i < shadowed.size(); ++i)
        EXPECT_EQ(screenAt(shadowed[i].first, shadowed[i].second), shownBefore[i]);
    EXPECT_TRUE(canvasOnScreenIsTheRender());
    EXPECT_FALSE(toolbarEnabled(kUndo));
    screenshot("undone");
}

// On a True Color image the submenu cannot be opened, and the command,
// reached all the same, changes nothing.
TEST_F(DropShadowInproc, GreyedForATrueColorImage) {
    storeFirstFormat(32, 32, TrueColor);
    ASSERT_TRUE(startFront());
    ImageFormat& f = *shell().workspace.current();
    ASSERT_EQ(f.colorFormat, TrueColor);
    menuItemState(kToolsMenu, kDropShadow);  // the Tools menu opens and applies its rules
    HMENU tools = GetSubMenu(GetMenu(shell().frame), kToolsMenu);
    EXPECT_TRUE(GetMenuState(tools, kXpEffectsPosition, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_FALSE(menuItemEnabled(kToolsMenu, kDropShadow));

    const std::vector<uint8_t> before = f.dib;
    SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(kDropShadow, 0), 0);
    pumpPending();
    EXPECT_EQ(f.dib, before);
    EXPECT_FALSE(f.undoAvailable);
}

}  // namespace
}  // namespace easelry::inproc
