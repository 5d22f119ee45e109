// rctranslate: the menus and dialog templates of a language pack, made from
// the program's own resource scripts and a dictionary of their texts.
//
//   rctranslate <dictionary.txt> <out.rc> <script.rc>...
//
// reads every MENU, MENUEX, DIALOG and DIALOGEX statement of the scripts
// (in the order given) and writes them to <out.rc> unchanged except for
// their texts, each replaced by its translation from the dictionary. Every
// other statement (icons, cursors, bitmaps, accelerators, version
// information, LANGUAGE), preprocessor lines and comments are left out; the
// pack's own script includes the result after resource.h, whose names the
// statements keep. A script may not hold a STRINGTABLE: the strings come
// from strings.txt.
//
// What is a text:
// - in a menu, every quoted literal (POPUP and MENUITEM titles);
// - in a dialog's header, the CAPTION; its FONT face and CLASS name are
//   names, checked against kNames below; a MENU name is left as it is;
// - in a dialog's body, the first argument of a control statement when it
//   is quoted, except for ICON (a resource name); the class of a CONTROL
//   (its third argument) is a name checked against kNames;
// - an empty literal is no text and stays empty.
// Any other quoted literal is refused, so nothing that users read slips
// through untranslated.
//
// The dictionary (UTF-8), one pair per line:
//
//   "English text" = "translated text"
//
// with the escapes of strings.txt inside the quotes (\n \t \r \" \\), the
// English text written as it reads, not as the script escapes it (a tab as
// \t, a quote as \" where the script has ""). Blank lines and lines whose
// first non-blank character is '#' are skipped. A text that means the same
// in both languages ("OK") is listed with itself, so every text is a
// decision. Each translation must keep the original's printf conversions,
// mnemonic count, tabs and leading and trailing space (the rules strgen
// applies to the string table).
//
// The run fails, writing nothing, when a text has no translation, when a
// dictionary entry is used by no script, or when an entry is written twice
// or breaks those rules; every problem is reported as "file:line: error: ...".
//
// The tests include this file with RCTRANSLATE_NO_MAIN defined.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#define STRGEN_NO_MAIN
#include "strgen.cpp"
#undef STRGEN_NO_MAIN

