#pragma once
// The frame's client area: toolbars, status bar, tool buttons, the image-format
// list and the floating tool windows.
#include <windows.h>

#include <string>
#include <vector>

#include "app/blink.h"
#include "app/frame_layout.h"
#include "app/view_state.h"
#include "shell/win32/frame_link.h"

namespace easelry {

void createControls();
void layoutFrame(WPARAM sizeType, bool force);
void computeMinimumFrameSize();
// View > Tool Bar (1065) and Status Bar (1066): shown or hidden, remembered
// in "State", and the frame laid out again.
void toggleToolBar();
void toggleStatusBar();
void enforceMinimumFrameSize();
void rebuildSystemColours();
void measureInterfaceTexts();
void refreshPasteButton();
void showFormatLabel();
// The texture-grid toolbar button's checked look.
void setTextureButtonChecked(bool on);
void subclassFormatList();
// The record the image-format list's context menu was opened on (-1: none).
int formatMenuTarget();
void refreshToolStatus();
void destroyControls();

// Floating windows: palette, preview, Paint Modifiers and text entry.
// A first run puts the palette, preview and text windows beside the frame
// (their places kept in "State"); a later run uses the saved places.
void placeToolWindowsBesideFrame();
// Creates the palette, preview and Paint Modifiers windows at their places,
// lays them out for the current image and shows those not hidden. Start-up
// leaves this until the frame has painted (kMsgShowToolWindows).
void showToolWindowsAfterFirstPaint();
// The floating windows' captions drawn active while the program is active.
void matchFloatingCaptions();
void destroyToolWindows();

// Canvas cells of image pixels filled with one colour (a blink); their
// repaint with the true colours is in shell/win32/frame_link.h.
void fillCanvasCells(const std::vector<BlinkCell>& cells, COLORREF color);

// The toolbar buttons that follow the workspace (and the New Image Format
// button), as app/view_state.h decides them.
void showToolbarStates(const ToolbarStates& states);
bool controlsCreated();
// The image-format list from the workspace's selector, keeping its scroll
// position; the chosen item alone; the current item's thumbnail drawn again.
void rebuildFormatList();
void selectFormatListItem(int position);
void repaintCurrentFormatItem();
// Parts of the frame painted again at the next paint, without erasing.
void invalidateCanvas();

// The record of the list's selected item, or -1.
int formatListSelection();
int toolbarHeight();
int statusBarHeight();
const CanvasGeometry& currentCanvasGeometry();


void menuHelp(UINT item, UINT flags, HMENU menu);
std::string tooltipText(int command);
bool onDrawItem(const DRAWITEMSTRUCT& item);
bool onNotify(NMHDR* header, LRESULT& result);

// Paints the frame's work area.
void paintFrame(HWND frame, HDC dc, const RECT& dirty);

}  // namespace easelry
