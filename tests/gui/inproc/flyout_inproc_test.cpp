// The tool-option flyouts: opened by the Brush, Color Eraser and shape
// buttons, chosen from with a real click.
#include "app/frame_layout.h"
#include "app/win32/flyouts.h"
#include "app/win32/shell.h"
#include "inproc_fixture.h"

namespace easelry::inproc {
namespace {

// A real left click at a client point of the frame.
void clickAt(int x, int y) {
    POINT p{x, y};
    ClientToScreen(shell().frame, &p);
    SetCursorPos(p.x, p.y);
    pumpPending();
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, in, sizeof(INPUT));
}

LayoutRect buttonRect(int command) {
    HWND b = GetDlgItem(shell().frame, command);
    RECT r;
    GetWindowRect(b, &r);
    MapWindowPoints(nullptr, shell().frame, reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right, r.bottom};
}

void pressButton(int command) {
    HWND b = GetDlgItem(shell().frame, command);
    SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), reinterpret_cast<LPARAM>(b));
}

using Flyouts = InProcessTest;

TEST_F(Flyouts, BrushShapeIsChosenFromItsCell) {
    ASSERT_TRUE(start());
    SetForegroundWindow(shell().frame);
    pressButton(1079);
    EXPECT_EQ(shell().tools.currentTool, 1079);
    ASSERT_TRUE(flyoutOpen());
    pumpUntil([] { return false; }, 300);  // the eight opening steps
    if (auto folder = gui::environment("EASELRY_ARTIFACTS")) {
        gui::RgbImage shot;
        if (gui::captureWindow(shell().frame, shot)) gui::savePng(gui::toWindowsPath(*folder) + "\\flyout-brush.png", shot);
    }
    LayoutRect band = flyoutBand(buttonRect(1079), false);
    // Shape 6: second row, third cell.
    clickAt(band.left + 2 + 15 * 2 + 7, band.top + 1 + 15 + 7);
    EXPECT_TRUE(pumpUntil([] { return !flyoutOpen(); }, 2000));
    EXPECT_EQ(shell().settings.state.brushShape, 6);
}

TEST_F(Flyouts, ShapeFlyoutOffersTheOtherVariants) {
    ASSERT_TRUE(start());
    SetForegroundWindow(shell().frame);
    shell().tools.shapeVariant = 0;
    pressButton(1082);
    ASSERT_TRUE(flyoutOpen());
    pumpUntil([] { return false; }, 300);
    LayoutRect band = flyoutBand(buttonRect(1082), true);
    // Slots offer variants 1, 2, 3, 4, 5: the third slot is the Ellipse.
    clickAt(37 + 32 * 2 + 16, band.top + 16);
    EXPECT_TRUE(pumpUntil([] { return !flyoutOpen(); }, 2000));
    EXPECT_EQ(shell().tools.shapeVariant, 3);
    EXPECT_EQ(shell().tools.currentTool, 1082);
    EXPECT_EQ(shell().tools.fillStyle, 0);
}

TEST_F(Flyouts, AClickElsewhereClosesIt) {
    ASSERT_TRUE(start());
    SetForegroundWindow(shell().frame);
    pressButton(1081);
    ASSERT_TRUE(flyoutOpen());
    pumpUntil([] { return false; }, 300);
    int before = shell().settings.state.eraserShape;
    clickAt(400, 300);
    EXPECT_TRUE(pumpUntil([] { return !flyoutOpen(); }, 2000));
    EXPECT_EQ(shell().settings.state.eraserShape, before);
}

}  // namespace
}  // namespace easelry::inproc
