// File > Preferences in the running program: options chosen on two pages
// are written to the settings at the end and shown again at the next start.
#include <windows.h>
#include <commctrl.h>

#include "blackbox_test.h"

namespace easelry::gui {
namespace {

// Drives the preferences dialog from outside with window messages. The first run clicks check
// boxes on the first and last tab, confirms and closes the frame; the stored State is then read as
// raw bytes, and a second run opens the dialog again to compare. The helpers build on one another:
// showTab selects a page and waits until pageControl finds a visible control on it, and
// clickAndWait then toggles a button there. The second run starts only after the first frame is
// closed, because the settings are what links the two.
constexpr int kTab = 12320;

// A control of the dialog's pages (they are child dialogs of the dialog).
HWND pageControl(HWND dialog, int id) {
    // The parent test leaves out direct children of the outer dialog, such as its OK button, so an
    // id is looked up on the pages alone.
    for (HWND w : childWindows(dialog))
        if (GetDlgCtrlID(w) == id && windowClass(GetParent(w)) == kDialogClass && GetParent(w) != dialog) return w;
    return nullptr;
}

class PreferencesProgram : public BlackBoxTest {
protected:
    HWND openPreferences(const Process& p, HWND frame) {
        postCommand(frame, 1026);
        return waitForDialog(p, kTimeoutMs, "Preferences");
    }
    // Selects a tab as a keyboard or a click would, and waits for its page.
    HWND showTab(HWND dialog, int tab, int controlOnPage) {
        // TCM_SETCURFOCUS makes the tab control notify its parent of the change, which is what
        // swaps the page; TCM_SETCURSEL would move the tab without that notification.
        postMessage(findChild(dialog, kTab), TCM_SETCURFOCUS, WPARAM(tab));
        HWND control = nullptr;
        waitUntil([&] {
            control = pageControl(dialog, controlOnPage);
            // Existence is not enough, as a control may sit on a page that is hidden at the
            // moment.
            return control && IsWindowVisible(control);
        }, kTimeoutMs);
        return control;
    }
    // The expected value is the state after the click: BST_CHECKED for a box that starts clear,
    // BST_UNCHECKED for one that starts ticked.
    void clickAndWait(HWND button, int expected) {
        ASSERT_NE(button, nullptr);
        clickButton(button);
        EXPECT_TRUE(waitUntil([&] { return buttonCheck(button) == expected; }, kTimeoutMs));
    }
};

TEST_F(PreferencesProgram, OptionsOfTwoPagesAreKeptAcrossARestart) {
    {
        Process* p = start();
        ASSERT_NE(p, nullptr);
        HWND frame = waitForFrame(*p);
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(p->settle());
        HWND dialog = openPreferences(*p, frame);
        ASSERT_NE(dialog, nullptr) << describeDialogs(p->id());
        ASSERT_NE(showTab(dialog, 0, 764), nullptr);
        clickAndWait(pageControl(dialog, 764), BST_CHECKED);
        clickAndWait(pageControl(dialog, 760), BST_CHECKED);
        // Neither click above may tick this third box.
        EXPECT_EQ(buttonCheck(pageControl(dialog, 763)), BST_UNCHECKED);
        screenshotOf(dialog, "general");
        ASSERT_NE(showTab(dialog, 1, 870), nullptr);
        screenshotOf(dialog, "formats");
        ASSERT_NE(showTab(dialog, 2, 770), nullptr);
        screenshotOf(dialog, "transparency");
        ASSERT_NE(showTab(dialog, 3, 766), nullptr);
        clickAndWait(pageControl(dialog, 766), BST_UNCHECKED);
        clickAndWait(pageControl(dialog, 765), BST_UNCHECKED);
        screenshotOf(dialog, "alerts");
        ASSERT_TRUE(pressButton(dialog, IDOK));
        ASSERT_TRUE(waitForWindowGone(dialog, kTimeoutMs));
        ASSERT_TRUE(closeFrame(*p, frame));
    }
    const auto state = settings().readBytes("Persistent", "State");
    ASSERT_TRUE(state.has_value());
    ASSERT_EQ(state->size(), 1076u);
    EXPECT_EQ(le32(*state, 948), 0x303) << "Message Alerts last, Hexadecimal, since the Pencil was selected";
    // Two boxes cleared on tab 3 come back as two set bits, 0x1 | 0x2, so a one stands for a
    // silenced alert.
    EXPECT_EQ(le32(*state, 80), 0x3) << "the paste and used-colour alerts silenced";

    Process* p = start();
    ASSERT_NE(p, nullptr);
    HWND frame = waitForFrame(*p);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(p->settle());
    HWND dialog = openPreferences(*p, frame);
    ASSERT_NE(dialog, nullptr) << describeDialogs(p->id());
    HWND shrink = nullptr;
    // There is no showTab before this wait: the page has to come up by itself. The lambda also
    // keeps the handle for the check of the box below.
    ASSERT_TRUE(waitUntil([&] { return (shrink = pageControl(dialog, 766)) != nullptr; }, kTimeoutMs))
        << "opens on Message Alerts";
    EXPECT_EQ(SendMessageA(findChild(dialog, kTab), TCM_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(buttonCheck(shrink), BST_UNCHECKED);
    EXPECT_EQ(buttonCheck(pageControl(dialog, 765)), BST_UNCHECKED);
    // This box was not touched in the first run, so it shows that only the two clicked alerts
    // changed.
    EXPECT_EQ(buttonCheck(pageControl(dialog, 767)), BST_CHECKED);
    ASSERT_NE(showTab(dialog, 0, 764), nullptr);
    EXPECT_EQ(buttonCheck(pageControl(dialog, 764)), BST_CHECKED);
    EXPECT_EQ(buttonCheck(pageControl(dialog, 760)), BST_CHECKED);
    ASSERT_TRUE(pressButton(dialog, IDCANCEL));
    ASSERT_TRUE(waitForWindowGone(dialog, kTimeoutMs));
    ASSERT_TRUE(closeFrame(*p, frame));
}

}  // namespace
}  // namespace easelry::gui
