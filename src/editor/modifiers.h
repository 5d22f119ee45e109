#pragma once
// The paint modifiers: what the apply-to pattern, Lighten and Darken, the
// two gradients and edge anti-aliasing do to the strokes of the drawing
// tools, with their settings in the "State" block, the status-bar
// description and the gradient of the Paint Modifiers window's preview.
//
// The tools see the modifiers through PaintModifier (editor/tools.h);
// PaintModifiers is the one the program uses. The shell keeps one object
// and
//   - calls applySettings after every change in the Paint Modifiers window,
//     every tool change and every image switch (and when Color A or Color B
//     change while the Text tool is current, so that its gradient follows);
//   - passes the object as CanvasEnv::modifier (ToolContext::modifier) for
//     every stroke: with the modifiers off it changes nothing;
//   - sets ToolOptions::applyTo from patternInForce();
//   - sets ToolContext::moveQueued while another pointer move is waiting, so
//     that a drag does not post-process every intermediate position;
//   - repaints each cell a tool update names with pendingState when it
//     gives one (the pixel is collected but not yet in the image), else
//     from the image.
//
// Strokes collected in the pending-pixel map (Lighten, Darken, Gradient
// (Area), edge anti-aliasing) reach the image at the final finish, inside
// the stroke's undo unit, so one Undo takes the whole stroke back.
//
// Effects work on True Color and Windows XP images only; on indexed images
// only the apply-to pattern is in force.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ink.h"
#include "base/state_block.h"
#include "base/strings.h"
#include "editor/pending_pixels.h"
#include "editor/shapes.h"
#include "editor/tools.h"
#include "workspace/image_format.h"

