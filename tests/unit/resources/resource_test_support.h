/*
 * Carries a resource script from source text to values a test can compare. compileRes runs the
 * compiler through the shell inside a TempDir and hands back the bytes, so the folder need not
 * outlive that call. parseRes splits those bytes into entries, findRes picks one, and stringsOfRes
 * and menuOfRes decode entry data further. The readers rest on get16 and get32, which check no
 * bounds: callers compare the offset with the end first. A false result can leave the output
 * partly filled.
 */
#pragma once
// Helpers of the resource tests: where the sources are, running the resource
// compiler, and reading the compiled .res file (the 32-bit resource file
// format: a header per resource, then its data, both aligned to 4 bytes).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace restest {

// The repository root, from the fixtures folder the build names.
inline std::string repoRoot() {
    std::string f = EASELRY_FIXTURES;
    const std::string tail = "/tests/fixtures";
    // The size test comes first because the subtraction is unsigned and would wrap for a shorter
    // path. "/src/tests/fixtures" becomes "/src"; a path with another ending comes back unchanged.
    if (f.size() >= tail.size() && f.compare(f.size() - tail.size(), tail.size(), tail) == 0)
        f.erase(f.size() - tail.size());
    return f;
}

inline std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives nullopt, which callers can tell from an empty file's
    // empty string.
    if (!in) return std::nullopt;
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return s;
}