namespace rctranslate {

// Quoted literals in name positions that are not user text: the window
// classes of CONTROL statements and the dialog fonts' faces.
inline const std::set<std::string>& names() {
    static const std::set<std::string> kNames = {
        "Button",          "Static",          "Edit",           "ComboBox",         "ListBox",
        "ScrollBar",       "SysTabControl32", "msctls_updown32", "msctls_trackbar32", "msctls_progress32",
        "SysListView32",   "SysTreeView32",   "MS Shell Dlg",   "MS Shell Dlg 2",   "MS Sans Serif",
    };
    return kNames;
}

struct Dictionary {
    struct Translation {
        std::string text;
        int line = 0;
    };
    std::map<std::string, Translation> entries;  // English text -> translation
};

namespace detail {

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

// `text` quoted as the dictionary writes it, for the reports.
inline std::string quotedForDictionary(std::string_view text) {
    std::string o = "\"";
    for (const char c : text) {
        switch (c) {
            case '"': o += "\\\""; break;
            case '\\': o += "\\\\"; break;
            case '\n': o += "\\n"; break;
            case '\t': o += "\\t"; break;
            case '\r': o += "\\r"; break;
            default: o += c;
        }
    }
    return o + "\"";
}

inline std::string at(const std::string& file, int line) {
    return file + ":" + std::to_string(line) + ": error: ";
}

// Reads a quoted text with the strings.txt escapes starting at l[i] == '"';
// `i` ends after the closing quote. Returns a problem or "".
inline std::string readQuoted(std::string_view l, size_t& i, std::string& out) {
    out.clear();
    ++i;
    while (i < l.size()) {
        const char c = l[i];
        if (c == '"') {
            ++i;
            return strgen::isValidUtf8(out) ? std::string() : "text is not valid UTF-8";
        }
        if (c == '\\') {
            if (i + 1 >= l.size()) break;
            switch (l[i + 1]) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                default: return std::string("bad escape \\") + l[i + 1] + " (only \\n \\t \\r \\\" \\\\ are allowed)";
            }
            i += 2;
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "raw control character; write it as an escape";
        out += c;
        ++i;
    }
    return "unterminated quote";
}

}  // namespace detail

// Parses the dictionary; false with every problem in `errors`.
inline bool parseDictionary(std::string_view source, const std::string& fileName, Dictionary& dict,
                            std::vector<std::string>& errors) {
    dict.entries.clear();
    errors.clear();
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= source.size()) {
        size_t end = source.find('\n', pos);
        if (end == std::string_view::npos) end = source.size();
        std::string_view l = source.substr(pos, end - pos);
        ++lineNo;
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        size_t i = 0;
        while (i < l.size() && detail::isBlank(l[i])) ++i;
        if (i < l.size() && l[i] != '#') {
            std::string english, translated, problem;
            if (l[i] != '"') {
                problem = "expected a quoted English text";
            } else {
                problem = detail::readQuoted(l, i, english);
                if (problem.empty()) {
                    while (i < l.size() && detail::isBlank(l[i])) ++i;
                    if (i >= l.size() || l[i] != '=') {
                        problem = "expected '=' after the English text";
                    } else {
                        ++i;
                        while (i < l.size() && detail::isBlank(l[i])) ++i;
                        if (i >= l.size() || l[i] != '"')
                            problem = "expected a quoted translation after '='";
                        else
                            problem = detail::readQuoted(l, i, translated);
                    }
                }
                if (problem.empty()) {
                    while (i < l.size() && detail::isBlank(l[i])) ++i;
                    if (i != l.size()) problem = "unexpected text after the translation";
                }
                if (problem.empty() && english.empty()) problem = "the empty text needs no translation";
                if (problem.empty()) {
                    const std::string rule = strgen::translationProblem(english, translated);
                    if (!rule.empty()) problem = detail::quotedForDictionary(english) + ": " + rule;
                }
            }
            if (problem.empty()) {
                auto [it, inserted] = dict.entries.emplace(english, Dictionary::Translation{translated, lineNo});
                if (!inserted)
                    problem = detail::quotedForDictionary(english) + " is already translated on line " +
                              std::to_string(it->second.line);
            }
            if (!problem.empty()) errors.push_back(detail::at(fileName, lineNo) + problem);
        }
        if (end == source.size()) break;
        pos = end + 1;
    }
    if (!errors.empty()) dict.entries.clear();
    return errors.empty();
}

// ---------------------------------------------------------------------------
// Resource scripts
// ---------------------------------------------------------------------------

struct Token {
    enum Kind { Word, String, Punct } kind = Word;
    size_t begin = 0, end = 0;  // the token's bytes in the script
    int line = 0;
    std::string text;           // a word or punctuation as written; a string decoded
};

