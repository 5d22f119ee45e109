// The model of the Preferences dialog: its pages' options, the alerts and the format order (app/, portable).
#include "app/preferences.h"

#include <algorithm>

#include "app/settings.h"

namespace easelry {

// The page is taken out as an unsigned number, so one upper bound is enough to reject a bad value.
// 0x200 gives page 2, Transparency, while 0x700 gives 7 and falls back to General.
int preferencePage(uint32_t preferenceBits) {
    const uint32_t page = (preferenceBits & kPrefPageMask) >> kPrefPageShift;
    return page < uint32_t(kPreferencePages) ? int(page) : PageGeneral;
}

uint32_t preferenceBitsForTab(uint32_t preferenceBits, int page) {
    if (page < 0 || page >= kPreferencePages) page = PageGeneral;
    // Unlike preferenceBitsOnOk without a General page, this drops every bit above the low four
    // before the page goes in: 0x10305 with page 1 becomes 0x105.
    return (preferenceBits & 0xFu) | (uint32_t(page) << kPrefPageShift);
}

GeneralPageValues generalPageValues(uint32_t preferenceBits) {
    return {(preferenceBits & kPrefUndoPencilSinceSelected) != 0, (preferenceBits & kPrefRgbHex) != 0};
}

uint32_t preferenceBitsOnOk(uint32_t preferenceBits, int currentTab,
                            const std::optional<GeneralPageValues>& general) {
    if (currentTab < 0 || currentTab >= kPreferencePages) currentTab = PageGeneral;
    const uint32_t tab = uint32_t(currentTab) << kPrefPageShift;
    // An empty `general` means there are no radio values to store, so both flags must survive as
    // they were. Clearing the page bits first keeps the old page number from mixing with the new
    // one.
    if (!general) return (preferenceBits & ~kPrefPageMask) | tab;
    // Nothing of the old bits is carried over here, so a flag added later has to be added to this
    // expression too, or OK will clear it.
    return tab | (general->hexadecimal ? kPrefRgbHex : 0u) |
           (general->sincePencilSelected ? kPrefUndoPencilSinceSelected : 0u);
}

AlertPageValues alertPageValues(uint32_t alertFlags) {
    AlertPageValues v{};
    // The sense is inverted: a set bit silences the alert, a checked box shows it. Index i means
    // the same box here and in alertFlagsOnOk, so the order of kAlertBoxes ties the two together.
    for (size_t i = 0; i < kAlertBoxes.size(); ++i) v[i] = (alertFlags & kAlertBoxes[i].flag) == 0;
    return v;
}

uint32_t alertFlagsOnOk(const AlertPageValues& checked) {
    // Starting from zero rather than from the stored flags means that bits without a check box are
    // not kept.
    uint32_t flags = 0;
    for (size_t i = 0; i < kAlertBoxes.size(); ++i)
        if (!checked[i]) flags |= kAlertBoxes[i].flag;
    return flags;
}

int cellSizeItem(uint32_t textureOptions) {
    switch (textureOptions & kTextureCellMask) {
        case 4: return 0;
        case 12: return 2;
        // The fallback affects the display alone; the stored options change when
        // textureOptionsWithCellSize is called.
        default: return 1;  // 8, or 0 when never chosen
    }
}

uint32_t textureOptionsWithCellSize(uint32_t textureOptions, int item) {
    // An item outside the list, such as -1, leaves the stored size as it is.
    if (item < 0 || item >= int(kCellSizeCodes.size())) return textureOptions;
    // The old code must be cleared first because the codes share bits: 4 put over 12 without
    // clearing would still read as 12.
    return (textureOptions & ~kTextureCellMask) | kCellSizeCodes[size_t(item)];
}

int gridSchemeItem(uint32_t textureOptions) {
    const uint32_t scheme = (textureOptions & kGridSchemeMask) >> kGridSchemeShift;
    return scheme <= uint32_t(SchemeDark) ? int(scheme) : SchemeCustom;
}

GridColors gridSchemeColors(int scheme, const GridColors& customPair) {
    // The fixed colours are greys with three equal bytes, so they read the same in red-green-blue
    // and blue-green-red order.
    switch (scheme) {
        case SchemeLight: return {0xFFFFFF, 0xC0C0C0};
        case SchemeMedium: return {0x999999, 0x666666};
        case SchemeDark: return {0x666666, 0x333333};
        default: return customPair;
    }
}

bool chooseGridScheme(StateBlock& state, int scheme, const GridColors& customPair) {
    // The check comes before the first write, so a refused scheme leaves the state untouched. It
    // also keeps the number within its bit field.
    if (scheme < SchemeCustom || scheme > SchemeDark) return false;
    const GridColors c = gridSchemeColors(scheme, customPair);
    state.gridColor1 = c.color1;
    state.gridColor2 = c.color2;
    state.textureOptions = (state.textureOptions & ~kGridSchemeMask) | (uint32_t(scheme) << kGridSchemeShift);
    return true;
}

bool chooseCustomGrid(StateBlock& state, GridColors& customPair, std::optional<uint32_t> color1,
                      std::optional<uint32_t> color2) {
    // Both answers are needed before anything is stored; a cancel in the second dialog also
    // discards the first colour.
    if (!color1 || !color2) return false;
    // The pair is stored before the scheme is chosen because chooseGridScheme copies the grid
    // colours from it. The masks keep the 24 colour bits.
    customPair = {*color1 & 0xFFFFFFu, *color2 & 0xFFFFFFu};
    return chooseGridScheme(state, SchemeCustom, customPair);
}

TransparencySaved saveTransparency(const StateBlock& state) {
    return {state.backgroundColor, state.gridColor1, state.gridColor2, state.textureOptions};
}

TransparencyRestored restoreTransparency(StateBlock& state, const TransparencySaved& saved) {
    TransparencyRestored r;
    // Comparing before writing lets the result report real changes, so an untouched page asks for
    // no rebuilding on Cancel.
    if (state.backgroundColor != saved.backgroundColor) {
        state.backgroundColor = saved.backgroundColor;
        r.background = true;
    }
    // These three go back as a group, since the colours and the scheme number in the options
    // belong together. The options are compared whole, so a changed cell size counts as well.
    if (state.gridColor1 != saved.gridColor1 || state.gridColor2 != saved.gridColor2 ||
        state.textureOptions != saved.textureOptions) {
        state.gridColor1 = saved.gridColor1;
        state.gridColor2 = saved.gridColor2;
        state.textureOptions = saved.textureOptions;
        r.texture = true;
    }
    return r;
}

FormatOrderPage openFormatOrderPage(const FormatOrder& order, const DisplayCaps& display) {
    FormatOrderPage page;
    // Impossible entries are dropped and everything after the first empty
    // entry is free.
    page.working = cleanFormatOrder(order);
    // The list holds indices into the working copy, not formats. With entries 0, 1 and 2 in use
    // and 1 not usable on this display, items becomes {0, 2}, and entry 1 stays in the working
    // copy for formatOrderOnOk.
    for (int k = 0; k < kFormatOrderEntries; ++k) {
        const FormatOrderEntry& e = page.working[size_t(k)];
        if (e.colorFormat == 0) break;
        if (isFormatUsable(display, e.colorFormat)) page.items.push_back(k);
    }
    return page;
}

std::string formatOrderItemText(const FormatOrderEntry& entry, const StringLookup& lookup) {
    return std::to_string(entry.width) + " x " + std::to_string(entry.height) + " - " +
           formatDescription(entry.colorFormat, lookup);
}

std::string formatOrderItemText(const FormatOrderPage& page, int item, const StringLookup& lookup) {
    if (item < 0 || size_t(item) >= page.items.size()) return std::string();
    // Two lookups: the list item gives the working index, and that index gives the entry.
    return formatOrderItemText(page.working[size_t(page.items[size_t(item)])], lookup);
}

namespace {

int usedEntries(const FormatOrderPage& page) {
    // All entries are scanned because removeFormatOrderItem can leave an empty one between used
    // ones.
    return int(std::count_if(page.working.begin(), page.working.end(),
                             [](const FormatOrderEntry& e) { return e.colorFormat != 0; }));
}

bool isListed(const FormatOrderPage& page, int entry) {
    return std::find(page.items.begin(), page.items.end(), entry) != page.items.end();
}

}  // namespace

int hiddenFormatCount(const FormatOrderPage& page) {
    int n = 0;
    for (int k = 0; k < kFormatOrderEntries; ++k)
        if (page.working[size_t(k)].colorFormat != 0 && !isListed(page, k)) ++n;
    return n;
}

std::vector<FormatOrderEntry> heldFormats(const FormatOrderPage& page) {
    std::vector<FormatOrderEntry> held;
    // The result follows the working copy, not the list order on screen, and steps over gaps left
    // by removals.
    for (const FormatOrderEntry& e : page.working)
        if (e.colorFormat != 0) held.push_back(e);
    return held;
}

FormatOrderButtons formatOrderButtons(const FormatOrderPage& page) {
    FormatOrderButtons b;
    const int n = int(page.items.size());
    // A selection outside the list counts as none, which disables Up, Down and Remove together.
    const bool sel = page.selected >= 0 && page.selected < n;
    b.up = sel && page.selected > 0;
    b.down = sel && page.selected < n - 1;
    b.remove = sel;
    // Entries the list does not show still take room.
    b.add = usedEntries(page) < kFormatOrderEntries;
    return b;
}

void selectFormatOrderItem(FormatOrderPage& page, int item) {
    page.selected = item >= 0 && size_t(item) < page.items.size() ? item : -1;
}

bool moveFormatOrderItem(FormatOrderPage& page, int delta) {
    const int n = int(page.items.size());
    if (page.selected < 0 || page.selected >= n || (delta != -1 && delta != 1)) return false;
    const int to = page.selected + delta;
    if (to < 0 || to >= n) return false;
    // Just the indices change places. The working entries stay put, so hidden entries are not
    // disturbed; the new order takes effect in formatOrderOnOk.
    std::swap(page.items[size_t(page.selected)], page.items[size_t(to)]);
    page.selected = to;
    return true;
}

bool addFormatOrderItem(FormatOrderPage& page, const FormatOrderEntry& entry) {
    // Colour format 0 marks a free entry, so storing one would list an item whose entry still
    // counts as free.
    if (entry.colorFormat == 0) return false;
    int slot = -1;
    // Takes the lowest free index, which may be a gap left by a removal.
    for (int k = 0; k < kFormatOrderEntries && slot < 0; ++k)
        if (page.working[size_t(k)].colorFormat == 0) slot = k;
    if (slot < 0) return false;
    page.working[size_t(slot)] = entry;
    const int n = int(page.items.size());
    // With items {0, 2}, the first one selected and entry 1 free, the new item goes to list
    // position 1 and items becomes {0, 1, 2}. The position in the list does not depend on the
    // entry that was free.
    const int at = page.selected >= 0 && page.selected < n ? page.selected + 1 : n;
    page.items.insert(page.items.begin() + at, slot);
    page.selected = at;
    return true;
}

bool removeFormatOrderItem(FormatOrderPage& page) {
    const int n = int(page.items.size());
    if (page.selected < 0 || page.selected >= n) return false;
    // The entry is emptied in place and the others are not moved up, because the remaining items
    // refer to them by index. This must come before the erase, which removes the index needed
    // here.
    page.working[size_t(page.items[size_t(page.selected)])] = FormatOrderEntry{};
    page.items.erase(page.items.begin() + page.selected);
    if (page.items.empty()) page.selected = -1;
    else page.selected = page.selected > 0 ? page.selected - 1 : 0;
    return true;
}

FormatOrder formatOrderOnOk(const FormatOrderPage& page) {
    FormatOrder out{};
    size_t n = 0;
    // Example: entries A, B, C, D with B hidden and items {2, 0, 3} give C, A, D, B. The result is
    // packed from the front, which matters because cleanFormatOrder stops at the first empty
    // entry.
    for (int entry : page.items)
        if (entry >= 0 && entry < kFormatOrderEntries && n < out.size()) out[n++] = page.working[size_t(entry)];
    for (int k = 0; k < kFormatOrderEntries && n < out.size(); ++k)
        if (page.working[size_t(k)].colorFormat != 0 && !isListed(page, k)) out[n++] = page.working[size_t(k)];
    return out;
}

}  // namespace easelry
