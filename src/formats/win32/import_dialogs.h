#pragma once
// The questions of the import (formats/win32): a file that cannot be
// imported (931), a format that is not in the list (932), a format that
// would be replaced (933), and a Photoshop alpha channel of unknown meaning
// (934).
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "formats/import.h"
#include "workspace/convert.h"

namespace easelry {

// What the format dialogs show of the file.
struct ImportFileFacts {
    std::string path;
    int32_t width = 0, height = 0;
    std::string colorName;  // the colour format by its name
};

// 931: the path and why it cannot be imported. Skip or Cancel.
ImportAnswer importProblemDialog(HWND owner, const std::string& path, const std::string& reason);
// 932: "Add Format" runs `addFormat`; when that fails (the list is full)
// the dialog beeps and stays. AddFormat, Skip or Cancel.
ImportAnswer importNotInListDialog(HWND owner, const ImportFileFacts& file, const std::function<bool()>& addFormat);
// 933: `firstLine` says whether the format has pending updates; with
// those, "Always replace ..." is disabled. While it is checked, Cancel
// Import is. `alwaysReplace` says whether it was checked at Replace.
ImportAnswer importReplaceDialog(HWND owner, const ImportFileFacts& file, const std::string& firstLine,
                                 bool pendingUpdates, bool& alwaysReplace);
// 934: the picture as read with its alpha for transparency, and with the
// file's own colours, opaque; true to use the alpha.
bool unknownAlphaDialog(HWND owner, const Picture& withAlpha, const Picture& asStored, ColorValue background);

}  // namespace easelry
