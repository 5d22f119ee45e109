// The menu rules as the user meets them: a popup opened on the live frame.
#include <string>

#include "shell/win32/shell.h"
#include "inproc_fixture.h"

namespace easelry::inproc {
namespace {

// Positions count from zero along the frame's menu bar. The handle belongs to that menu, so
// callers must not destroy it.
HMENU popup(int index) { return GetSubMenu(GetMenu(shell().frame), index); }

// Opens the popup as the menu bar would, so the frame applies its rules.
void open(int index) {
    // The message is sent, not posted, so the frame has finished updating labels, checks and
    // greying when this returns. The tests open the popup again after a command before they read
    // its items.
    SendMessageA(shell().frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup(index)), index);
}

// A command the menu lacks leaves the zeroed buffer as it is and gives an empty string. Labels
// longer than 255 characters are cut.
std::string text(HMENU menu, UINT command) {
    char buffer[256] = {};
    GetMenuStringA(menu, command, buffer, sizeof buffer, MF_BYCOMMAND);
    return buffer;
}

// For a command the menu lacks, GetMenuState returns a value with all bits set, so a check that a
// flag is clear fails.
UINT state(HMENU menu, UINT command) { return GetMenuState(menu, command, MF_BYCOMMAND); }

using Menus = InProcessTest;

// The blank before the tab stays when there is no action to name. With one, the name follows it,
// as in "&Undo Pencil".
TEST_F(Menus, UndoWithNothingToUndoIsGreyedWithItsBareLabel) {
    ASSERT_TRUE(start());
    open(1);
    EXPECT_EQ(text(popup(1), 1041), "&Undo \tCtrl+Z");
    EXPECT_EQ(text(popup(1), 1042), "&Redo \tCtrl+Y");
    EXPECT_TRUE(state(popup(1), 1041) & MF_GRAYED);
    EXPECT_TRUE(state(popup(1), 1043) & MF_GRAYED) << "Cut without a selection";
}

TEST_F(Menus, ChosenToolCarriesTheCheckMark) {
    ASSERT_TRUE(start());
    // The high word of WPARAM is 0 for a menu choice and 1 for an accelerator key, as the other
    // tests send it.
    SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1090, 0), 0);  // Color Locator from the menu
    open(3);
    EXPECT_TRUE(state(popup(3), 1090) & MF_CHECKED);
    EXPECT_FALSE(state(popup(3), 1077) & MF_CHECKED);
    SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1086, 0), 0);  // Ellipse (Filled)
    open(3);
    // The command sent was 1086, but the check mark is expected on 1085. The filled form shows in
    // shapeVariant, here 4.
    EXPECT_TRUE(state(popup(3), 1085) & MF_CHECKED);
    EXPECT_FALSE(state(popup(3), 1090) & MF_CHECKED);
    EXPECT_EQ(shell().tools.shapeVariant, 4);
}

TEST_F(Menus, ColorBModeAndPixelGridAreChecked) {
    ASSERT_TRUE(start());
    SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1071, 0), 0);
    open(3);
    EXPECT_TRUE(state(popup(3), 1071) & MF_CHECKED);
    EXPECT_FALSE(state(popup(3), 1072) & MF_CHECKED);
    // The setting is read before the command because the test expects it to flip, whichever value
    // it started with.
    bool grid = shell().settings.state.pixelGrid != 0;
    SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1062, 0), 0);
    open(2);
    EXPECT_EQ((state(popup(2), 1062) & MF_CHECKED) != 0, !grid);
    EXPECT_TRUE(state(popup(2), 1063) & MF_GRAYED) << "texture grid needs a Windows XP image";
}

TEST_F(Menus, SaveIsGreyedWhileTheIconIsUnchanged) {
    ASSERT_TRUE(start());
    open(0);
    EXPECT_TRUE(state(popup(0), 1023) & MF_GRAYED);
}

TEST_F(Menus, RemovingTheOnlyFormatIsRefused) {
    ASSERT_TRUE(start());
    // The answerer must exist before the command is sent: the message box is modal, and
    // SendMessageA returns only after it has been answered.
    ModalAnswerer answer(IDOK);
    SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1121, 1), 0);  // Alt+R
    ASSERT_EQ(answer.texts.size(), 1u);
    EXPECT_EQ(answer.texts[0],
              "Cannot remove the only image in an icon.\n\nYou must add another image format before removing the current one.");
    EXPECT_EQ(shell().workspace.formats.size(), 1u);
}

TEST_F(Menus, LockedFormatsIgnoreRemoveImageFormat) {
    // Created before start because boxes may already appear while the program starts. Their texts
    // are cleared before the key is tried.
    ModalAnswerer answer(IDOK);
    ASSERT_TRUE(start("!Pabc"));
    // The program closes itself (no partner); Alt+R before that does nothing.
    answer.texts.clear();
    // If start-up has already closed the frame, nothing is sent and the list simply stays empty.
    if (shell().frame) SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1121, 1), 0);
    EXPECT_TRUE(answer.texts.empty());
}

}  // namespace
}  // namespace easelry::inproc

#include "editor/pixel_access.h"
#include "editor/undo.h"

