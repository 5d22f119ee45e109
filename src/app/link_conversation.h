#pragma once
// The linked mode's conversation with the library program, as the editor
// (the client) holds it: who the partner is, what is awaited, and what each
// arriving message leads to. The shell turns the window messages into these
// calls and carries out the actions they hand back; nothing here posts,
// frees or shows anything.
//
// Only the partner is listened to: an acknowledgement, data or a terminate
// from any other window changes nothing (data from a stranger is only
// released). The partner is the last server that answered the initiate
// with our application and topic; every other server that answers, and a
// partner replaced by a later one, is sent a terminate.
#include <cstdint>

namespace easelry {

constexpr int kStringLinkNoPartner = 1322;     // "Initiating Shelfkeeper is not responding ..."
constexpr int kStringLinkFailed = 27;          // "Error encountered completing DDE initialization. ..."
constexpr int kStringLinkUpdateRefused = 2170; // the partner did not take the update
constexpr int kStringLinkUpdateNotSent = 2171; // the update could not be posted

enum class LinkState : uint8_t {
    NoPartner,   // before the initiate, after it found nobody, or after the conversation ended
    Initiating,  // the initiate is being broadcast
    Requesting,  // waiting for the icon
    Idle,        // a partner, nothing awaited
    UpdateSent,  // an update was posted and awaits its acknowledgement
};

// Why an update was sent: Update (1029), Update and Exit (1030), or Yes to
// the question on closing.
enum class UpdateReason : uint8_t { None, Update, UpdateAndExit, Closing };

struct LinkConversation {
    LinkState state = LinkState::NoPartner;
    uintptr_t partner = 0;  // the partner's window
    bool waiting = false;   // start-up waits for the icon
    bool iconTaken = false;
    bool timedOut = false;
    bool terminatePosted = false;  // ours, at most once
    UpdateReason update = UpdateReason::None;
    bool hasPartner() const { return partner != 0; }
};

// What the shell does once an event was taken in.
struct LinkActions {
    uintptr_t terminateTo = 0;  // post a terminate to this window
    bool acknowledge = false;   // post an acknowledgement to the partner ...
    bool positive = false;      // ... positive or negative
    bool freeBlock = false;     // release the block that came with the message
    bool takeIcon = false;      // the block is the icon: it has been read; make the workspace of it
    bool markUnchanged = false; // the workspace is as the partner has it
    bool closeFrame = false;    // post a close request to the frame (the standalone path closes it)
    int message = 0;            // a string to show the user, 0 for none
};

// DDE data flags of the icon block.
constexpr uint16_t kLinkAckRequested = 0x8000;
constexpr uint16_t kLinkRelease = 0x2000;

void beginInitiate(LinkConversation& c);
// An acknowledgement while initiating: `matches` when its atoms name our
// application and topic.
LinkActions initiateAnswered(LinkConversation& c, uintptr_t from, bool matches);
// The broadcast is over: true with a partner (Idle), else message 1322.
LinkActions initiateDone(LinkConversation& c);

// The request for the icon was posted (false: it could not be).
void beginRequest(LinkConversation& c, bool posted);
// Timer 1 fired while waiting: message 27, the wait ends.
LinkActions requestTimedOut(LinkConversation& c);

// WM_DDE_ACK from `from` after the initiate.
LinkActions acknowledged(LinkConversation& c, uintptr_t from, bool positive);

// WM_DDE_DATA: `isIcon` when format and item are the icon's ("IkIcon",
// "GetIcon"); `readable` when the block was read without a fault.
LinkActions dataArrived(LinkConversation& c, uintptr_t from, bool isIcon, bool readable, uint16_t flags);

// WM_DDE_TERMINATE.
LinkActions terminated(LinkConversation& c, uintptr_t from);

// Sending an update: false (nothing to do) without a partner or while one
// is awaited; then updatePosted with whether the post went out.
bool beginUpdate(LinkConversation& c, UpdateReason reason);
LinkActions updatePosted(LinkConversation& c, bool posted);

// Closing without an update (an unchanged icon, or No to the question):
// the terminate goes to the partner once; its answer closes the frame.
LinkActions closeConversation(LinkConversation& c);

}  // namespace easelry
