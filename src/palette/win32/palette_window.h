#pragma once
// The palette window (class PXWPAlette): the current image's palette in
// its display order, the Color A / Color B picks, the Color Blend row, the
// opacity slider of Windows XP images and the palette menu. A tool window
// owned by the frame; palette/palette_window_model.h decides, this side
// paints and feeds it messages.
#include <windows.h>

#include "palette/palette_window_model.h"

namespace easelry {

LRESULT CALLBACK PXWPaletteWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Creates the palette window, hidden, at its remembered place brought on
// the screen (or beside the frame), laid out for the current image.
// Returns the existing window when there is one; null when it cannot be made.
HWND createPaletteWindow();
// Shows the window without activating it, unless "State" says it is hidden.
void showPaletteWindow();
// View > Color Palette (1064) and the window button (1073).
void togglePaletteWindow();
// After a format switch or a change of the Windows XP edit mode: size,
// parts and display order for the current colour format, then a repaint.
void layoutPaletteWindow();
// Entries of currentPalette changed colour: the display colours follow
// (each entry keeps its place) and the window is repainted.
void paletteEntriesChanged();
void destroyPaletteWindow();
// The Color Locator's blink: the palette cell of the located colour blinks
// in step with the canvas cells (each tick fills it with the blink colour).
void startPaletteFlash(PixelState located);
void paletteFlashTick(COLORREF color);
void endPaletteFlash();
// The rectangle that blinks now, empty when none (for tests).
PaletteRect paletteFlashCell();
// The layout the window was last given (for tests).
PaletteLayout paletteWindowLayout();

}  // namespace easelry
