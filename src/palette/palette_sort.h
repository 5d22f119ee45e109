#pragma once
// The palette window's sort orders and the colour-space conversion they
// compare by.
#include <cstdint>

#include "palette/display_order.h"
#include "base/palette.h"
#include "workspace/image_format.h"

namespace easelry {

// Hue in degrees (0 for greys; pure red is 360, not 0), lightness and
// saturation 0..1, all single precision.
struct HslColor {
    float hue = 0.0f;
    float lightness = 0.0f;
    float saturation = 0.0f;
};

HslColor colorToHSL(ColorValue colour);

// The sort orders of the palette menu (commands 1127-1130) and of a
// format's paletteSortOrder.
enum class PaletteSortOrder : int32_t {
    PaletteOrder = 0,
    Hue = 1,           // greatest hue first, greys last
    Lightness = 2,     // lightest first
    Saturation = 3,    // least saturated first, then darker before lighter
};

// Lays `order` out by `sortOrder` (0..3) over the 256 entries of `palette`;
// equal keys keep index order. False, with `order` untouched, for any other
// number.
bool sortDisplayOrder(DisplayOrder& order, const PaletteColors& palette, int32_t sortOrder);

// sortPalette: sortDisplayOrder over currentPalette, and the order number
// becomes the current format's paletteSortOrder (`current` may be null when
// no image is open). The shell repaints the palette window when it returns
// true. An order outside 0..3 changes nothing and returns false.
bool sortPalette(ImageFormat* current, const PaletteState& palette, DisplayOrder& order,
                 int32_t sortOrder);

}  // namespace easelry
