// The paint modifiers: Lighten and Darken, the gradients, edge anti-aliasing
// and the pending-pixel map a stroke is collected in (editor/, above the model).
#include "editor/modifiers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace easelry {

namespace {

// Coverage in per cent by distance from the ideal edge, in 32 steps up to
// kMaxBlendDistance.
constexpr int32_t kCoverage[32] = {100, 99, 97, 95, 92, 90, 87, 84, 80, 77, 73, 69, 65, 62, 58, 54,
                                   50,  46, 42, 38, 34, 30, 26, 23, 19, 16, 13, 10, 7,  4,  2,  0};

uint32_t channelOf(uint32_t v, int i) { return (v >> (8 * i)) & 0xFFu; }

// Per channel (a x wa + b x wb) / divisor, all four channels.
uint32_t mixChannels(uint32_t a, uint32_t wa, uint32_t b, uint32_t wb, uint32_t divisor) {
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) out |= ((channelOf(a, i) * wa + channelOf(b, i) * wb) / divisor) << (8 * i);
    return out;
}

// Weighted sums of colours, channel by channel.
struct ChannelSums {
    uint32_t sum[4] = {0, 0, 0, 0};
    uint32_t weight = 0;
    void add(uint32_t colour, uint32_t w) {
        for (int i = 0; i < 4; ++i) sum[i] += channelOf(colour, i) * w;
    }
    uint32_t average() const {
        uint32_t out = 0;
        for (int i = 0; i < 4; ++i) out |= (sum[i] / weight) << (8 * i);
        return out;
    }
};

bool bitSet(uint32_t mask, int k) { return ((mask >> k) & 1u) != 0; }

bool isGradientEffect(int32_t effect) { return effect == kEffectGradientImage || effect == kEffectGradientArea; }
bool isLightenDarken(int32_t effect) { return effect == kEffectLighten || effect == kEffectDarken; }

// The settings with every value in its range.
ModifierSettings sanitized(ModifierSettings m) {
    if (m.pattern < kApplyAllPixels || m.pattern > kApplyOdd) m.pattern = kApplyAllPixels;
    if (m.effectChoice < kChoiceNone || m.effectChoice > kChoiceGradientArea) m.effectChoice = kChoiceNone;
    if (m.percent < 1 || m.percent > 99) m.percent = kModifierPercent;
    if (m.anchorsEnabled > kAnchorMask) m.anchorsEnabled = kModifierAnchorsEnabled;
    if (m.anchorsColorB > kAnchorMask) m.anchorsColorB = kModifierAnchorsColorB;
    if (m.anchorsEnabled == 0 && m.anchorsColorB == 0) {
        m.anchorsEnabled = kModifierAnchorsEnabled;
        m.anchorsColorB = kModifierAnchorsColorB;
    }
    if (m.page < kPagePixels || m.page > kPageEdges) m.page = kPagePixels;
    return m;
}

}  // namespace

ModifierSettings modifierSettingsOf(const StateBlock& state) {
    ModifierSettings m;
    m.active = state.modifiersActive != 0;
    m.pattern = state.pixelPattern;
    m.effectChoice = state.effectChoice;
    m.burn = state.dodgeOrBurn == 1;
    m.percent = state.dodgeBurnPercent;
    m.anchorsEnabled = state.anchorsEnabled;
    m.anchorsColorB = state.anchorsColorB;
    m.antiAlias = state.antiAlias != 0;
    m.page = state.modifiersPage;
    return sanitized(m);
}

void storeModifierSettings(const ModifierSettings& settings, StateBlock& state) {
    const ModifierSettings m = sanitized(settings);
    state.modifiersActive = m.active ? 1 : 0;
    state.pixelPattern = m.pattern;
    state.effectChoice = m.effectChoice;
    state.effect = effectCodeOf(m);
    state.dodgeOrBurn = m.burn ? 1 : 0;
    state.dodgeBurnPercent = m.percent;
    state.anchorsEnabled = m.anchorsEnabled;
    state.anchorsColorB = m.anchorsColorB;
    state.antiAlias = m.antiAlias ? 1 : 0;
    state.modifiersPage = m.page;
}

bool clickAnchorButton(ModifierSettings& settings, int32_t button, bool shift) {
    if (button < 0 || button > 8) return true;
    const uint32_t bit = 1u << kAnchorOfButton[size_t(button)];
    if (shift)
        settings.anchorsEnabled ^= bit;
    else if (settings.anchorsEnabled & bit)
        settings.anchorsColorB ^= bit;
    else
        return false;
    return true;
}

void enableAnchorButton(ModifierSettings& settings, int32_t button) {
    if (button >= 0 && button <= 8) settings.anchorsEnabled |= 1u << kAnchorOfButton[size_t(button)];
}

int32_t effectCodeOf(const ModifierSettings& settings) {
    switch (settings.effectChoice) {
        case kChoiceDodgeBurn: return settings.burn ? kEffectDarken : kEffectLighten;
        case kChoiceGradientImage: return kEffectGradientImage;
        case kChoiceGradientArea: return kEffectGradientArea;
        default: return kEffectStandard;
    }
}

