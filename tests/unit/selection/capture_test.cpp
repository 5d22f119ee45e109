// Screen capture: the choice of dialog 909 as the buttons change it, and the
// tracker driven through scripts of pointer input, with the outlines it
// asks for applied to a model screen so that what it inverts is checked
// pixel by pixel, step by step, and left as it was at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selection/capture.h"

namespace easelry {
namespace {

// ---------------------------------------------------------------------------
// Dialog 909
// ---------------------------------------------------------------------------

TEST(CaptureChoice, TheButtonCheckedOnOpening) {
    struct Case {
        const char* name;
        CaptureChoice before;
        int button;
        int32_t sizeAfter;
    };
    const Case cases[] = {
        {"the default", {}, kCaptureButton32, 32},
        {"16", {16, false}, kCaptureButton16, 16},
        {"48", {48, false}, kCaptureButton48, 48},
        {"64", {64, false}, kCaptureButton64, 64},
        {"128", {128, false}, kCaptureButton128, 128},
        {"a size no button offers", {20, false}, kCaptureButton32, 32},
        {"zero", {0, false}, kCaptureButton32, 32},
        {"custom wins over the size", {64, true}, kCaptureButtonCustom, 64},
    };
    for (const Case& c : cases) {
        CaptureChoice choice = c.before;
        EXPECT_EQ(captureButtonOnOpen(choice), c.button) << c.name;
        EXPECT_EQ(choice.captureSize, c.sizeAfter) << c.name;
        EXPECT_EQ(choice.captureCustom, c.before.captureCustom) << c.name;
    }
}

// Each click changes the choice at once; Cancel changes nothing back, so
// the next opening shows the last click. Controls that are not capture
// buttons leave the choice alone.
TEST(CaptureChoice, ClicksTakeEffectAtOnceAndOutliveCancel) {
    CaptureChoice choice;
    ASSERT_TRUE(chooseCaptureButton(choice, kCaptureButton128));
    EXPECT_EQ(choice.captureSize, 128);
    // The dialog is cancelled here: nothing runs, and the next opening...
    EXPECT_EQ(captureButtonOnOpen(choice), kCaptureButton128);

    ASSERT_TRUE(chooseCaptureButton(choice, kCaptureButtonCustom));
    EXPECT_TRUE(choice.captureCustom);
    EXPECT_EQ(choice.captureSize, 128) << "the custom area keeps the size for later";
    EXPECT_EQ(captureButtonOnOpen(choice), kCaptureButtonCustom);

    for (int other : {1, 2, 829, 836, 0}) {
        const CaptureChoice before = choice;
        EXPECT_FALSE(chooseCaptureButton(choice, other)) << other;
        EXPECT_EQ(choice.captureSize, before.captureSize) << other;
        EXPECT_EQ(choice.captureCustom, before.captureCustom) << other;
    }

    const struct {
        int button;
        int32_t size;
    } sizes[] = {{kCaptureButton16, 16}, {kCaptureButton32, 32}, {kCaptureButton48, 48},
                 {kCaptureButton64, 64}, {kCaptureButton128, 128}};
    for (const auto& s : sizes) {
        choice.captureCustom = true;
        ASSERT_TRUE(chooseCaptureButton(choice, s.button)) << s.size;
        EXPECT_EQ(choice.captureSize, s.size);
        EXPECT_FALSE(choice.captureCustom) << "a size clears the custom area";
        EXPECT_EQ(captureButtonOnOpen(choice), s.button);
    }
}

// ---------------------------------------------------------------------------
// The tracker
// ---------------------------------------------------------------------------

// A screen of inverted-or-not pixels: the outlines the tracker asks for,
// applied as the shell applies them.
class ModelScreen {
public:
    static constexpr int32_t kSide = 400;
    ModelScreen() : inverted_(size_t(kSide) * kSide, 0) {}

