#pragma once
// The palette state shared by the editor: the working palette, the default
// palette read from "default.pal", and the indices of black and white.
#include <array>
#include <cstdint>
#include <string>

namespace easelry {

// Colour reference: red in bits 0-7, green 8-15, blue 16-23, bits 24-31 zero.
using ColorValue = uint32_t;
using PaletteColors = std::array<ColorValue, 256>;

constexpr ColorValue rgb(uint8_t r, uint8_t g, uint8_t b) {
    return ColorValue(r) | (ColorValue(g) << 8) | (ColorValue(b) << 16);
}

constexpr ColorValue kBlack = 0x000000;
constexpr ColorValue kWhite = 0xFFFFFF;
constexpr bool isBlack(ColorValue c) { return (c & 0xFFFFFF) == kBlack; }
constexpr bool isWhite(ColorValue c) { return (c & 0xFFFFFF) == kWhite; }
// The grey of one level, 0 to 255, in all three channels.
constexpr ColorValue grey(uint32_t level) { return (level & 0xFF) * 0x010101u; }

// The 20 standard colours as the system palette places them: ten at 0..9 and
// ten at 246..255.
constexpr std::array<ColorValue, 10> kSystemPaletteLow = {
    rgb(0, 0, 0),       rgb(128, 0, 0),     rgb(0, 128, 0),   rgb(128, 128, 0),
    rgb(0, 0, 128),     rgb(128, 0, 128),   rgb(0, 128, 128), rgb(192, 192, 192),
    rgb(192, 220, 192), rgb(166, 202, 240)};
constexpr std::array<ColorValue, 10> kSystemPaletteHigh = {
    rgb(255, 251, 240), rgb(160, 160, 164), rgb(128, 128, 128), rgb(255, 0, 0),
    rgb(0, 255, 0),     rgb(255, 255, 0),   rgb(0, 0, 255),     rgb(255, 0, 255),
    rgb(0, 255, 255),   rgb(255, 255, 255)};

struct PaletteState {
    PaletteColors currentPalette{};
    PaletteColors defaultPalette{};
    // Per-entry flags byte of the last RIFF palette read (kept only to be
    // written back; never part of a colour).
    std::array<uint8_t, 256> defaultFlags{};
    bool defaultPaletteLoaded = false;
    std::string defaultPalettePath;  // "<programDir>\default.pal"
    uint32_t defaultPaletteReads = 0;  // counts the reads of the default palette file
    int screenIndex = -1;   // palette index of black in the current image, -1 when none
    int inverseIndex = -1;  // palette index of white
};

}  // namespace easelry
