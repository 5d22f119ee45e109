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
