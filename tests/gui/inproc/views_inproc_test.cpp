// Every view follows every change of the workspace: the toolbar buttons,
// the menus, the image-format list, the canvas layout, the preview and the
// title, read back from the live controls after Save, Save As, New, the
// cursor rules at Open and at Save As, and strokes.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/frame_layout.h"
#include "app/win32/controls.h"
#include "app/win32/file_commands.h"
#include "app/win32/preview_window.h"
#include "shell/win32/shell.h"
#include "editor/pixel_access.h"
#include "formats/icon_io.h"
#include "inproc_fixture.h"
#include "resources/resource.h"

namespace easelry::inproc {
namespace {

// Drives the running program by menu commands, dialogs, start-up arguments and canvas strokes,
// then compares what its controls show with the state of the workspace. The helpers read the
// format list, the canvas geometry and the preview layout, and the fixture adds a temporary
// folder, a stroke and a scripted Save As. Commands go out with SendMessageA, which returns after
// the command's modal dialogs have closed, so the DialogDriver that answers them has to exist
// before the command is sent. The last test also counts messages reaching the list and inspects
// the update regions a stroke leaves.
bool newFormatButtonEnabled() { return IsWindowEnabled(GetDlgItem(shell().frame, 1120)) != 0; }

// The keys of the formats the list shows, in list order.
std::vector<FormatKey> listedKeys() {
    std::vector<FormatKey> out;
    for (int record : formatListItems()) {
        // A list item carries the index of its record in workspace.formats; at() throws on an
        // index left over from a longer list.
        const ImageFormat& f = shell().workspace.formats.at(size_t(record));
        out.push_back({f.width, f.height, f.colorFormat});
    }
    return out;
}

// The canvas, the preview and the list show the current image's size.
void expectLaidOutFor(int32_t width, int32_t height) {
    const CanvasGeometry& g = currentCanvasGeometry();
    EXPECT_EQ(g.canvasWidth, g.cellWidth * width);
    EXPECT_EQ(g.canvasHeight, g.cellHeight * height);
    EXPECT_EQ(currentPreviewLayout().imageWidth, width);
    EXPECT_EQ(currentPreviewLayout().imageHeight, height);
    RECT list;
    GetWindowRect(GetDlgItem(shell().frame, 1124), &list);
    const int items = static_cast<int>(formatListItems().size());
    // Two items ask for 2 * kFormatItemHeight + 4 pixels; once that exceeds the canvas height plus
    // 2, the canvas sets the height.
    EXPECT_EQ(list.bottom - list.top, std::min(g.canvasHeight + 2, items * kFormatItemHeight + 4))
        << "as tall as its items or the canvas, whichever is smaller";
}

class Views : public InProcessTest {
protected:
    void SetUp() override {
        InProcessTest::SetUp();
        folder = makeTempFolder("views");
    }
    void TearDown() override {
        // The session ends before the folder is deleted, so the program is finished with its files
        // by then.
        InProcessTest::TearDown();
        gui::removeFolderTree(folder);
    }
    // A pencil stroke over the canvas: the icon is changed.
    void paint() { sendCanvasStroke({{0, 0}, {3, 0}}); }
    // Runs Save As to its end. The file dialog gets the filter and then the path; any other dialog
    // that comes up is taken for the question about saving as a cursor and gets cursorAnswer.
    void saveAs(const std::string& path, int filter = 1, int cursorAnswer = IDOK) {
        DialogDriver driver([&](HWND d) {
            if (isFileDialog(d)) {
                chooseFilter(d, filter);
                return answerFileDialog(d, path);
            }
            // Posted rather than sent, so this callback returns before the dialog starts to close.
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(cursorAnswer, BN_CLICKED), 0);
            return true;
        });
        SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1024, 0), 0);
    }
    // Save on the toolbar and in the File menu agree, and say `enabled`.
    void expectSave(bool enabled, const char* when) {
        EXPECT_EQ(toolbarEnabled(1023), enabled) << when;
        EXPECT_EQ(menuItemEnabled(0, 1023), enabled) << when;
    }
    std::string folder;
};

