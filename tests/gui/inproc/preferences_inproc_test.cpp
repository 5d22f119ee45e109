// The Preferences dialog and the colour dialog on the live frame.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/preferences.h"
#include "app/settings.h"
#include "app/win32/preferences_dialog.h"
#include "shell/win32/shell.h"
#include "inproc_fixture.h"

namespace easelry::inproc {
namespace {

constexpr int kTab = 12320;

// Dialogs are told apart by the controls they hold, since they share one window class.
bool isPreferences(HWND d) { return GetDlgItem(d, kTab) != nullptr; }
bool isColorDialog(HWND d) { return GetDlgItem(d, 706) && GetDlgItem(d, 1038); }

// The page of the dialog that holds control `id`.
HWND pageWith(HWND prefs, int id) {
    // Pages are child dialogs of class "#32770", the system's dialog class. The result is null
    // while the page with `id` has not been created, which one test uses to prove just that.
    for (HWND child = GetWindow(prefs, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (gui::windowClass(child) == "#32770" && GetDlgItem(child, id)) return child;
    return nullptr;
}

// A click on a tab, as the tab control reports it.
void selectTab(HWND prefs, int page) {
    HWND tab = GetDlgItem(prefs, kTab);
    // TCM_SETCURSEL moves the selection without notifying the parent, so the dialog would keep its
    // old page if the message below were left out.
    SendMessageA(tab, TCM_SETCURSEL, WPARAM(page), 0);
    NMHDR header{tab, UINT_PTR(kTab), UINT(TCN_SELCHANGE)};
    SendMessageA(prefs, WM_NOTIFY, kTab, reinterpret_cast<LPARAM>(&header));
}

void chooseItem(HWND page, int combo, int item) {
    HWND c = GetDlgItem(page, combo);
    // CB_SETCURSEL sends no notification either, so the page learns of the choice from the next
    // line. That line is sent, so the effect can be checked as soon as this returns.
    SendMessageA(c, CB_SETCURSEL, WPARAM(item), 0);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(c));
}

// The click is handled before this returns. A button that opens a modal dialog needs a posted
// message instead, or the caller would be stuck until that dialog closed.
void click(HWND page, int id) { SendMessageA(GetDlgItem(page, id), BM_CLICK, 0, 0); }

bool checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

// The press is posted so that a callback running inside the dialog can return before the dialog
// acts on it and goes away.
void press(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// This only fills in the red, green and blue fields. The tests then press Apply (1038), OK or
// Cancel to decide what becomes of the colour.
void setShownColor(HWND colorDialog, int r, int g, int b) {
    SetDlgItemInt(colorDialog, 706, UINT(r), FALSE);
    SetDlgItemInt(colorDialog, 707, UINT(g), FALSE);
    SetDlgItemInt(colorDialog, 708, UINT(b), FALSE);
}

std::vector<std::string> listTexts(HWND list) {
    std::vector<std::string> out;
    const int n = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int k = 0; k < n; ++k) {
        char text[128] = {};
        // LB_GETTEXT does not limit what it writes, so the length is asked first. It leaves out
        // the final null, so 127 characters still fit, and a longer item is listed as an empty
        // string.
        if (SendMessageA(list, LB_GETTEXTLEN, WPARAM(k), 0) < LRESULT(sizeof text))
            SendMessageA(list, LB_GETTEXT, WPARAM(k), reinterpret_cast<LPARAM>(text));
        out.emplace_back(text);
    }
    return out;
}

// Runs `action` once `window` is gone (polled from a timer, so it runs in
// whatever message loop is current then).
class WhenGone {
public:
    // A thread timer passes no user data to its procedure, so the object is found through
    // `active`. That allows one live WhenGone at a time, and it has to be created on the thread
    // whose message loop will run the timer.
    WhenGone(HWND window, std::function<void()> action) : window_(window), action_(std::move(action)) {
        active = this;
        timer_ = SetTimer(nullptr, 0, 20, onTimer);
    }
    // A tick that is already queued may still arrive after the timer is killed. It then finds
    // `active` null and does nothing, so it cannot touch the destroyed object.
    ~WhenGone() {
        KillTimer(nullptr, timer_);
        active = nullptr;
    }

private:
    static void CALLBACK onTimer(HWND, UINT, UINT_PTR, DWORD) {
        WhenGone* w = active;
        if (!w || !w->action_ || IsWindow(w->window_)) return;
        // The action is moved out and cleared before it runs, because it may pump messages and let
        // in another tick. The explicit null is needed since a moved-from std::function has no
        // specified content. Together they make the action run once.
        auto action = std::move(w->action_);
        w->action_ = nullptr;
        action();
    }
    static inline WhenGone* active = nullptr;
    HWND window_;
    std::function<void()> action_;
    UINT_PTR timer_;
};

class Preferences : public InProcessTest {
protected:
    // Opens Preferences on `page` and hands the dialog to `act`, which works
    // it and returns the button to end it with (0: it ends it itself). Other
    // dialogs go to `other`. The dialog's result.
    bool run(int page, const std::function<int(HWND)>& act,
             const std::function<bool(HWND)>& other = [](HWND) { return false; }) {
        int seen = 0;
        // A callback that pumps messages (a screenshot) may be offered its
        // dialog again before the driver has noted it.
        std::vector<HWND> taken;
        // showPreferences does not return until the dialog has closed, so the driver is set up
        // before it. A dialog is entered in `taken` before its callback runs, and a repeated offer
        // is then answered without doing the work twice.
        DialogDriver driver([&](HWND d) {
            if (std::find(taken.begin(), taken.end(), d) != taken.end()) return true;
            taken.push_back(d);
            if (!isPreferences(d)) {
                if (other(d)) return true;
                // A dialog that `other` turns down is forgotten again, so a later offer of it
                // still gets looked at.
                taken.pop_back();
                return false;
            }
            ++seen;
            const int button = act(d);
            // Tests that open a second dialog from Preferences return 0 here, and a WhenGone
            // presses the button after that dialog has gone.
            if (button) press(d, button);
            return true;
        });
        const bool ok = showPreferences(shell().frame, page);
        EXPECT_EQ(seen, 1);
        return ok;
    }
};

TEST_F(Preferences, HexadecimalAndSincePencilSelectedAreStoredOnOk) {
    ASSERT_TRUE(start());
    StateBlock& st = shell().settings.state;
    st.preferenceBits = 0x0F0 | (uint32_t(PageAlerts) << kPrefPageShift);  // stray bits and the last tab
    // Page -1 means the page remembered in the preference bits, here PageAlerts.
    EXPECT_TRUE(run(-1, [&](HWND d) {
        EXPECT_EQ(SendDlgItemMessageA(d, kTab, TCM_GETCURSEL, 0, 0), PageAlerts);
        selectTab(d, PageGeneral);
        HWND general = pageWith(d, 760);
        EXPECT_TRUE(general && IsWindowVisible(general));
        // With neither flag stored, 761 and 763 are the chosen buttons. The clicks on 764 and 760
        // below switch both pairs to the other choice.
        EXPECT_TRUE(checked(general, 761));
        EXPECT_TRUE(checked(general, 763));
        click(general, 764);
        click(general, 760);
        screenshot("general");
        return IDOK;
    }));
    // An exact match is asked for, so this also shows that the stray bits were dropped and the
    // remembered page is no longer PageAlerts.
    EXPECT_EQ(st.preferenceBits, kPrefRgbHex | kPrefUndoPencilSinceSelected);
}

TEST_F(Preferences, AlertBoxesFollowTheFlagsAndOnlyOkStoresThem) {
    ASSERT_TRUE(start());
    Shell& s = shell();
    // A set flag silences its alert, so its box starts unchecked: two flags here, two empty boxes
    // (766 and 768) below. The flags live in the inks and in the settings, and both copies must
    // start out the same.
    s.inks.alertFlags = s.settings.state.alertFlags = kAlertShrinkPaste | kAlertNoInverseScreen;
    struct Case {
        int button;
        uint32_t after;
    };
    // The boxes are turned round: silenced alerts come back and the others go.
    const uint32_t flipped = kAlertEditUsedColor | kAlertNoTransparent | kAlertReplaceOnImport;
    // The Cancel case runs first and has to leave the flags alone, because the OK case expects to
    // start from the same boxes.
    for (const Case& c : {Case{IDCANCEL, kAlertShrinkPaste | kAlertNoInverseScreen}, Case{IDOK, flipped}}) {
        EXPECT_EQ(run(PageAlerts, [&](HWND d) {
                      HWND page = pageWith(d, 765);
                      EXPECT_TRUE(page && IsWindowVisible(page));
                      EXPECT_FALSE(checked(page, 766));
                      EXPECT_FALSE(checked(page, 768));
                      EXPECT_TRUE(checked(page, 765) && checked(page, 767) && checked(page, 769));
                      for (int id : {765, 766, 767, 768, 769}) click(page, id);
                      if (c.button == IDOK) screenshot("alerts");
                      return c.button;
                  }),
                  c.button == IDOK);
        EXPECT_EQ(s.inks.alertFlags, c.after);
        EXPECT_EQ(s.settings.state.alertFlags, c.after);
    }
}

TEST_F(Preferences, CancelPutsBackTheBackgroundColourTheColourDialogApplied) {
    ASSERT_TRUE(start());
    Shell& s = shell();
    const uint32_t old = s.settings.state.backgroundColor;
    // These locals outlive the callbacks. `prefs` is needed again after the colour dialog has
    // closed, and the WhenGone must stay alive until its timer has seen that happen.
    HWND prefs = nullptr;
    int colorDialogs = 0;
    std::unique_ptr<WhenGone> afterwards;
    EXPECT_FALSE(run(
        PageTransparency,
        [&](HWND d) {
            prefs = d;
            HWND page = pageWith(d, 775);
            EXPECT_TRUE(page && IsWindowVisible(page));
            // The click opens the modal colour dialog. It is posted so that this callback can
            // return 0 and leave Preferences open underneath.
            PostMessageA(page, WM_COMMAND, MAKEWPARAM(775, STN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, 775)));
            return 0;
        },
        [&](HWND d) {
            if (!isColorDialog(d)) return false;
            ++colorDialogs;
            EXPECT_EQ(gui::windowText(d), "Choose Background Color");
            EXPECT_EQ(gui::windowText(GetDlgItem(d, 1038)), "Apply");
            setShownColor(d, 10, 20, 30);
            // Apply is sent, so its effect can be checked right away while the dialog is still
            // open.
            SendMessageA(d, WM_COMMAND, MAKEWPARAM(1038, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, 1038)));
            EXPECT_EQ(s.settings.state.backgroundColor, rgb(10, 20, 30)) << "Apply takes the shown colour";
            EXPECT_EQ(s.inks.screenDisplayColor, rgb(10, 20, 30));
            EXPECT_TRUE(IsWindow(d)) << "and the dialog stays";
            screenshot("colour");
            setShownColor(d, 40, 50, 60);
            press(d, IDOK);
            // OK was only posted and takes effect after this callback returns. The check of its
            // colour, and the Cancel for Preferences, therefore wait until the colour dialog is
            // gone.
            afterwards = std::make_unique<WhenGone>(d, [&] {
                EXPECT_EQ(s.settings.state.backgroundColor, rgb(40, 50, 60)) << "OK applies";
                press(prefs, IDCANCEL);
            });
            return true;
        }));
    EXPECT_EQ(colorDialogs, 1);
    // By now both Apply and OK of the colour dialog had changed the colour. Cancel in Preferences
    // still goes back to the value from before Preferences was opened.
    EXPECT_EQ(s.settings.state.backgroundColor, old);
    EXPECT_EQ(s.inks.screenDisplayColor, old);
}

TEST_F(Preferences, BackgroundColorCommandKeepsOkAndUndoesCancel) {
    ASSERT_TRUE(start());
    Shell& s = shell();
    const uint32_t old = s.settings.state.backgroundColor;
    struct Case {
        int button;
        uint32_t after;
    };
    // Cancel must return to `old` even though Apply had already stored (1, 2, 3). OK stores the
    // colour shown last, not the applied one.
    for (const Case& c : {Case{IDCANCEL, old}, Case{IDOK, rgb(200, 100, 0)}}) {
        HWND taken = nullptr;  // the screenshot may offer it again
        DialogDriver driver([&](HWND d) {
            // The dialog already handled is answered with true, so that it is not worked twice,
            // and any dialog of another kind with false.
            if (!isColorDialog(d) || d == taken) return d == taken;
            taken = d;
            // Apply one colour, then leave with another shown.
            setShownColor(d, 1, 2, 3);
            SendMessageA(d, WM_COMMAND, MAKEWPARAM(1038, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, 1038)));
            EXPECT_EQ(s.settings.state.backgroundColor, rgb(1, 2, 3));
            if (c.button == IDOK) screenshot("full");
            setShownColor(d, 200, 100, 0);
            press(d, c.button);
            return true;
        });
        SendMessageA(s.frame, WM_COMMAND, MAKEWPARAM(1060, 0), 0);
        // Without this check the Cancel case would pass even if the command had opened no dialog.
        EXPECT_NE(taken, nullptr);
        EXPECT_EQ(s.settings.state.backgroundColor, c.after);
        EXPECT_EQ(s.inks.screenDisplayColor, c.after);
    }
}

