#pragma once
// The settings store: sections of named values under the application key.
// The shell keeps it in the registry; tests use MemorySettingsStore.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace easelry {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // Reads a value. Returns false when it is missing. At most maxBytes bytes
    // are kept; a longer stored value is cut to that length.
    virtual bool read(std::string_view section, std::string_view name,
                      std::vector<uint8_t>& out, size_t maxBytes) = 0;
    // Writes a binary value.
    virtual void write(std::string_view section, std::string_view name,
                       const void* data, size_t size) = 0;
    // Writes a text value (stored without its terminator).
    virtual void writeText(std::string_view section, std::string_view name,
                           std::string_view text) = 0;
    // Deletes (retires) a value; a missing value is not an error.
    virtual void remove(std::string_view section, std::string_view name) = 0;

    // Reads a text value: the bytes up to the first zero, at most maxBytes - 1
    // of them. Returns an empty string when the value is missing.
    std::string readText(std::string_view section, std::string_view name, size_t maxBytes);
};

class MemorySettingsStore final : public SettingsStore {
public:
    bool read(std::string_view section, std::string_view name,
              std::vector<uint8_t>& out, size_t maxBytes) override;
    void write(std::string_view section, std::string_view name,
               const void* data, size_t size) override;
    void writeText(std::string_view section, std::string_view name,
                   std::string_view text) override;
    void remove(std::string_view section, std::string_view name) override;

    bool contains(std::string_view section, std::string_view name) const;
    std::map<std::string, std::vector<uint8_t>> values;  // "section\\name" -> bytes
};

}  // namespace easelry
