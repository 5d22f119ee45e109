#pragma once
// Preferences (926): the General, Image Formats, Transparency and Message
// Alerts pages, and the colour dialog of the background and grid colours.
#include <windows.h>

namespace easelry {

// File > Preferences (1026). `page` 0..3 first makes that page the one
// shown; -1 opens on the page shown last. True on OK.
bool showPreferences(HWND owner, int page = -1);

// View > Background Color (1060): the colour dialog for the background colour.
void chooseBackgroundColorCommand(HWND owner);

}  // namespace easelry
