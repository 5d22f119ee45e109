// Tests of reading and writing the settings (src/app/settings.h).
#include "app/settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace easelry {
namespace {

// Records every change made to the store, in order.
class LoggingStore final : public SettingsStore {
public:
    // Reads are passed on without a log entry, so an empty log shows that nothing was changed.
    bool read(std::string_view section, std::string_view name, std::vector<uint8_t>& out,
              size_t maxBytes) override {
        return inner.read(section, name, out, maxBytes);
    }
    // Logs the name and byte count, as in "write State 1076", but neither the section nor the
    // bytes; tests that care about the content fetch it with value().
    void write(std::string_view section, std::string_view name, const void* data, size_t size) override {
        log.push_back("write " + std::string(name) + " " + std::to_string(size));
        inner.write(section, name, data, size);
    }
    // Passes the text to inner.writeText rather than to write() above, so one call makes one log
    // entry.
    void writeText(std::string_view section, std::string_view name, std::string_view text) override {
        log.push_back("text " + std::string(name) + " " + std::string(text));
        inner.writeText(section, name, text);
    }
    void remove(std::string_view section, std::string_view name) override {
        log.push_back("remove " + std::string(name));
        inner.remove(section, name);
    }
    // Reads from inner, which leaves the log as it was. The limit is far above the 1076 and 240
    // bytes the tests expect, so it does not cut those values short.
    std::vector<uint8_t> value(std::string_view name) {
        std::vector<uint8_t> out;
        inner.read(kPersistentSection, name, out, 100000);
        return out;
    }
    MemorySettingsStore inner;
    std::vector<std::string> log;
};

// Takes the interface, so it works with either store. A test changes fields in the struct first
// and lets the encoder lay out the bytes.
void putState(SettingsStore& store, const StateBlock& s) {
    auto bytes = encodeState(s);
    store.write(kPersistentSection, kStateValue, bytes.data(), bytes.size());
}

void putOrder(SettingsStore& store, const FormatOrder& order) {
    auto bytes = encodeFormatOrder(order);
    store.write(kPersistentSection, kNewFormatOrderValue, bytes.data(), bytes.size());
}

// A block that a running program could have written, with no field at its
// default, so that a check that wrongly resets a field shows up.
StateBlock validBlock() {
    // Many of these values sit on the edge of what is accepted, such as brushShape 7, fillStyle 2,
    // dodgeBurnPercent 99 and lastCustomWidth 8; one step further is rejected in
    // FieldsOutOfRangeFallBackToTheirDefaults. Changing a value here can therefore upset
    // expectations in the tests that start from this block.
    StateBlock s;
    s.frameLeft = -8; s.frameTop = 20; s.frameWidth = 900; s.frameHeight = 700;
    s.paletteLeft = 1000; s.paletteTop = 30; s.previewLeft = -200; s.previewTop = 40;
    s.modifiersLeft = 50; s.modifiersTop = 60; s.textLeft = 70; s.textTop = 80;
    s.toolbarHidden = 1; s.statusBarHidden = 1; s.paletteHidden = 1; s.previewHidden = 1;
    s.modifiersHidden = 1; s.pixelGrid = 1; s.frameMaximised = 1;
    // 0x30D ends in binary 1101: bit 0 turns the texture grid on, and the clear bit 1 leaves the
    // palette texture off. 0x1F sets the five alert bits that survive reading.
    s.textureOptions = 0x30D; s.alertFlags = 0x1F;
    s.textFont.lfHeight = -16; s.textFont.lfWeight = 700; s.textFont.lfItalic = 1;
    s.textFont.lfCharSet = 128; s.textFont.lfQuality = 4; s.textFont.lfPitchAndFamily = 0x22;
    std::copy_n("Arial", 6, s.textFont.lfFaceName.begin());
    s.openFileType = 2; s.saveFileType = 6; s.brushShape = 7; s.eraserShape = 3;
    // The low two bits of preferenceBits are flags and the next byte is a page number, here 3 in
    // 0x303.
    s.fillStyle = 2; s.shapeVariant = 5; s.preferenceBits = 0x303;
    s.modifiersActive = 1; s.modifiersPage = 2; s.pixelPattern = 3; s.antiAlias = 1;
    s.effect = 8; s.effectChoice = 3; s.anchorsEnabled = 0x1FF; s.anchorsColorB = 0x100;
    s.dodgeOrBurn = 1; s.dodgeBurnPercent = 99; s.backgroundColor = 0x123456;
    // Runs from 0x010101 to 0x101010. None is zero, so the rule that restores the default
    // background does not fire by accident.
    for (int i = 0; i < 16; ++i) s.customColors[i] = 0x010101u * static_cast<uint32_t>(i + 1);
    s.gridColor1 = 0x111111; s.gridColor2 = 0x222222;
    s.lastCustomWidth = 8; s.lastCustomHeight = 128;
    return s;
}

TEST(SettingsTest, FirstRunDefaults) {
    MemorySettingsStore store;
    AppSettings s = readSettings(store);
    EXPECT_EQ(s.state.backgroundColor, 0x806040u);
    EXPECT_EQ(s.state.customColors[0], 0x806040u);
    EXPECT_EQ(s.state.lastCustomWidth, 48);
    EXPECT_EQ(s.state.lastCustomHeight, 48);
    EXPECT_EQ(s.state.textureOptions, 0x10Au);
    EXPECT_FALSE(s.textureGrid);
    EXPECT_TRUE(s.paletteTexture);
    EXPECT_EQ(s.state.gridColor1, 0xFFFFFFu);
    EXPECT_EQ(s.state.gridColor2, 0xCCCCCCu);
    EXPECT_FALSE(hasSavedLayout(s.state));  // the caller turns the pixel grid on
    EXPECT_FALSE(s.colorBTransparent);
    EXPECT_EQ(s.newFormatOrder, defaultFormatOrder());
    EXPECT_EQ(s.state.anchorsEnabled, 15u);
    EXPECT_EQ(s.state.anchorsColorB, 12u);
    EXPECT_EQ(s.state.openFileType, 1);
    EXPECT_EQ(s.state.saveFileType, 1);
    EXPECT_EQ(s.state.dodgeBurnPercent, 25);
    EXPECT_TRUE(store.values.empty()) << "reading a fresh store writes nothing";
}

TEST(SettingsTest, AValidBlockReadsBackUnchanged) {
    MemorySettingsStore store;
    putState(store, validBlock());
    AppSettings s = readSettings(store);
    EXPECT_EQ(s.state, validBlock());
    EXPECT_TRUE(s.textureGrid);
    EXPECT_FALSE(s.paletteTexture);
    EXPECT_TRUE(hasSavedLayout(s.state));
}

TEST(SettingsTest, ColorBModeIsTransparentWhenTheFirstCharacterIsOne) {
    // The first character is compared as it stands: " 1" is not trimmed, and "10" counts because
    // what follows is ignored.
    const std::pair<const char*, bool> cases[] = {{"1", true}, {"10", true}, {"0", false},
                                                  {"", false}, {" 1", false}, {"yes", false}};
    for (auto [text, transparent] : cases) {
        MemorySettingsStore store;
        store.writeText(kPersistentSection, kColorBModeValue, text);
        EXPECT_EQ(readSettings(store).colorBTransparent, transparent) << text;
    }
}

TEST(SettingsTest, StoredColoursKeepTheirRgbAndTheBackgroundDefaultNeedsBothCustomColoursZero) {
    StateBlock b = validBlock();
    b.backgroundColor = 0x7F123456;
    b.customColors[0] = 0;
    // Without its high byte this is 1, so one of the two custom colours is still non-zero and the
    // background is kept.
    b.customColors[1] = 0x02000001;
    b.gridColor1 = 0xFF111111;
    MemorySettingsStore store;
    putState(store, b);
    AppSettings s = readSettings(store);
    EXPECT_EQ(s.state.backgroundColor, 0x123456u);
    EXPECT_EQ(s.state.customColors[0], 0u);
    EXPECT_EQ(s.state.customColors[1], 1u);
    EXPECT_EQ(s.state.gridColor1, 0x111111u);

    b.customColors[1] = 0x01000000;  // no colour once the high byte goes
    putState(store, b);
    s = readSettings(store);
    // The block still holds a usable background, 0x123456, yet it is replaced, because both custom
    // colours are zero once their high bytes are removed. A check made before the masking would
    // see 0x01000000 and miss this.
    EXPECT_EQ(s.state.backgroundColor, 0x806040u);
    EXPECT_EQ(s.state.customColors[0], 0x806040u);
}

TEST(SettingsTest, TextureOptionsWithoutCellSizeGetTheirDefaults) {
    struct Case { uint32_t stored; uint32_t read; bool gridReset; };
    // A low byte below 4 means that no cell size is stored. The value then becomes 0x108 plus the
    // two low flag bits, so 0x001 gives 0x109 and 0x003 gives 0x10B; with neither flag, 0x000
    // gives the full default 0x10A. The grid colours are reset along with it.
    const Case cases[] = {
        {0x000, 0x10A, true}, {0x001, 0x109, true}, {0x003, 0x10B, true},
        {0xF02, 0x10A, true},   // the whole value is replaced
        {0x20C, 0x20C, false},  // Large cells, Medium colours
        {0x010, 0x010, false},  // low byte of 4 or more: kept, an unset size shows Medium
        {0xF08, 0x008, false},  // unknown colour scheme: the stored colours, as Custom
    };
    for (const Case& c : cases) {
        StateBlock b = validBlock();
        b.textureOptions = c.stored;
        MemorySettingsStore store;
        putState(store, b);
        AppSettings s = readSettings(store);
        EXPECT_EQ(s.state.textureOptions, c.read) << std::hex << c.stored;
        EXPECT_EQ(s.state.gridColor1, c.gridReset ? 0xFFFFFFu : 0x111111u) << std::hex << c.stored;
        EXPECT_EQ(s.state.gridColor2, c.gridReset ? 0xCCCCCCu : 0x222222u) << std::hex << c.stored;
        EXPECT_EQ(s.textureGrid, (c.read & 1) != 0);
        EXPECT_EQ(s.paletteTexture, (c.read & 2) != 0);
    }
}

TEST(SettingsTest, FieldsOutOfRangeFallBackToTheirDefaults) {
    // Each case damages a valid block with spoil and describes the result with expect. An empty
    // expect means that the field is brought back to what validBlock() holds: paletteHidden
    // 0xFFFFFFFF and antiAlias 2 both read as 1, and the reserved bytes read as zero.
    struct Case {
        const char* what;
        std::function<void(StateBlock&)> spoil;
        std::function<void(StateBlock&)> expect;  // applied to validBlock() to give the result
    };
    // Sets of bits are not all repaired alike: alertFlags 0xFFFFFFE1 keeps its low five bits and
    // gives 1, while anchorsEnabled 0x200 falls back as a whole to 15. The custom sizes differ
    // too: a height of 257 resets the height alone, but a height of 0 resets both sides to 48. For
    // positions, 32768 is already too large.
    const Case cases[] = {
        {"frame left", [](StateBlock& s) { s.frameLeft = 40000; }, [](StateBlock& s) { s.frameLeft = 0; }},
        {"frame top", [](StateBlock& s) { s.frameTop = -40000; }, [](StateBlock& s) { s.frameTop = 0; }},
        {"frame width", [](StateBlock& s) { s.frameWidth = -5; }, [](StateBlock& s) { s.frameWidth = 0; }},
        {"frame height", [](StateBlock& s) { s.frameHeight = 1 << 20; }, [](StateBlock& s) { s.frameHeight = 0; }},
        {"palette top", [](StateBlock& s) { s.paletteTop = INT32_MIN; }, [](StateBlock& s) { s.paletteTop = 0; }},
        {"text left", [](StateBlock& s) { s.textLeft = 32768; }, [](StateBlock& s) { s.textLeft = 0; }},
        {"hidden flag", [](StateBlock& s) { s.paletteHidden = 0xFFFFFFFF; }, [](StateBlock&) {}},
        {"anti-alias", [](StateBlock& s) { s.antiAlias = 2; }, [](StateBlock&) {}},
        {"alert flags", [](StateBlock& s) { s.alertFlags = 0xFFFFFFE1; }, [](StateBlock& s) { s.alertFlags = 1; }},
        {"reserved", [](StateBlock& s) { s.reserved.fill(0x77); }, [](StateBlock&) {}},
        {"open type 0", [](StateBlock& s) { s.openFileType = 0; }, [](StateBlock& s) { s.openFileType = 1; }},
        {"open type 4", [](StateBlock& s) { s.openFileType = 4; }, [](StateBlock& s) { s.openFileType = 1; }},
        {"save type 7", [](StateBlock& s) { s.saveFileType = 7; }, [](StateBlock& s) { s.saveFileType = 1; }},
        {"save type -1", [](StateBlock& s) { s.saveFileType = -1; }, [](StateBlock& s) { s.saveFileType = 1; }},
        {"brush shape", [](StateBlock& s) { s.brushShape = 8; }, [](StateBlock& s) { s.brushShape = 0; }},
        {"eraser shape", [](StateBlock& s) { s.eraserShape = 4; }, [](StateBlock& s) { s.eraserShape = 0; }},
        {"fill style", [](StateBlock& s) { s.fillStyle = 3; }, [](StateBlock& s) { s.fillStyle = 0; }},
        {"shape variant", [](StateBlock& s) { s.shapeVariant = 6; }, [](StateBlock& s) { s.shapeVariant = 0; }},
        {"preferences page", [](StateBlock& s) { s.preferenceBits = 0x403; },
         [](StateBlock& s) { s.preferenceBits = 0x003; }},
        {"preference bits", [](StateBlock& s) { s.preferenceBits = 0xFFFF00F6; },
         [](StateBlock& s) { s.preferenceBits = 0x002; }},
        {"modifiers page", [](StateBlock& s) { s.modifiersPage = 3; }, [](StateBlock& s) { s.modifiersPage = 0; }},
        {"pixel pattern", [](StateBlock& s) { s.pixelPattern = -1; }, [](StateBlock& s) { s.pixelPattern = 0; }},
        {"effect", [](StateBlock& s) { s.effect = 3; }, [](StateBlock& s) { s.effect = 0; }},
        {"effect 16", [](StateBlock& s) { s.effect = 16; }, [](StateBlock& s) { s.effect = 0; }},
        {"effect choice", [](StateBlock& s) { s.effectChoice = 4; }, [](StateBlock& s) { s.effectChoice = 0; }},
        {"anchors", [](StateBlock& s) { s.anchorsEnabled = 0x200; },
         [](StateBlock& s) { s.anchorsEnabled = 15; }},
        {"anchors B", [](StateBlock& s) { s.anchorsColorB = 0xFFFFFFFF; },
         [](StateBlock& s) { s.anchorsColorB = 12; }},
        {"anchors both zero", [](StateBlock& s) { s.anchorsEnabled = s.anchorsColorB = 0; },
         [](StateBlock& s) { s.anchorsEnabled = 15; s.anchorsColorB = 12; }},
        {"dodge or burn", [](StateBlock& s) { s.dodgeOrBurn = 2; }, [](StateBlock& s) { s.dodgeOrBurn = 0; }},
        {"per cent 0", [](StateBlock& s) { s.dodgeBurnPercent = 0; }, [](StateBlock& s) { s.dodgeBurnPercent = 25; }},
        {"per cent 100", [](StateBlock& s) { s.dodgeBurnPercent = 100; }, [](StateBlock& s) { s.dodgeBurnPercent = 25; }},
        {"custom width", [](StateBlock& s) { s.lastCustomWidth = 7; }, [](StateBlock& s) { s.lastCustomWidth = 48; }},
        {"custom height", [](StateBlock& s) { s.lastCustomHeight = 257; }, [](StateBlock& s) { s.lastCustomHeight = 48; }},
        {"custom height 0", [](StateBlock& s) { s.lastCustomHeight = 0; },
         [](StateBlock& s) { s.lastCustomWidth = s.lastCustomHeight = 48; }},
        {"font height", [](StateBlock& s) { s.textFont.lfHeight = -5000000; },
         [](StateBlock& s) { s.textFont.lfHeight = 0; }},
        {"font weight", [](StateBlock& s) { s.textFont.lfWeight = 1001; },
         [](StateBlock& s) { s.textFont.lfWeight = 0; }},
        {"font angle", [](StateBlock& s) { s.textFont.lfEscapement = 3601; },
         [](StateBlock& s) { s.textFont.lfEscapement = 0; }},
        {"font italic", [](StateBlock& s) { s.textFont.lfItalic = 0xFF; }, [](StateBlock&) {}},
        {"font quality", [](StateBlock& s) { s.textFont.lfQuality = 7; },
         [](StateBlock& s) { s.textFont.lfQuality = 0; }},
        {"face name unterminated", [](StateBlock& s) { s.textFont.lfFaceName.fill('x'); },
         [](StateBlock& s) {
             // An unterminated name is not thrown away: 31 characters are kept and the last place
             // becomes the terminator.
             s.textFont.lfFaceName.fill('x');
             s.textFont.lfFaceName[31] = 0;
         }},
        {"bytes after the face name", [](StateBlock& s) { s.textFont.lfFaceName[20] = 'z'; }, [](StateBlock&) {}},
    };
    for (const Case& c : cases) {
        StateBlock stored = validBlock();
        c.spoil(stored);
        MemorySettingsStore store;
        putState(store, stored);
        // The whole block is compared, so a case also fails if repairing one field disturbs
        // another.
        StateBlock expected = validBlock();
        c.expect(expected);
        EXPECT_EQ(readSettings(store).state, expected) << c.what;
    }
}

TEST(SettingsTest, StoredFormatOrderDropsImpossibleEntriesAndStopsAtTheFirstEmptyOne) {
    FormatOrder stored{};
    stored[0] = {32, 32, WindowsXP};
    stored[1] = {0, 32, Color16};     // no width
    stored[2] = {24, 24, 8};          // no such colour format
    stored[3] = {257, 16, Color256};  // too wide
    stored[4] = {256, 1, Monochrome};
    stored[5] = {16, -16, TrueColor};
    stored[6] = {48, 24, Color16};
    stored[8] = {16, 16, Color16};    // after the end of the list
    MemorySettingsStore store;
    putOrder(store, stored);
    // Entries 0, 4 and 6 survive and close up to 0, 1 and 2. Dropping an entry does not end the
    // list, even when its width is 0 as in entry 1; stored[8] is valid but lies behind entry 7,
    // which was left all zero and ends the list.
    FormatOrder expected{};
    expected[0] = {32, 32, WindowsXP};
    expected[1] = {256, 1, Monochrome};
    expected[2] = {48, 24, Color16};
    EXPECT_EQ(readSettings(store).newFormatOrder, expected);
}

TEST(SettingsTest, AStoredOrderWithNothingUsableLeavesTheBuiltInOrder) {
    FormatOrder stored{};
    stored[0] = {999, 999, Color16};
    auto encoded = encodeFormatOrder(stored);
    // Three ways to have a stored value but no order: an entry that is out of range, no bytes at
    // all, and a value that breaks off after four bytes. The result has to be the built-in order
    // rather than an empty list.
    const std::vector<std::vector<uint8_t>> values = {
        std::vector<uint8_t>(encoded.begin(), encoded.end()),
        {},              // present but empty
        {16, 0, 0, 0},   // cut short
    };
    for (const auto& v : values) {
        MemorySettingsStore store;
        store.write(kPersistentSection, kNewFormatOrderValue, v.data(), v.size());
        EXPECT_EQ(readSettings(store).newFormatOrder, defaultFormatOrder());
    }
}

// Builds the older value: nine 40-byte records, with the size in the first four bytes and the
// format code in the next four, low byte first. Size 300, or 0x12C, is stored as 2C 01 00 00.
// Records not given get zero for both numbers, and the other bytes keep the 0xCD filler, which
// must not affect the result.
std::vector<uint8_t> formatPreferences(const std::vector<std::pair<int32_t, int32_t>>& records) {
    std::vector<uint8_t> bytes(kFormatPreferencesBytes, 0xCD);  // unused parts hold anything
    for (size_t i = 0; i < 9; ++i) {
        auto [size, code] = i < records.size() ? records[i] : std::pair<int32_t, int32_t>{0, 0};
        for (int k = 0; k < 4; ++k) {
            bytes[40 * i + k] = static_cast<uint8_t>(static_cast<uint32_t>(size) >> (8 * k));
            bytes[40 * i + 4 + k] = static_cast<uint8_t>(static_cast<uint32_t>(code) >> (8 * k));
        }
    }
    return bytes;
}

TEST(SettingsTest, OldFormatPreferencesAreConvertedStoredAnewAndOnlyThenRetired) {
    LoggingStore store;
    // Two of the nine records cannot be used: size 300 is too large and 3 is not a known format
    // code. The other seven become square entries, because an old record holds one size for both
    // sides.
    auto old = formatPreferences({{32, Color16}, {300, Color16}, {16, TrueColor}, {48, WindowsXP},
                                  {24, Color256}, {64, Monochrome}, {20, 3}, {128, Color256}, {8, Color16}});
    store.inner.write(kPersistentSection, kFormatPreferencesValue, old.data(), old.size());

    AppSettings s = readSettings(store);
    FormatOrder expected{};
    const FormatOrderEntry kept[] = {{32, 32, Color16}, {16, 16, TrueColor}, {48, 48, WindowsXP},
                                     {24, 24, Color256}, {64, 64, Monochrome}, {128, 128, Color256},
                                     {8, 8, Color16}};
    std::copy(std::begin(kept), std::end(kept), expected.begin());
    EXPECT_EQ(s.newFormatOrder, expected);

    // The order matters: the new value is stored before the old one is emptied, so a stop between
    // the two writes does not lose the converted list. The old value is overwritten with zero
    // bytes, not removed.
    const std::vector<std::string> order = {"write New Format Order 240", "write Format Preferences 0"};
    EXPECT_EQ(store.log, order);
    EXPECT_EQ(decodeFormatOrder(store.value(kNewFormatOrderValue)), expected);

    // The next start reads the new value and leaves the store alone.
    store.log.clear();
    EXPECT_EQ(readSettings(store).newFormatOrder, expected);
    EXPECT_TRUE(store.log.empty());
}

TEST(SettingsTest, OldFormatPreferencesAreIgnoredOnceTheNewOrderExists) {
    LoggingStore store;
    FormatOrder mine{};
    mine[0] = {40, 40, TrueColor};
    putOrder(store.inner, mine);
    auto old = formatPreferences({{32, Color16}});
    store.inner.write(kPersistentSection, kFormatPreferencesValue, old.data(), old.size());
    // A stored new order wins outright. The old value is neither merged in nor emptied, which the
    // empty log shows.
    EXPECT_EQ(readSettings(store).newFormatOrder, mine);
    EXPECT_TRUE(store.log.empty());
}

TEST(SettingsTest, OldFormatPreferencesWithNothingUsableAreRetiredWithoutANewValue) {
    LoggingStore store;
    auto old = formatPreferences({});
    // Passes just 100 of the bytes, so the value breaks off inside the third record, and the sizes
    // and codes it holds are zero.
    store.inner.write(kPersistentSection, kFormatPreferencesValue, old.data(), 100);
    EXPECT_EQ(readSettings(store).newFormatOrder, defaultFormatOrder());
    // No new order is written, so the built-in one stays a default and does not turn into a saved
    // choice.
    EXPECT_EQ(store.log, std::vector<std::string>{"write Format Preferences 0"});
}

TEST(SettingsTest, WritingStoresTheThreeValuesWithTextureFlagsInTheBlock) {
    LoggingStore store;
    AppSettings s;
    s.state = validBlock();
    s.state.reserved.fill(0x55);
    // Bits 0 and 1 here say the opposite of the two flags set next. The flags win: 0x309 loses bit
    // 0, gains bit 1 and becomes 0x30A.
    s.state.textureOptions = 0x309;
    s.textureGrid = false;
    s.paletteTexture = true;
    s.colorBTransparent = true;
    s.newFormatOrder = FormatOrder{};
    s.newFormatOrder[0] = {20, 20, Color16};
    writeSettings(store, s);

    EXPECT_EQ(store.log, (std::vector<std::string>{"write State 1076", "text Color B Mode 1",
                                                   "write New Format Order 240"}));
    // writeSettings also updates the caller's block, so memory and store agree on these bits
    // afterwards.
    EXPECT_EQ(s.state.textureOptions, 0x30Au);
    StateBlock written = decodeState(store.value(kStateValue));
    EXPECT_EQ(written.textureOptions, 0x30Au);
    EXPECT_EQ(written.reserved, StateBlock{}.reserved);

    AppSettings back = readSettings(store);
    StateBlock expected = s.state;
    // The caller's copy may still hold the 0x55 filler, while the block read back has zeros there,
    // so the filler is cleared before comparing.
    expected.reserved.fill(0);
    EXPECT_EQ(back.state, expected);
    EXPECT_TRUE(back.colorBTransparent);
    EXPECT_EQ(back.newFormatOrder, s.newFormatOrder);

    s.colorBTransparent = false;
    writeSettings(store, s);
    // False is stored as an explicit "0", which replaces the earlier "1". The mode is the second
    // of three writes, hence its place just before the last log entry.
    EXPECT_EQ(store.log.back(), "write New Format Order 240");
    EXPECT_EQ(store.log[store.log.size() - 2], "text Color B Mode 0");
}

}  // namespace
}  // namespace easelry
