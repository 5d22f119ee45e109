// Tests of the "State" block's encoding (src/base/state_block.h).
#include "base/state_block.h"

#include <gtest/gtest.h>

#include <vector>

namespace easelry {
namespace {

// Joins four bytes with the lowest first. The top byte is cast before its shift because a promoted
// int would overflow into its sign bit at 0x80 and above; the lower three fit.
uint32_t word(const std::array<uint8_t, kStateBlockBytes>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// A block with a different value in every field; values are offset-derived so
// that a field written at the wrong place shows up.
StateBlock distinctBlock() {
    // The offset sits in the middle bytes between fixed ends: 864 is 0x360 and gives 0x8103605A.
    // The largest offset, 1072, stays clear of the 0x81 on top, which makes every value negative
    // and so tests the sign too.
    auto v = [](size_t offset) { return static_cast<int32_t>(0x81000000u | (offset << 8) | 0x5A); };
    StateBlock s;
    s.frameLeft = v(0); s.frameTop = v(4); s.frameWidth = v(8); s.frameHeight = v(12);
    s.paletteLeft = v(16); s.paletteTop = v(20); s.previewLeft = v(24); s.previewTop = v(28);
    s.modifiersLeft = v(32); s.modifiersTop = v(36); s.textLeft = v(40); s.textTop = v(44);
    s.toolbarHidden = v(48); s.statusBarHidden = v(52); s.paletteHidden = v(56);
    s.previewHidden = v(60); s.modifiersHidden = v(64); s.pixelGrid = v(68);
    s.frameMaximised = v(72); s.textureOptions = v(76); s.alertFlags = v(80);
    // Wraps at 256, so index 37 gives 260 and is stored as 4. As 7 is odd, the pattern repeats
    // only after 256 bytes, which shows up a shifted copy.
    for (size_t i = 0; i < s.reserved.size(); ++i) s.reserved[i] = static_cast<uint8_t>(i * 7 + 1);
    s.textFont.lfHeight = v(864); s.textFont.lfWidth = v(868); s.textFont.lfEscapement = v(872);
    s.textFont.lfOrientation = v(876); s.textFont.lfWeight = v(880);
    s.textFont.lfItalic = 0xA1; s.textFont.lfUnderline = 0xA2; s.textFont.lfStrikeOut = 0xA3;
    s.textFont.lfCharSet = 0xA4; s.textFont.lfOutPrecision = 0xA5; s.textFont.lfClipPrecision = 0xA6;
    s.textFont.lfQuality = 0xA7; s.textFont.lfPitchAndFamily = 0xA8;
    // Fills all 32 characters with no terminating zero, so an encoder that stopped at the end of a
    // string would not pass.
    for (size_t i = 0; i < 32; ++i) s.textFont.lfFaceName[i] = static_cast<char>('A' + i);
    s.openFileType = v(924); s.saveFileType = v(928); s.brushShape = v(932); s.eraserShape = v(936);
    s.fillStyle = v(940); s.shapeVariant = v(944); s.preferenceBits = v(948);
    s.modifiersActive = v(952); s.modifiersPage = v(956); s.pixelPattern = v(960);
    s.antiAlias = v(964); s.effect = v(968); s.effectChoice = v(972);
    s.anchorsEnabled = v(976); s.anchorsColorB = v(980); s.dodgeOrBurn = v(984);
    s.dodgeBurnPercent = v(988); s.backgroundColor = v(992);
    for (size_t i = 0; i < 16; ++i) s.customColors[i] = v(996 + 4 * i);
    s.gridColor1 = v(1060); s.gridColor2 = v(1064);
    s.lastCustomWidth = v(1068); s.lastCustomHeight = v(1072);
    return s;
}

// The three ranges hold the 32-bit fields. The gaps between them, 84 to 863 and 884 to 923, are
// the reserved bytes and the font's single bytes and face name, which the next test checks.
TEST(StateBlockTest, EveryWordFieldSitsAtItsOffsetLittleEndian) {
    auto bytes = encodeState(distinctBlock());
    std::vector<size_t> wordOffsets;
    for (size_t at = 0; at <= 80; at += 4) wordOffsets.push_back(at);
    for (size_t at = 864; at <= 880; at += 4) wordOffsets.push_back(at);
    for (size_t at = 924; at < 1076; at += 4) wordOffsets.push_back(at);
    for (size_t at : wordOffsets)
        EXPECT_EQ(word(bytes, at), 0x81000000u | (at << 8) | 0x5A) << "offset " << at;
}

TEST(StateBlockTest, FontBytesFaceNameAndReservedArePlacedByteForByte) {
    auto bytes = encodeState(distinctBlock());
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(bytes[884 + i], 0xA1 + i);
    for (size_t i = 0; i < 32; ++i) EXPECT_EQ(bytes[892 + i], 'A' + i);
    // ASSERT stops at the first wrong byte, where EXPECT could report up to 780 failures for one
    // shifted block.
    for (size_t i = 0; i < 780; ++i) ASSERT_EQ(bytes[84 + i], static_cast<uint8_t>(i * 7 + 1));
}

TEST(StateBlockTest, DecodeReversesEncode) {
    StateBlock s = distinctBlock();
    auto bytes = encodeState(s);
    EXPECT_EQ(decodeState(bytes), s);
}

TEST(StateBlockTest, ShortValueDecodesWhatIsPresentAndZerosTheRest) {
    auto full = encodeState(distinctBlock());
    // Ten bytes hold two whole fields and half of the third. frameWidth is 0x8100085A, stored as
    // 5A 08 00 81, so its first two bytes decode to 0x085A.
    StateBlock s = decodeState(std::span<const uint8_t>(full.data(), 10));
    EXPECT_EQ(s.frameLeft, distinctBlock().frameLeft);
    EXPECT_EQ(s.frameTop, distinctBlock().frameTop);
    EXPECT_EQ(static_cast<uint32_t>(s.frameWidth), 0x5Au | 0x08u << 8);  // two of its four bytes
    StateBlock rest = s;
    // With the fields that were present cleared, everything else must equal a default block, so no
    // later field picked up a value.
    rest.frameLeft = rest.frameTop = rest.frameWidth = 0;
    EXPECT_EQ(rest, StateBlock{});
    EXPECT_EQ(decodeState({}), StateBlock{});
}

TEST(StateBlockTest, BytesBeyondTheBlockAreIgnored) {
    // The filler is not zero, so a decoder that read past the block would have something visible
    // to pick up.
    std::vector<uint8_t> longer(2000, 0xEE);
    auto full = encodeState(distinctBlock());
    std::copy(full.begin(), full.end(), longer.begin());
    EXPECT_EQ(decodeState(longer), distinctBlock());
}

}  // namespace
}  // namespace easelry
