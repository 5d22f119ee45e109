#pragma once
// The settings store kept in the registry: HKEY_CURRENT_USER\<root>\<section>.
// The root is Software\Ikonel\Easelry unless EASELRY_SETTINGS_KEY names
// another key (used by tests, so that no test sees another's settings).
#include <windows.h>

#include <string>

#include "app/settings_store.h"

namespace easelry {

class RegistrySettingsStore final : public SettingsStore {
public:
    explicit RegistrySettingsStore(std::string root);
    // The root to use for this process.
    static std::string defaultRoot();

    bool read(std::string_view section, std::string_view name,
              std::vector<uint8_t>& out, size_t maxBytes) override;
    void write(std::string_view section, std::string_view name,
               const void* data, size_t size) override;
    void writeText(std::string_view section, std::string_view name,
                   std::string_view text) override;
    void remove(std::string_view section, std::string_view name) override;

    const std::string& root() const { return root_; }

private:
    void put(std::string_view section, std::string_view name, DWORD type,
             const void* data, size_t size);
    std::string root_;
};

}  // namespace easelry
