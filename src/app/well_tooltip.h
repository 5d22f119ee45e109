#pragma once
// The colour that the tooltip of a Color A or Color B well adds to its name.
#include <cstdint>
#include <string>

#include "base/strings.h"
#include "base/ink.h"

namespace easelry {

// " (RGB = 255, 0, 0)", " (RGB:A = 255,0,0:128)", " (Alpha = 128)" and so
// on by colour format and Windows XP edit mode, in decimal or (with `hex`)
// hexadecimal; " (Screen)" or " (Inverse)" for an ink.
std::string wellColorText(const Ink& ink, int32_t colorFormat, int32_t xpEditMode, bool hex,
                          const StringLookup& text);

}  // namespace easelry
