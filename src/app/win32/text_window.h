#pragma once
// The Text tool's window, "Add Text": what is typed there floats on the
// canvas as the text's selection, drawn with the chosen font by the
// platform's text services (app/win32, the frame).
#include <windows.h>

namespace easelry {

LRESULT CALLBACK textWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The Text tool was chosen, or pending work ended while it is the tool: a
// new text begins (the edit box emptied and focused, the window shown).
void startTextEntry();
// Another tool was chosen: the window goes away.
void endTextEntry();
// Whether text entry is under way (the window is shown).
bool textEntryActive();
// Color A or Color B changed: the text is drawn again in the new colours.
void textColorsChanged();
// The interface's language changed: the window's title, label and button
// take the new texts and sizes.
void textWindowLanguageChanged();

// Cut, Copy, Paste, Clear and Select All act on the text while the edit
// box has the focus; true when the command was taken here.
bool textEditCommand(int command);
// Keys the edit box handles itself (Delete, Ctrl+C/X/V, Shift/Ctrl+Insert)
// are not taken by the frame's accelerators while it has the focus.
bool textEditKeepsKey(const MSG& msg);

}  // namespace easelry
