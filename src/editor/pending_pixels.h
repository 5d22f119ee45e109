#pragma once
// The pending-pixel map: a stroke collected pixel by pixel before it is
// written into the image, so that effects which need the whole stroke
// (gradients, dodge and burn, edge anti-aliasing) can work on it first.
// One entry per image pixel, row-major (index y x width + x). The paint
// modifiers fill and commit it; pixel reads can look through it
// (PixelTarget::pendingReadThrough).
#include <cstdint>
#include <vector>

#include "editor/pixel_access.h"

namespace easelry {

constexpr uint32_t kPendingTouched = 0x1;   // the stroke reached this pixel
constexpr uint32_t kPendingBlended = 0x2;   // blended by edge anti-aliasing
constexpr uint32_t kPendingSmoothed = 0x4;  // its edge was already smoothed

struct PendingEntry {
    uint32_t flags = 0;
    uint32_t newValue = 0;
    uint32_t oldValue = 0;
    uint32_t newMask = 0;
    uint32_t oldMask = 0;
    bool operator==(const PendingEntry&) const = default;
};

struct PendingPixels {
    int32_t width = 0;   // the image the map was last reset for
    int32_t height = 0;
    std::vector<PendingEntry> entries;  // capacity may exceed width x height
    uint32_t touchedCount = 0;
    // The index of every entry whose flags are not 0, in the order the
    // entries were first reached: whatever works on the stroke walks this
    // list, never the whole map, so a long stroke costs what it touched.
    // Entries change only through record and claim, which keep it.
    std::vector<uint32_t> listed;

    // Makes the map hold width x height cleared entries, reusing the block
    // when it is large enough. False when memory runs out (the map is then
    // empty) or a side is outside 1..kMaxImageSide.
    bool reset(int32_t w, int32_t h);
    // Clears the listed entries (the rest are clear already) and the count.
    void clear();

    // The entry of (x, y); null outside the map.
    PendingEntry* entry(int32_t x, int32_t y);
    const PendingEntry* entry(int32_t x, int32_t y) const;
    // The position of a listed index.
    CellPos positionOf(uint32_t index) const {
        return {int32_t(index % uint32_t(width)), int32_t(index / uint32_t(width))};
    }

    // Puts one pixel into the map. A pixel already touched keeps its first
    // values, so a stroke affects each pixel at most once. Returns whether
    // the pixel was newly touched.
    bool record(int32_t x, int32_t y, PixelState newState, PixelState oldState);
    // The entry of (x, y), listed so that its flags may be set; null outside
    // the map.
    PendingEntry* claim(int32_t x, int32_t y);
    // Whether any entry is touched or blended.
    bool holdsAny() const { return !listed.empty(); }
};

}  // namespace easelry
