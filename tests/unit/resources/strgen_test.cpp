// The string-table generator: its parser, and that what it writes for the
// resource compiler and for C++ carries every text through unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resource_test_support.h"
#include "string_table.h"

#define STRGEN_NO_MAIN
#include "../../../tools/strgen.cpp"

namespace {

TEST(Strgen, ParsesNumbersEscapesAndSkipsComments) {
    const std::string source =
        "# a comment\r\n"
        "\n"
        "  70 \"b \\\"q\\\" \\\\ \\t\\n\\r end\"  \r\n"
        "\t# indented comment\n"
        "0 \"zero\"\n"
        "65535 \"\"\n"
        "12\t\"caf\xC3\xA9 # not a comment\"";  // no final line end
    std::vector<strgen::Entry> entries;
    std::vector<std::string> errors;
    ASSERT_TRUE(strgen::parseStrings(source, "s.txt", entries, errors)) << (errors.empty() ? "" : errors[0]);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].id, 0);
    EXPECT_EQ(entries[0].text, "zero");
    EXPECT_EQ(entries[1].id, 12);
    EXPECT_EQ(entries[1].text, "caf\xC3\xA9 # not a comment");
    EXPECT_EQ(entries[1].line, 7);
    EXPECT_EQ(entries[2].id, 70);
    EXPECT_EQ(entries[2].text, "b \"q\" \\ \t\n\r end");
    EXPECT_EQ(entries[2].line, 3);
    EXPECT_EQ(entries[3].id, 65535);
    EXPECT_EQ(entries[3].text, "");
}