ColorValue lightenDarken(ColorValue color, int32_t percent, bool burn) {
    // RGB to HSL.
    const float r = float(color & 0xFFu), g = float((color >> 8) & 0xFFu), b = float((color >> 16) & 0xFFu);
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const float l = (mx + mn) * (1.0f / 510.0f);
    float s = 0.0f, h = 0.0f;
    if (mx != mn) {
        const float d = mx - mn;
        s = l <= 0.5f ? d / (mx + mn) : d / (510.0f - mx - mn);
        const float rc = (mx - r) / d, gc = (mx - g) / d, bc = (mx - b) / d;
        if (r == mx) h = (bc - gc + 6.0f) * 60.0f;
        if (g == mx) h = (rc - bc + 2.0f) * 60.0f;
        if (b == mx) h = (gc - rc + 4.0f) * 60.0f;
        if (h >= 360.0f) h -= 360.0f;
    }
    // The lightness scaled by the per cent.
    const float p = float(percent);
    float lit = burn ? l - p * l * 0.01f : l + p * l * 0.01f;
    lit = std::clamp(lit, 0.0f, 1.0f);
    // HSL to RGB.
    if (s == 0.0f) {
        const uint32_t grey = uint32_t(int32_t(lit * 255.0f)) & 0xFFu;
        return grey | (grey << 8) | (grey << 16);
    }
    const float m2 = lit <= 0.5f ? lit * (1.0f + s) : lit + s - lit * s;
    const float m1 = 2.0f * lit - m2;
    auto value = [&](float hue) -> uint32_t {
        if (hue > 360.0f) hue -= 360.0f;
        else if (hue < 0.0f) hue += 360.0f;
        float v;
        if (hue < 60.0f) v = (m1 + (m2 - m1) * hue / 60.0f) * 255.0f;
        else if (hue < 180.0f) v = m2 * 255.0f;
        else if (hue >= 240.0f) v = m1 * 255.0f;
        else v = (m1 + (m2 - m1) * (240.0f - hue) / 60.0f) * 255.0f;
        return uint32_t(int32_t(v)) & 0xFFu;
    };
    return value(h + 120.0f) | (value(h) << 8) | (value(h - 120.0f) << 16);
}

std::array<uint32_t, 9> gradientAnchorColors(uint32_t enabled, uint32_t colorBMask, uint32_t colorA,
                                             uint32_t colorB) {
    std::array<uint32_t, 9> c{};
    std::array<bool, 9> have{};
    for (int k = 0; k < 9; ++k) {
        have[size_t(k)] = bitSet(enabled, k);
        if (have[size_t(k)]) c[size_t(k)] = bitSet(colorBMask, k) ? colorB : colorA;
    }

    // The centre: the weighted average of the enabled outer anchors.
    if (!have[kAnchorCentre]) {
        static constexpr uint32_t kWeights[8] = {414, 586, 414, 586, 414, 586, 414, 586};
        ChannelSums sums;
        for (int k = 0; k < 8; ++k) {
            if (!have[size_t(k)]) continue;
            sums.add(c[size_t(k)], kWeights[k]);
            sums.weight += kWeights[k];
        }
        c[kAnchorCentre] = sums.weight ? sums.average() : colorA;
    }

    // The corners, each from the first anchor found on either of its two
    // sides, pulled towards the centre; a derived corner counts for the
    // corners after it.
    static constexpr int kSideOne[4][3] = {{5, 1, 6}, {5, 0, 4}, {7, 3, 4}, {7, 2, 6}};
    static constexpr int kSideTwo[4][3] = {{4, 3, 7}, {6, 2, 7}, {6, 1, 5}, {4, 0, 5}};
    static constexpr uint32_t kAnchorWeight[3] = {586, 261, 327};
    static constexpr uint32_t kCentreWeight[3] = {414, 739, 673};
    for (int corner = 0; corner < 4; ++corner) {
        if (have[size_t(corner)]) continue;
        ChannelSums sums;
        for (const auto* side : {kSideOne, kSideTwo}) {
            for (int j = 0; j < 3; ++j) {
                const int a = side[corner][j];
                if (!have[size_t(a)]) continue;
                sums.add(c[size_t(a)], kAnchorWeight[j]);
                sums.add(c[kAnchorCentre], kCentreWeight[j]);
                sums.weight += 1000;
                break;
            }
        }
        c[size_t(corner)] = sums.weight ? sums.average() : c[kAnchorCentre];
        have[size_t(corner)] = true;
    }

    // The edge midpoints: halfway between their two corners.
    static constexpr int kMidpoints[4][3] = {{4, 3, 0}, {5, 0, 1}, {6, 1, 2}, {7, 2, 3}};
    for (const auto& m : kMidpoints)
        if (!bitSet(enabled, m[0])) c[size_t(m[0])] = mixChannels(c[size_t(m[1])], 500, c[size_t(m[2])], 500, 1000);
    return c;
}

