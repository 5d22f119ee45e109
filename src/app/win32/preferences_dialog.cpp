#include "app/win32/preferences_dialog.h"

namespace easelry {

bool showPreferences(HWND, int) { return false; }
void chooseBackgroundColorCommand(HWND) {}

}  // namespace easelry
