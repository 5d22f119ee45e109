// Tests of the command line's parsing (src/app/command_line.h).
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace easelry {
namespace {

// Feeds command lines to parseCommandLine and compares the form, mode character, topic, path and
// flags that come back. Double-byte text is simulated: a flag switches it on and this function
// names the lead bytes, so the results do not depend on the machine's code page. The same input is
// parsed with the flag on and off to show what lead bytes change.
bool fakeLead(uint8_t b) { return b >= 0x81 && b <= 0x9F; }

TEST(CommandLineTest, FormsOfTheCommandLine) {
    struct Case {
        std::string text;
        CommandLineForm form;
        char mode;
        std::string topic;
        bool locked;
        std::string path;
        bool tilde;
    };
    using F = CommandLineForm;
    // In the linked rows a topic ends at a space, a tab or the bytes 0x7F and 0xE9, while quotes
    // and punctuation stay in it. Literals such as "\x7f" "cd" are split because c and d are hex
    // digits and would be read into the escape.
    const Case cases[] = {
        {"", F::Empty, 0, "", false, "", false},
        {"!N", F::Linked, 'N', "", false, "", false},
        {"!", F::Linked, 0, "", false, "", false},
        {"!Rshelf1", F::Linked, 'R', "shelf1", false, "", false},
        {"!Pshelf1 more", F::Linked, 'P', "shelf1", true, "", false},
        {"!Xab\tcd", F::Linked, 'X', "ab", false, "", false},
        {"!Xab\x7f" "cd", F::Linked, 'X', "ab", false, "", false},
        {"!Xab\xe9" "cd", F::Linked, 'X', "ab", false, "", false},
        {"!X\"q\"!#", F::Linked, 'X', "\"q\"!#", false, "", false},
        {"!  topic", F::Linked, ' ', "", false, "", false},
        {"#", F::NewCursor, 0, "", false, "", false},
        {"#C:\\a.ico", F::NewCursor, 0, "", false, "", false},
        {"C:\\My Icons\\a.ico", F::Path, 0, "", false, "C:\\My Icons\\a.ico", false},
        {"\"C:\\My Icons\\a.ico\" -x", F::Path, 0, "", false, "C:\\My Icons\\a.ico", false},
        {"\"C:\\My Icons\\a.ico", F::Path, 0, "", false, "C:\\My Icons\\a.ico", false},
        {"\"\"", F::Path, 0, "", false, "", false},
        {"C:\\PROGRA~1\\a.ico", F::Path, 0, "", false, "C:\\PROGRA~1\\a.ico", true},
        {" x.ico", F::Path, 0, "", false, " x.ico", false},
    };
    for (const Case& c : cases) {
        CommandLine cl = parseCommandLine(c.text, false, nullptr);
        EXPECT_EQ(cl.form, c.form) << c.text;
        EXPECT_EQ(cl.modeChar, c.mode) << c.text;
        EXPECT_EQ(cl.topic, c.topic) << c.text;
        EXPECT_EQ(cl.formatsLocked, c.locked) << c.text;
        EXPECT_EQ(cl.path, c.path) << c.text;
        EXPECT_EQ(cl.pathHasTilde, c.tilde) << c.text;
        EXPECT_FALSE(cl.pathCut) << c.text;
    }
}

TEST(CommandLineTest, OnlyModeNAsksForANewIcon) {
    EXPECT_TRUE(parseCommandLine("!N", nullptr).wantsNewIcon());
    EXPECT_TRUE(parseCommandLine("!Ntopic", nullptr).wantsNewIcon());
    EXPECT_FALSE(parseCommandLine("!P", nullptr).wantsNewIcon());
    EXPECT_FALSE(parseCommandLine("N", nullptr).wantsNewIcon());
}

TEST(CommandLineTest, LongPathsAreCutAt260BytesAndMarked) {
    // 3 + 297 makes 300 bytes, 40 over the limit. The quoted form must give the same cut, so the
    // quote does not count, and a path of exactly 260 bytes is not marked.
    std::string path = "C:\\" + std::string(297, 'a');
    CommandLine plain = parseCommandLine(path, false, nullptr);
    EXPECT_EQ(plain.path, path.substr(0, 260));
    EXPECT_TRUE(plain.pathCut);
    CommandLine quoted = parseCommandLine("\"" + path + "\"", false, nullptr);
    EXPECT_EQ(quoted.path, path.substr(0, 260));
    EXPECT_TRUE(quoted.pathCut);
    EXPECT_FALSE(parseCommandLine(path.substr(0, 260), false, nullptr).pathCut);
}

TEST(CommandLineTest, TheCutKeepsADoubleByteCharacterWhole) {
    std::string path = std::string(259, 'a') + "\x81" "b" + "tail";  // a character at bytes 259-260
    // A cut after 260 bytes would keep the lead byte 0x81 and lose its partner, so the whole
    // character goes and 259 bytes stay. Without double-byte handling the plain cut applies.
    EXPECT_EQ(parseCommandLine(path, true, fakeLead).path, std::string(259, 'a'));
    EXPECT_EQ(parseCommandLine(path, false, fakeLead).path, path.substr(0, 260));
}

TEST(CommandLineTest, TrailBytesAreNotTakenForTildesOrQuotes) {
    // After the lead byte 0x81 the tilde is the second half of a character; with the flag off it
    // is a real tilde.
    EXPECT_FALSE(parseCommandLine("C:\\\x81~x.ico", true, fakeLead).pathHasTilde);
    EXPECT_TRUE(parseCommandLine("C:\\\x81~x.ico", false, fakeLead).pathHasTilde);
    // The byte after a lead byte belongs to its character, as the platform
    // steps characters.
    EXPECT_EQ(parseCommandLine("\"C:\\\x81\"x\"", true, fakeLead).path, "C:\\\x81\"x");
    // Here the quote after 0x81 closes the path, while above it belongs to the character and the
    // next quote closes it.
    EXPECT_EQ(parseCommandLine("\"C:\\\x81\"x\"", false, fakeLead).path, "C:\\\x81");
}

TEST(CommandLineTest, TopicIsHeldToTheLongestAtomName) {
    // Of 400 characters 255 remain, the longest name a Windows string atom can have.
    CommandLine cl = parseCommandLine("!R" + std::string(400, 't'), nullptr);
    EXPECT_EQ(cl.topic, std::string(255, 't'));
}

}  // namespace
}  // namespace easelry
