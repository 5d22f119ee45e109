// The resource script: its menu as the menu rules and the status bar need
// it, and, compiled with the resource compiler, its accelerator tables and
// the other resources the program loads by number.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "resource_test_support.h"
#include "resources/resource.h"
#include "string_table.h"

namespace {

using restest::MenuNode;

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return std::string();
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// The quoted text at the start of `s` (script escapes \t, \\ and "" undone);
// `rest` receives what follows the closing quote.
std::optional<std::string> quoted(const std::string& s, std::string& rest) {
    if (s.empty() || s[0] != '"') return std::nullopt;
    std::string o;
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '"') {
            if (i + 1 < s.size() && s[i + 1] == '"') {
                o += '"';
                ++i;
                continue;
            }
            rest = s.substr(i + 1);
            return o;
        }
        if (s[i] == '\\' && i + 1 < s.size()) {
            ++i;
            o += s[i] == 't' ? '\t' : s[i];
            continue;
        }
        o += s[i];
    }
    return std::nullopt;
}

// Reads the menu template named `name` from the script text: POPUP, MENUITEM
// and MENUITEM SEPARATOR lines between nested BEGIN and END.
bool menuOfScript(const std::string& script, const std::string& name, std::vector<MenuNode>& top,
                  std::string& problem) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < script.size()) {
        size_t end = script.find('\n', pos);
        if (end == std::string::npos) end = script.size();
        std::string line = script.substr(pos, end - pos);
        const size_t comment = line.find("//");
        if (comment != std::string::npos) line.erase(comment);
        lines.push_back(trim(line));
        pos = end + 1;
    }
    size_t i = 0;
    while (i < lines.size() && lines[i] != name + " MENU") ++i;
    if (i == lines.size()) {
        problem = "no menu " + name;
        return false;
    }
    ++i;
    std::vector<std::vector<MenuNode>*> open;  // the lists being filled
    std::vector<MenuNode>* pendingPopup = nullptr;
    if (i >= lines.size() || lines[i] != "BEGIN") {
        problem = "menu does not start with BEGIN";
        return false;
    }
    open.push_back(&top);
    for (++i; i < lines.size() && !open.empty(); ++i) {
        const std::string& l = lines[i];
        if (l.empty()) continue;
        if (l == "BEGIN") {
            if (!pendingPopup) {
                problem = "BEGIN without POPUP at line " + std::to_string(i + 1);
                return false;
            }
            open.push_back(pendingPopup);
            pendingPopup = nullptr;
        } else if (l == "END") {
            open.pop_back();
        } else if (l.rfind("POPUP ", 0) == 0) {
            std::string rest;
            const auto text = quoted(trim(l.substr(6)), rest);
            if (!text) {
                problem = "bad POPUP line " + std::to_string(i + 1);
                return false;
            }
            MenuNode n;
            n.kind = MenuNode::Popup;
            n.text = *text;
            open.back()->push_back(n);
            pendingPopup = &open.back()->back().children;
        } else if (l == "MENUITEM SEPARATOR") {
            MenuNode n;
            n.kind = MenuNode::Separator;
            open.back()->push_back(n);
        } else if (l.rfind("MENUITEM ", 0) == 0) {
            std::string rest;
            const auto text = quoted(trim(l.substr(9)), rest);
            rest = trim(rest);
            if (!text || rest.empty() || rest[0] != ',') {
                problem = "bad MENUITEM line " + std::to_string(i + 1);
                return false;
            }
            MenuNode n;
            n.text = *text;
            n.id = std::stoi(trim(rest.substr(1)));
            open.back()->push_back(n);
        } else {
            problem = "unexpected line " + std::to_string(i + 1) + ": " + l;
            return false;
        }
    }
    if (!open.empty()) {
        problem = "menu not closed";
        return false;
    }
    return true;
}

void collectItems(const std::vector<MenuNode>& nodes, std::vector<int>& ids) {
    for (const MenuNode& n : nodes) {
        if (n.kind == MenuNode::Item) ids.push_back(n.id);
        collectItems(n.children, ids);
    }
}

std::vector<int> ids(const std::vector<MenuNode>& nodes) {
    std::vector<int> v;
    for (const MenuNode& n : nodes) v.push_back(n.kind == MenuNode::Separator ? 0 : n.id);
    return v;
}

class ResourceScript : public ::testing::Test {
protected:
    void SetUp() override {
        const auto text = restest::readFile(restest::repoRoot() + "/src/resources/win32/easelry.rc");
#ifdef _WIN32
        if (!text) GTEST_SKIP() << "the script is not reachable from here";
#endif
        ASSERT_TRUE(text) << "cannot read easelry.rc";
        script_ = *text;
        std::string problem;
        ASSERT_TRUE(menuOfScript(script_, "EASELRY", menu_, problem)) << problem;
    }
    std::string script_;
    std::vector<MenuNode> menu_;
};

