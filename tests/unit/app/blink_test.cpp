// Tests of the canvas blink (src/app/blink.h).
#include "app/blink.h"

#include <gtest/gtest.h>

namespace easelry {
namespace {

// Runs a blink by calling blinkTick directly, with no real timer, and checks the colours it hands
// out, the tick that ends it and the cells stopBlink gives back. A finished blink keeps its cells
// until stopBlink collects them.
TEST(Blink, AlternatesThenEndsAfterItsTicks) {
    constexpr uint32_t hi = 0x123456, text = 0xFFFFFF;
    Blink b;
    startBlink(b, {{1, 2}, {3, 4}}, kLocatorBlinkTimer, kLocatorBlinkTicks);
    std::vector<uint32_t> colors;
    int ticks = 0;
    for (;;) {
        ++ticks;
        BlinkTick t = blinkTick(b, hi, text);
        if (t.finished) break;
        colors.push_back(t.color);
    }
    // Six ticks: five fills alternating from the highlight colour, then the end.
    EXPECT_EQ(ticks, 6);
    EXPECT_EQ(colors, (std::vector<uint32_t>{hi, text, hi, text, hi}));
    EXPECT_FALSE(b.running());
    EXPECT_EQ(stopBlink(b).size(), 2u) << "the cells are repainted with their true colours";
}

TEST(Blink, HotSpotBlinksFiveTicksAndStopHandsTheCellsBack) {
    Blink b;
    startBlink(b, {{7, 8}}, kHotSpotBlinkTimer, kHotSpotBlinkTicks);
    int fills = 0;
    while (!blinkTick(b, 1, 2).finished) ++fills;
    // The fifth tick reports the end and fills nothing, which leaves four.
    EXPECT_EQ(fills, 4);
    startBlink(b, {{7, 8}}, kHotSpotBlinkTimer, kHotSpotBlinkTicks);
    // Stopped before its first tick, the blink still returns its cells.
    EXPECT_EQ(stopBlink(b), (std::vector<BlinkCell>{{7, 8}}));
    EXPECT_FALSE(b.running());
    EXPECT_TRUE(blinkTick(b, 1, 2).finished) << "a stopped blink never fills again";
}

}  // namespace
}  // namespace easelry
