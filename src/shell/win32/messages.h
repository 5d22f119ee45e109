#pragma once
// Message boxes: every text comes from the resource module by number, the
// caption is the product name, and a beep of the icon's kind goes first.
#include <windows.h>

#include <string>

namespace easelry {

// Text of string `id` from the resource module (falling back to the program's own).
std::string loadText(int id);

// Shows string `id` (with printf-style arguments already applied when
// `text` is given) and returns the button pressed.
int showMessage(HWND owner, int id, UINT type);
int showMessageText(HWND owner, const std::string& text, UINT type);

// Runs dialog template `id` of the resource module (falling back to the
// program's own); -1 when neither has it.
INT_PTR runDialog(int id, HWND owner, DLGPROC proc, LPARAM param);

// A dialog of texts and buttons: its icon control shows `icon`, and any
// button ends it; returns the button's number.
int showButtonDialog(int id, HWND owner, HICON icon);

// The display shows fewer colours than the deepest format of a file needs
// (string 1415 with the format's name).
void warnDisplayDepth(HWND frame, int deepestColorFormat);

extern const char kProductName[];

}  // namespace easelry