    void invert(const CaptureRect& r) {
        for (int32_t y = r.top; y < r.top + r.height; ++y)
            for (int32_t x = r.left; x < r.left + r.width; ++x)
                if (x >= 0 && y >= 0 && x < kSide && y < kSide) inverted_[size_t(y) * kSide + size_t(x)] ^= 1;
    }
    void apply(const CaptureStep& s) {
        if (s.invertBack) invert(*s.invertBack);
        if (s.invert) invert(*s.invert);
    }
    // Exactly the pixels of `r` are inverted (none when `r` is empty).
    ::testing::AssertionResult showsOnly(const std::optional<CaptureRect>& r) const {
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                const bool inside = r && x >= r->left && x < r->left + r->width && y >= r->top &&
                                    y < r->top + r->height;
                if (bool(inverted_[size_t(y) * kSide + size_t(x)]) != inside)
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") is " << (inside ? "not " : "") << "inverted";
            }
        return ::testing::AssertionSuccess();
    }

private:
    std::vector<uint8_t> inverted_;
};

enum Input { Move, Down, Up, Cancel };
struct Event {
    Input input;
    int32_t x = 0, y = 0;
};

// Runs the events (the last one ends the capture); after each one the model
// screen must show exactly the tracker's outline, and at the end nothing.
struct CaptureRun {
    CaptureTracker tracker;
    ModelScreen screen;
    std::vector<std::optional<CaptureRect>> shown;  // the outline after each event
    std::vector<CaptureEnd> ends;                  // what each event said

