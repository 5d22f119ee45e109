#pragma once
// The frame's blink: canvas cells that flash between the highlight colours
// for a few timer ticks (the colour locator's matches with timer 4, the hot
// spot with timer 6), then show their true colours again.
#include <cstdint>
#include <vector>

namespace easelry {

struct BlinkCell {
    int32_t x = 0, y = 0;
    bool operator==(const BlinkCell&) const = default;
};

struct Blink {
    std::vector<BlinkCell> cells;
    int timer = 0;     // 4 or 6 while running, 0 when stopped
    int counter = 0;
    uint32_t color = 0;
    bool running() const { return timer != 0; }
};

constexpr int kLocatorBlinkTimer = 4, kLocatorBlinkPeriodMs = 500, kLocatorBlinkTicks = 6;
constexpr int kHotSpotBlinkTimer = 6, kHotSpotBlinkPeriodMs = 350, kHotSpotBlinkTicks = 5;

void startBlink(Blink& blink, std::vector<BlinkCell> cells, int timer, int ticks);

struct BlinkTick {
    bool finished = false;  // stop the timer and repaint the cells with their true colours
    uint32_t color = 0;     // otherwise: fill the cells with this colour
};

// One tick: the counter goes down; at 0 the blink ends and its cells are
// released; otherwise the colour alternates between the highlight colour and
// the highlight-text colour.
BlinkTick blinkTick(Blink& blink, uint32_t highlight, uint32_t highlightText);

// Stops a running blink; returns the cells to repaint with their true colours.
std::vector<BlinkCell> stopBlink(Blink& blink);

}  // namespace easelry