bool Gradient::prepare(int32_t top, int32_t height, int32_t left, int32_t width, uint32_t enabled,
                       uint32_t colorBMask, uint32_t colorA, uint32_t colorB) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    oddWidth_ = (width & 1) != 0;
    oddHeight_ = (height & 1) != 0;
    const int32_t right = left + width, bottom = top + height;
    midX_ = left + (width + 1) / 2;
    midY_ = top + (height + 1) / 2;
    anchors_ = gradientAnchorColors(enabled, colorBMask, colorA, colorB);
    const std::array<uint32_t, 9>& a = anchors_;
    quadrants_[0] = {left, top, midX_, midY_, a[0], a[5], a[8], a[4]};
    quadrants_[1] = {midX_, top, right, midY_, a[5], a[1], a[6], a[8]};
    quadrants_[2] = {midX_, midY_, right, bottom, a[8], a[6], a[2], a[7]};
    quadrants_[3] = {left, midY_, midX_, bottom, a[4], a[8], a[7], a[3]};
    area_ = {left, top, right - 1, bottom - 1};

    // Each row's colours at the two ends of each half, so that a pixel costs
    // one interpolation across.
    for (int h = 0; h < 2; ++h) {
        Half& half = halves_[size_t(h)];
        const Quadrant& q = quadrants_[h == 0 ? 0 : 1];
        int32_t m = q.right - q.left - 1;
        half.left = q.left;
        if (h == 1 && oddWidth_) {
            // The right quadrants reach back over the middle column.
            m = q.right - q.left;
            half.left -= 1;
        }
        half.even = m <= 0;
        half.length = half.even ? 2u : uint32_t(m);
        // Exact for the sums of lengths up to 4096 (255 x length x length < 2^32).
        half.reciprocal = half.length <= 4096 ? ((uint64_t(1) << 32) + half.length - 1) / half.length : 0;
        half.leftColour.resize(size_t(height));
        half.rightColour.resize(size_t(height));
        for (int32_t y = top; y < bottom; ++y) {
            const bool lower = y >= midY_;
            const int qi = h == 0 ? (lower ? 3 : 0) : (lower ? 2 : 1);
            const Quadrant& row = quadrants_[size_t(qi)];
            half.leftColour[size_t(y - top)] = rowColour(row, qi, y, false);
            half.rightColour[size_t(y - top)] = rowColour(row, qi, y, true);
        }
    }
    prepared_ = true;
    bool usesA = false, usesB = false;
    for (int k = 0; k < 9; ++k) {
        if (!bitSet(enabled, k)) continue;
        if (bitSet(colorBMask, k)) usesB = true;
        else usesA = true;
    }
    return usesA && usesB;
}

// The colour down the left or right side of a quadrant at row y.
uint32_t Gradient::rowColour(const Quadrant& q, int quadrant, int32_t y, bool right) const {
    int32_t top = q.top;
    int32_t n = q.bottom - q.top - 1;
    // Odd heights: the lower quadrants reach back over the middle row.
    if ((quadrant == 2 || quadrant == 3) && oddHeight_) {
        top -= 1;
        n += 1;
    }
    uint32_t wt = 1, wb = 1, nv = 2;
    if (n > 0) {
        nv = uint32_t(n);
        wb = uint32_t(std::clamp(y - top, 0, n));
        wt = nv - wb;
    }
    return right ? mixChannels(q.topRight, wt, q.bottomRight, wb, nv)
                 : mixChannels(q.topLeft, wt, q.bottomLeft, wb, nv);
}

uint32_t Gradient::colorAt(int32_t x, int32_t y) const {
    if (!prepared_) return 0;
    x = std::clamp(x, area_.minX, area_.maxX);
    y = std::clamp(y, area_.minY, area_.maxY);
    // The quadrants tile the area: the half by column, the row's colours by row.
    const Half& half = halves_[x < midX_ ? 0 : 1];
    const size_t row = size_t(y - area_.minY);
    const uint32_t left = half.leftColour[row], right = half.rightColour[row];
    uint32_t wl = 1, wr = 1;
    if (!half.even) {
        wr = uint32_t(std::clamp(x - half.left, 0, int32_t(half.length)));
        wl = half.length - wr;
    }
    // Per channel (right x wr + left x wl) / length, the division done by
    // the rounded-up reciprocal where that is exact.
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        const uint64_t sum = uint64_t(channelOf(right, i) * wr + channelOf(left, i) * wl);
        const uint64_t q = half.reciprocal ? (sum * half.reciprocal) >> 32 : sum / half.length;
        out |= uint32_t(q) << (8 * i);
    }
    return out;
}

int32_t blendCoverage(double distance) {
    const double d = std::fabs(distance);
    if (!(d <= kMaxBlendDistance)) return 0;
    return kCoverage[std::min(31, int(d * 31.0 / kMaxBlendDistance))];
}

double ellipseDistance(double x, double y, double a, double b) {
    x = std::fabs(x);
    y = std::fabs(y);
    if (a <= 0.0 && b <= 0.0) return std::hypot(x, y);
    if (a <= 0.0) return y <= b ? x : std::hypot(x, y - b);
    if (b <= 0.0) return x <= a ? y : std::hypot(x - a, y);
    // The nearest point of the curve, found by moving a point along the
    // quarter ellipse towards the one whose normal passes through (x, y):
    // each step takes the local circle of curvature as the curve.
    double tx = 0.70710678118654752, ty = 0.70710678118654752;
    for (int i = 0; i < 4; ++i) {
        const double ex = (a * a - b * b) * tx * tx * tx / a;
        const double ey = (b * b - a * a) * ty * ty * ty / b;
        const double rx = a * tx - ex, ry = b * ty - ey;
        const double qx = x - ex, qy = y - ey;
        const double r = std::hypot(rx, ry), q = std::hypot(qx, qy);
        if (q <= 0.0) break;
        tx = std::clamp((qx * r / q + ex) / a, 0.0, 1.0);
        ty = std::clamp((qy * r / q + ey) / b, 0.0, 1.0);
        const double t = std::hypot(tx, ty);
        tx /= t;
        ty /= t;
    }
    return std::hypot(x - a * tx, y - b * ty);
}

