// Tests of walking over 8-bit text (src/app/text_walk.h).
#include "app/text_walk.h"

#include <gtest/gtest.h>

namespace easelry {
namespace {

// A stand-in for a double-byte code page: 0x81..0x9F lead a two-byte character.
bool fakeLead(uint8_t b) { return b >= 0x81 && b <= 0x9F; }

TEST(TextWalkTest, LastBackslashSkipsTrailBytes) {
    // "\x81\\" is one character whose trail byte looks like a backslash.
    std::string_view text = "C:\\dir\\\x81\\x";
    EXPECT_EQ(findLastBackslash(text, fakeLead), 6u);
    EXPECT_EQ(findLastBackslash(text, nullptr), 8u);
    EXPECT_EQ(findLastBackslash("name", fakeLead), std::string_view::npos);
}

TEST(TextWalkTest, CutNeverSplitsACharacter) {
    std::string_view text = "ab\x81xcd";
    EXPECT_EQ(cutAtBytes(text, 3, fakeLead), "ab");
    EXPECT_EQ(cutAtBytes(text, 4, fakeLead), "ab\x81x");
    EXPECT_EQ(cutAtBytes(text, 3, nullptr), "ab\x81");
    EXPECT_EQ(cutAtBytes(text, 99, fakeLead), text);
    // A lead byte at the very end stands alone.
    EXPECT_EQ(cutAtBytes("ab\x81", 3, fakeLead), "ab\x81");
}

TEST(TextWalkTest, IcoSuffixIsDroppedOnlyAsWholeCharacters) {
    struct Case { std::string in; LeadBytePredicate lead; std::string out; };
    const Case cases[] = {
        {"C:\\a.ico", nullptr, "C:\\a"},
        {"C:\\a.IcO", nullptr, "C:\\a"},
        {".ico", nullptr, ""},
        {"C:\\a.icon", nullptr, "C:\\a.icon"},
        {"ico", nullptr, "ico"},
        {"a\x81.ico", fakeLead, "a\x81.ico"},  // the dot is the trail byte of a character
        {"a\x81.ico", nullptr, "a\x81"},
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        stripIcoSuffix(s, c.lead);
        EXPECT_EQ(s, c.out) << c.in;
    }
}

TEST(TextWalkTest, ProgramDirIsTheModulePathUpToItsLastBackslash) {
    EXPECT_EQ(programDirOf("C:\\Program Files\\Easelry\\easelry.exe", false, fakeLead),
              "C:\\Program Files\\Easelry");
    EXPECT_EQ(programDirOf("C:\\\x81\\easelry.exe", true, fakeLead), "C:");
    EXPECT_EQ(programDirOf("C:\\\x81\\easelry.exe", false, fakeLead), "C:\\\x81");
    EXPECT_EQ(programDirOf("easelry.exe", false, nullptr), ".");
}

}  // namespace
}  // namespace easelry
