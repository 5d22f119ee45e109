#pragma once
// Linked mode: the DDE conversation with the library program.
#include <windows.h>

namespace easelry {

// Initiates the conversation and, unless the mode is "N", waits for the icon.
// Returns false when start-up must fail.
bool startLink();
void linkRequestTimeout();  // timer 1
void onLinkAcknowledge(HWND from, LPARAM lParam);
void onLinkData(HWND from, LPARAM lParam);
void onLinkTerminate(HWND from);
bool sendLinkUpdate();
void endLinkConversation();

}  // namespace easelry
