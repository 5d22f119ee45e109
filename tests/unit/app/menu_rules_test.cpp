// Tests of the menu rules (src/app/menu_rules.h).
#include "app/menu_rules.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/command_table.h"

namespace easelry {
namespace {

// Checks how menu items are enabled, checked and labelled, and which commands are carried out in a
// given situation. The menu tests take a MenuContext from context(), change a few fields, and pass
// it with a menu's index to menuRules; this helper then picks one item's state from the returned
// list by command number. It returns null when the list has no entry for the command, and the
// pointer is good only as long as the MenuUpdate it came from. The command table tests need no
// menu and ask commandSourceOf, commandApplies and findCommand directly.
const MenuItemState* find(const MenuUpdate& u, int command) {
    auto it = std::find_if(u.items.begin(), u.items.end(), [&](const MenuItemState& s) { return s.command == command; });
    return it == u.items.end() ? nullptr : &*it;
}

MenuContext context() {
    MenuContext c;
    // Each code gets its own text, so a name looked up under the wrong code would show in the
    // label.
    for (int i = 0; i < kUndoActionNames; ++i) c.actionNames[size_t(i)] = "A" + std::to_string(i);
    c.actionNames[1] = "Pencil";
    c.actionNames[4] = "Flood";
    return c;
}

TEST(MenuRules, UndoAndRedoTexts) {
    MenuContext c = context();
    // Nothing to undo: the prefix keeps its space and the tab follows directly.
    EXPECT_EQ(undoItemText(c), "&Undo \tCtrl+Z");
    EXPECT_EQ(redoItemText(c), "&Redo \tCtrl+Y");
    c.undoPossible = true;
    c.undoAction = 1;
    c.redoPossible = true;
    c.redoAction = 4;
    EXPECT_EQ(undoItemText(c), "&Undo Pencil\tCtrl+Z");
    EXPECT_EQ(redoItemText(c), "&Redo Flood\tCtrl+Y");
    c.undoAction = 13;  // no name for this code
    // context() named this code "A13", so the name is emptied to reach the case of a valid code
    // without a name.
    c.actionNames[13].clear();
    EXPECT_EQ(undoItemText(c), "&Undo \tCtrl+Z");
    c.undoAction = 99;  // out of range: no name, no crash
    EXPECT_EQ(undoItemText(c), "&Undo \tCtrl+Z");
}

TEST(MenuRules, EditItemsFollowUndoSelectionAndClipboard) {
    MenuContext c = context();
    MenuUpdate u = menuRules(1, c);
    EXPECT_FALSE(find(u, 1041)->enabled);
    // The label is renewed even while the item is greyed, because the name of an earlier action
    // must go from it.
    EXPECT_TRUE(find(u, 1041)->relabel);
    EXPECT_FALSE(find(u, 1043)->enabled);
    EXPECT_FALSE(find(u, 1047)->enabled);
    EXPECT_FALSE(find(u, 1045)->enabled);
    EXPECT_FALSE(find(u, 1046)->enabled);
    c.undoPossible = c.selectionExists = c.clipboardHasBitmap = true;
    u = menuRules(1, c);
    for (int command : {1041, 1043, 1047, 1045, 1046}) EXPECT_TRUE(find(u, command)->enabled) << command;
    // The three flags just set do not enable 1042; redoPossible was not touched.
    EXPECT_FALSE(find(u, 1042)->enabled);

    // With the focus in the text field only Cut, Clear, Paste and Undo are touched.
    MenuContext t = context();
    t.textFieldFocus = true;
    u = menuRules(1, t);
    ASSERT_EQ(u.items.size(), 4u);
    for (const MenuItemState& s : u.items) {
        // This context has no undo, selection or bitmap, yet the items are enabled: the graphic
        // state does not count while the text field has the focus, and the Undo label is left
        // alone.
        EXPECT_TRUE(s.enabled);
        EXPECT_FALSE(s.relabel);
    }
}

TEST(MenuRules, FileSaveFollowsTheChangedFlagInEitherMode) {
    MenuContext c = context();
    // The temporary update lives to the end of the statement, so the pointer can be used here;
    // checks that need it over several lines keep the update in u.
    EXPECT_FALSE(find(menuRules(0, c), 1023)->enabled);
    c.dirty = true;
    EXPECT_TRUE(find(menuRules(0, c), 1023)->enabled);
    c.standalone = false;
    MenuUpdate u = menuRules(0, c);
    // Outside standalone mode 1023 is not greyed but absent from the list, and 1029 and 1030
    // follow the changed flag instead.
    EXPECT_EQ(find(u, 1023), nullptr);
    EXPECT_TRUE(find(u, 1029)->enabled);
    EXPECT_TRUE(find(u, 1030)->enabled);
    c.dirty = false;
    u = menuRules(0, c);
    EXPECT_FALSE(find(u, 1029)->enabled);
    EXPECT_FALSE(find(u, 1030)->enabled);
}

TEST(MenuRules, ViewChecksAndTheTextureGridOnlyForWindowsXp) {
    MenuContext c = context();
    c.pixelGrid = true;
    // Set from the start, so that the change of isWindowsXP below is the sole reason 1063 becomes
    // enabled and checked.
    c.textureGrid = true;
    c.previewShown = true;
    MenuUpdate u = menuRules(2, c);
    EXPECT_TRUE(find(u, 1062)->checked);
    EXPECT_FALSE(find(u, 1063)->checked);
    EXPECT_FALSE(find(u, 1063)->enabled);
    EXPECT_TRUE(find(u, 1067)->checked);
    EXPECT_FALSE(find(u, 1064)->checked);
    c.isWindowsXP = true;
    u = menuRules(2, c);
    EXPECT_TRUE(find(u, 1063)->checked);
    EXPECT_TRUE(find(u, 1063)->enabled);
}

TEST(MenuRules, ToolsCheckExactlyTheCurrentTool) {
    // The variant splits one tool over two items: 1082 with variants 0 and 2 checks 1082, with 3
    // and 5 it checks 1085. The other tools check the item of their own number.
    struct Case {
        int tool, variant, checked;
    } cases[] = {{1090, 0, 1090}, {1077, 0, 1077}, {1082, 0, 1082}, {1082, 2, 1082},
                 {1082, 3, 1085}, {1082, 5, 1085}, {1076, 0, 1076}};
    for (const Case& k : cases) {
        MenuContext c = context();
        c.currentTool = k.tool;
        c.shapeVariant = k.variant;
        MenuUpdate u = menuRules(3, c);
        // All 15 commands from 1076 to 1090 must be in the list, since find's result is used
        // without a null test; the count then shows that no second item is checked.
        int checks = 0;
        for (int command = 1076; command <= 1090; ++command)
            if (find(u, command)->checked) {
                ++checks;
                EXPECT_EQ(command, k.checked);
            }
        EXPECT_EQ(checks, 1) << k.tool;
    }
}

TEST(MenuRules, ToolsLockedFormatsColorBModeAndXpEffects) {
    MenuContext c = context();
    MenuUpdate u = menuRules(3, c);
    EXPECT_TRUE(find(u, 1120)->enabled);
    EXPECT_TRUE(find(u, 1072)->checked);
    EXPECT_FALSE(find(u, 1071)->checked);
    EXPECT_TRUE(u.setXpEffects);
    EXPECT_FALSE(u.xpEffectsEnabled);
    // This turns off 1120 alone, while the formats lock further down turns off 1121 as well.
    c.iconWorkspace = false;  // a cursor or a GIF image
    EXPECT_FALSE(find(menuRules(3, c), 1120)->enabled);
    EXPECT_TRUE(find(menuRules(3, c), 1121)->enabled);
    // Set back so that the lock is the only reason left for 1120 to be greyed.
    c.iconWorkspace = true;
    c.formatsLocked = true;
    c.colorBTransparent = true;
    c.isWindowsXP = true;
    u = menuRules(3, c);
    EXPECT_FALSE(find(u, 1120)->enabled);
    EXPECT_FALSE(find(u, 1121)->enabled);
    EXPECT_TRUE(find(u, 1071)->checked);
    EXPECT_TRUE(u.xpEffectsEnabled);
}

TEST(MenuRules, CommandsNotCarriedOutYetAreGreyed) {
    MenuContext c = context();
    // With the changed flag set 1023 would be enabled, so the greying comes from the implemented
    // function. The earlier tests leave that function unset and still get enabled items.
    c.dirty = true;
    c.implemented = [](int command) { return command != 1023; };
    EXPECT_FALSE(find(menuRules(0, c), 1023)->enabled);
    EXPECT_TRUE(find(menuRules(0, c), 1022)->enabled);
}

TEST(CommandTable, SourcesAreToldApart) {
    // The first argument is the notification code, 0 for a menu and 1 for an accelerator; it
    // decides only when the second says that no control sent the command.
    EXPECT_EQ(commandSourceOf(0, false), CommandSource::Menu);
    EXPECT_EQ(commandSourceOf(1, false), CommandSource::Accelerator);
    // A control's notification code 1 is not an accelerator.
    EXPECT_EQ(commandSourceOf(1, true), CommandSource::Control);
    EXPECT_EQ(commandSourceOf(0, true), CommandSource::Control);
}

// The contexts are filled by position: standalone, partner present, mode "P", recent file count,
// item selected, and a last flag that two rows set to false for a cursor or GIF image. Recent
// files start at 1035, so 1036 needs a count of at least 2 and 1038 a count of 4.
TEST(CommandTable, IgnoredCommands) {
    struct Case {
        uint16_t command;
        CommandContext context;
        bool applies;
    } cases[] = {
        {1029, {true, false, false, 0, true}, false},   // Update without the library program
        {1030, {false, false, false, 0, true}, false},  // linked, partner gone
        {1029, {false, true, false, 0, true}, true},
        {1035, {true, false, false, 0, true}, false},   // no recent files
        {1036, {true, false, false, 1, true}, false},   // beyond the count
        {1036, {true, false, false, 2, true}, true},
        {1038, {true, false, false, 4, true}, true},
        {1120, {false, true, true, 0, true}, false},    // mode "P"
        {1121, {false, true, true, 0, true}, false},
        {1134, {false, true, true, 0, true}, false},
        {1120, {false, true, false, 0, true}, true},
        {1120, {true, false, false, 0, true, false}, false},  // a cursor or GIF image
        {1121, {true, false, false, 0, true, false}, true},
        {1124, {true, false, false, 0, false}, false},  // no item selected
        {1124, {true, false, false, 0, true}, true},
        {1000, {true, false, false, 0, true}, false},   // unknown
        {1105, {false, false, false, 0, true}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(commandApplies(c.command, c.context), c.applies) << c.command;
}

TEST(CommandTable, EveryMenuCommandIsKnown) {
    // findCommand gets no context, so this covers only whether a number is in the table, not
    // whether the command applies.
    for (int command : {1021, 1024, 1027, 1028, 1031, 1041, 1049, 1062, 1063, 1064, 1065, 1066, 1067, 1068,
                        1071, 1072, 1076, 1088, 1089, 1090, 1091, 1097, 1098, 1101, 1105, 1106, 1120, 1121,
                        2000, 2004, 1113, 1140, 1141, 1050, 1051, 1054, 1060, 1099, 1115, 1122, 1123})
        EXPECT_TRUE(findCommand(static_cast<uint16_t>(command)).has_value()) << command;
}

TEST(CommandTable, LinkedModeKeepsTheFilesTheLibraryProgramsAndUpdateNeedsThePartner) {
    CommandContext linked;
    linked.standalone = false;
    linked.hasPartner = true;
    // With four recent files present, 1035 is refused for the linked mode and not for an empty
    // list.
    linked.recentFileCount = 4;
    for (uint16_t command : {1021, 1022, 1023, 1027, 1028, 1035})
        EXPECT_FALSE(commandApplies(command, linked)) << command;
    for (uint16_t command : {1024, 1029, 1030, 1031}) EXPECT_TRUE(commandApplies(command, linked)) << command;
    // Only the partner changes here, which ties the refusal of 1029 to it.
    linked.hasPartner = false;
    EXPECT_FALSE(commandApplies(1029, linked));
    CommandContext standalone;
    standalone.standalone = true;
    for (uint16_t command : {1021, 1022, 1023, 1024}) EXPECT_TRUE(commandApplies(command, standalone)) << command;
    EXPECT_FALSE(commandApplies(1030, standalone));
}

}  // namespace
}  // namespace easelry
