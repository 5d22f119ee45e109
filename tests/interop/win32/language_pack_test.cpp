// The German language pack, bin/easelry.lpk, as the program loads it: a
// resource-only module, read as a data file, with the program's menu
// "easelry" (same items and ids), a dialog for each of the program's
// dialogs (same controls in the same order), and a text for each of the
// program's strings whose printf conversions are the program's own (the
// shell refuses any other). The program's resources are read from
// bin/easelry.exe, loaded the same way.
//
// The German texts must also fit their controls as well as the English
// ones do, measured in the dialogs' font.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "base/strings.h"
#include "gui_harness.h"

namespace easelry {
namespace {

constexpr DWORD kAsData = LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE;

std::wstring binFolder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path, n);
    return p.substr(0, p.find_last_of(L"\\/") + 1);
}

class Module {
public:
    explicit Module(const wchar_t* name) : path_(binFolder() + name) {
        handle_ = LoadLibraryExW(path_.c_str(), nullptr, kAsData);
    }
    ~Module() {
        if (handle_) FreeLibrary(handle_);
    }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    HMODULE get() const { return handle_; }
    std::string path() const { return gui::narrow(path_); }

private:
    std::wstring path_;
    HMODULE handle_ = nullptr;
};

std::vector<WORD> numberedResources(HMODULE module, LPCWSTR type) {
    std::vector<WORD> out;
    EnumResourceNamesW(
        module, type,
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) -> BOOL {
            if (IS_INTRESOURCE(name))
                reinterpret_cast<std::vector<WORD>*>(param)->push_back(static_cast<WORD>(
                    reinterpret_cast<ULONG_PTR>(name)));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&out));
    return out;
}

