#pragma once
// The image-format dialogs: New Image Format (903), New Resource (911),
// Add Image Format (904) and Icon Properties (907 with its page 908).
#include <windows.h>

#include <vector>

#include "workspace/workspace.h"

namespace easelry {

// Alt+I / Tools > New Image Format: the dialog, then the format is made
// (drawn from the current image when asked) and becomes current.
void newImageFormatCommand();

// New Resource (911): a new icon or cursor. Started with "#", Icon is
// disabled and Cancel hidden. True when a new workspace was made.
bool newResourceDialog(bool startedWithHash);

// Add Image Format (904), from the Preferences' Image Formats page: true
// with the chosen size and colour format when it is not among `listed`
// (the page's list as it stands).
bool addImageFormatDialog(HWND owner, const std::vector<FormatKey>& listed, FormatKey& chosen);

// File > Icon Properties (1025): dialog 907 with its page 908.
void iconPropertiesCommand();

}  // namespace easelry
