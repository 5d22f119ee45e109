// The palette window on the live frame: its layouts, picks, drags from the
// Color Blend row, the opacity slider, the sort commands and closing.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "shell/win32/shell.h"
#include "inproc_fixture.h"
#include "palette/win32/color_editor_dialog.h"
#include "palette/win32/palette_window.h"
#include "editor/pixel_access.h"
#include "workspace/palette_file.h"
#include "resources/resource.h"
#include "workspace/format_order.h"

namespace easelry::inproc {
namespace {

LPARAM at(int x, int y) { return MAKELPARAM(x, y); }

// The centre of the big grid's cell at display position p.
POINT bigCell(int p) {
    // The first two rows are 10 cells wide and the rows below are 12, all in cells 14 pixels
    // square. Position 40 is 20 past the break: column 20 % 12 = 8, row 2 + 20 / 12 = 3, so its
    // centre is (119, 49). Columns 10 and 11 of the top rows hold no display position, so a test
    // that wants them gives the pixels itself.
    if (p < 20) return {14 * (p % 10) + 7, 14 * (p / 10) + 7};
    return {14 * ((p - 20) % 12) + 7, 14 * (2 + (p - 20) / 12) + 7};
}

// The messages are sent, not posted, so the window has dealt with both before this returns and a
// test can check the inks on its next line. The button mask goes with the press only, since on
// release the button is no longer held.
void click(HWND w, UINT down, UINT up, POINT p) {
    SendMessageA(w, down, down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON, at(p.x, p.y));
    SendMessageA(w, up, 0, at(p.x, p.y));
}

// SB_GETTEXTA takes no buffer size, so a pane's text has to fit the 256 bytes here. The buffer
// starts zeroed, and a pane without text reads as an empty string.
std::string statusPane(int part) {
    char text[256] = {};
    SendMessageA(shell().statusBar, SB_GETTEXTA, part, reinterpret_cast<LPARAM>(text));
    return text;
}

// The caption height depends on the user's system settings. Expected heights and the blend row's
// position add it in at run time, and a fixed number would hold on some machines only.
int smallCaption() { return GetSystemMetrics(SM_CYSMCAPTION); }

// Each test calls startOn first, which starts the program, fills in `window` and proves the
// layout. The tests then drive that window with messages and read the results from shell().
class PaletteWindow : public InProcessTest {
protected:
    // Starts on a 32 x 32 image of `format` and checks the window's client
    // area against the layout for it.
    void startOn(int32_t format, int expectWidth, int expectHeight) {
        // The format is stored before start(), so that the window's first layout is already the
        // one for this image.
        storeFirstFormat(32, 32, format);
        ASSERT_TRUE(start());
        window = shell().paletteWindow;
        ASSERT_TRUE(window);
        EXPECT_TRUE(IsWindowVisible(window));
        char name[32] = {};
        GetClassNameA(window, name, sizeof name);
        EXPECT_STREQ(name, "PXWPAlette");
        EXPECT_EQ(GetWindow(window, GW_OWNER), shell().frame);
        RECT client;
        GetClientRect(window, &client);
        EXPECT_EQ(client.right, expectWidth);
        // A negative height skips this comparison, for layouts whose height depends on a font. The
        // client area is still compared with paletteWindowLayout() below.
        if (expectHeight >= 0) {
            EXPECT_EQ(client.bottom, expectHeight);
        }
        const PaletteLayout l = paletteWindowLayout();
        EXPECT_EQ(l.colorFormat, format);
        EXPECT_EQ(client.right, l.clientWidth);
        EXPECT_EQ(client.bottom, l.clientHeight);
    }
public:
    // The menu test's timer callback has no `this` and works through a PaletteWindow pointer. C++
    // does not let a derived test class reach a protected member through such a pointer, so this
    // forwarder is public.
    void shot(const std::string& suffix) { screenshot(suffix); }

protected:
    HWND window = nullptr;
};

TEST_F(PaletteWindow, SixteenColourLayout) {
    // Cells are 18 pixels here: six columns and a closing line make 18 * 6 + 1 = 109, and three
    // rows make 18 * 3 + 1 = 55.
    startOn(Color16, 109, 55);
    char title[32] = {};
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, "Palette");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, 1116)));  // no menu button
    // The first cell shows entry 13, the third row ends with Screen and Inverse.
    click(window, WM_LBUTTONDOWN, WM_LBUTTONUP, {9, 9});
    EXPECT_EQ(shell().inks.colorA.paletteIndex, 13);
    click(window, WM_RBUTTONDOWN, WM_RBUTTONUP, {18 * 5 + 9, 18 * 2 + 9});
    EXPECT_EQ(shell().inks.colorB.kind, InkKind::Inverse);
    screenshot("16");
}

