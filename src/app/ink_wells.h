#pragma once
// The picture inside a Color A or Color B well: the ink's colour, with the
// transparency checker showing through a translucent ink on Windows XP
// images.
#include <cstdint>

#include "editor/canvas_render.h"
#include "base/ink.h"

namespace easelry {

// The constant alpha of the checker blended over an ink's well: 255 minus
// the ink's alpha on Windows XP images in edit modes 0, 2 and 4, 0 (no
// checker) otherwise.
uint8_t wellCheckerAlpha(const Ink& ink, bool windowsXP, int32_t xpEditMode);

// The inside of a well, width x height: the ink's colour, and over it the
// 4-pixel checker (grid colour 2 in the top-left square, as bitmap 42 is
// black there; grid colour 1 elsewhere) blended at wellCheckerAlpha. False
// when the size is unusable.
bool renderWell(const Ink& ink, bool windowsXP, int32_t xpEditMode, ColorValue gridColor1, ColorValue gridColor2,
                int32_t width, int32_t height, PixelBuffer& out);

}  // namespace easelry
