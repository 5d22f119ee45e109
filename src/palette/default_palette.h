#pragma once
// The palette shipped as "default.pal" beside the program.
#include "base/palette.h"

namespace easelry {

// 256 distinct colours for icon work, in the standard system-palette layout
// (the 20 system colours at 0..9 and 246..255) so that reading the file
// moves them to entries 0..19:
//   0..9      black, maroon, green, olive, navy, purple, teal, silver,
//             (192,220,192), (166,202,240)
//   10..225   a 6x6x6 colour cube, entry 10 + 36*r + 6*g + b for the levels
//             0, 51, 102, 153, 204, 255 of red r, green g and blue b; its
//             eight corners (black, white and the six pure primaries and
//             secondaries) are already among the system colours, so those
//             eight entries hold other colours instead (listed with the code)
//   226..245  20 greys evenly spaced strictly between black and white
//   246..255  (255,251,240), (160,160,164), gray, red, lime, yellow, blue,
//             magenta, cyan, white
// Black and white therefore appear once each: at 0 and 255 in the file, at
// 0 and 17 once the palette has been re-laid out.
PaletteColors shippedDefaultPalette();

// Index of a cube colour (levels 0..5) in the shipped palette.
constexpr int cubeIndex(int r, int g, int b) { return 10 + 36 * r + 6 * g + b; }

// Level (0..5) -> channel value of the colour cube.
constexpr uint8_t cubeLevel(int level) { return uint8_t(51 * level); }

// Grey k (0..19) of the ramp at 226..245.
constexpr uint8_t rampGrey(int k) { return uint8_t((255 * (k + 1) + 10) / 21); }

}  // namespace easelry
