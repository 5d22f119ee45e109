#pragma once
// Application settings kept between runs: the "State" block, the Color B
// mode and the user's format order, in the "Persistent" section.
#include "app/settings_store.h"
#include "base/state_block.h"
#include "workspace/format_order.h"

namespace easelry {

inline constexpr char kPersistentSection[] = "Persistent";
inline constexpr char kStateValue[] = "State";
inline constexpr char kColorBModeValue[] = "Color B Mode";
inline constexpr char kNewFormatOrderValue[] = "New Format Order";
inline constexpr char kFormatPreferencesValue[] = "Format Preferences";

constexpr size_t kColorBModeBytes = 512;
constexpr size_t kFormatPreferencesBytes = 360;  // 9 records of 40 bytes
constexpr int kFormatPreferencesRecords = 9;

// Defaults applied on reading.
constexpr uint32_t kDefaultBackground = 0x806040;
constexpr uint32_t kDefaultTextureOptions = 0x10A;
constexpr uint32_t kDefaultGridColor1 = 0xFFFFFF;
constexpr uint32_t kDefaultGridColor2 = 0xCCCCCC;
constexpr int32_t kDefaultCustomSize = 48;
constexpr int32_t kMinCustomSize = 8;
constexpr int32_t kMaxCustomSize = 256;
constexpr uint32_t kDefaultAnchorsEnabled = 15;  // the four corners
constexpr uint32_t kDefaultAnchorsColorB = 12;   // the two lower corners
constexpr int32_t kDefaultDodgeBurnPercent = 25;

struct AppSettings {
    StateBlock state;
    bool colorBTransparent = false;  // Color B is transparent during drag, text entry and paste
    bool textureGrid = false;        // texture options bit 0
    bool paletteTexture = false;     // texture options bit 1
    FormatOrder newFormatOrder = defaultFormatOrder();
};

// Reads the settings with their defaults. Stored values are checked: a field
// outside its range takes its default, and format-order entries that cannot
// be formats are dropped. A one-time conversion turns an old "Format
// Preferences" value into "New Format Order"; the new value is stored before
// the old one is retired.
AppSettings readSettings(SettingsStore& store);

// Writes "State", "Color B Mode" and "New Format Order". The texture options
// take bits 0 and 1 from the two texture flags (in `settings` too, which is
// the live record).
void writeSettings(SettingsStore& store, AppSettings& settings);

// Whether the block holds a saved window layout (the preview window's left
// edge is not 0). Without one the caller places the frame and the tool
// windows by their first-run rules and turns the pixel grid on.
inline bool hasSavedLayout(const StateBlock& state) { return state.previewLeft != 0; }

// Drops impossible entries (a size outside 1..256 or an unknown colour
// format) from the used part of an order, closing up the rest; everything
// from the first empty entry on is cleared.
FormatOrder cleanFormatOrder(const FormatOrder& order);

// Byte forms of the stored order: 20 entries of width, height and colour
// format, little-endian. Decoding reads what is present, zeros for the rest.
std::array<uint8_t, kFormatOrderBytes> encodeFormatOrder(const FormatOrder& order);
FormatOrder decodeFormatOrder(std::span<const uint8_t> bytes);

}  // namespace easelry
