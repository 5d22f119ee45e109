// The settings store kept in the registry under the program's key (app/win32, the frame).
#include "app/win32/registry_store.h"

#include <cstdlib>

namespace easelry {

namespace {

// Keeps settings as values in HKEY_CURRENT_USER, one registry key per section below the store's
// root. read, put and remove each build the key path with sectionPath, open the key, act on one
// value and close it again, so no handle is held between calls. write and writeText differ only in
// the type and length they pass to put. Failed writes and removals are silent; only read reports
// success.
std::string sectionPath(const std::string& root, std::string_view section) {
    std::string path = root;
    path += '\\';
    path += section;
    return path;
}

// A registry key path must not be empty, absolute or climb out of HKCU.
bool isUsableRoot(const std::string& root) {
    if (root.empty() || root.size() > 200) return false;
    if (root.front() == '\\' || root.back() == '\\') return false;
    for (unsigned char c : root)
        if (c < 0x20) return false;
    return true;
}

}  // namespace

RegistrySettingsStore::RegistrySettingsStore(std::string root) : root_(std::move(root)) {}

// Rereads the environment on each call, and falls back to the built-in key when the override is
// unset, empty, too long or refused by isUsableRoot.
std::string RegistrySettingsStore::defaultRoot() {
    char buffer[256];
    DWORD n = GetEnvironmentVariableA("EASELRY_SETTINGS_KEY", buffer, sizeof buffer);
    // When the buffer is too small the call returns the size needed, so n at or above 256 means
    // the buffer holds no usable text.
    if (n > 0 && n < sizeof buffer) {
        std::string root(buffer, n);
        if (isUsableRoot(root)) return root;
    }
    return "Software\\Ikonel\\Easelry";
}

bool RegistrySettingsStore::read(std::string_view section, std::string_view name,
                                 std::vector<uint8_t>& out, size_t maxBytes) {
    // Cleared first, so a failed read leaves out empty.
    out.clear();
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, sectionPath(root_, section).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    std::string valueName(name);
    DWORD type = 0, size = 0;
    LONG rc = RegQueryValueExA(key, valueName.c_str(), nullptr, &type, nullptr, &size);
    bool ok = false;
    if (rc == ERROR_SUCCESS) {
        std::vector<uint8_t> bytes(size);
        DWORD got = size;
        // The value may change between the two queries: if it grew, this call fails and read
        // returns false; if it shrank, got trims the buffer.
        rc = RegQueryValueExA(key, valueName.c_str(), nullptr, &type, bytes.data(), &got);
        if (rc == ERROR_SUCCESS) {
            bytes.resize(got < size ? got : size);
            // Text values come back with their terminator; callers see only the text.
            if ((type == REG_SZ || type == REG_EXPAND_SZ) && !bytes.empty() && bytes.back() == 0)
                bytes.pop_back();
            // A longer value is cut, not refused, and read still returns true.
            if (bytes.size() > maxBytes) bytes.resize(maxBytes);
            out = std::move(bytes);
            ok = true;
        }
    }
    RegCloseKey(key);
    return ok;
}

void RegistrySettingsStore::put(std::string_view section, std::string_view name, DWORD type,
                                const void* data, size_t size) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, sectionPath(root_, section).c_str(), 0, nullptr, 0,
                        KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    std::string valueName(name);
    RegSetValueExA(key, valueName.c_str(), 0, type, static_cast<const BYTE*>(data),
                   static_cast<DWORD>(size));
    RegCloseKey(key);
}

void RegistrySettingsStore::write(std::string_view section, std::string_view name,
                                  const void* data, size_t size) {
    put(section, name, REG_BINARY, data, size);
}

void RegistrySettingsStore::writeText(std::string_view section, std::string_view name,
                                      std::string_view text) {
    std::string s(text);
    // The terminator is stored too: "abc" is written as 4 bytes and read gives back 3.
    put(section, name, REG_SZ, s.c_str(), s.size() + 1);
}

void RegistrySettingsStore::remove(std::string_view section, std::string_view name) {
    HKEY key;
    // Opens without creating, so removing from an absent section adds no key.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, sectionPath(root_, section).c_str(), 0, KEY_SET_VALUE,
                      &key) != ERROR_SUCCESS)
        return;
    std::string valueName(name);
    RegDeleteValueA(key, valueName.c_str());
    RegCloseKey(key);
}

}  // namespace easelry
