#pragma once
// The alert dialog (917): a message the user may silence with "Do not show
// this message again.", which sets a bit of the alert flags.
#include <windows.h>

#include <string>

namespace easelry {

// Shows `text` unless `silenceBit` is set in the alert flags; the check box
// sets it. With `withCancel` the dialog also offers Cancel. Returns IDOK or
// IDCANCEL (IDOK when the alert is silenced).
int showAlert(HWND owner, const std::string& text, uint32_t silenceBit, bool withCancel, UINT icon);

}  // namespace easelry
