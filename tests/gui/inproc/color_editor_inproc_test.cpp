// The colour editor (dialog 905) on the live frame: typing, Apply, stepping
// through the palette, the reference swatch, the RGB/HSL switch, picking
// from the spectrum and saving what was applied.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <string>

#include "base/state_block.h"
#include "shell/win32/shell.h"
#include "resources/resource.h"
#include "inproc_fixture.h"
#include "palette/palette_ops.h"
#include "palette/win32/color_editor_dialog.h"

namespace easelry::inproc {
namespace {

std::string editText(HWND d, int id) { return gui::windowText(GetDlgItem(d, id)); }

// The text goes in as one synchronous message, not key by key. The tests read the dependent edits
// on the very next line, with no pumping in between, so whatever the dialog recomputes must be
// done before this call returns.
void typeInto(HWND d, int id, const char* text) { SetDlgItemTextA(d, id, text); }

void press(HWND d, int id) { SendMessageA(GetDlgItem(d, id), BM_CLICK, 0, 0); }

// The colour drawn at the middle of a control, read back from the screen.
COLORREF colourAtMiddle(HWND d, int id) {
    HWND c = GetDlgItem(d, id);
    // UpdateWindow delivers a pending WM_PAINT at once. Without it GetPixel could read what was on
    // the screen before the last press, because a paint otherwise waits for the message loop to
    // run dry.
    UpdateWindow(d);
    UpdateWindow(c);
    RECT r;
    GetClientRect(c, &r);
    HDC dc = GetDC(c);
    COLORREF px = GetPixel(dc, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ReleaseDC(c, dc);
    return px;
}

// A ColorValue keeps red in its low byte, as COLORREF does, so this only drops whatever stands
// above the low 24 bits: rgb(12, 34, 56) gives 0x0038220C.
COLORREF ref(ColorValue c) { return RGB(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Fixture for tests that script the editor from inside its own message loop. startOn() or start()
// has to come first, since pickColorA() dereferences the current image. runEditor() then opens the
// editor on whatever entry Color A was last given.
class ColorEditor : public InProcessTest {
protected:
    // Starts a 32 x 32, 256-colour icon with Color A on `entry`.
    void startOn(int entry) {
        // The format is stored before start() because the icon made at startup takes it from
        // there. gtest's fatal assertions return from the function they stand in, so this helper
        // must return void, and a failure here does not by itself stop the calling test.
        storeFirstFormat(32, 32, Color256);
        ASSERT_TRUE(start());
        pickColorA(entry);
    }
    void pickColorA(int entry) {
        Shell& s = shell();
        Notices notices;
        // The choice names the entry by index, not by colour. StepsWrapAroundThePalette depends on
        // that: it starts on entry 0 while entry 1 holds the same black.
        ASSERT_TRUE(setInk(*s.workspace.current(), s.palette, s.inks, InkWhich::A,
                           InkChoice{InkChoiceKind::Entry, uint32_t(entry)}, notices));
    }
    // Opens the editor on Color A and runs `drive` on it; closes it with
    // its Close button afterwards. Returns whether the editor appeared.
    // `other` gets the other dialogs that appear meanwhile.
    bool runEditor(const std::function<void(HWND)>& drive, const std::function<bool(HWND)>& other = {}) {
        // Declared before the driver, which holds a reference to it. The driver has to be in place
        // before openColorEditorDialog() is called, because `drive` runs while that call is still
        // in progress.
        bool seen = false;
        DialogDriver driver([&](HWND d) {
            if (d != colorEditorWindow()) return other ? other(d) : false;
            if (seen) return true;  // called again from a message loop inside `drive`
            // Set before `drive` runs, not after. An alert raised by a press inside `drive` spins
            // a nested loop that can call this lambda again for the same editor, and the script
            // would then be replayed from its start.
            seen = true;
            drive(d);
            // Posted rather than sent, so that this callback has returned before the editor starts
            // to close. The IsWindow check covers a `drive` that has closed the editor itself.
            if (IsWindow(d)) PostMessageA(GetDlgItem(d, IDCANCEL), BM_CLICK, 0, 0);
            return true;
        });
        ModalAnswerer others(IDOK);
        openColorEditorDialog(InkWhich::A);
        return seen;
    }
};

TEST_F(ColorEditor, ApplyChangesTheEntryAndStaysOpenThenEditNextTakesItAsReference) {
    startOn(9);
    Shell& s = shell();
    // The reference swatch and the edits exist only while the editor is open, so they are copied
    // into these locals inside the lambda and compared once it has closed.
    bool stayedOpen = false;
    ColorValue referAfterNext = 0;
    COLORREF referDrawn = 0;
    std::string redOfNext;
    ASSERT_TRUE(runEditor([&](HWND d) {
        EXPECT_TRUE(s.colorEditor.open);
        EXPECT_EQ(GetFocus(), GetDlgItem(d, kCtlModelRgb));
        EXPECT_EQ(gui::windowText(d), "Color");
        // 706, 707 and 708 are the red, green and blue edits; the three values differ so that
        // swapped channels would show.
        typeInto(d, 706, "12");
        typeInto(d, 707, "34");
        typeInto(d, 708, "56");
        press(d, kCtlApply);
        stayedOpen = IsWindow(d) && colorEditorWindow() == d;
        screenshot("applied");
        press(d, kCtlEditNext);
        referAfterNext = s.colorEditor.referenceColor;
        referDrawn = colourAtMiddle(d, kCtlReferSwatch);
        redOfNext = editText(d, 706);
    }));
    EXPECT_TRUE(stayedOpen);
    const ColorValue applied = rgb(12, 34, 56);
    EXPECT_EQ(s.palette.currentPalette[9], applied);
    EXPECT_EQ(s.workspace.current()->tableColor(9), applied);
    EXPECT_EQ(referAfterNext, applied);
    EXPECT_EQ(referDrawn, ref(applied));
    EXPECT_EQ(s.colorEditor.editedIndex, 10);
    EXPECT_EQ(redOfNext, std::to_string(s.palette.currentPalette[10] & 0xFF));
    // Closed: the editor window is gone and the palette window takes the mouse again.
    EXPECT_FALSE(s.colorEditor.open);
    EXPECT_EQ(colorEditorWindow(), nullptr);
    EXPECT_TRUE(s.workspace.isDirty);

    // The saved icon holds the applied colour as table entry 9.
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // The process id keeps test processes running side by side from writing the same file.
    const std::string path = std::string(temp) + "easelry-cedit-" + std::to_string(GetCurrentProcessId()) + ".ico";
    {
        DialogDriver driver([&](HWND d) { return answerFileDialog(d, path); });
        SendMessageA(s.frame, WM_COMMAND, MAKEWPARAM(1024, 0), 0);
        EXPECT_EQ(driver.handled, 1);
    }
    auto bytes = gui::readFile(path);
    DeleteFileA(path.c_str());
    ASSERT_TRUE(bytes.has_value());
    // 22 bytes are the 6-byte icon directory header and one 16-byte entry. The image offset is the
    // entry's last field, at 6 + 12 = 18, stored little-endian.
    ASSERT_GE(bytes->size(), 22u);
    const uint32_t offset = uint32_t((*bytes)[18]) | uint32_t((*bytes)[19]) << 8 | uint32_t((*bytes)[20]) << 16 |
                            uint32_t((*bytes)[21]) << 24;
    // The colour table follows the 40-byte BITMAPINFOHEADER at 4 bytes an entry, so entry 9 lies
    // 40 + 36 = 76 bytes into the image, which is byte 98 of the file when the offset is 22. The
    // sum is 64-bit so that a huge offset cannot wrap and slip past the bounds check below.
    const uint64_t entry9 = uint64_t(offset) + 40 + 9 * 4;
    ASSERT_LE(entry9 + 4, bytes->size());
    EXPECT_EQ((*bytes)[size_t(entry9)], 56);  // blue, green, red
    EXPECT_EQ((*bytes)[size_t(entry9) + 1], 34);
    EXPECT_EQ((*bytes)[size_t(entry9) + 2], 12);
}

// While the editor is open the palette window's menu button, like its
// grid, does nothing: no Sort, Open or Save under the editor's feet.
bool paletteMenuSeen = false;
// A timer procedure gets no context pointer, hence the flag outside the test. It is called by
// whichever loop dispatches WM_TIMER on this thread, the menu's own modal loop included, and
// "#32768" is the window class of menus.
void CALLBACK closeAnOpenMenu(HWND, UINT, UINT_PTR, DWORD) {
    if (!gui::topLevelWindows(GetCurrentProcessId(), "#32768", true).empty()) {
        paletteMenuSeen = true;
        EndMenu();
    }
}

TEST_F(ColorEditor, ThePaletteMenuButtonIsRefusedWhileItIsOpen) {
    startOn(9);
    Shell& s = shell();
    HWND button = GetDlgItem(s.paletteWindow, 1116);
    ASSERT_NE(button, nullptr);
    paletteMenuSeen = false;
    ASSERT_TRUE(runEditor([&](HWND) {
        // A menu that opened would be found and closed from inside its own loop.
        const UINT_PTR timer = SetTimer(nullptr, 0, 30, closeAnOpenMenu);
        // A refused click runs no message loop, so the timer cannot fire during this call and the
        // flag stays false.
        SendMessageA(s.paletteWindow, WM_COMMAND, MAKEWPARAM(1116, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        KillTimer(nullptr, timer);
    }));
    EXPECT_FALSE(paletteMenuSeen);
    // Once the editor is closed the button opens its menu again.
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, closeAnOpenMenu);
    // This is the counter-check: the same click and the same timer must now find a menu, which
    // shows that the false above came from a refusal and not from a watcher that sees nothing.
    SendMessageA(s.paletteWindow, WM_COMMAND, MAKEWPARAM(1116, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    KillTimer(nullptr, timer);
    EXPECT_TRUE(paletteMenuSeen);
}

TEST_F(ColorEditor, StepsWrapAroundThePalette) {
    struct Case {
        int start;
        int button;
        int expected;
    };
    const Case cases[] = {{255, kCtlEditNext, 0}, {0, kCtlEditPrior, 255}, {100, kCtlEditPrior, 99}};
    storeFirstFormat(32, 32, Color256);
    ASSERT_TRUE(start());
    Shell& s = shell();
    // A second black and a second white, so that neither end of the table
    // is the last of its kind.
    ImageFormat& rec = *s.workspace.current();
    Notices notices;
    // The editor refuses the last black entry, as the final test shows. The spare at 1 keeps entry
    // 0 from being that one, and the spare at 254 does the same for white.
    setPaletteEntry(rec, s.palette, s.inks, 1, rgb(0, 0, 0), EntryEditSource::ColorEditor, notices);
    setPaletteEntry(rec, s.palette, s.inks, 254, rgb(255, 255, 255), EntryEditSource::ColorEditor, notices);
    for (const Case& c : cases) {
        pickColorA(c.start);
        std::string blue;
        ASSERT_TRUE(runEditor([&](HWND d) {
            press(d, c.button);
            blue = editText(d, 708);
        })) << c.start;
        EXPECT_EQ(s.colorEditor.editedIndex, c.expected) << c.start;
        EXPECT_EQ(blue, std::to_string((s.palette.currentPalette[size_t(c.expected)] >> 16) & 0xFF)) << c.start;
    }
}

TEST_F(ColorEditor, ReferenceButtonsCopyBothWays) {
    startOn(9);
    Shell& s = shell();
    std::string red, green, blue;
    COLORREF referDrawn = 0, editDrawn = 0;
    ASSERT_TRUE(runEditor([&](HWND d) {
        typeInto(d, 706, "200");
        typeInto(d, 707, "100");
        typeInto(d, 708, "50");
        press(d, kCtlCopyReference);  // "<<"
        referDrawn = colourAtMiddle(d, kCtlReferSwatch);
        // Other values are typed over the first ones, so 200, 100, 50 can only come back through
        // the reference.
        typeInto(d, 706, "1");
        typeInto(d, 707, "2");
        typeInto(d, 708, "3");
        press(d, kCtlTakeReference);  // ">>"
        red = editText(d, 706);
        green = editText(d, 707);
        blue = editText(d, 708);
        editDrawn = colourAtMiddle(d, kCtlEditSwatch);
    }));
    EXPECT_EQ(s.colorEditor.referenceColor, rgb(200, 100, 50));
    EXPECT_EQ(referDrawn, RGB(200, 100, 50));
    EXPECT_EQ(red + "," + green + "," + blue, "200,100,50");
    EXPECT_EQ(editDrawn, RGB(200, 100, 50));
    // Nothing was applied.
    EXPECT_NE(s.palette.currentPalette[9], rgb(200, 100, 50));
}

TEST_F(ColorEditor, HslSwitchShowsTheOtherEditsAndTheyDriveTheColour) {
    startOn(9);
    bool hslShown = false, rgbHidden = false, rgbBack = false;
    int hueLow = -1, hueHigh = -1;
    std::string red, green, blue, clamped, spunGreen;
    ASSERT_TRUE(runEditor([&](HWND d) {
        press(d, kCtlModelHsl);
        hslShown = IsWindowVisible(GetDlgItem(d, 703)) && IsWindowVisible(GetDlgItem(d, 1075)) &&
                   IsWindowVisible(GetDlgItem(d, 725));
        rgbHidden = !IsWindowVisible(GetDlgItem(d, 706)) && !IsWindowVisible(GetDlgItem(d, 1072)) &&
                    !IsWindowVisible(GetDlgItem(d, 726));
        // The up-down control writes both limits through these pointers.
        SendDlgItemMessageA(d, 1075, UDM_GETRANGE32, WPARAM(&hueLow), LPARAM(&hueHigh));
        screenshot("hsl");
        // Hue runs from 0 to 239, saturation and luminosity to 240. Hue 0, full saturation and
        // half luminosity make pure red, 255,0,0.
        typeInto(d, 703, "0");
        typeInto(d, 704, "240");
        typeInto(d, 705, "120");
        red = editText(d, 706);
        green = editText(d, 707);
        blue = editText(d, 708);
        typeInto(d, 703, "300");  // beyond the hue range
        clamped = editText(d, 703);
        press(d, kCtlModelRgb);
        rgbBack = IsWindowVisible(GetDlgItem(d, 706)) && !IsWindowVisible(GetDlgItem(d, 703));
        // The up arrow of the Green spin: 0 becomes 1.
        HWND spin = GetDlgItem(d, 1073);
        RECT r;
        GetClientRect(spin, &r);
        // Two pixels from the top is in the up arrow. Green is still 0 here: the clamped hue 239
        // lies just short of red on the magenta side, where green is the lowest channel, and full
        // saturation at half luminosity puts that channel at 0.
        SendMessageA(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right / 2, 2));
        SendMessageA(spin, WM_LBUTTONUP, 0, MAKELPARAM(r.right / 2, 2));
        spunGreen = editText(d, 707);
    }));
    EXPECT_TRUE(hslShown);
    EXPECT_TRUE(rgbHidden);
    EXPECT_EQ(hueLow, 0);
    EXPECT_EQ(hueHigh, 239);
    EXPECT_EQ(red + "," + green + "," + blue, "255,0,0");
    EXPECT_EQ(clamped, "239");
    EXPECT_TRUE(rgbBack);
    EXPECT_EQ(spunGreen, "1");
    EXPECT_EQ(shell().colorEditor.green, 1);
}

TEST_F(ColorEditor, SteppingOntoAColourInUseShowsTheNoteOwnedByTheEditor) {
    startOn(9);
    Shell& s = shell();
    // Four opaque pixels of entry 10 (the rest opaque entry 0).
    ImageFormat& rec = *s.workspace.current();
    // A mask row of 32 one-bit pixels takes 4 bytes, so 4 * 32 bytes clear the whole mask. The
    // colour bits hold one byte a pixel, so 4 bytes are 4 pixels, the number the note must give.
    std::fill(rec.andBits(), rec.andBits() + 4 * 32, uint8_t(0));
    std::fill(rec.xorBits(), rec.xorBits() + 4, uint8_t(10));
    // The note appears only while this bit is clear.
    s.inks.alertFlags &= ~kAlertEditUsedColor;
    HWND editor = nullptr, alertOwner = nullptr;
    std::string note;
    ASSERT_TRUE(runEditor(
        [&](HWND d) {
            editor = d;
            press(d, kCtlEditNext);
        },
        [&](HWND d) {
            // This runs while the press of Edit Next above is still waiting for the alert. The
            // alert is known by its text control, and its text and owner have to be read before it
            // closes.
            HWND text = GetDlgItem(d, IDC_ALERT_TEXT);
            if (!text) return false;
            note = gui::windowText(text);
            alertOwner = GetWindow(d, GW_OWNER);
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return true;
        }));
    EXPECT_EQ(note, "NOTE: The color about to be edited is currently used by 4 pixels.  Any changes made to this "
                    "color will also change the color of these pixels.");
    EXPECT_EQ(alertOwner, editor);
    EXPECT_EQ(s.colorEditor.editedIndex, 10);
}

TEST_F(ColorEditor, SpectrumAndLuminosityBarAreDrawnAndPicked) {
    startOn(9);
    Shell& s = shell();
    bool hiddenParts = true;
    COLORREF spectrumTopLeft = 0, swatchAfterPick = 0;
    std::string hue, sat, lum;
    ASSERT_TRUE(runEditor([&](HWND d) {
        // IsWindowVisible is also false for a null handle, so a control the dialog does not have
        // passes as hidden.
        for (int id : {720, 721, 712, 719, IDOK, 1038})
            if (IsWindowVisible(GetDlgItem(d, id))) hiddenParts = false;
        HWND spectrum = GetDlgItem(d, 710);
        UpdateWindow(spectrum);
        HDC dc = GetDC(spectrum);
        spectrumTopLeft = GetPixel(dc, 2, 2);  // inside the sunken edge
        ReleaseDC(spectrum, dc);
        // Click the spectrum's top left corner (red at full saturation),
        // then the luminosity bar's middle.
        RECT r;
        GetWindowRect(spectrum, &r);
        POINT p{r.left + 2, r.top + 2};
        ScreenToClient(d, &p);
        // The clicks go to the dialog, not to the control, so the screen point is first converted
        // to the dialog's client coordinates.
        SendMessageA(d, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        SendMessageA(d, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        GetWindowRect(GetDlgItem(d, 702), &r);
        p = POINT{r.left + 5, (r.top + r.bottom) / 2};
        ScreenToClient(d, &p);
        SendMessageA(d, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        SendMessageA(d, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        hue = editText(d, 703);
        sat = editText(d, 704);
        lum = editText(d, 705);
        swatchAfterPick = colourAtMiddle(d, kCtlEditSwatch);
    }));
    EXPECT_TRUE(hiddenParts);
    EXPECT_EQ(spectrumTopLeft, RGB(255, 0, 0));
    EXPECT_EQ(hue, "0");
    EXPECT_EQ(sat, "240");
    EXPECT_NEAR(std::stoi(lum), 120, 2);
    EXPECT_EQ(swatchAfterPick, ref(editorColor(s.colorEditor)));
    // The bounds leave room for the 2 steps of luminosity allowed above: 118 gives a red of about
    // 251, and 122 lifts green to about 4.
    EXPECT_GT(GetRValue(swatchAfterPick), 240);  // a pure red at middle luminosity
    EXPECT_LT(GetGValue(swatchAfterPick), 10);
}

TEST_F(ColorEditor, TheLastBlackEntryIsRefusedAndNothingOpens) {
    storeFirstFormat(32, 32, Color256);
    ASSERT_TRUE(start());
    Shell& s = shell();
    ASSERT_GE(s.palette.screenIndex, 0);
    pickColorA(s.palette.screenIndex);
    bool seen = false;
    std::vector<std::string> texts;
    {
        // This driver only watches. It returns false for every dialog, which leaves the message
        // box to the ModalAnswerer, whose recorded texts are copied before it goes out of scope.
        DialogDriver driver([&](HWND d) {
            if (d == colorEditorWindow()) seen = true;
            return false;
        });
        ModalAnswerer answer(IDOK);
        openColorEditorDialog(InkWhich::A);
        texts = answer.texts;
    }
    EXPECT_FALSE(seen);
    EXPECT_FALSE(s.colorEditor.open);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("black"), std::string::npos) << texts[0];
}

}  // namespace
}  // namespace easelry::inproc
