// The tools and controls of the frame as a user meets them: Shift pressed
// and released in the middle of a stroke with the real keyboard, the rubber
// band on Windows XP images, Set Hot Spot, the View toggles, the colour
// wells, the edit-mode selector's tooltip, the format buttons and the shape
// variant kept between runs, read back from the screen and the controls.
#include <windows.h>
#include <commctrl.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/frame_layout.h"
#include "app/ink_wells.h"
#include "app/win32/canvas_mouse.h"
#include "app/win32/canvas_view.h"
#include "app/win32/controls.h"
#include "shell/win32/messages.h"
#include "shell/win32/shell.h"
#include "app/win32/startup.h"
#include "editor/pixel_access.h"
#include "inproc_fixture.h"
#include "palette/palette_ops.h"
#include "palette/win32/palette_window.h"
#include "resources/resource.h"

namespace easelry::inproc {
namespace {

// The screen colour at a client point of a window, as a buffer pixel.
uint32_t screenAt(HWND window, POINT p) { return captureClient(window, p.x, p.y, 1, 1).at(0, 0); }

bool setColorA(ColorValue colour) {
    Shell& s = shell();
    Notices notices;
    InkChoice choice;
    choice.kind = InkChoiceKind::Color;
    choice.value = colour;
    return setInk(*s.workspace.current(), s.palette, s.inks, InkWhich::A, choice, notices);
}

// The pixels of the current image painted in Color A.
std::set<std::pair<int, int>> paintedInColorA() {
    const Shell& s = shell();
    const ImageFormat& f = *s.workspace.current();
    std::set<std::pair<int, int>> out;
    for (int32_t y = 0; y < f.height; ++y)
        for (int32_t x = 0; x < f.width; ++x) {
            PixelState p;
            if (readPixel(f, x, y, p) && !p.mask && p.value == s.inks.colorA.pixelValue) out.insert({x, y});
        }
    return out;
}

std::set<std::pair<int, int>> box(int left, int top, int right, int bottom) {
    std::set<std::pair<int, int>> out;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) out.insert({x, y});
    return out;
}

class Controls : public InProcessTest {
protected:
    bool startFront(const std::string& commandLine = "") {
        if (!start(commandLine)) return false;
        SetForegroundWindow(shell().frame);
        SetFocus(shell().frame);
        pumpPending();
        return true;
    }
    void pointAt(int32_t x, int32_t y) { realPointerTo(shell().frame, canvasPoint(x, y)); }
    // Moves the pointer to pixel (x, y) until the canvas has taken the move
    // (the status bar shows the pixel). Under Wine a single synthetic move
    // is now and then not delivered, where a hand on a mouse sends many.
    bool moveTo(int32_t x, int32_t y) {
        const CellPos want{x, y};
        for (int attempt = 0; attempt < 4; ++attempt) {
            pointAt(x, y);
            if (pumpUntil([want] { return canvasInputState().shown == want; }, 1000)) return true;
        }
        return false;
    }
    void command(int id) { SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
};

// Shift pressed and released between the moves of a stroke, with the real
// keyboard and pointer: the axis is decided by the first move away from
// where Shift went down, and neither key paints.
TEST_F(Controls, ShiftInTheMiddleOfAStrokeLocksTheAxisOfTheNextMove) {
    enum Kind { Press, Move, ShiftDown, ShiftUp, Release };
    struct Step {
        Kind kind;
        int32_t x = 0, y = 0;
    };
    struct Case {
        const char* name;
        int tool;
        std::vector<Step> steps;
        std::set<std::pair<int, int>> painted;
    };
    const Case cases[] = {
        {"pencil: across after Shift locks the row", 1077,
         {{Press, 1, 5}, {Move, 2, 5}, {ShiftDown}, {Move, 6, 5}, {Move, 6, 9}, {ShiftUp}, {Release}}, box(1, 5, 6, 5)},
        {"pencil: down after Shift locks the column", 1077,
         {{Press, 3, 1}, {Move, 3, 2}, {ShiftDown}, {Move, 3, 7}, {Move, 8, 7}, {ShiftUp}, {Release}}, box(3, 1, 3, 7)},
        {"pencil: letting Shift go away from the row paints nothing", 1077,
         {{Press, 1, 5}, {ShiftDown}, {Move, 6, 5}, {Move, 6, 9}, {ShiftUp}, {Release}}, box(1, 5, 6, 5)},
        {"brush: across after Shift locks the row", 1079,
         {{Press, 2, 5}, {ShiftDown}, {Move, 7, 5}, {Move, 7, 9}, {ShiftUp}, {Release}}, box(1, 4, 8, 6)},
    };
    storeFirstFormat(16, 16, Color16);
    ASSERT_TRUE(startFront());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        command(c.tool);
        for (const Step& s : c.steps) {
            switch (s.kind) {
                case Press:
                    ASSERT_TRUE(moveTo(s.x, s.y));
                    realButton(true);
                    ASSERT_TRUE(pumpUntil([] { return canvasInputState().buttonDown; }, 3000));
                    break;
                case Move: {
                    POINT at{};
                    ASSERT_TRUE(moveTo(s.x, s.y))
                        << "the move to " << s.x << "," << s.y << " shows " << canvasInputState().shown.x << ","
                        << canvasInputState().shown.y << " with the pointer at "
                        << (GetCursorPos(&at) ? std::to_string(at.x) + "," + std::to_string(at.y) : "?")
                        << ", Shift " << (GetAsyncKeyState(VK_SHIFT) < 0 ? "down" : "up");
                    break;
                }
                case ShiftDown:
                case ShiftUp: {
                    const bool down = s.kind == ShiftDown;
                    realKey(VK_SHIFT, down);
                    ASSERT_TRUE(pumpUntil([down] { return (GetAsyncKeyState(VK_SHIFT) < 0) == down; }, 3000));
                    pumpPending();
                    break;
                }
                case Release:
                    realButton(false);
                    ASSERT_TRUE(pumpUntil([] { return !canvasInputState().buttonDown; }, 3000));
                    break;
            }
        }
        EXPECT_EQ(paintedInColorA(), c.painted);
        SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1041, 1), 0);  // Undo for the next case
        EXPECT_TRUE(paintedInColorA().empty());
    }
}

