#pragma once
// The Paint Modifiers window (dialog 918): a modeless tool window owned by
// the frame, with the "Modifiers Active" box and the Pixels, Effect and
// Edges pages. Its settings live in "State"; every change is applied to the
// live modifiers at once (editor/win32).
#include <windows.h>

namespace easelry {

// Creates the window, hidden, at its remembered place (or beside the
// frame). Returns the existing window when there is one.
HWND createModifiersWindow();
// Shows the window without activating it, unless "State" says it is hidden.
void showModifiersWindow();
// View > Paint Modifiers (1068) and the window button (1074).
void toggleModifiersWindow();
void destroyModifiersWindow();

// The settings, the tool or the image changed: the live modifiers follow
// (effect, pattern, anti-aliasing, diverting), and the window shows what
// the image allows.
void applyModifierSettingsNow();
// The inks or the view changed: the gradient preview is drawn again.
void redrawModifiersPreview();

}  // namespace easelry
