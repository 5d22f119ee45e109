#pragma once
// Opening and saving workspaces, and importing image files.
#include <windows.h>

#include <string>
#include <vector>

#include "formats/import.h"
#include "workspace/convert.h"

#include "workspace/workspace.h"

namespace easelry {

// Open (1022 with an empty path: the Open dialog), recent files, dropped
// files and the command line. `type` is the file type for a given path.
bool openFileCommand(const std::string& path, FileType type);
// Reads an icon or cursor file in place of the workspace; on failure the
// workspace stays as it was (and a path not chosen in the dialog leaves the
// recent files).
bool readWorkspaceFile(const std::string& path, FileType type, bool chosenInDialog);
// After a read: lists the formats (a new icon when none can be shown) and
// applies the cursor rules. False when a new icon had to be made.
bool applyOpenedWorkspace();
// Save (1023) and Save As (1024).
bool saveFileCommand(bool saveAs);
// The save question of a changed workspace (24): Yes saves and goes on only
// when the save succeeded, No goes on, Cancel stops.
bool promptSaveChanges();
// New (1021): offers to save a changed workspace, then starts a new icon.
bool newWorkspaceCommand();
// Update Shelfkeeper (1029), and with `thenClose` Update and Exit (1030).
void updateLinkCommand(bool thenClose);
// Dropped bitmap, Photoshop and PNG files (at most 20): each becomes, or
// replaces, the format of its own size and depth, with the import
// questions for the files that do not match.
void importDroppedFiles(const std::vector<std::string>& paths);
// Edit > Import... (1049): a PNG file's picture placed into the current
// format, shrunk to fit.
void importFromMenu();
// The Open Graphic File dialog: a bitmap, Photoshop, JPEG or PNG file.
bool choosePictureFile(std::string& path);
// A picture read from a file for Import, a drop or Paste Special: its kind
// and, for a bitmap of 8 bits or fewer, the file's colour table.
struct ImportedPicture {
    ImportKind kind = ImportKind::None;
    Picture picture;
    std::vector<ColorValue> table;
};
// Reads a picture file by the kind its extension names (any size the
// reader allows; a Photoshop alpha channel of unknown meaning is asked
// about); a file that cannot be read is refused with a message saying why.
bool readPictureFile(const std::string& path, ImportedPicture& out);
// Places it into the current format by its kind's rules; `noRedraw` for
// dropped files.
bool placeImportedPicture(const ImportedPicture& picture, bool noRedraw);

}  // namespace easelry
