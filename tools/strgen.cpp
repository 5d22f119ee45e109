// strgen: builds the string table from its one source, src/resources/strings.txt.
//
//   strgen <strings.txt> <outdir>
//
// writes <outdir>/string_table.h and <outdir>/string_table.cpp (the built-in
// table the portable code looks texts up in) and <outdir>/strings.rc (the
// STRINGTABLE of the resource script). Every problem in the source is
// reported as "file:line: error: ..." and nothing is written.
//
//   strgen --translation <strings.txt> <translated strings.txt> <out.rc>
//
// writes the STRINGTABLE of a language pack: the translated file has the
// same format and must hold exactly the numbers of the program's own file,
// each text with the same printf conversions in the same order (a pack's
// format asking for other arguments than the program passes would read
// memory it must not), the same number of menu mnemonics ('&') and of tabs,
// the same leading and trailing space, and, for file-dialog filters
// ("Name|*.ext|..."), the same patterns. Otherwise nothing is written.
//
// The source format: one string per line, NUMBER "text", the number 0..65535
// and unique; inside the quotes the escapes \n \t \r \" \\ and nothing else;
// the text must be UTF-8 without raw control characters. Blank lines and
// lines whose first non-blank character is '#' are skipped.
//
// The tests include this file with STRGEN_NO_MAIN defined to reach the
// parser and the two escapers.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/format_conversions.h"

using easelry::formatSpecifiers;

namespace strgen {

struct Entry {
    int id = 0;
    std::string text;  // decoded, UTF-8
    int line = 0;
};

// True when `s` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
inline bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        uint32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07u;
        } else {
            return false;
        }
        if (s.size() - i <= static_cast<size_t>(extra)) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((d & 0xC0u) != 0x80u) return false;
            cp = (cp << 6) | (d & 0x3Fu);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000)) return false;
        if (cp >= 0xD800 && cp <= 0xDFFF) return false;
        if (cp > 0x10FFFF) return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

namespace detail {

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

inline std::string at(const std::string& file, int line) {
    return file + ":" + std::to_string(line) + ": error: ";
}

// Parses one non-comment line into `e`; on failure returns the message
// (without the location prefix).
inline std::string parseLine(std::string_view l, Entry& e) {
    size_t i = 0;
    while (i < l.size() && isBlank(l[i])) ++i;
    const bool negative = i < l.size() && l[i] == '-';
    if (negative) ++i;
    const size_t digitsStart = i;
    uint64_t value = 0;
    while (i < l.size() && l[i] >= '0' && l[i] <= '9') {
        if (value <= 1000000) value = value * 10 + static_cast<uint64_t>(l[i] - '0');
        ++i;
    }
    if (i == digitsStart) return "expected a string number at the start of the line";
    const std::string number(l.substr(digitsStart - (negative ? 1 : 0), i - digitsStart + (negative ? 1 : 0)));
    if (negative || value > 65535) return "string number " + number + " is outside 0..65535";
    e.id = static_cast<int>(value);

    const size_t afterNumber = i;
    while (i < l.size() && isBlank(l[i])) ++i;
    if (i == afterNumber || i >= l.size() || l[i] != '"')
        return "expected a quoted text after the number " + number;
    ++i;

    std::string text;
    bool closed = false;
    while (i < l.size()) {
        const char c = l[i];
        if (c == '"') {
            closed = true;
            ++i;
            break;
        }
        if (c == '\\') {
            if (i + 1 >= l.size()) break;  // a lone backslash at the end: unterminated
            const char n = l[i + 1];
            switch (n) {
                case 'n': text += '\n'; break;
                case 't': text += '\t'; break;
                case 'r': text += '\r'; break;
                case '"': text += '"'; break;
                case '\\': text += '\\'; break;
                default: {
                    std::string shown(1, n);
                    if (static_cast<unsigned char>(n) < 0x20 || n == 0x7F) shown = "(control character)";
                    return "bad escape \\" + shown + " in string " + number +
                           " (only \\n \\t \\r \\\" \\\\ are allowed)";
                }
            }
            i += 2;
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "raw control character in string " + number + "; write it as an escape";
        text += c;
        ++i;
    }
    if (!closed) return "unterminated quote in string " + number;
    while (i < l.size() && isBlank(l[i])) ++i;
    if (i != l.size()) return "unexpected text after the closing quote of string " + number;
    if (!isValidUtf8(text)) return "string " + number + " is not valid UTF-8";
    e.text = std::move(text);
    return std::string();
}

}  // namespace detail

// Parses the whole source. On success fills `out` sorted by number and
// returns true; otherwise returns false with every problem in `errors`, one
// "file:line: error: ..." per element.
inline bool parseStrings(std::string_view source, const std::string& fileName, std::vector<Entry>& out,
                         std::vector<std::string>& errors) {
    out.clear();
    errors.clear();
    std::map<int, int> lineOf;  // id -> line of its first definition
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= source.size()) {
        size_t end = source.find('\n', pos);
        if (end == std::string_view::npos) end = source.size();
        std::string_view line = source.substr(pos, end - pos);
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t first = 0;
        while (first < line.size() && detail::isBlank(line[first])) ++first;
        const bool skip = first == line.size() || line[first] == '#';
        if (!skip) {
            Entry e;
            e.line = lineNo;
            const std::string problem = detail::parseLine(line, e);
            if (!problem.empty()) {
                errors.push_back(detail::at(fileName, lineNo) + problem);
            } else {
                auto [it, inserted] = lineOf.emplace(e.id, lineNo);
                if (!inserted)
                    errors.push_back(detail::at(fileName, lineNo) + "string " + std::to_string(e.id) +
                                     " is already defined on line " + std::to_string(it->second));
                else
                    out.push_back(std::move(e));
            }
        }
        if (end == source.size()) break;
        pos = end + 1;
    }
    if (!errors.empty()) {
        out.clear();
        return false;
    }
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
    return true;
}