// The status bar shows string N for an item N, the toolbar and the tool
// name string N - 224.
TEST_F(ResourceScript, EveryMenuCommandHasStatusHelpAndTooltip) {
    std::vector<int> items;
    collectItems(menu_, items);
    ASSERT_GT(items.size(), 40u);
    for (const int id : items) {
        const char* help = easelry::builtinString(id);
        const char* tip = easelry::builtinString(id - 224);
        EXPECT_TRUE(help && *help) << "no status help " << id;
        EXPECT_TRUE(tip && *tip) << "no tooltip " << id - 224 << " for " << id;
    }
    const std::set<int> unique(items.begin(), items.end());
    EXPECT_EQ(unique.size(), items.size()) << "a command appears twice";
}

TEST_F(ResourceScript, MenuBarLeavesTheRunTimeItemsToTheShell) {
    ASSERT_EQ(menu_.size(), 5u);
    const char* titles[] = {"&File", "&Edit", "&View", "&Tools", "&Help"};
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(menu_[k].kind, MenuNode::Popup);
        EXPECT_EQ(menu_[k].text, titles[k]);
    }
    EXPECT_EQ(ids(menu_[0].children), (std::vector<int>{1031}));
    EXPECT_EQ(menu_[0].children[0].text, "E&xit\tAlt+F4");
    EXPECT_EQ(ids(menu_[4].children), (std::vector<int>{1101, 0, 1105}));
    std::vector<int> items;
    collectItems(menu_, items);
    for (const int id : items) {
        EXPECT_FALSE(id >= 1021 && id <= 1030) << id << " is added at run time";
        EXPECT_FALSE(id >= 1035 && id <= 1039) << id << " is added at run time";
        EXPECT_FALSE(id == 1102 || id == 1103 || id == 1104 || id == 1106) << id << " is added at run time";
    }
}

// The menu rules reach the Edit, View and Tools items by number, except the
// Windows XP submenu, which they find at position 8 of Tools.
TEST_F(ResourceScript, ToolsPopupHasTheWindowsXpSubmenuAtPosition8) {
    const std::vector<MenuNode>& tools = menu_[3].children;
    ASSERT_GT(tools.size(), 8u);
    EXPECT_EQ(tools[8].kind, MenuNode::Popup);
    EXPECT_EQ(tools[8].text, "Windows &XP Effects");
    EXPECT_EQ(ids(tools[8].children), (std::vector<int>{1098}));
    std::vector<int> items;
    collectItems(menu_, items);
    for (int tool = 1076; tool <= 1090; ++tool)  // each tool item takes the check mark
        EXPECT_NE(std::find(items.begin(), items.end(), tool), items.end()) << tool;
    EXPECT_EQ(ids(menu_[1].children),
              (std::vector<int>{1041, 1042, 0, 1043, 1044, 1045, 1046, 1047, 0, 1048, 0, 1049}));
    EXPECT_EQ(ids(menu_[2].children), (std::vector<int>{1065, 1066, 0, 1067, 1064, 1068, 0, 1062, 1063}));
}

// ---------------------------------------------------------------------------
// The compiled script
// ---------------------------------------------------------------------------
class CompiledScript : public ResourceScript {
protected:
    void SetUp() override {
        ResourceScript::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!restest::windresAvailable()) GTEST_SKIP() << "no resource compiler to run here";
        ASSERT_FALSE(dir_.path().empty());
        // Stand-ins for the drawn art, which another build step makes.
        ASSERT_TRUE(restest::writeFile(dir_.file("icon50.ico"), restest::tinyIconFile(1)));
        for (int n = 60; n <= 69; ++n)
            ASSERT_TRUE(restest::writeFile(dir_.file("cursor" + std::to_string(n) + ".cur"), restest::tinyIconFile(2)));
        std::string res, log;
        const std::string src = restest::repoRoot() + "/src/resources";
        // The control bitmaps come from the art the build draws.
        const std::string art = std::string(EASELRY_GENERATED) + "/art";
        ASSERT_TRUE(restest::compileRes(dir_, src + "/win32/easelry.rc", {src + "/win32", src, EASELRY_GENERATED, dir_.path(), art},
                                        res, log))
            << log;
        EXPECT_EQ(log, "");
        ASSERT_TRUE(restest::parseRes(res, res_));
    }
    restest::TempDir dir_;
    std::vector<restest::ResEntry> res_;
};

TEST_F(CompiledScript, MenuIsTheOneTheScriptSpellsOut) {
    const restest::ResEntry* m = restest::findRes(res_, 4, u"EASELRY");
    ASSERT_NE(m, nullptr);
    std::vector<MenuNode> compiled;
    ASSERT_TRUE(restest::menuOfRes(*m, compiled));
    EXPECT_EQ(compiled, menu_);
}

struct Accel {
    uint16_t flags, key, command;
    bool operator<(const Accel& o) const {
        return std::tie(key, flags, command) < std::tie(o.key, o.flags, o.command);
    }
    bool operator==(const Accel&) const = default;
};