namespace easelry {

// The effect code in force.
enum ModifierEffect : int32_t {
    kEffectStandard = 0,
    kEffectLighten = 1,       // Dodge
    kEffectDarken = 2,        // Burn
    kEffectGradientImage = 4,
    kEffectGradientArea = 8,
};

// The items of the effect list.
enum EffectChoice : int32_t {
    kChoiceNone = 0,
    kChoiceDodgeBurn = 1,
    kChoiceGradientImage = 2,
    kChoiceGradientArea = 3,
};

// The pages of the Paint Modifiers window.
enum ModifierPage : int32_t { kPagePixels = 0, kPageEffect = 1, kPageEdges = 2 };

// Gradient anchors: bit k of a mask is anchor k.
enum GradientAnchor : int32_t {
    kAnchorTopLeft = 0,
    kAnchorTopRight = 1,
    kAnchorBottomRight = 2,
    kAnchorBottomLeft = 3,
    kAnchorMiddleLeft = 4,
    kAnchorTopMiddle = 5,
    kAnchorMiddleRight = 6,
    kAnchorBottomMiddle = 7,
    kAnchorCentre = 8,
};
constexpr uint32_t kAnchorMask = 0x1FF;
constexpr uint32_t kModifierAnchorsEnabled = 15;  // the four corners
constexpr uint32_t kModifierAnchorsColorB = 12;   // the two lower corners
constexpr int32_t kModifierPercent = 25;

// Texts of the description.
constexpr int kStringEffectStandard = 64;
constexpr int kStringEffectLighten = 65;
constexpr int kStringEffectDarken = 66;
constexpr int kStringEffectGradientImage = 67;
constexpr int kStringEffectGradientArea = 68;
constexpr int kStringEffectAntiAlias = 69;

// What the Paint Modifiers window is set to.
struct ModifierSettings {
    bool active = false;                  // "Modifiers Active"
    int32_t pattern = kApplyAllPixels;    // 0..3, an ApplyTo
    int32_t effectChoice = kChoiceNone;   // 0..3, an EffectChoice
    bool burn = false;                    // Burn rather than Dodge
    int32_t percent = kModifierPercent;   // 1..99
    uint32_t anchorsEnabled = kModifierAnchorsEnabled;  // 9-bit masks
    uint32_t anchorsColorB = kModifierAnchorsColorB;
    bool antiAlias = false;               // "Anti-Alias Edges"
    int32_t page = kPagePixels;           // 0..2, the page shown last
    bool operator==(const ModifierSettings&) const = default;
};

// The settings a "State" block holds. A value outside its range takes its
// default; a per cent outside 1..99 is 25; when both anchor masks are 0 the
// four corners are enabled with the lower two on Color B.
ModifierSettings modifierSettingsOf(const StateBlock& state);
// Puts the settings into the block, each brought into its range, with the
// effect code they choose (effectCodeOf) in `effect`.
void storeModifierSettings(const ModifierSettings& settings, StateBlock& state);
// The anchor of each of the nine anchor buttons, in rows from the top:
// 0, 5, 1 / 4, 8, 6 / 3, 7, 2.
constexpr std::array<int32_t, 9> kAnchorOfButton = {0, 5, 1, 4, 8, 6, 3, 7, 2};
// A click on anchor button `button` (0..8): with Shift the anchor is
// switched on or off; an enabled anchor switches between Color A and Color
// B; a blank one clicked without Shift changes nothing and asks whether to
// enable it (false is returned; enableAnchorButton then does it).
bool clickAnchorButton(ModifierSettings& settings, int32_t button, bool shift);
void enableAnchorButton(ModifierSettings& settings, int32_t button);

// The effect code the settings choose: 1 Dodge or 2 Burn, 4 or 8 for the
// gradients, 0 for none (whether or not the modifiers are active).
int32_t effectCodeOf(const ModifierSettings& settings);

// Dodge (burn = false) or Burn of a colour 0x00BBGGRR by `percent`: its HSL
// lightness scaled up or down by the per cent, in single precision.
ColorValue lightenDarken(ColorValue color, int32_t percent, bool burn);

// The colours of the nine anchors for the enabled mask and the Color B mask:
// enabled anchors take Color A or Color B, the centre, the corners and the
// edge midpoints that are not enabled are derived from them. Colours are
// 0xAABBGGRR and every channel, alpha included, is averaged alike.
std::array<uint32_t, 9> gradientAnchorColors(uint32_t enabled, uint32_t colorBMask, uint32_t colorA,
                                             uint32_t colorB);

// A gradient over a rectangle: four quadrants, each interpolated between its
// four corner anchors.
class Gradient {
public:
    // Prepares the quadrants of the rectangle (left, top, width, height) and
    // their corner colours. Returns whether both Color A and Color B occur
    // among the enabled anchors. A side below 1 counts as 1.
    bool prepare(int32_t top, int32_t height, int32_t left, int32_t width, uint32_t enabled, uint32_t colorBMask,
                 uint32_t colorA, uint32_t colorB);
    // The colour at (x, y), the point first clamped to the rectangle.
    uint32_t colorAt(int32_t x, int32_t y) const;
    bool prepared() const { return prepared_; }
    const std::array<uint32_t, 9>& anchors() const { return anchors_; }

private:
    struct Quadrant {
        int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
        uint32_t topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;
    };
    // The horizontal interpolation of one half (the left quadrants or the
    // right ones): where it starts, its length, and per row of the area the
    // colours at its two ends.
    struct Half {
        int32_t left = 0;
        uint32_t length = 2;     // the divisor
        uint64_t reciprocal = 0;  // ceil(2^32 / length); 0: divide
        bool even = false;       // no length: the two ends weigh one each
        std::vector<uint32_t> leftColour, rightColour;
    };
    uint32_t rowColour(const Quadrant& q, int quadrant, int32_t y, bool right) const;
    std::array<Quadrant, 4> quadrants_{};
    std::array<Half, 2> halves_{};
    std::array<uint32_t, 9> anchors_{};
    ShapeBox area_;
    int32_t midX_ = 0, midY_ = 0;
    bool oddWidth_ = false, oddHeight_ = false;
    bool prepared_ = false;
};

// Edge anti-aliasing: the coverage in per cent of a pixel whose centre lies
// `distance` pixels from the ideal edge (0 beyond kMaxBlendDistance).
constexpr double kMaxBlendDistance = 1.5;
int32_t blendCoverage(double distance);
// The Euclidean distance of (x, y) from the ellipse with the half-axes a and
// b centred on the origin (a or b of 0: the segment it collapses to).
double ellipseDistance(double x, double y, double a, double b);

class PaintModifiers : public PaintModifier {
public:
    // ApplyModifierSettings: the effect code, the pattern in force, the
    // anti-aliasing in force and the divert flag for the settings, the
    // current tool (a tool command) and the current image (null: none).
    // A stroke under way keeps what it began with.
    void applySettings(const ModifierSettings& settings, int32_t currentTool, const ImageFormat* image,
                       const InkState& inks);
    const ModifierSettings& settings() const { return settings_; }
    int32_t effectCode() const { return effect_; }
    int32_t patternInForce() const { return pattern_; }
    bool antiAliasInForce() const { return antiAlias_; }
    // The status-bar text: "Standard", "Lighten 25%", "Darken 25%",
    // "Gradient (Image)" or "Gradient (Area)", with ", Anti-alias" after it
    // while anti-aliasing is in force.
    std::string description(const StringLookup& text) const;

