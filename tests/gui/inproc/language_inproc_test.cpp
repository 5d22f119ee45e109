// The interface's language switched while the program runs: Help >
// Language answered with the real pointer loads the German pack beside the
// program (the menu, the floating windows and the Paint Modifiers window
// take its texts, the recent files stay), and back; a pack whose format
// string asks for other arguments is not used for that string.
#include <windows.h>

#include <string>

#include "app/win32/language.h"
#include "base/strings.h"
#include "inproc_fixture.h"
#include "shell/win32/messages.h"
#include "editor/tools.h"
#include "shell/win32/shell.h"

namespace easelry::inproc {
namespace {

std::string programFolder() {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path(self);
    return path.substr(0, path.find_last_of('\\') + 1);
}

std::string menuBarText(int position) {
    char text[128] = {};
    GetMenuStringA(GetMenu(shell().frame), UINT(position), text, sizeof text, MF_BYPOSITION);
    return text;
}

// The text a resource module gives its menu's first popup and string `id`.
struct ModuleTexts {
    std::string firstPopup, palette;
};
ModuleTexts textsOf(HMODULE module) {
    ModuleTexts t;
    if (HMENU menu = LoadMenuA(module, "easelry")) {
        char text[128] = {};
        GetMenuStringA(menu, 0, text, sizeof text, MF_BYPOSITION);
        t.firstPopup = text;
        DestroyMenu(menu);
    }
    char text[128] = {};
    if (LoadStringA(module, 2112, text, sizeof text) > 0) t.palette = text;
    return t;
}

class LanguageInproc : public InProcessTest {
protected:
    // Help > Language, the entry `choice` (0 built-in texts, 1 the pack) clicked and OK.
    void chooseLanguage(int choice) {
        bool answered = false;
        DialogDriver driver([&](HWND d) {
            HWND list = GetDlgItem(d, 0);
            for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                if (gui::windowClass(c) == "ListBox") list = c;
            if (!list) return false;
            EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
            RECT item{};
            SendMessageA(list, LB_GETITEMRECT, choice, reinterpret_cast<LPARAM>(&item));
            POINT middle{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
            POINT onScreen = middle;
            ClientToScreen(list, &onScreen);
            EXPECT_TRUE(gui::reachableAt(list, onScreen)) << "the list lies under "
                                                          << gui::windowClass(WindowFromPoint(onScreen));
            EXPECT_TRUE(gui::mappedOnDisplay(d)) << "the dialog is not on the display";
            for (int attempt = 0; attempt < 4 && SendMessageA(list, LB_GETCURSEL, 0, 0) != choice; ++attempt) {
                realPointerTo(list, middle);
                realButton(true);
                realButton(false);
                pumpUntil([&] { return SendMessageA(list, LB_GETCURSEL, 0, 0) == choice; }, 2000);
            }
            EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), choice) << "the click on the list was not taken";
            if (SendMessageA(list, LB_GETCURSEL, 0, 0) != choice) screenshot("language-list-missed");
            EXPECT_TRUE(gui::clickWithPointerUntil(GetDlgItem(d, IDOK), [&] { return !IsWindowVisible(d); }));
            answered = true;
            return true;
        });
        SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1106, 0), 0);
        pumpUntil([&] { return answered; }, 5000);
        pumpUntil([&] { return shell().languagePackLoaded == (choice == 1); }, 5000);
        pumpPending();
    }
};

TEST_F(LanguageInproc, ThePackAndBackRebuildTheInterfaceAndKeepTheRecentFiles) {
    const std::string pack = programFolder() + "easelry.lpk";
    if (GetFileAttributesA(pack.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no language pack beside the program";
    HMODULE packModule = LoadLibraryExA(pack.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(packModule, nullptr);
    const ModuleTexts german = textsOf(packModule);
    FreeLibrary(packModule);
    ASSERT_FALSE(german.firstPopup.empty());

    settings.writeText("Language", "Use Pack", "0");
    const std::string icon = makeTempFolder("language") + "\\recent.ico";
    writeIconOf(icon, {{32, 32, Color16}});
    ASSERT_TRUE(start("\"" + icon + "\""));
    Shell& s = shell();
    const ModuleTexts english = textsOf(s.instance);
    ASSERT_EQ(menuBarText(0), english.firstPopup);
    ASSERT_NE(german.firstPopup, english.firstPopup);
    // The recent files are labelled when the File menu opens.
    auto recentLabel = [&] {
        menuItemState(0, 1035);
        char text[MAX_PATH] = {};
        GetMenuStringA(s.fileMenu, 1035, text, sizeof text, MF_BYCOMMAND);
        return std::string(text);
    };
    const std::string recent = recentLabel();
    ASSERT_NE(recent.find("recent"), std::string::npos) << "the opened file is recent";
    const HWND oldModifiers = s.paintModifiers;

    chooseLanguage(1);
    ASSERT_TRUE(s.languagePackLoaded);
    EXPECT_EQ(menuBarText(0), german.firstPopup);
    EXPECT_EQ(gui::windowText(s.paletteWindow), german.palette);
    EXPECT_NE(s.paintModifiers, oldModifiers) << "made anew from the pack's template";
    EXPECT_TRUE(IsWindowVisible(s.paintModifiers));
    EXPECT_EQ(s.toolName, loadText(kToolPencil - 224)) << "the status bar names the tool in the pack's words";
    EXPECT_NE(s.toolName, builtinText(kToolPencil - 224));
    EXPECT_EQ(recentLabel(), recent) << "the recent file stays";
    screenshot("pack");

    chooseLanguage(0);
    ASSERT_FALSE(s.languagePackLoaded);
    EXPECT_EQ(menuBarText(0), english.firstPopup);
    EXPECT_EQ(gui::windowText(s.paletteWindow), english.palette);
    EXPECT_EQ(recentLabel(), recent);
}

// A pack whose string 32 asks for strings where the program passes numbers
// (and writes through %n): the program's own text is shown instead; its
// other strings are used.
TEST_F(LanguageInproc, APackFormatStringOfOtherArgumentsFallsBackToTheProgramsText) {
    const std::string hostile = programFolder() + "hostile_pack.lpk";
    HMODULE module = LoadLibraryExA(hostile.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << hostile;
    ASSERT_TRUE(start());
    Shell& s = shell();
    const HMODULE own = s.resourceModule;
    s.resourceModule = module;
    EXPECT_EQ(loadText(32), builtinText(32));
    EXPECT_EQ(loadText(30), "Kein Speicher.");
    s.resourceModule = own;
    FreeLibrary(module);
}

// Without the HTML Help library Help Topics says so in a plain box, each
// time it is chosen, and nothing else happens.
TEST_F(LanguageInproc, WithoutTheHelpLibraryHelpTopicsSaysSo) {
    ASSERT_TRUE(start());
    releaseHelpLibrary();
    ModalAnswerer ok(IDOK);
    showHelpTopicsFrom("no-such-help-library.ocx");
    showHelpTopicsFrom("no-such-help-library.ocx");
    ASSERT_EQ(ok.texts.size(), 2u);
    EXPECT_NE(ok.texts[0].find("Cannot locate HTML Help library"), std::string::npos) << ok.texts[0];
    releaseHelpLibrary();
}

}  // namespace
}  // namespace easelry::inproc
