#pragma once
// The live selection on the frame: the marching frame over the canvas, the
// floating pixels shown in the canvas and the preview, the Selection Frame
// tool's mouse, the selection and transform commands, and Cut, Copy, Paste
// and Paste Special through the system clipboard (app/win32, the frame).
#include <windows.h>

#include <cstdint>

#include "editor/pixel_access.h"
#include "selection/floating.h"

namespace easelry {

// A selection frame exists.
bool selectionExists();
// The selection has changed pixels that are not committed yet (a drag or a
// paste): Undo is offered, since it commits them first.
bool selectionPendingEdit();

// The shown state of image pixel (x, y) when a floating pixel is visible
// there; false when the image's own pixel shows.
bool floatingShownAt(int32_t x, int32_t y, PixelState& out);
// The pixels floating pixels may cover, [left, right) x [top, bottom);
// false when nothing floats.
bool floatingArea(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);

// Draws the frame over the canvas on `dc` (after the canvas was copied
// there), as it is now. The canvas was laid out again: the frame drawn
// before is gone with the old picture.
void drawSelectionFrame(HDC dc);
void selectionLayoutChanged();
// Timer 5: the frame marches on.
void selectionFrameTick();

// The Selection Frame tool's mouse: a press, a move with the button down
// (Shift snaps a new frame to a square) and the release, at a pixel.
void selectionMousePress(int32_t x, int32_t y);
void selectionMouseDrag(int32_t x, int32_t y, bool shift);
void selectionMouseRelease(int32_t x, int32_t y);
// A move with no button down over pixel (x, y) (or off the image).
void selectionMouseHover(int32_t x, int32_t y);

// Ends the selection: with commit, lifted pixels are written into the image.
void endSelection(bool commit);

// Color B or its transparency changed: floating pixels are shown again.
void selectionColorBChanged();

// The Text tool's block floats in place of the previous one (an empty block
// leaves no selection); it commits as one "Text" unit.
void floatText(FloatingBlock block);
// The top-left pixel of the floating text; false when no text floats.
bool floatingTextOrigin(CellPos& at);

// Commands 1043-1048, 1054, 1091-1097. False when not one of them.
bool selectionCommand(int command);

}  // namespace easelry
