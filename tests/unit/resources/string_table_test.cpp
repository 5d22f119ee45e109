// The built-in string table generated from src/resources/strings.txt.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "string_table.h"

namespace {

using easelry::builtinString;

std::vector<std::string> splitBar(const std::string& s) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t bar = s.find('|', start);
        parts.push_back(s.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) return parts;
        start = bar + 1;
    }
}

TEST(StringTable, HoldsKeyTextsByteForByte) {
    const struct {
        int id;
        const char* text;
    } cases[] = {
        {30, "Out of global memory.  Cannot complete this function."},
        {1322, "Initiating Shelfkeeper is not responding to open DDE link."},
        {1320, "Ikonel was designed for use with Windows 95 or Windows NT 4.0."},
        {24, "%s has been changed.  Save file before closing?"},
        {1323, "untitled"},
        {1317, "&Undo "},
        {1318, "&Redo "},
        {1500, "Edit"},
        {42, "The file \"%s\" is not a valid ICO file!"},
        {32, "Captured area is too small: %d pixels tall, and %d wide.\r\n\r\nArea must be at least 10 x 10 pixels."},
        {1333, "An error occurred while attempting to access the color palette file,\n\"default.pal\"."},
        {2131, " (RGB = "},
        {2142, " bytes"},
        {910, "Remove "},
    };
    for (const auto& c : cases) {
        const char* s = builtinString(c.id);
        ASSERT_NE(s, nullptr) << c.id;
        EXPECT_STREQ(s, c.text) << c.id;
    }
}

TEST(StringTable, AbsentNumbersGiveNull) {
    for (const int id : {1513, 1514, 21, 1599, 1603, 65534, -1, 65536, 100000, -2147483647 - 1})
        EXPECT_EQ(builtinString(id), nullptr) << id;
    EXPECT_NE(builtinString(1020), nullptr);  // present but empty: a popup's help
    EXPECT_STREQ(builtinString(1020), "");
}

TEST(StringTable, LookupFindsEveryEntryOfTheSortedList) {
    size_t count = 0;
    const easelry::BuiltinString* all = easelry::builtinStrings(&count);
    ASSERT_GT(count, 300u);
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) {
            EXPECT_LT(all[i - 1].id, all[i].id) << "at " << i;
        }
        EXPECT_EQ(builtinString(all[i].id), all[i].text) << all[i].id;
        EXPECT_GE(all[i].id, 0);
        EXPECT_LE(all[i].id, 65535);
    }
    EXPECT_EQ(all[0].id, 20);
    EXPECT_EQ(all[count - 1].id, 61744);
}

// The shell copies these strings into buffers of fixed size (terminator
// included); a longer text would be cut.
TEST(StringTable, TextsFitTheBuffersTheyAreLoadedInto) {
    const struct {
        int first, last;
        size_t size;
    } buffers[] = {
        {1281, 1282, 8},   {1317, 1318, 32},  {1324, 1324, 40},  {1325, 1325, 24},  {2116, 2118, 32},
        {2120, 2120, 48},  {2240, 2240, 256}, {2140, 2140, 32},  {2244, 2244, 48},  {2048, 2048, 32},
        {2123, 2125, 32},  {2049, 2051, 32},  {2134, 2135, 32},  {2241, 2241, 48},  {2242, 2243, 192},
        {2142, 2142, 16},  {2143, 2147, 80},  {1500, 1522, 19},
    };
    for (const auto& b : buffers) {
        for (int id = b.first; id <= b.last; ++id) {
            const char* s = builtinString(id);
            if (id == 1513 || id == 1514) {  // the two undo codes without a name
                EXPECT_EQ(s, nullptr);
                continue;
            }
            ASSERT_NE(s, nullptr) << id;
            EXPECT_LT(std::strlen(s), b.size) << id << " \"" << s << "\"";
        }
    }
}

// A filter's pairs are the dialog's file types in order; the program reads
// the chosen index as its file type (1 ICO ... 6 PNG).
TEST(StringTable, FilterListsPairEveryDescriptionWithItsPatterns) {
    const struct {
        int id;
        std::vector<std::string> patterns;
    } filters[] = {
        {2240, {"*.bmp;*.psd;*.jpg;*.png", "*.bmp", "*.psd", "*.jpg", "*.png"}},
        {2241, {"*.pal"}},
        {2242, {"*.ico", "*.cur", "*.gif"}},
        {2243, {"*.ico", "*.cur", "*.gif", "*.gif", "*.psd", "*.png"}},
        {2244, {"*.psd"}},
    };
    for (const auto& f : filters) {
        const char* s = builtinString(f.id);
        ASSERT_NE(s, nullptr) << f.id;
        const std::vector<std::string> parts = splitBar(s);
        ASSERT_EQ(parts.size(), 2 * f.patterns.size()) << f.id << ": " << s;
        for (size_t k = 0; k < f.patterns.size(); ++k) {
            EXPECT_FALSE(parts[2 * k].empty()) << f.id << " pair " << k;
            EXPECT_EQ(parts[2 * k + 1], f.patterns[k]) << f.id << " pair " << k;
        }
    }
    EXPECT_EQ(splitBar(builtinString(2241))[0], "Palette");
    EXPECT_EQ(splitBar(builtinString(2243))[6], "GIF (interlaced)");
}

// Items the shell adds to the File and Help menus at run time, and the
// strings the palette window's menu shares with the File menu.
TEST(StringTable, HoldsTheItemsAddedToTheMenusAtRunTime) {
    for (int command = 1021; command <= 1031; ++command) {
        const char* s = builtinString(command + 285);
        ASSERT_NE(s, nullptr) << command;
        EXPECT_NE(std::strchr(s, '&'), nullptr) << command << " has no access key: " << s;
    }
    // The palette menu shows 1307 up to its tab.
    const std::string open = builtinString(1307);
    EXPECT_EQ(open.substr(0, open.find('\t')), "&Open...");
    EXPECT_STREQ(builtinString(1309), "Save &As...");
    EXPECT_STREQ(builtinString(1316), "E&xit\tAlt+F4");
    for (const int command : {1102, 1103, 1104, 1106}) EXPECT_NE(builtinString(command + 562), nullptr) << command;
    EXPECT_STREQ(builtinString(1666), "Icons &Online...");
    ASSERT_NE(builtinString(IDS_LANGUAGE_BUILTIN), nullptr);
}

}  // namespace