TEST_F(Preferences, FormatOrderEditsAreStoredOnOkWithTheHiddenEntriesKept) {
    ASSERT_TRUE(start());
    Shell& s = shell();
    s.display.colorLimit = Color256;  // 256 colours and True Color cannot be listed
    FormatOrder order{};
    order[0] = {32, 32, Color16};
    order[1] = {16, 16, TrueColor};
    order[2] = {48, 48, Monochrome};
    order[3] = {16, 16, Color16};
    order[4] = {24, 24, Color256};
    s.workspace.newFormatOrder = order;
    EXPECT_TRUE(run(PageImageFormats, [&](HWND d) {
        HWND page = pageWith(d, 870);
        EXPECT_TRUE(page && IsWindowVisible(page));
        HWND list = GetDlgItem(page, 870);
        // Entries 1 and 4 are over the colour limit, so the list has three items and its indexes
        // differ from those in `order`: list item 2 is entry 3.
        EXPECT_EQ(listTexts(list),
                  (std::vector<std::string>{"32 x 32 - 16 colors", "48 x 48 - Monochrome", "16 x 16 - 16 colors"}));
        auto enabled = [&](int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; };
        // Nothing is selected yet, so Up (871), Down (872) and Remove (874) have nothing to work
        // on and only Add (873) is enabled.
        EXPECT_FALSE(enabled(871) || enabled(872) || enabled(874));
        EXPECT_TRUE(enabled(873));
        // The last item: Up and Remove, no Down.
        SendMessageA(list, LB_SETCURSEL, 2, 0);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(870, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        EXPECT_TRUE(enabled(871) && enabled(874));
        EXPECT_FALSE(enabled(872));
        // The two Ups take the list from 32, 48, 16 to 32, 16, 48 and then to 16, 32, 48. The
        // selection moves along with the item, so the second click acts on the same format.
        click(page, 871);
        click(page, 871);  // now first: Up goes grey
        EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
        EXPECT_FALSE(enabled(871));
        EXPECT_TRUE(enabled(872));
        screenshot("formats");
        click(page, 872);  // 32, 16, 48
        // LB_SETCURSEL does not notify the page. The LBN_SELCHANGE after it is what makes the
        // buttons follow the new selection.
        SendMessageA(list, LB_SETCURSEL, 2, 0);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(870, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        click(page, 874);  // 48 x 48 goes, 16 x 16 is selected
        EXPECT_EQ(listTexts(list), (std::vector<std::string>{"32 x 32 - 16 colors", "16 x 16 - 16 colors"}));
        EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
        return IDOK;
    }));
    // The listed formats come first in their edited order. The hidden ones follow in the order
    // they had among themselves, although 16 x 16 True Color had been entry 1.
    FormatOrder expected{};
    expected[0] = {32, 32, Color16};
    expected[1] = {16, 16, Color16};
    expected[2] = {16, 16, TrueColor};
    expected[3] = {24, 24, Color256};
    EXPECT_EQ(s.workspace.newFormatOrder, expected);
    EXPECT_EQ(s.settings.newFormatOrder, expected);
}

TEST_F(Preferences, AddListsTheNewFormatAfterTheSelectedOne) {
    ASSERT_TRUE(start());
    Shell& s = shell();
    FormatOrder order{};
    order[0] = {32, 32, Color16};
    order[1] = {16, 16, Color16};
    s.workspace.newFormatOrder = order;
    HWND prefs = nullptr, page = nullptr;
    std::unique_ptr<WhenGone> afterwards;
    std::vector<std::string> listed;
    EXPECT_TRUE(run(
        PageImageFormats,
        [&](HWND d) {
            prefs = d;
            page = pageWith(d, 870);
            HWND list = GetDlgItem(page, 870);
            // The first of two items is selected, so the new format should come in at index 1 and
            // push 16 x 16 down to index 2.
            SendMessageA(list, LB_SETCURSEL, 0, 0);
            SendMessageA(page, WM_COMMAND, MAKEWPARAM(870, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
            // Add opens a modal dialog, so its click is posted, and returning 0 keeps Preferences
            // open meanwhile.
            PostMessageA(page, WM_COMMAND, MAKEWPARAM(873, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, 873)));
            return 0;
        },
        [&](HWND d) {
            if (!GetDlgItem(d, 1055) || !GetDlgItem(d, 1063)) return false;
            SetDlgItemTextA(d, 1055, "64");
            SetDlgItemTextA(d, 1057, "64");
            SendMessageA(GetDlgItem(d, 1060), BM_CLICK, 0, 0);
            press(d, IDOK);
            // The list is read only after the Add dialog has closed, since the new format is not
            // listed before its OK has been handled. OK in Preferences then stores the order.
            afterwards = std::make_unique<WhenGone>(d, [&] {
                listed = listTexts(GetDlgItem(page, 870));
                EXPECT_EQ(SendDlgItemMessageA(page, 870, LB_GETCURSEL, 0, 0), 1);
                press(prefs, IDOK);
            });
            return true;
        }));
    EXPECT_EQ(listed, (std::vector<std::string>{"32 x 32 - 16 colors", "64 x 64 - 16 colors", "16 x 16 - 16 colors"}));
    EXPECT_EQ(s.workspace.newFormatOrder[1], (FormatOrderEntry{64, 64, Color16}));
    EXPECT_EQ(s.workspace.newFormatOrder[2], (FormatOrderEntry{16, 16, Color16}));
}

TEST_F(Preferences, AddIsGreyWhenTheOrderIsFullCountingEntriesNotListed) {
    ASSERT_TRUE(start());
    Shell& s = shell();
    s.display.colorLimit = Color256;
    FormatOrder order{};
    // Each entry gets its own size, 8 x 8, 9 x 9 and so on, so the order is full and has no
    // duplicates. Entry 5 then becomes True Color and drops out of the list, though it still takes
    // up a place.
    for (int k = 0; k < kFormatOrderEntries; ++k) order[size_t(k)] = {8 + k, 8 + k, Color16};
    order[5].colorFormat = TrueColor;  // kept, but not listed
    s.workspace.newFormatOrder = order;
    run(PageImageFormats, [&](HWND d) {
        HWND page = pageWith(d, 870);
        EXPECT_EQ(SendDlgItemMessageA(page, 870, LB_GETCOUNT, 0, 0), kFormatOrderEntries - 1);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 873)));
        // Removing one makes room.
        SendDlgItemMessageA(page, 870, LB_SETCURSEL, 0, 0);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(870, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(page, 870)));
        click(page, 874);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 873)));
        return IDCANCEL;
    });
    EXPECT_EQ(s.workspace.newFormatOrder, order) << "Cancel drops the edits";
}