TEST_F(PaletteWindow, Color256LayoutPicksInksAndShowsColours) {
    // The width is twelve cells of 14 plus one pixel, 169. The blend row starts at the caption
    // height plus 314, and its 14 pixels and a last line give the 329.
    startOn(Color256, 169, smallCaption() + 329);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(window, 1116)));
    const DisplayOrder& order = shell().displayOrder;
    // These centres come to (119, 49) and (133, 91).
    const POINT p40 = bigCell(40), p77 = bigCell(77);
    click(window, WM_LBUTTONDOWN, WM_LBUTTONUP, p40);
    // The expected entry is looked up through the display order, because a click names a position
    // and a sort can put another entry there.
    EXPECT_EQ(shell().inks.colorA.paletteIndex, order.indexAtPosition[40]);
    EXPECT_EQ(shell().inks.colorA.inkColor, shell().palette.currentPalette[order.indexAtPosition[40]]);
    click(window, WM_RBUTTONDOWN, WM_RBUTTONUP, p77);
    EXPECT_EQ(shell().inks.colorB.paletteIndex, order.indexAtPosition[77]);
    // Row 1, column 10 is Screen.
    click(window, WM_LBUTTONDOWN, WM_LBUTTONUP, {147, 21});
    EXPECT_EQ(shell().inks.colorA.kind, InkKind::Screen);

    // Hovering writes the cell's colour into pane 2; leaving clears it.
    SendMessageA(window, WM_MOUSEMOVE, 0, at(p77.x, p77.y));
    const ColorValue c = shell().displayOrder.displayColors[77];
    // The lowest byte of the value is written first, so 0x1EC80A would read "10, 200, 30".
    EXPECT_EQ(statusPane(2), std::to_string(c & 0xFF) + ", " + std::to_string((c >> 8) & 0xFF) + ", " +
                                 std::to_string((c >> 16) & 0xFF));
    SendMessageA(window, WM_MOUSEMOVE, 0, at(147, 21));
    EXPECT_EQ(statusPane(2), "Screen");
    // The moves in this test are only messages, so Windows has no reason to report that the real
    // pointer left. The leave message is therefore sent by hand.
    SendMessageA(window, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(statusPane(2), "");
    screenshot("256");
}