// ---------------------------------------------------------------------------
// PaintModifiers

void PaintModifiers::applySettings(const ModifierSettings& settings, int32_t currentTool, const ImageFormat* image,
                                   const InkState& inks) {
    settings_ = sanitized(settings);
    effect_ = kEffectStandard;
    pattern_ = kApplyAllPixels;
    antiAlias_ = false;
    divertSetting_ = false;
    tool_ = toolOfCommand(currentTool).tool;
    const bool paints = tool_ != kToolSelectionFrame && tool_ != kToolColorSelector && tool_ != kToolColorLocator;
    const bool effects = image && image->hasImage() && !isIndexedFormat(image->colorFormat);
    if (settings_.active && paints) {
        pattern_ = settings_.pattern;
        if (effects) {
            effect_ = effectCodeOf(settings_);
            divertSetting_ = isLightenDarken(effect_) ||
                             (effect_ == kEffectGradientArea && (tool_ == kToolBrush || tool_ == kToolStraightLine));
            antiAlias_ = settings_.antiAlias;
        }
    }
    // A stroke that holds pixels of this image keeps what it began with;
    // one left behind on another image (or size) is gone.
    if (map_.holdsAny() && image && image == image_ && map_.width == image->width && map_.height == image->height)
        return;
    map_.clear();
    format_ = image ? image->colorFormat : TrueColor;
    mode_ = format_ == WindowsXP ? inks.xpEditMode : kXpViewBlendedEditAll;
    endStroke();
    if (effect_ == kEffectGradientImage && tool_ == kToolText)
        prepareGradient(0, image->height, 0, image->width, inks);
}

std::string PaintModifiers::description(const StringLookup& text) const {
    auto t = [&](int id) { return text ? text(id) : builtinText(id); };
    std::string s;
    switch (effect_) {
        case kEffectLighten: s = t(kStringEffectLighten) + " " + std::to_string(settings_.percent) + "%"; break;
        case kEffectDarken: s = t(kStringEffectDarken) + " " + std::to_string(settings_.percent) + "%"; break;
        case kEffectGradientImage: s = t(kStringEffectGradientImage); break;
        case kEffectGradientArea: s = t(kStringEffectGradientArea); break;
        default: s = t(kStringEffectStandard); break;
    }
    if (antiAlias_) s += ", " + t(kStringEffectAntiAlias);
    return s;
}

bool PaintModifiers::pendingState(int32_t x, int32_t y, PixelState& out) const {
    const PendingEntry* e = map_.entry(x, y);
    if (!e || !(e->flags & (kPendingTouched | kPendingBlended))) return false;
    if (isLightenDarken(strokeEffect_) && !xp() && e->oldMask && !(e->flags & kPendingBlended)) return false;
    out = {e->newValue, e->newMask != 0};
    return true;
}

bool PaintModifiers::prepareGradient(int32_t top, int32_t height, int32_t left, int32_t width,
                                     const InkState& inks) {
    colorA_ = anchorValue(inks.colorA);
    colorB_ = anchorValue(inks.colorB);
    area_ = {left, top, left + std::max(width, 1) - 1, top + std::max(height, 1) - 1};
    const bool both = gradient_.prepare(area_.minY, area_.height(), area_.minX, area_.width(),
                                        strokeSettings_.anchorsEnabled, strokeSettings_.anchorsColorB, colorA_,
                                        colorB_);
    gradientArea_ = area_;
    gradientValid_ = true;
    return both;
}

bool PaintModifiers::changesColor() const { return strokeEffect_ != kEffectStandard; }
bool PaintModifiers::isGradient() const { return isGradientEffect(effect_); }
bool PaintModifiers::isGradientImage() const { return strokeEffect_ == kEffectGradientImage; }
bool PaintModifiers::isDodgeBurn() const { return isLightenDarken(effect_); }

uint32_t PaintModifiers::anchorValue(const Ink& ink) const {
    uint32_t v = ink.pixelValue & 0xFFFFFFu;
    if (xp() && mode_ == kXpViewBlendedEditAll) v |= uint32_t(ink.inkAlpha) << 24;
    return v;
}

