#pragma once
// Drop Shadow (command 1098): a soft shadow below and to the right of the
// opaque parts of a Windows XP image, made by raising the alpha of the
// transparent and half-transparent pixels near them.
//
// Each pixel that is not fully opaque takes a shadow alpha from its up-left
// neighbourhood (the pixel itself, the two rows above and the two columns to
// the left), each neighbour of alpha a adding trunc(weight x a / 255):
//
//            x-2  x-1   x
//     y-2     12   24  12
//     y-1     24   48  24
//     y       12   24   0
//
// (at most 180). All shadow values come from the image as it was before the
// command, so the shadow never feeds on itself. Every shadowed pixel keeps
// its colour (bits 0-23) and takes alpha min(255, alpha + shadow); its mask
// follows the alpha. The writes are whole values (edit mode 0 whatever the
// image's mode) and form one undo unit, "Drop Shadow" (kUndoDropShadow).
//
// The shell: a plain beep (no message) when `beep` is set, message 30 when
// memory ran out; when shadowed(), refresh the image, which repaints the
// canvas and the preview (`changed` names the written cells for a view
// that repaints cell by cell).
#include <cstdint>

#include "editor/pixel_access.h"
#include "workspace/image_format.h"

namespace easelry {

enum class DropShadowOutcome : uint8_t {
    Shadowed,         // the unit was recorded
    NothingToShadow,  // no pixel would change (all opaque, all clear, ...): beep
    NotWindowsXP,     // not a 32-bit image, or no usable pixels: refused with a beep
    OutOfMemory,      // the shadow buffer could not be had: message 30
};

struct DropShadowResult {
    DropShadowOutcome outcome = DropShadowOutcome::NotWindowsXP;
    bool beep = false;     // a plain beep, nothing changed
    ChangedCells changed;  // the written cells, row by row
    bool shadowed() const { return outcome == DropShadowOutcome::Shadowed; }
};

// dropShadow on `image` (the current image). Nothing changes, and no unit is
// recorded, unless the outcome is Shadowed. The image's own edit mode is
// neither used nor changed.
DropShadowResult dropShadow(ImageFormat& image);

}  // namespace easelry
