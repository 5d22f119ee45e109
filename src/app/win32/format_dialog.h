#pragma once
// New Image Format (903) and the command that adds the chosen format.
#include <windows.h>

namespace easelry {

// Alt+I / Tools > New Image Format: the dialog, then the format is made
// (drawn from the current image when asked) and becomes current.
void newImageFormatCommand();

// New Resource (911): a new icon or cursor. Started with "#", Icon is
// disabled and Cancel hidden. True when a new workspace was made.
bool newResourceDialog(bool startedWithHash);

}  // namespace easelry
