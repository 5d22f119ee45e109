// The Drop Shadow command: the core's shadow, its beep and the refresh of the views (editor/win32).
#include "editor/win32/drop_shadow_command.h"

#include <windows.h>

#include "editor/drop_shadow.h"
#include "workspace/workspace.h"
#include "shell/win32/messages.h"
#include "shell/win32/shell.h"
#include "shell/win32/workspace_link.h"

namespace easelry {

void dropShadowCommand() {
    ImageFormat* image = shell().workspace.current();
    if (!image) return;
    const DropShadowResult r = dropShadow(*image);
    if (r.beep) MessageBeep(MB_OK);
    // Memory that could not be had is said, as everywhere else.
    if (r.outcome == DropShadowOutcome::OutOfMemory) showMessage(shell().frame, kStringOutOfMemory, MB_OK | MB_ICONSTOP);
    // The written cells' display copy, the canvas picture, the preview, the
    // format list's item and Undo all follow the image from here.
    if (r.shadowed()) refreshImage();
}

}  // namespace easelry