// On a Windows XP image the rubber band shows the ink's own colour in every
// edit mode, read back from the screen while the drag is in progress.
TEST_F(Controls, TheRubberBandOfAWindowsXPImageShowsTheInk) {
    storeFirstFormat(16, 16, WindowsXP);
    ASSERT_TRUE(startFront());
    command(1082);  // Rectangle
    for (int mode : {1, 4}) {
        SCOPED_TRACE(testing::Message() << "edit mode " << mode);
        command(2000 + mode);
        ASSERT_EQ(shell().inks.xpEditMode, mode);
        if (mode == 1) {
            ASSERT_TRUE(setColorA(rgb(255, 0, 0)));
        }
        const ColorValue ink = shell().inks.colorA.inkColor;
        ASSERT_TRUE(moveTo(2, 2));
        realButton(true);
        ASSERT_TRUE(pumpUntil([] { return canvasInputState().buttonDown; }, 3000));
        ASSERT_TRUE(moveTo(9, 7));
        // The band is painted by the canvas's own WM_PAINT, which a busy
        // machine may deliver a little after the move was taken.
        const uint32_t want = bufferPixel(ink);
        pumpUntil([&] { return screenAt(shell().frame, canvasPoint(9, 7)) == want; }, 3000);
        for (const CellPos c : {CellPos{2, 2}, CellPos{9, 2}, CellPos{5, 7}, CellPos{2, 5}})
            EXPECT_EQ(screenAt(shell().frame, canvasPoint(c.x, c.y)), want) << c.x << "," << c.y;
        screenshot("band-mode" + std::to_string(mode));
        realButton(false);
        ASSERT_TRUE(pumpUntil([] { return !canvasInputState().buttonDown; }, 3000));
    }
}

