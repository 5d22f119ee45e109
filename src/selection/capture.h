#pragma once
// Screen capture: the choice of dialog 909 (a square of a fixed size, or a
// rectangle the user drags) and the tracker that turns the pointer's moves,
// presses and releases, in screen coordinates, into the outlines the shell
// inverts on the screen and into the rectangle that is taken.
//
// Outlines are filled rectangles whose pixels the shell inverts; inverting
// the same rectangle again restores the screen. Each step says which
// rectangle to invert back first (the outline shown until now) and which to
// invert next (the new outline); the tracker knows at every moment whether
// an outline is on the screen, so the screen is always left as it was.
//
// Nothing here draws, reads the screen or touches the clipboard.
#include <cstdint>
#include <optional>

namespace easelry {

constexpr int kDialogScreenCapture = 909;
// The radio buttons of dialog 909, group "Capture Area".
constexpr int kCaptureButton16 = 830;
constexpr int kCaptureButton32 = 831;
constexpr int kCaptureButton48 = 832;
constexpr int kCaptureButtonCustom = 833;  // "Drag Custom Area"
constexpr int kCaptureButton64 = 834;
constexpr int kCaptureButton128 = 835;

constexpr int kStringCaptureTooSmall = 32;  // height, then width
constexpr int kStringCaptureDone = 33;      // height, then width
constexpr int32_t kCaptureMinSide = 10;     // smaller areas are refused

// What dialog 909 chose; kept while the program runs.
struct CaptureChoice {
    int32_t captureSize = 32;    // side of the fixed square: 16, 32, 48, 64 or 128
    bool captureCustom = false;  // drag a custom area instead
};

// The button checked when dialog 909 opens: "Drag Custom Area" when the
// custom area is chosen, else the size's button; a size that no button
// offers becomes 32.
int captureButtonOnOpen(CaptureChoice& choice);
// The user chose `button`: the choice changes at once (and stays, whatever
// ends the dialog). False, with nothing changed, for any other control.
bool chooseCaptureButton(CaptureChoice& choice, int button);

struct CapturePoint {
    int32_t x = 0, y = 0;
    bool operator==(const CapturePoint&) const = default;
};

// An area of the screen; both corners' pixels belong to it.
struct CaptureRect {
    int32_t left = 0, top = 0;
    int32_t width = -1, height = 0;  // width -1: nothing
    bool operator==(const CaptureRect&) const = default;
};

enum class CaptureEnd {
    None,      // still tracking
    Captured,  // take `captured` from the screen
    TooSmall,  // refused: `captured` is smaller than 10 x 10
    Closed,    // closed with nothing taken and nothing to say
};

// What one input does to the screen and whether the capture ends.
struct CaptureStep {
    std::optional<CaptureRect> invertBack;  // the outline shown until now
    std::optional<CaptureRect> invert;      // the new outline
    CaptureEnd end = CaptureEnd::None;
};

struct CaptureTracker {
    bool custom = false;
    int32_t size = 32;
    bool seenPointer = false;  // a move has given the last point
    CapturePoint last, press;
    bool buttonDown = false;
    std::optional<CaptureRect> outline;  // the outline on the screen now
    CaptureEnd end = CaptureEnd::None;
    CaptureRect captured;  // width -1 until something is taken or refused
};

CaptureTracker startCapture(const CaptureChoice& choice);

// The rectangle spanning two points, both included.
CaptureRect spanning(CapturePoint a, CapturePoint b);

// Inputs; once the capture has ended they do nothing.
CaptureStep capturePointerMoved(CaptureTracker& t, CapturePoint at);
CaptureStep captureLeftDown(CaptureTracker& t, CapturePoint at);
CaptureStep captureLeftUp(CaptureTracker& t);
// The right button or Escape.
CaptureStep captureCancelled(CaptureTracker& t);

}  // namespace easelry
