// The test's own settings key under HKEY_CURRENT_USER.
#include <cstring>
#include <limits>

#include "gui_harness.h"

namespace easelry::gui {

namespace {

// Reads, writes and removes values of one settings key below HKEY_CURRENT_USER, with an optional
// section as its subkey. A RegistryKey holds just the path: a call builds the full path with
// sectionPath, opens a short-lived OpenKey, does its work, and the destructor closes the handle.
// Nothing is cached, so a read sees what another process has written meanwhile. Reads and
// removeValue open an existing key, while the two writers create a missing one.
class OpenKey {
public:
    OpenKey(const std::wstring& path, REGSAM access, bool create) {
        LONG r = create ? RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, access, nullptr, &key_,
                                          nullptr)
                        : RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, &key_);
        // A failed open leaves a null handle, which callers test through get() and which keeps the
        // destructor from closing a key that was never opened.
        if (r != ERROR_SUCCESS) key_ = nullptr;
    }
    ~OpenKey() {
        if (key_) RegCloseKey(key_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

}  // namespace

// Joins the section with one backslash: path_ "A\B" and section "C" give "A\B\C". An empty section
// means the key itself.
std::wstring RegistryKey::sectionPath(std::string_view section) const {
    std::wstring p = widen(path_);
    if (!section.empty()) p += L"\\" + widen(section);
    return p;
}

bool RegistryKey::exists(std::string_view section) const {
    // An empty subkey name would open HKEY_CURRENT_USER itself, so an unset path has to be turned
    // away before the open.
    if (path_.empty()) return false;
    return OpenKey(sectionPath(section), KEY_READ, false).get() != nullptr;
}

std::optional<RegistryValue> RegistryKey::read(std::string_view section, std::string_view name) const {
    if (path_.empty()) return std::nullopt;
    OpenKey key(sectionPath(section), KEY_READ, false);
    if (!key.get()) return std::nullopt;
    const std::wstring wname = widen(name);
    DWORD type = 0, size = 0;
    // With no data buffer the call reports just the type and size, which sets how much to
    // allocate.
    if (RegQueryValueExW(key.get(), wname.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    RegistryValue value;
    value.type = type;
    value.data.resize(size);
    // The value may change between the two calls; trust only what the second
    // one reports.
    DWORD got = size;
    // A value that has grown since the first call no longer fits, the query fails and the read
    // gives nullopt. One that has shrunk is cut to the new count below. An empty value passes a
    // null buffer.
    if (RegQueryValueExW(key.get(), wname.c_str(), nullptr, &type, value.data.empty() ? nullptr : value.data.data(),
                         &got) != ERROR_SUCCESS || got > size)
        return std::nullopt;
    value.type = type;
    value.data.resize(got);
    return value;
}

std::optional<std::vector<uint8_t>> RegistryKey::readBytes(std::string_view section, std::string_view name) const {
    auto v = read(section, name);
    if (!v) return std::nullopt;
    return std::move(v->data);
}

std::optional<std::string> RegistryKey::readText(std::string_view section, std::string_view name) const {
    auto v = read(section, name);
    if (!v || (v->type != REG_SZ && v->type != REG_EXPAND_SZ)) return std::nullopt;
    // The size is in bytes and need not be even: 7 bytes give 3 characters and the odd byte is
    // dropped. Stored strings may or may not carry a terminator, so trailing nulls are stripped
    // afterwards.
    std::wstring text(v->data.size() / sizeof(wchar_t), L'\0');
    if (!text.empty()) memcpy(text.data(), v->data.data(), text.size() * sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return narrow(text);
}

std::vector<std::string> RegistryKey::valueNames(std::string_view section) const {
    std::vector<std::string> names;
    if (path_.empty()) return names;
    OpenKey key(sectionPath(section), KEY_READ, false);
    if (!key.get()) return names;
    for (DWORD i = 0;; ++i) {
        wchar_t name[16384];
        // The length goes in as buffer capacity and comes back as the name's length without its
        // terminator, so it must be set again for each index. An error, the end of the list
        // included, ends the loop with the names found so far.
        DWORD length = 16384;
        if (RegEnumValueW(key.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.push_back(narrow(std::wstring_view(name, length)));
    }
    return names;
}

bool RegistryKey::writeBinary(std::string_view section, std::string_view name, const void* data, size_t size) {
    // The registry takes a 32-bit size; a larger one would be cut by the cast below and store too
    // little.
    if (path_.empty() || size > std::numeric_limits<DWORD>::max()) return false;
    OpenKey key(sectionPath(section), KEY_WRITE, true);
    return key.get() && RegSetValueExW(key.get(), widen(name).c_str(), 0, REG_BINARY,
                                       static_cast<const BYTE*>(data), static_cast<DWORD>(size)) == ERROR_SUCCESS;
}

bool RegistryKey::writeText(std::string_view section, std::string_view name, std::string_view text) {
    if (path_.empty()) return false;
    OpenKey key(sectionPath(section), KEY_WRITE, true);
    const std::wstring wtext = widen(text);
    // REG_SZ data counts its terminator, in bytes: "ab" takes (2 + 1) * 2 = 6.
    const DWORD bytes = static_cast<DWORD>((wtext.size() + 1) * sizeof(wchar_t));
    return key.get() && RegSetValueExW(key.get(), widen(name).c_str(), 0, REG_SZ,
                                       reinterpret_cast<const BYTE*>(wtext.c_str()), bytes) == ERROR_SUCCESS;
}

bool RegistryKey::removeValue(std::string_view section, std::string_view name) {
    if (path_.empty()) return false;
    OpenKey key(sectionPath(section), KEY_SET_VALUE, false);
    return key.get() && RegDeleteValueW(key.get(), widen(name).c_str()) == ERROR_SUCCESS;
}

bool RegistryKey::removeTree() {
    if (path_.empty()) return false;
    // Never delete a key near the root by mistake.
    if (path_.find('\\') == std::string::npos) return false;
    // The return codes are ignored and the outcome is judged by looking again. The plain delete
    // runs just when the key outlived the tree delete, and a key that was not there to begin with
    // counts as removed.
    if (exists()) RegDeleteTreeW(HKEY_CURRENT_USER, widen(path_).c_str());
    if (exists()) RegDeleteKeyW(HKEY_CURRENT_USER, widen(path_).c_str());
    return !exists();
}

std::optional<int32_t> le32(const std::vector<uint8_t>& bytes, size_t offset) {
    // The offset is compared first because the unsigned subtraction would wrap: offset 5 in 3
    // bytes must fail. Four bytes at offset 0 pass, offset 1 leaves three and fails.
    if (offset > bytes.size() || bytes.size() - offset < 4) return std::nullopt;
    // The lowest byte comes first: 01 02 00 00 gives 0x201 = 513, and FF FF FF FF becomes -1
    // through the signed cast.
    const uint32_t v = uint32_t{bytes[offset]} | (uint32_t{bytes[offset + 1]} << 8) |
                       (uint32_t{bytes[offset + 2]} << 16) | (uint32_t{bytes[offset + 3]} << 24);
    return static_cast<int32_t>(v);
}

}  // namespace easelry::gui