// Every non-empty string of a module by number, read from its string
// blocks (16 counted UTF-16 strings each, block n holding 16 (n - 1) on).
std::map<int, std::wstring> stringsOf(HMODULE module) {
    std::map<int, std::wstring> out;
    for (WORD block : numberedResources(module, MAKEINTRESOURCEW(6) /* RT_STRING */)) {
        HRSRC r = FindResourceW(module, MAKEINTRESOURCEW(block), MAKEINTRESOURCEW(6));
        HGLOBAL g = r ? LoadResource(module, r) : nullptr;
        const auto* p = static_cast<const WCHAR*>(g ? LockResource(g) : nullptr);
        if (!p) continue;
        const WCHAR* end = p + SizeofResource(module, r) / sizeof(WCHAR);
        for (int i = 0; i < 16 && p < end; ++i) {
            const WORD length = *p++;
            if (length && p + length <= end) out[(block - 1) * 16 + i] = std::wstring(p, length);
            p += length;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Dialog templates (DLGTEMPLATEEX and its DLGITEMTEMPLATEEX items)
// ---------------------------------------------------------------------------
struct Item {
    DWORD id = 0;
    std::wstring windowClass;  // a name, or "#0x80" and the like for the predefined classes
};

struct Template {
    std::wstring caption;
    std::vector<Item> items;
};

class Reader {
public:
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool ok() const { return ok_; }
    template <typename T>
    T read() {
        T v{};
        if (at_ + sizeof v > n_) {
            ok_ = false;
            return v;
        }
        memcpy(&v, p_ + at_, sizeof v);
        at_ += sizeof v;
        return v;
    }
    std::wstring text() {  // a zero-terminated UTF-16 string
        std::wstring s;
        for (WCHAR c; ok_ && (c = read<WCHAR>()) != 0;) s += c;
        return s;
    }
    std::wstring nameOrOrdinal() {
        const WCHAR first = read<WCHAR>();
        if (first == 0) return std::wstring();
        if (first == 0xFFFF) return L"#" + std::to_wstring(read<WORD>());
        return std::wstring(1, first) + text();
    }
    void skip(size_t bytes) { at_ = at_ + bytes > n_ ? (ok_ = false, n_) : at_ + bytes; }
    void alignTo4() { at_ = (at_ + 3) & ~size_t(3); }

private:
    const uint8_t* p_;
    size_t n_, at_ = 0;
    bool ok_ = true;
};

bool readTemplate(HMODULE module, WORD id, Template& out, std::string& problem) {
    HRSRC r = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
    HGLOBAL g = r ? LoadResource(module, r) : nullptr;
    const void* p = g ? LockResource(g) : nullptr;
    if (!p) {
        problem = "no dialog " + std::to_string(id);
        return false;
    }
    Reader in(static_cast<const uint8_t*>(p), SizeofResource(module, r));
    if (in.read<WORD>() != 1 || in.read<WORD>() != 0xFFFF) {
        problem = "dialog " + std::to_string(id) + " is not a DIALOGEX template";
        return false;
    }
    in.skip(8);  // help id, extended style
    const DWORD style = in.read<DWORD>();
    const WORD count = in.read<WORD>();
    in.skip(8);  // x, y, cx, cy
    in.nameOrOrdinal();  // menu
    in.nameOrOrdinal();  // class
    out.caption = in.text();
    if (style & (DS_SETFONT | DS_SHELLFONT)) {
        in.skip(6);  // point size, weight, italic, character set
        in.text();
    }
    out.items.clear();
    for (WORD i = 0; i < count && in.ok(); ++i) {
        in.alignTo4();
        in.skip(20);  // help id, extended style, style, x, y, cx, cy
        Item item;
        item.id = in.read<DWORD>();
        item.windowClass = in.nameOrOrdinal();
        in.nameOrOrdinal();  // title
        in.skip(in.read<WORD>());
        out.items.push_back(item);
    }
    if (!in.ok()) problem = "dialog " + std::to_string(id) + " ends inside its items";
    return in.ok();
}

// ---------------------------------------------------------------------------
// Menus
// ---------------------------------------------------------------------------
// The menu as lines "path id" (popups as "P", separators as "-"), and the
// texts by the same path.
void menuShape(HMENU menu, const std::string& path, std::vector<std::string>& shape,
               std::map<std::string, std::wstring>& texts) {
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 255;
        ASSERT_TRUE(GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info));
        const std::string at = path + "/" + std::to_string(i);
        texts[at] = text;
        if (info.hSubMenu) {
            shape.push_back(at + " P");
            menuShape(info.hSubMenu, at, shape, texts);
        } else if (info.fType & MFT_SEPARATOR) {
            shape.push_back(at + " -");
        } else {
            shape.push_back(at + " " + std::to_string(info.wID));
        }
    }
}

class LanguagePack : public ::testing::Test {
protected:
    Module program{L"easelry.exe"};
    Module pack{L"easelry.lpk"};
    void SetUp() override {
        ASSERT_NE(program.get(), nullptr) << program.path() << " does not load as a data file";
        ASSERT_NE(pack.get(), nullptr) << pack.path() << " does not load as a data file";
    }
};

TEST_F(LanguagePack, IsAResourceOnlyModuleWithoutEntryPoint) {
    // The headers as mapped: no entry point and no imports, so nothing runs
    // when the pack is loaded.
    const auto* base = reinterpret_cast<const uint8_t*>(reinterpret_cast<ULONG_PTR>(pack.get()) & ~ULONG_PTR(3));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    ASSERT_EQ(nt->Signature, IMAGE_NT_SIGNATURE);
    EXPECT_TRUE(nt->FileHeader.Characteristics & IMAGE_FILE_DLL);
    EXPECT_EQ(nt->OptionalHeader.AddressOfEntryPoint, 0u);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress && imports.Size >= sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        const auto* first = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
        EXPECT_EQ(first->Name, 0u) << "the pack imports from a library";
    }
}

