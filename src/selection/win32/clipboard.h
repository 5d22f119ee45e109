#pragma once
// The system clipboard for the selection: the three formats Copy sets at
// once (the plain bitmap, "IK98Clip" and "PXDClip") and what Paste reads
// back (selection/win32).
#include <windows.h>

#include <cstdint>
#include <vector>

#include "base/palette.h"

namespace easelry {

// Registers the two private formats (once).
void registerClipboardFormats(UINT& ik98, UINT& pxd);

// What Copy puts on the clipboard.
struct ClipboardOut {
    int32_t width = 0, height = 0;
    std::vector<ColorValue> colors;  // the plain bitmap, row by row (0x00BBGGRR)
    std::vector<uint8_t> ik98;       // the "IK98Clip" block
    std::vector<uint8_t> pxd;        // the "PXDClip" block
};
// Opens, empties and fills the clipboard. True only when the clipboard took
// every format.
bool putOnClipboard(HWND owner, UINT ik98Format, UINT pxdFormat, const ClipboardOut& out);

// The clipboard holds a bitmap (device bitmap or device-independent bitmap).
bool clipboardHasBitmap();

// What Paste finds.
struct ClipboardIn {
    bool opened = false;             // the clipboard could be opened
    std::vector<uint8_t> ik98;       // the "IK98Clip" block when present (may be empty)
    bool hasIk98 = false;
    int32_t width = 0, height = 0;   // the bitmap (0 x 0 when there is none or it cannot be read)
    std::vector<ColorValue> colors;  // row by row (0x00BBGGRR)
};
// Reads the clipboard: the "IK98Clip" block when there is one, and the
// bitmap's colours (a bitmap of more than 64 million pixels is not read).
ClipboardIn readClipboard(HWND owner, UINT ik98Format);

}  // namespace easelry
