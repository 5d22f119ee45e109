// The in-memory settings store and the text reads every store shares (app/, portable).
#include "app/settings_store.h"

#include <algorithm>
#include <cstring>

namespace easelry {

// Text reads go through the virtual read, so a store supplies just the raw bytes and the cut at
// the first zero is made here. The in-memory store keeps binary and text values alike as byte
// vectors in one map, and its methods reach an entry through keyOf, which joins section and name
// with a backslash. A later write under the same pair replaces the earlier bytes.
std::string SettingsStore::readText(std::string_view section, std::string_view name, size_t maxBytes) {
    std::vector<uint8_t> bytes;
    if (maxBytes == 0 || !read(section, name, bytes, maxBytes)) return {};
    // One byte of the limit is given up for a terminator even though none is returned: with
    // maxBytes 4, a stored "abcd" is read as "abc".
    size_t n = std::min(bytes.size(), maxBytes - 1);
    auto zero = std::find(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n), 0);
    return std::string(bytes.begin(), zero);
}

static std::string keyOf(std::string_view section, std::string_view name) {
    std::string k(section);
    k += '\\';
    k += name;
    return k;
}

bool MemorySettingsStore::read(std::string_view section, std::string_view name,
                               std::vector<uint8_t>& out, size_t maxBytes) {
    auto it = values.find(keyOf(section, name));
    // A missing value leaves `out` as the caller passed it.
    if (it == values.end()) return false;
    size_t n = std::min(it->second.size(), maxBytes);
    out.assign(it->second.begin(), it->second.begin() + static_cast<std::ptrdiff_t>(n));
    return true;
}

void MemorySettingsStore::write(std::string_view section, std::string_view name,
                                const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    values[keyOf(section, name)] = std::vector<uint8_t>(p, p + size);
}

void MemorySettingsStore::writeText(std::string_view section, std::string_view name,
                                    std::string_view text) {
    write(section, name, text.data(), text.size());
}

void MemorySettingsStore::remove(std::string_view section, std::string_view name) {
    values.erase(keyOf(section, name));
}

bool MemorySettingsStore::contains(std::string_view section, std::string_view name) const {
    return values.count(keyOf(section, name)) != 0;
}

}  // namespace easelry
