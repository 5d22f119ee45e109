// The Text tool on the live frame, driven with the real pointer and keys:
// the "Add Text" window, typed text floating on the canvas in Color A with
// the image showing through its background, the commit as one "Text" unit
// that Undo takes back and Save writes, a font chosen in the font dialog,
// anti-aliased glyph edges, and typing refused under Dodge/Burn.
#include <windows.h>

#include <commdlg.h>
#include <dlgs.h>

#include <set>
#include <string>

#include "app/win32/selection_view.h"
#include "app/win32/session.h"
#include "base/state_block.h"
#include "editor/modifiers.h"
#include "editor/pixel_access.h"
#include "editor/tools.h"
#include "editor/win32/modifiers_window.h"
#include "formats/icon_io.h"
#include "inproc_fixture.h"
#include "shell/win32/shell.h"
#include "shell/win32/workspace_link.h"

namespace easelry::inproc {
namespace {

constexpr int kEditId = 1112, kFontButtonId = 1110;

// A real click on a tool button beside the canvas.
void clickTool(int command) {
    HWND button = GetDlgItem(shell().frame, command);
    ASSERT_NE(button, nullptr);
    RECT r{};
    GetClientRect(button, &r);
    realPointerTo(button, {r.right / 2, r.bottom / 2});
    realButton(true);
    realButton(false);
    pumpUntil([&] { return shell().tools.currentTool == command; }, 3000);
    ASSERT_EQ(shell().tools.currentTool, command);
}

class TextInproc : public InProcessTest {
protected:
    void TearDown() override {
        if (shell().frame) setWorkspaceDirty(false);
        ModalAnswerer dontSave(IDNO);
        InProcessTest::TearDown();
    }
    HWND textWindow() const { return shell().textWindow; }
    HWND edit() const { return textWindow() ? GetDlgItem(textWindow(), kEditId) : nullptr; }
    // Chooses the Text tool and waits for the edit box to take the keys.
    void chooseText() {
        clickTool(kToolText);
        ASSERT_TRUE(pumpUntil([&] { return textWindow() && IsWindowVisible(textWindow()) && GetFocus() == edit(); },
                              3000))
            << "the text window did not come up with its edit box focused";
    }
    void type(const std::string& text) {
        realText(text);
        pumpUntil([&] { return gui::windowText(edit()) == text; }, 3000);
        pumpPending();
    }
    uint32_t pixel(int32_t x, int32_t y) {
        PixelState p;
        readPixel(*shell().workspace.current(), x, y, p);
        return p.mask ? 0xFF000000u : p.value;
    }
    // The canvas cell of pixel (x, y) as the screen shows it (0x00RRGGBB).
    uint32_t onScreen(int32_t x, int32_t y) {
        const POINT p = canvasPoint(x, y);
        return captureClient(shell().frame, p.x, p.y, 1, 1).pixels[0];
    }
    static uint32_t rgbOf(ColorValue c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
};

// Typing floats the text in Color A at the image's top-left, the image
// showing through its background; the Text button pressed again keeps it;
// choosing another tool commits it as one
// "Text" unit; Undo takes it back, Redo returns it, and Save writes it.
TEST_F(TextInproc, TypedTextFloatsInColorAAndCommitsAsOneUnit) {
    storeFirstFormat(32, 32, TrueColor);
    ASSERT_TRUE(start());
    Shell& s = shell();
    ASSERT_NO_FATAL_FAILURE(chooseText());
    EXPECT_EQ(gui::windowText(textWindow()), "Add Text");
    EXPECT_TRUE(GetWindowLongA(textWindow(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(GetWindowLongA(textWindow(), GWL_STYLE) & WS_SYSMENU) << "no close box";
    EXPECT_EQ(gui::windowText(GetDlgItem(textWindow(), kFontButtonId)), "Font...");

    const uint32_t colorA = s.inks.colorA.pixelValue & 0xFFFFFF;
    const uint32_t colorB = s.inks.colorB.pixelValue & 0xFFFFFF;
    ASSERT_NE(colorA, colorB);
    type("Hi");
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_TRUE(floatingArea(left, top, right, bottom)) << "the text floats";
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 0);
    // On the screen: Color A cells where the text is, and never Color B
    // (the blank image shows through the block's background).
    int inked = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) {
            const uint32_t shown = onScreen(x, y);
            inked += shown == rgbOf(colorA);
            EXPECT_NE(shown, rgbOf(colorB)) << x << "," << y;
        }
    EXPECT_GT(inked, 3);
    EXPECT_EQ(pixel(0, 0), 0xFF000000u) << "the image is untouched until the text is committed";
    screenshot("typed");

    // Pressing the Text button again keeps the text being typed.
    clickTool(kToolText);
    pumpUntil([] { return false; }, 500);
    EXPECT_EQ(gui::windowText(edit()), "Hi");
    int32_t l2 = 0, t2 = 0, r2 = 0, b2 = 0;
    EXPECT_TRUE(floatingArea(l2, t2, r2, b2) && r2 == right && b2 == bottom) << "the text still floats";
    EXPECT_EQ(pixel(0, 0), 0xFF000000u) << "nothing was committed";

    // Another tool commits the text.
    clickTool(kToolPencil);
    EXPECT_FALSE(IsWindowVisible(textWindow()));
    int written = 0;
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            const uint32_t v = pixel(x, y);
            EXPECT_TRUE(v == colorA || v == 0xFF000000u) << x << "," << y << ": " << std::hex << v;
            written += v == colorA;
        }
    EXPECT_EQ(written, inked);
    menuItemState(1, 1041);
    char undoText[64] = {};
    GetMenuStringA(GetMenu(s.frame), 1041, undoText, sizeof undoText, MF_BYCOMMAND);
    EXPECT_NE(std::string(undoText).find("Text"), std::string::npos) << undoText;

    SendMessageA(s.frame, WM_COMMAND, MAKEWPARAM(1041, 0), 0);
    pumpPending();
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(pixel(x, y), 0xFF000000u) << "one Undo takes the text back";
    SendMessageA(s.frame, WM_COMMAND, MAKEWPARAM(1042, 0), 0);
    pumpPending();

    const std::string path = makeTempFolder("text") + "\\text.ico";
    DeleteFileA(path.c_str());
    {
        DialogDriver driver([&](HWND d) { return isFileDialog(d) && answerFileDialog(d, path); });
        SendMessageA(s.frame, WM_COMMAND, MAKEWPARAM(1023, 0), 0);
    }
    auto bytes = gui::readFile(path);
    ASSERT_TRUE(bytes.has_value());
    Workspace live;
    PaletteState palette;
    IconReadResult r = readIconFile(bytes->data(), bytes->size(), live, palette);
    ASSERT_EQ(r.status, IconReadStatus::Read);
    int saved = 0;
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            PixelState p;
            readPixel(r.workspace.formats[0], x, y, p);
            saved += !p.mask && (p.value & 0xFFFFFF) == colorA;
        }
    EXPECT_EQ(saved, written);
}

// A colour picked in the palette draws the text again in it; "Font..."
// opens the font dialog without its colour and script boxes, and a larger
// size chosen there draws the text again, larger. With the Anti-Alias
// modifier the glyph edges blend.
TEST_F(TextInproc, TheFontDialogAndAntiAliasedEdges) {
    storeFirstFormat(48, 48, TrueColor);
    ASSERT_TRUE(start());
    Shell& s = shell();
    ASSERT_NO_FATAL_FAILURE(chooseText());
    type("W");
    int32_t l = 0, t = 0, r0 = 0, b0 = 0;
    ASSERT_TRUE(floatingArea(l, t, r0, b0));

    // A new Color A picked in the palette draws the text again in it.
    const uint32_t before = s.inks.colorA.pixelValue;
    SendMessageA(s.paletteWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(14 * 6 + 7, 14 * 4 + 7));
    SendMessageA(s.paletteWindow, WM_LBUTTONUP, 0, MAKELPARAM(14 * 6 + 7, 14 * 4 + 7));
    pumpPending();
    ASSERT_NE(s.inks.colorA.pixelValue, before);
    int inNew = 0, inOld = 0;
    for (int32_t y = t; y < b0; ++y)
        for (int32_t x = l; x < r0; ++x) {
            PixelState p;
            if (!floatingShownAt(x, y, p) || p.mask) continue;
            inNew += p.value == s.inks.colorA.pixelValue;
            inOld += p.value == before;
        }
    EXPECT_GT(inNew, 0);
    EXPECT_EQ(inOld, 0);

    bool asked = false;
    {
        DialogDriver driver([&](HWND d) {
            HWND size = GetDlgItem(d, cmb3);
            if (!size || !GetDlgItem(d, cmb1)) return false;
            asked = true;
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, cmb4))) << "no colour box";
            screenshot("font-dialog");
            SetWindowTextA(size, "28");
            SendMessageA(d, WM_COMMAND, MAKEWPARAM(cmb3, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(size));
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return true;
        });
        gui::clickWithPointerUntil(GetDlgItem(textWindow(), kFontButtonId), [&] { return asked; });
        pumpUntil([&] { return asked && driver.handled > 0; }, 5000);
        pumpUntil([&] { return GetFocus() == edit(); }, 3000);
    }
    ASSERT_TRUE(asked) << "the font dialog did not open";
    int32_t r1 = 0, b1 = 0;
    ASSERT_TRUE(floatingArea(l, t, r1, b1)) << "text \"" << gui::windowText(edit()) << "\", tool " << s.tools.currentTool
                                            << ", window shown " << IsWindowVisible(textWindow());
    EXPECT_GT(b1 - t, b0 - t) << "the larger font draws a taller text";
    EXPECT_LT(s.settings.state.textFont.lfHeight, 0);

