#include "app/win32/menus.h"

#include <string>

#include "app/win32/commands.h"
#include "app/win32/messages.h"
#include "app/win32/session.h"
#include "app/win32/shell.h"
#include "app/win32/system_library.h"

namespace easelry {

namespace {

constexpr int kSeparator = 0;
constexpr UINT kExit = 1031;
constexpr UINT kFinalSeparator = 1039;
constexpr UINT kAbout = 1105;

struct RuntimeItem {
    UINT command;  // kSeparator for a separator
    int text;      // string number of the item's text
};

// The texts of the File items are strings 1306 (New, 1021) to 1316 (Exit, 1031).
constexpr int fileText(UINT command) { return static_cast<int>(command) + 285; }

// File items of standalone mode, in menu order.
constexpr RuntimeItem kStandaloneFileItems[] = {
    {1021, fileText(1021)}, {1022, fileText(1022)}, {kSeparator, 0}, {1023, fileText(1023)},
    {1024, fileText(1024)}, {kSeparator, 0}, {1025, fileText(1025)}, {kSeparator, 0},
    {1026, fileText(1026)}, {kSeparator, 0}, {1027, fileText(1027)}, {1028, fileText(1028)},
};
// File items of linked mode.
constexpr RuntimeItem kLinkedFileItems[] = {
    {1029, fileText(1029)}, {1030, fileText(1030)}, {kSeparator, 0}, {1024, fileText(1024)},
};
// Help items offered when the system's internet library is present.
constexpr RuntimeItem kInternetHelpItems[] = {
    {1103, 1665}, {1106, 1668}, {1102, 1664}, {kSeparator, 0},
};

void insertBefore(HMENU menu, UINT beforeCommand, const RuntimeItem& item) {
    if (item.command == kSeparator) {
        InsertMenuA(menu, beforeCommand, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr);
        return;
    }
    std::string text = loadText(item.text);
    InsertMenuA(menu, beforeCommand, MF_BYCOMMAND | MF_STRING, item.command, text.c_str());
}

bool internetLibraryPresent() {
    HMODULE wininet = loadSystemLibrary("WININET.DLL");
    if (!wininet) return false;
    FreeLibrary(wininet);
    return true;
}

int popupIndexOf(HMENU popup) {
    HMENU bar = GetMenu(shell().frame);
    for (int i = 0; bar && i < GetMenuItemCount(bar); ++i)
        if (GetSubMenu(bar, i) == popup) return i;
    return -1;
}

void enable(HMENU menu, UINT command, bool on) {
    EnableMenuItem(menu, command, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

// Greys every item whose command this build does not carry out yet.
void greyUnavailable(HMENU menu) {
    int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        HMENU sub = GetSubMenu(menu, i);
        if (sub) {
            greyUnavailable(sub);
            continue;
        }
        UINT id = GetMenuItemID(menu, i);
        if (id == 0 || id == static_cast<UINT>(-1)) continue;
        if (id >= 1035 && id <= 1038) continue;  // recent files
        if (!isCommandAvailable(static_cast<int>(id)))
            EnableMenuItem(menu, static_cast<UINT>(i), MF_BYPOSITION | MF_GRAYED);
    }
}

}  // namespace

void installFrameMenu() {
    Shell& s = shell();
    HMENU menu = LoadMenuA(s.resourceModule, "easelry");
    if (!menu && s.resourceModule != s.instance) menu = LoadMenuA(s.instance, "easelry");
    HMENU old = GetMenu(s.frame);
    SetMenu(s.frame, menu);
    if (old && old != menu) DestroyMenu(old);
    s.fileMenu = menu ? GetSubMenu(menu, 0) : nullptr;
}

void buildFileAndHelpMenus() {
    Shell& s = shell();
    HMENU bar = GetMenu(s.frame);
    if (!bar || !s.fileMenu) return;
    if (s.standaloneMode)
        for (const RuntimeItem& item : kStandaloneFileItems) insertBefore(s.fileMenu, kExit, item);
    else
        for (const RuntimeItem& item : kLinkedFileItems) insertBefore(s.fileMenu, kExit, item);
    // The last separator before Exit carries its own number: the recent
    // files go in front of it.
    InsertMenuA(s.fileMenu, kExit, MF_BYCOMMAND | MF_SEPARATOR, kFinalSeparator, nullptr);

    HMENU help = GetSubMenu(bar, 4);
    if (help && internetLibraryPresent())
        for (const RuntimeItem& item : kInternetHelpItems) insertBefore(help, kAbout, item);
    DrawMenuBar(s.frame);
}

void initMenuPopup(HMENU popup) {
    Shell& s = shell();
    greyUnavailable(popup);
    if (popupIndexOf(popup) == 0) {
        if (s.standaloneMode) {
            labelRecentFileItems(popup);
        } else {
            enable(popup, 1029, workspaceDirty());
            enable(popup, 1030, workspaceDirty());
        }
    }
}

}  // namespace easelry
