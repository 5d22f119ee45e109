// Tests of the workspace's formats, choices and changes (src/workspace/workspace.h).
#include "workspace/workspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "workspace_fixture.h"

namespace easelry {
namespace {

using testing_ws::Dib;
using testing_ws::Env;
using testing_ws::packedDib;

// Gives the expected key order for comparison with Env::keys(), computed here rather than by
// sortFormats(). Width decides first, height breaks ties and the colour code breaks the rest, so
// {16, 16, Color16} comes before {16, 16, Color256}, and both come before any 32x32 key.
std::vector<FormatKey> sorted(std::vector<FormatKey> v) {
    std::sort(v.begin(), v.end(), [](const FormatKey& a, const FormatKey& b) {
        if (a.width != b.width) return a.width < b.width;
        if (a.height != b.height) return a.height < b.height;
        return a.colorFormat < b.colorFormat;
    });
    return v;
}

TEST(WorkspaceOrder, SortsByWidthHeightThenColourAndTheCurrentFollows) {
    Env e;
    e.add(16, 16, Color256);
    e.add(32, 32, Color16);
    // Each add() makes the new record current, so the current one is now at index 2. Sorting has
    // to carry it to index 0 and change currentIndex with it.
    e.add(16, 16, Color16);
    // The address of the pixel buffer identifies the record. It stays the same if the sort moves
    // the records, but would change if it rebuilt or copied the image.
    const uint8_t* bits = e.ws.current()->dib.data();
    sortFormats(e.ws);
    const std::vector<FormatKey> want = {{16, 16, Color16}, {16, 16, Color256}, {32, 32, Color16}};
    EXPECT_EQ(e.keys(), want);
    EXPECT_EQ(e.ws.currentIndex, 0);
    EXPECT_EQ(e.ws.current()->dib.data(), bits);
}

TEST(WorkspaceOrder, InOrderScanStopsAtTheFirstEmptyEntry) {
    // Value initialisation zeroes the entries, so entry 1 stays {0, 0, 0} and ends the scan. The
    // 16x16 key in entry 2 lies behind that gap and therefore counts as absent.
    FormatOrder order{};
    order[0] = {32, 32, Color256};
    order[2] = {16, 16, Color16};
    EXPECT_TRUE(isFormatInOrder(order, 32, 32, Color256));
    EXPECT_FALSE(isFormatInOrder(order, 32, 32, Color16));
    EXPECT_FALSE(isFormatInOrder(order, 16, 16, Color16));
    EXPECT_TRUE(isFormatInOrder(defaultFormatOrder(), 16, 16, TrueColor));
    EXPECT_FALSE(isFormatInOrder(defaultFormatOrder(), 16, 16, WindowsXP));
}

// Each case lists its formats in the order they are added, and the second list is deliberately
// unsorted. In the third case 16x16 in 256 colours is the deeper image, yet 32x32 in 16 colours
// wins because it is wider.
TEST(WorkspaceChoice, OpeningChoosesByTheListRules) {
    const struct {
        std::vector<FormatKey> formats;
        FormatKey chosen;
    } cases[] = {
        {{{16, 16, Color16}, {16, 16, Color256}, {32, 32, Color16}, {32, 32, Color256}, {48, 48, Color256}},
         {48, 48, Color256}},
        {{{48, 48, Color256}, {16, 16, Color16}, {32, 32, Color256}}, {48, 48, Color256}},
        {{{16, 16, Color256}, {32, 32, Color16}}, {32, 32, Color16}},
        // Deepest first, then anything wider than the widest seen so far.
        {{{32, 32, Monochrome}, {16, 16, WindowsXP}, {16, 16, Color16}}, {32, 32, Monochrome}},
    };
    for (const auto& c : cases) {
        Env e;
        for (const FormatKey& k : c.formats) e.add(k.width, k.height, k.colorFormat);
        int layouts = 0;
        // Counts the layouts. Opening a list must lay out the canvas exactly once, however many
        // formats were compared on the way.
        e.ws.hooks.layoutCanvas = [&layouts](Workspace&, bool, bool) { ++layouts; };
        // A zero key matches none of the formats, so both the current record and the workspace's
        // key have to come from the choice made in refreshFormatList(). Without this the key of
        // the last added format would still stand.
        e.ws.setCurrentKey({0, 0, 0});
        ASSERT_TRUE(refreshFormatList(e.ws, e.pal, e.inks, e.notices, false, false));
        EXPECT_EQ(e.currentKey(), c.chosen);
        EXPECT_EQ(e.ws.currentKey(), c.chosen);
        EXPECT_EQ(e.keys(), sorted(c.formats));
        // This stops the test when nothing is chosen, because a chosen value of -1 cast to size_t
        // would index far outside items. The selector works in two steps: chosen is a position in
        // items, and items holds indexes into ws.formats.
        ASSERT_GE(e.ws.selector.chosen, 0);
        EXPECT_EQ(e.ws.selector.items[size_t(e.ws.selector.chosen)], e.ws.currentIndex);
        EXPECT_EQ(layouts, 1);
        EXPECT_TRUE(e.notices.empty());
    }
}

// A limit of Color256 or Color16 hides formats of that very depth as well as deeper ones. The
// hidden formats share one depth warning: with a 256-colour and a True Color image at limit
// Color256 there is a single notice, carrying 1024 instead of 256. Notice 2139 is added when
// nothing is left to list. Without alpha blending the WindowsXP format is hidden too, with notice
// 29 in place of the depth warning.
TEST(WorkspaceChoice, ShallowDisplaysListOnlyWhatTheyCanShow) {
    const struct {
        int32_t limit;
        bool alphaBlend;
        std::vector<FormatKey> formats;
        std::vector<FormatKey> listed;
        Notices notices;
    } cases[] = {
        {Color256, true, {{16, 16, Color256}, {32, 32, Color256}}, {},
         {{0, NoticeKind::WarnDisplayDepth, 256}, {2139, NoticeKind::Exclamation, 0}}},
        {Color16, true, {{16, 16, Color16}, {32, 32, Color16}}, {},
         {{0, NoticeKind::WarnDisplayDepth, 16}, {2139, NoticeKind::Exclamation, 0}}},
        {Color16, true, {{16, 16, Monochrome}, {32, 32, Color16}}, {{16, 16, Monochrome}},
         {{0, NoticeKind::WarnDisplayDepth, 16}}},
        {Color256, true, {{16, 16, Color16}, {32, 32, Color256}, {32, 32, TrueColor}}, {{16, 16, Color16}},
         {{0, NoticeKind::WarnDisplayDepth, 1024}}},
        {WindowsXP, false, {{32, 32, WindowsXP}, {32, 32, Color16}}, {{32, 32, Color16}},
         {{29, NoticeKind::Information, 0}}},
    };
    for (const auto& c : cases) {
        Env e;
        for (const FormatKey& k : c.formats) e.add(k.width, k.height, k.colorFormat);
        // The expected lists hold just what the refresh reports, so anything gathered while the
        // formats were added is dropped first. The display limits are also set after the adds, so
        // the formats are built before the limits apply.
        e.notices.clear();
        e.ws.display = {c.limit, c.alphaBlend};
        const bool ok = refreshFormatList(e.ws, e.pal, e.inks, e.notices, false, false);
        std::vector<FormatKey> listed;
        // The selector's items are indexes into ws.formats. They are turned into keys here because
        // the indexes alone would not show which formats were listed.
        for (int k : e.ws.selector.items) {
            const ImageFormat& r = e.ws.formats[size_t(k)];
            listed.push_back({r.width, r.height, r.colorFormat});
        }
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(e.notices, c.notices);
        EXPECT_EQ(ok, !c.listed.empty());
        // An empty list leaves no current record at all, even though the formats themselves stay
        // in the workspace. Code that runs after a failed refresh must therefore expect current()
        // to be null.
        if (c.listed.empty()) {
            EXPECT_EQ(e.ws.current(), nullptr);
            EXPECT_EQ(e.ws.selector.chosen, -1);
        } else {
            // These cases list a single format, so the front entry is the one possible choice.
            EXPECT_EQ(e.currentKey(), c.listed.front());
        }
    }
}

TEST(WorkspaceChoice, RecordsAwaitingRebuildAreListedButNeverChosen) {
    Env e;
    e.add(16, 16, Color16);
    e.add(48, 48, Color256);
    // The 48x48 image is both wider and deeper and would win the choice. Once its image is
    // released, the record still counts towards the two selector items, but the choice falls to
    // the smaller 16x16 image.
    releaseImage(e.at(48, 48, Color256));
    ASSERT_TRUE(refreshFormatList(e.ws, e.pal, e.inks, e.notices, false, false));
    EXPECT_EQ(e.ws.selector.items.size(), 2u);
    EXPECT_EQ(e.currentKey(), (FormatKey{16, 16, Color16}));
}

// Walks the preferred order and takes the first entry that suits the resource type, can be shown
// and is not there yet. When nothing qualifies the answer is 32x32 in 16 colours. The second
// cursor case gets that key although it is already present, and the Color16 icon case gets it
// although isFormatUsable() rejects Color16 at that limit.
TEST(WorkspaceSuggest, FirstUsableMissingEntryOfTheList) {
    FormatOrder withBadEntry = defaultFormatOrder();
    // A width of 0 makes the first entry unusable. The scan has to pass over it and go on to {32,
    // 32, Color256}, not stop there or suggest a format without width.
    withBadEntry[0] = {0, 48, Color256};
    const struct {
        ResourceType type;
        int32_t limit;
        std::vector<FormatKey> present;
        FormatOrder order;
        FormatKey want;
    } cases[] = {
        {ResourceType::Cursor, WindowsXP, {{32, 32, Color256}, {32, 32, Color16}}, defaultFormatOrder(),
         {32, 32, TrueColor}},
        {ResourceType::Cursor, WindowsXP, {{32, 32, Color256}, {32, 32, Color16}, {32, 32, TrueColor}},
         defaultFormatOrder(), {32, 32, Color16}},
        {ResourceType::Icon, WindowsXP, {}, defaultFormatOrder(), {48, 48, Color256}},
        {ResourceType::Icon, WindowsXP, {{48, 48, Color256}}, defaultFormatOrder(), {32, 32, Color256}},
        {ResourceType::Icon, Color256, {}, defaultFormatOrder(), {48, 48, Color16}},
        {ResourceType::Icon, Color16, {}, defaultFormatOrder(), {32, 32, Color16}},
        {ResourceType::Icon, WindowsXP, {}, withBadEntry, {32, 32, Color256}},
    };
    for (const auto& c : cases) {
        Env e;
        e.ws.resourceType = c.type;
        for (const FormatKey& k : c.present) e.add(k.width, k.height, k.colorFormat);
        e.ws.display.displayColorLimit = c.limit;
        e.ws.newFormatOrder = c.order;
        EXPECT_EQ(suggestFormat(e.ws), c.want);
    }
}

// For the palette depths the limit is exclusive: Color256 refuses 256 colours and accepts 16,
// while Color16 accepts monochrome. TrueColor and WindowsXP as limits both admit the WindowsXP
// code.
TEST(WorkspaceSuggest, UsableCodesFollowTheDisplayLimit) {
    const struct { int32_t limit, code; bool usable; } cases[] = {
        {WindowsXP, WindowsXP, true}, {TrueColor, WindowsXP, true}, {Color256, Color256, false},
        {Color256, Color16, true},    {Color16, Color16, false},    {Color16, Monochrome, true},
    };
    // Alpha blending stays available throughout, so the outcome depends on the limit and the code
    // alone.
    for (const auto& c : cases)
        EXPECT_EQ(isFormatUsable(DisplayCaps{c.limit, true}, c.code), c.usable) << c.limit << "/" << c.code;
    // Displays of 16 and 24 bits share the TrueColor limit, and 32 bits give WindowsXP. The lower
    // depths map one to one.
    const struct { int32_t depth, limit; } depths[] = {
        {1, Monochrome}, {4, Color16}, {8, Color256}, {16, TrueColor}, {24, TrueColor}, {32, WindowsXP}};
    for (const auto& d : depths) EXPECT_EQ(displayColorLimitFromDepth(d.depth), d.limit);
}

// Supplies the two texts that the removal question is built from. String 2049 is filled with
// width, height and colour count, giving "32x32, 256 color", and the result replaces the %s in
// string 1337. Other ids give an empty string.
StringLookup removeStrings() {
    return [](int id) -> std::string {
        switch (id) {
            case 1337: return "Do you want to remove the %s image format from the current icon?";
            case 2049: return "%dx%d, %d color";
            default: return "";
        }
    };
}

TEST(WorkspaceRemove, RemovingTheCurrentFormatPrefersTheSameColourFormat) {
    Env e;
    e.add(16, 16, Color256);
    e.add(32, 32, Color16);
    e.add(32, 32, Color256);
    ASSERT_TRUE(refreshFormatList(e.ws, e.pal, e.inks, e.notices, true, false));
    // A precondition for the rest: the format about to be removed must be the 32x32 one in 256
    // colours, so that one remaining format shares its size and the other its colours.
    ASSERT_EQ(e.currentKey(), (FormatKey{32, 32, Color256}));

    // This call just prepares the question and leaves the formats alone. The removal itself is the
    // separate removeFormat() call, made once the user has agreed.
    const RemoveQuery q = removeCurrentFormat(e.ws, removeStrings(), e.notices);
    ASSERT_TRUE(q.ask);
    EXPECT_EQ(q.question, "Do you want to remove the 32x32, 256 color image format from the current icon?");
    ASSERT_TRUE(removeFormat(e.ws, e.pal, e.inks, e.notices, e.ws.currentIndex));
    // 32x32 in 16 colours has the same size and is larger, but the 16x16 image has the same colour
    // format, and that match decides. The record and the workspace's key must both move to it.
    EXPECT_EQ(e.currentKey(), (FormatKey{16, 16, Color256}));
    EXPECT_EQ(e.ws.currentKey(), (FormatKey{16, 16, Color256}));
    const std::vector<FormatKey> left = {{16, 16, Color256}, {32, 32, Color16}};
    EXPECT_EQ(e.keys(), left);
    EXPECT_EQ(e.ws.selector.items.size(), 2u);
    EXPECT_TRUE(e.ws.isDirty);
    EXPECT_TRUE(e.notices.empty());
}

TEST(WorkspaceRemove, RemovingAnotherFormatKeepsTheCurrentOne) {
    Env e;
    e.add(16, 16, Color16);
    e.add(48, 48, Color16);
    e.add(32, 32, Color16);
    // The list is now sorted as 16, 32, 48, with the 32x32 image current at index 1. Removing
    // index 0 shifts it down, so currentIndex must follow or it would point at the 48x48 image.
    ASSERT_TRUE(refreshFormatList(e.ws, e.pal, e.inks, e.notices, true, false));
    const uint8_t* bits = e.ws.current()->dib.data();
    // The index is looked up after the refresh because sorting has changed the positions since the
    // formats were added.
    ASSERT_TRUE(removeFormat(e.ws, e.pal, e.inks, e.notices, findFormat(e.ws, 16, 16, Color16)));
    EXPECT_EQ(e.currentKey(), (FormatKey{32, 32, Color16}));
    EXPECT_EQ(e.ws.current()->dib.data(), bits);
    EXPECT_EQ(e.ws.formats.size(), 2u);
}

// Both routes are covered: the question is not asked and notice 1339 explains why, and a direct
// removeFormat() call returns false as well. The refusal must not mark the workspace as changed.
TEST(WorkspaceRemove, TheOnlyFormatCannotBeRemoved) {
    Env e;
    e.add(32, 32, Color16);
    const RemoveQuery q = removeCurrentFormat(e.ws, removeStrings(), e.notices);
    EXPECT_FALSE(q.ask);
    EXPECT_EQ(e.notices, (Notices{{1339, NoticeKind::Information, 0}}));
    EXPECT_FALSE(removeFormat(e.ws, e.pal, e.inks, e.notices, 0));
    EXPECT_EQ(e.ws.formats.size(), 1u);
    EXPECT_FALSE(e.ws.isDirty);
}

// The current record is the 64x64 one, which is among those discarded, so a new choice has to be
// made. Of the three 32x32 formats left, the WindowsXP one stays in the workspace but cannot be
// chosen without alpha blending, which leaves 256 colours as the deepest.
TEST(WorkspaceRemove, DiscardingKeepsOnlyThe32x32FormatsAndTellsOnce) {
    Env e;
    e.add(16, 16, Color16);
    e.add(32, 32, Color16);
    e.add(48, 48, Color256);
    e.add(32, 32, WindowsXP);
    e.add(32, 32, Color256);
    e.add(64, 64, WindowsXP);
    e.ws.display.alphaBlendAvailable = false;
    e.notices.clear();
    discardNon32Formats(e.ws, e.pal, e.inks, e.notices);
    const std::vector<FormatKey> want = {{32, 32, Color16}, {32, 32, Color256}, {32, 32, WindowsXP}};
    EXPECT_EQ(e.keys(), want);
    EXPECT_EQ(e.currentKey(), (FormatKey{32, 32, Color256}));
    // Two WindowsXP formats were there at the start and one remains, yet the user is told once.
    // Removing the formats one by one with a full refresh each time could repeat the notice.
    EXPECT_EQ(std::count(e.notices.begin(), e.notices.end(), Notice{29, NoticeKind::Information, 0}), 1);
    EXPECT_TRUE(e.ws.has32x32);
    EXPECT_FALSE(e.ws.hasOtherSizes);
}

// An empty range also gives true, since std::all_of has nothing to reject. A size of 0 would
// therefore pass unnoticed here.
bool allBytes(const uint8_t* p, size_t n, uint8_t v) {
    return std::all_of(p, p + n, [v](uint8_t b) { return b == v; });
}

TEST(WorkspaceBlank, Blank256IsFilledWithTheLastBlackEntry) {
    Env e;
    // The plain palette has black at 0, so this adds a second one. The fill value 17 then shows
    // that the search takes the last black entry, where a search for the first would give 0.
    e.pal.defaultPalette[17] = 0;
    e.add(16, 16, Color256);
    const ImageFormat& r = *e.ws.current();
    EXPECT_TRUE(r.isBlank);
    // The AND bits are all set, so the screen shows through and the XOR pixel is combined with it.
    // That pixel must be black to leave the screen unchanged, which is why the fill is the index
    // of a black entry and not simply 0.
    EXPECT_TRUE(allBytes(r.xorBits(), r.xorSize, 17));
    EXPECT_TRUE(allBytes(r.andBits(), r.andSize, 0xFF));
    EXPECT_EQ(r.tableColor(0), 0u);
    EXPECT_EQ(r.tableColor(17), 0u);
    EXPECT_EQ(e.pal.currentPalette, e.pal.defaultPalette);

    ASSERT_TRUE(refreshFormatList(e.ws, e.pal, e.inks, e.notices, true, false));
    // Activating the format has to find the same index as the fill did, so that the screen ink and
    // the blank pixels agree. The inks start as black at 17 and white at 255, the plain palette's
    // white.
    EXPECT_EQ(e.pal.screenIndex, 17);
    EXPECT_EQ(e.inks.colorA.pixelValue, 17u);
    EXPECT_EQ(e.inks.colorB.pixelValue, 255u);
}

TEST(WorkspaceBlank, EachFormatStartsAsTheScreenInk) {
    const ColorValue standard16[16] = {
        rgb(0, 0, 0),       rgb(128, 0, 0),   rgb(0, 128, 0),   rgb(128, 128, 0),
        rgb(0, 0, 128),     rgb(128, 0, 128), rgb(0, 128, 128), rgb(192, 192, 192),
        rgb(128, 128, 128), rgb(255, 0, 0),   rgb(0, 255, 0),   rgb(255, 255, 0),
        rgb(0, 0, 255),     rgb(255, 0, 255), rgb(0, 255, 255), rgb(255, 255, 255)};
    Env e;
    // Color256 is left out because its fill depends on the palette. For these four codes a blank
    // image has XOR bytes of 0 throughout.
    for (int32_t code : {Monochrome, Color16, TrueColor, WindowsXP}) {
        e.add(24, 24, code);
        const ImageFormat& r = *e.ws.current();
        SCOPED_TRACE(code);
        EXPECT_TRUE(r.isBlank);
        EXPECT_TRUE(allBytes(r.xorBits(), r.xorSize, 0));
        EXPECT_TRUE(allBytes(r.andBits(), r.andSize, 0xFF));
        EXPECT_EQ(r.dib.size(), r.dibSize);
        EXPECT_EQ(r.hasAlpha, code == WindowsXP);
        BitmapInfoHeader h;
        ASSERT_TRUE(readBitmapInfoHeader(r.dib.data(), r.dib.size(), h));
        EXPECT_EQ(h.width, 24);
        // The height is the plain image height, not doubled as in the header of an icon resource.
        // The mask has a header of its own, so sizeImage here covers the XOR bits alone.
        EXPECT_EQ(h.height, 24);
        EXPECT_EQ(h.bitCount, bitCountOf(code));
        EXPECT_EQ(h.sizeImage, r.xorSize);
        EXPECT_EQ(h.clrUsed, colorTableEntriesOf(code));
        BitmapInfoHeader m;
        ASSERT_TRUE(readBitmapInfoHeader(r.maskHeader.data(), r.maskHeader.size(), m));
        EXPECT_EQ(m.bitCount, 1);
        EXPECT_EQ(m.sizeImage, r.andSize);
        EXPECT_EQ(m.clrUsed, 2u);
        // The mask header's two-entry table starts at byte 40, so bytes 44 to 46 are the blue,
        // green and red of entry 1. Their bitwise AND is 255 just when all three are 255, which
        // means white.
        EXPECT_EQ(r.maskHeader[44] & r.maskHeader[45] & r.maskHeader[46], 255);
        if (code == Monochrome) {
            EXPECT_EQ(r.tableColor(0), 0u);
            EXPECT_EQ(r.tableColor(1), 0xFFFFFFu);
        } else if (code == Color16) {
            for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(r.tableColor(i), standard16[i]) << i;
        } else {
            // Deep pixels hold colours directly and need no table, so the record keeps a separate
            // palette for painting. It starts as a copy of the default palette.
            EXPECT_TRUE(r.hasPaintPalette);
            EXPECT_EQ(r.paintPalette, e.pal.defaultPalette);
        }
    }
}

TEST(WorkspaceBlank, UnreadableDefaultPaletteIsReportedAndTheCurrentPaletteUsed) {
    Env e;
    e.pal.defaultPaletteLoaded = false;
    e.pal.defaultPalettePath = ::testing::TempDir() + "no-such-dir/default.pal";
    // The 256 entries all differ, and none occurs in the default palette that Env sets up. The
    // table comparison below therefore proves that the colours came from the palette in use.
    for (int i = 0; i < 256; ++i) e.pal.currentPalette[size_t(i)] = rgb(uint8_t(i), 1, 2);
    const PaletteColors before = e.pal.currentPalette;
    e.add(16, 16, Color256);
    EXPECT_EQ(e.notices, (Notices{{1333, NoticeKind::Exclamation, 0}}));
    for (uint32_t i = 0; i < 256; ++i) EXPECT_EQ(e.ws.current()->tableColor(i), before[i]);
    EXPECT_EQ(e.pal.currentPalette, before);
    // A True Color image passes over the missing file silently.
    e.notices.clear();
    e.add(16, 16, TrueColor);
    EXPECT_TRUE(e.notices.empty());
}

TEST(WorkspaceBlank, DefaultPaletteFileIsReadForTheFirstBlank256Image) {
    PaletteColors file = testing_ws::plainPalette();
    // The default palette already in memory has its one black at 0. A table entry and a fill value
    // of 40 can therefore come from the file alone.
    file[40] = 0;  // a second black
    Env e;
    e.pal.defaultPaletteLoaded = false;
    e.pal.defaultPalettePath = testing_ws::writeJascFile("ws-default.pal", file);
    e.add(16, 16, Color256);
    EXPECT_TRUE(e.notices.empty());
    EXPECT_TRUE(e.pal.defaultPaletteLoaded);
    EXPECT_EQ(e.ws.current()->tableColor(40), 0u);
    EXPECT_EQ(e.ws.current()->xorBits()[0], 40);
}

TEST(WorkspaceBlank, LoadedDeepImageGetsThePaletteFromTheFileNotZeros) {
    Env e;
    // Zeroing the palette and clearing the loaded flag makes the file the one source of colours.
    // If the build copied the palette without reading the file first, the image would get 256
    // blacks.
    e.pal.defaultPalette = {};
    e.pal.defaultPaletteLoaded = false;
    e.pal.defaultPalettePath = testing_ws::writeJascFile("ws-deep.pal", testing_ws::plainPalette());
    Dib d = packedDib(2, 2, 24);
    ASSERT_EQ(makeFormatFromDib(e.ws, e.pal, e.notices, d.bytes.data(), d.bytes.size()), DibResult::Made);
    EXPECT_EQ(e.ws.current()->paintPalette, testing_ws::plainPalette());
}

TEST(WorkspaceDib, AlphaOfOneEverywhereLoadsFullyOpaque) {
    Env e;
    Dib d = packedDib(4, 4, 32);
    for (size_t i = 0; i < 16; ++i) {
        // Gives each pixel a different blue value, from 0 to 150, so that a moved or altered pixel
        // would show. Pixel 5 holds 50 and is checked at byte 20 after loading.
        d.bytes[d.xorOffset + 4 * i] = uint8_t(10 * i);
        d.bytes[d.xorOffset + 4 * i + 3] = 1;
    }
    // The mask marks the whole image as transparent. After loading it must be all 0, so the mask
    // ends up agreeing with the opaque alpha and does not keep what the block said.
    std::fill(d.bytes.begin() + long(d.andOffset), d.bytes.end(), uint8_t(0xFF));
    ASSERT_EQ(makeFormatFromDib(e.ws, e.pal, e.notices, d.bytes.data(), d.bytes.size()), DibResult::Made);
    const ImageFormat& r = *e.ws.current();
    EXPECT_EQ(e.currentKey(), (FormatKey{4, 4, WindowsXP}));
    EXPECT_TRUE(r.hasAlpha);
    EXPECT_FALSE(r.isBlank);
    EXPECT_TRUE(allBytes(r.andBits(), r.andSize, 0));
    EXPECT_EQ(r.xorBits()[4 * 5], 50);
    // There is one premultiplied element per pixel, 4 x 4 = 16, not one per byte. The fresh image
    // is also marked stale, because no display bitmap has been made from it yet.
    EXPECT_EQ(r.premultipliedBits.size(), 16u);
    EXPECT_TRUE(r.displayStale);
}

// Each case spoils one thing in a valid 8x8 block with 4 bits per pixel. The offsets are those of
// the bitmap info header: 0 header size, 4 width, 8 height, 12 planes, 14 bits, 16 compression, 32
// colours used. A size of 257 is already too large, a negative height means top-down rows, and
// 4-bit pixels can address 16 colours, not 17.
TEST(WorkspaceDib, MalformedBlocksAreRefusedUntouched) {
    const struct {
        const char* what;
        size_t offset;  // field to overwrite (SIZE_MAX: none)
        int width;      // 2 or 4 bytes
        uint32_t value;
        long sizeChange;
    } cases[] = {
        {"header size 12", 0, 4, 12, 0},         {"header size 108", 0, 4, 108, 0},
        {"width 0", 4, 4, 0, 0},                 {"width 257", 4, 4, 257, 0},
        {"top-down height", 8, 4, uint32_t(-8), 0}, {"height 0", 8, 4, 0, 0},
        {"height 300", 8, 4, 300, 0},            {"two planes", 12, 2, 2, 0},
        {"16 bits", 14, 2, 16, 0},               {"2 bits", 14, 2, 2, 0},
        {"compressed", 16, 4, 2, 0},             {"17 colours in 4 bits", 32, 4, 17, 0},
        {"one byte short", SIZE_MAX, 0, 0, -1},  {"header only", SIZE_MAX, 0, 0, -(64 + 32 + 32)},
        {"nothing", SIZE_MAX, 0, 0, -(40 + 64 + 32 + 32)},
    };
    for (const auto& c : cases) {
        // The table takes 16 x 4 = 64 bytes. XOR and AND rows are 4 bytes each after padding,
        // which gives 32 bytes per part and 168 in all. Cutting off 128 leaves the bare header,
        // and cutting off 168 leaves nothing.
        Dib d = packedDib(8, 8, 4);  // 40 + 64 + 32 + 32 bytes
        if (c.offset != SIZE_MAX) {
            if (c.width == 2) testing_ws::put16(d.bytes, c.offset, uint16_t(c.value));
            else testing_ws::put32(d.bytes, c.offset, c.value);
        }
        d.bytes.resize(size_t(long(d.bytes.size()) + c.sizeChange));
        // Held in a block of exactly that size, so any read past it shows.
        std::vector<uint8_t> held(d.bytes);
        Env e;
        // data() of an empty vector need not be null, so the empty case passes nullptr explicitly
        // together with size 0.
        EXPECT_EQ(makeFormatFromDib(e.ws, e.pal, e.notices, held.empty() ? nullptr : held.data(), held.size()),
                  DibResult::Refused)
            << c.what;
        // A refusal leaves no half-made record and raises no notice. The caller learns of it from
        // the return value and has to tell the user itself.
        EXPECT_TRUE(e.ws.formats.empty()) << c.what;
        EXPECT_EQ(e.ws.current(), nullptr) << c.what;
        EXPECT_TRUE(e.notices.empty()) << c.what;
    }
    // The untouched block is fine.
    Dib good = packedDib(8, 8, 4);
    Env e;
    EXPECT_EQ(makeFormatFromDib(e.ws, e.pal, e.notices, good.bytes.data(), good.bytes.size()), DibResult::Made);
}

TEST(WorkspaceDib, ShortColourTableIsPaddedWithBlack) {
    // The block holds two table entries, so the pixels start at 40 + 8 = 48 instead of after a
    // full table of 256. Each 3-byte row is padded to 4, which puts the mask at 56.
    Dib d = packedDib(3, 2, 8, 2);
    testing_ws::setEntry(d, 0, rgb(255, 0, 0));
    testing_ws::setEntry(d, 1, rgb(0, 0, 255));
    // The fourth byte of a table entry carries no colour. The loaded table must hold 0 there, not
    // the value from the block.
    d.bytes[d.tableOffset + 3] = 0x7F;  // reserved byte
    // bottom row first: bottom = 1 0 1, top = 0 1 0
    const uint8_t bottom[3] = {1, 0, 1}, top[3] = {0, 1, 0};
    std::copy(bottom, bottom + 3, d.bytes.begin() + long(d.xorOffset));
    std::copy(top, top + 3, d.bytes.begin() + long(d.xorOffset + d.xorStride));
    // Mask bits run from the highest bit down: 0x80 is x = 0 and 0x40 is x = 1. Rows are stored
    // bottom up, so the top row is the second one, one stride after the start of the mask.
    d.bytes[d.andOffset + d.andStride] = 0x40;  // top row, x = 1
    Env e;
    ASSERT_EQ(makeFormatFromDib(e.ws, e.pal, e.notices, d.bytes.data(), d.bytes.size()), DibResult::Made);
    const ImageFormat& r = *e.ws.current();
    EXPECT_EQ(r.colorTableEntries(), 256u);
    EXPECT_EQ(r.dib.size(), r.dibSize);
    EXPECT_EQ(r.tableColor(0), rgb(255, 0, 0));
    EXPECT_EQ(r.tableColor(1), rgb(0, 0, 255));
    EXPECT_EQ(r.colorTable()[3], 0);
    for (uint32_t i = 2; i < 256; ++i) EXPECT_EQ(r.tableColor(i), 0u);
    // indexAt() counts rows from the top, unlike the stored order. Position (1, 0) is the middle
    // of the top row 0 1 0, and (0, 1) is the left of the bottom row 1 0 1.
    EXPECT_EQ(r.indexAt(1, 0), 1u);
    EXPECT_EQ(r.indexAt(0, 1), 1u);
    EXPECT_EQ(r.indexAt(1, 1), 0u);
    EXPECT_TRUE(r.maskBit(1, 0));
    EXPECT_FALSE(r.maskBit(0, 0));
    BitmapInfoHeader h;
    ASSERT_TRUE(readBitmapInfoHeader(r.dib.data(), r.dib.size(), h));
    // The header has to describe the padded table, not the two entries of the source, or a reader
    // would look for the pixels too early.
    EXPECT_EQ(h.clrUsed, 256u);
    EXPECT_EQ(h.sizeImage, r.xorSize);
}

TEST(WorkspaceDib, DeepImageWithAColourTableSkipsIt) {
    // Three unused table entries push the pixels from 40 to 52. The table bytes are zero, so a
    // loader that took the pixels from right behind the header would find 0 instead of 0x11.
    Dib d = packedDib(1, 1, 24, 3);
    d.bytes[d.xorOffset] = 0x11;
    d.bytes[d.xorOffset + 1] = 0x22;
    d.bytes[d.xorOffset + 2] = 0x33;
    Env e;
    ASSERT_EQ(makeFormatFromDib(e.ws, e.pal, e.notices, d.bytes.data(), d.bytes.size()), DibResult::Made);
    const ImageFormat& r = *e.ws.current();
    EXPECT_EQ(r.colorTableEntries(), 0u);
    EXPECT_EQ(r.xorBits()[0], 0x11);
    EXPECT_EQ(r.xorBits()[2], 0x33);
}

TEST(WorkspaceDib, ASecondImageWithTheSameKeyIsIgnored) {
    Dib first = packedDib(16, 16, 4);
    Dib second = packedDib(16, 16, 4);
    first.bytes[first.xorOffset] = 0x12;
    second.bytes[second.xorOffset] = 0x34;
    Env e;
    ASSERT_EQ(makeFormatFromDib(e.ws, e.pal, e.notices, first.bytes.data(), first.bytes.size()), DibResult::Made);
    // Makes another image current, so that the duplicate has something to change: it has to bring
    // the existing 16x16 record back as the current one.
    Dib other = packedDib(32, 32, 4);
    ASSERT_EQ(makeFormatFromDib(e.ws, e.pal, e.notices, other.bytes.data(), other.bytes.size()), DibResult::Made);
    EXPECT_EQ(makeFormatFromDib(e.ws, e.pal, e.notices, second.bytes.data(), second.bytes.size()),
              DibResult::AlreadyPresent);
    EXPECT_EQ(e.ws.formats.size(), 2u);
    EXPECT_EQ(e.currentKey(), (FormatKey{16, 16, Color16}));
    // The value 0x12 belongs to the first image. The duplicate's 0x34 is dropped, so the order of
    // the images in the source decides which one is kept.
    EXPECT_EQ(e.ws.current()->xorBits()[0], 0x12);
}

// Builds a 2x1 image whose table has the 20 system colours at both ends and black in entries 10 to
// 245. Pixel value 1 lies in the low system range and 100 in the middle, so the two kinds of entry
// are both represented.
Dib systemLayoutDib() {
    Dib d = packedDib(2, 1, 8);
    const PaletteColors system = testing_ws::withSystemColours({});
    for (uint32_t i = 0; i < 10; ++i) {
        testing_ws::setEntry(d, i, system[i]);
        testing_ws::setEntry(d, 246 + i, system[246 + i]);
    }
    d.bytes[d.xorOffset] = 1;
    d.bytes[d.xorOffset + 1] = 100;
    return d;
}

// For icons and cursors the pixel values themselves are rewritten, 1 to 6 and 100 to 110, so later
// code must not expect the indexes of the source block. A GIF image keeps 1 and 100. The resource
// type has to be set before the image is loaded, because the load consults it.
TEST(WorkspaceDib, SystemLayout256ImagesAreReLaidExceptFromGifFiles) {
    const struct { ResourceType type; uint8_t first, second; } cases[] = {
        {ResourceType::Icon, 6, 110}, {ResourceType::Cursor, 6, 110}, {ResourceType::GifImage, 1, 100}};
    for (const auto& c : cases) {
        Dib d = systemLayoutDib();
        Env e;
        e.ws.resourceType = c.type;
        ASSERT_EQ(makeFormatFromDib(e.ws, e.pal, e.notices, d.bytes.data(), d.bytes.size()), DibResult::Made);
        EXPECT_EQ(e.ws.current()->xorBits()[0], c.first);
        EXPECT_EQ(e.ws.current()->xorBits()[1], c.second);
    }
}

TEST(WorkspaceSwitch, SwitchingBackKeepsTheImageUndoRingAndDisplayBitmaps) {
    Env e;
    int rings = 0;
    // The hook is set before the first add(), so it counts each ring that is made. The total must
    // still be 2 after the switches, as a third call would mean that undo history had been thrown
    // away.
    e.ws.hooks.resetUndo = [&rings](ImageFormat& r) {
        ++rings;
        return resetUndoRing(r);
    };
    e.add(16, 16, Color16);
    e.add(32, 32, Color256);
    ASSERT_EQ(rings, 2);
    ASSERT_TRUE(e.select(16, 16, Color16));

    // What the undo engine and the shell would have left in the record.
    ImageFormat& a = e.at(16, 16, Color16);
    a.undoAvailable = true;
    a.undoAction = 3;
    a.undoPos = 12;
    a.undoState = 0;
    a.xorBits()[0] = 0x5A;
    a.display = std::make_shared<int>(7);
    a.displayStale = false;
    // The other record must be marked up to date as well, otherwise formatsNeedingDisplay() would
    // list it at the end and hide whether switching marks images as stale.
    e.at(32, 32, Color256).displayStale = false;
    e.at(32, 32, Color256).display = std::make_shared<int>(8);
    const uint8_t* dib = a.dib.data();
    const uint8_t* ring = a.undoRing.data();
    const void* display = a.display.get();

    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(e.select(32, 32, Color256));
        ASSERT_TRUE(e.select(16, 16, Color16));
    }
    // The record is looked up again, since its position in ws.formats is not something to rely on
    // across switches. Equal buffer addresses then show that the image and undo ring were kept,
    // not copied or rebuilt.
    const ImageFormat& back = e.at(16, 16, Color16);
    EXPECT_EQ(rings, 2);
    EXPECT_EQ(back.dib.data(), dib);
    EXPECT_EQ(back.xorBits()[0], 0x5A);
    EXPECT_EQ(back.undoRing.data(), ring);
    EXPECT_EQ(back.undoPos, 12u);
    EXPECT_EQ(back.undoState, 0);
    EXPECT_TRUE(back.undoAvailable);
    EXPECT_EQ(back.undoAction, 3);
    EXPECT_EQ(back.display.get(), display);
    EXPECT_TRUE(formatsNeedingDisplay(e.ws).empty());
    EXPECT_EQ(e.ws.current(), &back);
}

TEST(WorkspaceSwitch, InksAndPaintPaletteTravelWithTheirFormat) {
    Env e;
    e.add(16, 16, Color16);
    e.add(32, 32, TrueColor);
    e.add(48, 48, WindowsXP);
    ASSERT_TRUE(e.select(16, 16, Color16));
    // The ink colour deliberately disagrees with the table: index 5 is rgb(128, 0, 128), not
    // rgb(0, 0, 128). On return the index is kept and the colour is read from the table again, so
    // for palette formats the index is what counts.
    e.inks.colorA = {InkKind::Color, 5, rgb(0, 0, 128), 5, 255};
    e.inks.colorB = {InkKind::Screen, 0, e.inks.screenDisplayColor, 0, 255};

    ASSERT_TRUE(e.select(32, 32, TrueColor));
    EXPECT_EQ(e.inks.colorA.pixelValue, 0u);         // a new deep record starts black on white
    EXPECT_EQ(e.inks.colorB.pixelValue, 0xFFFFFFu);
    e.inks.colorA = {InkKind::Color, rgb(1, 2, 3), rgb(1, 2, 3), -1, 255};
    // Changes the palette while the True Color format is current. The change must be saved with
    // that format on leaving and be back when it is selected again, although two other formats
    // were active in between.
    e.pal.currentPalette[3] = rgb(9, 9, 9);

    ASSERT_TRUE(e.select(48, 48, WindowsXP));
    EXPECT_EQ(e.inks.colorA.inkAlpha, 255);
    // An alpha of 77 differs from the 255 a new record starts with, so its return shows that alpha
    // is stored along with the colour. The drawing ink must then follow colorA.
    e.inks.colorA = {InkKind::Color, rgb(4, 5, 6), rgb(4, 5, 6), -1, 77};
    e.inks.xpEditMode = 0;

    ASSERT_TRUE(e.select(16, 16, Color16));
    EXPECT_EQ(e.inks.colorA.pixelValue, 5u);
    EXPECT_EQ(e.inks.colorA.inkColor, rgb(128, 0, 128));  // entry 5 of the 16 standard colours
    EXPECT_EQ(e.inks.colorB.kind, InkKind::Screen);
    EXPECT_EQ(e.inks.colorB.inkColor, e.inks.screenDisplayColor);

    ASSERT_TRUE(e.select(32, 32, TrueColor));
    EXPECT_EQ(e.inks.colorA.pixelValue, rgb(1, 2, 3));
    EXPECT_EQ(e.pal.currentPalette[3], rgb(9, 9, 9));

    ASSERT_TRUE(e.select(48, 48, WindowsXP));
    EXPECT_EQ(e.inks.colorA.pixelValue, rgb(4, 5, 6));
    EXPECT_EQ(e.inks.colorA.inkAlpha, 77);
    EXPECT_EQ(e.inks.drawingInk, e.inks.colorA);

    // Alpha editing keeps its own pair of inks.
    e.inks.xpEditMode = 2;
    e.inks.colorA = {InkKind::Color, 40 * 0x010101u, 40 * 0x010101u, -1, 40};
    ASSERT_TRUE(e.select(16, 16, Color16));
    // The mode is changed while another format is current. Getting 2 back after the switch shows
    // that the edit mode belongs to the WindowsXP record and is not simply left over.
    e.inks.xpEditMode = 0;
    ASSERT_TRUE(e.select(48, 48, WindowsXP));
    EXPECT_EQ(e.inks.xpEditMode, 2);
    EXPECT_EQ(e.inks.colorA.pixelValue, 40 * 0x010101u);
    // The record's ordinary ink still holds the colour from before alpha editing. Writing the grey
    // ink into the same field would lose that colour when the user leaves alpha mode.
    EXPECT_EQ(e.ws.current()->colorA, rgb(4, 5, 6));
}

TEST(WorkspaceSwitch, FailedBuildLeavesTheWorkspaceAsItWas) {
    Env e;
    bool fail = false;
    // The switch lets the first format be built normally and then makes the undo ring fail, which
    // is one step of building a new record.
    e.ws.hooks.resetUndo = [&fail](ImageFormat& r) { return !fail && resetUndoRing(r); };
    e.add(16, 16, Color16);
    ASSERT_TRUE(e.select(16, 16, Color16));
    fail = true;
    e.notices.clear();
    // No 32x32 record exists, so selecting it means building one, and that fails. The new record
    // must be gone, the old one current, and its palette active again, since leaving it may
    // already have begun.
    EXPECT_FALSE(e.select(32, 32, Color16));
    EXPECT_EQ(e.notices, (Notices{{30, NoticeKind::Error, 0}}));
    EXPECT_EQ(e.ws.formats.size(), 1u);
    EXPECT_EQ(e.currentKey(), (FormatKey{16, 16, Color16}));
    EXPECT_TRUE(e.ws.current()->paletteActive);
}

TEST(WorkspaceSwitch, RefreshWithTheCurrentKeyOnlyReactivatesThePalette) {
    Env e;
    e.add(16, 16, Color16);
    e.add(32, 32, Color16);
    ASSERT_TRUE(e.select(32, 32, Color16));
    int layouts = 0, ended = 0;
    // The counters are attached after the setup, so they see just the refresh. Asking for the
    // format that is already current must not lay out the canvas or end a tool's unfinished work,
    // while the real switch below does each once.
    e.ws.hooks.layoutCanvas = [&layouts](Workspace&, bool, bool) { ++layouts; };
    e.ws.hooks.endPendingToolWork = [&ended](Workspace&) { ++ended; };
    ASSERT_TRUE(refreshFormatList(e.ws, e.pal, e.inks, e.notices, true, false));
    EXPECT_EQ(layouts, 0);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(e.currentKey(), (FormatKey{32, 32, Color16}));
    ASSERT_TRUE(e.select(16, 16, Color16));
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(ended, 1);
}

TEST(WorkspaceNew, NewIconAndCursorStartWithTheSuggestedBlankFormat) {
    const struct { bool icon; int32_t limit; FormatKey key; } cases[] = {
        {true, WindowsXP, {48, 48, Color256}},
        {false, WindowsXP, {32, 32, Color256}},
        {true, Color256, {48, 48, Color16}},
    };
    for (const auto& c : cases) {
        Env e;
        // An old format is present at the start, and the new workspace must drop it: the key list
        // below has to hold the suggested format and nothing else.
        e.add(16, 16, Color16);
        e.ws.display.displayColorLimit = c.limit;
        e.pal.defaultPalettePath = testing_ws::writeJascFile("ws-new.pal", testing_ws::plainPalette());
        // Set beforehand so that the check below shows it being cleared. A new workspace has no
        // earlier image to begin from.
        e.ws.beginWithCurrentImage = true;
        ASSERT_TRUE(newWorkspace(e.ws, e.pal, e.inks, e.notices, c.icon));
        EXPECT_EQ(e.keys(), (std::vector<FormatKey>{c.key}));
        EXPECT_EQ(e.currentKey(), c.key);
        EXPECT_EQ(e.ws.resourceType, c.icon ? ResourceType::Icon : ResourceType::Cursor);
        EXPECT_TRUE(e.ws.current()->isBlank);
        EXPECT_FALSE(e.ws.beginWithCurrentImage);
        EXPECT_TRUE(e.notices.empty());
    }
}

TEST(WorkspaceAdd, ReplacingAFormatRebuildsItInPlaceFromTheCurrentImage) {
    Env e;
    std::vector<std::pair<FormatKey, FormatKey>> draws;
    // Records which format is drawn from which and changes no pixels. The target's bytes therefore
    // stay as the rebuild left them, which is what makes the check for 0 further down meaningful.
    e.ws.hooks.drawFormatFromCurrent = [&draws](Workspace& ws, int target, int source, PaletteState&, Notices&) {
        const ImageFormat& t = ws.formats[size_t(target)];
        const ImageFormat& s = ws.formats[size_t(source)];
        draws.push_back({{t.width, t.height, t.colorFormat}, {s.width, s.height, s.colorFormat}});
        return true;
    };
    e.add(16, 16, Color16);
    e.add(32, 32, Color256);
    ASSERT_TRUE(e.select(16, 16, Color16));
    // Marks the old 32x32 image, so that a record that was merely reused would still show 99 and
    // not the fresh fill.
    e.at(32, 32, Color256).xorBits()[0] = 99;
    e.at(32, 32, Color256).isBlank = false;

    ASSERT_TRUE(addImageFormat(e.ws, e.pal, e.inks, e.notices, {32, 32, Color256}, true));
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].first, (FormatKey{32, 32, Color256}));
    // The source is the format that was current when the call was made. It has to be remembered
    // before the new format becomes current, or the image would be drawn from itself.
    EXPECT_EQ(draws[0].second, (FormatKey{16, 16, Color16}));
    EXPECT_EQ(e.ws.formats.size(), 2u);
    EXPECT_EQ(e.currentKey(), (FormatKey{32, 32, Color256}));
    const ImageFormat& r = *e.ws.current();
    EXPECT_EQ(r.xorBits()[0], 0);  // rebuilt blank: the plain palette's only black
    // Drawing from another image ends the blank state and marks the workspace as changed, even
    // though the hook here wrote nothing. The request to begin with the current image is used up
    // by the call.
    EXPECT_FALSE(r.isBlank);
    EXPECT_TRUE(e.ws.isDirty);
    EXPECT_FALSE(e.ws.beginWithCurrentImage);

    // Without the check box the new format stays blank and nothing is drawn.
    e.ws.isDirty = false;
    ASSERT_TRUE(addImageFormat(e.ws, e.pal, e.inks, e.notices, {24, 24, Color16}, false));
    EXPECT_EQ(draws.size(), 1u);
    EXPECT_TRUE(e.ws.current()->isBlank);
    EXPECT_FALSE(e.ws.isDirty);
    EXPECT_EQ(e.currentKey(), (FormatKey{24, 24, Color16}));
}

TEST(WorkspaceAdd, AStarted256FormatTakesThePaletteInUse) {
    Env e;
    e.add(16, 16, TrueColor);
    ASSERT_TRUE(e.select(16, 16, TrueColor));
    // The change has to come after select(), because selecting a deep format loads its own palette
    // into currentPalette and would overwrite it.
    e.pal.currentPalette[200] = 0;  // a black the default palette does not have
    ASSERT_TRUE(addImageFormat(e.ws, e.pal, e.inks, e.notices, {32, 32, Color256}, false));
    EXPECT_EQ(e.ws.current()->tableColor(200), 0u);
    // Entry 200 is the last black of the palette in use, so it is also the fill value. With the
    // default palette the table would hold another colour there and the fill would be 0.
    EXPECT_EQ(e.ws.current()->xorBits()[0], 200);
}

}  // namespace
}  // namespace easelry
