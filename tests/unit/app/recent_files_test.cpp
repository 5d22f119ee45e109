// Tests of the recent-file list (src/app/recent_files.h).
#include "app/recent_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace easelry {
namespace {

// Checks how the recent-file list is read from a settings store, written back, changed and turned
// into menu text. Reading tests put raw text into an in-memory store and parse it with
// readRecentFiles; most others build a list through addRecentFile, so they also depend on adding
// being right. Menu effects are compared as plain values, with no real menu involved. Bytes 0x81
// to 0x9F count here as the first half of a two-byte character, whatever the machine's own code
// page is.
bool fakeLead(uint8_t b) { return b >= 0x81 && b <= 0x9F; }

// A null count leaves the count value unwritten, which differs from storing empty text. Entries
// are numbered from MRU1 and are not tied to the count, so a test can store more or fewer entries
// than the count promises.
void putMru(MemorySettingsStore& store, const char* count, const std::vector<std::string>& entries) {
    if (count) store.writeText(kMruSection, kMruCountValue, count);
    for (size_t i = 0; i < entries.size(); ++i)
        store.writeText(kMruSection, "MRU" + std::to_string(i + 1), entries[i]);
}

std::vector<std::string> paths(const RecentFiles& list) {
    std::vector<std::string> out;
    for (int p = 1; p <= list.count; ++p) out.push_back(list.at(p).path);
    return out;
}

// Adds from the back of the vector because the latest addition goes to the top: {"a", "b"} is
// added as b, then a, and reads back as a, b. The entries get type 1, and a fifth path would push
// the oldest one out.
RecentFiles listOf(const std::vector<std::string>& newestFirst) {
    RecentFiles list;
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) addRecentFile(list, *it, 1);
    return list;
}

TEST(RecentFilesTest, ReadsPathsAndTypesAndBuildsTheMenu) {
    MemorySettingsStore store;
    // The third path contains a comma itself, so the type has to be taken from after the last
    // comma, not the first.
    putMru(store, "3", {"C:\\a.ico,1", "C:\\b.cur", "C:\\c,d.cur,2"});
    RecentFiles list = readRecentFiles(store);
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(paths(list), (std::vector<std::string>{"C:\\a.ico", "C:\\b.cur", "C:\\c,d.cur"}));
    EXPECT_EQ(list.at(2).resourceType, 1);  // no comma: an icon
    EXPECT_EQ(list.at(3).resourceType, 2);
    RecentMenuBuild menu = recentMenuItems(list);
    EXPECT_TRUE(menu.separator);
    EXPECT_EQ(menu.items, (std::vector<RecentMenuItem>{
                              {1035, "&1 C:\\a.ico"}, {1036, "&2 C:\\b.cur"}, {1037, "&3 C:\\c,d.cur"}}));
}

TEST(RecentFilesTest, CountZeroOrMissingBuildsNothing) {
    for (const char* count : {static_cast<const char*>("0"), "", static_cast<const char*>(nullptr)}) {
        MemorySettingsStore store;
        putMru(store, count, {"C:\\a.ico,1"});
        RecentFiles list = readRecentFiles(store);
        EXPECT_EQ(list.count, 0);
        RecentMenuBuild menu = recentMenuItems(list);
        EXPECT_FALSE(menu.separator);
        EXPECT_TRUE(menu.items.empty());
    }
}

TEST(RecentFilesTest, HostileCountsAreReadAsTheirLeadingNumberWithinZeroToFour) {
    const std::pair<const char*, int> cases[] = {
        {"abc", 0}, {"-3", 0}, {"2x", 2}, {" 3", 3}, {"9999999", 4},
        {"99999999999999", 4},  // longer than the 8-byte buffer, still a big number
        {"+1", 1}};
    for (auto [text, expected] : cases) {
        MemorySettingsStore store;
        // Six entries are stored so that a result of 4 comes from the limit and not from running
        // out of entries.
        putMru(store, text, {"a,1", "b,1", "c,1", "d,1", "e,1", "f,1"});
        EXPECT_EQ(readRecentFiles(store).count, expected) << text;
    }
}