TEST_F(Views, SaveOnTheToolbarAndInTheMenuFollowSaveSaveAsAndNew) {
    ASSERT_TRUE(start());
    expectSave(false, "a new icon");
    paint();
    expectSave(true, "after a stroke");
    EXPECT_TRUE(toolbarEnabled(1041)) << "Undo";
    saveAs(folder + "\\one.ico");
    ASSERT_FALSE(shell().workspace.isDirty);
    expectSave(false, "after Save As");
    EXPECT_EQ(gui::windowText(shell().frame), "Ikonel Easelry- " + folder + "\\one");
    paint();
    expectSave(true, "after another stroke");
    SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1023, 1), 0);  // Ctrl+S
    expectSave(false, "after Save");
    // Makes the workspace dirty again; without a change New would have no save question to answer.
    paint();
    {
        // New, answered No, then OK in New Resource.
        DialogDriver driver([&](HWND d) {
            // Control 1091 tells the two dialogs apart: New Resource has it and gets OK, the save
            // question lacks it and gets No.
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(GetDlgItem(d, 1091) ? IDOK : IDNO, BN_CLICKED), 0);
            return true;
        });
        SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1021, 0), 0);
        EXPECT_EQ(driver.handled, 2);
    }
    expectSave(false, "after New");
    EXPECT_FALSE(toolbarEnabled(1041)) << "the new icon has nothing to undo";
    EXPECT_EQ(gui::windowText(shell().frame), "Ikonel Easelry- untitled");
}

TEST_F(Views, SavingAsACursorMakesTheControlsThoseOfACursor) {
    const std::string icon = folder + "\\two.ico";
    writeIconOf(icon, {{48, 48, Color16}, {32, 32, Color16}});
    // The path is quoted as on a real command line, so a space in the temporary folder does not
    // split it.
    ASSERT_TRUE(start("\"" + icon + "\""));
    ASSERT_EQ(shell().workspace.current()->width, 48);
    EXPECT_FALSE(toolbarEnabled(1123)) << "Set Hot Spot on an icon";
    EXPECT_TRUE(newFormatButtonEnabled());
    HWND newFormat = GetDlgItem(shell().frame, 1120);
    // Takes the button's picture as it is now. UpdateWindow paints the invalidated button at once;
    // otherwise the capture could hold the look from before the state changed.
    auto buttonLook = [&] {
        InvalidateRect(newFormat, nullptr, FALSE);
        UpdateWindow(newFormat);
        RECT r;
        GetClientRect(newFormat, &r);
        return captureClient(newFormat, 0, 0, r.right, r.bottom);
    };
    const PixelBuffer enabledLook = buttonLook();
    saveAs(folder + "\\two.cur", 2, IDOK);  // Proceed: the 48 x 48 image goes
    ASSERT_EQ(shell().workspace.resourceType, ResourceType::Cursor);
    EXPECT_TRUE(toolbarEnabled(1123)) << "Set Hot Spot on a cursor";
    EXPECT_FALSE(newFormatButtonEnabled());
    // IsWindowEnabled tells the state alone; comparing pictures shows that the drawing follows it.
    EXPECT_FALSE(samePixels(buttonLook(), enabledLook)) << "the disabled button looks disabled";
    expectSave(false, "just saved");
    EXPECT_EQ(listedKeys(), (std::vector<FormatKey>{{32, 32, Color16}}));
    expectLaidOutFor(32, 32);
}

