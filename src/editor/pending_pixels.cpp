// The pending-pixel map the paint modifiers collect a stroke in (editor/, above the model).
#include "editor/pending_pixels.h"

#include <algorithm>
#include <new>

namespace easelry {

bool PendingPixels::reset(int32_t w, int32_t h) {
    touchedCount = 0;
    listed.clear();
    if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide) {
        width = height = 0;
        std::vector<PendingEntry>().swap(entries);
        return false;
    }
    const size_t n = size_t(w) * size_t(h);
    // A block that is already big enough is kept and only its first n entries are cleared. Entries
    // past n may hold old data, but entry() cannot reach them, because it checks against width and
    // height, and a later, larger reset clears what it takes in.
    if (entries.size() >= n) {
        std::fill(entries.begin(), entries.begin() + std::ptrdiff_t(n), PendingEntry{});
    } else {
        try {
            std::vector<PendingEntry> fresh(n);
            entries.swap(fresh);
        } catch (const std::bad_alloc&) {
            width = height = 0;
            std::vector<PendingEntry>().swap(entries);
            return false;
        }
    }
    width = w;
    height = h;
    return true;
}

void PendingPixels::clear() {
    // Walking the list is enough only because an entry whose flags are not 0 is always on it; a
    // flag set without claim or record would survive into the next stroke.
    for (uint32_t i : listed)
        if (i < entries.size()) entries[i] = PendingEntry{};
    listed.clear();
    touchedCount = 0;
}

PendingEntry* PendingPixels::entry(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
    const size_t i = size_t(y) * size_t(width) + size_t(x);
    return i < entries.size() ? &entries[i] : nullptr;
}

const PendingEntry* PendingPixels::entry(int32_t x, int32_t y) const {
    return const_cast<PendingPixels*>(this)->entry(x, y);
}

PendingEntry* PendingPixels::claim(int32_t x, int32_t y) {
    PendingEntry* e = entry(x, y);
    // The flags are still 0 on return. The caller must set one before the same pixel is claimed or
    // recorded again, or its index is listed twice.
    if (e && e->flags == 0) listed.push_back(uint32_t(y) * uint32_t(width) + uint32_t(x));
    return e;
}

bool PendingPixels::record(int32_t x, int32_t y, PixelState newState, PixelState oldState) {
    PendingEntry* e = entry(x, y);
    if (!e || (e->flags & kPendingTouched)) return false;
    // An entry that was claimed and flagged earlier is already listed, so it is not added again;
    // the assignment below then replaces those flags with kPendingTouched alone.
    if (e->flags == 0) listed.push_back(uint32_t(y) * uint32_t(width) + uint32_t(x));
    e->flags = kPendingTouched;
    e->newValue = newState.value;
    e->newMask = newState.mask ? 1 : 0;
    e->oldValue = oldState.value;
    e->oldMask = oldState.mask ? 1 : 0;
    ++touchedCount;
    return true;
}

}  // namespace easelry
