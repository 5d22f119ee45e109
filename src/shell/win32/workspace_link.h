#pragma once
// What any window tells the workspace's views (shell/win32, below the
// frame): the current image's pixels or colours changed, and the messages a
// core operation handed back. The views follow through the workspace's
// change notification.
#include <windows.h>

#include "base/notice.h"

namespace easelry {

// After pixels of the current image changed: its display copy, the canvas,
// the format list and the preview follow, and the workspace is changed.
void refreshImage();
// After colours of the current palette changed (with `imageChanged` the
// image's colour table too): the views that show them follow.
void refreshPalette(bool imageChanged);

// Shows the messages a core operation handed back.
void showNotices(HWND owner, const Notices& notices);

}  // namespace easelry
