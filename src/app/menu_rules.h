#pragma once
// The rules that enable, check and relabel the frame's menu items when a
// popup opens. The shell gathers the state, these functions decide, the
// shell applies the result to the popup.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace easelry {

constexpr int kUndoActionNames = 23;  // strings 1500..1522, by action code

struct MenuContext {
    bool standalone = true;
    bool dirty = false;
    bool textFieldFocus = false;  // the keyboard focus is in the text tool's entry field
    bool undoPossible = false;
    bool redoPossible = false;
    int undoAction = 0;  // action codes (command number - 1076)
    int redoAction = 0;
    std::string undoPrefix = "&Undo ";
    std::string redoPrefix = "&Redo ";
    std::array<std::string, kUndoActionNames> actionNames{};
    bool selectionExists = false;
    bool clipboardHasBitmap = false;
    bool pixelGrid = false;
    bool textureGrid = false;
    bool isWindowsXP = false;
    bool paletteShown = false;
    bool toolbarShown = false;
    bool statusBarShown = false;
    bool previewShown = false;
    bool modifiersShown = false;
    bool formatsLocked = false;
    bool iconWorkspace = true;  // New Image Format is for icons only
    bool colorBTransparent = false;
    int currentTool = 1077;  // 1076..1090; the shapes report their base 1082 or 1085
    int shapeVariant = 0;    // 0..5 when the tool is a shape
    // Whether this build carries the command out; others are greyed.
    std::function<bool(int command)> implemented;
};

struct MenuItemState {
    int command = 0;
    bool enabled = true;
    bool checked = false;
    bool relabel = false;  // `text` replaces the item's text
    std::string text;
    bool operator==(const MenuItemState&) const = default;
};

struct MenuUpdate {
    std::vector<MenuItemState> items;
    // Tools: the "Windows XP Effects" submenu at position 8.
    bool setXpEffects = false;
    bool xpEffectsEnabled = false;
};

// Popups by position: 0 File, 1 Edit, 2 View, 3 Tools, 4 Help.
MenuUpdate menuRules(int popupIndex, const MenuContext& context);

// "&Undo " + the action's name (when undo is possible) + "\tCtrl+Z".
std::string undoItemText(const MenuContext& context);
std::string redoItemText(const MenuContext& context);

// The tool item that carries the check mark: the current tool's, with the
// shapes marking their base shape (1082 rectangles, 1085 ellipses).
int checkedToolItem(int currentTool, int shapeVariant);

}  // namespace easelry