bool PaintModifiers::prepareStroke(const StrokeState& stroke, ToolContext& ctx) {
    map_.clear();
    finished_ = 0;
    gradientValid_ = false;
    if (!ctx.image) return true;
    ImageFormat& image = *ctx.image;
    image_ = &image;
    format_ = image.colorFormat;
    mode_ = toolEditMode(ctx);
    strokeSettings_ = settings_;
    strokeTool_ = stroke.tool;
    fillKind_ = stroke.fillKind;
    start_ = stroke.start;
    strokePattern_ = ctx.options.applyTo;
    strokeValue_ = strokeColorOf(stroke.strokeInk, image, mode_);
    otherValue_ = strokeColorOf(stroke.otherInk, image, mode_);
    writesInk_ = (stroke.tool == kToolColorEraser ? stroke.otherInk : stroke.strokeInk).kind != InkKind::Color;
    if (ctx.inks) {
        colorA_ = anchorValue(ctx.inks->colorA);
        colorB_ = anchorValue(ctx.inks->colorB);
    }
    const bool effects = image.hasImage() && !isIndexedFormat(format_);
    strokeEffect_ = effects ? effect_ : kEffectStandard;
    strokeAntiAlias_ = effects && antiAlias_;
    divert_ = effects && divertSetting_;
    shapeBox_ = boxOf(start_.x, start_.y, start_.x, start_.y);
    area_ = {0, 0, std::max(image.width, 1) - 1, std::max(image.height, 1) - 1};

    bool needsMap = false;
    if (strokeEffect_ == kEffectGradientArea) {
        area_ = shapeBox_;
        needsMap = divert_ = true;
    }
    if (isLightenDarken(strokeEffect_)) needsMap = divert_ = true;
    if (strokeAntiAlias_) {
        needsMap = true;
        if (strokeTool_ == kToolFlood) divert_ = true;
    }
    if (needsMap && !map_.reset(image.width, image.height)) {
        // The stroke runs without what needs the map.
        if (strokeEffect_ != kEffectGradientImage) strokeEffect_ = kEffectStandard;
        strokeAntiAlias_ = false;
        divert_ = false;
        return false;
    }
    if (strokeEffect_ == kEffectGradientImage) ensureGradient();
    return true;
}

void PaintModifiers::prepareArea(const ShapeBox& box) {
    shapeBox_ = box;
    if (strokeEffect_ == kEffectGradientArea) area_ = box;
}

bool PaintModifiers::holdsWrites(bool strokeIsInk) const {
    return (strokeEffect_ == kEffectGradientArea || strokeAntiAlias_) && !strokeIsInk && map_.width > 0;
}

void PaintModifiers::recordPending(int32_t x, int32_t y, PixelState newState, PixelState oldState) {
    if (!image_) return;
    // The map holds each pixel as it will be once written: the bytes the
    // edit mode keeps are already in the new value.
    const PixelState pixel = writeResult(*image_, mode_, oldState, newState.value, newState.mask);
    if (map_.record(x, y, pixel, oldState) && strokeEffect_ == kEffectGradientArea) {
        area_.minX = std::min(area_.minX, x);
        area_.minY = std::min(area_.minY, y);
        area_.maxX = std::max(area_.maxX, x);
        area_.maxY = std::max(area_.maxY, y);
    }
}

PixelState PaintModifiers::lightened(PixelState old) const {
    const int32_t percent = strokeSettings_.percent;
    const bool burn = strokeEffect_ == kEffectDarken;
    if (!xp()) {
        if (old.mask) return old;  // the inks stay as they are
        return {lightenDarken(old.value & 0xFFFFFFu, percent, burn), false};
    }
    uint32_t v;
    if (mode_ == kXpViewBlendedEditAlpha || mode_ == kXpViewAlphaEditAlpha) {
        // The alpha, lightened as a grey.
        const uint32_t grey = lightenDarken((old.value >> 24) * 0x010101u, percent, burn) & 0xFFu;
        v = (old.value & 0xFFFFFFu) | (grey << 24);
    } else {
        v = lightenDarken(old.value & 0xFFFFFFu, percent, burn) | (old.value & 0xFF000000u);
    }
    return {v, (v >> 24) == 0};
}

PixelState PaintModifiers::gradientOver(PixelState old, uint32_t g) const {
    if (!xp()) return {g & 0xFFFFFFu, false};
    uint32_t v;
    switch (mode_) {
        case kXpViewBlendedEditColor:
        case kXpViewColorEditColor: v = (g & 0xFFFFFFu) | (old.value & 0xFF000000u); break;
        case kXpViewBlendedEditAlpha:
        case kXpViewAlphaEditAlpha: v = (old.value & 0xFFFFFFu) | ((g & 0xFFu) << 24); break;
        default: v = g; break;
    }
    return {v, (v >> 24) == 0};
}

uint32_t PaintModifiers::writeValue(uint32_t pixelValue) const {
    return xp() && mode_ == kXpViewAlphaEditAlpha ? pixelValue >> 24 : pixelValue;
}

void PaintModifiers::ensureGradient() {
    if (gradientValid_ && gradientArea_ == area_) return;
    gradient_.prepare(area_.minY, area_.height(), area_.minX, area_.width(), strokeSettings_.anchorsEnabled,
                      strokeSettings_.anchorsColorB, colorA_, colorB_);
    gradientArea_ = area_;
    gradientValid_ = true;
}

PixelState PaintModifiers::colorAt(int32_t x, int32_t y, PixelState old) {
    PixelState p;
    if (isLightenDarken(strokeEffect_)) {
        p = lightened(old);
    } else if (isGradientEffect(strokeEffect_)) {
        ensureGradient();
        p = gradientOver(old, gradient_.colorAt(x, y));
    } else {
        return old;
    }
    return {writeValue(p.value), p.mask};
}

// The colour an untouched pixel is blended towards.
PixelState PaintModifiers::paintOver(int32_t x, int32_t y, PixelState old) {
    if (isLightenDarken(strokeEffect_)) return lightened(old);
    if (isGradientEffect(strokeEffect_)) {
        ensureGradient();
        return gradientOver(old, gradient_.colorAt(x, y));
    }
    const PixelState v = strokeTool_ == kToolColorEraser ? otherValue_ : strokeValue_;
    return writeResult(*image_, mode_, old, v.value, v.mask);
}

