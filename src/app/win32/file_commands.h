#pragma once
// Opening and saving workspaces, and importing image files.
#include <windows.h>

#include <string>

#include "workspace/workspace.h"

namespace easelry {

// Open (1022 with an empty path: the Open dialog), recent files, dropped
// files and the command line. `type` is the file type for a given path.
bool openFileCommand(const std::string& path, FileType type);
// Save (1023) and Save As (1024).
bool saveFileCommand(bool saveAs);
// Imports one image file as an image format; false stops a drop.
bool importImageFile(const std::string& path);

}  // namespace easelry