TEST(RecentFilesTest, HostileEntriesAreCutOrLeftOut) {
    struct Case { std::string stored; std::string path; int32_t type; };
    // The longest path kept is 259 bytes. With 300 p's the comma lies past the part that is read,
    // so the type falls back to 1, whereas 259 q's followed by ",2" still give type 2. A type
    // outside 1 and 2 also becomes 1.
    const Case cases[] = {
        {"C:\\x.ico,3", "C:\\x.ico", 1},
        {"C:\\x.ico,-2", "C:\\x.ico", 1},
        {"C:\\x.ico,", "C:\\x.ico", 1},
        {"C:\\x.ico,2junk", "C:\\x.ico", 2},
        {std::string(300, 'p'), std::string(259, 'p'), 1},
        {std::string(300, 'p') + ",2", std::string(259, 'p'), 1},  // the type is beyond what is read
        {std::string(259, 'q') + ",2", std::string(259, 'q'), 2},  // the longest entry written
        {std::string("ab\0cd,2", 7), "ab", 1},                     // ends at its terminator
    };
    for (const Case& c : cases) {
        MemorySettingsStore store;
        putMru(store, "1", {});
        store.write(kMruSection, "MRU1", c.stored.data(), c.stored.size());
        RecentFiles list = readRecentFiles(store);
        ASSERT_EQ(list.count, 1) << c.stored;
        EXPECT_EQ(list.at(1).path, c.path) << c.stored;
        EXPECT_EQ(list.at(1).resourceType, c.type) << c.stored;
    }
}

TEST(RecentFilesTest, ACutPathKeepsWholeCharacters) {
    // 258 single bytes plus a two-byte character make 260, so a cut at 259 falls between lead and
    // trail byte. With the lead test the half character is dropped and 258 bytes remain; without
    // it 0x81 counts as a character and stays.
    std::string stored = std::string(258, 'p') + "\x81" "x";
    MemorySettingsStore store;
    putMru(store, "1", {stored});
    EXPECT_EQ(readRecentFiles(store, fakeLead).at(1).path, std::string(258, 'p'));
    EXPECT_EQ(readRecentFiles(store, nullptr).at(1).path, std::string(258, 'p') + "\x81");
}

TEST(RecentFilesTest, MissingOrEmptyEntriesAreLeftOutAndTheRestCloseUp) {
    MemorySettingsStore store;
    putMru(store, "4", {"C:\\a.ico,1", ",2", "C:\\c.ico,1"});  // MRU4 missing
    RecentFiles list = readRecentFiles(store);
    EXPECT_EQ(paths(list), (std::vector<std::string>{"C:\\a.ico", "C:\\c.ico"}));
}

TEST(RecentFilesTest, WritingStoresTheCountAndEntriesAndDeletesTheRest) {
    MemorySettingsStore store;
    putMru(store, "4", {"old1,1", "old2,1", "old3,1", "old4,1"});
    RecentFiles list = listOf({"C:\\new.cur", "C:\\b.ico"});
    // order maps a display position, counted from 0, to a slot, so this changes the newest entry,
    // new.cur.
    list.slots[list.order[0]].resourceType = 2;
    writeRecentFiles(store, list);
    EXPECT_EQ(store.readText(kMruSection, kMruCountValue, 8), "2");
    EXPECT_EQ(store.readText(kMruSection, "MRU1", 300), "C:\\new.cur,2");
    EXPECT_EQ(store.readText(kMruSection, "MRU2", 300), "C:\\b.ico,1");
    EXPECT_FALSE(store.contains(kMruSection, "MRU3"));
    EXPECT_FALSE(store.contains(kMruSection, "MRU4"));

    RecentFiles back = readRecentFiles(store);
    EXPECT_EQ(paths(back), paths(list));
    EXPECT_EQ(back.at(1).resourceType, 2);
}

TEST(RecentFilesTest, AddingAKnownPathMovesItToTheTop) {
    RecentFiles list = listOf({"one", "two", "three"});
    RecentMenuChange change = addRecentFile(list, "three", 1);
    EXPECT_EQ(paths(list), (std::vector<std::string>{"three", "one", "two"}));
    EXPECT_EQ(change, RecentMenuChange{});  // the menu keeps its items
    // The comparison is exact.
    addRecentFile(list, "ONE", 1);
    EXPECT_EQ(paths(list), (std::vector<std::string>{"ONE", "three", "one", "two"}));
}

TEST(RecentFilesTest, AddingGrowsTheMenuUntilFourThenDropsTheOldest) {
    RecentFiles list;
    RecentMenuChange first = addRecentFile(list, "a", 1);
    // The values are, in order, whether to insert the separator, the item to insert, the item to
    // remove and whether to remove the separator, with 0 for no item. Later additions insert the
    // next number up to 1038; the fifth path replaces the oldest, so the number of items stays the
    // same.
    EXPECT_EQ(first, (RecentMenuChange{true, 1035, 0, false}));
    EXPECT_EQ(addRecentFile(list, "b", 2), (RecentMenuChange{false, 1036, 0, false}));
    addRecentFile(list, "c", 1);
    EXPECT_EQ(addRecentFile(list, "d", 1), (RecentMenuChange{false, 1038, 0, false}));
    EXPECT_EQ(addRecentFile(list, "e", 2), RecentMenuChange{});
    EXPECT_EQ(paths(list), (std::vector<std::string>{"e", "d", "c", "b"}));
    EXPECT_EQ(list.at(1).resourceType, 2);
    EXPECT_EQ(list.at(4).resourceType, 2);  // b's own type
}

