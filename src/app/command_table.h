#pragma once
// The frame's command vocabulary: every command number that menus,
// accelerators and controls produce, what it belongs to, and the rules that
// decide whether it runs.
#include <cstdint>
#include <optional>
#include <string_view>

namespace easelry {

enum class CommandGroup : uint8_t {
    File,
    RecentFile,
    Edit,
    View,
    Tool,
    Transform,
    ColorB,
    Format,
    EditMode,
    Help,
    Control,  // wells, palette menu and opacity: handled where they are
};

// Where a command came from. An accelerator carries notification code 1 and
// no control; a menu carries 0 and no control; a control carries its window.
enum class CommandSource : uint8_t { Menu, Accelerator, Control };

CommandSource commandSourceOf(uint16_t notificationCode, bool hasControl);

struct CommandInfo {
    uint16_t number = 0;
    CommandGroup group = CommandGroup::Control;
    bool standaloneOnly = false;  // standalone mode only (New, Open, Save, the recent files)
    bool linkedOnly = false;      // needs the library program (Update Shelfkeeper)
    bool changesFormats = false;  // New/Remove Image Format: locked in mode "P"
};

// The command's entry, or nothing for a number the frame does not know.
std::optional<CommandInfo> findCommand(uint16_t number);

// What the dispatcher needs to know to decide whether a command runs.
struct CommandContext {
    bool standalone = true;
    bool hasPartner = false;     // linked mode with a live conversation
    bool formatsLocked = false;  // linked mode "P"
    int recentFileCount = 0;
    bool formatListHasSelection = true;  // the image-format list (1124)
    bool iconWorkspace = true;  // New Image Format adds formats to icons only
};

// False for commands that are to be ignored: a linked-mode command without
// a partner, New, Open, Save and the recent files in linked mode, New/Remove Image Format
// while the formats are locked, New Image Format on a cursor or GIF image,
// a recent file beyond the list, the format
// list's notification with no item selected, and unknown numbers.
bool commandApplies(uint16_t number, const CommandContext& context);

}  // namespace easelry