TEST_F(Views, EditAsIconOrCursorAtOpenSetsTheControlsOfThatType) {
    const std::string path = folder + "\\mixed.cur";
    writeIconOf(path, {{48, 48, Color16}, {32, 32, Color16}}, true);
    ASSERT_TRUE(start());
    // The order matters: the icon round leaves a changed workspace behind, so opening the file
    // again in the cursor round raises the save question that discard answers with No.
    for (const bool asCursor : {false, true}) {
        SCOPED_TRACE(asCursor ? "Edit as Cursor" : "Edit as Icon");
        {
            DialogDriver driver([&](HWND d) {
                // A dialog without the Edit as Icon button is left alone, so handled counts just
                // the type question.
                if (!GetDlgItem(d, IDC_EDIT_AS_ICON)) return false;
                PostMessageA(d, WM_COMMAND, MAKEWPARAM(asCursor ? IDOK : IDC_EDIT_AS_ICON, BN_CLICKED), 0);
                return true;
            });
            ModalAnswerer discard(IDNO);  // the second round does not save the first
            EXPECT_TRUE(openFileCommand(path, FileType::Cur));
            EXPECT_EQ(driver.handled, 1);
        }
        EXPECT_EQ(shell().workspace.resourceType, asCursor ? ResourceType::Cursor : ResourceType::Icon);
        EXPECT_EQ(toolbarEnabled(1123), asCursor);
        EXPECT_EQ(newFormatButtonEnabled(), !asCursor);
        // Save is enabled in both rounds, although the file has just been opened and nothing was
        // painted.
        expectSave(true, "the workspace is changed");
        if (asCursor) {
            EXPECT_EQ(listedKeys(), (std::vector<FormatKey>{{32, 32, Color16}}));
            expectLaidOutFor(32, 32);
        } else {
            // As an icon both formats stay and the 48 x 48 one is current; as a cursor the 32 x 32
            // one is all that is left.
            EXPECT_EQ(listedKeys().size(), 2u);
            expectLaidOutFor(48, 48);
        }
    }
}

TEST_F(Views, ACursorArgumentAtStartUpShowsOnlyTheFormatsKept) {
    const std::string path = folder + "\\start.cur";
    writeIconOf(path, {{48, 48, Color16}, {32, 32, Color16}}, true);
    // Set up before start(), because the question comes up while the program is still opening its
    // argument.
    DialogDriver driver([&](HWND d) {
        if (!GetDlgItem(d, IDC_EDIT_AS_ICON)) return false;
        PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);  // Edit as Cursor
        return true;
    });
    ASSERT_TRUE(start("\"" + path + "\""));
    EXPECT_EQ(driver.handled, 1);
    EXPECT_EQ(listedKeys(), (std::vector<FormatKey>{{32, 32, Color16}}));
    expectLaidOutFor(32, 32);
    EXPECT_TRUE(toolbarEnabled(1123));
    EXPECT_FALSE(newFormatButtonEnabled());
    screenshot();
}

// A 256 x 256 image is laid out whole: every cell of the canvas reaches the
// image, the list shows its item, the preview names its size.
TEST_F(Views, ALargestImageIsLaidOutWholeAndPaintedToItsLastPixel) {
    const std::string path = folder + "\\large.ico";
    writeIconOf(path, {{32, 32, Color16}, {256, 256, WindowsXP}});
    ASSERT_TRUE(start("\"" + path + "\""));
    SendMessageA(GetDlgItem(shell().frame, 1124), LB_SETCURSEL, 1, 0);
    // LB_SETCURSEL does not notify the parent, so the LBN_SELCHANGE a click would cause is sent by
    // hand; the frame switches images on it.
    SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1124, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(shell().frame, 1124)));
    ImageFormat* image = shell().workspace.current();
    ASSERT_TRUE(image && image->width == 256);
    expectLaidOutFor(256, 256);
    const CanvasGeometry& g = currentCanvasGeometry();
    RECT client;
    GetClientRect(shell().frame, &client);
    EXPECT_LE(g.canvas.right, client.right);
    EXPECT_LE(g.canvas.bottom, client.bottom);
    // The stroke covers x = 250 to 255 in the bottom row, so pixel 255 must be painted while 249,
    // well left of its start, keeps its mask.
    sendCanvasStroke({{250, 255}, {255, 255}});
    PixelState last, before;
    ASSERT_TRUE(readPixel(*image, 255, 255, last));
    ASSERT_TRUE(readPixel(*image, 249, 255, before));
    EXPECT_FALSE(last.mask) << "the last cell paints the last pixel";
    EXPECT_TRUE(before.mask) << "and no cell before the stroke";
    screenshot();
}

