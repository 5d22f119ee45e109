// The rules that enable, check and relabel the frame's menu items when a popup opens (app/, portable).
#include "app/menu_rules.h"

namespace easelry {

namespace {

// Works out the state of the menu items of one popup from a MenuContext and hands it back as a
// MenuUpdate, touching no menu itself. menuRules picks the rules by the popup's index, and these
// build their entries through item, which also disables commands that the context reports as not
// implemented. With no such callback in the context, every command counts as implemented.
bool isImplemented(const MenuContext& c, int command) { return !c.implemented || c.implemented(command); }

// Only enabling depends on the command being implemented; the check mark is passed through, so an
// item can be both checked and disabled.
MenuItemState item(const MenuContext& c, int command, bool enabled, bool checked = false) {
    MenuItemState s;
    s.command = command;
    s.enabled = enabled && isImplemented(c, command);
    s.checked = checked;
    return s;
}

std::string actionName(const MenuContext& c, int code) {
    // A code outside the table gives an empty name, leaving just the prefix and the shortcut in
    // the label.
    if (code < 0 || code >= kUndoActionNames) return {};
    return c.actionNames[static_cast<size_t>(code)];
}

MenuUpdate fileRules(const MenuContext& c) {
    MenuUpdate u;
    if (c.standalone) {
        for (int command : {1021, 1022, 1024, 1025, 1026, 1027, 1028, 1031})
            u.items.push_back(item(c, command, true));
        u.items.push_back(item(c, 1023, c.dirty));
    } else {
        // In linked mode the two update commands take the place of the file commands, and are
        // enabled only while there are changes to send.
        u.items.push_back(item(c, 1029, c.dirty));
        u.items.push_back(item(c, 1030, c.dirty));
        u.items.push_back(item(c, 1024, true));
        u.items.push_back(item(c, 1031, true));
    }
    return u;
}

MenuUpdate editRules(const MenuContext& c) {
    MenuUpdate u;
    // Here 1041 is enabled whatever undoPossible says and keeps its label, and 1042 gets no entry.
    if (c.textFieldFocus) {
        // Typing in the text field: its own editing commands, nothing else changes.
        for (int command : {1043, 1047, 1045, 1041}) u.items.push_back(item(c, command, true));
        return u;
    }
    MenuItemState undo = item(c, 1041, c.undoPossible);
    undo.relabel = true;
    undo.text = undoItemText(c);
    MenuItemState redo = item(c, 1042, c.redoPossible);
    redo.relabel = true;
    redo.text = redoItemText(c);
    u.items.push_back(undo);
    u.items.push_back(redo);
    u.items.push_back(item(c, 1043, c.selectionExists));
    u.items.push_back(item(c, 1047, c.selectionExists));
    u.items.push_back(item(c, 1045, c.clipboardHasBitmap));
    u.items.push_back(item(c, 1046, c.clipboardHasBitmap));
    u.items.push_back(item(c, 1044, true));
    u.items.push_back(item(c, 1048, true));
    u.items.push_back(item(c, 1049, true));
    return u;
}

MenuUpdate viewRules(const MenuContext& c) {
    MenuUpdate u;
    u.items.push_back(item(c, 1062, true, c.pixelGrid));
    // The check needs a Windows XP image as well, so a texture grid setting left on does not show
    // for other images.
    u.items.push_back(item(c, 1063, c.isWindowsXP, c.textureGrid && c.isWindowsXP));
    u.items.push_back(item(c, 1064, true, c.paletteShown));
    u.items.push_back(item(c, 1065, true, c.toolbarShown));
    u.items.push_back(item(c, 1066, true, c.statusBarShown));
    u.items.push_back(item(c, 1067, true, c.previewShown));
    u.items.push_back(item(c, 1068, true, c.modifiersShown));
    return u;
}

MenuUpdate toolsRules(const MenuContext& c) {
    MenuUpdate u;
    // At most one item in the range below is checked; a result outside 1076 to 1090 checks none.
    int checked = checkedToolItem(c.currentTool, c.shapeVariant);
    for (int command = 1076; command <= 1090; ++command)
        u.items.push_back(item(c, command, true, command == checked));
    for (int command = 1091; command <= 1097; ++command) u.items.push_back(item(c, command, true));
    // 1071 and 1072 work as a pair: exactly one of them is checked.
    u.items.push_back(item(c, 1071, true, c.colorBTransparent));
    u.items.push_back(item(c, 1072, true, !c.colorBTransparent));
    u.items.push_back(item(c, 1098, c.isWindowsXP));
    u.items.push_back(item(c, 1120, !c.formatsLocked && c.iconWorkspace));
    u.items.push_back(item(c, 1121, !c.formatsLocked));
    // This goes beside the item list, so the implemented test has no effect on it.
    u.setXpEffects = true;
    u.xpEffectsEnabled = c.isWindowsXP;
    return u;
}

MenuUpdate helpRules(const MenuContext& c) {
    MenuUpdate u;
    for (int command : {1101, 1102, 1103, 1104, 1105, 1106}) u.items.push_back(item(c, command, true));
    return u;
}

}  // namespace

int checkedToolItem(int currentTool, int shapeVariant) {
    // The six shape commands share two menu items, and the variant decides between them, not the
    // tool number: tool 1083 with variant 4 checks 1085, tool 1086 with variant 2 checks 1082.
    if (currentTool >= 1082 && currentTool <= 1087) return shapeVariant >= 3 ? 1085 : 1082;
    return currentTool;
}

std::string undoItemText(const MenuContext& c) {
    // The action code is looked up only when an undo is possible, so a stale code never reaches
    // the label. The tab sets the shortcut in the menu's right-hand column.
    return c.undoPrefix + (c.undoPossible ? actionName(c, c.undoAction) : std::string()) + "\tCtrl+Z";
}

std::string redoItemText(const MenuContext& c) {
    return c.redoPrefix + (c.redoPossible ? actionName(c, c.redoAction) : std::string()) + "\tCtrl+Y";
}

MenuUpdate menuRules(int popupIndex, const MenuContext& c) {
    switch (popupIndex) {
        case 0: return fileRules(c);
        case 1: return editRules(c);
        case 2: return viewRules(c);
        case 3: return toolsRules(c);
        case 4: return helpRules(c);
        // An index outside the five popups gives an empty update.
        default: return {};
    }
}

}  // namespace easelry