TEST_F(PaletteWindow, DragFromTheBlendRowChangesTheEntryAndAShortMoveIsAClick) {
    startOn(Color256, 169, smallCaption() + 329);
    ImageFormat& f = *shell().workspace.current();
    const DisplayOrder& order = shell().displayOrder;
    // Anchors: Color A from position 40 on the left, Color B from 77 on the right.
    click(window, WM_LBUTTONDOWN, WM_LBUTTONUP, bigCell(40));
    click(window, WM_RBUTTONDOWN, WM_RBUTTONUP, bigCell(77));
    // Each end button copies an ink as it is at that moment, so both inks must be picked before
    // this. The left button takes Color A into blend[0], and the right one, pressed with the right
    // mouse button, takes Color B into blend[11].
    click(window, WM_LBUTTONDOWN, WM_LBUTTONUP, {10, 320});
    click(window, WM_RBUTTONDOWN, WM_RBUTTONUP, {155, 320});
    const auto& blend = shell().paletteWindowState.blendColors;
    EXPECT_EQ(blend[0], shell().inks.colorA.inkColor);
    EXPECT_EQ(blend[11], shell().inks.colorB.inkColor);
    // `blend` is a reference to the live state, while this is a copy that stays the same whatever
    // the drag does.
    const ColorValue dragged = blend[5];
    // The blend row has cells of 14 pixels too, so the centre of its cell 5 is at x = 77.
    const int rowY = smallCaption() + 314 + 7, cellX = 14 * 5 + 7;

    const int target = order.indexAtPosition[100];
    // If the target already had the dragged colour, the checks after the drop would pass without
    // any drop, so the test stops here in that case.
    ASSERT_NE(shell().palette.currentPalette[size_t(target)], dragged);
    const PaletteColors before = shell().palette.currentPalette;
    // Two pixels: a click, and a click on a blend cell of a 256-colour image does nothing.
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at(cellX, rowY));
    // One pixel on each axis must stay below the drag threshold. Together with the three-pixel
    // drag in the entry-in-use test this fixes where a click turns into a drag.
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, at(cellX + 1, rowY + 1));
    SendMessageA(window, WM_LBUTTONUP, 0, at(cellX + 1, rowY + 1));
    EXPECT_EQ(shell().palette.currentPalette, before);
    EXPECT_EQ(shell().paletteWindowState.paletteMouseState, 0);

    // Five pixels: a drag, dropped on position 100.
    const POINT drop = bigCell(100);
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at(cellX, rowY));
    // Five pixels up is still inside the same blend cell, which reaches seven pixels from its
    // centre. The distance alone starts the drag, not leaving the cell.
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, at(cellX, rowY - 5));
    EXPECT_EQ(shell().paletteWindowState.paletteMouseState, 3);
    // Dragging: the pick cursor off the grid, the drop cursor over it.
    EXPECT_EQ(GetCursor(), LoadCursorA(shell().instance, MAKEINTRESOURCEA(70)));
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, at(drop.x, drop.y));
    // LoadCursorA hands back the same shared handle for a resource that is already loaded, which
    // is why comparing handles tells the two cursors apart.
    EXPECT_EQ(GetCursor(), LoadCursorA(shell().instance, MAKEINTRESOURCEA(71)));
    SendMessageA(window, WM_LBUTTONUP, 0, at(drop.x, drop.y));
    // One drop has to reach three places that must agree: the program's palette and the image's
    // colour table, both indexed by entry, and the display colours, indexed by position.
    EXPECT_EQ(shell().palette.currentPalette[size_t(target)], dragged);
    EXPECT_EQ(f.tableColor(uint32_t(target)), dragged);
    EXPECT_EQ(shell().displayOrder.displayColors[100], dragged);
    // A capture kept after the drop would go on sending mouse input from elsewhere to this window.
    EXPECT_NE(GetCapture(), window);
    screenshot("dropped");
}

TEST_F(PaletteWindow, DroppingOnTheScreenCellIsRefused) {
    startOn(Color256, 169, smallCaption() + 329);
    const PaletteColors before = shell().palette.currentPalette;
    const int rowY = smallCaption() + 314 + 7;
    // The drop below does not return until its alert has been closed, so whatever answers the
    // alert has to exist before the drag starts.
    ModalAnswerer answer(IDOK);
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at(7, rowY));
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, at(7, rowY - 4));
    SendMessageA(window, WM_LBUTTONUP, 0, at(147, 21));
    // This is an ASSERT because the next line reads texts[0], which must not happen on an empty
    // list.
    ASSERT_EQ(answer.texts.size(), 1u);
    EXPECT_EQ(answer.texts[0], "The Screen and Inverse Screen ink wells cannot be changed to another ink color.");
    EXPECT_EQ(shell().palette.currentPalette, before);
}