inline bool writeFile(const std::string& path, const std::string& bytes) {
    // Binary mode keeps newline bytes as given on every platform; an existing file is replaced.
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// ---------------------------------------------------------------------------
// The resource compiler (mingw windres), run natively. Under Windows builds
// of the tests there is none to run.
// ---------------------------------------------------------------------------
inline std::string windresCommand() {
    const char* e = std::getenv("EASELRY_WINDRES");
    // A variable that is set but empty counts as unset.
    return e && *e ? std::string(e) : std::string("x86_64-w64-mingw32-windres");
}

inline bool windresAvailable() {
#ifdef _WIN32
    return false;
#else
    const std::string cmd = windresCommand() + " --version >/dev/null 2>&1";
    // The shell returns a nonzero status for a command it cannot find, so a missing compiler gives
    // false.
    return std::system(cmd.c_str()) == 0;
#endif
}

// A fresh temporary folder, removed with its files when the object goes.
class TempDir {
public:
    TempDir() {
#ifndef _WIN32
        // mkdtemp writes the chosen name over the X's, so this must be a writable array. If it
        // fails, path_ stays empty.
        char pattern[] = "/tmp/easelry-res-XXXXXX";
        if (mkdtemp(pattern)) path_ = pattern;
#endif
    }
    ~TempDir() {
        // An empty path means no folder was made, so there is nothing to remove.
        if (!path_.empty()) {
            const std::string cmd = "rm -rf '" + path_ + "'";
            if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", path_.c_str());
        }
    }
    // A copy would remove the same folder a second time, perhaps while the other object still uses
    // it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Compiles `script` to a .res file in `dir`; `includes` are the -I folders.
// Returns the compiler's messages in `log` (warnings included); true when it
// succeeded.
inline bool compileRes(const TempDir& dir, const std::string& script, const std::vector<std::string>& includes,
                       std::string& resBytes, std::string& log) {
    const std::string res = dir.file("out.res");
    const std::string logFile = dir.file("windres.log");
    // Code page 65001 is UTF-8, so non-ASCII text in the script is read as such.
    std::string cmd = windresCommand() + " --codepage=65001";
    for (const std::string& i : includes) cmd += " -I '" + i + "'";
    // Standard output is redirected first, then standard error joined to it; the other order would
    // leave the errors out of the log.
    cmd += " -O res -o '" + res + "' '" + script + "' >'" + logFile + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    // Read before the status is checked, so that a failed run also delivers its messages.
    log = readFile(logFile).value_or("");
    // Leaving here keeps an out.res from an earlier run in the same folder from passing as this
    // run's result.
    if (rc != 0) return false;
    auto bytes = readFile(res);
    if (!bytes) return false;
    resBytes = std::move(*bytes);
    return true;
}

// A tiny but well-formed .ico (type 1) or .cur (type 2) file: one 1 x 1
// 32-bit image.
inline std::string tinyIconFile(int type) {
    std::string image;
    auto put16 = [](std::string& s, uint32_t v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>((v >> 8) & 0xFF);
    };
    auto put32 = [&](std::string& s, uint32_t v) {
        put16(s, v & 0xFFFF);
        put16(s, v >> 16);
    };
    put32(image, 40);
    put32(image, 1);
    // The height counts the pixel rows and the mask rows together, so one visible row is stored as
    // 2.
    put32(image, 2);
    put16(image, 1);
    put16(image, 32);
    // The second field is the size of the bits: 4 bytes of pixel plus 4 of mask row make 8.
    for (int i = 0; i < 6; ++i) put32(image, i == 1 ? 8 : 0);
    put32(image, 0xFF0000FFu);  // one pixel
    put32(image, 0);            // its mask row
    std::string f;
    put16(f, 0);
    put16(f, static_cast<uint32_t>(type));
    put16(f, 1);
    f += '\x01';
    f += '\x01';
    f += '\0';
    f += '\0';
    // In a cursor these two fields hold the hotspot, here 0, 0; in an icon they hold the planes
    // and the bits per pixel.
    put16(f, type == 2 ? 0 : 1);
    put16(f, type == 2 ? 0 : 32);
    put32(f, static_cast<uint32_t>(image.size()));
    // The image starts after the 6-byte file header and one 16-byte directory entry: 6 + 16 = 22.
    put32(f, 22);
    return f + image;
}

// ---------------------------------------------------------------------------
// Reading a .res file
// ---------------------------------------------------------------------------
struct ResName {
    // Tells which of the two fields below counts; readResName leaves the other as it was.
    bool isId = true;
    uint16_t id = 0;
    std::u16string name;
};

struct ResEntry {
    ResName type;
    ResName name;
    uint16_t language = 0;
    std::string data;
};

// Low byte first: 34 12 gives 0x1234. The casts to unsigned char keep bytes from 0x80 up from
// being sign-extended. Needs at + 1 to lie inside b.
inline uint16_t get16(const std::string& b, uint64_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

inline uint32_t get32(const std::string& b, uint64_t at) {
    return static_cast<uint32_t>(get16(b, at)) | (static_cast<uint32_t>(get16(b, at + 2)) << 16);
}

// Reads a name or id field at `at` within [0, end); advances `at`.
inline bool readResName(const std::string& b, uint64_t& at, uint64_t end, ResName& out) {
    if (at + 2 > end) return false;
    // 0xFFFF marks a numeric id in the next two bytes. Any other value is already the first
    // character of a name, so the loop below reads it again.
    if (get16(b, at) == 0xFFFF) {
        if (at + 4 > end) return false;
        out.isId = true;
        out.id = get16(b, at + 2);
        at += 4;
        return true;
    }
    out.isId = false;
    out.name.clear();
    while (true) {
        // Checked for each character, so a name without its terminating zero stops at the header's
        // end.
        if (at + 2 > end) return false;
        const uint16_t c = get16(b, at);
        at += 2;
        if (c == 0) return true;
        out.name += static_cast<char16_t>(c);
    }
}

inline bool parseRes(const std::string& b, std::vector<ResEntry>& out) {
    out.clear();
    uint64_t p = 0;
    const uint64_t size = b.size();
    while (p < size) {
        if (p + 8 > size) return false;
        // Held in 64 bits so that the sums below cannot wrap, whatever sizes the file claims.
        const uint64_t dataSize = get32(b, p);
        const uint64_t headerSize = get32(b, p + 4);
        if (headerSize < 32 || p + headerSize + dataSize > size) return false;
        ResEntry e;
        uint64_t at = p + 8;
        const uint64_t headerEnd = p + headerSize;
        if (!readResName(b, at, headerEnd, e.type) || !readResName(b, at, headerEnd, e.name)) return false;
        // Names vary in length, so the fixed fields start at the next multiple of 4: 30 becomes
        // 32, 32 stays.
        at = (at + 3) & ~uint64_t{3};
        if (at + 16 > headerEnd) return false;
        // The language follows a 4-byte data version and 2 bytes of memory flags.
        e.language = get16(b, at + 6);
        e.data = b.substr(p + headerSize, dataSize);
        // Drops the empty entry of type 0 that opens a 32-bit .res file.
        if (!(e.type.isId && e.type.id == 0 && dataSize == 0)) out.push_back(std::move(e));
        // At p = 32, a 32-byte header and 5 data bytes end at 69, so the next entry starts at 72.
        // After unpadded last data this may pass size, which simply ends the loop.
        p = (p + headerSize + dataSize + 3) & ~uint64_t{3};
    }
    return true;
}

// Returns the first match whatever its language, or null. The pointer goes into `all` and is good
// only while that vector is unchanged.
inline const ResEntry* findRes(const std::vector<ResEntry>& all, uint16_t type, uint16_t id) {
    for (const ResEntry& e : all)
        if (e.type.isId && e.type.id == type && e.name.isId && e.name.id == id) return &e;
    return nullptr;
}

inline const ResEntry* findRes(const std::vector<ResEntry>& all, uint16_t type, const std::u16string& name) {
    for (const ResEntry& e : all)
        if (e.type.isId && e.type.id == type && !e.name.isId && e.name.name == name) return &e;
    return nullptr;
}

inline std::string utf8FromUtf16(const std::u16string& s) {
    std::string o;
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t c = s[i];
        // A surrogate pair joins into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. A half without its partner keeps its value and takes the three-byte form.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(s[i + 1]) - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            o += static_cast<char>(c);
        } else if (c < 0x800) {
            o += static_cast<char>(0xC0 | (c >> 6));
            o += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            o += static_cast<char>(0xE0 | (c >> 12));
            o += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            o += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            o += static_cast<char>(0xF0 | (c >> 18));
            o += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            o += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            o += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return o;
}

// Every non-empty string of the RT_STRING blocks, by number. (The format
// cannot tell an empty string from a missing one.)
inline bool stringsOfRes(const std::vector<ResEntry>& all, std::vector<std::pair<int, std::string>>& out) {
    out.clear();
    for (const ResEntry& e : all) {
        // Type 6 is RT_STRING. Blocks are numbered from 1, so id 0 is passed over and the numbers
        // below cannot turn negative.
        if (!(e.type.isId && e.type.id == 6 && e.name.isId && e.name.id > 0)) continue;
        uint64_t at = 0;
        for (int i = 0; i < 16; ++i) {
            // Each of the 16 slots has a length, even an empty one, so a block that ends early is
            // refused.
            if (at + 2 > e.data.size()) return false;
            const uint64_t len = get16(e.data, at);
            at += 2;
            // The length counts 16-bit units, not bytes, and no zero ends the text.
            if (at + 2 * len > e.data.size()) return false;
            std::u16string s;
            for (uint64_t k = 0; k < len; ++k) s += static_cast<char16_t>(get16(e.data, at + 2 * k));
            at += 2 * len;
            // Block 7, slot 5 holds string (7 - 1) * 16 + 5 = 101.
            if (len > 0) out.emplace_back((e.name.id - 1) * 16 + i, utf8FromUtf16(s));
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Menus, as written in the script and as compiled
// ---------------------------------------------------------------------------
struct MenuNode {
    enum Kind { Item, Separator, Popup } kind = Item;
    std::string text;
    int id = 0;
    std::vector<MenuNode> children;
    // Compares the children too, so one == covers a whole menu tree.
    bool operator==(const MenuNode&) const = default;
};

// Reads the items of a standard menu template at `at`; advances it.
inline bool readMenuItems(const std::string& d, uint64_t& at, std::vector<MenuNode>& out) {
    while (true) {
        if (at + 2 > d.size()) return false;
        const uint16_t flags = get16(d, at);
        at += 2;
        MenuNode n;
        // 0x10 marks a popup, which has no id field; its id stays 0. Apart from this bit and 0x80,
        // the flags are not kept, so a grayed item compares equal to a plain one.
        if (flags & 0x10) {
            n.kind = MenuNode::Popup;
        } else {
            if (at + 2 > d.size()) return false;
            n.id = get16(d, at);
            at += 2;
        }
        std::u16string text;
        while (true) {
            if (at + 2 > d.size()) return false;
            const uint16_t c = get16(d, at);
            at += 2;
            if (c == 0) break;
            text += static_cast<char16_t>(c);
        }
        n.text = utf8FromUtf16(text);
        if (n.kind == MenuNode::Popup) {
            // The children follow the popup's text directly; the nested call stops after their
            // last item and leaves `at` on the next item of this level.
            if (!readMenuItems(d, at, n.children)) return false;
        } else if (n.id == 0 && n.text.empty()) {
            n.kind = MenuNode::Separator;
        }
        out.push_back(std::move(n));
        // 0x80 marks the last item of a level. It is tested only now because a last popup still
        // has its children to read.
        if (flags & 0x80) return true;
    }
}

inline bool menuOfRes(const ResEntry& e, std::vector<MenuNode>& out) {
    out.clear();
    // Version 0 is the standard template; others, such as the extended one, are laid out
    // differently and refused.
    if (e.data.size() < 4 || get16(e.data, 0) != 0) return false;
    // The second word counts extra header bytes before the first item. An offset past the end
    // fails at the first check in readMenuItems.
    uint64_t at = 4 + get16(e.data, 2);
    return readMenuItems(e.data, at, out);
}

}  // namespace restest
