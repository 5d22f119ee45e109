#pragma once
// The magnified canvas in the frame's work area: an off-screen picture of
// the current image, copied to the frame when it paints.
#include <windows.h>

#include <vector>

#include "app/blink.h"
#include "app/frame_layout.h"

namespace easelry {

void createCanvasView();
void destroyCanvasView();
void layoutCanvasView(const CanvasGeometry& geometry);
// The image or the view changed: the picture is rebuilt at the next paint.
void markCanvasDirty();
void paintCanvasView(HWND frame, HDC dc, const CanvasGeometry& geometry);
// Fills the cells of image pixels with one colour straight on the frame.
void fillCanvasViewCells(const std::vector<BlinkCell>& cells, COLORREF color);

}  // namespace easelry