TEST_F(PaletteWindow, WindowsXpOpacitySlider) {
    startOn(WindowsXP, 169, -1);
    // The opacity row adds the height of the window's text and 20.
    TEXTMETRICA tm{};
    {
        // The text height is measured in the interface font, or in the stock GUI font if there is
        // none. The old font is selected back before the DC is released, since a shared DC must
        // not go back with a foreign object in it.
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, shell().interfaceFont ? static_cast<HGDIOBJ>(shell().interfaceFont)
                                                            : GetStockObject(DEFAULT_GUI_FONT));
        GetTextMetricsA(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
    }
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.bottom, smallCaption() + 329 + int(tm.tmHeight) + 20);
    const PaletteLayout l = paletteWindowLayout();
    EXPECT_EQ(l.xpEditMode, 0);
    EXPECT_TRUE(l.opacityShown);
    HWND slider = GetDlgItem(window, 1118);
    HWND percent = GetDlgItem(window, 1119);
    ASSERT_TRUE(slider);
    ASSERT_TRUE(percent);
    EXPECT_TRUE(IsWindowVisible(slider));
    EXPECT_EQ(gui::windowText(percent), "100%");
    EXPECT_EQ(shell().inks.opacity, 255);

    // Opacity is the slider's per cent scaled to 255: 40 gives 102, and 73 gives 186.15, kept as
    // 186. Each row uses a different scroll code, as all three must update the ink and the text
    // alike.
    struct Move {
        int position;
        WORD code;
        int opacity;
        const char* text;
    } moves[] = {{40, TB_ENDTRACK, 102, "40%"}, {0, TB_BOTTOM, 0, "0%"}, {73, TB_THUMBTRACK, 186, "73%"}};
    for (const Move& m : moves) {
        SendMessageA(slider, TBM_SETPOS, TRUE, m.position);
        // TBM_SETPOS moves the thumb without telling the parent, so the scroll message is sent
        // separately. Its high word is 0 even for the thumb track, so the expected values come out
        // only if the position is read from the slider itself.
        SendMessageA(window, WM_HSCROLL, MAKEWPARAM(m.code, 0), reinterpret_cast<LPARAM>(slider));
        EXPECT_EQ(shell().inks.opacity, m.opacity) << m.text;
        EXPECT_EQ(gui::windowText(percent), m.text);
    }
    // A pick in mode 0 takes the opacity as its alpha.
    click(window, WM_LBUTTONDOWN, WM_LBUTTONUP, bigCell(30));
    // 186 is left over from the last row of the table, 73 per cent, so reordering the moves
    // changes this number.
    EXPECT_EQ(shell().inks.colorA.inkAlpha, 186);
    SendMessageA(slider, TBM_SETPOS, TRUE, 40);
    SendMessageA(window, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(slider));
    screenshot("xp40");
    // At 0 per cent every cell shows the checker undimmed.
    SendMessageA(slider, TBM_SETPOS, TRUE, 0);
    SendMessageA(window, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(slider));
    screenshot("xp0");
}

TEST_F(PaletteWindow, WindowsXpAlphaModeShowsAlphaLevels) {
    startOn(WindowsXP, 169, -1);
    RECT before;
    GetClientRect(window, &before);
    SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(2002, 0), 0);  // View Blended / Edit Alpha
    pumpUntil([] { return paletteWindowLayout().xpEditMode == 2; }, 2000);
    const PaletteLayout l = paletteWindowLayout();
    // pumpUntil may also end because its 2000 ms ran out, so the mode is checked again before
    // anything below relies on it.
    ASSERT_EQ(l.xpEditMode, 2);
    RECT after;
    GetClientRect(window, &after);
    EXPECT_EQ(after.bottom, before.bottom);  // the opacity row keeps its place
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, 1116)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, 1118)));
    const POINT p30 = bigCell(30);
    SendMessageA(window, WM_MOUSEMOVE, 0, at(p30.x, p30.y));
    // In mode 2 a cell stands for an alpha level equal to its display position. Position 30
    // therefore shows "30" in the pane and gives Color A an alpha of 30.
    EXPECT_EQ(statusPane(2), "30");
    click(window, WM_LBUTTONDOWN, WM_LBUTTONUP, p30);
    EXPECT_EQ(shell().inks.colorA.inkAlpha, 30);
    // The Color Blend row is gone: its end buttons take no clicks.
    const auto blend = shell().paletteWindowState.blendColors;
    // This is the spot where the left end button sits in the other layouts. `blend` was copied by
    // value, so the next line compares the state before the click with the state after it.
    click(window, WM_LBUTTONDOWN, WM_LBUTTONUP, {10, 320});
    EXPECT_EQ(shell().paletteWindowState.blendColors, blend);
    EXPECT_NE(GetCapture(), window);
    screenshot("xp-alpha");
}

