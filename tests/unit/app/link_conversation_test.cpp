// The linked mode's conversation: which server becomes the partner, what a
// stranger's messages change (nothing), the icon request with its answers,
// the update with each acknowledgement, and the two ways the conversation
// ends.
#include <gtest/gtest.h>

#include "app/link_conversation.h"

namespace easelry {
namespace {

constexpr uintptr_t kServerA = 0x100, kServerB = 0x200, kStranger = 0x300;

// A conversation with kServerA as the partner, idle.
LinkConversation connected() {
    LinkConversation c;
    beginInitiate(c);
    initiateAnswered(c, kServerA, true);
    initiateDone(c);
    return c;
}

// The same, waiting for the icon.
LinkConversation requesting() {
    LinkConversation c = connected();
    beginRequest(c, true);
    return c;
}

TEST(LinkConversation, TheLastMatchingServerIsThePartnerAndTheOthersAreLetGo) {
    LinkConversation c;
    beginInitiate(c);
    EXPECT_EQ(initiateAnswered(c, kServerA, true).terminateTo, 0u);
    EXPECT_EQ(initiateAnswered(c, kStranger, false).terminateTo, kStranger) << "the wrong topic or application";
    EXPECT_EQ(initiateAnswered(c, kServerB, true).terminateTo, kServerA) << "an earlier partner is let go";
    EXPECT_EQ(c.partner, kServerB);
    EXPECT_EQ(initiateDone(c).message, 0);
    EXPECT_EQ(c.state, LinkState::Idle);
    // An answer after the broadcast is no partner.
    EXPECT_EQ(initiateAnswered(c, kServerA, true).terminateTo, 0u);
    EXPECT_EQ(c.partner, kServerB);

    LinkConversation nobody;
    beginInitiate(nobody);
    initiateAnswered(nobody, kStranger, false);
    EXPECT_EQ(initiateDone(nobody).message, kStringLinkNoPartner);
    EXPECT_FALSE(nobody.hasPartner());
}

TEST(LinkConversation, TheIconRequestAndItsAnswers) {
    struct Case {
        const char* what;
        uintptr_t from;
        bool isIcon, readable;
        uint16_t flags;
        bool takeIcon, acknowledge, positive, freeBlock, stillWaiting;
        int message;
    };
    const uint16_t ackAndRelease = kLinkAckRequested | kLinkRelease;
    const Case cases[] = {
        {"the icon, answer asked and release", kServerA, true, true, ackAndRelease, true, true, true, true, false, 0},
        {"the icon, nothing asked", kServerA, true, true, 0, true, false, true, false, false, 0},
        {"a damaged icon is refused", kServerA, true, false, ackAndRelease, false, true, false, false, false,
         kStringLinkFailed},
        {"other data of the partner", kServerA, false, true, ackAndRelease, false, true, false, false, true, 0},
        {"other data, released", kServerA, false, true, kLinkRelease, false, false, false, true, true, 0},
        {"a stranger's icon", kStranger, true, true, ackAndRelease, false, false, false, true, true, 0},
    };
    for (const Case& k : cases) {
        LinkConversation c = requesting();
        const LinkActions a = dataArrived(c, k.from, k.isIcon, k.readable, k.flags);
        EXPECT_EQ(a.takeIcon, k.takeIcon) << k.what;
        EXPECT_EQ(a.acknowledge, k.acknowledge) << k.what;
        if (a.acknowledge) EXPECT_EQ(a.positive, k.positive) << k.what;
        EXPECT_EQ(a.freeBlock, k.freeBlock) << k.what;
        EXPECT_EQ(c.waiting, k.stillWaiting) << k.what;
        EXPECT_EQ(a.message, k.message) << k.what;
        EXPECT_EQ(a.terminateTo, 0u) << k.what;
        EXPECT_EQ(c.partner, kServerA) << k.what;
    }

    // The icon after it came is not taken again.
    LinkConversation c = requesting();
    ASSERT_TRUE(dataArrived(c, kServerA, true, true, 0).takeIcon);
    EXPECT_FALSE(dataArrived(c, kServerA, true, true, 0).takeIcon);

    // A negative answer ends the wait; a stranger's does not.
    c = requesting();
    acknowledged(c, kStranger, false);
    EXPECT_TRUE(c.waiting);
    acknowledged(c, kServerA, false);
    EXPECT_FALSE(c.waiting);
    EXPECT_FALSE(c.iconTaken);

    // A silent partner: the timer ends the wait with message 27, once.
    c = requesting();
    EXPECT_EQ(requestTimedOut(c).message, kStringLinkFailed);
    EXPECT_TRUE(c.timedOut);
    EXPECT_EQ(requestTimedOut(c).message, 0);
}

TEST(LinkConversation, AnUpdateCountsOnlyOnceThePartnerTookIt) {
    struct Case {
        const char* what;
        UpdateReason reason;
        bool positive;
        bool markUnchanged, closeFrame, terminates, freeBlock;
        int message;
    };
    const Case cases[] = {
        {"Update, taken", UpdateReason::Update, true, true, false, false, false, 0},
        {"Update and Exit, taken", UpdateReason::UpdateAndExit, true, true, true, false, false, 0},
        {"Yes on closing, taken", UpdateReason::Closing, true, true, false, true, false, 0},
        {"Update, refused", UpdateReason::Update, false, false, false, false, true, kStringLinkUpdateRefused},
        {"Update and Exit, refused", UpdateReason::UpdateAndExit, false, false, false, false, true,
         kStringLinkUpdateRefused},
        {"Yes on closing, refused", UpdateReason::Closing, false, false, false, false, true,
         kStringLinkUpdateRefused},
    };
    for (const Case& k : cases) {
        LinkConversation c = connected();
        ASSERT_TRUE(beginUpdate(c, k.reason)) << k.what;
        EXPECT_FALSE(beginUpdate(c, UpdateReason::Update)) << "one update at a time: " << k.what;
        EXPECT_EQ(updatePosted(c, true).message, 0) << k.what;
        EXPECT_EQ(acknowledged(c, kStranger, true).markUnchanged, false) << k.what;
        const LinkActions a = acknowledged(c, kServerA, k.positive);
        EXPECT_EQ(a.markUnchanged, k.markUnchanged) << k.what;
        EXPECT_EQ(a.closeFrame, k.closeFrame) << k.what;
        EXPECT_EQ(a.terminateTo, k.terminates ? kServerA : 0u) << k.what;
        EXPECT_EQ(a.freeBlock, k.freeBlock) << k.what;
        EXPECT_EQ(a.message, k.message) << k.what;
        EXPECT_EQ(c.state, LinkState::Idle) << k.what;
    }

    // A post that did not go out keeps the changes and says so.
    LinkConversation c = connected();
    ASSERT_TRUE(beginUpdate(c, UpdateReason::UpdateAndExit));
    const LinkActions failed = updatePosted(c, false);
    EXPECT_EQ(failed.message, kStringLinkUpdateNotSent);
    EXPECT_TRUE(failed.freeBlock);
    EXPECT_FALSE(failed.closeFrame);
    EXPECT_EQ(c.state, LinkState::Idle);

    // Without a partner there is nothing to update.
    LinkConversation none;
    EXPECT_FALSE(beginUpdate(none, UpdateReason::Update));
}

TEST(LinkConversation, TheConversationEndsFromEitherSideWithOneTerminate) {
    // The partner ends it: answered, the changes dropped, the frame closed.
    LinkConversation c = connected();
    EXPECT_EQ(terminated(c, kStranger).closeFrame, false);
    LinkActions a = terminated(c, kServerA);
    EXPECT_EQ(a.terminateTo, kServerA);
    EXPECT_TRUE(a.markUnchanged);
    EXPECT_TRUE(a.closeFrame);
    EXPECT_FALSE(c.hasPartner());
    EXPECT_EQ(terminated(c, kServerA).closeFrame, false) << "nothing after the end";

    // We end it on closing: one terminate, and the partner's answer closes.
    c = connected();
    EXPECT_EQ(closeConversation(c).terminateTo, kServerA);
    EXPECT_EQ(closeConversation(c).terminateTo, 0u) << "posted once";
    EXPECT_FALSE(beginUpdate(c, UpdateReason::Update)) << "no update after our terminate";
    a = terminated(c, kServerA);
    EXPECT_EQ(a.terminateTo, 0u) << "an answer is not answered";
    EXPECT_TRUE(a.closeFrame);

    // The partner leaving while the icon is awaited ends the wait.
    c = requesting();
    terminated(c, kServerA);
    EXPECT_FALSE(c.waiting);
}

}  // namespace
}  // namespace easelry
