#pragma once
// Reading and writing the current image one pixel at a time, and the colour
// a pixel is shown in.
//
// Every tool, paint modifier, undo step and view goes through
// getImagePixel / setImagePixel. They hide the five storage layouts (1, 4,
// 8, 24 and 32 bits per pixel), keep the AND mask in step with the colour,
// apply the Windows XP edit mode to 32-bit writes and record each write in
// the image's undo ring (editor/undo.h).
//
// Pixel values: a palette index for 1, 4 and 8 bits; 0x00BBGGRR (red in the
// low byte) for 24 bits; 0xAABBGGRR for 32 bits. The mask bit is 1 for the
// Screen and Inverse inks (indexed and True Color images); for 32-bit images
// it always follows alpha (alpha 0 sets it).
//
// Positions are checked here: a position outside the image, or a record
// whose packed image does not hold the layout its key implies, is refused
// and nothing is read or written.
#include <cstdint>
#include <vector>

#include "base/ink.h"
#include "base/palette.h"
#include "workspace/image_format.h"

namespace easelry {

struct PendingPixels;

// Windows XP edit modes (the record's xpEditMode, InkState::xpEditMode).
enum XpEditMode : int32_t {
    kXpViewBlendedEditAll = 0,    // writes colour and alpha
    kXpViewBlendedEditColor = 1,  // writes colour only
    kXpViewBlendedEditAlpha = 2,  // writes alpha only, from bits 24-31
    kXpViewColorEditColor = 3,    // writes colour only, shows colour without alpha
    kXpViewAlphaEditAlpha = 4,    // writes alpha only, from bits 0-7; shows alpha as grey
};

struct PixelState {
    uint32_t value = 0;
    bool mask = false;
    bool operator==(const PixelState&) const = default;
};

// Cells whose pixels were written, in the order of the writes (a cell may
// appear more than once), with their bounding box. The canvas repaints them.
struct CellPos {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const CellPos&) const = default;
};
struct ChangedCells {
    std::vector<CellPos> cells;
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive

    bool empty() const { return cells.empty(); }
    void clear();
    void add(int32_t x, int32_t y);
};

// What pixel writes go into and how.
struct PixelTarget {
    ImageFormat* image = nullptr;
    int32_t xpEditMode = kXpViewBlendedEditAll;  // used for 32-bit writes only
    // False while recording is suspended (undo and redo themselves, and the
    // building or import of whole images): writes are not recorded, and a
    // 32-bit write stores all four bytes whatever the edit mode.
    bool recording = true;
    // Set by the paint modifiers while a Gradient (Area) stroke has been
    // collected and is not being diverted any more: touched, unblended
    // pixels of the map then read back as their new value with mask 0.
    const PendingPixels* pendingReadThrough = nullptr;
    // When set, every written cell is added here.
    ChangedCells* changed = nullptr;
};

// The target for the current image of the live editor state.
inline PixelTarget pixelTargetFor(ImageFormat& image, const InkState& inks) {
    PixelTarget t;
    t.image = &image;
    t.xpEditMode = inks.xpEditMode;
    return t;
}

// Whether (x, y) lies inside the image and the record's packed image holds
// the layout of its width, height and colour format.
bool pixelInImage(const ImageFormat& image, int32_t x, int32_t y);

// The stored value and mask bit, straight from the bitmaps. False (out left
// as zero) when the position is refused.
// x / 255, truncated, for x in 0..255 x 255 (products of two bytes),
// without a division.
constexpr uint32_t div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

bool readPixel(const ImageFormat& image, int32_t x, int32_t y, PixelState& out);
// Row y whole: out[x] for x in 0..width-1, as readPixel gives each, with the
// bitmaps' layout found once. False (nothing written) outside the image.
bool readRow(const ImageFormat& image, int32_t y, PixelState* out);
// Stores a value and mask bit with no edit mode and no recording: a 32-bit
// value is written whole and its mask follows its alpha. False when refused.
bool writePixel(ImageFormat& image, int32_t x, int32_t y, uint32_t value, bool mask);

// The pixels that hold `want`, in rows from the top: what the colour
// locator flashes. Windows XP images compare the colour in the colour edit
// modes, the alpha in the alpha modes and the whole value in mode 0, where
// `wantScreen` takes every clear pixel; other images compare the value
// (True Color: its colour) and the mask bit.
std::vector<CellPos> pixelsMatching(const ImageFormat& image, int32_t xpEditMode, PixelState want,
                                    bool wantScreen);

// GetImagePixel: readPixel, with the pending-pixel read-through of the
// target. False when refused.
bool getImagePixel(const PixelTarget& target, int32_t x, int32_t y, PixelState& out);

// SetImagePixel: writes one pixel and its mask bit by the rules of its bit
// count and (32 bits) the edit mode, and, while recording, appends one entry
// holding the old and new state to the image's undo ring. The old state is
// read here, so callers never prepare the ring entry themselves. A write
// that is recorded outside any open undo unit opens an "Edit" unit (code 0)
// of its own. False when the position is refused (nothing written or
// recorded).
bool setImagePixel(PixelTarget& target, int32_t x, int32_t y, uint32_t value, bool mask);

// The value a tool writes for an ink on this image: the palette index or
// colour; for Windows XP images the colour part, with the ink's alpha in
// bits 24-31 in the modes that write alpha from there (0 and 2; the Screen
// ink has alpha 0). In mode 4 the low byte, the ink's grey level, is the
// alpha written.
uint32_t paintValueOf(const Ink& ink, int32_t colorFormat, int32_t xpEditMode);

// What the shown colour of a pixel depends on besides the pixel.
struct DisplayContext {
    int32_t xpEditMode = kXpViewBlendedEditAll;
    bool textureGridActive = false;  // XP image shown over the texture (edit mode not 3)
    ColorValue background = 0;       // the colour shown through transparent pixels
};

// DisplayColor: the colour (0x00BBGGRR) a 32-bit value is shown in. With
// forceBlend the blending rule of mode 1 is used whatever the mode.
ColorValue displayColor(uint32_t value, bool forceBlend, const DisplayContext& context);

// The shown colour of a pixel of any bit count: a colour, or one of the
// canvas's two ink brushes.
enum class ShownKind : uint8_t {
    Color,       // `color` as it stands
    Background,  // the Screen ink: the background brush
    Inverse,     // the Inverse ink: the Inverse display brush
};
struct ShownColor {
    ShownKind kind = ShownKind::Color;
    ColorValue color = 0;  // for Color
    bool operator==(const ShownColor&) const = default;
};
ShownColor shownColor(const ImageFormat& image, PixelState pixel, const DisplayContext& context);

// CellRect: the screen rectangle of the cell whose top-left corner is
// (left, top); right and bottom exclusive. With the pixel grid shown each
// cell leaves a one-pixel line at its right and bottom, except on a Windows
// XP image over the texture.
struct CellGeometry {
    int32_t cellWidth = 1;
    int32_t cellHeight = 1;
    bool pixelGrid = false;
    bool isWindowsXP = false;
    bool textureGridActive = false;
};
struct CellBox {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const CellBox&) const = default;
};
CellBox cellRect(int32_t left, int32_t top, const CellGeometry& geometry);

}  // namespace easelry
