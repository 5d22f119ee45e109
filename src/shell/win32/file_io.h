#pragma once
// Files for the commands: reading a whole file, replacing a file safely,
// and the filter lists of the file dialogs.
#include <windows.h>

#include <commdlg.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/notice.h"

namespace easelry {

// A filter text of the string table ("name|pattern|...") as the common
// dialogs take it, cut to its first `pairs` pairs.
std::string dialogFilter(int id, int pairs);

// One run of the common Open or Save As dialog.
struct FileDialogRequest {
    bool save = false;               // Save As: an existing file is confirmed for overwriting
    std::string filter;              // as the dialogs take it: pairs ended by NULs
    DWORD filterIndex = 1;           // 1-based, preselected
    const char* defaultExtension = nullptr;
    const char* title = nullptr;     // the dialog's own when none
    LPOFNHOOKPROC hook = nullptr;    // Save As: sees the choice before the dialog closes
};
// The path chosen and the filter it was chosen with; false on Cancel. The
// file must exist for Open, its folder for both; the read-only box is hidden.
bool askFilePath(HWND owner, const FileDialogRequest& request, std::string& path, DWORD& filterIndex);

// Reads a whole file (at most 64 MiB); false when it cannot be read.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

// Reads an icon or cursor file for Open: its header and directory first,
// the rest only when they hold. False when the file cannot be read; a file
// that is refused says why in `notices` (nothing more of it is read).
bool readIconFileBytes(const std::string& path, std::vector<uint8_t>& bytes, Notices& notices);

// Writes `bytes` to a temporary file beside the target and puts it in the
// target's place in one step, keeping the old file's access list. On any
// failure the old file is untouched and no temporary file is left.
// Under Wine an existing target is kept and written over instead (its old
// content copied aside until the new one is in), since a new file there
// cannot take the old one's Unix permissions.
bool replaceFile(const std::string& target, const std::vector<uint8_t>& bytes);

// Tests: the writes of replaceFile fail, as on a full disk, once `bytes`
// more bytes were written; negative lifts the limit.
void setFileWriteBudgetForTests(int64_t bytes);

}  // namespace easelry
