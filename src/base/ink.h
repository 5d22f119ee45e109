#pragma once
// The two paint colours, Color A (left button) and Color B (right button),
// and the stroke colour the drawing tools write with.
#include <cstdint>

#include "base/state_block.h"
#include "base/palette.h"

namespace easelry {

enum class InkKind : uint8_t {
    Color,    // an ordinary colour
    Screen,   // transparent: mask 1 with black's pixel value
    Inverse,  // inverts the screen: mask 1 with white's pixel value
};

struct Ink {
    InkKind kind = InkKind::Color;
    // What a tool writes: the palette index for indexed images, the colour
    // value for True Color and Windows XP images.
    uint32_t pixelValue = 0;
    ColorValue inkColor = 0;   // shown in the ink's well, used for colour arithmetic
    int32_t paletteIndex = 0;  // the entry the ink was picked from (-1: none)
    uint8_t inkAlpha = 255;    // Windows XP images: alpha written with the colour
    bool operator==(const Ink&) const = default;
};

// The bits of alertFlags (kAlert...) are those of the "State" block.

struct InkState {
    Ink colorA;
    Ink colorB;
    Ink drawingInk;  // Color A, or Color B while the right button draws
    int32_t opacity = 255;  // 0..255, the opacity slider
    ColorValue screenDisplayColor = rgb(0x40, 0x60, 0x80);  // the background colour
    ColorValue inverseDisplayColor = rgb(0xBF, 0x9F, 0x7F);
    uint32_t alertFlags = 0;  // kept in step with the "State" block by the shell
    int32_t xpEditMode = 0;   // Windows XP edit mode 0..4 of the current image
};

}  // namespace easelry
