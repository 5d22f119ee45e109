// The frame's menu bar: loading it, the items added at run time and the rules applied as a popup opens
// (app/win32, the frame).
#include "app/win32/menus.h"
#include "app/win32/selection_view.h"

#include <cstring>
#include <string>

#include "app/menu_rules.h"
#include "app/win32/commands.h"
#include "shell/win32/messages.h"
#include "app/win32/session.h"
#include "shell/win32/shell.h"
#include "shell/win32/system_library.h"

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

namespace {

bool windowShown(HWND w) { return w && IsWindowVisible(w); }

MenuContext currentMenuContext() {
    Shell& s = shell();
    MenuContext c;
    c.standalone = s.standaloneMode;
    c.dirty = workspaceDirty();
    c.textFieldFocus = s.textEntryField && GetFocus() == s.textEntryField;
    if (const ImageFormat* f = s.workspace.current()) {
        c.undoPossible = f->undoAvailable;
        c.redoPossible = f->redoAvailable;
        c.undoAction = f->undoAction;
        c.redoAction = f->redoAction;
        c.isWindowsXP = f->colorFormat == WindowsXP;
        if (selectionPendingEdit()) {
            // Undo first writes the floating pixels, then takes them back.
            c.undoPossible = true;
            c.undoAction = 0;
        }
    }
    c.undoPrefix = s.strings.undoPrefix;
    c.redoPrefix = s.strings.redoPrefix;
    for (int i = 0; i < kUndoActionNames; ++i) c.actionNames[size_t(i)] = s.strings.actionNames[i];
    c.selectionExists = selectionExists();
    c.clipboardHasBitmap = IsClipboardFormatAvailable(CF_BITMAP) || IsClipboardFormatAvailable(CF_DIB);
    c.pixelGrid = s.settings.state.pixelGrid != 0;
    c.textureGrid = s.settings.textureGrid;
    c.paletteShown = windowShown(s.paletteWindow);
    c.toolbarShown = windowShown(s.toolbar);
    c.statusBarShown = windowShown(s.statusBar);
    c.previewShown = windowShown(s.previewWindow);
    c.modifiersShown = windowShown(s.paintModifiers);
    c.formatsLocked = s.formatsLocked;
    c.iconWorkspace = s.workspace.resourceType == ResourceType::Icon;
    c.colorBTransparent = s.settings.colorBTransparent;
    c.currentTool = s.tools.currentTool;
    c.shapeVariant = s.settings.state.shapeVariant;
    c.implemented = [](int command) { return isCommandAvailable(command); };
    return c;
}

}  // namespace

void initMenuPopup(HMENU popup) {
    Shell& s = shell();
    int index = popupIndexOf(popup);
    greyUnavailable(popup);
    if (index < 0) return;
    MenuUpdate update = menuRules(index, currentMenuContext());
    for (const MenuItemState& item : update.items) {
        UINT id = static_cast<UINT>(item.command);
        if (item.relabel) {
            // The shortcut after the tab is the one the menu's own language
            // writes ("Ctrl+Z", "Strg+Z"): it is kept from the item's text.
            std::string text = item.text;
            char current[256] = {};
            GetMenuStringA(popup, id, current, sizeof current, MF_BYCOMMAND);
            const char* tab = std::strchr(current, '\t');
            const size_t ours = text.find('\t');
            if (tab && ours != std::string::npos) text = text.substr(0, ours) + tab;
            MENUITEMINFOA info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_STRING;
            info.dwTypeData = text.data();
            SetMenuItemInfoA(popup, id, FALSE, &info);
        }
        EnableMenuItem(popup, id, MF_BYCOMMAND | (item.enabled ? MF_ENABLED : MF_GRAYED));
        CheckMenuItem(popup, id, MF_BYCOMMAND | (item.checked ? MF_CHECKED : MF_UNCHECKED));
    }
    if (update.setXpEffects)
        EnableMenuItem(popup, 8, MF_BYPOSITION | (update.xpEffectsEnabled ? MF_ENABLED : MF_GRAYED));
    if (index == 0 && s.standaloneMode) labelRecentFileItems(popup);
}

}  // namespace easelry
