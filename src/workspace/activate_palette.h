#pragma once
// Taking the palette and the inks of an image format when it becomes the
// current one.
#include "base/notice.h"
#include "base/ink.h"
#include "base/palette.h"
#include "workspace/image_format.h"

namespace easelry {

// Alert texts (shown in the alert dialog with "Do not show this message
// again."; the notice's arg is the alertFlags bit that the check box sets).
// 1412: "WARNING!\nThe color palette does not include the color black.\n\n"
//       "Use of the 'screen' color will be unpredictable until a true black
//       entry (0,0,0) has been defined in the color palette."
// 1413: "WARNING!\nThe color palette does not include the color white.\n\n"
//       "Use of the 'inverse' color will be unpredictable until a true white
//       entry (255,255,255) has been defined in the color palette."
constexpr int kStringNoBlackInPalette = 1412;
constexpr int kStringNoWhiteInPalette = 1413;

// Builds the current palette, screenIndex, inverseIndex and the inks for
// `rec`, which becomes the record whose palette is live.
//
// Indexed images: the colour table becomes entries 0..n-1 of the current
// palette, black and white are found (a missing one is reported unless its
// alert is silenced), and black's and white's pixel values are either
// remembered by the record or found from the image's masked pixels. Inks
// never take the value -1: with no black Color A falls back to entry 0,
// with no white Color B to the last entry.
// True Color and Windows XP images: the record's paint palette becomes the
// current palette; a record that holds no inks yet starts with black and
// white (opaque on Windows XP images). Windows XP images also bring back
// their edit mode, and the inks follow it.
void activatePalette(ImageFormat& rec, PaletteState& palette, InkState& inks, Notices& notices);

}  // namespace easelry