    // Anti-Alias on: the same text comes with blended edge pixels.
    ModifierSettings m = modifierSettingsOf(s.settings.state);
    m.active = true;
    m.antiAlias = true;
    storeModifierSettings(m, s.settings.state);
    applyModifierSettingsNow();
    ASSERT_TRUE(s.modifiers.antiAliasInForce());
    SetFocus(edit());
    type("WW");
    const uint32_t colorA = s.inks.colorA.pixelValue & 0xFFFFFF;
    const uint32_t colorB = s.inks.colorB.pixelValue & 0xFFFFFF;
    std::set<uint32_t> values;
    int32_t r2 = 0, b2 = 0;
    ASSERT_TRUE(floatingArea(l, t, r2, b2));
    for (int32_t y = t; y < b2; ++y)
        for (int32_t x = l; x < r2; ++x) {
            PixelState p;
            if (floatingShownAt(x, y, p) && !p.mask) values.insert(p.value & 0xFFFFFF);
        }
    values.erase(colorA);
    values.erase(colorB);
    EXPECT_GE(values.size(), 3u) << "edge pixels between Color A and Color B";
    screenshot("anti-aliased");
}

// Dodge/Burn on a Windows XP image in "View Blended/Edit All": typing is
// refused with its message, and the edit box is emptied.
TEST_F(TextInproc, DodgeBurnRefusesTypingInViewBlendedEditAll) {
    storeFirstFormat(32, 32, WindowsXP);
    ASSERT_TRUE(start());
    Shell& s = shell();
    ModifierSettings m = modifierSettingsOf(s.settings.state);
    m.active = true;
    m.effectChoice = kChoiceDodgeBurn;
    storeModifierSettings(m, s.settings.state);
    applyModifierSettingsNow();
    ASSERT_NO_FATAL_FAILURE(chooseText());
    ModalAnswerer ok(IDOK);
    realText("A");
    pumpUntil([&] { return !ok.texts.empty(); }, 3000);
    ASSERT_EQ(ok.texts.size(), 1u);
    EXPECT_NE(ok.texts[0].find("Dodge/burn is not provided"), std::string::npos) << ok.texts[0];
    pumpPending();
    EXPECT_EQ(gui::windowText(edit()), "");
    int32_t l, t, r, b;
    EXPECT_FALSE(floatingArea(l, t, r, b));
}

// Closing the text window closes the program through its own close, with
// the save question: "Cancel" keeps both.
TEST_F(TextInproc, ClosingTheTextWindowAsksTheFrameToClose) {
    storeFirstFormat(32, 32, TrueColor);
    ASSERT_TRUE(start());
    ASSERT_NO_FATAL_FAILURE(chooseText());
    type("A");
    ModalAnswerer cancel(IDCANCEL);
    PostMessageA(textWindow(), WM_CLOSE, 0, 0);
    pumpUntil([&] { return !cancel.texts.empty(); }, 3000);
    pumpPending();
    ASSERT_EQ(cancel.texts.size(), 1u) << "the save question";
    EXPECT_TRUE(IsWindow(shell().frame));
    EXPECT_TRUE(IsWindowVisible(textWindow()));
}

}  // namespace
}  // namespace easelry::inproc
