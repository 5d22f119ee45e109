#pragma once
// The tool-option flyouts of the Brush, Color Eraser and shape buttons: a
// band right of the tool strip that opens in eight steps and offers the
// brush shapes, the eraser sizes or the other shape variants.
#include <windows.h>

namespace easelry {

// A press of tool button `command` (1079, 1081 or 1082) opens its flyout
// unless one is open already.
void openFlyout(int command, HWND button);
// Timer 3 and private message 5 run the opening steps.
void flyoutTimer();
void flyoutStep();
bool flyoutOpen();
void closeFlyout();

}  // namespace easelry