TEST_F(LanguagePack, MenuHasTheProgramsItemsInGerman) {
    HMENU own = LoadMenuW(program.get(), L"easelry");
    HMENU german = LoadMenuW(pack.get(), L"easelry");
    ASSERT_NE(own, nullptr);
    ASSERT_NE(german, nullptr) << "no menu \"easelry\" in the pack";
    std::vector<std::string> ownShape, germanShape;
    std::map<std::string, std::wstring> ownTexts, germanTexts;
    menuShape(own, "", ownShape, ownTexts);
    menuShape(german, "", germanShape, germanTexts);
    EXPECT_EQ(germanShape, ownShape);
    EXPECT_EQ(gui::narrow(germanTexts["/0"]), "&Datei");
    EXPECT_EQ(gui::narrow(germanTexts["/1"]), "&Bearbeiten");
    EXPECT_EQ(gui::narrow(germanTexts["/1/0"]), "&Rückgängig\tStrg+Z");
    EXPECT_EQ(gui::narrow(germanTexts["/3/0/0"]), "Aus&wahlrahmen");
    DestroyMenu(own);
    DestroyMenu(german);
}

TEST_F(LanguagePack, HasEveryDialogWithTheSameControls) {
    const std::vector<WORD> ids = numberedResources(program.get(), MAKEINTRESOURCEW(5));
    ASSERT_GE(ids.size(), 30u);
    for (WORD id : ids) {
        Template own, german;
        std::string problem;
        ASSERT_TRUE(readTemplate(program.get(), id, own, problem)) << problem;
        if (!readTemplate(pack.get(), id, german, problem)) {
            ADD_FAILURE() << "pack: " << problem;
            continue;
        }
        ASSERT_EQ(german.items.size(), own.items.size()) << "dialog " << id;
        for (size_t i = 0; i < own.items.size(); ++i) {
            EXPECT_EQ(german.items[i].id, own.items[i].id) << "dialog " << id << ", control " << i;
            EXPECT_EQ(german.items[i].windowClass, own.items[i].windowClass) << "dialog " << id << ", control " << i;
        }
    }
    EXPECT_EQ(numberedResources(pack.get(), MAKEINTRESOURCEW(5)).size(), ids.size()) << "dialogs the program lacks";
    Template preferences;
    std::string problem;
    ASSERT_TRUE(readTemplate(pack.get(), 926, preferences, problem)) << problem;
    EXPECT_EQ(gui::narrow(preferences.caption), "Einstellungen");
}

TEST_F(LanguagePack, HasEveryStringWithTheProgramsConversions) {
    const std::map<int, std::wstring> own = stringsOf(program.get());
    const std::map<int, std::wstring> german = stringsOf(pack.get());
    ASSERT_GE(own.size(), 300u);
    for (const auto& [id, text] : own) {
        const auto it = german.find(id);
        if (it == german.end()) {
            ADD_FAILURE() << "string " << id << " is missing from the pack";
            continue;
        }
        EXPECT_EQ(formatSpecifiers(gui::narrow(it->second)), formatSpecifiers(gui::narrow(text))) << "string " << id;
    }
    for (const auto& [id, text] : german)
        EXPECT_TRUE(own.count(id)) << "string " << id << " is not the program's";

    // What the shell's LoadString calls read.
    const auto load = [&](int id) {
        wchar_t buffer[512] = {};
        const int n = LoadStringW(pack.get(), static_cast<UINT>(id), buffer, 512);
        return gui::narrow(std::wstring(buffer, n > 0 ? size_t(n) : 0));
    };
    EXPECT_EQ(load(1305), "&Datei");
    EXPECT_EQ(load(1307), "Ö&ffnen...\tStrg+O");
    EXPECT_EQ(load(2048), "%d Pixel");
    EXPECT_EQ(load(1517), "Aufwärts schieben");
    EXPECT_EQ(load(2243),
              "Symbolressource|*.ico|Cursorressource|*.cur|GIF|*.gif|GIF (Interlaced)|*.gif|Photoshop|*.psd|PNG|*.png");
}

// ---------------------------------------------------------------------------
// Texts that fit
// ---------------------------------------------------------------------------
INT_PTR CALLBACK quietDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// How far the text of each control of dialog `id` of `module` overflows
// it, by the control's place among the dialog's children; controls whose
// text fits are left out.
struct Overflow {
    int width = 0, height = 0;  // pixels beyond the control's text area
    std::string text;
};