TEST_F(Preferences, LargeAndDarkApplyAtOnceAndCancelTakesThemBack) {
    storeFirstFormat(32, 32, WindowsXP);  // a clear image: the canvas shows the texture
    ASSERT_TRUE(start());
    StateBlock& st = shell().settings.state;
    st.textureOptions = 0x101 | 8;  // grid on, Medium, Light
    st.gridColor1 = 0xFFFFFF;
    st.gridColor2 = 0xC0C0C0;
    // `st` refers to the live settings, so the values to go back to need a real copy.
    const StateBlock before = st;
    // Cancel goes first: it has to bring back Medium and Light, which the OK pass expects to find
    // selected when the dialog opens again.
    for (int button : {IDCANCEL, IDOK}) {
        run(PageTransparency, [&](HWND d) {
            HWND page = pageWith(d, 770);
            EXPECT_EQ(SendDlgItemMessageA(page, 770, CB_GETCURSEL, 0, 0), 1);
            EXPECT_EQ(SendDlgItemMessageA(page, 771, CB_GETCURSEL, 0, 0), SchemeLight);
            chooseItem(page, 770, 2);
            // The settings change while the dialog is still open. The cell size bits go from 8 to
            // 12 here, and choosing Dark below turns 0x101 into 0x301 and leaves the 12 alone.
            EXPECT_EQ(st.textureOptions & kTextureCellMask, 12u);
            chooseItem(page, 771, SchemeDark);
            EXPECT_EQ(st.gridColor1, 0x666666u);
            EXPECT_EQ(st.gridColor2, 0x333333u);
            EXPECT_EQ(st.textureOptions, 0x301u | 12u);
            if (button == IDOK) screenshot("transparency");
            return button;
        });
        if (button == IDCANCEL) {
            EXPECT_EQ(st.textureOptions, before.textureOptions);
            EXPECT_EQ(st.gridColor1, before.gridColor1);
            EXPECT_EQ(st.gridColor2, before.gridColor2);
        }
    }
    EXPECT_EQ(st.textureOptions, 0x301u | 12u);
    EXPECT_EQ(st.gridColor2, 0x333333u);
}