// Counts what reaches the image-format list.
struct ListWatch {
    // Passes each message on unchanged; LB_RESETCONTENT, which a rebuild of the list begins with,
    // is counted on the way.
    static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
        auto* self = reinterpret_cast<ListWatch*>(data);
        if (m == LB_RESETCONTENT) ++self->resets;
        return DefSubclassProc(w, m, wp, lp);
    }
    // The subclass keeps a plain pointer to this object, so the watch must stay where it was built
    // for as long as it is attached.
    explicit ListWatch(HWND l) : list(l) { SetWindowSubclass(list, proc, 77, reinterpret_cast<DWORD_PTR>(this)); }
    // The procedure and the id 77 together name the subclass, so both must match those given to
    // SetWindowSubclass.
    ~ListWatch() { RemoveWindowSubclass(list, proc, 77); }
    HWND list;
    int resets = 0;
};

TEST_F(Views, AStrokeRedrawsOnlyTheCurrentItemAndTheCanvas) {
    const std::string path = folder + "\\many.ico";
    writeIconOf(path, {{16, 16, Color16}, {24, 24, Color16}, {32, 32, Color16}, {40, 40, Color16},
                       {48, 48, Color16}, {64, 64, Color16}, {16, 16, Color256}, {32, 32, Color256}});
    ASSERT_TRUE(start("\"" + path + "\""));
    HWND frame = shell().frame, list = GetDlgItem(frame, 1124);
    ASSERT_GT(SendMessageA(list, LB_GETCOUNT, 0, 0), 6) << "more items than the list shows";
    SendMessageA(list, LB_SETTOPINDEX, 3, 0);
    // The list may limit the requested top index, so the position is read back. It must be above
    // 0, since a rebuilt list starts at the top and the reset would otherwise go unnoticed.
    const LRESULT top = SendMessageA(list, LB_GETTOPINDEX, 0, 0);
    ASSERT_GT(top, 0);
    // Paints whatever is still waiting, so that the update regions read below come from the stroke
    // alone. No messages are pumped between the stroke and those reads, as that could paint them
    // away.
    UpdateWindow(frame);
    UpdateWindow(list);
    pumpPending();

    ListWatch watch(list);
    sendCanvasStroke({{1, 1}, {5, 1}, {5, 4}});
    EXPECT_EQ(watch.resets, 0) << "the list is not rebuilt";
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), top) << "its scroll position stays";
    // What waits to be painted: the canvas in the frame, the current item in the list.
    RECT pending;
    ASSERT_TRUE(GetUpdateRect(frame, &pending, FALSE));
    const LayoutRect& c = currentCanvasGeometry().canvas;
    // The bounds allow 2 pixels around the canvas; anything wider means other parts of the frame
    // were invalidated.
    EXPECT_GE(pending.left, c.left - 2);
    EXPECT_GE(pending.top, c.top - 2);
    EXPECT_LE(pending.right, c.right + 2);
    EXPECT_LE(pending.bottom, c.bottom + 2);
    RECT item, listPending;
    const LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
    SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item));
    // GetUpdateRect returns zero when nothing waits in the list, and then there is nothing to
    // compare.
    if (GetUpdateRect(list, &listPending, FALSE)) {
        RECT both;
        // The intersection equals the pending area just when that area lies inside the item: rows
        // 40 to 60 pending within an item at 36 to 70 pass, rows 30 to 60 do not.
        EXPECT_TRUE(IntersectRect(&both, &listPending, &item) && EqualRect(&both, &listPending))
            << "only the current item is drawn again";
    }
    // Undo and Redo: the same.
    pumpPending();
    SendMessageA(frame, WM_COMMAND, MAKEWPARAM(1041, 1), 0);
    SendMessageA(frame, WM_COMMAND, MAKEWPARAM(1042, 1), 0);
    EXPECT_EQ(watch.resets, 0);
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), top);
    // Redo has put the one stroke back, so there is a step to undo and none left to redo.
    EXPECT_TRUE(toolbarEnabled(1041));
    EXPECT_FALSE(toolbarEnabled(1042));
}

}  // namespace
}  // namespace easelry::inproc