// Set Hot Spot shows where the hot spot is at once; choosing a tool leaves
// the mode, so the next click is the tool's.
TEST_F(Controls, SetHotSpotBlinksTheHotSpotAndAToolEndsTheMode) {
    {
        // "#": New Resource with Cursor chosen, answered OK.
        DialogDriver ok([](HWND d) {
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return true;
        });
        ASSERT_TRUE(startFront("#"));
        EXPECT_EQ(ok.handled, 1);
    }
    ASSERT_EQ(shell().workspace.resourceType, ResourceType::Cursor);
    ImageFormat& f = *shell().workspace.current();
    f.hotSpotX = 5;
    f.hotSpotY = 6;
    ASSERT_TRUE(toolbarEnabled(1123));
    SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1123, BN_CLICKED), reinterpret_cast<LPARAM>(shell().toolbar));
    EXPECT_TRUE(toolbarPressed(1123));
    ASSERT_TRUE(shell().blink.running());
    EXPECT_EQ(shell().blink.timer, 6);
    ASSERT_EQ(shell().blink.cells.size(), 1u);
    EXPECT_EQ(shell().blink.cells[0], (BlinkCell{5, 6}));
    const uint32_t highlight = bufferPixel(GetSysColor(COLOR_HIGHLIGHT)),
                   highlightText = bufferPixel(GetSysColor(COLOR_HIGHLIGHTTEXT));
    EXPECT_TRUE(pumpUntil([&] {
        const uint32_t shown = screenAt(shell().frame, canvasPoint(5, 6));
        return shown == highlight || shown == highlightText;
    }, 3000)) << "the hot spot's cell blinks";
    command(1080);  // Flood
    EXPECT_FALSE(toolbarPressed(1123));
    EXPECT_FALSE(canvasInputState().hotSpotMode);
    sendCanvasStroke({{10, 10}});
    EXPECT_EQ(f.hotSpotX, 5) << "the click flooded instead";
    EXPECT_EQ(f.hotSpotY, 6);
    EXPECT_FALSE(paintedInColorA().empty());
}

TEST_F(Controls, ToolBarAndStatusBarToggleFromTheViewMenuAndAreRemembered) {
    ASSERT_TRUE(startFront());
    Shell& s = shell();
    const CanvasGeometry before = currentCanvasGeometry();
    const int minHeight = s.minFrameHeight;
    // Alt+V, T as typed: the menu loop reads the keys from the queue.
    INPUT keys[6] = {};
    const WORD sequence[6][2] = {{VK_MENU, 0}, {'V', 0}, {'V', 1}, {VK_MENU, 1}, {'T', 0}, {'T', 1}};
    for (int i = 0; i < 6; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = sequence[i][0];
        keys[i].ki.dwFlags = sequence[i][1] ? KEYEVENTF_KEYUP : 0;
    }
    SendInput(6, keys, sizeof(INPUT));
    ASSERT_TRUE(pumpUntil([&] { return !IsWindowVisible(s.toolbar); }, 5000)) << "Tool Bar hides the toolbar";
    EXPECT_EQ(s.settings.state.toolbarHidden, 1);
    EXPECT_FALSE(menuItemState(2, 1065) & MF_CHECKED);
    EXPECT_LT(currentCanvasGeometry().canvas.top, before.canvas.top) << "the canvas moves up";
    EXPECT_LT(s.minFrameHeight, minHeight);
    screenshot("no-toolbar");
    command(1066);
    EXPECT_FALSE(IsWindowVisible(s.statusBar));
    EXPECT_EQ(s.settings.state.statusBarHidden, 1);
    EXPECT_FALSE(menuItemState(2, 1066) & MF_CHECKED);
    close();
    resetShell();

    // The next run starts without them; the menu brings each back.
    ASSERT_TRUE(startFront());
    EXPECT_FALSE(IsWindowVisible(shell().toolbar));
    EXPECT_FALSE(IsWindowVisible(shell().statusBar));
    command(1065);
    command(1066);
    EXPECT_TRUE(IsWindowVisible(shell().toolbar));
    EXPECT_TRUE(IsWindowVisible(shell().statusBar));
    EXPECT_TRUE(menuItemState(2, 1065) & MF_CHECKED);
    EXPECT_TRUE(menuItemState(2, 1066) & MF_CHECKED);
    EXPECT_EQ(currentCanvasGeometry().canvas.top, before.canvas.top);
    EXPECT_EQ(shell().minFrameHeight, minHeight);
}

