#pragma once
// The companion services built into the program: language choice, the
// interface font, the display-depth warning and the Help-menu dialogs.
#include <windows.h>

namespace easelry {

bool prepareLanguage(HWND window, int flag);  // true: load the language pack
bool isMultiByteLanguage();
void releaseLanguage(int flag);
HFONT getInterfaceFont();  
void showAbout(HWND owner);
void showInternetServices(HWND frame);
void showIconsOnline(HWND frame);
void checkLatestVersion(HWND frame);
void chooseLanguage(HWND frame);

}  // namespace easelry
