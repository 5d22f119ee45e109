#pragma once
// The mouse over the edit canvas, on the Win32 side: hands the frame's mouse
// messages to the canvas state machine (editor/canvas_input.h) and carries
// out what it answers: capture and pointer confinement, cell repaints, the
// image refresh, the status texts, leave tracking, the selection's context
// menu, the tool's cursor, Set Hot Spot and the blinks of timers 4 and 6.
#include <windows.h>

#include "editor/canvas_input.h"

namespace easelry {

// The frame's messages (each returns what the window procedure returns, or
// false when DefWindowProc should see the message).
void canvasMouseButtonDown(HWND frame, int button, WPARAM wParam, LPARAM lParam);
void canvasMouseButtonUp(HWND frame, int button, WPARAM wParam, LPARAM lParam);
void canvasMouseMove(HWND frame, WPARAM wParam, LPARAM lParam);
// The pointer's readout and hover follow a change under it (a paste, a new selection).
void refreshCanvasPointer();
void canvasMouseLeave(HWND frame);
bool canvasSetCursor(HWND frame, WPARAM wParam, LPARAM lParam);
void canvasCaptureChanged(HWND frame, LPARAM lParam);
// Shift went down or up: a drag in progress follows at once.
void canvasShiftKey(HWND frame, WPARAM key, bool down);

// Set Hot Spot (command 1123): available for cursors.
void setHotSpotCommand();
bool setHotSpotAvailable();
// Leaves Set Hot Spot mode (a tool chosen, the workspace no longer a cursor).
void leaveHotSpotMode();
bool hotSpotModeOn();

// The interaction state, for tests.
CanvasInput& canvasInputState();
// Takes the hover feedback off and ends a stroke in progress (a tool change,
// an image switch).
void resetCanvasInput();

// The mouse hook that notices the pointer leaving the canvas where
// TrackMouseEvent is missing.
LRESULT CALLBACK TrackProc(int code, WPARAM wParam, LPARAM lParam);

}  // namespace easelry
