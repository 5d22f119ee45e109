#pragma once
// The tool-option flyouts of the Brush, Color Eraser and shape buttons: a
// band right of the tool strip that opens in eight steps when the button
// is pressed and offers the brush shapes, the eraser sizes or the other
// shape variants. The item under the pointer is highlighted; releasing the
// button over an item chooses it (press, drag, release), and a click on an
// item chooses it after a click on the button.
#include <windows.h>

namespace easelry {

// A press of tool button `command` (1079, 1081 or 1082) opens its flyout
// unless one is open already or the press is the program's own click.
void openFlyout(int command, HWND button);
// Timer 3 and private message 5 run the opening steps.
void flyoutTimer();
void flyoutStep();
bool flyoutOpen();
// The frame area the open flyout covers (nothing else paints there).
bool flyoutArea(RECT& area);
// Draws the open flyout again (the frame's paint).
void paintFlyout(HDC dc);
void closeFlyout();

// For tests: the opening steps done (8: the items are shown) and the
// highlighted item (-1: none).
int flyoutStepsDone();
int flyoutHotItem();

}  // namespace easelry
