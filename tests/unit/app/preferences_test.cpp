// Tests of the Preferences dialog's model (src/app/preferences.h).
#include "app/preferences.h"

#include <gtest/gtest.h>

#include "app/settings.h"

namespace easelry {
namespace {

// Checks that the Preferences pages are filled from the packed settings and written back without
// disturbing bits that belong elsewhere. The general and alert pages turn a word of bits into
// values and back on OK. The transparency functions change a StateBlock at once, so cancelling
// depends on a copy taken with saveTransparency beforehand. The format page is opened from an
// order and a display, edited through its selection, and turned back into an order by
// formatOrderOnOk, which must also return the entries the display hides.
const StringLookup kText = builtinText;
constexpr DisplayCaps kTrueColorDisplay{TrueColor, true};
constexpr DisplayCaps k256Display{Color256, true};

TEST(PreferencesPage, TabLivesInBitsEightToEleven) {
    // The page is the hexadecimal digit at bits 8 to 11, and a digit above 3 falls back to 0.
    // Higher bits play no part: 0x1100 gives page 1.
    const struct {
        uint32_t bits;
        int page;
    } cases[] = {{0, 0}, {0x100, 1}, {0x203, 2}, {0x3FF, 3}, {0x400, 0}, {0xF00, 0}, {0x1100, 1}};
    for (const auto& c : cases) EXPECT_EQ(preferencePage(c.bits), c.page) << c.bits;
    // Bits 0 to 3 stay, the rest is cleared.
    EXPECT_EQ(preferenceBitsForTab(0xFFFFF0F3u, 3), 0x303u);
    EXPECT_EQ(preferenceBitsForTab(0x2u, 1), 0x102u);
    // Tab 9 does not exist, so no tab bits are set.
    EXPECT_EQ(preferenceBitsForTab(0x1u, 9), 0x1u);
}

TEST(PreferencesGeneral, RadioButtonsRoundTrip) {
    // Four values cover both settings, bit 0 and bit 1; the added 0x200 is tab 2, which must come
    // back too.
    for (uint32_t low = 0; low < 4; ++low) {
        const GeneralPageValues v = generalPageValues(low | 0x200);
        EXPECT_EQ(v.sincePencilSelected, (low & 1) != 0);
        EXPECT_EQ(v.hexadecimal, (low & 2) != 0);
        EXPECT_EQ(preferenceBitsOnOk(low | 0x200, 2, v), low | 0x200);
    }
    // With the page made the bits are rebuilt; without it only the tab changes.
    EXPECT_EQ(preferenceBitsOnOk(0xF0F3u, 1, GeneralPageValues{true, false}), 0x101u);
    // 0xF0F3 becomes 0xF1F3: bits 4 to 7 and 12 to 15 stay, although preferenceBitsForTab would
    // clear them.
    EXPECT_EQ(preferenceBitsOnOk(0xF0F3u, 1, std::nullopt), 0xF1F3u);
}

TEST(PreferencesAlerts, BoxesMapToTheirFlags) {
    // The flags do not follow the control numbers: 768 has 0x4 and 767 has 0x8.
    const struct {
        int control;
        uint32_t flag;
    } cases[] = {{765, 0x1}, {766, 0x2}, {768, 0x4}, {767, 0x8}, {769, 0x10}};
    for (const auto& c : cases) {
        // A set flag means an unticked box, so with one flag given the other four boxes are
        // ticked.
        const AlertPageValues v = alertPageValues(c.flag);
        for (size_t i = 0; i < kAlertBoxes.size(); ++i)
            EXPECT_EQ(v[i], kAlertBoxes[i].controlId != c.control) << c.control;
    }
    // Runs through all 32 combinations of the five flags.
    for (uint32_t f = 0; f <= kAlertMask; ++f) EXPECT_EQ(alertFlagsOnOk(alertPageValues(f)), f);
    // Bits outside the five flags are not kept.
    EXPECT_EQ(alertFlagsOnOk(alertPageValues(0xFFFFFFFFu)), kAlertMask);
}

TEST(PreferencesTransparency, CellSizeList) {
    // The item comes from bits 2 and 3: 01 gives 0, 10 gives 1 and 11 gives 2. The unset pair 00
    // also gives 1, so two settings share an item.
    const struct {
        uint32_t options;
        int item;
    } cases[] = {{0x100, 1}, {0x104, 0}, {0x108, 1}, {0x10C, 2}, {0x10F, 2}};
    for (const auto& c : cases) EXPECT_EQ(cellSizeItem(c.options), c.item) << c.options;
    EXPECT_EQ(textureOptionsWithCellSize(kDefaultTextureOptions, 2), 0x10Eu);
    // Item 0 sets the pair to 01, turning 0x103 into 0x107 with the low bits kept; item 3 on the
    // next line is out of range and changes nothing.
    EXPECT_EQ(textureOptionsWithCellSize(0x103, 0), 0x107u);
    EXPECT_EQ(textureOptionsWithCellSize(0x103, 3), 0x103u);
}

TEST(PreferencesTransparency, SchemesSetBothGridColours) {
    const GridColors custom{0x123456, 0x654321};
    const struct {
        int scheme;
        uint32_t c1, c2;
    } cases[] = {
        {0, 0x123456, 0x654321}, {1, 0xFFFFFF, 0xC0C0C0}, {2, 0x999999, 0x666666}, {3, 0x666666, 0x333333}};
    for (const auto& c : cases) {
        StateBlock s;
        // The scheme sits in bits 8 to 11. Here that digit is 1 and the rest, 0x300A, must
        // survive; scheme 2 gives 0x320A.
        s.textureOptions = 0x310A;
        ASSERT_TRUE(chooseGridScheme(s, c.scheme, custom));
        EXPECT_EQ(s.gridColor1, c.c1);
        EXPECT_EQ(s.gridColor2, c.c2);
        EXPECT_EQ(s.textureOptions, 0x300Au | uint32_t(c.scheme) << 8);
        EXPECT_EQ(gridSchemeItem(s.textureOptions), c.scheme);
    }
    StateBlock s;
    // Scheme 4 is refused before anything is written, so the block still equals a new one.
    EXPECT_FALSE(chooseGridScheme(s, 4, custom));
    EXPECT_EQ(s, StateBlock{});
    // An unknown scheme digit, here 5, is shown as the custom scheme.
    EXPECT_EQ(gridSchemeItem(0x50A), int(SchemeCustom));
    EXPECT_EQ(GridColors{}, (GridColors{0xFFFFFF, 0xC0C0C0}));
}

TEST(PreferencesTransparency, CustomNeedsBothColours) {
    StateBlock s;
    s.textureOptions = 0x20A;
    s.gridColor1 = 0x999999;
    s.gridColor2 = 0x666666;
    // The custom pair is held outside the state block, since choosing a fixed scheme overwrites
    // the block's two grid colours.
    GridColors pair;
    const StateBlock before = s;
    // With either colour missing the call must change neither the block nor the pair, even though
    // the other colour is at hand.
    EXPECT_FALSE(chooseCustomGrid(s, pair, 0x111111, std::nullopt));
    EXPECT_FALSE(chooseCustomGrid(s, pair, std::nullopt, 0x222222));
    EXPECT_EQ(s, before);
    EXPECT_EQ(pair, GridColors{});
    ASSERT_TRUE(chooseCustomGrid(s, pair, 0x111111, 0x222222));
    EXPECT_EQ(pair, (GridColors{0x111111, 0x222222}));
    EXPECT_EQ(s.gridColor1, 0x111111u);
    EXPECT_EQ(s.gridColor2, 0x222222u);
    EXPECT_EQ(gridSchemeItem(s.textureOptions), int(SchemeCustom));
}

TEST(PreferencesTransparency, CancelRestoresWhatChanged) {
    StateBlock s;
    s.backgroundColor = 0x806040;
    s.gridColor1 = 0xFFFFFF;
    s.gridColor2 = 0xC0C0C0;
    s.textureOptions = 0x10A;
    const StateBlock before = s;
    const TransparencySaved saved = saveTransparency(s);

    // Nothing has changed yet, so nothing is reported; background and texture are reported apart.
    EXPECT_EQ(restoreTransparency(s, saved).background, false);
    s.backgroundColor = 0;
    TransparencyRestored r = restoreTransparency(s, saved);
    EXPECT_TRUE(r.background);
    EXPECT_FALSE(r.texture);
    EXPECT_EQ(s, before);

    // The cell size goes from 0x10A to 0x106, and the scheme then changes the same word and both
    // colours; one texture flag answers for all of it.
    s.textureOptions = textureOptionsWithCellSize(s.textureOptions, 0);
    chooseGridScheme(s, SchemeDark, {});
    r = restoreTransparency(s, saved);
    EXPECT_FALSE(r.background);
    EXPECT_TRUE(r.texture);
    EXPECT_EQ(s, before);
}

TEST(PreferencesFormats, ListsWhatTheDisplayShows) {
    FormatOrderPage p = openFormatOrderPage(defaultFormatOrder(), k256Display);
    // Only the 16-colour entries show on a 256-colour display.
    EXPECT_EQ(p.items, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(hiddenFormatCount(p), 6);
    EXPECT_EQ(formatOrderItemText(p, 0, kText), "48 x 48 - 16 colors");
    EXPECT_EQ(formatOrderItemText(FormatOrderEntry{16, 24, WindowsXP}, kText), "16 x 24 - Windows XP");
    EXPECT_EQ(heldFormats(p).size(), 9u);

    p = openFormatOrderPage(defaultFormatOrder(), kTrueColorDisplay);
    EXPECT_EQ(p.items.size(), 9u);
    // The buttons stand in the order up, down, add, remove. Nothing is selected on opening, so
    // only add is enabled.
    EXPECT_EQ(formatOrderButtons(p), (FormatOrderButtons{false, false, true, false}));

    // The scan stops at the first empty entry; impossible entries are dropped.
    FormatOrder order{};
    order[0] = {32, 32, Color16};
    order[1] = {999, 32, Color16};
    order[2] = {16, 16, 3};
    order[3] = {24, 24, Color16};
    order[5] = {48, 48, Color16};
    p = openFormatOrderPage(order, kTrueColorDisplay);
    ASSERT_EQ(p.items.size(), 2u);
    EXPECT_EQ(formatOrderItemText(p, 1, kText), "24 x 24 - 16 colors");
    EXPECT_EQ(formatOrderOnOk(p)[2], FormatOrderEntry{});
}

TEST(PreferencesFormats, ButtonsFollowTheSelection) {
    FormatOrderPage p = openFormatOrderPage(defaultFormatOrder(), kTrueColorDisplay);
    const struct {
        int item;
        FormatOrderButtons buttons;
    } cases[] = {
        {0, {false, true, true, true}},
        {4, {true, true, true, true}},
        {8, {true, false, true, true}},
        {9, {false, false, true, false}},
    };
    // Item 9 is one past the last of the nine and gives the same buttons as no selection.
    for (const auto& c : cases) {
        selectFormatOrderItem(p, c.item);
        EXPECT_EQ(formatOrderButtons(p), c.buttons) << c.item;
    }
}

TEST(PreferencesFormats, UpDownAddRemove) {
    FormatOrderPage p = openFormatOrderPage(defaultFormatOrder(), kTrueColorDisplay);
    selectFormatOrderItem(p, 0);
    // The first item cannot go higher, so the move is refused; the move down then swaps it with
    // its neighbour and the selection goes with it.
    EXPECT_FALSE(moveFormatOrderItem(p, -1));
    ASSERT_TRUE(moveFormatOrderItem(p, 1));
    EXPECT_EQ(p.selected, 1);
    EXPECT_EQ(p.items[0], 1);
    EXPECT_EQ(p.items[1], 0);

    // Add goes after the selection and is selected.
    ASSERT_TRUE(addFormatOrderItem(p, {24, 24, WindowsXP}));
    EXPECT_EQ(p.selected, 2);
    FormatOrder out = formatOrderOnOk(p);
    EXPECT_EQ(out[0], (FormatOrderEntry{32, 32, Color256}));
    EXPECT_EQ(out[1], (FormatOrderEntry{48, 48, Color256}));
    EXPECT_EQ(out[2], (FormatOrderEntry{24, 24, WindowsXP}));
    EXPECT_EQ(out[3], (FormatOrderEntry{16, 16, Color256}));
    EXPECT_EQ(out[10], FormatOrderEntry{});

    // Remove selects the item before; the freed entry takes the next add.
    ASSERT_TRUE(removeFormatOrderItem(p));
    EXPECT_EQ(p.selected, 1);
    // Without a selection the new item goes to the end of the list. It gets entry 9, the one just
    // freed, and also stands at position 9.
    selectFormatOrderItem(p, -1);
    ASSERT_TRUE(addFormatOrderItem(p, {20, 20, Monochrome}));
    EXPECT_EQ(p.items.back(), 9);
    EXPECT_EQ(p.selected, 9);
    selectFormatOrderItem(p, 0);
    ASSERT_TRUE(removeFormatOrderItem(p));
    // There is no item before the first, so the selection stays at 0 and falls on the next one.
    EXPECT_EQ(p.selected, 0);
}

TEST(PreferencesFormats, RemovingEverythingLeavesAnEmptyOrder) {
    FormatOrderPage p = openFormatOrderPage(defaultFormatOrder(), kTrueColorDisplay);
    selectFormatOrderItem(p, 0);
    // Removal moves the selection to a remaining item, so the loop can run until the list is empty
    // and the call returns false.
    while (removeFormatOrderItem(p)) {
    }
    EXPECT_EQ(p.selected, -1);
    EXPECT_EQ(formatOrderOnOk(p), FormatOrder{});
    EXPECT_EQ(formatOrderButtons(p), (FormatOrderButtons{false, false, true, false}));
}

TEST(PreferencesFormats, EntriesTheDisplayCannotShowAreKept) {
    FormatOrderPage p = openFormatOrderPage(defaultFormatOrder(), k256Display);
    selectFormatOrderItem(p, 0);
    while (removeFormatOrderItem(p)) {
    }
    ASSERT_TRUE(addFormatOrderItem(p, {20, 20, Monochrome}));
    const FormatOrder out = formatOrderOnOk(p);
    const FormatOrder def = defaultFormatOrder();
    EXPECT_EQ(out[0], (FormatOrderEntry{20, 20, Monochrome}));
    // The hidden ones follow in their old order.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(out[size_t(1 + k)], def[size_t(k)]);
    // Entries 3 to 5 were the listed ones and are gone, so the hidden entries 6 to 8 close up
    // behind the first three.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(out[size_t(4 + k)], def[size_t(6 + k)]);
    EXPECT_EQ(out[7], FormatOrderEntry{});
}

TEST(PreferencesFormats, HiddenEntriesCountTowardsTheTwenty) {
    // The limit of twenty covers both kinds: 15 + 5 leaves no room, while 14 + 5 leaves one place.
    const struct {
        int listed;
        int hidden;
        bool addEnabled;
    } cases[] = {{20, 0, false}, {15, 5, false}, {14, 5, true}, {0, 20, false}, {19, 0, true}};
    for (const auto& c : cases) {
        FormatOrder order{};
        int n = 0;
        for (int k = 0; k < c.hidden; ++k) order[size_t(n++)] = {8 + k, 8, Color256};
        for (int k = 0; k < c.listed; ++k) order[size_t(n++)] = {8 + k, 8, Color16};
        FormatOrderPage p = openFormatOrderPage(order, k256Display);
        EXPECT_EQ(int(p.items.size()), c.listed);
        EXPECT_EQ(formatOrderButtons(p).add, c.addEnabled) << c.listed << "/" << c.hidden;
        // The function must refuse in the same cases in which the button is greyed.
        EXPECT_EQ(addFormatOrderItem(p, {100, 100, Monochrome}), c.addEnabled);
        const FormatOrder out = formatOrderOnOk(p);
        int held = 0;
        // A colour format of 0 marks an empty entry, so this counts the ones in use.
        for (const FormatOrderEntry& e : out) held += e.colorFormat != 0;
        EXPECT_EQ(held, c.listed + c.hidden + (c.addEnabled ? 1 : 0));
    }
}

TEST(PreferencesRoundTrip, StateToPagesAndBack) {
    StateBlock s;
    // The values are chosen to fill several fields: 0x302 is tab 3 with hexadecimal on, alert
    // flags 0x15 are 0x1, 0x4 and 0x10, and 0x20D is scheme 2 with cell size item 2 and a low bit
    // that must be kept.
    s.preferenceBits = 0x302;
    s.alertFlags = 0x15;
    s.textureOptions = 0x20D;
    const GeneralPageValues g = generalPageValues(s.preferenceBits);
    const AlertPageValues a = alertPageValues(s.alertFlags);
    const int tab = preferencePage(s.preferenceBits);
    EXPECT_EQ(tab, int(PageAlerts));
    EXPECT_EQ(cellSizeItem(s.textureOptions), 2);
    EXPECT_EQ(gridSchemeItem(s.textureOptions), int(SchemeMedium));
    EXPECT_EQ(preferenceBitsOnOk(s.preferenceBits, tab, g), s.preferenceBits);
    EXPECT_EQ(alertFlagsOnOk(a), s.alertFlags);
    EXPECT_EQ(textureOptionsWithCellSize(s.textureOptions, cellSizeItem(s.textureOptions)), s.textureOptions);
}

}  // namespace
}  // namespace easelry