void PaintModifiers::applyGradient(PixelTarget& target) {
    const bool moved = !gradientValid_ || gradientArea_ != area_;
    ensureGradient();
    // Only a new area changes the colours already given.
    const size_t from = moved ? 0 : finished_;
    const bool keepInterior =
        strokeTool_ == kToolRectangle && fillKind_ == kFillFilled && boxHasInterior(shapeBox_);
    for (size_t i = from; i < map_.listed.size(); ++i) {
        const uint32_t index = map_.listed[i];
        PendingEntry& e = map_.entries[index];
        if (!(e.flags & kPendingTouched)) continue;
        const CellPos p = map_.positionOf(index);
        const bool fresh = i >= finished_;
        if (keepInterior && p.x > shapeBox_.minX && p.x < shapeBox_.maxX && p.y > shapeBox_.minY &&
            p.y < shapeBox_.maxY) {
            // The interior of a filled rectangle keeps the other paint colour.
            if (fresh && target.changed) target.changed->add(p.x, p.y);
            continue;
        }
        const PixelState v = gradientOver({e.oldValue, e.oldMask != 0}, gradient_.colorAt(p.x, p.y));
        const uint32_t mask = v.mask ? 1u : 0u;
        if (fresh || v.value != e.newValue || mask != e.newMask) {
            e.newValue = v.value;
            e.newMask = mask;
            if (target.changed) target.changed->add(p.x, p.y);
        }
    }
    finished_ = map_.listed.size();
}

void PaintModifiers::applyLightenDarken(PixelTarget& target) {
    // The image does not change during the stroke, so each entry is worked
    // out once, from the pixel as it was before the stroke.
    for (size_t i = finished_; i < map_.listed.size(); ++i) {
        const uint32_t index = map_.listed[i];
        PendingEntry& e = map_.entries[index];
        if (!(e.flags & kPendingTouched)) continue;
        const CellPos p = map_.positionOf(index);
        PixelState now;
        if (!readPixel(*image_, p.x, p.y, now)) continue;
        if (!xp() && now.mask) continue;  // left alone
        const PixelState v = lightened(now);
        e.newValue = v.value;
        e.newMask = v.mask ? 1u : 0u;
        if (target.changed) target.changed->add(p.x, p.y);
    }
    finished_ = map_.listed.size();
}

void PaintModifiers::finish(bool final, PixelTarget& target) {
    if (!image_ || target.image != image_) return;
    if (divert_ && isGradientEffect(strokeEffect_)) applyGradient(target);
    else if (divert_ && isLightenDarken(strokeEffect_)) applyLightenDarken(target);
    if (!final) return;
    if (strokeAntiAlias_ && !writesInk_ && map_.width == image_->width && map_.height == image_->height)
        antiAlias();
    commit(target);
    endStroke();
}

void PaintModifiers::commit(PixelTarget& target) {
    if (!map_.holdsAny() || !image_ || target.image != image_ || map_.width != image_->width ||
        map_.height != image_->height) {
        map_.clear();
        return;
    }
    std::vector<uint32_t> order = map_.listed;
    std::sort(order.begin(), order.end());
    const bool lightenDarkenStroke = isLightenDarken(strokeEffect_);
    for (uint32_t index : order) {
        const PendingEntry& e = map_.entries[index];
        if (!(e.flags & (kPendingTouched | kPendingBlended))) continue;
        // Lighten and Darken leave the inks of True Color images alone.
        if (lightenDarkenStroke && !xp() && e.oldMask && !(e.flags & kPendingBlended)) continue;
        const PixelState before{e.oldValue, e.oldMask != 0};
        const PixelState after{e.newValue, e.newMask != 0};
        if (after == before) continue;
        const CellPos p = map_.positionOf(index);
        setImagePixel(target, p.x, p.y, writeValue(e.newValue), after.mask);
    }
    map_.clear();
    finished_ = 0;
}

const PendingPixels* PaintModifiers::readThrough() const {
    return strokeEffect_ == kEffectGradientArea && !divert_ && map_.touchedCount > 0 ? &map_ : nullptr;
}

void PaintModifiers::endStroke() {
    strokeSettings_ = settings_;
    strokeEffect_ = isIndexedFormat(format_) ? kEffectStandard : effect_;
    strokeAntiAlias_ = !isIndexedFormat(format_) && antiAlias_;
    divert_ = !isIndexedFormat(format_) && divertSetting_;
    finished_ = 0;
}

// ---------------------------------------------------------------------------
// Anti-aliasing

void PaintModifiers::antiAlias() {
    switch (strokeTool_) {
        case kToolPencil:
        case kToolBrush:
        case kToolFlood:
        case kToolColorEraser: smoothEdges(); break;
        case kToolStraightLine: {
            // The line ends at the corner of its box across from the start.
            const int32_t x1 = start_.x == shapeBox_.minX ? shapeBox_.maxX : shapeBox_.minX;
            const int32_t y1 = start_.y == shapeBox_.minY ? shapeBox_.maxY : shapeBox_.minY;
            antiAliasLine(start_.x, start_.y, x1, y1, nullptr);
            break;
        }
        case kToolEllipse: antiAliasEllipse(shapeBox_); break;
        default: break;  // rectangles have no slanted edges
    }
}

