#pragma once
// The order in which the palette window shows the 256 entries of
// currentPalette: display position -> entry, entry -> position, and the
// colours in display order.
#include <array>
#include <cstdint>

#include "base/palette.h"

namespace easelry {

struct DisplayOrder {
    std::array<uint8_t, 256> indexAtPosition{};  // display position -> palette index
    std::array<uint8_t, 256> positionOfIndex{};  // palette index -> display position
    PaletteColors displayColors{};               // displayColors[p] = palette[indexAtPosition[p]]
};

// The identity order, with displayColors taken from `palette`.
inline void resetDisplayOrder(DisplayOrder& order, const PaletteColors& palette) {
    for (int i = 0; i < 256; ++i) {
        order.indexAtPosition[size_t(i)] = uint8_t(i);
        order.positionOfIndex[size_t(i)] = uint8_t(i);
        order.displayColors[size_t(i)] = palette[size_t(i)];
    }
}

// displayColors taken again from `palette`, the order kept (after entries
// changed colour: an entry keeps its place).
inline void refreshDisplayColors(DisplayOrder& order, const PaletteColors& palette) {
    for (size_t p = 0; p < 256; ++p) order.displayColors[p] = palette[order.indexAtPosition[p]];
}

}  // namespace easelry
