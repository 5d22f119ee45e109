// The linked mode's conversation: partner, awaited answers and what each message leads to (app/).
#include "app/link_conversation.h"

namespace easelry {

namespace {

// The partner is gone: nothing more is awaited from it.
void forgetPartner(LinkConversation& c) {
    c.partner = 0;
    c.state = LinkState::NoPartner;
    c.waiting = false;
    c.update = UpdateReason::None;
}

// Our terminate, at most once in a conversation.
void postTerminate(LinkConversation& c, LinkActions& a) {
    if (!c.hasPartner() || c.terminatePosted) return;
    c.terminatePosted = true;
    a.terminateTo = c.partner;
}

}  // namespace

void beginInitiate(LinkConversation& c) {
    c = LinkConversation{};
    c.state = LinkState::Initiating;
}

LinkActions initiateAnswered(LinkConversation& c, uintptr_t from, bool matches) {
    LinkActions a;
    if (c.state != LinkState::Initiating || from == 0) return a;
    if (!matches) {
        a.terminateTo = from;  // not the server we asked for
        return a;
    }
    // The last server that answers is the partner; an earlier one is let go.
    if (c.partner && c.partner != from) a.terminateTo = c.partner;
    c.partner = from;
    return a;
}

LinkActions initiateDone(LinkConversation& c) {
    LinkActions a;
    if (c.state != LinkState::Initiating) return a;
    if (c.hasPartner()) {
        c.state = LinkState::Idle;
    } else {
        c.state = LinkState::NoPartner;
        a.message = kStringLinkNoPartner;
    }
    return a;
}

void beginRequest(LinkConversation& c, bool posted) {
    if (!c.hasPartner()) return;
    c.state = posted ? LinkState::Requesting : LinkState::Idle;
    c.waiting = posted;
    c.iconTaken = false;
    c.timedOut = false;
}

LinkActions requestTimedOut(LinkConversation& c) {
    LinkActions a;
    if (c.state != LinkState::Requesting || !c.waiting) return a;
    c.waiting = false;
    c.timedOut = true;
    c.state = LinkState::Idle;
    a.message = kStringLinkFailed;
    return a;
}

LinkActions acknowledged(LinkConversation& c, uintptr_t from, bool positive) {
    LinkActions a;
    if (!c.hasPartner() || from != c.partner) return a;
    switch (c.state) {
        case LinkState::Requesting:
            // The partner will not send the icon.
            if (!positive) {
                c.waiting = false;
                c.state = LinkState::Idle;
            }
            break;
        case LinkState::UpdateSent: {
            const UpdateReason reason = c.update;
            c.update = UpdateReason::None;
            c.state = LinkState::Idle;
            if (!positive) {
                // The partner did not take the block: it is ours to free, the
                // changes stay, and the user hears of it.
                a.freeBlock = true;
                a.message = kStringLinkUpdateRefused;
                break;
            }
            a.markUnchanged = true;
            if (reason == UpdateReason::UpdateAndExit) a.closeFrame = true;
            // Yes on closing: the conversation ends; the partner's answer closes the frame.
            if (reason == UpdateReason::Closing) postTerminate(c, a);
            break;
        }
        default: break;
    }
    return a;
}

LinkActions dataArrived(LinkConversation& c, uintptr_t from, bool isIcon, bool readable, uint16_t flags) {
    LinkActions a;
    const bool ackRequested = (flags & kLinkAckRequested) != 0, release = (flags & kLinkRelease) != 0;
    if (!c.hasPartner() || from != c.partner) {
        a.freeBlock = true;  // a stranger's block is only released
        return a;
    }
    const bool wanted = isIcon && c.state == LinkState::Requesting && c.waiting;
    if (wanted && readable) {
        a.takeIcon = true;
        c.iconTaken = true;
        c.waiting = false;
        c.state = LinkState::Idle;
        a.acknowledge = ackRequested;
        a.positive = true;
        a.freeBlock = release;
        return a;
    }
    if (wanted) {
        // A damaged icon is refused as a whole: start-up ends without it.
        c.waiting = false;
        c.state = LinkState::Idle;
        a.acknowledge = true;
        a.message = kStringLinkFailed;
        return a;
    }
    // Anything else changes nothing: a request for an answer is refused,
    // otherwise the block is released as asked.
    if (ackRequested) a.acknowledge = true;
    else a.freeBlock = release;
    return a;
}

LinkActions terminated(LinkConversation& c, uintptr_t from) {
    LinkActions a;
    if (!c.hasPartner() || from != c.partner) return a;
    // The partner's own end is answered; an answer to ours is not.
    if (!c.terminatePosted) a.terminateTo = c.partner;
    c.terminatePosted = true;
    forgetPartner(c);
    a.markUnchanged = true;
    a.closeFrame = true;
    return a;
}

bool beginUpdate(LinkConversation& c, UpdateReason reason) {
    if (!c.hasPartner() || c.terminatePosted || reason == UpdateReason::None) return false;
    if (c.state != LinkState::Idle) return false;
    c.update = reason;
    c.state = LinkState::UpdateSent;
    return true;
}

LinkActions updatePosted(LinkConversation& c, bool posted) {
    LinkActions a;
    if (c.state != LinkState::UpdateSent) return a;
    if (!posted) {
        c.update = UpdateReason::None;
        c.state = LinkState::Idle;
        a.freeBlock = true;
        a.message = kStringLinkUpdateNotSent;
    }
    return a;
}

LinkActions closeConversation(LinkConversation& c) {
    LinkActions a;
    postTerminate(c, a);
    return a;
}

}  // namespace easelry