bool PaintModifiers::blendPixel(int32_t x, int32_t y, double distance, bool edges) {
    if (x < 0 || y < 0 || x >= image_->width || y >= image_->height) return false;
    const double d = std::fabs(distance);
    if (!(d <= kMaxBlendDistance)) return false;
    if (!patternAdmits(strokePattern_, start_, x, y)) return false;
    PendingEntry* e = map_.entry(x, y);
    if (!e || (e->flags & kPendingBlended)) return false;  // once per stroke
    const bool touched = (e->flags & kPendingTouched) != 0;
    if (edges && touched) return false;  // the stroke itself keeps its colour
    const int32_t w = blendCoverage(d);
    PixelState old, paint;
    if (touched) {
        old = {e->oldValue, e->oldMask != 0};
        paint = {e->newValue, e->newMask != 0};
    } else {
        if (w == 0 || !readPixel(*image_, x, y, old)) return false;
        paint = paintOver(x, y, old);
    }
    const bool editAll = xp() && mode_ == kXpViewBlendedEditAll;
    if (old.mask && !editAll) return false;

    const uint32_t keep = uint32_t(100 - w), take = uint32_t(w);
    uint32_t out = 0;
    if (editAll && (old.value >> 24) == 0) {
        // Over a clear pixel the paint keeps its colour and only its alpha fades.
        out = (paint.value & 0xFFFFFFu) | ((((paint.value >> 24) * take) / 100) << 24);
    } else {
        const int channels = xp() ? 4 : 3;
        for (int i = 0; i < channels; ++i)
            out |= ((channelOf(old.value, i) * keep + channelOf(paint.value, i) * take) / 100) << (8 * i);
    }
    e = map_.claim(x, y);
    if (!touched) {
        e->oldValue = old.value;
        e->oldMask = old.mask ? 1u : 0u;
    }
    e->newValue = out;
    e->newMask = xp() && (out >> 24) == 0 ? 1u : 0u;
    e->flags |= kPendingBlended;
    return true;
}

// Gupta-Sproull: the midpoint walk along the major axis; each pixel on the
// line and its two neighbours across it are blended by their distance from
// the ideal line. The far neighbour of the start pixel only when the line
// is steep enough for it to matter. Along a stroke's edge (`edge` set, the
// direction of the open side) only the pixels on the open side are blended,
// both neighbours of the start included.
void PaintModifiers::antiAliasLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const CellPos* edge) {
    const int32_t dx = x1 - x0, dy = y1 - y0;
    if (dx == 0 || dy == 0) return;  // horizontal and vertical lines are the plain line
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int64_t du = xMajor ? std::abs(dx) : std::abs(dy);
    const int64_t dv = xMajor ? std::abs(dy) : std::abs(dx);
    const int32_t su = (xMajor ? dx : dy) > 0 ? 1 : -1;
    const int32_t sv = (xMajor ? dy : dx) > 0 ? 1 : -1;
    const double unit = 1.0 / (2.0 * std::sqrt(double(du * du + dv * dv)));
    const double across = 2.0 * double(du) * unit;  // from a line pixel's centre to its neighbour's
    // The normal of the line towards the open side of an edge.
    int64_t px = -dy, py = dx;
    if (edge && px * edge->x + py * edge->y < 0) {
        px = -px;
        py = -py;
    }
    auto blendAt = [&](int32_t u, int32_t v, double d) {
        const int32_t x = xMajor ? u : v, y = xMajor ? v : u;
        if (edge && (int64_t(x) - x0) * px + (int64_t(y) - y0) * py <= 0) return;
        blendPixel(x, y, d, edge != nullptr);
    };
    int32_t u = xMajor ? x0 : y0, v = xMajor ? y0 : x0;
    const int32_t uEnd = xMajor ? x1 : y1;
    blendAt(u, v, 0.0);
    blendAt(u, v + sv, across);
    if (edge || across > 0.85) blendAt(u, v - sv, across);
    int64_t decision = 2 * dv - du;
    while (u != uEnd) {
        int64_t twoVdu;
        if (decision < 0) {
            twoVdu = decision + du;
            decision += 2 * dv;
        } else {
            twoVdu = decision - du;
            decision += 2 * (dv - du);
            v += sv;
        }
        u += su;
        const double d = double(twoVdu) * unit;  // > 0: the line passes on the +sv side
        blendAt(u, v, d);
        blendAt(u, v + sv, across - d);
        blendAt(u, v - sv, across + d);
    }
}

