// The checks that make the language pack fail to build when it is
// incomplete: strgen's comparison of a translated string table with the
// program's, and rctranslate's translation of the menus and dialogs; both
// run here on small cases and on the German pack's real sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/strings.h"
#include "resource_test_support.h"
#include "string_table.h"

#define RCTRANSLATE_NO_MAIN
#include "../../../tools/rctranslate.cpp"

namespace {

// Parses a literal table under the made-up name t.txt. EXPECT instead of ASSERT, because a fatal
// assertion needs a void function; after a parse error the test is marked failed and goes on with
// whatever entries were left.
std::vector<strgen::Entry> parsed(const std::string& source) {
    std::vector<strgen::Entry> entries;
    std::vector<std::string> errors;
    EXPECT_TRUE(strgen::parseStrings(source, "t.txt", entries, errors)) << (errors.empty() ? "" : errors[0]);
    return entries;
}

// Looks for `part` inside each message, so a check can name just the telling piece of an error and
// doesn't depend on the order in which errors are reported.
bool anyContains(const std::vector<std::string>& errors, const std::string& part) {
    return std::any_of(errors.begin(), errors.end(), [&](const std::string& e) { return e.find(part) != e.npos; });
}

// Each string of the sample tables stands on a line of its own, so the line numbers in the
// expected messages can be counted off the literals. The good table changes wording freely but
// keeps conversions, tabs, mnemonics, filter patterns and outer spaces.
TEST(Translation, ReportsMissingAndExtraNumbersAndBrokenFormats) {
    const auto own = parsed(
        "1 \"%d of %s (%%)\"\n2 \"&Open...\\tCtrl+O\"\n3 \"Icon|*.ico|Cursor|*.cur\"\n4 \"&Undo \"\n"
        "5 \" bytes\"\n6 \"plain\"\n");
    const auto good = parsed(
        "1 \"%d von %s (%%)\"\n2 \"Ö&ffnen...\\tStrg+O\"\n3 \"Symbol|*.ico|Cursor|*.cur\"\n4 \"&Rückgängig \"\n"
        "5 \" Byte\"\n6 \"einfach\"\n");
    std::vector<std::string> errors;
    // gtest evaluates the streamed operands only when the check fails, so errors[0] is not read
    // from an empty vector on success. The same pattern below relies on a failing call having
    // filed at least one error.
    EXPECT_TRUE(strgen::checkTranslation(own, "own.txt", good, "de.txt", errors)) << errors[0];

    const auto bad = parsed(
        "1 \"%s von %d\"\n2 \"Öffnen...\\tStrg+O\"\n3 \"Symbol|*.icon|Cursor|*.cur\"\n4 \"&Rückgängig\"\n"
        "5 \" Byte\"\n7 \"extra\"\n");
    EXPECT_FALSE(strgen::checkTranslation(own, "own.txt", bad, "de.txt", errors));
    // One error each for strings 1 to 4, one for the missing 6 and one for the added 7. String 5
    // is sound in both tables, since " Byte" keeps the leading space of " bytes".
    EXPECT_EQ(errors.size(), 6u);
    // The order of the conversions counts, not just their kinds: swapped, a formatted call would
    // read the number as a string pointer. The bad text has also lost its "(%%)", yet neither list
    // in the message names it, as %% takes no argument.
    EXPECT_TRUE(anyContains(errors, "de.txt:1: error: string 1: its conversions (%s %d) differ from the "
                                    "original's (%d %s)"));
    EXPECT_TRUE(anyContains(errors, "de.txt:2: error: string 2: it has 0 mnemonic"));
    // In a filter text the parts between the bars alternate between description and pattern.
    // "Icon" may become "Symbol", but "*.ico" selects the files and has to stay as it is.
    EXPECT_TRUE(anyContains(errors, "de.txt:3: error: string 3: its filter pattern \"*.icon\""));
    EXPECT_TRUE(anyContains(errors, "de.txt:4: error: string 4: the original ends with a space"));
    // A missing string has no line in the translation, so the error points at the original's line.
    EXPECT_TRUE(anyContains(errors, "own.txt:6: error: string 6 has no translation"));
    EXPECT_TRUE(anyContains(errors, "de.txt:6: error: string 7 is not one of the program's"));

    // An empty result means the pair is fine. Here the tab has turned into a space, which has to
    // be reported.
    EXPECT_NE(strgen::translationProblem("a\tb", "a b"), "");
    // A doubled ampersand displays as a plain one, so each text has a single mnemonic, E in the
    // original and B in the translation.
    EXPECT_EQ(strgen::translationProblem("Save && &Exit", "Speichern && &Beenden"), "");
}

// Reads a file by its path from the repository root. A file that can't be read fails the test by
// name and yields an empty text, so the caller still gets a string to parse.
std::string source(const std::string& relative) {
    const auto text = restest::readFile(restest::repoRoot() + "/" + relative);
    EXPECT_TRUE(text.has_value()) << relative;
    return text.value_or("");
}

// The shell loads some strings into buffers of a fixed size (the sizes
// include the terminating zero); a longer German text would be cut.
TEST(Translation, GermanStringsAreCompleteAndFitTheirBuffers) {
    std::vector<strgen::Entry> own, german;
    std::vector<std::string> errors;
    // Both parses are ASSERTs because comparing half-read tables would bury the real cause under
    // errors about missing strings.
    ASSERT_TRUE(strgen::parseStrings(source("src/resources/strings.txt"), "strings.txt", own, errors));
    ASSERT_TRUE(strgen::parseStrings(source("src/resources/de/strings.txt"), "de/strings.txt", german, errors))
        << errors[0];
    EXPECT_TRUE(strgen::checkTranslation(own, "strings.txt", german, "de/strings.txt", errors))
        << errors.size() << " problems, the first: " << errors[0];

    // Both ends of a range of string numbers are included, and `size` applies to each string in
    // it: 1500 to 1522 get 19 places each, so 18 characters at most. A number outside these ranges
    // has no limit checked here. When a buffer changes its size in the shell, its row has to
    // follow.
    const struct {
        int first, last;
        size_t size;
    } buffers[] = {
        {1281, 1282, 8},  {1317, 1318, 32}, {1323, 1323, 64}, {1324, 1324, 40}, {1325, 1325, 24},
        {1500, 1522, 19}, {2116, 2118, 32}, {2120, 2120, 48}, {2140, 2140, 32}, {2240, 2240, 256},
        {2244, 2244, 48}, {2048, 2051, 32}, {2123, 2125, 32}, {2134, 2135, 32}, {2241, 2241, 48},
        {2242, 2243, 192}, {2142, 2142, 16}, {2143, 2147, 80},
    };
    for (const strgen::Entry& e : german)
        for (const auto& b : buffers)
            if (e.id >= b.first && e.id <= b.last) {
                // One byte a character in the Western code page the shell reads them in.
                const size_t characters = static_cast<size_t>(std::count_if(e.text.begin(), e.text.end(), [](char c) {
                    // Counts the bytes that do not continue a UTF-8 sequence, which gives the
                    // number of characters. "Ö" is C3 96: C3 counts, while 96 masked with C0 gives
                    // 80 and is skipped, so it counts as one.
                    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
                }));
                // Strictly less, to leave a place for the terminating zero: a buffer of 8 takes 7
                // characters.
                EXPECT_LT(characters, b.size) << "string " << e.id << " \"" << e.text << "\"";
            }
}

const char kScript[] =
    "// a comment \"not text\"\n"
    "#include \"other.rc\"\n"
    "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\n"
    "50 ICON \"icon50.ico\"\n"
    "80 ACCELERATORS\nBEGIN\n    \"A\", 1048, VIRTKEY, CONTROL\nEND\n"
    "EASELRY MENU\nBEGIN\n    POPUP \"&File\"\n    BEGIN\n        MENUITEM \"E&xit\\tAlt+F4\", 1031\n"
    "        MENUITEM SEPARATOR\n    END\nEND\n"
    "7 DIALOGEX 0, 0, 100, 50\nSTYLE DS_SHELLFONT | WS_POPUP\nCAPTION \"Say \"\"Hi\"\"\"\n"
    "FONT 8, \"MS Shell Dlg\", 0, 0, 0x1\nBEGIN\n"
    "    ICON            50, -1, 10, 10, 21, 20\n"
    "    CONTROL         \"Edit\", 709, \"Static\", SS_OWNERDRAW, 44, 115, 36, 24\n"
    "    CONTROL         \"\", 710, \"Edit\", WS_BORDER, 4, 4, 20, 12\n"
    "    LTEXT           \"Width:\", -1, 7, 7, 30, 8\n"
    "    EDITTEXT        1055, 58, 81, 36, 12, ES_NUMBER | WS_GROUP\n"
    "END\n"
    "VS_VERSION_INFO VERSIONINFO\nFILEVERSION 1, 0, 0, 0\nBEGIN\n    BLOCK \"StringFileInfo\"\n    BEGIN\n"
    "        VALUE \"ProductName\", \"Ikonel Easelry\"\n    END\nEND\n";

const char kDictionary[] =
    "# German\n"
    "\"&File\" = \"&Datei\"\n"
    "\"E&xit\\tAlt+F4\" = \"&Beenden\\tAlt+F4\"\n"
    "\"Say \\\"Hi\\\"\" = \"Sag \\\"Hallo\\\"\"\n"
    "\"Edit\" = \"Neu\"\n"
    "\"Width:\" = \"Breite:\"\n";

// Runs both steps on one script. If the dictionary is refused, translation does not start and
// `out` is left untouched. The names s.rc and d.txt are the ones the expected messages carry.
bool translateScript(const std::string& script, const std::string& dictionary, std::string& out,
                     std::vector<std::string>& errors) {
    rctranslate::Dictionary dict;
    if (!rctranslate::parseDictionary(dictionary, "d.txt", dict, errors)) return false;
    return rctranslate::translate({{"s.rc", script}}, dict, "d.txt", out, errors);
}

TEST(Rctranslate, ReplacesTheTextsOfMenusAndDialogsOnly) {
    std::string out;
    std::vector<std::string> errors;
    ASSERT_TRUE(translateScript(kScript, kDictionary, out, errors)) << errors[0];
    EXPECT_NE(out.find("POPUP \"&Datei\""), out.npos) << out;
    EXPECT_NE(out.find("MENUITEM \"&Beenden\\tAlt+F4\", 1031"), out.npos) << out;
    // The text is matched as Say "Hi" and written back with the script's doubled quotes, not with
    // the backslashes of the dictionary.
    EXPECT_NE(out.find("CAPTION \"Sag \"\"Hallo\"\"\""), out.npos) << out;
    EXPECT_NE(out.find("FONT 8, \"MS Shell Dlg\", 0, 0, 0x1"), out.npos) << out;
    EXPECT_NE(out.find("CONTROL         \"Neu\", 709, \"Static\", SS_OWNERDRAW"), out.npos) << out;
    EXPECT_NE(out.find("CONTROL         \"\", 710, \"Edit\", WS_BORDER"), out.npos) << out;  // a class, not text
    EXPECT_NE(out.find("LTEXT           \"Breite:\", -1"), out.npos) << out;
    // Resources without text to translate are left out of the result. The icon is looked for by
    // its file name, because the word ICON rightly stays as a control of the dialog.
    for (const char* gone : {"ACCELERATORS", "VERSIONINFO", "icon50.ico", "LANGUAGE", "#include", "not text"})
        EXPECT_EQ(out.find(gone), out.npos) << gone;
}

TEST(Rctranslate, RefusesMissingUnusedAndBrokenTranslations) {
    std::string out;
    std::vector<std::string> errors;
    std::string dictionary = kDictionary;
    dictionary.erase(dictionary.find("\"Width:\""));
    dictionary += "\"Height:\" = \"Höhe:\"\n";
    EXPECT_FALSE(translateScript(kScript, dictionary, out, errors));
    // A refused translation hands out no partial script. Both faults, the missing text and the
    // unused entry, are expected from the same run.
    EXPECT_EQ(out, "");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(anyContains(errors, "s.rc:25: error: no translation of \"Width:\" in d.txt"));
    EXPECT_TRUE(anyContains(errors, "d.txt:6: error: \"Height:\" is no text of the scripts"));

    // A second entry for the same text is refused while the dictionary is parsed. Without that,
    // the order of the lines would decide which translation is used.
    EXPECT_FALSE(translateScript(kScript, std::string(kDictionary) + "\"&File\" = \"&Akte\"\n", out, errors));
    EXPECT_TRUE(anyContains(errors, "already translated on line 2"));
    EXPECT_FALSE(translateScript(kScript, "\"&File\" = \"Datei\"\n", out, errors));
    EXPECT_TRUE(anyContains(errors, "d.txt:1: error: \"&File\": it has 0 mnemonic"));

    // Swaps the class name together with its quotes, 8 characters. A class unknown to the tool has
    // to stop it, since the string could just as well be a text it failed to recognise.
    std::string unknownClass = kScript;
    unknownClass.replace(unknownClass.find("\"Static\""), 8, "\"Fancy32\"");
    EXPECT_FALSE(translateScript(unknownClass, kDictionary, out, errors));
    EXPECT_TRUE(anyContains(errors, "\"Fancy32\" stands where a class or font name does"));

    EXPECT_FALSE(translateScript(std::string(kScript) + "STRINGTABLE\nBEGIN\n    1, \"x\"\nEND\n", kDictionary, out,
                                 errors));
    EXPECT_TRUE(anyContains(errors, "the strings belong in strings.txt"));
}

TEST(Rctranslate, GermanDictionaryTranslatesEveryTextOfTheScripts) {
    rctranslate::Dictionary dict;
    std::vector<std::string> errors;
    ASSERT_TRUE(rctranslate::parseDictionary(source("src/resources/de/interface.txt"), "interface.txt", dict, errors))
        << errors[0];
    std::vector<rctranslate::Script> scripts;
    for (const auto& f : std::filesystem::directory_iterator(restest::repoRoot() + "/src/resources/win32"))
        if (f.path().extension() == ".rc") {
            const std::string name = f.path().filename().string();
            scripts.push_back({name, source("src/resources/win32/" + name)});
        }
    // Guards against a moved or nearly empty folder, where the test would check next to nothing.
    // The order in which the folder lists its files is unspecified, but nothing here depends on
    // it.
    ASSERT_GE(scripts.size(), 10u);
    std::string out;
    // The scripts go through in one call because an entry counts as unused only if none of them
    // has its text. Translated one by one, each script would report the entries that belong to the
    // others.
    EXPECT_TRUE(rctranslate::translate(scripts, dict, "interface.txt", out, errors))
        << errors.size() << " problems, the first: " << errors[0];
}

}  // namespace
