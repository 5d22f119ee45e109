// The resource module (the program or its language pack), the texts loaded from it, and Help Topics (app/win32,
// the frame).
#include "app/win32/language.h"

#include <string>

#include "app/win32/companion.h"
#include "app/win32/controls.h"
#include "app/win32/menus.h"
#include "app/win32/text_window.h"
#include "app/win32/views.h"
#include "editor/win32/modifiers_window.h"
#include "palette/win32/palette_window.h"
#include "shell/win32/messages.h"
#include "app/win32/session.h"
#include "shell/win32/shell.h"
#include "shell/win32/system_library.h"

namespace easelry {

namespace {

constexpr int kStringPaletteTitle = 2112;  // "Palette"
constexpr int kStringPreviewTitle = 2113;  // "Preview"

HMODULE helpLibrary = nullptr;
using HtmlHelpFn = HWND(WINAPI*)(HWND, LPCSTR, UINT, DWORD_PTR);
HtmlHelpFn htmlHelp = nullptr;

// Loads string `id` into a buffer of `size` bytes, as the buffers of the
// program hold them (cut to size - 1 bytes).
std::string bufferedText(int id, size_t size) {
    std::string text = loadText(id);
    if (text.size() > size - 1) text.resize(size - 1);
    return text;
}

}  // namespace

bool loadLanguagePack() {
    Shell& s = shell();
    std::string path = s.programDir + "\\easelry.lpk";
    HMODULE pack = LoadLibraryExA(path.c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!pack) return false;
    if (s.languagePackLoaded && s.resourceModule) FreeLibrary(s.resourceModule);
    s.resourceModule = pack;
    s.languagePackLoaded = true;
    return true;
}

void unloadLanguagePack() {
    Shell& s = shell();
    if (s.languagePackLoaded && s.resourceModule) FreeLibrary(s.resourceModule);
    s.resourceModule = s.instance;
    s.languagePackLoaded = false;
}

void loadStrings() {
    UiStrings& t = shell().strings;
    t.colorA = bufferedText(1281, 8);
    t.colorB = bufferedText(1282, 8);
    t.undoPrefix = bufferedText(1317, 32);
    t.redoPrefix = bufferedText(1318, 32);
    t.untitled = bufferedText(1323, 64);
    for (int i = 0; i < 23; ++i) t.actionNames[i] = bufferedText(1500 + i, 19);
}

void changeLanguage(bool load, bool rebuild) {
    Shell& s = shell();
    if (load) {
        if (!prepareLanguage(s.frame, 1)) return;
        if (!loadLanguagePack()) return;
    } else {
        if (!s.languagePackLoaded) return;
        unloadLanguagePack();
        releaseLanguage(1);
    }
    if (!rebuild) return;
    loadStrings();
    // The format list's width and the frame's least size follow the new names.
    measureInterfaceTexts();
    computeMinimumFrameSize();
    enforceMinimumFrameSize();
    textWindowLanguageChanged();
    layoutFrame(IsZoomed(s.frame) ? SIZE_MAXIMIZED : SIZE_RESTORED, true);
    InvalidateRect(s.frame, nullptr, FALSE);
    // The menu of the new texts, with the File and Help items and the recent files.
    if (s.standaloneMode) writeRecentFileList();
    installFrameMenu();
    buildFileAndHelpMenus();
    if (s.standaloneMode) readRecentFileList(s.fileMenu);
    DrawMenuBar(s.frame);
    updateTitle();
    // The floating windows' titles, and the Paint Modifiers window from the new template.
    if (s.paletteWindow) {
        SetWindowTextA(s.paletteWindow, loadText(kStringPaletteTitle).c_str());
        layoutPaletteWindow();
        InvalidateRect(s.paletteWindow, nullptr, FALSE);
    }
    if (s.previewWindow) SetWindowTextA(s.previewWindow, loadText(kStringPreviewTitle).c_str());
    if (s.paintModifiers) {
        destroyModifiersWindow();
        createModifiersWindow();
        showModifiersWindow();
    }
    // Every view shows its texts anew: the format label and list, the tool's name.
    s.toolName.clear();
    refreshToolStatus();
    forgetShownViews();
    updateViews(kChangedEverything);
}

void showHelpTopics() { showHelpTopicsFrom("hhctrl.ocx"); }

void showHelpTopicsFrom(const char* library) {
    Shell& s = shell();
    if (!helpLibrary) {
        helpLibrary = loadSystemLibrary(library);
        if (helpLibrary)
            htmlHelp = reinterpret_cast<HtmlHelpFn>(
                reinterpret_cast<void*>(GetProcAddress(helpLibrary, "HtmlHelpA")));
    }
    if (!htmlHelp) {
        MessageBoxA(s.frame, loadText(2119).c_str(), kProductName, MB_OK);
        return;
    }
    std::string file = s.programDir + "\\kelvane.chm";
    htmlHelp(s.frame, file.c_str(), 1 /* table of contents */, 0);
}

void releaseHelpLibrary() {
    if (helpLibrary) FreeLibrary(helpLibrary);
    helpLibrary = nullptr;
    htmlHelp = nullptr;
}

}  // namespace easelry