TEST_F(PaletteWindow, DropOnAnEntryInUseAsksAndCancelKeepsIt) {
    startOn(Color256, 169, smallCaption() + 329);
    ImageFormat& f = *shell().workspace.current();
    const int target = shell().displayOrder.indexAtPosition[60];
    // Exactly two pixels are given the target entry, and that is the count the alert text below
    // has to name.
    ASSERT_TRUE(writePixel(f, 3, 4, uint32_t(target), false));
    ASSERT_TRUE(writePixel(f, 5, 4, uint32_t(target), false));
    const ColorValue old = f.tableColor(uint32_t(target));
    // Black on the left end, so the dragged cell is black.
    click(window, WM_LBUTTONDOWN, WM_LBUTTONUP, bigCell(0));
    click(window, WM_LBUTTONDOWN, WM_LBUTTONUP, {10, 320});
    const POINT drop = bigCell(60);
    const int rowY = smallCaption() + 314 + 7;
    // Cell 0 of the row has the colour of the left end. Three pixels of movement are enough to
    // make the press a drag, and the release over the target then drops it.
    auto dragToTarget = [&] {
        SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at(7, rowY));
        SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, at(7, rowY - 3));
        SendMessageA(window, WM_LBUTTONUP, 0, at(drop.x, drop.y));
    };
    // Cancel has to come first. Once OK has made the entry black, the check that it still has its
    // old colour could no longer hold.
    for (int answer : {IDCANCEL, IDOK}) {
        std::string text;
        {
            // The callback runs from inside the alert's own message loop while dragToTarget waits.
            // A dialog without the alert text is turned down, and the answer is posted so that the
            // callback returns before the alert closes.
            DialogDriver driver([&](HWND d) {
                HWND t = GetDlgItem(d, IDC_ALERT_TEXT);
                if (!t) return false;
                text = gui::windowText(t);
                PostMessageA(d, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
                return true;
            });
            dragToTarget();
        }
        EXPECT_EQ(text, "NOTE: The color about to be edited is currently used by 2 pixels.  Any changes made to this "
                        "color will also change the color of these pixels.");
        EXPECT_EQ(f.tableColor(uint32_t(target)), answer == IDCANCEL ? old : rgb(0, 0, 0));
    }
}

TEST_F(PaletteWindow, DoubleClickOnAScreenInkIsRefused) {
    startOn(Color256, 169, smallCaption() + 329);
    click(window, WM_LBUTTONDOWN, WM_LBUTTONUP, {147, 21});  // Screen
    ASSERT_EQ(shell().inks.colorA.kind, InkKind::Screen);
    ModalAnswerer answer(IDOK);
    // Windows sends the double-click message in place of the second press. The click above and
    // these two lines together make up the full sequence of down, up, double click, up.
    SendMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, at(147, 21));
    SendMessageA(window, WM_LBUTTONUP, 0, at(147, 21));
    ASSERT_EQ(answer.texts.size(), 1u);
    EXPECT_EQ(answer.texts[0], "The Screen and Inverse Screen ink wells cannot be changed to another ink color.");
    EXPECT_FALSE(shell().colorEditor.open);
}

