#pragma once
// Linked mode: the DDE conversation with the library program.
#include <windows.h>

#include "app/link_conversation.h"

namespace easelry {

// Initiates the conversation and, unless the mode is "N", waits for the icon.
// Returns false when start-up must fail.
bool startLink();
void linkRequestTimeout();  // timer 1
void onLinkAcknowledge(HWND from, LPARAM lParam);
void onLinkData(HWND from, LPARAM lParam);
void onLinkTerminate(HWND from);
bool linkHasPartner();
// Posts the workspace's images to the partner; true when the update went
// out. The workspace counts as unchanged once the partner took it.
bool sendLinkUpdate(UpdateReason reason);
// Closing: our terminate goes to the partner, whose answer closes the frame
// (true). False when there is nothing to wait for: no partner, the partner
// is gone, or this is the second request (the frame closes at once).
bool endLinkConversation();

}  // namespace easelry