namespace detail {

inline void appendOctal(std::string& o, unsigned char c) {
    o += '\\';
    o += static_cast<char>('0' + ((c >> 6) & 7));
    o += static_cast<char>('0' + ((c >> 3) & 7));
    o += static_cast<char>('0' + (c & 7));
}

}  // namespace detail

// The body of a C++ string literal holding `text`: printable ASCII only;
// quotes, backslashes and control characters escaped, every byte above 0x7E
// as a three-digit octal escape (so the result does not depend on the
// compiler's source character set, and no escape absorbs a following digit).
inline std::string escapeCpp(std::string_view text) {
    std::string o;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': o += "\\\""; break;
            case '\\': o += "\\\\"; break;
            case '\n': o += "\\n"; break;
            case '\t': o += "\\t"; break;
            case '\r': o += "\\r"; break;
            default:
                if (c < 0x20 || c >= 0x7F)
                    detail::appendOctal(o, c);
                else
                    o += ch;
        }
    }
    return o;
}

// The body of a string in a resource script for windres, which reads the
// script as UTF-8 (--codepage=65001): a quote is doubled (the script
// convention; windres warns about \"), backslash and the control characters
// are escaped, UTF-8 sequences stay as they are.
inline std::string escapeRc(std::string_view text) {
    std::string o;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': o += "\"\""; break;
            case '\\': o += "\\\\"; break;
            case '\n': o += "\\n"; break;
            case '\t': o += "\\t"; break;
            case '\r': o += "\\r"; break;
            default:
                if (c < 0x20 || c == 0x7F)
                    detail::appendOctal(o, c);
                else
                    o += ch;
        }
    }
    return o;
}

inline std::string headerText() {
    return "// Generated by strgen from src/resources/strings.txt; edit that file, not this one.\n"
           "#pragma once\n"
           "#include <cstddef>\n"
           "\n"
           "namespace easelry {\n"
           "\n"
           "struct BuiltinString {\n"
           "    int id;\n"
           "    const char* text;\n"
           "};\n"
           "\n"
           "// The program's own text of string `id`, or nullptr when there is none.\n"
           "const char* builtinString(int id);\n"
           "\n"
           "// Every string, in ascending order of number; `count` receives how many.\n"
           "const BuiltinString* builtinStrings(std::size_t* count);\n"
           "\n"
           "}  // namespace easelry\n";
}

inline std::string sourceText(const std::vector<Entry>& entries) {
    std::string o;
    o += "// Generated by strgen from src/resources/strings.txt; edit that file, not this one.\n"
         "#include \"string_table.h\"\n"
         "\n"
         "namespace easelry {\n"
         "namespace {\n"
         "\n";
    if (entries.empty()) {
        o += "const BuiltinString kStrings[1] = {{-1, nullptr}};\n"
             "constexpr std::size_t kCount = 0;\n";
    } else {
        o += "const BuiltinString kStrings[] = {\n";
        for (const Entry& e : entries)
            o += "    {" + std::to_string(e.id) + ", \"" + escapeCpp(e.text) + "\"},\n";
        o += "};\n"
             "constexpr std::size_t kCount = sizeof kStrings / sizeof kStrings[0];\n";
    }
    o += "\n"
         "}  // namespace\n"
         "\n"
         "const char* builtinString(int id) {\n"
         "    std::size_t lo = 0, hi = kCount;\n"
         "    while (lo < hi) {\n"
         "        const std::size_t mid = lo + (hi - lo) / 2;\n"
         "        if (kStrings[mid].id < id)\n"
         "            lo = mid + 1;\n"
         "        else\n"
         "            hi = mid;\n"
         "    }\n"
         "    return lo < kCount && kStrings[lo].id == id ? kStrings[lo].text : nullptr;\n"
         "}\n"
         "\n"
         "const BuiltinString* builtinStrings(std::size_t* count) {\n"
         "    if (count) *count = kCount;\n"
         "    return kStrings;\n"
         "}\n"
         "\n"
         "}  // namespace easelry\n";
    return o;
}

