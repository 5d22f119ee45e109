// Screen capture: the choice of dialog 909 and the tracker of the capture window (selection/, portable).
#include "selection/capture.h"

#include <algorithm>
#include <cstdlib>

namespace easelry {

namespace {

struct SizeButton {
    int32_t size;
    int button;
};

constexpr SizeButton kSizeButtons[] = {
    {16, kCaptureButton16}, {32, kCaptureButton32}, {48, kCaptureButton48},
    {64, kCaptureButton64}, {128, kCaptureButton128},
};

CaptureRect square(CapturePoint topLeft, int32_t side) { return CaptureRect{topLeft.x, topLeft.y, side, side}; }

// The outline that follows the pointer now.
CaptureRect outlineAt(const CaptureTracker& t, CapturePoint at) {
    // A fixed square hangs from the pointer by its top-left corner: size 32 at (100, 50) covers x
    // 100 to 131 and y 50 to 81.
    return t.custom ? spanning(t.press, at) : square(at, t.size);
}

// Ends the capture: the outline goes.
CaptureStep finish(CaptureTracker& t, CaptureEnd end) {
    CaptureStep step;
    // Copied before the reset below, since the caller needs the old rectangle to invert it back.
    step.invertBack = t.outline;
    step.end = end;
    t.outline.reset();
    t.buttonDown = false;
    t.end = end;
    return step;
}

}  // namespace

int captureButtonOnOpen(CaptureChoice& choice) {
    if (choice.captureCustom) return kCaptureButtonCustom;
    for (const SizeButton& b : kSizeButtons)
        if (b.size == choice.captureSize) return b.button;
    // Written back into the choice, so that a later startCapture uses the size of the button shown
    // as checked.
    choice.captureSize = 32;
    return kCaptureButton32;
}

bool chooseCaptureButton(CaptureChoice& choice, int button) {
    if (button == kCaptureButtonCustom) {
        // captureSize keeps its value, but captureButtonOnOpen ignores it while the custom flag is
        // set.
        choice.captureCustom = true;
        return true;
    }
    for (const SizeButton& b : kSizeButtons)
        if (b.button == button) {
            choice.captureSize = b.size;
            choice.captureCustom = false;
            return true;
        }
    return false;
}

CaptureTracker startCapture(const CaptureChoice& choice) {
    CaptureTracker t;
    t.custom = choice.captureCustom;
    t.size = choice.captureSize;
    return t;
}

CaptureRect spanning(CapturePoint a, CapturePoint b) {
    // The + 1 counts both end pixels: x 5 and x 2 give left 2 and width 4, and equal points give a
    // 1 x 1 area.
    return CaptureRect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x) + 1, std::abs(a.y - b.y) + 1};
}

CaptureStep capturePointerMoved(CaptureTracker& t, CapturePoint at) {
    CaptureStep step;
    if (t.end != CaptureEnd::None) return step;
    if (!t.seenPointer) {
        // The first move only says where the pointer is.
        t.seenPointer = true;
        t.last = at;
        return step;
    }
    if (at == t.last) return step;
    // Recorded even when no button is down in custom mode, so a repeated position is still
    // recognised.
    t.last = at;
    if (t.custom && !t.buttonDown) return step;
    step.invertBack = t.outline;
    step.invert = outlineAt(t, at);
    t.outline = step.invert;
    return step;
}

CaptureStep captureLeftDown(CaptureTracker& t, CapturePoint at) {
    if (t.end == CaptureEnd::None) {
        t.press = at;
        t.buttonDown = true;
    }
    return CaptureStep{};
}

CaptureStep captureLeftUp(CaptureTracker& t) {
    if (t.end != CaptureEnd::None) return CaptureStep{};
    // There is no outline when a custom press is released without a move to a new point, or when a
    // fixed square was never shown.
    if (!t.outline) return finish(t, CaptureEnd::Closed);
    const CaptureRect area = t.custom ? spanning(t.press, t.last) : square(t.last, t.size);
    // Dragging from x 0 to 9 gives width 10, which passes; 0 to 8 gives 9, which is refused.
    const bool bigEnough = area.width >= kCaptureMinSide && area.height >= kCaptureMinSide;
    CaptureStep step = finish(t, bigEnough ? CaptureEnd::Captured : CaptureEnd::TooSmall);
    t.captured = area;
    return step;
}

CaptureStep captureCancelled(CaptureTracker& t) {
    if (t.end != CaptureEnd::None) return CaptureStep{};
    return finish(t, CaptureEnd::Closed);
}

}  // namespace easelry
