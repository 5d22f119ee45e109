#pragma once
// Program entry, start-up, the message loop and shutdown.
#include <windows.h>

namespace easelry {

// The whole program: start-up, the message loop and the end. Returns the exit code.
int programEntry(HINSTANCE instance, const char* commandLine, int showState);

// The steps before the message loop (steps 1 to 12 of program entry).
// Returns false when start-up failed; the process should then end with 0.
bool beginProgram(HINSTANCE instance, const char* commandLine, int showState);
// The main loop: until the quit message; returns its code.
int runMessageLoop();
// After the loop: raise the sibling program's window and release the language.
void endProgram();

bool registerWindowClasses();
bool initApplication(const char* commandLine, int showState);
void shutdownApplication();

// Offered every message of the main and nested loops.
bool preTranslate(MSG& msg);
// The two working buffers of the editing code, made anew (the old pair freed).
void resetWorkBuffers();

// Clears every piece of process-wide state (in-process tests start the
// program several times in one process).
void resetShell();

}  // namespace easelry
