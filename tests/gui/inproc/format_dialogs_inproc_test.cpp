// Add Image Format and Icon Properties on the live frame, driven through
// their controls as a user would drive them.
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/win32/format_dialog.h"
#include "shell/win32/shell.h"
#include "editor/pixel_access.h"
#include "workspace/workspace.h"
#include "inproc_fixture.h"

namespace easelry::inproc {
namespace {

constexpr int kWidthEdit = 1055, kHeightEdit = 1057;
constexpr const char kSizeMessage[] = "Image width and height must be between 8 and 256 pixels.";

// A dialog a script left open too long is cancelled, so that a dialog
// that fails to close fails its test instead of hanging it.
HWND overdueDialog = nullptr;
void CALLBACK cancelOverdue(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (IsWindow(overdueDialog)) PostMessageA(overdueDialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

// Runs `steps` once with the program's dialog (the one holding control
// `marker`) while it is up; every message box that opens meanwhile is
// recorded and closed with OK. The steps run inside the dialog's modal
// loop, so a box they cause opens and closes before they go on.
class DialogScript {
public:
    // `other` gets the other dialogs first (those that are not message
    // boxes) and returns true when it dealt with one.
    DialogScript(int marker, std::function<void(HWND)> steps, std::function<bool(HWND)> other = {})
        : marker_(marker), steps_(std::move(steps)), other_(std::move(other)),
          driver_([this](HWND d) { return answer(d); }) {}
    ~DialogScript() {
        if (watchdog_) KillTimer(nullptr, watchdog_);
    }
    std::vector<std::string> boxes;
    bool ran = false;

private:
    bool answer(HWND d) {
        if (GetDlgItem(d, marker_)) {
            if (busy_) return false;  // a timer inside the steps' own nested loop
            busy_ = true;
            steps_(d);
            busy_ = false;
            ran = true;
            overdueDialog = d;
            if (!watchdog_) watchdog_ = SetTimer(nullptr, 0, 5000, cancelOverdue);
            return true;
        }
        if (other_ && other_(d)) return true;
        std::string text = gui::messageBoxText(d);
        if (text.empty()) return false;
        boxes.push_back(text);
        PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return true;
    }
    int marker_;
    std::function<void(HWND)> steps_;
    std::function<bool(HWND)> other_;
    bool busy_ = false;
    UINT_PTR watchdog_ = 0;
    DialogDriver driver_;  // last: it starts calling back once built
};

// Keyboard input into an edit field: it takes the focus, its text is
// selected and the characters replace it.
void typeInto(HWND dialog, int id, const std::string& text) {
    HWND edit = GetDlgItem(dialog, id);
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    for (char c : text) SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(c), 1);
}

// Tab: the focus moves to the next control.
void tabAway(HWND dialog) { SendMessageA(dialog, WM_NEXTDLGCTL, 0, FALSE); }

std::string text(HWND dialog, int id) { return gui::windowText(GetDlgItem(dialog, id)); }

class FormatDialogs : public InProcessTest {
protected:
    void TearDown() override {
        Shell& s = shell();
        s.alphaBlendAvailable = savedAlpha;
        s.display.colorLimit = savedLimit;
        InProcessTest::TearDown();
    }
    bool startSaving() {
        if (!start()) return false;
        savedAlpha = shell().alphaBlendAvailable;
        savedLimit = shell().display.colorLimit;
        return true;
    }
    bool savedAlpha = true;
    int savedLimit = 2048;
};

TEST_F(FormatDialogs, AddRefusesAWidthBelowTheLimitAndPutsTheLastOneBack) {
    ASSERT_TRUE(startSaving());
    std::string shown;
    bool widthFocused = false;
    DialogScript script(kWidthEdit, [&](HWND d) {
        typeInto(d, kWidthEdit, "7");
        tabAway(d);
        shown = text(d, kWidthEdit);
        widthFocused = GetFocus() == GetDlgItem(d, kWidthEdit);
        screenshot("add");
        PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    FormatKey chosen;
    EXPECT_FALSE(addImageFormatDialog(shell().frame, {}, chosen));
    ASSERT_TRUE(script.ran);
    EXPECT_EQ(script.boxes, std::vector<std::string>{kSizeMessage});
    EXPECT_EQ(shown, "32");
    EXPECT_TRUE(widthFocused) << "the refused field takes the focus back";
}

TEST_F(FormatDialogs, AddWidthSetsTheUntouchedHeightOnceAndOkGivesTheChoice) {
    ASSERT_TRUE(startSaving());
    std::string heightAfterFirst, heightAfterSecond;
    DialogScript script(kWidthEdit, [&](HWND d) {
        EXPECT_EQ(IsDlgButtonChecked(d, 1061), BST_CHECKED) << "256 colours to begin with";
        typeInto(d, kWidthEdit, "64");
        tabAway(d);
        heightAfterFirst = text(d, kHeightEdit);
        typeInto(d, kWidthEdit, "20");
        tabAway(d);
        heightAfterSecond = text(d, kHeightEdit);
        SendDlgItemMessageA(d, 1060, BM_CLICK, 0, 0);  // 16 color
        PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    FormatKey chosen;
    ASSERT_TRUE(addImageFormatDialog(shell().frame, {{16, 16, Color16}}, chosen));
    EXPECT_TRUE(script.boxes.empty());
    EXPECT_EQ(heightAfterFirst, "64");
    EXPECT_EQ(heightAfterSecond, "64");
    EXPECT_EQ(chosen, (FormatKey{20, 64, Color16}));
}

TEST_F(FormatDialogs, AddRefusesAFormatTheListAlreadyHoldsAndStaysOpen) {
    ASSERT_TRUE(startSaving());
    bool openAfterOk = false;
    DialogScript script(kWidthEdit, [&](HWND d) {
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        openAfterOk = IsWindow(d) && IsWindowVisible(d);
        PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    FormatKey chosen{1, 2, 3};
    EXPECT_FALSE(addImageFormatDialog(shell().frame, {{48, 48, Color16}, {32, 32, Color256}}, chosen));
    EXPECT_EQ(script.boxes,
              std::vector<std::string>{"This image format is already included in your format preferences."});
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(chosen, (FormatKey{1, 2, 3})) << "a cancelled dialog leaves the caller's key alone";
}

TEST_F(FormatDialogs, EscapeOrCancelLeavesWithoutCheckingTheField) {
    ASSERT_TRUE(startSaving());
    const struct {
        const char* how;
        std::function<void(HWND)> leave;
    } ways[] = {
        {"Escape", [](HWND d) { gui::postKey(GetDlgItem(d, kWidthEdit), VK_ESCAPE); }},
        {"Cancel clicked", [](HWND d) { gui::postClick(GetDlgItem(d, IDCANCEL), 5, 5); }},
    };
    for (const auto& way : ways) {
        DialogScript script(kWidthEdit, [&](HWND d) {
            typeInto(d, kWidthEdit, "7");
            way.leave(d);
        });
        FormatKey chosen;
        EXPECT_FALSE(addImageFormatDialog(shell().frame, {}, chosen)) << way.how;
        EXPECT_TRUE(script.ran) << way.how;
        EXPECT_TRUE(script.boxes.empty()) << way.how;
    }
}

TEST_F(FormatDialogs, ClickingOkOnABadWidthRefusesItOnceAndAcceptsNothing) {
    ASSERT_TRUE(startSaving());
    DialogScript script(kWidthEdit, [&](HWND d) {
        typeInto(d, kWidthEdit, "7");
        // The press takes the focus, which shows the message; the release
        // comes once it has been answered.
        HWND ok = GetDlgItem(d, IDOK);
        SendMessageA(ok, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageA(ok, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    FormatKey chosen;
    EXPECT_FALSE(addImageFormatDialog(shell().frame, {}, chosen)) << "the value put back is not taken";
    EXPECT_EQ(script.boxes, std::vector<std::string>{kSizeMessage});
}

// The centre of a window's rectangle.
POINT centreOf(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Typed on the keyboard as a person types: the Custom size, "64" in Width
// and Enter. The height nobody touched follows the width; the dialog stood
// over the frame, which is far from the screen's middle.
TEST_F(FormatDialogs, NewImageFormatTakesAWidthTypedAndEnteredAtOnceForBoth) {
    ASSERT_TRUE(startSaving());
    Shell& s = shell();
    SetWindowPos(s.frame, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetForegroundWindow(s.frame);
    pumpPending();
    const POINT frameCentre = centreOf(s.frame);
    POINT dialogCentre{};
    DialogScript script(kWidthEdit, [&](HWND d) {
        dialogCentre = centreOf(d);
        SendDlgItemMessageA(d, 1054, BM_CLICK, 0, 0);  // Custom: the focus goes to Width
        ASSERT_EQ(GetFocus(), GetDlgItem(d, kWidthEdit));
        const WORD keys[] = {'6', '4', VK_RETURN};
        INPUT in[6] = {};
        for (int i = 0; i < 3; ++i) {
            in[2 * i].type = in[2 * i + 1].type = INPUT_KEYBOARD;
            in[2 * i].ki.wVk = in[2 * i + 1].ki.wVk = keys[i];
            in[2 * i + 1].ki.dwFlags = KEYEVENTF_KEYUP;
        }
        SendInput(6, in, sizeof(INPUT));  // read by the dialog's own loop
    });
    SendMessageA(s.frame, WM_COMMAND, MAKEWPARAM(1120, 1), 0);  // Alt+I
    ASSERT_TRUE(script.ran);
    EXPECT_TRUE(script.boxes.empty());
    ASSERT_NE(s.workspace.current(), nullptr);
    EXPECT_EQ(s.workspace.current()->width, 64);
    EXPECT_EQ(s.workspace.current()->height, 64) << "the untouched height took the width";
    EXPECT_LE(std::abs(dialogCentre.x - frameCentre.x), 1) << "centred over the frame";
    EXPECT_LE(std::abs(dialogCentre.y - frameCentre.y), 1);
}

TEST_F(FormatDialogs, NewImageFormatOpensPreferencesOnTheImageFormatsPage) {
    ASSERT_TRUE(startSaving());
    int page = -1;
    HWND owner = nullptr, newFormat = nullptr;
    DialogScript script(
        1064,
        [&](HWND d) {
            newFormat = d;
            SendDlgItemMessageA(d, 1068, BM_CLICK, 0, 0);
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        },
        [&](HWND d) {
            if (gui::windowText(d) != "Preferences") return false;
            owner = GetWindow(d, GW_OWNER);
            HWND tab = gui::findChild(d, "SysTabControl32", "");
            if (tab) page = static_cast<int>(SendMessageA(tab, TCM_GETCURSEL, 0, 0));
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return true;
        });
    SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1120, 0), 0);
    ASSERT_TRUE(script.ran);
    EXPECT_EQ(owner, newFormat);
    EXPECT_EQ(page, 1);
    EXPECT_EQ(shell().workspace.formats.size(), 1u);
}

TEST_F(FormatDialogs, AddOffersTheDepthsTheDisplayShows) {
    ASSERT_TRUE(startSaving());
    const struct {
        bool alphaBlend;
        int colorLimit;
        bool trueColor, windowsXP;
    } cases[] = {
        {true, WindowsXP, true, true},
        {false, WindowsXP, true, false},
        {true, TrueColor, true, true},
        {true, Color256, false, false},
    };
    for (const auto& c : cases) {
        shell().alphaBlendAvailable = c.alphaBlend;
        shell().display.colorLimit = c.colorLimit;
        bool trueColor = false, windowsXP = false;
        DialogScript script(kWidthEdit, [&](HWND d) {
            trueColor = IsWindowEnabled(GetDlgItem(d, 1062));
            windowsXP = IsWindowEnabled(GetDlgItem(d, 1063));
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        FormatKey chosen;
        addImageFormatDialog(shell().frame, {}, chosen);
        ASSERT_TRUE(script.ran);
        EXPECT_EQ(trueColor, c.trueColor) << c.alphaBlend << " " << c.colorLimit;
        EXPECT_EQ(windowsXP, c.windowsXP) << c.alphaBlend << " " << c.colorLimit;
    }
}

// The theme call the page makes, recorded instead of made.
HWND themedWindow = nullptr;
DWORD themeFlags = 0;
HRESULT WINAPI recordThemeTexture(HWND window, DWORD flags) {
    themedWindow = window;
    themeFlags = flags;
    return S_OK;
}

TEST_F(FormatDialogs, IconPropertiesDescribesTheCurrentImageAndTheOthers) {
    storeFirstFormat(16, 16, Color16);
    ASSERT_TRUE(startSaving());
    Shell& s = shell();
    Notices notices;
    ASSERT_TRUE(addImageFormat(s.workspace, s.palette, s.inks, notices, {32, 32, Color16}, false));
    ASSERT_EQ(s.workspace.current()->width, 32);
    const auto savedTheme = s.entry.enableThemeDialogTexture;
    s.entry.enableThemeDialogTexture = recordThemeTexture;
    themedWindow = nullptr;
    s.thousandsSeparator[0] = '.';
    s.settings.state.backgroundColor = RGB(0, 128, 128);

    HWND page = nullptr;
    std::vector<std::string> texts;
    RECT dialogRect{}, pageRect{}, tabArea{};
    COLORREF centre = 0, outside = 0;
    HFONT nameFont = nullptr;
    DialogScript script(800, [&](HWND d) {
        page = FindWindowExA(d, nullptr, "#32770", nullptr);
        if (!page) return;
        for (int id : {811, 812, 813, 814, 815, 816, 817, 818, 819}) texts.push_back(text(page, id));
        nameFont = reinterpret_cast<HFONT>(SendDlgItemMessageA(page, 811, WM_GETFONT, 0, 0));
        GetWindowRect(d, &dialogRect);
        GetWindowRect(page, &pageRect);
        HWND tab = GetDlgItem(d, 800);
        GetWindowRect(tab, &tabArea);
        SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&tabArea));
        RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        HWND box = GetDlgItem(page, 810);
        RECT r{};
        GetClientRect(box, &r);
        HDC dc = GetDC(box);
        centre = GetPixel(dc, r.right / 2, r.bottom / 2);
        outside = GetPixel(dc, r.right / 2 - 20, r.bottom / 2);  // beyond the 32 pixels and the border
        ReleaseDC(box, dc);
        screenshot("properties");
        PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    iconPropertiesCommand();
    s.entry.enableThemeDialogTexture = savedTheme;
    ASSERT_TRUE(script.ran);
    ASSERT_NE(page, nullptr) << "page 908 sits inside the dialog";
    EXPECT_TRUE(script.boxes.empty());
    const std::vector<std::string> expected = {
        s.displayName, "32", "32", "4 bit, 16 colors", "1",
        "744 bytes",       // header, 16 colours, 32 rows of 16 and of 4 bytes
        "1.040 bytes",     // and the 16 x 16 image's 296
        "16x16, 16 color", "",
    };
    EXPECT_EQ(texts, expected);
    if (s.interfaceFont) {
        EXPECT_EQ(nameFont, s.interfaceFont) << "the name in the interface font";
    }
    EXPECT_EQ(themedWindow, page);
    EXPECT_EQ(themeFlags, 6u) << "the tab's texture";
    EXPECT_EQ(dialogRect.left % 8, 0);
    EXPECT_EQ(pageRect.left, tabArea.left);
    EXPECT_EQ(pageRect.top, tabArea.top);
    EXPECT_EQ(pageRect.right, tabArea.right);
    EXPECT_EQ(pageRect.bottom, tabArea.bottom);
    EXPECT_EQ(centre, RGB(0, 128, 128)) << "the blank image shows the background colour";
    EXPECT_NE(outside, RGB(0, 128, 128)) << "drawn at its actual size";
}

// Icon Properties of a Windows XP image of `side` pixels, drawn over the
// background: opaque red on the left, half-transparent blue in the middle,
// clear on the right. It is shown 128 pixels wide, at its actual size or,
// when larger than the box, at a whole fraction of it.
void iconPropertiesOfAnXpImage(int32_t side, const char* sizeText,
                               const std::function<void(const std::string&)>& screenshot) {
    Shell& s = shell();
    ImageFormat* image = s.workspace.current();
    ASSERT_TRUE(image && image->width == side && image->colorFormat == WindowsXP);
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            const int32_t shown = x * 128 / side;
            const uint32_t value = shown < 40 ? 0xFF0000FFu : shown < 80 ? 0x80FF0000u : 0u;  // 0xAABBGGRR
            ASSERT_TRUE(writePixel(*image, x, y, value, value == 0));
        }
    s.thousandsSeparator[0] = ',';
    s.settings.state.backgroundColor = RGB(0, 128, 128);

    RECT box{};
    COLORREF red = 0, blended = 0, clear = 0, outside = 0;
    std::string depth, colours, size;
    DialogScript script(800, [&](HWND d) {
        HWND page = FindWindowExA(d, nullptr, "#32770", nullptr);
        if (!page) return;
        depth = text(page, 814);
        colours = text(page, 815);
        size = text(page, 816);
        RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        HWND control = GetDlgItem(page, 810);
        GetClientRect(control, &box);
        const int left = (box.right - 128) / 2, top = (box.bottom - 128) / 2;
        HDC dc = GetDC(control);
        red = GetPixel(dc, left + 10, top + 64);
        blended = GetPixel(dc, left + 60, top + 64);
        clear = GetPixel(dc, left + 127, top + 127);
        outside = GetPixel(dc, left + 129, top + 64);
        ReleaseDC(control, dc);
        screenshot("xp" + std::to_string(side));
        PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    iconPropertiesCommand();
    ASSERT_TRUE(script.ran);
    EXPECT_GE(box.right, 130) << "the image and its border fit the box";
    EXPECT_GE(box.bottom, 130);
    EXPECT_EQ(depth, "32 bit, Windows XP");
    EXPECT_EQ(colours, "3");
    EXPECT_EQ(size, sizeText);
    EXPECT_EQ(red, RGB(255, 0, 0));
    EXPECT_EQ(clear, RGB(0, 128, 128));
    EXPECT_NE(outside, RGB(0, 128, 128)) << "no more than 128 pixels are shown";
    // Half of the blue over the teal background.
    EXPECT_NEAR(GetRValue(blended), 0, 1);
    EXPECT_NEAR(GetGValue(blended), 63, 2);
    EXPECT_NEAR(GetBValue(blended), 191, 2);
}

TEST_F(FormatDialogs, IconPropertiesShowsTheLargestImageWholeAndBlended) {
    storeFirstFormat(128, 128, WindowsXP);
    ASSERT_TRUE(startSaving());
    iconPropertiesOfAnXpImage(128, "67,624 bytes", [this](const std::string& n) { screenshot(n); });  // header, 128 rows of 512 and of 16 bytes
}

TEST_F(FormatDialogs, IconPropertiesShowsAWholeImageLargerThanItsBoxAtHalfSize) {
    storeFirstFormat(256, 256, WindowsXP);
    ASSERT_TRUE(startSaving());
    iconPropertiesOfAnXpImage(256, "270,376 bytes", [this](const std::string& n) { screenshot(n); });  // header, 256 rows of 1,024 and of 32 bytes
}

}  // namespace
}  // namespace easelry::inproc
