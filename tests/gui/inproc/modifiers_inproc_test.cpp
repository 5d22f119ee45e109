// The Paint Modifiers window on the live frame: opened with its key,
// set with the real pointer (the check box, the tabs, the effect list,
// the anchors), strokes painted with the real mouse changing as the
// modifiers say, one Undo taking a stroke back, and the settings kept in
// "State".
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/win32/canvas_mouse.h"
#include "app/win32/controls.h"
#include "app/win32/session.h"
#include "app/win32/startup.h"
#include "base/state_block.h"
#include "editor/modifiers.h"
#include "editor/pixel_access.h"
#include "formats/icon_io.h"
#include "inproc_fixture.h"
#include "palette/palette_ops.h"
#include "shell/win32/messages.h"
#include "shell/win32/shell.h"
#include "shell/win32/workspace_link.h"

namespace easelry::inproc {
namespace {

class ModifiersInproc : public InProcessTest {
protected:
    void TearDown() override {
        if (shell().frame) setWorkspaceDirty(false);
        ModalAnswerer dontSave(IDNO);
        InProcessTest::TearDown();
    }

    // A 32 x 32 True Color icon filled with `fill`, Color A and Color B set.
    void startTrueColor(ColorValue fill, ColorValue a, ColorValue b) {
        storeFirstFormat(32, 32, TrueColor);
        ASSERT_TRUE(start());
        Shell& s = shell();
        ImageFormat* f = s.workspace.current();
        ASSERT_NE(f, nullptr);
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x) writePixel(*f, x, y, fill, false);
        refreshImage();
        setWorkspaceDirty(false);
        Notices notices;
        ASSERT_TRUE(setInk(*f, s.palette, s.inks, InkWhich::A, {InkChoiceKind::Color, a, -1}, notices));
        ASSERT_TRUE(setInk(*f, s.palette, s.inks, InkWhich::B, {InkChoiceKind::Color, b, -1}, notices));
        pumpPending();
    }
    void command(int id) { SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    uint32_t at(int32_t x, int32_t y) {
        PixelState p;
        readPixel(*shell().workspace.current(), x, y, p);
        return p.value & 0xFFFFFF;
    }
    // A real click in the middle of a control of the window.
    void click(HWND control) {
        ASSERT_NE(control, nullptr);
        RECT r;
        GetClientRect(control, &r);
        realPointerTo(control, {8, r.bottom / 2});
        realButton(true);
        realButton(false);
        pumpPending();
    }
    HWND window() { return shell().paintModifiers; }
    // The page of the tab control's choice (a child dialog of the window).
    HWND pageWith(int controlId) {
        for (HWND child = GetWindow(window(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (IsWindowVisible(child) && GetDlgItem(child, controlId)) return GetDlgItem(child, controlId);
        return nullptr;
    }
    // A real click on tab `index` of the tab control.
    void clickTab(int index) {
        HWND tab = GetDlgItem(window(), 800);
        ASSERT_NE(tab, nullptr);
        RECT r;
        ASSERT_TRUE(TabCtrl_GetItemRect(tab, index, &r));
        realPointerTo(tab, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        realButton(true);
        realButton(false);
        pumpUntil([&] { return TabCtrl_GetCurSel(tab) == index; }, 1000);
        pumpPending();
    }
    void chooseEffect(int item) {
        HWND list = pageWith(809);
        ASSERT_NE(list, nullptr);
        SendMessageA(list, CB_SETCURSEL, WPARAM(item), 0);
        SendMessageA(GetParent(list), WM_COMMAND, MAKEWPARAM(809, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        pumpPending();
    }
};

// Ctrl+M shows the window; the real pointer switches the modifiers on and
// picks Dodge/Burn at 25 per cent; a pencil stroke across a grey image
// lightens (100, 100, 100) to 125 once per pixel, even where it crosses
// itself; the status bar names the effect; one Undo takes the stroke back.
TEST_F(ModifiersInproc, DodgeFromTheWindowLightensAStrokeOnceAndUndoTakesItBack) {
    startTrueColor(rgb(100, 100, 100), rgb(255, 0, 0), rgb(0, 0, 255));
    Shell& s = shell();
    // Start-up makes the window and shows it (nothing says it is hidden);
    // Ctrl+M hides it and shows it again.
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(IsWindowVisible(window()));
    EXPECT_EQ(GetWindow(window(), GW_OWNER), s.frame);
    SetForegroundWindow(s.frame);
    realKey(VK_CONTROL, true);
    realKey('M', true);
    realKey('M', false);
    realKey(VK_CONTROL, false);
    ASSERT_TRUE(pumpUntil([&] { return !IsWindowVisible(window()); }, 2000)) << "Ctrl+M hides the window";
    EXPECT_EQ(menuItemState(2, 1068) & MF_CHECKED, 0u);
    realKey(VK_CONTROL, true);
    realKey('M', true);
    realKey('M', false);
    realKey(VK_CONTROL, false);
    ASSERT_TRUE(pumpUntil([&] { return window() && IsWindowVisible(window()); }, 2000)) << "Ctrl+M shows the window";
    EXPECT_EQ(menuItemState(2, 1068) & MF_CHECKED, UINT(MF_CHECKED));

    click(GetDlgItem(window(), 801));
    ASSERT_EQ(IsDlgButtonChecked(window(), 801), BST_CHECKED);
    EXPECT_TRUE(modifierSettingsOf(s.settings.state).active);
    clickTab(1);
    chooseEffect(1);  // Dodge/Burn
    HWND dodge = pageWith(820);
    ASSERT_NE(dodge, nullptr);
    EXPECT_TRUE(IsWindowVisible(dodge));
    EXPECT_TRUE(IsWindowEnabled(dodge));
    EXPECT_EQ(s.modifiers.effectCode(), 1);
    screenshot("dodge");

    command(1077);  // the Pencil
    ASSERT_TRUE(realPointerToCell(3, 3));
    EXPECT_NE(s.toolName.empty(), true);
    // While the button is down the stroke is collected, and the canvas
    // shows it lightened already.
    ASSERT_TRUE(realPointerToCell(3, 3));
    realButton(true);
    pumpUntil([] { return canvasInputState().buttonDown; }, 1000);
    for (CellPos p : std::vector<CellPos>{{8, 3}, {8, 6}, {5, 6}, {5, 2}}) ASSERT_TRUE(realPointerToCell(p.x, p.y));
    UpdateWindow(s.frame);
    pumpPending();
    const POINT cell = canvasPoint(6, 3);
    EXPECT_EQ(captureClient(s.frame, cell.x, cell.y, 1, 1).at(0, 0), 0x7D7D7Du) << "shown while collected";
    realButton(false);
    pumpUntil([] { return !canvasInputState().buttonDown; }, 1000);
    pumpPending();
    EXPECT_EQ(at(3, 3), rgb(125, 125, 125));
    EXPECT_EQ(at(5, 3), rgb(125, 125, 125)) << "crossed twice, lightened once";
    EXPECT_EQ(at(8, 5), rgb(125, 125, 125));
    EXPECT_EQ(at(10, 10), rgb(100, 100, 100));
    HWND status = FindWindowExA(s.frame, nullptr, STATUSCLASSNAMEA, nullptr);
    ASSERT_NE(status, nullptr);
    char text[128] = {};
    SendMessageA(status, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_NE(std::string(text).find(": Lighten 25%"), std::string::npos) << text;

    // Saved through the Save As dialog, the file holds the lightened stroke.
    const std::string path = makeTempFolder("modifiers") + "\\dodged.ico";
    DeleteFileA(path.c_str());  // a folder of an earlier run may hold it
    {
        DialogDriver driver([&](HWND d) { return isFileDialog(d) && answerFileDialog(d, path); });
        command(1024);
    }
    auto bytes = gui::readFile(path);
    ASSERT_TRUE(bytes.has_value());
    Workspace live;
    PaletteState palette;
    IconReadResult read = readIconFile(bytes->data(), bytes->size(), live, palette);
    ASSERT_EQ(read.status, IconReadStatus::Read);
    PixelState saved;
    ASSERT_TRUE(readPixel(read.workspace.formats[0], 5, 3, saved));
    EXPECT_EQ(saved.value & 0xFFFFFF, rgb(125, 125, 125));
    ASSERT_TRUE(readPixel(read.workspace.formats[0], 10, 10, saved));
    EXPECT_EQ(saved.value & 0xFFFFFF, rgb(100, 100, 100));

    command(1041);
    EXPECT_EQ(at(3, 3), rgb(100, 100, 100));
    EXPECT_EQ(at(5, 3), rgb(100, 100, 100));
    EXPECT_EQ(at(5, 2), rgb(100, 100, 100));
}

// Gradient (Area) with the default anchors: a brush stroke down a column
// runs from Color A at its top to Color B at its bottom. A click on a
// blank anchor asks first; Shift with the click enables it at once.
TEST_F(ModifiersInproc, GradientAreaPaintsFromColorAToColorBAndTheAnchorsAnswerClicks) {
    startTrueColor(rgb(0, 0, 0), rgb(255, 0, 0), rgb(0, 0, 255));
    Shell& s = shell();
    ASSERT_TRUE(window() && IsWindowVisible(window()));
    screenshot("start");
    click(GetDlgItem(window(), 801));
    clickTab(1);
    chooseEffect(3);  // Gradient (area)
    EXPECT_EQ(s.modifiers.effectCode(), 8);
    HWND top = pageWith(811), middle = pageWith(815);
    ASSERT_NE(top, nullptr);
    char label[8] = {};
    GetWindowTextA(top, label, sizeof label);
    EXPECT_STREQ(label, "A");
    GetWindowTextA(pageWith(817), label, sizeof label);
    EXPECT_STREQ(label, "B");
    screenshot("gradient");

    // The centre anchor is blank: a plain click asks (No keeps it blank).
    {
        ModalAnswerer no(IDNO);
        click(middle);
        EXPECT_EQ(std::count(no.texts.begin(), no.texts.end(), loadText(1327)), 1);
    }
    EXPECT_EQ(modifierSettingsOf(s.settings.state).anchorsEnabled & 256u, 0u);
    realKey(VK_SHIFT, true);
    click(middle);
    realKey(VK_SHIFT, false);
    EXPECT_NE(modifierSettingsOf(s.settings.state).anchorsEnabled & 256u, 0u);
    realKey(VK_SHIFT, true);
    click(middle);  // and off again
    realKey(VK_SHIFT, false);
    EXPECT_EQ(modifierSettingsOf(s.settings.state).anchorsEnabled & 256u, 0u);

    command(1079);  // the Brush
    std::vector<CellPos> path;
    for (int32_t y = 4; y <= 20; y += 4) path.push_back({10, y});
    realStrokeThrough(path);
    // The area is the box of what the brush covered: its top row in Color
    // A, its bottom row in Color B, a mixture between.
    int32_t topRow = -1, bottomRow = -1;
    for (int32_t y = 0; y < 32; ++y)
        if (at(10, y) != 0) {
            if (topRow < 0) topRow = y;
            bottomRow = y;
        }
    ASSERT_GE(topRow, 0);
    EXPECT_EQ(at(10, topRow), rgb(255, 0, 0));
    EXPECT_EQ(at(10, bottomRow), rgb(0, 0, 255));
    const uint32_t mid = at(10, (topRow + bottomRow) / 2);
    EXPECT_GT(mid & 0xFF, 0x40u) << std::hex << mid;
    EXPECT_GT((mid >> 16) & 0xFF, 0x40u) << std::hex << mid;
    screenshot("gradient-stroke");
    command(1041);
    EXPECT_EQ(at(10, 12), 0u);
}

// "Even pixels" from the Pixels page paints every second pixel of a
// stroke across the top row; "Anti-Alias Edges" on the Edges page blends
// the pixels beside a diagonal line.
TEST_F(ModifiersInproc, ThePatternAndTheAntiAliasingFromTheWindowShapeStrokes) {
    startTrueColor(rgb(0, 0, 0), rgb(255, 255, 255), rgb(0, 0, 255));
    ASSERT_TRUE(window() && IsWindowVisible(window()));
    click(GetDlgItem(window(), 801));
    clickTab(0);
    click(pageWith(806));  // Even pixels
    EXPECT_EQ(shell().modifiers.patternInForce(), 2);
    command(1077);
    realStrokeThrough({{0, 0}, {9, 0}});
    for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(at(x, 0), x % 2 ? rgb(255, 255, 255) : 0u) << x;

    click(pageWith(804));  // All pixels again
    clickTab(2);
    click(pageWith(840));
    EXPECT_TRUE(shell().modifiers.antiAliasInForce());
    command(1078);  // the Straight Line, a shallow diagonal
    realStrokeThrough({{2, 10}, {20, 16}});
    int blended = 0;
    for (int32_t y = 8; y <= 18; ++y)
        for (int32_t x = 2; x <= 20; ++x) {
            const uint32_t c = at(x, y);
            blended += c != 0 && c != rgb(255, 255, 255);
        }
    EXPECT_GT(blended, 10) << "grey pixels along the line";
    screenshot("anti-alias");
}

// The settings outlive the run: after a close the "State" block holds them,
// and the next start shows them in the window.
TEST_F(ModifiersInproc, TheSettingsAreKeptBetweenRuns) {
    startTrueColor(rgb(0, 0, 0), rgb(255, 0, 0), rgb(0, 0, 255));
    ASSERT_TRUE(window() && IsWindowVisible(window()));
    click(GetDlgItem(window(), 801));
    clickTab(0);
    click(pageWith(806));  // Even pixels
    clickTab(2);
    click(pageWith(840));  // Anti-Alias Edges
    const ModifierSettings before = modifierSettingsOf(shell().settings.state);
    EXPECT_TRUE(before.active);
    EXPECT_EQ(before.pattern, 2);
    EXPECT_TRUE(before.antiAlias);
    EXPECT_EQ(before.page, 2);
    close();
    resetShell();
    ASSERT_TRUE(start());
    const ModifierSettings after = modifierSettingsOf(shell().settings.state);
    EXPECT_EQ(after, before);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(IsDlgButtonChecked(window(), 801), BST_CHECKED);
    EXPECT_EQ(TabCtrl_GetCurSel(GetDlgItem(window(), 800)), 2);
    EXPECT_EQ(shell().modifiers.patternInForce(), 2);
}

}  // namespace
}  // namespace easelry::inproc
