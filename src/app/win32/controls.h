#pragma once
// The frame's client area: toolbars, status bar, tool buttons, the image-format
// list and the floating tool windows.
#include <windows.h>

#include <vector>

#include "app/blink.h"

namespace easelry {

void createControls();
void layoutFrame(WPARAM sizeType, bool force);
void computeMinimumFrameSize();
void enforceMinimumFrameSize();
void rebuildSystemColours();
void measureInterfaceTexts();
void refreshPasteButton();
void showFormatLabel();
void subclassFormatList();
void refreshToolStatus();
void destroyControls();

// Floating windows: palette, preview, Paint Modifiers and text entry.
void createToolWindowsAtSavedPositions();
void createToolWindowsBesideFrame();
void createPaintModifiersWindow();
void showToolWindows();
void destroyToolWindows();

// Canvas cells of image pixels: filled with one colour (a blink), or
// repainted with their true colours.
void fillCanvasCells(const std::vector<BlinkCell>& cells, COLORREF color);
void repaintCanvasCells(const std::vector<BlinkCell>& cells);

// Paints the frame's work area.
void paintFrame(HWND frame, HDC dc, const RECT& dirty);

}  // namespace easelry
