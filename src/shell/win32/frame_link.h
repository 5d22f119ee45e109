#pragma once
// The narrow part of the frame and its canvas that the floating tool windows
// (the palette window, the colour editor) may use (shell/win32, below the
// frame; the frame's controls and canvas code define it).
#include <windows.h>

#include <string>
#include <vector>

#include "app/blink.h"

namespace easelry {

// Status bar part 0 to 2.
void setStatusText(int part, const std::string& text);
// The inks changed: the Color A and Color B wells are painted again at the
// next paint, and text being typed is drawn again in the new colours.
void invalidateWells();
// Canvas cells of image pixels painted again with their true colours.
void repaintCanvasCells(const std::vector<BlinkCell>& cells);
// The canvas cells blink with timer `timer` for `phases` ticks of `periodMs`
// (a running blink stops first); stopCanvasBlink ends a running one.
void startCanvasBlink(std::vector<BlinkCell> cells, int timer, int phases, UINT periodMs);
void stopCanvasBlink();
// A stroke drawn with the right button is in progress on the canvas.
bool rightButtonStrokeOnCanvas();

}  // namespace easelry
