#pragma once
// The colour editor: dialog 905, editing one palette entry at a time
// (palette/color_editor.h holds its model).
#include <windows.h>

#include "palette/palette_ops.h"

namespace easelry {

// Opens the editor on the palette entry of Color A (`which` A, a left
// double click in the palette window) or Color B. Returns when it closes.
void openColorEditorDialog(InkWhich which);
// The editor window while it is open, else null.
HWND colorEditorWindow();

}  // namespace easelry
