#include "app/win32/file_commands.h"

#include "app/win32/session.h"

namespace easelry {

bool openFileCommand(const std::string& path, FileType) { return openWorkspaceFile(path); }

bool saveFileCommand(bool) { return false; }

// Importing bitmaps, Photoshop and PNG files arrives with those readers.
bool importImageFile(const std::string&) { return true; }

}  // namespace easelry
