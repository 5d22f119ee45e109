#pragma once
// The selection's dialogs: Rotate Image Area (913) and the Paste Control
// Panel (906) (selection/win32).
#include <windows.h>

#include <cstdint>

namespace easelry {

// Rotate Image Area. `angleChoice` (0 90, 1 180, 2 270 degrees) and
// `rotateRight` start as given (the previous use) and hold the choice after
// OK. False for Cancel.
bool rotateDialog(HWND owner, int32_t& angleChoice, bool& rotateRight);

// The Paste Control Panel.
struct PasteChoice {
    bool clipboardAvailable = false;  // "From Clipboard" may be chosen
    bool selectionExists = false;     // "Into Current Selection" may be chosen
    bool fromClipboard = true;        // after OK: the source
    bool intoSelection = false;       // after OK: the target
};
// False for Cancel.
bool pasteSpecialDialog(HWND owner, PasteChoice& choice);

}  // namespace easelry