TEST_F(PaletteWindow, RightDoubleClickEditsColorBsEntryAndApplyRepaintsTheCell) {
    startOn(Color256, 169, smallCaption() + 329);
    const POINT p = bigCell(45);
    const int entry = shell().displayOrder.indexAtPosition[45];
    // The first click of the double click picks the cell as Color B.
    click(window, WM_RBUTTONDOWN, WM_RBUTTONUP, p);
    ASSERT_EQ(shell().inks.colorB.paletteIndex, entry);
    int editedIndex = -1;
    bool ignoredMouseMeanwhile = false;
    {
        // The editor keeps the double click below from returning, so all that must be seen while
        // it is open happens in this callback. Results go into locals and are checked once the
        // editor has closed.
        DialogDriver driver([&](HWND d) {
            if (d != colorEditorWindow()) return false;
            editedIndex = shell().colorEditor.editedIndex;
            // While the editor is open the palette window takes no picks.
            const int before = shell().inks.colorA.paletteIndex;
            // A sent message reaches a window procedure even if the window is disabled for real
            // input. This therefore tests that the palette window itself turns the click away.
            click(window, WM_LBUTTONDOWN, WM_LBUTTONUP, bigCell(60));
            ignoredMouseMeanwhile = shell().inks.colorA.paletteIndex == before;
            SetDlgItemTextA(d, 706, "10");
            SetDlgItemTextA(d, 707, "200");
            SetDlgItemTextA(d, 708, "30");
            // Apply is sent and so has finished before Cancel is even queued. The checks below
            // then also show that Cancel does not take back what Apply stored.
            SendMessageA(GetDlgItem(d, 1081), BM_CLICK, 0, 0);  // Apply
            PostMessageA(GetDlgItem(d, IDCANCEL), BM_CLICK, 0, 0);
            return true;
        });
        ModalAnswerer others(IDOK);
        SendMessageA(window, WM_RBUTTONDBLCLK, MK_RBUTTON, at(p.x, p.y));
        SendMessageA(window, WM_RBUTTONUP, 0, at(p.x, p.y));
    }
    EXPECT_EQ(editedIndex, entry);
    EXPECT_TRUE(ignoredMouseMeanwhile);
    EXPECT_FALSE(shell().colorEditor.open);
    const ColorValue applied = rgb(10, 200, 30);
    EXPECT_EQ(shell().palette.currentPalette[size_t(entry)], applied);
    EXPECT_EQ(shell().workspace.current()->tableColor(uint32_t(entry)), applied);
    EXPECT_EQ(shell().displayOrder.displayColors[45], applied);
    // Color B was picked from the entry and follows it.
    EXPECT_EQ(shell().inks.colorB.inkColor, applied);
    // Painting is done now, as GetPixel would otherwise read whatever was on the window before the
    // change.
    UpdateWindow(window);
    HDC dc = GetDC(window);
    const COLORREF drawn = GetPixel(dc, p.x, p.y);
    ReleaseDC(window, dc);
    EXPECT_EQ(drawn, RGB(10, 200, 30));
}

TEST_F(PaletteWindow, PaletteMenuOpensUnderItsButton) {
    startOn(Color256, 169, smallCaption() + 329);
    // A timer procedure is a plain function pointer and its lambda cannot capture, so it shares
    // these statics with the test. They are set again on each run because statics keep their
    // values when a test is repeated.
    static PaletteWindow* self = nullptr;
    static HMENU shown = nullptr;
    self = this;
    shown = nullptr;
    // The menu's own loop runs the timer: it looks at the menu, takes a
    // picture and closes it.
    UINT_PTR timer = SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
        // The timer is stopped first, because taking the picture can pump messages and a second
        // tick would otherwise come in the middle.
        KillTimer(nullptr, id);
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        // The value 1 is no menu handle, only a non-null mark that the thread was in menu mode.
        if (GetGUIThreadInfo(GetCurrentThreadId(), &info) && (info.flags & GUI_INMENUMODE)) shown = HMENU(1);
        self->shot("menu");
        EndMenu();
    });
    ASSERT_NE(timer, 0u);
    // This returns only after the timer has ended the menu, so `shown` is settled by the next
    // line.
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(1116, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, 1116)));
    EXPECT_TRUE(shown);
    // Closed away from the button: the next press opens it again.
    EXPECT_FALSE(shell().paletteWindowState.menuShown);
}