TEST(Strgen, RefusesMalformedSourcesWithTheLineAndTheReason) {
    const struct {
        const char* source;
        int line;
        const char* reason;
    } cases[] = {
        {"1 \"a\"\n2 \"b\"\n1 \"c\"\n", 3, "already defined on line 1"},
        {"5 \"bad \\q escape\"\n", 1, "bad escape \\q"},
        {"5 \"no \\0 nul\"\n", 1, "bad escape \\0"},
        {"\n5 \"never closed\n", 2, "unterminated quote"},
        {"5 \"ends in a backslash\\\n", 1, "unterminated quote"},
        {"65536 \"too big\"\n", 1, "outside 0..65535"},
        {"99999999999999999999 \"far too big\"\n", 1, "outside 0..65535"},
        {"-1 \"negative\"\n", 1, "outside 0..65535"},
        {"7 \"x\" trailing\n", 1, "after the closing quote"},
        {"7 x\n", 1, "expected a quoted text"},
        {"7\"glued\"\n", 1, "expected a quoted text"},
        {"seven \"x\"\n", 1, "expected a string number"},
        {"7 \"raw\ttab\"\n", 1, "raw control character"},
        {"7 \"bad \xC3 utf8\"\n", 1, "not valid UTF-8"},
        {"7 \"overlong \xC0\xAF\"\n", 1, "not valid UTF-8"},
        {"7 \"surrogate \xED\xA0\x80\"\n", 1, "not valid UTF-8"},
    };
    for (const auto& c : cases) {
        std::vector<strgen::Entry> entries;
        std::vector<std::string> errors;
        EXPECT_FALSE(strgen::parseStrings(c.source, "s.txt", entries, errors)) << c.source;
        EXPECT_TRUE(entries.empty()) << c.source;
        ASSERT_EQ(errors.size(), 1u) << c.source;
        EXPECT_EQ(errors[0].rfind("s.txt:" + std::to_string(c.line) + ": error: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    }
}

TEST(Strgen, ReportsEveryBadLineAtOnce) {
    std::vector<strgen::Entry> entries;
    std::vector<std::string> errors;
    EXPECT_FALSE(strgen::parseStrings("1 \"ok\"\n2 \"\\z\"\n3 \"ok\"\n4 x\n", "s.txt", entries, errors));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("s.txt:2:", 0), 0u);
    EXPECT_EQ(errors[1].rfind("s.txt:4:", 0), 0u);
}

// Decodes the body of a C string literal (simple escapes and octal ones).
std::string decodeCLiteral(const std::string& body, bool& ok) {
    std::string o;
    ok = true;
    for (size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '"' || static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) ok = false;
        if (c != '\\') {
            o += c;
            continue;
        }
        if (++i >= body.size()) {
            ok = false;
            break;
        }
        const char n = body[i];
        if (n >= '0' && n <= '7') {
            int v = 0, digits = 0;
            while (digits < 3 && i < body.size() && body[i] >= '0' && body[i] <= '7') {
                v = v * 8 + (body[i] - '0');
                ++i;
                ++digits;
            }
            --i;
            o += static_cast<char>(v);
        } else if (n == 'n') {
            o += '\n';
        } else if (n == 't') {
            o += '\t';
        } else if (n == 'r') {
            o += '\r';
        } else if (n == '"' || n == '\\') {
            o += n;
        } else {
            ok = false;
        }
    }
    return o;
}

const std::vector<std::string>& trickyTexts() {
    static const std::vector<std::string> texts = {
        "a \"quoted\" word",
        "\"\"",
        "back\\slash and \\n written out",
        "trailing backslash \\",
        "tab\there, line\nbreak, return\r\n",
        "%s and %d%% stay",
        "UTF-8: \xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD \xF0\x9F\x98\x80",
        "controls \x01\x1F\x7F then 789",
        "  leading and trailing spaces  ",
        "",
    };
    return texts;
}

TEST(Strgen, CppEscapingGivesPrintableAsciiThatDecodesToTheText) {
    for (const std::string& t : trickyTexts()) {
        bool ok = false;
        EXPECT_EQ(decodeCLiteral(strgen::escapeCpp(t), ok), t) << strgen::escapeCpp(t);
        EXPECT_TRUE(ok) << strgen::escapeCpp(t);
    }
}

// The real test of the script escaping: windres must give back every text
// exactly (as UTF-16, converted back to UTF-8 here).
TEST(Strgen, ResourceCompilerReadsBackEveryEscapedText) {
    if (!restest::windresAvailable()) GTEST_SKIP() << "no resource compiler to run here";
    restest::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::vector<strgen::Entry> entries;
    int id = 100;
    for (const std::string& t : trickyTexts()) entries.push_back({id++, t, 0});
    ASSERT_TRUE(restest::writeFile(dir.file("t.rc"), strgen::rcText(entries)));
    std::string res, log;
    ASSERT_TRUE(restest::compileRes(dir, dir.file("t.rc"), {}, res, log)) << log;
    EXPECT_EQ(log, "");  // not even a warning
    std::vector<restest::ResEntry> all;
    ASSERT_TRUE(restest::parseRes(res, all));
    std::vector<std::pair<int, std::string>> got;
    ASSERT_TRUE(restest::stringsOfRes(all, got));
    std::vector<std::pair<int, std::string>> want;
    for (const strgen::Entry& e : entries)
        if (!e.text.empty()) want.emplace_back(e.id, e.text);
    EXPECT_EQ(got, want);
}

// The generated script the program is built with holds exactly the
// built-in table that the portable code uses.
TEST(Strgen, GeneratedScriptMatchesTheBuiltInTable) {
    if (!restest::windresAvailable()) GTEST_SKIP() << "no resource compiler to run here";
    restest::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::string res, log;
    ASSERT_TRUE(restest::compileRes(dir, std::string(EASELRY_GENERATED) + "/strings.rc", {}, res, log)) << log;
    EXPECT_EQ(log, "");
    std::vector<restest::ResEntry> all;
    ASSERT_TRUE(restest::parseRes(res, all));
    std::vector<std::pair<int, std::string>> got;
    ASSERT_TRUE(restest::stringsOfRes(all, got));
    std::vector<std::pair<int, std::string>> want;
    size_t count = 0;
    const easelry::BuiltinString* table = easelry::builtinStrings(&count);
    for (size_t i = 0; i < count; ++i)
        if (*table[i].text) want.emplace_back(table[i].id, table[i].text);
    EXPECT_EQ(got, want);
}

}  // namespace
