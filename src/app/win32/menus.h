#pragma once
// The frame's menu bar: the items added at run time and the rules applied
// when a popup opens.
#include <windows.h>

namespace easelry {

// Replaces the frame's menu by the menu "easelry" of the resource module.
void installFrameMenu();
// Adds the File items of the mode and, when the internet library exists, the Help items.
void buildFileAndHelpMenus();
void initMenuPopup(HMENU popup);

}  // namespace easelry
