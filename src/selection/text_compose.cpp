// The Text tool's pixels: coverage of the drawn text into the floating block (selection/).
#include "selection/text_compose.h"

#include <algorithm>
#include <new>

namespace easelry {

namespace {

// Selects the three colour bytes of a pixel value; in Windows XP images the top byte is the alpha.
constexpr uint32_t kColourBits = 0x00FFFFFFu;

bool alphaMode(int32_t mode) { return mode == kXpViewBlendedEditAlpha || mode == kXpViewAlphaEditAlpha; }
bool colourMode(int32_t mode) { return mode == kXpViewBlendedEditColor || mode == kXpViewColorEditColor; }

// Any top byte in `colour` is dropped first, so callers may pass a whole pixel value. Colour
// 0x80FF0000 with alpha 0x40 gives 0x40FF0000. The mask is set exactly when the alpha is 0.
PixelState xpPixel(uint32_t colour, uint32_t alpha) {
    return {(colour & kColourBits) | ((alpha & 0xFFu) << 24), (alpha & 0xFFu) == 0};
}

// An ink's alpha in the edit mode: the alpha-only modes take it from the
// colour's grey level, the others from the ink (the Screen ink is clear).
uint32_t inkAlphaIn(const Ink& ink, int32_t mode) {
    if (ink.kind == InkKind::Screen) return 0;
    return alphaMode(mode) ? (ink.pixelValue & 0xFFu) : ink.inkAlpha;
}

// Keeps references into the TextPaint, so the paint, its image and its inks must outlive it. The
// constructor dereferences both pointers; composeText checks them for null first.
struct Composer {
    const TextPaint& paint;
    const ImageFormat& image;
    const InkState& inks;
    bool xp = false;
    int32_t mode = kXpViewBlendedEditAll;
    PixelState colorB;     // as the selection knows it
    PixelState blendB;     // what anti-aliased edges blend towards when the image does not show

    explicit Composer(const TextPaint& p) : paint(p), image(*p.image), inks(*p.inks) {
        xp = image.colorFormat == WindowsXP;
        // An out-of-range stored mode is pulled to the nearest valid one; images in other formats
        // keep the default mode.
        if (xp) mode = std::clamp<int32_t>(inks.xpEditMode, kXpViewBlendedEditAll, kXpViewAlphaEditAlpha);
        const Ink& b = inks.colorB;
        if (xp) {
            colorB = xpPixel(b.kind == InkKind::Screen ? 0u : b.pixelValue, b.kind == InkKind::Screen ? 0u : b.inkAlpha);
            // Differs from colorB only in the alpha modes: with Color B 0xFFFFFF and ink alpha
            // 0x80, colorB gets alpha 0x80 but blendB gets 0xFF, from the low byte.
            blendB = xpPixel(b.kind == InkKind::Screen ? 0u : b.pixelValue, inkAlphaIn(b, mode));
        } else {
            colorB = {b.pixelValue, b.kind != InkKind::Color};
            blendB = colorB;
        }
    }

    // `out` is meaningful only when this returns true. The bounds test comes first, as text may
    // hang over the image's edge.
    bool beneath(int32_t x, int32_t y, PixelState& out) const {
        return pixelInImage(image, x, y) && readPixel(image, x, y, out);
    }

    // Color A over the pixel beneath (when there is one) in the edit mode.
    PixelState colorA(const PixelState* under) const {
        const Ink& a = inks.colorA;
        if (!xp) return {a.pixelValue, a.kind != InkKind::Color};
        const uint32_t colour = a.kind == InkKind::Screen ? 0u : a.pixelValue;
        // Colour modes must leave the image's alpha alone, so it is carried over from beneath;
        // outside the image the ink's own alpha stands in.
        if (colourMode(mode)) return xpPixel(colour, under ? under->value >> 24 : a.inkAlpha);
        // The reverse for alpha modes: the colour beneath survives and only the alpha is replaced.
        if (alphaMode(mode)) return xpPixel(under ? under->value : colour, inkAlphaIn(a, mode));
        return xpPixel(colour, inkAlphaIn(a, mode));
    }

