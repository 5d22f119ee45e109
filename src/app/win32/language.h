#pragma once
// The resource module (the program or its language pack), the texts loaded
// from it, and Help Topics.
#include <windows.h>

namespace easelry {

bool loadLanguagePack();    // "easelry.lpk" in the program's folder
void unloadLanguagePack();  // the program becomes the resource module again
void loadStrings();
void changeLanguage(bool load, bool rebuild);

void showHelpTopics();
// The same with the HTML Help library of that name in the system folder.
void showHelpTopicsFrom(const char* library);
void releaseHelpLibrary();

}  // namespace easelry