TEST_F(Preferences, CustomGridCancelledOnTheSecondColourChangesNothing) {
    ASSERT_TRUE(start());
    StateBlock& st = shell().settings.state;
    st.textureOptions = 0x208;  // Medium scheme
    st.gridColor1 = 0x999999;
    st.gridColor2 = 0x666666;
    HWND prefs = nullptr;
    std::unique_ptr<WhenGone> afterwards;
    std::vector<std::string> titles;
    run(
        PageTransparency,
        [&](HWND d) {
            prefs = d;
            HWND page = pageWith(d, 771);
            HWND combo = GetDlgItem(page, 771);
            SendMessageA(combo, CB_SETCURSEL, SchemeCustom, 0);
            // Choosing Custom asks for two colours in modal dialogs one after the other, so the
            // notification is posted to let this callback return.
            PostMessageA(page, WM_COMMAND, MAKEWPARAM(771, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
            return 0;
        },
        [&](HWND d) {
            if (!isColorDialog(d)) return false;
            titles.push_back(gui::windowText(d));
            setShownColor(d, 1, 1, 1);
            // `titles` also counts the colour dialogs: the first is confirmed and the second
            // cancelled. Only the second gets a WhenGone, as Preferences must stay open in
            // between.
            if (titles.size() == 1) {
                press(d, IDOK);
            } else {
                press(d, IDCANCEL);
                // Preferences itself is closed with OK, so unchanged settings at the end come from
                // the cancelled second colour and not from cancelling Preferences.
                afterwards = std::make_unique<WhenGone>(d, [&] { press(prefs, IDOK); });
            }
            return true;
        });
    EXPECT_EQ(titles, (std::vector<std::string>{"Choose Grid Color 1", "Choose Grid Color 2"}));
    EXPECT_EQ(st.gridColor1, 0x999999u);
    EXPECT_EQ(st.gridColor2, 0x666666u);
    // The scheme bits are unchanged too, so the choice of Custom was dropped together with the
    // first colour.
    EXPECT_EQ(st.textureOptions, 0x208u);
}

TEST_F(Preferences, OpenedOnImageFormatsItOpensThereAgainNextTime) {
    ASSERT_TRUE(start());
    // The first pass names the page and the second asks for the remembered one. Both end with
    // Cancel, so the page is remembered even when the dialog's other changes are dropped.
    for (int page : {int(PageImageFormats), -1}) {
        run(page, [&](HWND d) {
            EXPECT_EQ(SendDlgItemMessageA(d, kTab, TCM_GETCURSEL, 0, 0), PageImageFormats);
            HWND formats = pageWith(d, 870);
            EXPECT_TRUE(formats && IsWindowVisible(formats));
            // Only the shown page has been made.
            EXPECT_EQ(pageWith(d, 760), nullptr);
            // The dialog's left edge is a multiple of 8.
            EXPECT_EQ(gui::windowRect(d).left % 8, 0);
            return IDCANCEL;
        });
    }
    EXPECT_EQ(preferencePage(shell().settings.state.preferenceBits), PageImageFormats);
}

}  // namespace
}  // namespace easelry::inproc