inline std::string rcText(const std::vector<Entry>& entries) {
    std::string o;
    o += "// Generated by strgen from src/resources/strings.txt; edit that file, not this one.\n";
    if (entries.empty()) return o;  // an empty STRINGTABLE block is not accepted by windres
    o += "STRINGTABLE\nBEGIN\n";
    for (const Entry& e : entries) o += "    " + std::to_string(e.id) + ", \"" + escapeRc(e.text) + "\"\n";
    o += "END\n";
    return o;
}

// ---------------------------------------------------------------------------
// Translations
// ---------------------------------------------------------------------------

// How many mnemonic ampersands a text has ("&&" is a literal ampersand).
inline int mnemonicCount(std::string_view text) {
    int n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (i + 1 < text.size() && text[i + 1] == '&')
            ++i;
        else
            ++n;
    }
    return n;
}

namespace detail {

inline std::string joined(const std::vector<std::string>& parts) {
    if (parts.empty()) return "none";
    std::string o;
    for (const std::string& p : parts) o += (o.empty() ? "" : " ") + p;
    return o;
}

inline std::vector<std::string> splitBars(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t bar = text.find('|', start);
        out.emplace_back(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) return out;
        start = bar + 1;
    }
}

}  // namespace detail

// Why `translated` cannot stand in for the program's text `own`, or "" when
// it can. Shared with rctranslate, which checks the menu and dialog texts
// by the same rules.
inline std::string translationProblem(std::string_view own, std::string_view translated) {
    const std::vector<std::string> ownSpecs = formatSpecifiers(own);
    const std::vector<std::string> newSpecs = formatSpecifiers(translated);
    if (ownSpecs != newSpecs)
        return "its conversions (" + detail::joined(newSpecs) + ") differ from the original's (" +
               detail::joined(ownSpecs) + ")";
    const int ownMnemonics = mnemonicCount(own), newMnemonics = mnemonicCount(translated);
    if (ownMnemonics != newMnemonics)
        return "it has " + std::to_string(newMnemonics) + " mnemonic '&' where the original has " +
               std::to_string(ownMnemonics);
    const auto tabs = [](std::string_view t) { return std::count(t.begin(), t.end(), '\t'); };
    if (tabs(own) != tabs(translated))
        return "it has " + std::to_string(tabs(translated)) + " tab(s) where the original has " +
               std::to_string(tabs(own));
    const auto leading = [](std::string_view t) { return !t.empty() && t.front() == ' '; };
    const auto trailing = [](std::string_view t) { return !t.empty() && t.back() == ' '; };
    if (leading(own) != leading(translated))
        return leading(own) ? "the original starts with a space and it does not"
                            : "it starts with a space and the original does not";
    if (trailing(own) != trailing(translated))
        return trailing(own) ? "the original ends with a space and it does not"
                             : "it ends with a space and the original does not";
    if (own.find('|') != std::string_view::npos) {
        const std::vector<std::string> a = detail::splitBars(own), b = detail::splitBars(translated);
        if (a.size() != b.size())
            return "it has " + std::to_string(b.size()) + " filter fields where the original has " +
                   std::to_string(a.size());
        for (size_t k = 1; k < a.size(); k += 2)
            if (a[k] != b[k]) return "its filter pattern \"" + b[k] + "\" should be \"" + a[k] + "\"";
    }
    return std::string();
}