std::map<int, Overflow> overflowingTexts(HMODULE module, WORD id, HWND parent) {
    std::map<int, Overflow> out;
    HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(id), parent, quietDialog, 0);
    if (!dialog) {
        ADD_FAILURE() << "dialog " << id << " cannot be created";
        return out;
    }
    HDC dc = GetDC(dialog);
    HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
    const int check = GetSystemMetrics(SM_CXMENUCHECK) + 4;  // a check box's box and gap
    int place = 0;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT), ++place) {
        wchar_t text[1024] = {}, cls[64] = {};
        GetWindowTextW(c, text, 1024);
        GetClassNameW(c, cls, 64);
        RECT box{};
        GetClientRect(c, &box);
        if (!*text || box.right <= 4 || box.bottom <= 4) continue;  // empty, or a hidden 1 x 1 part
        const LONG style = GetWindowLongW(c, GWL_STYLE);
        int width = box.right;
        UINT format = DT_CALCRECT | DT_SINGLELINE;
        if (_wcsicmp(cls, L"Static") == 0) {
            const LONG type = style & SS_TYPEMASK;
            if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_LEFTNOWORDWRAP) continue;
            if (style & (SS_ENDELLIPSIS | SS_PATHELLIPSIS)) continue;
            if (type != SS_LEFTNOWORDWRAP) format = DT_CALCRECT | DT_WORDBREAK;
            if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
        } else if (_wcsicmp(cls, L"Button") == 0) {
            const LONG type = style & BS_TYPEMASK;
            if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
                width -= 2 * GetSystemMetrics(SM_CXEDGE) + 4;
            else if (type == BS_GROUPBOX)
                width -= 2 * 8;
            else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                     type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE)
                width -= check;
            else
                continue;
        } else {
            continue;
        }
        RECT need{0, 0, width, 0};
        DrawTextW(dc, text, -1, &need, format);
        Overflow o;
        o.width = std::max(0, int(need.right) - width);
        o.height = format & DT_WORDBREAK ? std::max(0, int(need.bottom - box.bottom)) : 0;
        o.text = gui::narrow(text);
        if (o.width || o.height) out[place] = o;
    }
    SelectObject(dc, oldFont);
    ReleaseDC(dialog, dc);
    DestroyWindow(dialog);
    return out;
}

// Each German text is measured in its dialog's font and compared with the
// English text of the same control. The measure is the test bed's font,
// not every system's, and a few English texts overflow by it already; so a
// German text fails only where it overflows further than the English one.
TEST_F(LanguagePack, GermanTextsFitTheirControlsAsTheEnglishOnesDo) {
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    for (WORD id : numberedResources(program.get(), MAKEINTRESOURCEW(5))) {
        std::map<int, Overflow> english = overflowingTexts(program.get(), id, parent);
        for (const auto& [place, german] : overflowingTexts(pack.get(), id, parent)) {
            const Overflow& own = english[place];
            EXPECT_TRUE(german.width <= own.width && german.height <= own.height)
                << "dialog " << id << ", control " << place << ": \"" << german.text << "\" overflows by "
                << german.width << " x " << german.height << " pixels, the English \"" << own.text << "\" by "
                << own.width << " x " << own.height;
        }
    }
    DestroyWindow(parent);
}

// With EASELRY_ARTIFACTS set: a picture of a German dialog, to look at.
TEST_F(LanguagePack, PictureOfAGermanDialog) {
    const std::string folder = gui::artifactsFolder();
    if (folder.empty()) GTEST_SKIP() << "EASELRY_ARTIFACTS is not set";
    ASSERT_TRUE(gui::makeFolders(folder));
    for (WORD id : {WORD(903), WORD(924)}) {
        HWND dialog = CreateDialogParamW(pack.get(), MAKEINTRESOURCEW(id), nullptr, quietDialog, 0);
        ASSERT_NE(dialog, nullptr);
        ShowWindow(dialog, SW_SHOW);
        gui::waitUntil([] { return false; }, 300);
        gui::RgbImage image;
        ASSERT_TRUE(gui::captureWindow(dialog, image));
        EXPECT_TRUE(gui::savePng(folder + "\\language_pack_" + std::to_string(id) + ".png", image));
        DestroyWindow(dialog);
    }
}

}  // namespace
}  // namespace easelry