// Splits a script into tokens, leaving out comments and preprocessor lines.
// A string literal is decoded as the resource compiler reads it: "" is a
// quote, and \n \t \r \\ \" are escapes.
inline bool tokenize(std::string_view s, const std::string& fileName, std::vector<Token>& out,
                     std::vector<std::string>& errors) {
    out.clear();
    int line = 1;
    bool lineStart = true;
    size_t i = 0;
    const auto isWordChar = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
    };
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\n') {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f') {
            ++i;
            continue;
        }
        if (lineStart && c == '#') {  // a preprocessor line, with its continuations
            while (i < s.size() && s[i] != '\n') {
                if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\n') {
                    ++line;
                    ++i;
                }
                ++i;
            }
            continue;
        }
        lineStart = false;
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            while (i < s.size() && s[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            const size_t close = s.find("*/", i + 2);
            const size_t stop = close == std::string_view::npos ? s.size() : close + 2;
            line += static_cast<int>(std::count(s.begin() + static_cast<std::ptrdiff_t>(i),
                                                s.begin() + static_cast<std::ptrdiff_t>(stop), '\n'));
            i = stop;
            continue;
        }
        Token t;
        t.begin = i;
        t.line = line;
        if (c == '"') {
            t.kind = Token::String;
            ++i;
            bool closed = false;
            while (i < s.size()) {
                const char d = s[i];
                if (d == '"') {
                    if (i + 1 < s.size() && s[i + 1] == '"') {
                        t.text += '"';
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                if (d == '\n') break;
                if (d == '\\' && i + 1 < s.size()) {
                    const char n = s[i + 1];
                    switch (n) {
                        case 'n': t.text += '\n'; break;
                        case 't': t.text += '\t'; break;
                        case 'r': t.text += '\r'; break;
                        case '\\': t.text += '\\'; break;
                        case '"': t.text += '"'; break;
                        default:
                            errors.push_back(detail::at(fileName, line) + "escape \\" + std::string(1, n) +
                                             " is not supported here");
                            return false;
                    }
                    i += 2;
                    continue;
                }
                t.text += d;
                ++i;
            }
            if (!closed) {
                errors.push_back(detail::at(fileName, line) + "unterminated quote");
                return false;
            }
        } else if (isWordChar(c)) {
            t.kind = Token::Word;
            while (i < s.size() && isWordChar(s[i])) ++i;
            t.text = std::string(s.substr(t.begin, i - t.begin));
        } else {
            t.kind = Token::Punct;
            ++i;
            t.text = std::string(1, c);
        }
        t.end = i;
        out.push_back(std::move(t));
    }
    return true;
}

namespace detail {

inline bool isWord(const Token& t, std::string_view w) { return t.kind == Token::Word && t.text == w; }
inline bool opensBlock(const Token& t) { return isWord(t, "BEGIN") || (t.kind == Token::Punct && t.text == "{"); }
inline bool closesBlock(const Token& t) { return isWord(t, "END") || (t.kind == Token::Punct && t.text == "}"); }

// The index after the block that opens at tokens[open], or npos.
inline size_t afterBlock(const std::vector<Token>& tokens, size_t open) {
    int depth = 0;
    for (size_t k = open; k < tokens.size(); ++k) {
        if (opensBlock(tokens[k])) ++depth;
        if (closesBlock(tokens[k]) && --depth == 0) return k + 1;
    }
    return std::string::npos;
}

inline const std::set<std::string>& controlKeywords() {
    static const std::set<std::string> k = {
        "CONTROL",    "LTEXT",       "RTEXT",       "CTEXT",    "PUSHBUTTON", "DEFPUSHBUTTON", "PUSHBOX",
        "CHECKBOX",   "AUTOCHECKBOX", "STATE3",     "AUTO3STATE", "RADIOBUTTON", "AUTORADIOBUTTON",
        "GROUPBOX",   "EDITTEXT",    "BEDIT",       "HEDIT",    "IEDIT",      "LISTBOX",       "COMBOBOX",
        "SCROLLBAR",  "ICON",        "USERBUTTON",
    };
    return k;
}

inline const std::set<std::string>& headerKeywords() {
    static const std::set<std::string> k = {"STYLE",   "EXSTYLE",         "CAPTION", "FONT",   "CLASS",
                                            "MENU",    "CHARACTERISTICS", "VERSION", "LANGUAGE"};
    return k;
}

}  // namespace detail

// How one quoted literal of a menu or dialog is treated.
enum class Role { Text, Name, ResourceName };

struct Literal {
    size_t token = 0;
    Role role = Role::Text;
};

// One menu or dialog statement: tokens [first, last) of the script.
struct Statement {
    size_t first = 0, last = 0;
    std::vector<Literal> literals;
};

// Finds the menu and dialog statements of a script and the role of each of
// their literals. False with the problems in `errors`.
inline bool findStatements(const std::vector<Token>& tokens, const std::string& fileName, std::vector<Statement>& out,
                           std::vector<std::string>& errors) {
    out.clear();
    const size_t npos = std::string::npos;
    const size_t errorsBefore = errors.size();
    size_t k = 0;
    while (k < tokens.size()) {
        const Token& head = tokens[k];
        if (detail::isWord(head, "LANGUAGE")) {  // LANGUAGE primary, sub: one line
            const int line = head.line;
            while (k < tokens.size() && tokens[k].line == line) ++k;
            continue;
        }
        if (detail::isWord(head, "STRINGTABLE")) {
            errors.push_back(detail::at(fileName, head.line) +
                             "a STRINGTABLE in a script: the strings belong in strings.txt");
            return false;
        }
        if (k + 1 >= tokens.size()) {
            errors.push_back(detail::at(fileName, head.line) + "a statement without a resource type");
            return false;
        }
        const Token& type = tokens[k + 1];
        const bool isMenu = detail::isWord(type, "MENU") || detail::isWord(type, "MENUEX");
        const bool isDialog = detail::isWord(type, "DIALOG") || detail::isWord(type, "DIALOGEX");
        if (!isMenu && !isDialog) {
            // Another resource: a file reference on one line, or a block
            // (after header lines, as VERSIONINFO has them).
            size_t j = k + 2;
            const int line = type.line;
            while (j < tokens.size() && tokens[j].line == line && !detail::opensBlock(tokens[j])) ++j;
            size_t open = j;
            if (open < tokens.size() && !detail::opensBlock(tokens[open])) {
                // Header lines up to the block, if the next statement is not a new resource.
                static const std::set<std::string> blockTypes = {"ACCELERATORS", "VERSIONINFO", "TOOLBAR",
                                                                 "DLGINIT", "DESIGNINFO"};
                if (type.kind == Token::Word && blockTypes.count(type.text))
                    while (open < tokens.size() && !detail::opensBlock(tokens[open])) ++open;
            }
            if (open < tokens.size() && detail::opensBlock(tokens[open])) {
                j = detail::afterBlock(tokens, open);
                if (j == npos) {
                    errors.push_back(detail::at(fileName, type.line) + "a block without its END");
                    return false;
                }
            }
            k = j;
            continue;
        }

        Statement st;
        st.first = k;
        size_t open = k + 2;
        if (isDialog) {
            // The header: size, then one statement per line up to BEGIN.
            std::string keyword;
            for (; open < tokens.size() && !detail::opensBlock(tokens[open]); ++open) {
                const Token& t = tokens[open];
                if (t.kind == Token::Word && detail::headerKeywords().count(t.text)) keyword = t.text;
                if (t.kind != Token::String) continue;
                if (t.text.empty()) continue;
                if (keyword == "CAPTION")
                    st.literals.push_back({open, Role::Text});
                else if (keyword == "FONT" || keyword == "CLASS")
                    st.literals.push_back({open, Role::Name});
                else if (keyword == "MENU")
                    st.literals.push_back({open, Role::ResourceName});
                else
                    errors.push_back(detail::at(fileName, t.line) + "unexpected quoted text \"" + t.text +
                                     "\" in the header of a dialog");
            }
        } else {
            while (open < tokens.size() && !detail::opensBlock(tokens[open])) ++open;
        }
        if (open >= tokens.size()) {
            errors.push_back(detail::at(fileName, head.line) + "a menu or dialog without BEGIN");
            return false;
        }
        const size_t after = detail::afterBlock(tokens, open);
        if (after == npos) {
            errors.push_back(detail::at(fileName, head.line) + "a menu or dialog without its END");
            return false;
        }
        if (isMenu) {
            for (size_t j = open; j < after; ++j)
                if (tokens[j].kind == Token::String && !tokens[j].text.empty()) st.literals.push_back({j, Role::Text});
        } else {
            std::string control;  // the current control statement's keyword
            int argument = 0;     // its argument, counted by top-level commas
            int parens = 0;
            for (size_t j = open + 1; j + 1 < after; ++j) {
                const Token& t = tokens[j];
                if (t.kind == Token::Word && detail::controlKeywords().count(t.text)) {
                    control = t.text;
                    argument = 0;
                    parens = 0;
                    continue;
                }
                if (detail::opensBlock(t)) {
                    errors.push_back(detail::at(fileName, t.line) + "control data blocks are not supported");
                    break;
                }
                if (t.kind == Token::Punct) {
                    if (t.text == "(") ++parens;
                    if (t.text == ")") --parens;
                    if (t.text == "," && parens == 0) ++argument;
                    continue;
                }
                if (t.kind != Token::String || t.text.empty()) continue;
                if (control.empty()) {
                    errors.push_back(detail::at(fileName, t.line) + "quoted text \"" + t.text +
                                     "\" outside a control statement");
                } else if (argument == 0) {
                    st.literals.push_back({j, control == "ICON" ? Role::ResourceName : Role::Text});
                } else if (control == "CONTROL" && argument == 2) {
                    st.literals.push_back({j, Role::Name});
                } else {
                    errors.push_back(detail::at(fileName, t.line) + "unexpected quoted text \"" + t.text +
                                     "\" in argument " + std::to_string(argument + 1) + " of " + control);
                }
            }
        }
        for (const Literal& lit : st.literals)
            if (lit.role == Role::Name && !names().count(tokens[lit.token].text))
                errors.push_back(detail::at(fileName, tokens[lit.token].line) + "\"" + tokens[lit.token].text +
                                 "\" stands where a class or font name does, but is not one rctranslate knows; "
                                 "add it to its list of names");
        st.last = after;
        out.push_back(std::move(st));
        k = after;
    }
    return errors.size() == errorsBefore;
}

struct Script {
    std::string fileName;
    std::string source;
};

// Translates the menus and dialogs of `scripts` with `dict` into the
// statements of one script (`result`); false with every problem in
// `errors`. Every entry of the dictionary must be used: `dictName` names
// its file in those reports.
inline bool translate(const std::vector<Script>& scripts, const Dictionary& dict, const std::string& dictName,
                      std::string& result, std::vector<std::string>& errors) {
    result.clear();
    errors.clear();
    std::set<std::string> used;
    std::set<std::string> missing;
    std::string body;
    for (const Script& script : scripts) {
        std::vector<Token> tokens;
        if (!tokenize(script.source, script.fileName, tokens, errors)) continue;
        std::vector<Statement> statements;
        if (!findStatements(tokens, script.fileName, statements, errors)) continue;
        for (const Statement& st : statements) {
            std::string out;
            size_t copied = tokens[st.first].begin;
            for (const Literal& lit : st.literals) {
                const Token& t = tokens[lit.token];
                if (lit.role != Role::Text) continue;
                const auto it = dict.entries.find(t.text);
                if (it == dict.entries.end()) {
                    if (missing.insert(t.text).second)
                        errors.push_back(detail::at(script.fileName, t.line) + "no translation of " +
                                         detail::quotedForDictionary(t.text) + " in " + dictName);
                    continue;
                }
                used.insert(t.text);
                out.append(script.source, copied, t.begin - copied);
                out += "\"" + strgen::escapeRc(it->second.text) + "\"";
                copied = t.end;
            }
            out.append(script.source, copied, tokens[st.last - 1].end - copied);
            body += out + "\n\n";
        }
    }
    for (const auto& [english, translation] : dict.entries)
        if (!used.count(english))
            errors.push_back(detail::at(dictName, translation.line) + detail::quotedForDictionary(english) +
                             " is no text of the scripts; remove the entry");
    if (!errors.empty()) return false;
    result = std::move(body);
    return true;
}

}  // namespace rctranslate