TEST(RecentFilesTest, PathsThatDoNotFitASlotAreNotAdded) {
    RecentFiles list = listOf({"a"});
    EXPECT_EQ(addRecentFile(list, std::string(260, 'x'), 1), RecentMenuChange{});
    EXPECT_EQ(addRecentFile(list, "", 1), RecentMenuChange{});
    EXPECT_EQ(paths(list), std::vector<std::string>{"a"});
    addRecentFile(list, std::string(259, 'x'), 1);
    EXPECT_EQ(list.count, 2);
}

TEST(RecentFilesTest, RemovingClosesUpAndRemovesTheHighestItem) {
    RecentFiles list = listOf({"a", "b", "c"});
    // Removing b takes away item 1037, not 1036: c moves up into position 2, and the last item is
    // the one left over.
    EXPECT_EQ(removeRecentFile(list, "b"), (RecentMenuChange{false, 0, 1037, false}));
    EXPECT_EQ(paths(list), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(removeRecentFile(list, "zzz"), RecentMenuChange{});
    // The freed slot is reused without disturbing the others.
    addRecentFile(list, "d", 1);
    addRecentFile(list, "e", 1);
    EXPECT_EQ(paths(list), (std::vector<std::string>{"e", "d", "a", "c"}));
}

TEST(RecentFilesTest, RemovingTheOnlyEntryRemovesItsItemAndTheSeparator) {
    RecentFiles list = listOf({"C:\\only.ico"});
    EXPECT_EQ(removeRecentFile(list, "C:\\only.ico"), (RecentMenuChange{false, 0, 1035, true}));
    EXPECT_EQ(list.count, 0);
    // Adding again brings the separator back.
    EXPECT_TRUE(addRecentFile(list, "C:\\x.ico", 1).insertSeparator);
}

TEST(RecentFilesTest, LabelsShowPathsRelativeToTheCurrentFolder) {
    struct Case { const char* path; const char* folder; const char* label; };
    // A path under the current folder loses the folder, and one on another drive stays whole.
    // Folder names must match in full, so C:\work does not cut C:\workshop down to "shop". The
    // .ico ending is dropped in upper or lower case, .cur stays, and & is doubled because a menu
    // would otherwise underline the next letter.
    const Case cases[] = {
        {"C:\\work\\a\\b.ico", "C:\\work", "&1 a\\b"},
        {"C:\\work\\a\\b.cur", "C:\\work", "&1 a\\b.cur"},
        {"D:\\work\\a.ico", "C:\\work", "&1 D:\\work\\a"},
        {"C:\\other\\x.ICO", "C:\\work", "&1 \\other\\x"},
        {"C:\\workshop\\a.ico", "C:\\work", "&1 \\workshop\\a"},
        {"C:\\work\\a.ico", "C:\\workshop", "&1 work\\a"},
        {"C:\\a.ico", "C:\\", "&1 \\a"},
        {"C:\\R&D\\x.ico", "E:\\", "&1 C:\\R&&D\\x"},
        {"C", "C:\\", "&1 "},
        {"C:\\x\\y.ico", "", "&1 C:\\x\\y"},
    };
    for (const Case& c : cases) {
        RecentFiles list = listOf({c.path});
        EXPECT_EQ(labelRecentFiles(list, c.folder, false, fakeLead),
                  (std::vector<RecentMenuItem>{{1035, c.label}}))
            << c.path << " in " << c.folder;
    }
}

TEST(RecentFilesTest, LabelsCompareWholeCharactersInMultibyteText) {
    // The trail byte of "\x81\\" looks like a backslash.
    RecentFiles list = listOf({"C:\\d\x81\\f.ico"});
    // Path and folder share the lead byte 0x81 but not the trail byte, so they part at the start
    // of that character. The literal is split because A is a hex digit and would otherwise join
    // the \x81 escape.
    EXPECT_EQ(labelRecentFiles(list, "C:\\d\x81" "A", true, fakeLead)[0].label, "&1 \\d\x81\\f");
    EXPECT_EQ(labelRecentFiles(list, "C:\\d\x81" "A", false, fakeLead)[0].label, "&1 d\x81\\f");
}

TEST(RecentFilesTest, LabelsFollowTheDisplayOrder) {
    RecentFiles list = listOf({"C:\\w\\b.ico", "C:\\w\\a.ico"});
    addRecentFile(list, "C:\\w\\a.ico", 1);
    EXPECT_EQ(labelRecentFiles(list, "C:\\w", false, nullptr),
              (std::vector<RecentMenuItem>{{1035, "&1 a"}, {1036, "&2 b"}}));
}

}  // namespace
}  // namespace easelry