// Checks that `translated` (from `translatedFile`) gives every number of
// `own` (from `ownFile`) exactly one usable text and has no other numbers.
// Both lists come from parseStrings. Returns false with every problem in
// `errors`, one "file:line: error: ..." per element.
inline bool checkTranslation(const std::vector<Entry>& own, const std::string& ownFile,
                             const std::vector<Entry>& translated, const std::string& translatedFile,
                             std::vector<std::string>& errors) {
    errors.clear();
    std::map<int, const Entry*> byId;
    for (const Entry& e : translated) byId.emplace(e.id, &e);
    std::map<int, const Entry*> ownById;
    for (const Entry& e : own) {
        ownById.emplace(e.id, &e);
        const auto it = byId.find(e.id);
        if (it == byId.end()) {
            errors.push_back(detail::at(ownFile, e.line) + "string " + std::to_string(e.id) +
                             " has no translation in " + translatedFile);
            continue;
        }
        const std::string problem = translationProblem(e.text, it->second->text);
        if (!problem.empty())
            errors.push_back(detail::at(translatedFile, it->second->line) + "string " + std::to_string(e.id) + ": " +
                             problem);
    }
    for (const Entry& e : translated)
        if (!ownById.count(e.id))
            errors.push_back(detail::at(translatedFile, e.line) + "string " + std::to_string(e.id) +
                             " is not one of the program's (" + ownFile + ")");
    std::sort(errors.begin(), errors.end());
    return errors.empty();
}

// The STRINGTABLE of a language pack, generated from `sourceName`.
inline std::string translationRcText(const std::vector<Entry>& entries, const std::string& sourceName) {
    std::string o = "// Generated by strgen from " + sourceName + "; edit that file, not this one.\n";
    if (entries.empty()) return o;
    o += "STRINGTABLE\nBEGIN\n";
    for (const Entry& e : entries) o += "    " + std::to_string(e.id) + ", \"" + escapeRc(e.text) + "\"\n";
    o += "END\n";
    return o;
}

// Writes `content` to `path` through a temporary file renamed over it, so a
// failed run never leaves a half-written output behind. A file that already
// holds exactly `content` is left alone, so what includes it is not rebuilt.
inline bool writeFile(const std::string& path, const std::string& content, std::string& error) {
    {
        std::ifstream old(path, std::ios::binary);
        if (old) {
            const std::string held((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
            if (!old.bad() && held == content) return true;
        }
    }
    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = "cannot create " + temp;
        return false;
    }
    const size_t written = std::fwrite(content.data(), 1, content.size(), f);
    const bool closed = std::fclose(f) == 0;
    if (written != content.size() || !closed) {
        std::remove(temp.c_str());
        error = "cannot write " + temp;
        return false;
    }
    std::remove(path.c_str());  // rename does not replace an existing file everywhere
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        error = "cannot rename " + temp + " to " + path;
        return false;
    }
    return true;
}

}  // namespace strgen

#ifndef STRGEN_NO_MAIN
namespace {

// Reads and parses one strings file; reports its problems on stderr.
bool readStrings(const std::string& path, std::vector<strgen::Entry>& entries) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "strgen: cannot open %s\n", path.c_str());
        return false;
    }
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::fprintf(stderr, "strgen: cannot read %s\n", path.c_str());
        return false;
    }
    std::vector<std::string> errors;
    if (!strgen::parseStrings(source, path, entries, errors)) {
        for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
        std::fprintf(stderr, "strgen: %zu error(s) in %s; nothing written\n", errors.size(), path.c_str());
        return false;
    }
    return true;
}

int translationMain(const std::string& ownPath, const std::string& translatedPath, const std::string& outPath) {
    std::vector<strgen::Entry> own, translated;
    if (!readStrings(ownPath, own) || !readStrings(translatedPath, translated)) return 1;
    std::vector<std::string> errors;
    if (!strgen::checkTranslation(own, ownPath, translated, translatedPath, errors)) {
        for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
        std::fprintf(stderr, "strgen: %zu error(s) in the translation; nothing written\n", errors.size());
        return 1;
    }
    std::string name = translatedPath;
    const size_t src = name.rfind("/src/");
    if (src != std::string::npos) name.erase(0, src + 1);
    std::string error;
    if (!strgen::writeFile(outPath, strgen::translationRcText(translated, name), error)) {
        std::fprintf(stderr, "strgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--translation") return translationMain(argv[2], argv[3], argv[4]);
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: strgen <strings.txt> <outdir>\n"
                     "       strgen --translation <strings.txt> <translated strings.txt> <out.rc>\n");
        return 2;
    }
    const std::string sourcePath = argv[1];
    const std::string outDir = argv[2];
    std::vector<strgen::Entry> entries;
    if (!readStrings(sourcePath, entries)) return 1;

    const struct {
        const char* name;
        std::string content;
    } outputs[] = {
        {"string_table.h", strgen::headerText()},
        {"string_table.cpp", strgen::sourceText(entries)},
        {"strings.rc", strgen::rcText(entries)},
    };
    for (const auto& o : outputs) {
        std::string error;
        if (!strgen::writeFile(outDir + "/" + o.name, o.content, error)) {
            std::fprintf(stderr, "strgen: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
#endif