#ifndef RCTRANSLATE_NO_MAIN
namespace {

bool readWhole(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "rctranslate: cannot open %s\n", path.c_str());
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::fprintf(stderr, "rctranslate: cannot read %s\n", path.c_str());
        return false;
    }
    return true;
}

// The path from its "src/" on, as the reports and the output's header name it.
std::string shortName(const std::string& path) {
    const size_t src = path.rfind("/src/");
    return src == std::string::npos ? path : path.substr(src + 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: rctranslate <dictionary.txt> <out.rc> <script.rc>...\n");
        return 2;
    }
    const std::string dictPath = argv[1];
    const std::string outPath = argv[2];
    std::string dictSource;
    if (!readWhole(dictPath, dictSource)) return 1;
    rctranslate::Dictionary dict;
    std::vector<std::string> errors;
    if (rctranslate::parseDictionary(dictSource, dictPath, dict, errors)) {
        std::vector<rctranslate::Script> scripts;
        for (int a = 3; a < argc; ++a) {
            rctranslate::Script s;
            s.fileName = argv[a];
            if (!readWhole(s.fileName, s.source)) return 1;
            scripts.push_back(std::move(s));
        }
        std::string result;
        if (rctranslate::translate(scripts, dict, dictPath, result, errors)) {
            result = "// Generated by rctranslate from the program's scripts and " + shortName(dictPath) +
                     "; edit those, not this file.\n\n" + result;
            std::string error;
            if (!strgen::writeFile(outPath, result, error)) {
                std::fprintf(stderr, "rctranslate: %s\n", error.c_str());
                return 1;
            }
            return 0;
        }
    }
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    std::fprintf(stderr, "rctranslate: %zu error(s); nothing written\n", errors.size());
    return 1;
}
#endif