TEST_F(PaletteWindow, SortReordersTheDisplay) {
    startOn(Color256, 169, smallCaption() + 329);
    const DisplayOrder& order = shell().displayOrder;
    // Unsorted, each position shows the entry of the same number. Without this starting point
    // `moved` below would prove nothing about the sort.
    for (int p = 0; p < 256; ++p) ASSERT_EQ(order.indexAtPosition[size_t(p)], p);
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(1129, 0), 0);  // Lightness
    EXPECT_EQ(shell().workspace.current()->paletteSortOrder, 2);
    bool moved = false;
    for (int p = 0; p < 256; ++p) moved |= order.indexAtPosition[size_t(p)] != p;
    EXPECT_TRUE(moved);
    // Lightest first: white leads, and a click on the first cell picks it.
    EXPECT_EQ(order.displayColors[0], rgb(255, 255, 255));
    // After the sort the first cell may show an entry other than 0, so the pick gives white only
    // if the click goes through the display order.
    click(window, WM_LBUTTONDOWN, WM_LBUTTONUP, bigCell(0));
    EXPECT_EQ(shell().inks.colorA.inkColor, rgb(255, 255, 255));
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(1127, 0), 0);  // back to palette order
    for (int p = 0; p < 256; ++p) EXPECT_EQ(order.indexAtPosition[size_t(p)], p);
}

TEST_F(PaletteWindow, OpenFromThePaletteMenuShowsTheNewColours) {
    startOn(Color256, 169, smallCaption() + 329);
    PaletteColors colors{};
    // Entry 10 becomes (245, 10, 90), for example, so no two entries share a colour. Black and
    // white then replace entries 3 and 4, which makes white the single lightest colour.
    for (int i = 0; i < 256; ++i) colors[size_t(i)] = rgb(uint8_t(255 - i), uint8_t(i), 90);
    colors[3] = rgb(0, 0, 0);
    colors[4] = rgb(255, 255, 255);
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // The process id keeps test processes that run at the same time from writing each other's
    // file.
    const std::string path = std::string(temp) + "easelry-pw-" + std::to_string(GetCurrentProcessId()) + ".pal";
    ASSERT_TRUE(gui::writeFile(path, encodeJascPal(colors)));
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(1129, 0), 0);  // sorted by lightness first
    {
        // The command below opens a modal file dialog and does not return until it closes, so the
        // driver must be there first.
        DialogDriver driver([&](HWND d) { return answerFileDialog(d, path); });
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(1132, 0), 0);
        EXPECT_EQ(driver.handled, 1);
    }
    DeleteFileA(path.c_str());
    EXPECT_EQ(shell().palette.currentPalette, colors);
    // The display follows the new colours, still in the format's sort order.
    const DisplayOrder& order = shell().displayOrder;
    for (int p = 0; p < 256; ++p)
        ASSERT_EQ(order.displayColors[size_t(p)], colors[order.indexAtPosition[size_t(p)]]) << p;
    // White is entry 4 in the file. In palette order position 0 would show (255, 0, 90), so white
    // in front shows that the sort was done again.
    EXPECT_EQ(order.displayColors[0], rgb(255, 255, 255));
}

TEST_F(PaletteWindow, CloseHidesAndViewShowsItAgain) {
    startOn(Color256, 169, smallCaption() + 329);
    // Closing only hides the window: the handle stays valid, and the View command below shows the
    // same window again.
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(shell().paletteWindow, window);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(shell().settings.state.paletteHidden, 1u);
    SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1064, 0), 0);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(shell().settings.state.paletteHidden, 0u);
    // Moving it is remembered.
    SetWindowPos(window, nullptr, 123, 145, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // SetWindowPos notifies the window before it returns, so the settings can be read at once. The
    // zero width and height are ignored because of SWP_NOSIZE.
    EXPECT_EQ(shell().settings.state.paletteLeft, 123);
    EXPECT_EQ(shell().settings.state.paletteTop, 145);
}

}  // namespace
}  // namespace easelry::inproc