namespace easelry::inproc {
namespace {

TEST_F(Menus, UndoAndRedoNameTheActionAndRestoreTheImage) {
    ASSERT_TRUE(start());
    ImageFormat& f = *shell().workspace.current();
    std::vector<uint8_t> before = f.dib;
    // A one-pixel pencil unit, as a stroke makes it.
    beginUndoUnit(f, kUndoPencil);
    PixelTarget target = pixelTargetFor(f, shell().inks);
    ASSERT_TRUE(setImagePixel(target, 3, 4, 1, false));
    endUndoUnit(f, kUndoPencil);
    std::vector<uint8_t> after = f.dib;
    // Without a real change, the comparisons after Undo and Redo would hold even if both commands
    // did nothing.
    ASSERT_NE(before, after);
    open(1);
    // The name comes from the kind given to the undo unit, kUndoPencil.
    EXPECT_EQ(text(popup(1), 1041), "&Undo Pencil\tCtrl+Z");
    EXPECT_FALSE(state(popup(1), 1041) & MF_GRAYED);
    SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1041, 1), 0);  // Ctrl+Z
    EXPECT_EQ(shell().workspace.current()->dib, before);
    open(1);
    EXPECT_EQ(text(popup(1), 1042), "&Redo Pencil\tCtrl+Y");
    SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1042, 1), 0);  // Ctrl+Y
    EXPECT_EQ(shell().workspace.current()->dib, after);
    EXPECT_TRUE(shell().workspace.isDirty);
}

}  // namespace
}  // namespace easelry::inproc

#include "app/settings.h"

namespace easelry::inproc {
namespace {

TEST_F(Menus, TextureGridTogglesOnlyForWindowsXpImages) {
    // The format has to be stored before start, which opens the first image in it. The default
    // image has 256 colours, where this command is greyed.
    storeFirstFormat(32, 32, WindowsXP);
    ASSERT_TRUE(start());
    ASSERT_EQ(shell().workspace.current()->colorFormat, WindowsXP);
    bool before = shell().settings.textureGrid;
    SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1063, 0), 0);
    open(2);
    EXPECT_EQ((state(popup(2), 1063) & MF_CHECKED) != 0, !before);
    EXPECT_FALSE(state(popup(2), 1063) & MF_GRAYED);
    // Bit 0 of textureOptions in the saved state must follow the live textureGrid flag.
    EXPECT_EQ((shell().settings.state.textureOptions & 1) != 0, !before);
    // A control's notification carries a nonzero LPARAM where the menu sends 0. This second
    // toggle, under another command number, brings the setting back to its first value.
    SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1115, BN_CLICKED), 1);  // the toolbar button
    EXPECT_EQ(shell().settings.textureGrid, before);
}

}  // namespace
}  // namespace easelry::inproc

namespace easelry::inproc {
namespace {

TEST_F(Menus, EditModesByKeyAndNextMode) {
    storeFirstFormat(32, 32, WindowsXP);
    ASSERT_TRUE(start());
    HWND selector = FindWindowExA(GetDlgItem(shell().frame, 100), nullptr, "ComboBox", nullptr);
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(IsWindowVisible(selector)) << "shown for Windows XP images";
    // Modes count from zero while the keys count from one: Ctrl+3 sends 2002, which selects mode 2
    // and entry 2 of the combo box.
    SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(2002, 1), 0);  // Ctrl+3
    EXPECT_EQ(shell().inks.xpEditMode, 2);
    EXPECT_EQ(SendMessageA(selector, CB_GETCURSEL, 0, 0), 2);
    SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1140, 0), 0);  // next mode
    EXPECT_EQ(shell().inks.xpEditMode, 3);
    // Choosing the mode already in force must leave it alone; it neither toggles nor steps on.
    SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(2003, 1), 0);  // Ctrl+4: already current
    EXPECT_EQ(shell().inks.xpEditMode, 3);
}

TEST_F(Menus, EditModeKeysDoNothingFor256Colors) {
    ASSERT_TRUE(start());
    // The same command that selects mode 2 for a Windows XP image must leave the mode at 0 here.
    SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(2002, 1), 0);
    EXPECT_EQ(shell().inks.xpEditMode, 0);
}

}  // namespace
}  // namespace easelry::inproc

#include "app/win32/controls.h"

namespace easelry::inproc {
namespace {

TEST_F(Menus, TooltipsNameTheControlAndTheWellsTheirColour) {
    ASSERT_TRUE(start());
    // The name is the built-in string numbered 224 below the control's number, so control 1022
    // uses string 798.
    EXPECT_EQ(tooltipText(1022), builtinText(1022 - 224));
    // The wells add the colour of their ink to their name.
    std::string a = tooltipText(1111);
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // tooltip begins with the name.
    EXPECT_EQ(a.rfind(builtinText(1111 - 224), 0), 0u) << a;
    EXPECT_NE(a.find(" ("), std::string::npos) << a;
    // With this preference bit set, the colour appears as six hex digits, red first, so rgb(255,
    // 0, 0) reads FF0000.
    shell().settings.state.preferenceBits |= kPrefRgbHex;
    shell().inks.colorB.kind = InkKind::Color;
    shell().inks.colorB.inkColor = rgb(255, 0, 0);
    EXPECT_EQ(tooltipText(1112), builtinText(1112 - 224) + " (RGB =  FF0000)");
}

}  // namespace
}  // namespace easelry::inproc
