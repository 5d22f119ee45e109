// The selection on the live frame: frames drawn and dragged with the real
// pointer, the marching frame and the floating pixels read back from the
// screen, the transforms through the menu and the Rotate dialog, Clear,
// Copy and Paste through the system clipboard, and Paste Special.
#include <cstdint>
#include <string>
#include <vector>

#include "app/frame_layout.h"
#include "app/win32/canvas_mouse.h"
#include "app/win32/controls.h"
#include "app/win32/session.h"
#include "editor/canvas_render.h"
#include "editor/pixel_access.h"
#include "palette/palette_ops.h"
#include "inproc_fixture.h"
#include "selection/clipboard_data.h"
#include "selection/selection.h"
#include "shell/win32/shell.h"
#include "shell/win32/workspace_link.h"

namespace easelry::inproc {
namespace {

constexpr int kEditMenu = 1;
constexpr int kImageMenu = 3;

uint32_t rgbOfColor(ColorValue c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
uint32_t rgbOfSys(int index) { return rgbOfColor(GetSysColor(index) & 0xFFFFFF); }

class SelectionInproc : public InProcessTest {
protected:
    void TearDown() override {
        if (shell().frame) {
            SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1054, 0), 0);
            setWorkspaceDirty(false);
        }
        ModalAnswerer dontSave(IDNO);
        InProcessTest::TearDown();
    }

    // A 32 x 32 16-colour icon with a 3 x 2 block of entry 4 at (2, 2) and
    // entry 9 at (4, 3); every other pixel is entry 0.
    void startWithBlock() {
        storeFirstFormat(32, 32, Color16);
        ASSERT_TRUE(start());
        ImageFormat* f = shell().workspace.current();
        ASSERT_NE(f, nullptr);
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x) writePixel(*f, x, y, 0, false);
        for (int32_t y = 2; y < 4; ++y)
            for (int32_t x = 2; x < 5; ++x) writePixel(*f, x, y, 4, false);
        writePixel(*f, 4, 3, 9, false);
        refreshImage();
        setWorkspaceDirty(false);
        command(1076);  // the Selection Frame
        pumpPending();
    }

