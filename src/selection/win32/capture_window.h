#pragma once
// Screen Capture (selection/win32): dialog 909, then the capture window, an
// invisible pop-up of class "PXWCapture" over the whole screen that takes
// the mouse while the frame is minimised, inverts the outline on the screen
// and puts the area taken on the clipboard as a bitmap.
#include <windows.h>

#include "selection/capture.h"

namespace easelry {

// Command 1122. Runs the dialog and, on OK, opens the capture window and
// returns; the capture goes on in the message loop. `clipboardChanged` runs
// once the clipboard holds the captured bitmap (the frame brings its Paste
// button up to date there). Nothing happens while a capture is running.
void screenCaptureCommand(void (*clipboardChanged)());

// The window procedure of class "PXWCapture".
LRESULT CALLBACK captureWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The capture window and its tracker while a capture runs, else null.
HWND captureWindow();
const CaptureTracker* runningCapture();

}  // namespace easelry