std::vector<Accel> accelerators(const restest::ResEntry& e, bool& lastMarked) {
    std::vector<Accel> v;
    lastMarked = false;
    for (size_t at = 0; at + 8 <= e.data.size(); at += 8) {
        const uint16_t flags = restest::get16(e.data, at);
        v.push_back({static_cast<uint16_t>(flags & 0x7F), restest::get16(e.data, at + 2), restest::get16(e.data, at + 4)});
        if (flags & 0x80) {
            lastMarked = at + 8 == e.data.size();
            break;
        }
    }
    std::sort(v.begin(), v.end());
    return v;
}

TEST_F(CompiledScript, AcceleratorTablesMatchTheKeyTable) {
    constexpr uint16_t VIRT = 0x01, SHIFT = 0x04, CTRL = 0x08, ALT = 0x10;
    constexpr uint16_t VK_BACK = 0x08, VK_RETURN = 0x0D, VK_INSERT = 0x2D, VK_DELETE = 0x2E;
    const struct {
        uint16_t key, modifiers, command;
        bool standalone, linked;
    } keys[] = {
        {'A', CTRL, 1048, true, true},       {'A', ALT, 1030, false, true},      {'C', CTRL, 1044, true, true},
        {'I', ALT, 1120, true, true},        {'M', CTRL, 1099, true, true},      {'N', ALT, 1027, true, false},
        {'P', ALT, 1116, true, true},        {'R', ALT, 1121, true, true},       {'V', CTRL, 1045, true, true},
        {VK_BACK, ALT, 1041, true, true},    {VK_DELETE, 0, 1047, true, true},   {VK_DELETE, SHIFT, 1043, true, true},
        {VK_INSERT, CTRL, 1044, true, true}, {VK_INSERT, SHIFT, 1045, true, true}, {VK_RETURN, ALT, 1025, true, false},
        {'X', CTRL, 1043, true, true},       {'X', ALT, 1028, true, false},      {'Y', CTRL, 1042, true, true},
        {'Z', CTRL, 1041, true, true},       {'O', CTRL, 1022, true, false},     {'S', CTRL, 1023, true, false},
        {'1', CTRL, 2000, true, true},       {'2', CTRL, 2001, true, true},      {'3', CTRL, 2002, true, true},
        {'4', CTRL, 2003, true, true},       {'5', CTRL, 2004, true, true},      {'I', CTRL, 1049, true, true},
    };
    for (const uint16_t table : {80, 81}) {
        std::vector<Accel> want;
        for (const auto& k : keys)
            if (table == 80 ? k.standalone : k.linked)
                want.push_back({static_cast<uint16_t>(VIRT | k.modifiers), k.key, k.command});
        std::sort(want.begin(), want.end());
        const restest::ResEntry* e = restest::findRes(res_, 9, table);
        ASSERT_NE(e, nullptr) << table;
        bool lastMarked = false;
        EXPECT_EQ(accelerators(*e, lastMarked), want) << "table " << table;
        EXPECT_TRUE(lastMarked) << table;
    }
}

TEST_F(CompiledScript, HoldsEveryResourceTheProgramLoadsByNumber) {
    EXPECT_NE(restest::findRes(res_, 14, 50), nullptr) << "program icon";
    for (uint16_t n = 60; n <= 69; ++n) EXPECT_NE(restest::findRes(res_, 12, n), nullptr) << "cursor " << n;
    for (const uint16_t d : {IDD_ABOUT, IDD_INTERNET_SERVICES, IDD_CHECK_VERSION, IDD_ICONS_ONLINE, IDD_LANGUAGE})
        EXPECT_NE(restest::findRes(res_, 5, d), nullptr) << "dialog " << d;
    EXPECT_NE(restest::findRes(res_, 16, 1), nullptr) << "version information";
    const restest::ResEntry* manifest = restest::findRes(res_, 24, 1);
    ASSERT_NE(manifest, nullptr);
    EXPECT_EQ(manifest->data, restest::readFile(restest::repoRoot() + "/src/resources/win32/easelry.manifest").value_or(""));
    for (const restest::ResEntry& e : res_) EXPECT_EQ(e.language, 0x0409) << "type " << e.type.id;
}

TEST_F(CompiledScript, VersionInformationNamesTheProgram) {
    const restest::ResEntry* v = restest::findRes(res_, 16, 1);
    ASSERT_NE(v, nullptr);
    // VS_FIXEDFILEINFO follows the 6-byte header, "VS_VERSION_INFO" and padding.
    const size_t fixed = v->data.find(std::string("\xBD\x04\xEF\xFE", 4));
    ASSERT_NE(fixed, std::string::npos);
    EXPECT_EQ(restest::get32(v->data, fixed + 8), 0x00010000u);   // file version 1.0
    EXPECT_EQ(restest::get32(v->data, fixed + 12), 0x00000000u);  // .0.0
    auto utf16 = [](const std::string& s) {
        std::string o;
        for (const char c : s) {
            o += c;
            o += '\0';
        }
        return o;
    };
    for (const char* value : {"Ikonel", "Ikonel Easelry", "Ikonel Easelry icon editor", "easelry.exe", "1.0.0.0"})
        EXPECT_NE(v->data.find(utf16(value)), std::string::npos) << value;
}

}  // namespace