    // A modifier's colour, as a whole pixel (the last mode hands alpha in
    // the low byte).
    PixelState effectPixel(PixelState p, const PixelState& under) const {
        if (!xp) return {p.value, false};
        if (mode == kXpViewAlphaEditAlpha) return xpPixel(under.value, p.value);
        return xpPixel(p.value, p.value >> 24);
    }
};

}  // namespace

// The size is zeroed first, so a failed or empty reset leaves a scratch on which at() returns 0. A
// non-positive size counts as success.
bool TextScratch::reset(int32_t w, int32_t h) {
    width = height = 0;
    levels.clear();
    if (w <= 0 || h <= 0) return true;
    try {
        levels.assign(size_t(w) * size_t(h), 0);
    } catch (const std::bad_alloc&) {
        levels.clear();
        levels.shrink_to_fit();
        return false;
    }
    width = w;
    height = h;
    return true;
}

uint8_t TextScratch::at(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return levels[size_t(y) * size_t(width) + size_t(x)];
}

TextBlock plainTextBlock(int32_t measuredWidth, int32_t measuredHeight, int32_t imageWidth, int32_t imageHeight) {
    // The image size is raised to at least 0 because std::clamp needs its lower bound not to
    // exceed its upper one.
    TextBlock b{std::clamp(measuredWidth, 0, std::max(imageWidth, 0)),
                std::clamp(measuredHeight, 0, std::max(imageHeight, 0))};
    if (b.empty()) b = {};
    return b;
}

// Draws into a scratch the caller has already sized with reset(), moving a pen (x, y) through the
// codes, and reports the block the text takes up. When a glyph cannot be had, scratch and block
// are emptied so no partial text remains.
bool layoutGlyphs(const std::vector<uint32_t>& codes, GlyphSource& glyphs, TextScratch& scratch, TextBlock& block) {
    std::fill(scratch.levels.begin(), scratch.levels.end(), uint8_t{0});
    block = {};
    const int32_t lineHeight = std::max(glyphs.fontHeight(), 0);
    const int32_t ascent = glyphs.ascent();
    // Non-empty text starts with one line and each code 10 adds another, so a trailing line break
    // still adds height.
    int64_t x = 0, y = 0, widest = 0, lines = codes.empty() ? 0 : 1;
    Glyph g;
    for (uint32_t code : codes) {
        if (code == 10) {
            x = 0;
            y += lineHeight;
            ++lines;
            continue;
        }
        // Other control codes neither draw nor move the pen, so a 13, 10 pair makes a single line
        // break.
        if (code < 32) continue;
        g = Glyph{};
        if (!glyphs.glyph(code, g)) {
            std::fill(scratch.levels.begin(), scratch.levels.end(), uint8_t{0});
            block = {};
            return false;
        }
        // A glyph with fewer levels than its size needs is treated as a space, which keeps the
        // copy below inside its data.
        if (g.blank || g.width <= 0 || g.height <= 0 ||
            int64_t(g.levels.size()) < int64_t(g.width) * int64_t(g.height)) {
            x += glyphs.spaceWidth();
        } else {
            // y + ascent is the baseline and originY the glyph's rise above it: ascent 12 and
            // originY 9 put the top row at y + 3.
            const int64_t left = x + g.originX, top = y + ascent - g.originY;
            for (int32_t row = 0; row < g.height; ++row) {
                const int64_t sy = top + row;
                if (sy < 0 || sy >= scratch.height) continue;
                for (int32_t col = 0; col < g.width; ++col) {
                    const int64_t sx = left + col;
                    if (sx < 0 || sx >= scratch.width) continue;
                    const uint8_t level = std::min<uint8_t>(g.levels[size_t(row) * size_t(g.width) + size_t(col)],
                                                            uint8_t(kGlyphLevels));
                    uint8_t& dst = scratch.levels[size_t(sy) * size_t(scratch.width) + size_t(sx)];
                    // Where neighbouring glyphs overlap the stronger coverage wins, so a faint
                    // edge cannot erase a solid stroke.
                    dst = std::max(dst, level);
                }
            }
            x += g.advance;
        }
        // Measured from the pen, not the drawn pixels: trailing spaces widen the block, and ink
        // past the widest pen position is left out of it.
        widest = std::max(widest, x);
    }
    // The block never reaches past the image.
    block.width = int32_t(std::clamp<int64_t>(widest, 0, scratch.width));
    block.height = int32_t(std::clamp<int64_t>(lines * lineHeight, 0, scratch.height));
    if (block.empty()) block = {};
    return true;
}

PixelState blendText(PixelState fg, PixelState bg, int32_t g, int32_t colorFormat, int32_t mode) {
    g = std::clamp(g, 0, kGlyphLevels);
    if (g == 0) return bg;
    // Weighted mean, rounded down: b = 0, f = 255, g = 32 gives 8160 / 64 = 127.
    auto mix = [g](uint32_t b, uint32_t f) { return (b * uint32_t(kGlyphLevels - g) + f * uint32_t(g)) / 64u; };
    auto channels = [&](uint32_t b, uint32_t f) {
        uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) out |= mix((b >> shift) & 0xFF, (f >> shift) & 0xFF) << shift;
        return out;
    };
    if (colorFormat != WindowsXP) return {channels(bg.value, fg.value), false};
    const uint32_t fa = fg.value >> 24, ba = bg.value >> 24;
    if (alphaMode(mode)) return xpPixel(fg.value, mix(ba, fa));
    if (colourMode(mode)) return xpPixel(channels(bg.value, fg.value), fa);
    // A fully transparent background has no visible colour to mix in, so the text colour stays
    // whole and only its alpha fades: fa 255 at level 32 becomes 127.
    if (ba == 0) return xpPixel(fg.value, fa * uint32_t(g) / 64u);
    return xpPixel(channels(bg.value, fg.value), mix(ba, fa));
}

