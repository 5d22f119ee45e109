// The recent-file list of the File menu: reading, writing, adding and the menu labels (app/, portable).
#include "app/recent_files.h"

#include <algorithm>

namespace easelry {

namespace {

constexpr size_t kMruCountBytes = 8;
// Room for a full slot path, the comma and the type, so that every entry the
// program writes reads back whole.
constexpr size_t kMruValueBytes = kRecentPathBytes + 1 + 16;

// The leading decimal number of a text, as the C library reads one (spaces,
// an optional sign, digits), saturated to the int32 range. 0 when there is
// none.
int64_t leadingNumber(std::string_view text) {
    // The range from tab to carriage return covers the control characters that the C library
    // counts as white space.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    // Capping after each digit keeps the value at or below INT32_MAX, so the next multiplication
    // by ten cannot overflow 64 bits however long the text is.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), INT32_MAX);
    return negative ? -value : value;
}

std::string mruName(int position) { return "MRU" + std::to_string(position); }

// Positions count from 1, which leaves 0 free to mean "not found". The comparison is exact, so
// paths that differ in case are separate entries.
int findPosition(const RecentFiles& list, std::string_view path) {
    for (int p = 1; p <= list.count; ++p)
        if (list.at(p).path == path) return p;
    return 0;
}

// "R&D.ico" becomes "R&&D.ico"; a single ampersand in a menu text would underline the next
// character instead of showing.
std::string doubledAmpersands(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

// The leading ampersand stays single so that the position digit becomes the item's access key.
std::string label(int position, std::string_view shown) {
    return "&" + std::to_string(position) + " " + doubledAmpersands(shown);
}

// The part of `path` to show when the current folder is `folder`.
std::string_view shownPath(std::string_view path, std::string_view folder, LeadBytePredicate lead) {
    if (path.empty() || folder.empty() || path[0] != folder[0]) return path;
    size_t i = 0;
    // The walk goes by whole characters, so the common part cannot end between the two bytes of a
    // double-byte character.
    while (i < path.size() && i < folder.size()) {
        size_t n = charLength(path, i, lead);
        if (charLength(folder, i, lead) != n || path.compare(i, n, folder, i, n) != 0) break;
        i += n;
    }
    // A match must end at a real backslash, not at a trail byte with the same value. For the
    // folder "C:\Art", the path "C:\Arts\cat.ico" parts at "s" and is shown as "\Arts\cat.ico".
    bool partsAtBackslash = i < path.size() && charLength(path, i, lead) == 1 && path[i] == '\\';
    if (!partsAtBackslash) {
        // Without the drive letter and colon.
        size_t from = nextChar(path, nextChar(path, 0, lead), lead);
        return path.substr(from);
    }
    // The whole folder matched, so the path lies below it: "C:\Art\cat.ico" in "C:\Art" shows as
    // "cat.ico".
    if (i >= folder.size()) return path.substr(i + 1);
    size_t cut = findLastBackslash(path.substr(0, i), lead);
    if (cut == std::string_view::npos) return path;
    return path.substr(cut + 1);
}

}  // namespace

RecentFiles readRecentFiles(SettingsStore& store, LeadBytePredicate isLeadByte) {
    RecentFiles list;
    std::string countText = store.readText(kMruSection, kMruCountValue, kMruCountBytes);
    // Text without a number counts as 0 and gives an empty list; the upper limit keeps the loop
    // within the slots.
    int64_t count = std::clamp<int64_t>(leadingNumber(countText), 0, kRecentFileSlots);
    for (int p = 1; p <= count; ++p) {
        std::string text = store.readText(kMruSection, mruName(p), kMruValueBytes);
        std::string_view path = text;
        int64_t type = 1;
        // The last comma is the divider because a path may contain commas itself: "C:\a,b.ico,2"
        // gives the path "C:\a,b.ico" and type 2.
        size_t comma = path.rfind(',');
        if (comma != std::string_view::npos) {
            type = leadingNumber(path.substr(comma + 1));
            path = path.substr(0, comma);
        }
        path = cutAtBytes(path, kRecentPathBytes, isLeadByte);
        if (path.empty()) continue;
        // The list has its own count, so entries after a skipped one close up: if MRU1 is empty,
        // MRU2 lands at position 1. The order is still 0, 1, 2, 3 here, so slots fill in turn.
        RecentFileSlot& slot = list.slots[list.order[list.count++]];
        slot.path = std::string(path);
        slot.resourceType = (type == 1 || type == 2) ? static_cast<int32_t>(type) : 1;
    }
    return list;
}

RecentMenuBuild recentMenuItems(const RecentFiles& list) {
    RecentMenuBuild build;
    build.separator = list.count > 0;
    for (int p = 1; p <= list.count; ++p)
        build.items.push_back({kRecentFileCommandBase + p, label(p, list.at(p).path)});
    return build;
}

void writeRecentFiles(SettingsStore& store, const RecentFiles& list) {
    store.writeText(kMruSection, kMruCountValue, std::to_string(list.count));
    // Runs over all the slots, not just those in use, so that values left by a longer list are
    // removed. Names follow positions, so the internal slot order is not stored.
    for (int p = 1; p <= kRecentFileSlots; ++p) {
        if (p <= list.count) {
            const RecentFileSlot& slot = list.at(p);
            store.writeText(kMruSection, mruName(p), slot.path + "," + std::to_string(slot.resourceType));
        } else {
            store.remove(kMruSection, mruName(p));
        }
    }
}

RecentMenuChange addRecentFile(RecentFiles& list, std::string_view path, int32_t resourceType) {
    RecentMenuChange change;
    // The limit equals the one used when reading, so an added path is not cut when it is read
    // back.
    if (path.empty() || path.size() > kRecentPathBytes) return change;
    int p = findPosition(list, path);
    if (p == 0) {
        if (list.count < kRecentFileSlots) {
            ++list.count;
            change.insertSeparator = list.count == 1;
            // Commands belong to positions, not files, so the menu grows at its end even though
            // the new file goes to the front.
            change.insertCommand = kRecentFileCommandBase + list.count;
        }
        // After growth this is the unused slot just past the old entries; in a full list it is the
        // oldest entry, which is overwritten.
        p = list.count;
        RecentFileSlot& slot = list.slots[list.order[p - 1]];
        slot.path = std::string(path);
        slot.resourceType = resourceType;
    }
    // Brings position p to the front and moves those before it down by one: with p = 3, the order
    // {0, 1, 2, 3} becomes {2, 0, 1, 3}. Slots keep their contents.
    std::rotate(list.order.begin(), list.order.begin() + (p - 1), list.order.begin() + p);
    return change;
}

RecentMenuChange removeRecentFile(RecentFiles& list, std::string_view path) {
    RecentMenuChange change;
    int p = findPosition(list, path);
    if (p == 0) return change;
    // The slot must be emptied before the rotation, while order[p - 1] still refers to it.
    list.slots[list.order[p - 1]] = RecentFileSlot{};
    // The freed slot moves behind the used ones, where addRecentFile finds it again. With four
    // entries and p = 2, {0, 1, 2, 3} becomes {0, 2, 3, 1}.
    std::rotate(list.order.begin() + (p - 1), list.order.begin() + p, list.order.begin() + list.count);
    --list.count;
    // The last item goes, whichever file was removed: from three entries the count drops to 2 and
    // the command is 1037. The remaining items need new labels, since their files have moved up.
    change.removeCommand = kRecentFileCommandBase + 1 + list.count;
    change.removeSeparator = list.count == 0;
    return change;
}

std::vector<RecentMenuItem> labelRecentFiles(const RecentFiles& list, std::string_view currentFolder,
                                             LeadBytePredicate lead) {
    std::vector<RecentMenuItem> items;
    for (int p = 1; p <= list.count; ++p) {
        std::string text = label(p, shownPath(list.at(p).path, currentFolder, lead));
        // The suffix is cut from the finished label, which is a copy, so the stored path keeps its
        // ".ico".
        stripIcoSuffix(text, lead);
        items.push_back({kRecentFileCommandBase + p, std::move(text)});
    }
    return items;
}

}  // namespace easelry
