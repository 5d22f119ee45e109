#pragma once
// Drawing an image format as the image-format list shows it.
#include <windows.h>

#include "workspace/workspace.h"

namespace easelry {

// Draws `image` scaled into `box` on `dc`: Windows XP images alpha-blended
// over what is there, others mask first and colours second, as icons draw.
void drawImageInto(HDC dc, const RECT& box, const ImageFormat& image);

// One item of the image-format list (record `record` of the workspace).
void drawFormatItem(const DRAWITEMSTRUCT& item, const Workspace& ws, int record);

}  // namespace easelry