// Turns the coverage left by layoutGlyphs into floating pixels at `origin`. Each covered pixel
// goes through Color A, then the modifier, then edge blending; uncovered ones become Color B,
// which the selection can show as transparent.
FloatingBlock composeText(const TextScratch& scratch, TextBlock block, CellPos origin, const TextPaint& paint) {
    FloatingBlock out;
    if (block.empty() || !paint.image || !paint.inks) return out;
    block.width = std::min(block.width, scratch.width);
    block.height = std::min(block.height, scratch.height);
    if (block.empty()) return out;
    const Composer c(paint);
    PaintModifiers* m = paint.modifier && paint.modifier->changesColor() ? paint.modifier : nullptr;
    const bool gradientArea = m && m->isGradient() && !m->isGradientImage();
    if (m && m->isGradientImage()) m->prepareGradient(0, paint.image->height, 0, paint.image->width, *paint.inks);
    if (gradientArea) {
        // The gradient spans the text's own pixels.
        ShapeBox box{block.width, block.height, -1, -1};
        for (int32_t y = 0; y < block.height; ++y)
            for (int32_t x = 0; x < block.width; ++x)
                if (scratch.at(x, y)) {
                    box.minX = std::min(box.minX, x);
                    box.minY = std::min(box.minY, y);
                    box.maxX = std::max(box.maxX, x);
                    box.maxY = std::max(box.maxY, y);
                }
        if (box.maxX >= 0) m->prepareGradient(box.minY, box.height(), box.minX, box.width(), *paint.inks);
    }
    out.width = block.width;
    out.height = block.height;
    out.pixels.resize(size_t(block.width) * size_t(block.height));
    size_t i = 0;
    for (int32_t y = 0; y < block.height; ++y) {
        for (int32_t x = 0; x < block.width; ++x, ++i) {
            FloatingPixel& fp = out.pixels[i];
            fp.x = origin.x + x;
            fp.y = origin.y + y;
            const uint8_t level = scratch.at(x, y);
            PixelState p = c.colorB;
            if (level) {
                PixelState under;
                const bool inside = c.beneath(fp.x, fp.y, under);
                p = c.colorA(inside ? &under : nullptr);
                // Other modifiers work on an image pixel and are skipped outside the image; a
                // gradient over the text also colours the overhanging part.
                if (m && (inside || gradientArea)) {
                    const PixelState old = inside ? under : c.blendB;
                    // The area gradient was prepared in block coordinates, so it is asked with x,
                    // y; the others take image positions.
                    p = c.effectPixel(gradientArea ? m->colorAt(x, y, old) : m->colorAt(fp.x, fp.y, old), old);
                    if (!c.xp && !m->isDodgeBurn()) p.mask = false;
                }
                if (paint.antiAliased) {
                    // Edges blend into the image only where it will show through; otherwise they
                    // fade to Color B. Without anti-aliasing any non-zero level paints the full
                    // colour.
                    const PixelState bg = paint.colorBTransparent && inside ? under : c.blendB;
                    p = blendText(p, bg, level, paint.image->colorFormat, c.mode);
                }
            }
            fp.value = p.value;
            fp.mask = p.mask;
        }
    }
    return out;
}

// True only for a dodge/burn modifier on a Windows XP image in the mode that edits colour and
// alpha together; a null image or modifier gives false.
bool textRefused(const ImageFormat* image, const InkState& inks, const PaintModifiers* modifier) {
    return image && image->colorFormat == WindowsXP && inks.xpEditMode == kXpViewBlendedEditAll && modifier &&
           modifier->isDodgeBurn();
}

}  // namespace easelry