    // While a stroke is collected: the state pixel (x, y) will have once it
    // is written, when the map holds it; false otherwise (the image shows it).
    bool pendingState(int32_t x, int32_t y, PixelState& out) const;
    const PendingPixels& pending() const { return map_; }

    // The gradient over a rectangle of the current image, for the Text tool
    // (which places its pixels with colorAt); colours from `inks`.
    bool prepareGradient(int32_t top, int32_t height, int32_t left, int32_t width, const InkState& inks);

    // PaintModifier.
    bool changesColor() const override;
    bool isGradient() const override;
    bool isGradientImage() const override;
    bool isDodgeBurn() const override;
    bool prepareStroke(const StrokeState& stroke, ToolContext& ctx) override;
    void prepareArea(const ShapeBox& box) override;
    bool diverting() const override { return divert_; }
    bool holdsWrites(bool strokeIsInk) const override;
    void recordPending(int32_t x, int32_t y, PixelState newState, PixelState oldState) override;
    PixelState colorAt(int32_t x, int32_t y, PixelState old) override;
    void finish(bool final, PixelTarget& target) override;
    void commit(PixelTarget& target) override;
    bool hasPending() const override { return map_.holdsAny(); }
    const PendingPixels* readThrough() const override;

private:
    bool xp() const { return format_ == WindowsXP; }
    uint32_t anchorValue(const Ink& ink) const;
    PixelState lightened(PixelState old) const;
    PixelState gradientOver(PixelState old, uint32_t g) const;
    uint32_t writeValue(uint32_t pixelValue) const;
    PixelState paintOver(int32_t x, int32_t y, PixelState old);
    void ensureGradient();
    void applyGradient(PixelTarget& target);
    void applyLightenDarken(PixelTarget& target);
    void antiAlias();
    bool blendPixel(int32_t x, int32_t y, double distance, bool edges);
    void antiAliasLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const CellPos* edge);
    void antiAliasEllipse(const ShapeBox& box);
    void smoothEdges();
    void endStroke();

    // The settings and what they put in force.
    ModifierSettings settings_;
    int32_t effect_ = kEffectStandard;
    int32_t pattern_ = kApplyAllPixels;
    bool antiAlias_ = false;
    bool divertSetting_ = false;
    int32_t tool_ = kToolPencil;
    uint32_t textColorA_ = 0, textColorB_ = 0;

    // The stroke (or, between strokes, what applySettings set).
    ModifierSettings strokeSettings_;
    ImageFormat* image_ = nullptr;
    int32_t format_ = TrueColor;
    int32_t mode_ = kXpViewBlendedEditAll;
    int32_t strokeEffect_ = kEffectStandard;
    bool strokeAntiAlias_ = false;
    bool divert_ = false;
    int32_t strokeTool_ = kToolPencil;
    int32_t fillKind_ = kFillOutline;
    int32_t strokePattern_ = kApplyAllPixels;
    CellPos start_;
    PixelState strokeValue_;   // as the tools write it
    PixelState otherValue_;    // the other paint colour (the eraser's replacement)
    bool writesInk_ = false;   // the colour written is the Screen or Inverse ink
    uint32_t colorA_ = 0, colorB_ = 0;  // the gradient's Color A and Color B
    ShapeBox area_;            // the gradient area
    ShapeBox shapeBox_;        // the Straight Line, Rectangle or Ellipse box
    Gradient gradient_;
    ShapeBox gradientArea_;    // what gradient_ was prepared over
    bool gradientValid_ = false;
    size_t finished_ = 0;      // listed entries already given their effect colour

    PendingPixels map_;
    std::vector<uint8_t> scratch_;  // per pixel, for the ellipse outline
};

// The gradient the settings and the inks give over a side x side square,
// row by row from the top, as 0xAABBGGRR; the alpha is the inks' own only
// on Windows XP images in "View Blended/Edit All", else 0. False when side
// is outside 1..4096 or memory runs out.
bool renderGradientPreview(const ModifierSettings& settings, const InkState& inks, const ImageFormat& image,
                           int32_t side, std::vector<uint32_t>& out);

}  // namespace easelry
