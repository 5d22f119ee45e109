#pragma once
// The recent-file list of the File menu (standalone mode): four slots, an
// order list that gives the display positions, and a count. The shell keeps
// the menu in step by applying the changes these functions hand back.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings_store.h"
#include "app/text_walk.h"

namespace easelry {

inline constexpr char kMruSection[] = "MRU List";
inline constexpr char kMruCountValue[] = "MRUCount";

constexpr int kRecentFileSlots = 4;
constexpr size_t kRecentPathBytes = 259;  // a 260-byte buffer with its terminator
constexpr int kRecentFileCommandBase = 1034;  // position p has command 1034 + p

struct RecentFileSlot {
    std::string path;
    int32_t resourceType = 1;  // 1 icon, 2 cursor
};

struct RecentFiles {
    std::array<RecentFileSlot, kRecentFileSlots> slots;
    std::array<int, kRecentFileSlots> order{0, 1, 2, 3};  // slot of position 1, 2, ...
    int count = 0;

    const RecentFileSlot& at(int position) const { return slots[order[position - 1]]; }
};

// Menu work for the File popup. Items go before the popup's final separator.
struct RecentMenuChange {
    bool insertSeparator = false;  // insert the separator in front of the recent files
    int insertCommand = 0;         // insert an item with this command (0: none); its text
                                   // is set when the popup next opens
    int removeCommand = 0;         // remove the item with this command (0: none)
    bool removeSeparator = false;  // remove the separator in front of the recent files
    bool operator==(const RecentMenuChange&) const = default;
};

struct RecentMenuItem {
    int command = 0;
    std::string label;
    bool operator==(const RecentMenuItem&) const = default;
};

// Reads the list. Stored values are outside input: the count is cut to 0..4,
// each path to 259 bytes (whole characters), a type other than 1 or 2 reads
// as 1, and an entry with an empty path is left out.
RecentFiles readRecentFiles(SettingsStore& store, LeadBytePredicate isLeadByte = nullptr);

// The menu as it is first built: the separator when there are entries, and
// one item "&p path" per position.
struct RecentMenuBuild {
    bool separator = false;
    std::vector<RecentMenuItem> items;
};
RecentMenuBuild recentMenuItems(const RecentFiles& list);

void writeRecentFiles(SettingsStore& store, const RecentFiles& list);

// Puts `path` at position 1: an equal path (compared exactly) moves up; a new
// one takes the slot of the last position, the oldest when the list is full.
// A path that is empty or longer than a slot holds is not added.
RecentMenuChange addRecentFile(RecentFiles& list, std::string_view path, int32_t resourceType);

// Takes an equal path out of the list; the entries after it move up.
RecentMenuChange removeRecentFile(RecentFiles& list, std::string_view path);

// The labels "&p shown-path" for the positions in use, each path shown
// relative to the current folder where it lies below it, and without a
// final ".ico". Ampersands of the path are doubled so that they show.
// `isLeadByte` is the lead-byte test when the language is multibyte, else null.
std::vector<RecentMenuItem> labelRecentFiles(const RecentFiles& list, std::string_view currentFolder,
                                             LeadBytePredicate isLeadByte);
inline std::vector<RecentMenuItem> labelRecentFiles(const RecentFiles& list, std::string_view currentFolder,
                                                    bool multiByte, LeadBytePredicate isLeadByte) {
    return labelRecentFiles(list, currentFolder, walkRule(multiByte, isLeadByte));
}

}  // namespace easelry
