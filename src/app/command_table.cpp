// The frame's command vocabulary and whether a command applies in the present mode (app/, portable).
#include "app/command_table.h"


namespace easelry {

namespace {

using G = CommandGroup;

// One inclusive range of numbers sharing a group and rules; a command whose rules differ from its
// neighbours' needs a row of its own.
struct Row {
    uint16_t first, last;
    G group;
    bool standaloneOnly, linkedOnly, changesFormats;
};

// Sorted by number; ranges are inclusive.
constexpr Row kRows[] = {
    // New, Open and Save, and the commands of the standalone File menu,
    // never run in linked mode: the icon is the library program's.
    {1021, 1023, G::File, true, false, false},
    {1024, 1026, G::File, false, false, false},
    {1027, 1028, G::File, true, false, false},
    {1029, 1030, G::File, false, true, false},
    {1031, 1031, G::File, false, false, false},
    {1035, 1038, G::RecentFile, true, false, false},
    {1041, 1051, G::Edit, false, false, false},
    {1054, 1054, G::Edit, false, false, false},
    {1060, 1060, G::View, false, false, false},
    {1062, 1068, G::View, false, false, false},
    {1071, 1072, G::ColorB, false, false, false},
    {1073, 1075, G::View, false, false, false},
    {1076, 1090, G::Tool, false, false, false},
    {1091, 1097, G::Transform, false, false, false},
    {1098, 1098, G::Format, false, false, false},
    {1099, 1099, G::View, false, false, false},
    {1101, 1106, G::Help, false, false, false},
    {1111, 1112, G::Control, false, false, false},
    {1113, 1113, G::EditMode, false, false, false},
    {1115, 1115, G::View, false, false, false},
    {1116, 1116, G::Control, false, false, false},
    {1118, 1118, G::Control, false, false, false},
    {1120, 1121, G::Format, false, false, true},
    {1122, 1124, G::Format, false, false, false},
    {1134, 1135, G::Format, false, false, true},
    {1140, 1141, G::EditMode, false, false, false},
    {2000, 2004, G::EditMode, false, false, false},
};

}  // namespace

// The control test comes first, so a control that sends code 1 is still a Control and not an
// Accelerator.
CommandSource commandSourceOf(uint16_t notificationCode, bool hasControl) {
    if (hasControl) return CommandSource::Control;
    return notificationCode == 1 ? CommandSource::Accelerator : CommandSource::Menu;
}

// Scans the ranges in order and copies the first match. Numbers in a gap give nothing: 1032 lies
// past 1031 and before 1035, so no row takes it.
std::optional<CommandInfo> findCommand(uint16_t number) {
    for (const Row& r : kRows) {
        if (number < r.first || number > r.last) continue;
        CommandInfo info;
        info.number = number;
        info.group = r.group;
        info.standaloneOnly = r.standaloneOnly;
        info.linkedOnly = r.linkedOnly;
        info.changesFormats = r.changesFormats;
        return info;
    }
    return std::nullopt;
}

// Each test can only refuse, so a command runs when none of them objects. The lookup has to come
// first because the later tests read its result.
bool commandApplies(uint16_t number, const CommandContext& c) {
    std::optional<CommandInfo> info = findCommand(number);
    if (!info) return false;
    // Being linked is not enough: the partner must be present as well.
    if (info->linkedOnly && (c.standalone || !c.hasPartner)) return false;
    if (info->standaloneOnly && !c.standalone) return false;
    if (info->changesFormats && c.formatsLocked) return false;
    // Numbers 1035 to 1038 stand for list positions 1 to 4. With two recent files, 1036 gives 2
    // and passes, while 1037 gives 3 and is refused.
    if (info->group == CommandGroup::RecentFile && number - 1034 > c.recentFileCount) return false;
    if (number == 1124 && !c.formatListHasSelection) return false;
    // 1120 also carries changesFormats, so it needs both unlocked formats and an icon workspace;
    // 1121 needs only the former.
    if (number == 1120 && !c.iconWorkspace) return false;
    return true;
}

}  // namespace easelry
