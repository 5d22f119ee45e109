// The program's entry point: hands the command line to the shell (app/win32, the frame).
#include <windows.h>

#include "app/win32/startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showState) {
    return easelry::programEntry(instance, commandLine, showState);
}
