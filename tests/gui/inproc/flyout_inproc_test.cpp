// The tool-option flyouts, driven with the real pointer and buttons: a
// press on the Brush, Color Eraser or shape button opens the flyout, the
// item under the pointer is highlighted, and the release over an item
// chooses it, whether the button was held all the way (press, drag,
// release) or clicked first; a press anywhere else closes it.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "app/frame_layout.h"
#include "app/win32/canvas_mouse.h"
#include "app/win32/controls.h"
#include "app/win32/flyouts.h"
#include "shell/win32/messages.h"
#include "shell/win32/shell.h"
#include "inproc_fixture.h"

namespace easelry::inproc {
namespace {

LayoutRect buttonRect(int command) {
    HWND b = GetDlgItem(shell().frame, command);
    RECT r;
    GetWindowRect(b, &r);
    MapWindowPoints(nullptr, shell().frame, reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right, r.bottom};
}

POINT middleOf(const LayoutRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

std::string statusText(int part) {
    char text[256] = {};
    SendMessageA(shell().statusBar, SB_GETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
    return text;
}

class Flyouts : public InProcessTest {
protected:
    void SetUp() override {
        InProcessTest::SetUp();
        ASSERT_TRUE(start());
        SetForegroundWindow(shell().frame);
        pumpPending();
    }
    // The real pointer over a client point of the frame.
    void pointTo(POINT p) { realPointerTo(shell().frame, p); }
    void pressOn(int command) {
        pointTo(middleOf(buttonRect(command)));
        realButton(true);
        ASSERT_TRUE(pumpUntil([] { return flyoutOpen(); }, 3000)) << "the press opens the flyout";
        ASSERT_TRUE(pumpUntil([] { return flyoutStepsDone() == 8; }, 5000)) << "the eight opening steps";
    }
    void release() {
        realButton(false);
        pumpPending();
    }
    LayoutRect band(int command) { return flyoutBand(buttonRect(command), command == 1082); }
};

TEST_F(Flyouts, PressDragReleaseChoosesTheBrushShape) {
    pressOn(1079);
    const LayoutRect b = band(1079);
    const LayoutRect cell = flyoutItemRect(b, 1079, 6);  // second row, third cell
    pointTo(middleOf(cell));
    EXPECT_TRUE(pumpUntil([] { return flyoutHotItem() == 6; }, 3000)) << "the item under the pointer is highlighted";
    screenshot("highlighted");
    release();
    EXPECT_TRUE(pumpUntil([] { return !flyoutOpen(); }, 3000));
    EXPECT_EQ(shell().settings.state.brushShape, 6);
    EXPECT_EQ(shell().tools.currentTool, 1079) << "the flyout's tool becomes current";
}

TEST_F(Flyouts, AClickOnTheButtonThenOnAnItemChoosesIt) {
    pressOn(1081);
    release();  // over the button: the flyout stays
    EXPECT_TRUE(flyoutOpen());
    EXPECT_TRUE(pumpUntil([] { return shell().tools.currentTool == 1081; }, 3000)) << "the click chose the tool";
    pointTo(middleOf(flyoutItemRect(band(1081), 1081, 2)));
    realButton(true);
    EXPECT_TRUE(flyoutOpen()) << "chosen at the release";
    release();
    EXPECT_TRUE(pumpUntil([] { return !flyoutOpen(); }, 3000));
    EXPECT_EQ(shell().settings.state.eraserShape, 2);
}

TEST_F(Flyouts, ShapeItemsNameThemselvesAndTheReleaseChooses) {
    shell().tools.shapeVariant = 0;
    pressOn(1082);
    // Slots offer variants 1, 2, 3, 4, 5: the third is the Ellipse.
    pointTo(middleOf(flyoutItemRect(band(1082), 1082, 2)));
    EXPECT_TRUE(pumpUntil([] { return flyoutHotItem() == 2; }, 3000));
    EXPECT_EQ(statusText(0), loadText(1085)) << "the item's status text";
    release();
    EXPECT_TRUE(pumpUntil([] { return !flyoutOpen(); }, 3000));
    EXPECT_EQ(shell().tools.shapeVariant, 3);
    EXPECT_EQ(shell().tools.currentTool, 1082);
    EXPECT_EQ(shell().tools.fillStyle, 0);
}

TEST_F(Flyouts, APressElsewhereClosesItAndTheCanvasDoesNotPaintOverIt) {
    pressOn(1082);
    release();
    ASSERT_TRUE(flyoutOpen());
    const int before = shell().tools.shapeVariant;
    // The pointer over the part of the flyout that lies on the canvas: no
    // hover feedback of the canvas appears there.
    const LayoutRect b = band(1082);
    const CanvasGeometry& g = currentCanvasGeometry();
    ASSERT_LT(g.canvas.left, b.right) << "the shape flyout reaches over the canvas";
    pointTo({b.right - 4, (b.top + b.bottom) / 2});
    pumpPending();
    EXPECT_TRUE(canvasInputState().hoverShown.empty());
    // A press off the flyout closes it and chooses nothing.
    pointTo({g.canvas.right - 5, g.canvas.bottom - 5});
    realButton(true);
    EXPECT_TRUE(pumpUntil([] { return !flyoutOpen(); }, 3000));
    release();
    EXPECT_EQ(shell().tools.shapeVariant, before);
}

}  // namespace
}  // namespace easelry::inproc
