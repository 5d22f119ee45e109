#include "palette/win32/color_editor_dialog.h"

namespace easelry {

void openColorEditorDialog(InkWhich) {}
HWND colorEditorWindow() { return nullptr; }

}  // namespace easelry
