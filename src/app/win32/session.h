#pragma once
// The shell's side of the core records: the live workspace, palette, inks,
// "State" block and recent-file list, and the calls that tie them to windows.
#include <windows.h>

#include <string>

#include "base/notice.h"
#include "shell/win32/workspace_link.h"

namespace easelry {

// Settings: "Color B Mode", "State" and the format order; written at the end.
void readAllSettings();
void writeAllSettings();
bool hasSavedFrameLayout();
RECT savedFrameRect();
bool savedFrameMaximised();
void storeFrameOrigin(int left, int top);
void storeFrameSize(int width, int height);
void storeFrameMaximised(bool maximised);
void setPixelGrid(bool on);

// The workspace.
// Ties the workspace's fixed points to the editor: pending tool work, undo,
// drawing a new format from the current one.
void installWorkspaceHooks();
bool makeNewWorkspace(bool isIcon);  // a new icon or cursor from the preferred-format list
bool refreshFormats(bool selectLikeCurrent);
bool workspaceDirty();
void setWorkspaceDirty(bool dirty);
void setWorkspaceUntitled();
void setWorkspaceFilePath(const std::string& path);
bool workspaceIsCursor();
void releaseWorkspace();
const std::string& workspaceFilePath();
// Reads the file given on the command line (before the frame exists).
bool openWorkspaceFile(const std::string& path);

// The program's folder: the default palette's and the file dialogs' folder.
void setProgramFolders(const std::string& programDir);
void startNewCursor();

// Recent files of the File menu (standalone mode).
void readRecentFileList(HMENU fileMenu);
void writeRecentFileList();
void addRecentFilePath(HMENU fileMenu, const std::string& path);
void removeRecentFilePath(HMENU fileMenu, const std::string& path);
void labelRecentFileItems(HMENU fileMenu);

// The title bar and the workspace's display name: currentTitle gives the
// caption (and sets the display name), updateTitle shows it.
std::string currentTitle();
void updateTitle();


}  // namespace easelry
