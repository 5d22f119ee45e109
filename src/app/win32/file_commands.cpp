#include "app/win32/file_commands.h"

#include "app/win32/dde_link.h"
#include "app/win32/frame.h"
#include "app/win32/messages.h"
#include "app/win32/session.h"
#include "app/win32/shell.h"
#include "workspace/image_format.h"

namespace easelry {

namespace {

constexpr int kMsgSaveChanges = 24;  // "%s has been changed.  Save file before closing?"

}  // namespace

bool promptSaveChanges() {
    Shell& s = shell();
    if (!workspaceDirty()) return true;
    int answer = showMessageText(s.frame, fillString(loadText(kMsgSaveChanges), s.displayName),
                                 MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return false;
    if (answer == IDYES) return saveFileCommand(false);
    return true;
}

bool newWorkspaceCommand() {
    Shell& s = shell();
    finishPendingEdits();
    if (!promptSaveChanges()) return false;
    if (!makeNewWorkspace(true)) return false;
    s.workspace.currentWidth = -1;  // an impossible key: the refresh switches to the new format
    refreshFormats(true);
    setWorkspaceUntitled();
    setWorkspaceDirty(false);
    updateTitle();
    InvalidateRect(s.frame, nullptr, TRUE);
    return true;
}

void updateLinkCommand(bool thenClose) {
    Shell& s = shell();
    if (!sendLinkUpdate()) return;
    setWorkspaceDirty(false);
    if (thenClose) PostMessageA(s.frame, WM_CLOSE, 0, 0);
}

bool openFileCommand(const std::string& path, FileType) { return openWorkspaceFile(path); }

bool saveFileCommand(bool) { return false; }

// Importing bitmaps, Photoshop and PNG files arrives with those readers.
bool importImageFile(const std::string&) { return true; }

}  // namespace easelry
