#pragma once
// The preview window (class PXWPreview): the current image at its real
// size as the desktop will show it, with its size in a strip at the top. A
// tool window owned by the frame; the core renders the picture
// (editor/preview_render.h), this side blits it.
#include <windows.h>

#include <cstdint>

#include "editor/preview_render.h"

namespace easelry {

LRESULT CALLBACK previewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Creates the preview, hidden, at its place in "State" brought on the
// screen, sized for the current image. Returns the existing window when
// there is one; null when it cannot be made.
HWND createPreviewWindow();
// Shows the preview without activating it, unless "State" says it is hidden.
void showPreviewWindow();
// View > Preview Window (1067) and the window button (1075): hides a shown
// preview and sets the hidden flag, or clears the flag and brings the
// preview forward (made when it does not exist yet), sized for the image.
void togglePreviewWindow();
// Sizes the preview for the current image and redraws it.
void layoutPreviewWindow();
// A stroke changed pixel (x, y): its preview pixel is set at once.
void updatePreviewPixel(int32_t x, int32_t y);
// The whole picture drawn again at once (after Undo, Redo, a flood).
void redrawPreview();
void destroyPreviewWindow();

// The client layout the preview uses now (for tests and the frame).
PreviewLayout currentPreviewLayout();

}  // namespace easelry