TEST_F(Controls, TheShapeChosenLastComesBackAfterARestart) {
    ASSERT_TRUE(startFront());
    command(1086);  // Ellipse (Filled)
    ASSERT_EQ(shell().tools.shapeVariant, 4);
    command(1077);  // the Pencil again
    close();
    resetShell();
    ASSERT_TRUE(startFront());
    EXPECT_EQ(shell().tools.shapeVariant, 4);
    EXPECT_EQ(shell().tools.fillStyle, 1);
    EXPECT_EQ(tooltipText(1082), loadText(1086 - 224)) << "the shape button is the filled ellipse";
    HWND shapes = GetDlgItem(shell().frame, 1082);
    SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1082, BN_CLICKED), reinterpret_cast<LPARAM>(shapes));
    EXPECT_EQ(shell().toolName, loadText(1086 - 224));
    EXPECT_TRUE(menuItemState(3, 1085) & MF_CHECKED);
}

// The Color A well of a Windows XP image shows the checker through a
// translucent ink, as the core draws it.
TEST_F(Controls, ATranslucentWellShowsTheChecker) {
    storeFirstFormat(16, 16, WindowsXP);
    ASSERT_TRUE(startFront());
    Shell& s = shell();
    ASSERT_EQ(s.inks.xpEditMode, 0);
    ASSERT_TRUE(setColorA(rgb(0, 0, 255)));
    s.inks.colorA.inkAlpha = 64;
    InvalidateRect(s.frame, nullptr, FALSE);
    UpdateWindow(s.frame);
    const int top = topBandHeight(true) - 4;
    const PixelBuffer screen = captureClient(s.frame, 4, top + 2, 10, 16);  // inside the sunken edge
    PixelBuffer core;
    const CanvasView view = currentCanvasViewFor(currentCanvasGeometry());
    ASSERT_TRUE(renderWell(s.inks.colorA, true, 0, view.gridColor1, view.gridColor2, 10, 16, core));
    EXPECT_TRUE(samePixels(screen, core));
    EXPECT_NE(core.at(0, 0), core.at(4, 0)) << "the checker shows";
}

// The Color Locator's click blinks the pixels and the colour's palette cell.
TEST_F(Controls, TheColorLocatorBlinksThePaletteCellToo) {
    storeFirstFormat(16, 16, Color256);
    ASSERT_TRUE(startFront());
    Shell& s = shell();
    ASSERT_TRUE(s.paletteWindow && IsWindowVisible(s.paletteWindow));
    sendCanvasStroke({{3, 3}, {6, 3}});  // pencil in Color A
    command(1090);
    ASSERT_TRUE(moveTo(4, 3));
    realButton(true);
    realButton(false);
    ASSERT_TRUE(pumpUntil([] { return paletteFlashCell().right > paletteFlashCell().left; }, 3000));
    const PaletteRect cell = paletteFlashCell();
    const POINT middle{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    const uint32_t highlight = bufferPixel(GetSysColor(COLOR_HIGHLIGHT)),
                   highlightText = bufferPixel(GetSysColor(COLOR_HIGHLIGHTTEXT));
    EXPECT_TRUE(pumpUntil([&] {
        const uint32_t shown = screenAt(s.paletteWindow, middle);
        return shown == highlight || shown == highlightText;
    }, 3000)) << "the cell blinks";
    screenshot("palette-cell");
    // The cell is Color A's: a click there picks the colour that was located.
    const PaletteHit hit = paletteHitTest(paletteWindowLayout(), s.displayOrder, middle.x, middle.y);
    EXPECT_EQ(hit.entry, static_cast<int32_t>(s.inks.colorA.pixelValue));
    EXPECT_TRUE(pumpUntil([] { return paletteFlashCell().right <= paletteFlashCell().left; }, 8000))
        << "the blink ends";
}

// Rests the real pointer on the middle of `control` and waits for a
// tooltip: its window, or nothing, and its text.
HWND tooltipOver(HWND control, std::string& text) {
    RECT r;
    GetClientRect(control, &r);
    realPointerTo(control, {r.right / 2, r.bottom / 2});
    realPointerTo(control, {r.right / 2 + 1, r.bottom / 2});
    HWND tip = nullptr;
    if (!pumpUntil([&] {
            for (HWND w : gui::topLevelWindows(GetCurrentProcessId(), "tooltips_class32", true)) tip = w;
            return tip != nullptr;
        }, 5000))
        return nullptr;
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    if (!SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&info))) return nullptr;
    wchar_t buffer[512] = {};
    info.lpszText = buffer;
    SendMessageW(tip, TTM_GETTEXTW, std::size(buffer), reinterpret_cast<LPARAM>(&info));
    text = gui::narrow(buffer);
    return tip;
}

