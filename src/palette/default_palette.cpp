// The palette shipped as "default.pal" beside the program (palette/, above the editor).
#include "palette/default_palette.h"

#include <array>

namespace easelry {

namespace {

struct CornerStandIn {
    int r, g, b;       // cube levels of the corner
    ColorValue color;  // what its entry holds instead
};

// Each corner's entry holds a colour close in spirit to it that the rest of
// the palette lacks: tints, skin and wood tones, a selection blue.
constexpr std::array<CornerStandIn, 8> kCornerStandIns = {{
    {0, 0, 0, rgb(128, 64, 0)},      // black   -> brown
    {0, 0, 5, rgb(0, 120, 215)},     // blue    -> selection blue
    {0, 5, 0, rgb(128, 255, 128)},   // lime    -> light green
    {0, 5, 5, rgb(192, 255, 255)},   // cyan    -> pale cyan
    {5, 0, 0, rgb(255, 128, 0)},     // red     -> orange
    {5, 0, 5, rgb(255, 192, 203)},   // magenta -> pink
    {5, 5, 0, rgb(255, 255, 225)},   // yellow  -> pale yellow
    {5, 5, 5, rgb(255, 224, 192)},   // white   -> skin
}};

}  // namespace

PaletteColors shippedDefaultPalette() {
    PaletteColors p{};
    for (int i = 0; i < 10; ++i) {
        p[i] = kSystemPaletteLow[size_t(i)];
        p[246 + i] = kSystemPaletteHigh[size_t(i)];
    }
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p[cubeIndex(r, g, b)] = rgb(cubeLevel(r), cubeLevel(g), cubeLevel(b));
    for (const CornerStandIn& c : kCornerStandIns) p[cubeIndex(c.r, c.g, c.b)] = c.color;
    for (int k = 0; k < 20; ++k) p[226 + k] = rgb(rampGrey(k), rampGrey(k), rampGrey(k));
    return p;
}

}  // namespace easelry
