// Telling the views of the current image's changes, and showing a core
// operation's messages (shell/win32, below the frame).
#include "shell/win32/workspace_link.h"

#include "shell/win32/alerts.h"
#include "shell/win32/messages.h"
#include "shell/win32/shell.h"

namespace easelry {

void showNotices(HWND owner, const Notices& notices) {
    for (const Notice& n : notices) {
        switch (n.kind) {
            case NoticeKind::Error: showMessage(owner, n.stringId, MB_OK | MB_ICONSTOP); break;
            case NoticeKind::Exclamation: showMessage(owner, n.stringId, MB_OK | MB_ICONEXCLAMATION); break;
            case NoticeKind::Information:
                // A notice that names an alert bit is an alert the user may silence.
                if (n.arg != 0)
                    showAlert(owner, loadText(n.stringId), static_cast<uint32_t>(n.arg), false, MB_ICONASTERISK);
                else
                    showMessage(owner, n.stringId, MB_OK | MB_ICONINFORMATION);
                break;
            case NoticeKind::WarnDisplayDepth: warnDisplayDepth(shell().frame, n.arg); break;
        }
    }
}

namespace {

// The current image's pixels or colours changed: its display copy is out of
// date and the workspace is changed.
void markImageChanged(ImageFormat& f) {
    if (f.colorFormat == WindowsXP) updatePremultiplied(f);
    f.displayStale = true;
    f.pendingUpdates = true;
    f.isBlank = false;
    shell().workspace.isDirty = true;
}

}  // namespace

void refreshImage() {
    Shell& s = shell();
    ImageFormat* f = s.workspace.current();
    if (!f) return;
    markImageChanged(*f);
    announceChange(s.workspace, kChangedImage | kChangedDirty);
}

void refreshPalette(bool imageChanged) {
    Shell& s = shell();
    uint32_t changes = kChangedPalette;
    if (imageChanged) {
        if (ImageFormat* f = s.workspace.current()) markImageChanged(*f);
        changes |= kChangedImage | kChangedDirty;
    }
    announceChange(s.workspace, changes);
}


}  // namespace easelry