void PaintModifiers::antiAliasEllipse(const ShapeBox& box) {
    const int32_t w = image_->width, h = image_->height;
    try {
        scratch_.assign(size_t(w) * size_t(h), 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    PointList outline;
    appendEllipseOutline(outline, box);
    auto inImage = [&](CellPos p) { return p.x >= 0 && p.y >= 0 && p.x < w && p.y < h; };
    for (const CellPos& p : outline)
        if (inImage(p)) scratch_[size_t(p.y) * size_t(w) + size_t(p.x)] = 1;
    // The curve through the centres of the outline's extreme pixels.
    const double cx = (double(box.minX) + box.maxX) / 2.0, cy = (double(box.minY) + box.maxY) / 2.0;
    const double a = (double(box.maxX) - box.minX) / 2.0, b = (double(box.maxY) - box.minY) / 2.0;
    for (const CellPos& p : outline) {
        const CellPos around[5] = {p, {p.x, p.y - 1}, {p.x + 1, p.y}, {p.x, p.y + 1}, {p.x - 1, p.y}};
        for (const CellPos& q : around) {
            if (!inImage(q)) continue;
            const size_t i = size_t(q.y) * size_t(w) + size_t(q.x);
            // The interior of a filled or solid ellipse stays as painted.
            if ((map_.entries[i].flags & kPendingTouched) && !scratch_[i]) continue;
            blendPixel(q.x, q.y, ellipseDistance(q.x - cx, q.y - cy, a, b), false);
        }
    }
}

// Stroke edge smoothing. An edge cell is a stroke pixel with an open
// neighbour (inside the image, not part of the stroke, not an ink except on
// Windows XP images in "View Blended/Edit All") on one side; along that side
// the edge cells form straight segments. Where a segment ends in a step of
// one pixel towards or away from the open side, an anti-aliased line is drawn
// from the middle of the segment to the middle of the one it steps to, and
// the open pixels it passes get their coverage. A segment that ends without a
// step (the ends of every horizontal or vertical edge) draws nothing, so
// straight edges stay as they are.
void PaintModifiers::smoothEdges() {
    const int32_t w = image_->width, h = image_->height;
    const bool masksOpen = xp() && mode_ == kXpViewBlendedEditAll;
    auto inImage = [&](int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < w && y < h; };
    auto touched = [&](int32_t x, int32_t y) {
        return inImage(x, y) && (map_.entries[size_t(y) * size_t(w) + size_t(x)].flags & kPendingTouched);
    };
    auto open = [&](int32_t x, int32_t y) {
        if (!inImage(x, y) || (map_.entries[size_t(y) * size_t(w) + size_t(x)].flags & kPendingTouched))
            return false;
        if (masksOpen) return true;
        PixelState s;
        return readPixel(*image_, x, y, s) && !s.mask;
    };
    // The stroke as collected; blending lists more entries as it goes.
    const std::vector<uint32_t> stroke = map_.listed;
    // Per side: the normal towards the open side, and the tangent.
    static constexpr int32_t kSides[4][4] = {{0, -1, 1, 0}, {1, 0, 0, 1}, {0, 1, 1, 0}, {-1, 0, 0, 1}};
    for (const auto& side : kSides) {
        const int32_t nx = side[0], ny = side[1], tx = side[2], ty = side[3];
        auto edge = [&](int32_t x, int32_t y) { return touched(x, y) && open(x + nx, y + ny); };
        auto segmentEnd = [&](CellPos s) {
            while (edge(s.x + tx, s.y + ty)) s = {s.x + tx, s.y + ty};
            return s;
        };
        auto middle = [&](CellPos s, CellPos e) {
            const int32_t half = ((e.x - s.x) * tx + (e.y - s.y) * ty) / 2;
            return CellPos{s.x + tx * half, s.y + ty * half};
        };
        for (uint32_t index : stroke) {
            if (!(map_.entries[index].flags & kPendingTouched)) continue;
            const CellPos s = map_.positionOf(index);
            if (!edge(s.x, s.y) || edge(s.x - tx, s.y - ty)) continue;  // not where a segment begins
            const CellPos e = segmentEnd(s);
            const CellPos beyond{e.x + tx, e.y + ty};
            CellPos next;
            if (edge(beyond.x + nx, beyond.y + ny)) {
                // The edge steps out (over a stroke pixel, or corner to
                // corner along a thin diagonal).
                next = {beyond.x + nx, beyond.y + ny};
            } else if (open(beyond.x, beyond.y) && edge(beyond.x - nx, beyond.y - ny)) {
                next = {beyond.x - nx, beyond.y - ny};  // the edge steps in
            } else {
                continue;
            }
            const CellPos from = middle(s, e), to = middle(next, segmentEnd(next));
            const CellPos openSide{nx, ny};
            antiAliasLine(from.x, from.y, to.x, to.y, &openSide);
        }
    }
}

// ---------------------------------------------------------------------------

bool renderGradientPreview(const ModifierSettings& settings, const InkState& inks, const ImageFormat& image,
                           int32_t side, std::vector<uint32_t>& out) {
    out.clear();
    if (side < 1 || side > 4096 || isIndexedFormat(image.colorFormat)) return false;
    const ModifierSettings m = sanitized(settings);
    const bool withAlpha = image.colorFormat == WindowsXP && inks.xpEditMode == kXpViewBlendedEditAll;
    auto value = [&](const Ink& ink) {
        uint32_t v = ink.pixelValue & 0xFFFFFFu;
        if (withAlpha) v |= uint32_t(ink.inkAlpha) << 24;
        return v;
    };
    Gradient g;
    g.prepare(0, side, 0, side, m.anchorsEnabled, m.anchorsColorB, value(inks.colorA), value(inks.colorB));
    try {
        out.resize(size_t(side) * size_t(side));
    } catch (const std::bad_alloc&) {
        out.clear();
        return false;
    }
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) out[size_t(y) * size_t(side) + size_t(x)] = g.colorAt(x, y);
    return true;
}

}  // namespace easelry
