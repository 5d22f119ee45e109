#pragma once
// The "State" block: the user's layout, preferences and tool settings as one
// 1076-byte value of the settings store. Every field is a 32-bit
// little-endian integer at a fixed offset (the text font excepted, which has
// the byte layout of the platform's LOGFONTA record).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace easelry {

constexpr size_t kStateBlockBytes = 1076;
constexpr size_t kStateReservedBytes = 780;
constexpr size_t kTextFontBytes = 60;
constexpr size_t kFaceNameBytes = 32;
constexpr int kCustomColorCount = 16;

// Byte offsets of the fields inside the block.
namespace state_offset {
constexpr size_t frameLeft = 0, frameTop = 4, frameWidth = 8, frameHeight = 12;
constexpr size_t paletteLeft = 16, paletteTop = 20;
constexpr size_t previewLeft = 24, previewTop = 28;
constexpr size_t modifiersLeft = 32, modifiersTop = 36;
constexpr size_t textLeft = 40, textTop = 44;
constexpr size_t toolbarHidden = 48, statusBarHidden = 52, paletteHidden = 56;
constexpr size_t previewHidden = 60, modifiersHidden = 64;
constexpr size_t pixelGrid = 68, frameMaximised = 72;
constexpr size_t textureOptions = 76, alertFlags = 80;
constexpr size_t reserved = 84;
constexpr size_t textFont = 864;
constexpr size_t openFileType = 924, saveFileType = 928;
constexpr size_t brushShape = 932, eraserShape = 936;
constexpr size_t fillStyle = 940, shapeVariant = 944;
constexpr size_t preferenceBits = 948;
constexpr size_t modifiersActive = 952, modifiersPage = 956, pixelPattern = 960;
constexpr size_t antiAlias = 964, effect = 968, effectChoice = 972;
constexpr size_t anchorsEnabled = 976, anchorsColorB = 980;
constexpr size_t dodgeOrBurn = 984, dodgeBurnPercent = 988;
constexpr size_t backgroundColor = 992, customColors = 996;
constexpr size_t gridColor1 = 1060, gridColor2 = 1064;
constexpr size_t lastCustomWidth = 1068, lastCustomHeight = 1072;
}  // namespace state_offset

// Texture options (offset 76).
constexpr uint32_t kTextureGridBit = 0x1;        // texture grid shown
constexpr uint32_t kPaletteTextureBit = 0x2;     // palette shows translucent entries over the texture
constexpr uint32_t kTextureCellMask = 0xC;       // 4 Small, 8 Medium, 12 Large, 0 unset (Medium)
constexpr uint32_t kGridSchemeMask = 0xF00;      // 0 Custom, 1 Light, 2 Medium, 3 Dark
constexpr int kGridSchemeShift = 8;

// Message alert flags (offset 80): each set bit silences one question.
constexpr uint32_t kAlertEditUsedColor = 0x1;
constexpr uint32_t kAlertShrinkPaste = 0x2;
constexpr uint32_t kAlertNoInverseScreen = 0x4;
constexpr uint32_t kAlertNoTransparent = 0x8;
constexpr uint32_t kAlertReplaceOnImport = 0x10;
constexpr uint32_t kAlertMask = 0x1F;

// Preference bits (offset 948).
constexpr uint32_t kPrefUndoPencilSinceSelected = 0x1;
constexpr uint32_t kPrefRgbHex = 0x2;
constexpr uint32_t kPrefPageMask = 0xF00;  // the Preferences page shown last, 0 to 3
constexpr int kPrefPageShift = 8;

// The text tool's font, in the byte layout of LOGFONTA.
struct TextFont {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    std::array<char, kFaceNameBytes> lfFaceName{};
    bool operator==(const TextFont&) const = default;
};

struct StateBlock {
    // Frame window; left and top are kept to signed 16 bits.
    int32_t frameLeft = 0;
    int32_t frameTop = 0;
    int32_t frameWidth = 0;   // when not maximised
    int32_t frameHeight = 0;
    // Floating windows' top-left corners. A preview left edge of 0 means that
    // no layout has been saved.
    int32_t paletteLeft = 0;
    int32_t paletteTop = 0;
    int32_t previewLeft = 0;
    int32_t previewTop = 0;
    int32_t modifiersLeft = 0;  // Paint Modifiers window
    int32_t modifiersTop = 0;
    int32_t textLeft = 0;       // text entry window
    int32_t textTop = 0;
    // Nonzero hides.
    uint32_t toolbarHidden = 0;  // both toolbars
    uint32_t statusBarHidden = 0;
    uint32_t paletteHidden = 0;
    uint32_t previewHidden = 0;
    uint32_t modifiersHidden = 0;
    uint32_t pixelGrid = 0;
    uint32_t frameMaximised = 0;
    uint32_t textureOptions = 0;  // kTexture* bits
    uint32_t alertFlags = 0;      // kAlert* bits
    std::array<uint8_t, kStateReservedBytes> reserved{};
    TextFont textFont;
    int32_t openFileType = 0;  // last filter index of the Open dialog; 0 means 1
    int32_t saveFileType = 0;  // last filter index of the Save dialog; 0 means 1
    int32_t brushShape = 0;
    int32_t eraserShape = 0;
    int32_t fillStyle = 0;      // 0 outline, 1 filled, 2 solid
    int32_t shapeVariant = 0;   // 0..5: rectangle, filled, solid, ellipse, filled, solid
    uint32_t preferenceBits = 0;  // kPref* bits
    uint32_t modifiersActive = 0;
    int32_t modifiersPage = 0;  // page shown last in the Paint Modifiers window
    int32_t pixelPattern = 0;   // all, every other, even, odd pixels
    uint32_t antiAlias = 0;
    int32_t effect = 0;         // 0 none, 1 dodge, 2 burn, 4 gradient (image), 8 gradient (area)
    int32_t effectChoice = 0;   // item of the effect list, 0..3
    uint32_t anchorsEnabled = 0;  // 9-bit masks of gradient anchors
    uint32_t anchorsColorB = 0;
    int32_t dodgeOrBurn = 0;    // 0 Dodge, 1 Burn
    int32_t dodgeBurnPercent = 0;
    uint32_t backgroundColor = 0;  // 0x00BBGGRR
    std::array<uint32_t, kCustomColorCount> customColors{};
    uint32_t gridColor1 = 0;
    uint32_t gridColor2 = 0;
    int32_t lastCustomWidth = 0;   // New Image Format dialog
    int32_t lastCustomHeight = 0;
    bool operator==(const StateBlock&) const = default;
};

// Decodes a stored block. Bytes beyond the data read as zero; bytes beyond
// the block's size are ignored.
StateBlock decodeState(std::span<const uint8_t> bytes);

std::array<uint8_t, kStateBlockBytes> encodeState(const StateBlock& state);

}  // namespace easelry