TEST_F(Controls, TheEditModeSelectorHasItsTooltip) {
    storeFirstFormat(16, 16, WindowsXP);
    ASSERT_TRUE(startFront());
    HWND selector = GetDlgItem(shell().toolbar, 1113);
    ASSERT_TRUE(selector && IsWindowVisible(selector));
    std::string text;
    HWND tip = tooltipOver(selector, text);
    ASSERT_NE(tip, nullptr) << "a tooltip shows";
    EXPECT_EQ(text, loadText(889));
    RECT shown;
    GetWindowRect(tip, &shown);
    EXPECT_LE(shown.right - shown.left, 300 + 16) << "kept to 300 pixels (and its margins)";
    EXPECT_GT(shown.bottom - shown.top, 2 * 13) << "on several lines";
    screenshot();
}

// The pointer resting on a tool button (whose mouse messages its own
// subclass relays to the tooltip) shows the tool's name.
TEST_F(Controls, AToolButtonNamesItsToolInATooltip) {
    ASSERT_TRUE(startFront());
    HWND pencil = GetDlgItem(shell().frame, 1077);
    ASSERT_NE(pencil, nullptr);
    std::string text;
    ASSERT_NE(tooltipOver(pencil, text), nullptr) << "a tooltip shows";
    EXPECT_EQ(text, loadText(1077 - 224));
    screenshot("tool-tooltip");
}

// The New and Remove Image Format buttons show their whole 18-pixel images.
TEST_F(Controls, FormatButtonsShowTheirWholeImages) {
    ASSERT_TRUE(startFront());
    HBITMAP strip = static_cast<HBITMAP>(LoadImageA(shell().instance, MAKEINTRESOURCEA(IDB_FORMATS), IMAGE_BITMAP,
                                                    0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(strip, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, strip);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i ? "Remove Image Format" : "New Image Format");
        HWND button = GetDlgItem(shell().frame, 1120 + i);
        ASSERT_NE(button, nullptr);
        InvalidateRect(button, nullptr, FALSE);
        UpdateWindow(button);
        RECT r;
        GetClientRect(button, &r);
        const int x0 = (r.right - 18) / 2, y0 = (r.bottom - 16) / 2;
        const PixelBuffer shown = captureClient(button, 0, 0, r.right, r.bottom);
        int compared = 0, differing = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 18; ++x) {
                const COLORREF c = GetPixel(dc, 18 * i + x, y);
                if (c == RGB(255, 0, 0xFF)) continue;  // the key colour: transparent
                ++compared;
                if (shown.at(x0 + x, y0 + y) != bufferPixel(c)) ++differing;
            }
        EXPECT_GT(compared, 20);
        EXPECT_EQ(differing, 0) << "of " << compared << " image pixels";
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(strip);
}

}  // namespace
}  // namespace easelry::inproc
