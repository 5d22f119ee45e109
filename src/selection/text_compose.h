#pragma once
// The Text tool's pixels. The shell draws the text with the platform's text
// services, white on black, into a coverage picture of the image's size
// (or, anti-aliased, lays out glyphs of 65 grey levels through layoutGlyphs);
// composeText turns that coverage into the floating block that shows the
// text in Color A on Color B and that the selection commits as one "Text"
// unit.
//
// Positions: the coverage is drawn from its top-left corner; the block
// stands with its top-left pixel at the text origin. Pixels of the image
// beneath are read only where the block lies inside the image.
#include <cstdint>
#include <vector>

#include "base/ink.h"
#include "editor/pixel_access.h"
#include "editor/modifiers.h"
#include "selection/floating.h"
#include "workspace/image_format.h"

namespace easelry {

constexpr int32_t kTextMaxChars = 256;  // characters taken from the text window
constexpr int32_t kGlyphLevels = 64;    // anti-aliased coverage runs 0..64
constexpr int32_t kUndoCodeText = 12;   // the unit's name, "Text"

// One coverage byte per image pixel, rows from the top. Plain text: 0 is
// background, anything else text; anti-aliased: 0..64.
struct TextScratch {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> levels;
    // Every byte 0 at the given size; false (and empty) when memory fails.
    bool reset(int32_t w, int32_t h);
    uint8_t at(int32_t x, int32_t y) const;
};

// The drawn text's size: the floating block's.
struct TextBlock {
    int32_t width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const TextBlock&) const = default;
};

// The block of plain text measured at `measured` size: limited to the image.
TextBlock plainTextBlock(int32_t measuredWidth, int32_t measuredHeight, int32_t imageWidth, int32_t imageHeight);

// A glyph as the platform renders it with 65 levels.
struct Glyph {
    bool blank = true;                 // nothing to draw (a space, say)
    int32_t width = 0, height = 0;     // of the bitmap
    int32_t originX = 0, originY = 0;  // the bitmap's top-left from the pen position, y upwards
    int32_t advance = 0;               // the cell increment
    std::vector<uint8_t> levels;       // width x height, rows from the top, 0..64
};

class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // The glyph of a character; false when memory ran out.
    virtual bool glyph(uint32_t code, Glyph& out) = 0;
    virtual int32_t fontHeight() const = 0;
    virtual int32_t ascent() const = 0;
    virtual int32_t spaceWidth() const = 0;
};

// Anti-aliased layout: the scratch is cleared and each character drawn at
// the pen (line feed starts a new line a font height lower, other codes
// below 32 are skipped, a blank glyph advances by a space). Glyph pixels
// outside the scratch are skipped. The block is the widest line by the
// number of lines times the font height, limited to the scratch's size.
// False when a glyph could not be had (the scratch is then cleared and the
// block empty).
bool layoutGlyphs(const std::vector<uint32_t>& codes, GlyphSource& glyphs, TextScratch& scratch, TextBlock& block);

// What the composition reads besides the coverage.
struct TextPaint {
    const ImageFormat* image = nullptr;  // the current image
    const InkState* inks = nullptr;
    bool colorBTransparent = false;      // anti-aliased edges blend with the image beneath
    bool antiAliased = false;            // the coverage has 65 levels
    // The paint modifiers with their settings applied for the Text tool
    // (null: none). Lighten and Darken change the pixel beneath; the
    // gradients give the colour, prepared here from the inks: Gradient
    // (Image) over the whole image, Gradient (Area) over the bounding box
    // of the text's pixels, running over the block.
    PaintModifiers* modifier = nullptr;
};

// The anti-aliasing blend of coverage g (0..64) of `fg` over `bg` on an
// image of `colorFormat` in edit mode `mode`.
PixelState blendText(PixelState fg, PixelState bg, int32_t g, int32_t colorFormat, int32_t mode);

// The floating block of the text: block.width x block.height pixels at
// `origin`, text pixels in Color A (or the modifiers' colour, blended by
// coverage when anti-aliased), background pixels Color B as the selection
// knows it (so that they let the image show through). Empty for an empty
// block.
FloatingBlock composeText(const TextScratch& scratch, TextBlock block, CellPos origin, const TextPaint& paint);

// Typing is refused on a Windows XP image in "View Blended/Edit All" while
// Dodge/Burn is in force (message kStringTextDodgeBurn).
constexpr int kStringTextDodgeBurn = 1351;
bool textRefused(const ImageFormat* image, const InkState& inks, const PaintModifiers* modifier);

}  // namespace easelry
