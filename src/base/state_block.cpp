// The "State" block: its fields at their offsets, decoded and encoded (base/, the bottom level).
#include "base/state_block.h"

#include <algorithm>
#include <type_traits>

namespace easelry {

namespace {

using Bytes = std::array<uint8_t, kStateBlockBytes>;

// Little-endian whatever the host's byte order: bytes 40 60 80 00 give 0x00806040. Each byte is
// widened before its shift, because a byte promoted to int and shifted by 24 could reach the sign
// bit. The caller keeps at + 3 inside the block.
uint32_t get32(const Bytes& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The inverse of get32: 0x00806040 is stored as 40 60 80 00, each cast keeping the low eight bits.
void put32(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
    b[at + 2] = static_cast<uint8_t>(v >> 16);
    b[at + 3] = static_cast<uint8_t>(v >> 24);
}

// Calls f(offset, field) for every 32-bit field outside the reserved bytes
// and the font, so that decoding and encoding walk the same table.
template <class State, class F>
void forEachWord(State& s, F&& f) {
    namespace o = state_offset;
    // Each call carries its own offset, so the order of the calls does not matter, but a field
    // left out here would be lost both on reading and on writing. State is deduced as const when
    // encoding, so one table serves both directions.
    f(o::frameLeft, s.frameLeft);
    f(o::frameTop, s.frameTop);
    f(o::frameWidth, s.frameWidth);
    f(o::frameHeight, s.frameHeight);
    f(o::paletteLeft, s.paletteLeft);
    f(o::paletteTop, s.paletteTop);
    f(o::previewLeft, s.previewLeft);
    f(o::previewTop, s.previewTop);
    f(o::modifiersLeft, s.modifiersLeft);
    f(o::modifiersTop, s.modifiersTop);
    f(o::textLeft, s.textLeft);
    f(o::textTop, s.textTop);
    f(o::toolbarHidden, s.toolbarHidden);
    f(o::statusBarHidden, s.statusBarHidden);
    f(o::paletteHidden, s.paletteHidden);
    f(o::previewHidden, s.previewHidden);
    f(o::modifiersHidden, s.modifiersHidden);
    f(o::pixelGrid, s.pixelGrid);
    f(o::frameMaximised, s.frameMaximised);
    f(o::textureOptions, s.textureOptions);
    f(o::alertFlags, s.alertFlags);
    f(o::openFileType, s.openFileType);
    f(o::saveFileType, s.saveFileType);
    f(o::brushShape, s.brushShape);
    f(o::eraserShape, s.eraserShape);
    f(o::fillStyle, s.fillStyle);
    f(o::shapeVariant, s.shapeVariant);
    f(o::preferenceBits, s.preferenceBits);
    f(o::modifiersActive, s.modifiersActive);
    f(o::modifiersPage, s.modifiersPage);
    f(o::pixelPattern, s.pixelPattern);
    f(o::antiAlias, s.antiAlias);
    f(o::effect, s.effect);
    f(o::effectChoice, s.effectChoice);
    f(o::anchorsEnabled, s.anchorsEnabled);
    f(o::anchorsColorB, s.anchorsColorB);
    f(o::dodgeOrBurn, s.dodgeOrBurn);
    f(o::dodgeBurnPercent, s.dodgeBurnPercent);
    f(o::backgroundColor, s.backgroundColor);
    // Sixteen entries of four bytes: the first at 996, the last at 1056, ending where gridColor1
    // begins at 1060.
    for (size_t i = 0; i < s.customColors.size(); ++i) f(o::customColors + 4 * i, s.customColors[i]);
    f(o::gridColor1, s.gridColor1);
    f(o::gridColor2, s.gridColor2);
    f(o::lastCustomWidth, s.lastCustomWidth);
    f(o::lastCustomHeight, s.lastCustomHeight);
    // The font's five 32-bit members.
    f(o::textFont + 0, s.textFont.lfHeight);
    f(o::textFont + 4, s.textFont.lfWidth);
    f(o::textFont + 8, s.textFont.lfEscapement);
    f(o::textFont + 12, s.textFont.lfOrientation);
    f(o::textFont + 16, s.textFont.lfWeight);
}

// The font's single-byte members, kept apart from forEachWord because a 32-bit access at their
// offsets would overlap the neighbours.
template <class State, class F>
void forEachFontByte(State& s, F&& f) {
    // Past the five 32-bit members: 864 + 20 = 884, so the eight bytes take 884 to 891.
    constexpr size_t at = state_offset::textFont + 20;
    f(at + 0, s.textFont.lfItalic);
    f(at + 1, s.textFont.lfUnderline);
    f(at + 2, s.textFont.lfStrikeOut);
    f(at + 3, s.textFont.lfCharSet);
    f(at + 4, s.textFont.lfOutPrecision);
    f(at + 5, s.textFont.lfClipPrecision);
    f(at + 6, s.textFont.lfQuality);
    f(at + 7, s.textFont.lfPitchAndFamily);
}

constexpr size_t kFaceNameOffset = state_offset::textFont + 28;
// These checks tie the hand-written offsets to the array sizes; for the face name, 892 + 32 = 924.
// Resizing an array without moving the offsets behind it stops the build.
static_assert(kFaceNameOffset + kFaceNameBytes == state_offset::openFileType);
static_assert(state_offset::reserved + kStateReservedBytes == state_offset::textFont);
static_assert(state_offset::customColors + 4 * kCustomColorCount == state_offset::gridColor1);
static_assert(state_offset::lastCustomHeight + 4 == kStateBlockBytes);

}  // namespace

// Copies into a zeroed block of full size first, so the field reads below need no length checks
// even when the stored value is short or empty.
StateBlock decodeState(std::span<const uint8_t> bytes) {
    Bytes b{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), b.size()), b.begin());
    StateBlock s;
    forEachWord(s, [&](size_t at, auto& field) {
        // The word is cast to the field's own type, so 0xFFFFFFFF becomes -1 in a signed field and
        // stays as it is in an unsigned one.
        field = static_cast<std::remove_reference_t<decltype(field)>>(get32(b, at));
    });
    forEachFontByte(s, [&](size_t at, uint8_t& field) { field = b[at]; });
    // All 32 bytes are copied as stored, including what follows a terminating zero, so that
    // encoding gives them back unchanged.
    for (size_t i = 0; i < kFaceNameBytes; ++i)
        s.textFont.lfFaceName[i] = static_cast<char>(b[kFaceNameOffset + i]);
    // The reserved bytes are carried along uninterpreted, so that saving the block again does not
    // wipe them.
    std::copy_n(b.begin() + state_offset::reserved, kStateReservedBytes, s.reserved.begin());
    return s;
}

// Words, font bytes, face name and reserved bytes together cover all 1076 bytes, so a full block
// that is decoded and encoded again comes out identical.
std::array<uint8_t, kStateBlockBytes> encodeState(const StateBlock& state) {
    Bytes b{};
    forEachWord(state, [&](size_t at, const auto& field) { put32(b, at, static_cast<uint32_t>(field)); });
    forEachFontByte(state, [&](size_t at, const uint8_t& field) { b[at] = field; });
    for (size_t i = 0; i < kFaceNameBytes; ++i)
        b[kFaceNameOffset + i] = static_cast<uint8_t>(state.textFont.lfFaceName[i]);
    std::copy_n(state.reserved.begin(), kStateReservedBytes, b.begin() + state_offset::reserved);
    return b;
}

}  // namespace easelry