    void command(int id) { SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    PixelState at(int32_t x, int32_t y) {
        PixelState p;
        readPixel(*shell().workspace.current(), x, y, p);
        return p;
    }
    // The screen colour in the middle of a pixel's cell.
    uint32_t cellOnScreen(int32_t x, int32_t y) {
        UpdateWindow(shell().frame);
        pumpPending();
        const POINT p = canvasPoint(x, y);
        return captureClient(shell().frame, p.x, p.y, 1, 1).at(0, 0);
    }
    uint32_t entryColor(int index) {
        const ImageFormat& f = *shell().workspace.current();
        const uint8_t* q = f.dib.data() + ImageFormat::colorTableOffset() + 4 * index;
        return (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
    }
};

// Drawing a frame and dragging it with the real mouse: the frame marches
// in the highlight colours on the grid lines around the cells, Cut and
// Clear become available, the dragged pixels show at their new place while
// the old place holds Color B, and the image takes them only when the
// selection is removed; Undo brings the image back, Redo the move.
TEST_F(SelectionInproc, AFrameDrawnAndDraggedWithTheRealMouseMovesThePixels) {
    startWithBlock();
    Shell& s = shell();
    const uint32_t colorB = s.inks.colorB.pixelValue;
    ASSERT_NE(colorB, 4u);
    EXPECT_FALSE(toolbarEnabled(1043));
    EXPECT_FALSE(menuItemEnabled(kEditMenu, 1047));

    realStrokeThrough({{2, 2}, {3, 3}, {4, 3}});
    ASSERT_TRUE(s.selection.exists());
    EXPECT_EQ(s.selection.rect, (CellBox{2, 2, 5, 4}));
    EXPECT_TRUE(toolbarEnabled(1043));
    EXPECT_TRUE(menuItemEnabled(kEditMenu, 1043));
    EXPECT_TRUE(menuItemEnabled(kEditMenu, 1047));

    // The frame's top edge lies on the grid line above row 2; its pixels
    // are the highlight and the highlight-text colours, and they march.
    const LayoutRect frame = frameRect(s.selection.rect, currentCanvasGeometry());
    const int32_t edgeWidth = frame.width();
    const PixelBuffer before = captureClient(s.frame, frame.left, frame.top, edgeWidth, 1);
    const uint32_t highlight = rgbOfSys(COLOR_HIGHLIGHT), dash = rgbOfSys(COLOR_HIGHLIGHTTEXT);
    int dashes = 0;
    for (uint32_t p : before.pixels) {
        EXPECT_TRUE(p == highlight || p == dash) << std::hex << p;
        dashes += p == dash;
    }
    EXPECT_GT(dashes, 0);
    EXPECT_TRUE(pumpUntil([&] { return !(captureClient(s.frame, frame.left, frame.top, edgeWidth, 1).pixels ==
                                          before.pixels); },
                          2000))
        << "the frame does not march";
    screenshot("frame");

    // Drag the selection by (7, 10) from inside it.
    realStrokeThrough({{3, 2}, {6, 6}, {10, 12}});
    EXPECT_EQ(s.selection.rect, (CellBox{9, 12, 12, 14}));
    EXPECT_TRUE(s.selection.lifted);
    EXPECT_EQ(at(2, 2).value, colorB);  // the first place holds Color B
    EXPECT_EQ(at(9, 12).value, 0u);     // the image has not taken the pixels yet
    EXPECT_EQ(cellOnScreen(9, 12), entryColor(4));
    EXPECT_EQ(cellOnScreen(11, 13), entryColor(9));
    EXPECT_EQ(cellOnScreen(2, 2), entryColor(int(colorB)));
    EXPECT_TRUE(toolbarEnabled(1041));
    EXPECT_TRUE(toolbarEnabled(1023)) << "the moved pixels are a change";
    screenshot("dragged");

    command(1054);  // Remove Selection
    EXPECT_FALSE(s.selection.exists());
    EXPECT_FALSE(toolbarEnabled(1043));
    EXPECT_EQ(at(9, 12).value, 4u);
    EXPECT_EQ(at(11, 13).value, 9u);
    EXPECT_EQ(at(2, 2).value, colorB);

    command(1041);  // Undo: the image as before the drag
    EXPECT_EQ(at(2, 2).value, 4u);
    EXPECT_EQ(at(4, 3).value, 9u);
    EXPECT_EQ(at(9, 12).value, 0u);
    EXPECT_EQ(cellOnScreen(4, 3), entryColor(9));
    command(1042);  // Redo: the move again
    EXPECT_EQ(at(11, 13).value, 9u);
    EXPECT_EQ(at(3, 3).value, colorB);
}

// Shift held while a frame is drawn makes it a square; a click outside
// the frame without a drag removes it and selects nothing.
TEST_F(SelectionInproc, ShiftSnapsANewFrameToASquareAndAClickSelectsNothing) {
    startWithBlock();
    Shell& s = shell();
    ASSERT_TRUE(realPointerToCell(5, 5));
    realButton(true);
    ASSERT_TRUE(realPointerToCell(7, 6));
    realKey(VK_SHIFT, true);
    ASSERT_TRUE(realPointerToCell(9, 6));
    realButton(false);
    realKey(VK_SHIFT, false);
    pumpUntil([] { return !canvasInputState().buttonDown; }, 1000);
    pumpPending();
    ASSERT_TRUE(s.selection.exists());
    EXPECT_EQ(s.selection.rect, (CellBox{5, 5, 10, 10}));

    // A click outside removes the frame and draws no new one.
    ASSERT_TRUE(realPointerToCell(20, 20));
    realButton(true);
    realButton(false);
    pumpUntil([] { return !canvasInputState().buttonDown; }, 1000);
    pumpPending();
    EXPECT_FALSE(s.selection.exists());
}

// The transforms through the menu commands: Nudge and Flip of the whole
// image with no selection; Rotate through the dialog, chosen with real
// clicks, of a non-square selection around its centre.
TEST_F(SelectionInproc, TransformsActOnTheImageOrTheSelectionAndRotateThroughItsDialog) {
    startWithBlock();
    Shell& s = shell();
    const uint32_t colorB = s.inks.colorB.pixelValue;
    EXPECT_TRUE(menuItemEnabled(kImageMenu, 1091));
    command(1091);  // Nudge Left of the whole image
    EXPECT_EQ(at(1, 2).value, 4u);
    EXPECT_EQ(at(3, 3).value, 9u);
    EXPECT_EQ(at(31, 0).value, colorB);
    command(1041);
    EXPECT_EQ(at(4, 3).value, 9u);
    command(1095);  // Flip Horizontal: column x goes to 31 - x
    EXPECT_EQ(at(27, 3).value, 9u);
    EXPECT_EQ(at(29, 2).value, 4u);
    command(1041);

    // A 3 x 2 selection turned a quarter clockwise with "Rotate Left" and
    // 270 degrees, picked with the real pointer in the dialog.
    realStrokeThrough({{2, 2}, {4, 3}});
    ASSERT_EQ(s.selection.rect, (CellBox{2, 2, 5, 4}));
    bool answered = false;
    DialogDriver driver([&](HWND dialog) {
        if (!GetDlgItem(dialog, 862) || !GetDlgItem(dialog, 864)) return false;
        EXPECT_EQ(IsDlgButtonChecked(dialog, 860), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 863), BST_CHECKED);
        for (int id : {862, 864}) {
            HWND b = GetDlgItem(dialog, id);
            RECT r;
            GetClientRect(b, &r);
            realPointerTo(b, {6, r.bottom / 2});
            realButton(true);
            realButton(false);
            pumpUntil([&] { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }, 1000);
        }
        answered = IsDlgButtonChecked(dialog, 862) == BST_CHECKED && IsDlgButtonChecked(dialog, 864) == BST_CHECKED;
        screenshot("rotate-dialog");
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        return true;
    });
    command(1097);
    EXPECT_TRUE(answered);
    // 3 wide, 2 high at (2, 2): 2 wide and 3 high around the same centre
    // (halves truncated: the top-left stays at (2 - 1 + 1, 2 - 1 + 1)).
    EXPECT_EQ(s.selection.rect, (CellBox{2, 2, 4, 5}));
    command(1054);
    // Column i, row j of the old block goes to column 1 - j, row i.
    EXPECT_EQ(at(2, 4).value, 9u);  // old column 2, row 1
    EXPECT_EQ(at(2, 2).value, 4u);
    EXPECT_EQ(at(3, 4).value, 4u);
    EXPECT_EQ(at(4, 2).value, colorB);  // the old place outside the new rectangle
}

// Color B Is Transparent: the menu checks it; a dragged selection lets the
// image show through its Color B pixels and the commit leaves them.
TEST_F(SelectionInproc, ColorBTransparentLetsTheImageShowThroughAndKeepsIt) {
    startWithBlock();
    Shell& s = shell();
    const uint32_t colorB = s.inks.colorB.pixelValue;
    ImageFormat* f = s.workspace.current();
    writePixel(*f, 3, 2, colorB, false);  // a Color B pixel inside the block
    writePixel(*f, 11, 12, 2, false);     // what lies under it after the move
    refreshImage();
    command(1071);
    command(1071);  // twice: still transparent
    EXPECT_EQ(menuItemState(kImageMenu, 1071) & MF_CHECKED, UINT(MF_CHECKED));
    EXPECT_EQ(menuItemState(kImageMenu, 1072) & MF_CHECKED, 0u);
    realStrokeThrough({{2, 2}, {4, 3}});
    realStrokeThrough({{3, 3}, {11, 13}});
    EXPECT_EQ(cellOnScreen(11, 12), entryColor(2));  // shows through
    command(1054);
    EXPECT_EQ(at(11, 12).value, 2u);
    EXPECT_EQ(at(10, 12).value, 4u);
    command(1072);
    EXPECT_EQ(menuItemState(kImageMenu, 1072) & MF_CHECKED, UINT(MF_CHECKED));
}

// Clear: a dragged selection is discarded and its first place keeps Color
// B; Undo then Redo run clean (the drag's unit was closed).
TEST_F(SelectionInproc, ClearOfADraggedSelectionDiscardsItAndUndoRedoStayExact) {
    startWithBlock();
    Shell& s = shell();
    const uint32_t colorB = s.inks.colorB.pixelValue;
    realStrokeThrough({{2, 2}, {4, 3}});
    realStrokeThrough({{3, 3}, {8, 8}});
    realKey(VK_DELETE, true);
    realKey(VK_DELETE, false);
    pumpUntil([&] { return !s.selection.exists(); }, 1000);
    EXPECT_FALSE(s.selection.exists());
    EXPECT_EQ(at(2, 2).value, colorB);
    EXPECT_EQ(at(7, 7).value, 0u);  // nothing was written where it floated
    command(1041);
    EXPECT_EQ(at(2, 2).value, 4u);
    command(1042);
    EXPECT_EQ(at(2, 2).value, colorB);
    EXPECT_EQ(at(7, 7).value, 0u);
    EXPECT_FALSE(s.workspace.current()->redoAvailable);
}

// Copy with no selection puts the whole image on the clipboard in the
// three formats; Paste brings it back as a floating selection at the
// top-left, Undo offered and Save enabled.
TEST_F(SelectionInproc, CopyPutsThreeFormatsOnTheClipboardAndPasteFloatsThemAtTheTopLeft) {
    startWithBlock();
    Shell& s = shell();
    realStrokeThrough({{2, 2}, {4, 3}});
    realKey(VK_CONTROL, true);
    realKey('C', true);
    realKey('C', false);
    realKey(VK_CONTROL, false);
    const UINT ik98 = RegisterClipboardFormatA("IK98Clip"), pxd = RegisterClipboardFormatA("PXDClip");
    ASSERT_TRUE(pumpUntil([&] { return IsClipboardFormatAvailable(ik98) != 0; }, 2000));
    EXPECT_TRUE(IsClipboardFormatAvailable(pxd));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    EXPECT_TRUE(toolbarEnabled(1045));
    ASSERT_TRUE(OpenClipboard(nullptr));
    std::vector<uint8_t> block;
    if (HGLOBAL h = GetClipboardData(ik98)) {
        const auto* p = static_cast<const uint8_t*>(GlobalLock(h));
        block.assign(p, p + GlobalSize(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    ClipContent content;
    ASSERT_TRUE(decodeIk98Clip(block.data(), block.size(), content));
    EXPECT_EQ(content.block.width, 3);
    EXPECT_EQ(content.block.height, 2);
    EXPECT_EQ(content.colorFormat, Color16);
    EXPECT_EQ(content.block.pixels[5].value, 9u);

    command(1054);
    setWorkspaceDirty(false);
    command(1045);  // Paste
    ASSERT_TRUE(s.selection.exists());
    EXPECT_EQ(s.selection.rect, (CellBox{0, 0, 3, 2}));
    EXPECT_TRUE(s.selection.pasted);
    EXPECT_EQ(cellOnScreen(2, 1), entryColor(9));
    EXPECT_EQ(at(2, 1).value, 0u);
    EXPECT_TRUE(toolbarEnabled(1041));
    EXPECT_TRUE(toolbarEnabled(1023));
    screenshot("pasted");
    command(1054);
    EXPECT_EQ(at(2, 1).value, 9u);
    command(1041);  // the paste is one unit of its own
    EXPECT_EQ(at(2, 1).value, 0u);
    EXPECT_EQ(at(4, 3).value, 9u);
}

// Paste Special from a picture file into a 10 x 10 selection fills exactly
// that selection.
TEST_F(SelectionInproc, PasteSpecialFromAFileFillsTheSelection) {
    startWithBlock();
    Shell& s = shell();
    // A 4 x 4 bitmap file of pure blue, 24 bits per pixel.
    std::vector<uint8_t> bmp(54 + 4 * 12, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) bmp[at + size_t(k)] = uint8_t(v >> (8 * k));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, uint32_t(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 4);
    put32(22, 4);
    bmp[26] = 1;
    bmp[28] = 24;
    for (size_t i = 54; i < bmp.size(); i += 3) bmp[i] = 0xFF;  // blue, green, red
    const std::string folder = makeTempFolder("paste-special");
    const std::string path = folder + "\\blue.bmp";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bmp.data(), DWORD(bmp.size()), &written, nullptr);
    CloseHandle(file);

    realStrokeThrough({{10, 10}, {19, 19}});
    ASSERT_EQ(s.selection.rect, (CellBox{10, 10, 20, 20}));
    bool sawPanel = false;
    DialogDriver driver([&](HWND dialog) {
        if (GetDlgItem(dialog, 1031) && GetDlgItem(dialog, 1032)) {
            sawPanel = true;
            EXPECT_EQ(IsDlgButtonChecked(dialog, 1032), BST_CHECKED);  // a selection exists
            CheckRadioButton(dialog, 1030, 1031, 1031);
            screenshot("paste-control-panel");
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
            return true;
        }
        if (isFileDialog(dialog)) return answerFileDialog(dialog, path);
        return false;
    });
    command(1046);
    EXPECT_TRUE(sawPanel);
    EXPECT_EQ(s.selection.rect, (CellBox{10, 10, 20, 20}));
    command(1054);
    const uint32_t blue = nearestPaletteIndex(*s.workspace.current(), 0xFF0000);
    for (int32_t y = 9; y <= 20; ++y)
        for (int32_t x = 9; x <= 20; ++x) {
            const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
            if (inside) EXPECT_EQ(at(x, y).value, blue) << x << "," << y;
            else EXPECT_NE(at(x, y).value, blue) << x << "," << y;
        }
}

}  // namespace
}  // namespace easelry::inproc
