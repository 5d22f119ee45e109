// The blink of canvas cells that the Color Locator, the ink wells and Set Hot Spot start (app/, portable).
#include "app/blink.h"

#include <utility>

namespace easelry {

void startBlink(Blink& blink, std::vector<BlinkCell> cells, int timer, int ticks) {
    blink.cells = std::move(cells);
    blink.timer = timer;
    blink.counter = ticks;
    blink.color = 0;
}

BlinkTick blinkTick(Blink& blink, uint32_t highlight, uint32_t highlightText) {
    BlinkTick tick;
    if (!blink.running() || --blink.counter <= 0) {
        tick.finished = true;
        blink.timer = 0;
        blink.counter = 0;
        return tick;
    }
    blink.color = blink.color == highlight ? highlightText : highlight;
    tick.color = blink.color;
    return tick;
}

std::vector<BlinkCell> stopBlink(Blink& blink) {
    std::vector<BlinkCell> cells = std::move(blink.cells);
    blink = Blink{};
    return cells;
}

}  // namespace easelry