    CaptureRun(CaptureChoice choice, const std::vector<Event>& events) : tracker(startCapture(choice)) {
        for (const Event& e : events) {
            CaptureStep step;
            switch (e.input) {
                case Move: step = capturePointerMoved(tracker, {e.x, e.y}); break;
                case Down: step = captureLeftDown(tracker, {e.x, e.y}); break;
                case Up: step = captureLeftUp(tracker); break;
                case Cancel: step = captureCancelled(tracker); break;
            }
            screen.apply(step);
            EXPECT_TRUE(screen.showsOnly(tracker.outline)) << "after event " << shown.size();
            shown.push_back(tracker.outline);
            ends.push_back(step.end);
        }
        EXPECT_TRUE(screen.showsOnly(std::nullopt)) << "the screen is left as it was";
    }
};

constexpr CaptureChoice kCustom{32, true};
constexpr CaptureChoice kFixed32{32, false};
constexpr CaptureChoice kFixed16{16, false};

// How each script ends: the outcome and the rectangle taken or refused.
TEST(CaptureTracker, ScriptsEndInTheRightOutcome) {
    struct Case {
        const char* name;
        CaptureChoice choice;
        std::vector<Event> events;
        CaptureEnd end;
        CaptureRect captured;
    };
    const Case cases[] = {
        {"custom drag of 10 x 10, both corners included", kCustom,
         {{Move, 100, 100}, {Down, 100, 100}, {Move, 105, 104}, {Move, 109, 109}, {Up}},
         CaptureEnd::Captured, {100, 100, 10, 10}},
        {"custom drag up and to the left", kCustom,
         {{Move, 109, 109}, {Down, 109, 109}, {Move, 100, 100}, {Up}},
         CaptureEnd::Captured, {100, 100, 10, 10}},
        {"custom drag 21 tall and 9 wide is refused", kCustom,
         {{Move, 100, 100}, {Down, 100, 100}, {Move, 108, 120}, {Up}},
         CaptureEnd::TooSmall, {100, 100, 9, 21}},
        {"custom drag 10 wide and 9 tall is refused", kCustom,
         {{Move, 100, 100}, {Down, 100, 100}, {Move, 109, 108}, {Up}},
         CaptureEnd::TooSmall, {100, 100, 10, 9}},
        {"a click without moving closes", kCustom,
         {{Move, 50, 60}, {Down, 50, 60}, {Up}}, CaptureEnd::Closed, {}},
        {"a click before any move closes, fixed", kFixed32,
         {{Down, 50, 60}, {Up}}, CaptureEnd::Closed, {}},
        {"the first move alone shows nothing, so a click closes", kFixed32,
         {{Move, 50, 60}, {Down, 50, 60}, {Up}}, CaptureEnd::Closed, {}},
        {"custom: moves without the button show nothing", kCustom,
         {{Move, 10, 10}, {Move, 40, 40}, {Move, 80, 90}, {Down, 80, 90}, {Up}}, CaptureEnd::Closed, {}},
        {"fixed: the square at the last point", kFixed32,
         {{Move, 10, 10}, {Move, 20, 30}, {Down, 20, 30}, {Up}}, CaptureEnd::Captured, {20, 30, 32, 32}},
        {"fixed 16: a release alone takes the square", kFixed16,
         {{Move, 10, 10}, {Move, 200, 150}, {Up}}, CaptureEnd::Captured, {200, 150, 16, 16}},
        {"the right button cancels a drag", kCustom,
         {{Move, 100, 100}, {Down, 100, 100}, {Move, 150, 150}, {Cancel}}, CaptureEnd::Closed, {}},
        {"Escape cancels a fixed square", kFixed32,
         {{Move, 10, 10}, {Move, 20, 20}, {Cancel}}, CaptureEnd::Closed, {}},
        {"nothing counts after the end", kFixed32,
         {{Move, 10, 10}, {Move, 20, 20}, {Up}, {Move, 90, 90}, {Down, 90, 90}, {Move, 95, 95}, {Up}, {Cancel}},
         CaptureEnd::Captured, {20, 20, 32, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureRun run(c.choice, c.events);
        EXPECT_EQ(run.tracker.end, c.end);
        EXPECT_EQ(run.tracker.captured, c.captured);
        // Only one event ends the capture, and only the one that ended it says so.
        int ending = 0;
        for (CaptureEnd e : run.ends) ending += e != CaptureEnd::None;
        EXPECT_EQ(ending, c.end == CaptureEnd::None ? 0 : 1);
    }
}

// The fixed square follows the pointer with its top-left corner on it; a
// move to the same point changes nothing on the screen.
TEST(CaptureTracker, TheFixedSquareFollowsThePointer) {
    CaptureRun run(kFixed32, {{Move, 5, 5}, {Move, 40, 50}, {Move, 40, 50}, {Move, 41, 50}, {Move, 300, 2}, {Cancel}});
    const std::vector<std::optional<CaptureRect>> want = {
        std::nullopt, CaptureRect{40, 50, 32, 32}, CaptureRect{40, 50, 32, 32}, CaptureRect{41, 50, 32, 32},
        CaptureRect{300, 2, 32, 32}, std::nullopt};
    EXPECT_EQ(run.shown, want);

    CaptureTracker t = startCapture(kFixed32);
    capturePointerMoved(t, {5, 5});
    capturePointerMoved(t, {40, 50});
    const CaptureStep same = capturePointerMoved(t, {40, 50});
    EXPECT_FALSE(same.invertBack || same.invert) << "no flicker when the pointer stays";
}

// The custom rectangle runs from the press point to the pointer while the
// button is down, and grows and shrinks with it.
TEST(CaptureTracker, TheCustomRectangleSpansThePressAndThePointer) {
    CaptureRun run(kCustom, {{Move, 100, 100}, {Move, 120, 90}, {Down, 120, 90}, {Move, 130, 95}, {Move, 110, 80},
                      {Move, 120, 90}, {Up}});
    const std::vector<std::optional<CaptureRect>> want = {
        std::nullopt, std::nullopt, std::nullopt, CaptureRect{120, 90, 11, 6}, CaptureRect{110, 80, 11, 11},
        CaptureRect{120, 90, 1, 1}, std::nullopt};
    EXPECT_EQ(run.shown, want);
    EXPECT_EQ(run.tracker.end, CaptureEnd::TooSmall);
    EXPECT_EQ(run.tracker.captured, (CaptureRect{120, 90, 1, 1}));
}

TEST(CaptureTracker, StartsWithNothingShownOrTaken) {
    const CaptureTracker t = startCapture({64, false});
    EXPECT_FALSE(t.custom);
    EXPECT_EQ(t.size, 64);
    EXPECT_FALSE(t.outline);
    EXPECT_EQ(t.captured.width, -1);
    EXPECT_EQ(t.end, CaptureEnd::None);
    EXPECT_TRUE(startCapture(kCustom).custom);
}

}  // namespace
}  // namespace easelry
