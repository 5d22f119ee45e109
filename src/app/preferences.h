#pragma once
// Model of the Preferences dialog: the General (927), Image Formats (929),
// Transparency (930) and Message Alerts (928) pages as plain values read from
// and written back to the "State" block and the format order.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/state_block.h"
#include "base/strings.h"
#include "workspace/format_order.h"
#include "workspace/workspace.h"

namespace easelry {

constexpr int kPreferencePages = 4;
enum PreferencePage : int { PageGeneral = 0, PageImageFormats = 1, PageTransparency = 2, PageAlerts = 3 };

// Control numbers of the pages.
namespace prefs_dlg {
constexpr int kSincePencilSelected = 760, kSinceButtonUp = 761;
constexpr int kDecimal = 763, kHexadecimal = 764;
constexpr int kAlertEditUsedColor = 765, kAlertShrinkPaste = 766, kAlertNoTransparent = 767;
constexpr int kAlertNoInverseScreen = 768, kAlertReplaceOnImport = 769;
constexpr int kGridSizeList = 770, kGridColorList = 771;
constexpr int kGridColor1Swatch = 772, kGridColor2Swatch = 773, kTexturePreview = 774;
constexpr int kBackgroundSwatch = 775;
constexpr int kFormatList = 870, kUp = 871, kDown = 872, kAdd = 873, kRemove = 874;
}  // namespace prefs_dlg

// Page shown first (bits 8 to 11 of the preference bits); an impossible
// stored page reads as General.
int preferencePage(uint32_t preferenceBits);
// Changing the tab: bits 0 to 3 stay, the page goes to bits 8 to 11, every
// other bit is cleared.
uint32_t preferenceBitsForTab(uint32_t preferenceBits, int page);

// General page.
struct GeneralPageValues {
    bool sincePencilSelected = false;  // 760, else 761
    bool hexadecimal = false;          // 764, else 763
    bool operator==(const GeneralPageValues&) const = default;
};
GeneralPageValues generalPageValues(uint32_t preferenceBits);
// OK: with the General page made, the bits are rebuilt from the tab and the
// two radio groups; without it only the page part changes.
uint32_t preferenceBitsOnOk(uint32_t preferenceBits, int currentTab,
                            const std::optional<GeneralPageValues>& general);

// Message Alerts page: one check box per alert flag, checked when the alert
// is shown (its bit clear).
struct AlertBox {
    int controlId;
    uint32_t flag;
};
inline constexpr std::array<AlertBox, 5> kAlertBoxes = {{
    {prefs_dlg::kAlertEditUsedColor, kAlertEditUsedColor},
    {prefs_dlg::kAlertShrinkPaste, kAlertShrinkPaste},
    {prefs_dlg::kAlertNoInverseScreen, kAlertNoInverseScreen},
    {prefs_dlg::kAlertNoTransparent, kAlertNoTransparent},
    {prefs_dlg::kAlertReplaceOnImport, kAlertReplaceOnImport},
}};
using AlertPageValues = std::array<bool, kAlertBoxes.size()>;  // checked, in kAlertBoxes order
AlertPageValues alertPageValues(uint32_t alertFlags);
// OK: the flags are cleared, then each unchecked box sets its bit.
uint32_t alertFlagsOnOk(const AlertPageValues& checked);

// Transparency page: texture cell size list (Small, Medium, Large).
constexpr std::array<uint32_t, 3> kCellSizeCodes = {4, 8, 12};
constexpr std::array<int, 3> kCellSizeNames = {1420, 1421, 1422};
// List item of the stored cell size: a stored 0 shows Medium.
int cellSizeItem(uint32_t textureOptions);
uint32_t textureOptionsWithCellSize(uint32_t textureOptions, int item);

// Grid colour schemes.
enum GridScheme : int { SchemeCustom = 0, SchemeLight = 1, SchemeMedium = 2, SchemeDark = 3 };
constexpr std::array<int, 4> kGridSchemeNames = {1423, 1424, 1425, 1426};
struct GridColors {
    uint32_t color1 = 0xFFFFFF;
    uint32_t color2 = 0xC0C0C0;
    bool operator==(const GridColors&) const = default;
};
// The scheme list's item: an impossible stored scheme shows Custom.
int gridSchemeItem(uint32_t textureOptions);
// A scheme's pair; Custom gives `customPair` (the last pair chosen this run).
GridColors gridSchemeColors(int scheme, const GridColors& customPair);
// Choosing a scheme: both grid colours from the table and the scheme number
// in bits 8 to 11 of the texture options (other bits kept). False for an
// unknown scheme (nothing changed).
bool chooseGridScheme(StateBlock& state, int scheme, const GridColors& customPair);
// "Custom...": the two colours asked for in turn (nothing when a colour
// dialog was cancelled). With both, they become the Custom pair and the
// scheme is chosen; otherwise nothing changes and the answer is false.
bool chooseCustomGrid(StateBlock& state, GridColors& customPair, std::optional<uint32_t> color1,
                      std::optional<uint32_t> color2);

// The four values the Transparency page remembers for Cancel.
struct TransparencySaved {
    uint32_t backgroundColor = 0;
    uint32_t gridColor1 = 0;
    uint32_t gridColor2 = 0;
    uint32_t textureOptions = 0;
};
TransparencySaved saveTransparency(const StateBlock& state);
// What Cancel put back, so the shell can rebuild the brush or the texture.
struct TransparencyRestored {
    bool background = false;
    bool texture = false;  // a grid colour or the texture options
};
TransparencyRestored restoreTransparency(StateBlock& state, const TransparencySaved& saved);

// Image Formats page: a working copy of the format order and the list of
// its entries the display can show.
struct FormatOrderPage {
    FormatOrder working{};
    std::vector<int> items;  // working-list entry of each list item, in list order
    int selected = -1;       // list position, -1: none
};
FormatOrderPage openFormatOrderPage(const FormatOrder& order, const DisplayCaps& display);
// "%d x %d - %s".
std::string formatOrderItemText(const FormatOrderEntry& entry, const StringLookup& lookup);
std::string formatOrderItemText(const FormatOrderPage& page, int item, const StringLookup& lookup);

struct FormatOrderButtons {
    bool up = false;
    bool down = false;
    bool add = false;
    bool remove = false;
    bool operator==(const FormatOrderButtons&) const = default;
};
FormatOrderButtons formatOrderButtons(const FormatOrderPage& page);
// Entries kept but not listed (the display cannot show them).
int hiddenFormatCount(const FormatOrderPage& page);
// Every format the working list holds, listed or not (the Add dialog's
// duplicate check).
std::vector<FormatOrderEntry> heldFormats(const FormatOrderPage& page);

void selectFormatOrderItem(FormatOrderPage& page, int item);
// Moves the selected item one place up (-1) or down (+1); false when it cannot.
bool moveFormatOrderItem(FormatOrderPage& page, int delta);
// Stores the format in the first free entry and lists it after the selected
// item (at the end when none is selected), selected. False when no entry is free.
bool addFormatOrderItem(FormatOrderPage& page, const FormatOrderEntry& entry);
// Frees the selected item's entry, deletes it and selects the item before it
// (or the first). False when nothing is selected.
bool removeFormatOrderItem(FormatOrderPage& page);
// OK: the listed entries in list order, then the entries the display could
// not show in their old order, then empty entries.
FormatOrder formatOrderOnOk(const FormatOrderPage& page);

}  // namespace easelry
