// The program's spine in the test's own process: the first workspace, the
// menus built at run time, the accelerators, the settings read and written.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "app/settings.h"
#include "base/state_block.h"
#include "shell/win32/shell.h"
#include "app/win32/startup.h"
#include "inproc_fixture.h"

namespace easelry::inproc {
namespace {

// Starts the real program inside the test process and checks what it comes up with: frame,
// workspace, menus, accelerators and stored settings. Values a test wants the program to find are
// written through the fixture's settings before start(), and what the program stores is read back
// after close() or a session-end message. Dialog and message-box helpers are likewise set up
// before start(), because those windows appear while it runs. Menu checks turn a popup into lines
// of text and compare those, and the caption check compares captured pixels with the system's
// gradient colours.
std::string itemText(HMENU menu, int position) {
    char text[256] = {};
    GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return text;
}

// The items of a popup as "command text" lines; separators as "-" (with
// their number when they carry one).
std::vector<std::string> describe(HMENU menu) {
    std::vector<std::string> out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        // No string is requested here; the text comes from itemText by the same position, so this
        // call needs no buffer.
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU;
        GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info);
        // Separators are tested first because one may carry an id: id 1039 gives "- 1039", id 0
        // gives a bare "-".
        if (info.fType & MFT_SEPARATOR)
            out.push_back(info.wID ? "- " + std::to_string(info.wID) : "-");
        else if (info.hSubMenu)
            out.push_back("> " + itemText(menu, i));
        else
            out.push_back(std::to_string(info.wID) + " " + itemText(menu, i));
    }
    return out;
}

using Startup = InProcessTest;

TEST_F(Startup, NewIconFromThePreferredFormats) {
    ASSERT_TRUE(start());
    Shell& s = shell();
    ASSERT_NE(s.frame, nullptr);
    EXPECT_TRUE(IsWindowVisible(s.frame));
    EXPECT_TRUE(s.uiReady);
    EXPECT_TRUE(s.standaloneMode);
    EXPECT_EQ(gui::windowText(s.frame), "Ikonel Easelry- untitled");
    ASSERT_EQ(s.workspace.formats.size(), 1u);
    const ImageFormat* f = s.workspace.current();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->width, 48);
    EXPECT_EQ(f->height, 48);
    EXPECT_EQ(f->colorFormat, Color256);
    EXPECT_EQ(s.workspace.resourceType, ResourceType::Icon);
    EXPECT_FALSE(s.workspace.isDirty);
    EXPECT_TRUE(s.workspace.isUntitled);
    EXPECT_TRUE(s.palette.defaultPaletteLoaded) << "default.pal beside the program";
}

// How far colour c (0x00RRGGBB) lies from the caption gradient running from
// system colour `from` to `to` (squared, at the nearest of 16 steps).
int distanceToGradient(uint32_t c, int from, int to) {
    // A COLORREF keeps red in its lowest byte while c keeps it in bits 16 to 23, hence the macros
    // on one side and the shifts on the other.
    const COLORREF a = GetSysColor(from), b = GetSysColor(to);
    int best = INT_MAX;
    for (int k = 0; k <= 16; ++k) {
        // Signed arithmetic lets a channel fall as well as rise: from 200 to 100 at step 4 it
        // gives 200 + (-100 * 4 / 16) = 175. Steps 0 and 16 are the two end colours themselves.
        auto mix = [&](int ca, int cb) { return ca + (cb - ca) * k / 16; };
        const int dr = int((c >> 16) & 0xFF) - mix(GetRValue(a), GetRValue(b));
        const int dg = int((c >> 8) & 0xFF) - mix(GetGValue(a), GetGValue(b));
        const int db = int(c & 0xFF) - mix(GetBValue(a), GetBValue(b));
        best = std::min(best, dr * dr + dg * dg + db * db);
    }
    return best;
}

// The palette, preview and Paint Modifiers windows come up after the frame
// has painted, and with the program active their captions look active, as
// the frame's does.
TEST_F(Startup, TheFloatingWindowsComeUpWithActiveCaptions) {
    ASSERT_TRUE(start());
    Shell& s = shell();
    // The captions can only be judged once the program is active, so a failed activation stops the
    // test here with its own message.
    ASSERT_TRUE(pumpUntil([&] { return s.appActive; }, 3000)) << "the program was not activated";
    for (HWND w : {s.paletteWindow, s.previewWindow, s.paintModifiers}) {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(IsWindowVisible(w)) << gui::windowText(w);
    }
    // The condition is never true, so this pumps messages for the full 300 ms and gives the
    // captions time to repaint; the result carries no meaning.
    pumpUntil([] { return false; }, 300);
    for (HWND w : {s.paletteWindow, s.previewWindow, s.paintModifiers}) {
        SCOPED_TRACE(gui::windowText(w));
        RECT window{}, client{};
        GetWindowRect(w, &window);
        GetClientRect(w, &client);
        POINT origin{0, 0};
        // Maps the client area's corner to screen coordinates, the same system as window.top, so
        // that their difference is the height of border and caption together. A band of 30 gives
        // row 16 of the capture.
        ClientToScreen(w, &origin);
        gui::RgbImage shot;
        ASSERT_TRUE(gui::captureWindow(w, shot));
        // The caption band lies between the window's top and its client area.
        const int band = origin.y - window.top, row = band / 2 + 1;
        int active = 0, inactive = 0;
        for (int x = 0; x < shot.width; ++x) {
            const uint32_t c = shot.pixel(x, row);
            const int da = distanceToGradient(c, COLOR_ACTIVECAPTION, COLOR_GRADIENTACTIVECAPTION);
            const int di = distanceToGradient(c, COLOR_INACTIVECAPTION, COLOR_GRADIENTINACTIVECAPTION);
            // The limit is a squared distance: 9 off in each channel gives 243 and counts, 10 off
            // gives 300 and does not. A pixel equally near both gradients counts for neither side.
            if (da < 300 && da < di) ++active;
            if (di < 300 && di < da) ++inactive;
        }
        // A quarter of the row is enough, since caption text and buttons can cover part of it.
        EXPECT_GT(active, shot.width / 4) << "active-caption pixels on the caption row";
        EXPECT_LT(inactive, active) << inactive << " inactive-caption pixels";
    }
    screenshot("floating-windows");
}

TEST_F(Startup, StandaloneFileMenuIsBuiltInOrder) {
    ASSERT_TRUE(start());
    const std::vector<std::string> expected = {
        "1021 &New...", "1022 &Open...\tCtrl+O", "-", "1023 &Save\tCtrl+S", "1024 Save &As...", "-",
        "1025 P&roperties...\tAlt+Enter", "-", "1026 Pre&ferences...", "-", "1027 New &Window\tAlt+N",
        "1028 &Browser\tAlt+X", "- 1039", "1031 E&xit\tAlt+F4"};
    // Whole lists are compared, so an added, missing or moved item fails as well as a changed text
    // or id.
    EXPECT_EQ(describe(GetSubMenu(GetMenu(shell().frame), 0)), expected);
}

TEST_F(Startup, MenuBarHasItsPopupsAndTheXpEffectsAtPositionEight) {
    ASSERT_TRUE(start());
    HMENU bar = GetMenu(shell().frame);
    ASSERT_EQ(GetMenuItemCount(bar), 5);
    const char* names[] = {"&File", "&Edit", "&View", "&Tools", "&Help"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(itemText(bar, i), names[i]);
    // Positions count from zero and include separators, so inserting any item above the ninth
    // breaks the next check.
    HMENU tools = GetSubMenu(bar, 3);
    EXPECT_EQ(itemText(tools, 8), "Windows &XP Effects");
    HMENU help = GetSubMenu(bar, 4);
    std::vector<std::string> items = describe(help);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front(), "1101 Help &Topics");
    EXPECT_EQ(items.back(), "1105 &About...");
}

TEST_F(Startup, RecentFilesFromTheSettingsAreListed) {
    // These entries must be in place before start(). The number after the comma is kept in the
    // setting but does not appear in the menu text.
    settings.writeText("MRU List", "MRUCount", "2");
    settings.writeText("MRU List", "MRU1", "C:\\icons\\one.ico,1");
    settings.writeText("MRU List", "MRU2", "C:\\icons\\two.cur,2");
    ASSERT_TRUE(start());
    HMENU file = GetSubMenu(GetMenu(shell().frame), 0);
    std::vector<std::string> items = describe(file);
    // Guards the subtractions below: with fewer than five items, n - 5 would wrap round to a huge
    // index.
    ASSERT_GE(items.size(), 5u);
    size_t n = items.size();
    // Counting from the end keeps the check independent of the items above. The last item is
    // skipped; before it come separator 1039, the two files in list order and a plain separator.
    EXPECT_EQ(items[n - 5], "-");
    EXPECT_EQ(items[n - 4], "1035 &1 C:\\icons\\one.ico");
    EXPECT_EQ(items[n - 3], "1036 &2 C:\\icons\\two.cur");
    EXPECT_EQ(items[n - 2], "- 1039");
    close();
    // The round trip must keep the count and the ",2" suffix that the menu leaves out.
    EXPECT_EQ(settings.readText("MRU List", "MRUCount").value_or(""), "2");
    EXPECT_EQ(settings.readText("MRU List", "MRU2").value_or(""), "C:\\icons\\two.cur,2");
}

TEST_F(Startup, SavedFormatOrderDecidesTheFirstFormat) {
    FormatOrder order{};
    // Only the first entry decides the starting format; the second is there to show that it is not
    // picked instead.
    order[0] = {32, 32, Color16};
    order[1] = {16, 16, TrueColor};
    auto bytes = encodeFormatOrder(order);
    settings.writeBinary("Persistent", "New Format Order", bytes.data(), bytes.size());
    ASSERT_TRUE(start());
    const ImageFormat* f = shell().workspace.current();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->width, 32);
    EXPECT_EQ(f->colorFormat, Color16);
}

TEST_F(Startup, HashStartsACursor) {
    bool iconDisabled = false;
    DialogDriver driver([&](HWND d) {
        // Returning false leaves other windows alone and keeps the driver waiting for the dialog
        // that has this control.
        if (!GetDlgItem(d, 1091)) return false;
        // Read before OK is posted, because the dialog and its controls are gone once start()
        // returns.
        iconDisabled = !IsWindowEnabled(GetDlgItem(d, 1090));
        PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return true;
    });
    ASSERT_TRUE(start("#"));
    EXPECT_TRUE(iconDisabled);
    Shell& s = shell();
    EXPECT_EQ(s.workspace.resourceType, ResourceType::Cursor);
    const ImageFormat* f = s.workspace.current();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->width, 32);
    EXPECT_EQ(f->height, 32);
    EXPECT_FALSE(s.newCursorAtStart);
}

TEST_F(Startup, AcceleratorTablesDifferByMode) {
    ASSERT_TRUE(start());
    auto commandsOf = [](int table) {
        HACCEL accel = LoadAcceleratorsA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(table));
        // With a null buffer the call only returns the number of entries; the second call then
        // fills the vector sized from it.
        std::vector<ACCEL> entries(static_cast<size_t>(CopyAcceleratorTableA(accel, nullptr, 0)));
        CopyAcceleratorTableA(accel, entries.data(), static_cast<int>(entries.size()));
        std::vector<int> cmds;
        for (const ACCEL& a : entries) cmds.push_back(a.cmd);
        return cmds;
    };
    auto has = [](const std::vector<int>& v, int c) { return std::find(v.begin(), v.end(), c) != v.end(); };
    std::vector<int> standalone = commandsOf(80), linked = commandsOf(81);
    // Commands found only in the standalone table; 1030 below is the reverse case, and the longer
    // list must be in both.
    for (int c : {1022, 1023, 1025, 1027, 1028}) {
        EXPECT_TRUE(has(standalone, c)) << c;
        EXPECT_FALSE(has(linked, c)) << c;
    }
    EXPECT_TRUE(has(linked, 1030));
    EXPECT_FALSE(has(standalone, 1030));
    for (int c : {1041, 1042, 1043, 1044, 1045, 1047, 1048, 1049, 1099, 1116, 1120, 1121, 2000, 2004}) {
        EXPECT_TRUE(has(standalone, c)) << c;
        EXPECT_TRUE(has(linked, c)) << c;
    }
}

TEST_F(Startup, LinkedModeWithoutPartnerTellsTheUserAndCloses) {
    // Must exist before start(), or the message box would wait for a click that never comes.
    ModalAnswerer answer(IDOK);
    ASSERT_TRUE(start("!Xtopic"));
    Shell& s = shell();
    EXPECT_FALSE(s.standaloneMode);
    EXPECT_FALSE(s.workspaceReady);
    ASSERT_EQ(answer.texts.size(), 1u);
    EXPECT_EQ(answer.texts[0], "Initiating Shelfkeeper is not responding to open DDE link.");
    // The frame may still be there when start() returns, so messages are pumped for up to five
    // seconds until it goes.
    EXPECT_TRUE(pumpUntil([] { return shell().frame == nullptr; }, 5000)) << "the frame closes itself";
}

TEST_F(Startup, ModePLocksTheFormats) {
    ModalAnswerer answer(IDOK);
    // The text after "!P" becomes the link topic, here "abc".
    ASSERT_TRUE(start("!Pabc"));
    EXPECT_TRUE(shell().formatsLocked);
    EXPECT_EQ(shell().linkTopic, "abc");
}

// A saved layout whose frame is off every display, or has no size, still
// gives a reachable frame of at least the minimum size.
TEST_F(Startup, SavedFrameOffTheScreenComesBack) {
    struct Case {
        int left, top, width, height;
    } cases[] = {{-5000, -4000, 600, 500}, {30000, 200, 600, 500}, {100, 100, 0, 0}};
    for (const Case& c : cases) {
        StateBlock st;
        st.previewLeft = 10;  // a saved layout
        st.frameLeft = c.left;
        st.frameTop = c.top;
        st.frameWidth = c.width;
        st.frameHeight = c.height;
        auto bytes = encodeState(st);
        settings.writeBinary("Persistent", "State", bytes.data(), bytes.size());
        ASSERT_TRUE(start()) << c.left;
        RECT r = gui::windowRect(shell().frame);
        // The left edge must land between 0 and 32 pixels short of the primary screen's right
        // edge, which rules out both -5000 and 30000.
        EXPECT_GE(r.left, 0) << c.left;
        EXPECT_LT(r.left, GetSystemMetrics(SM_CXSCREEN) - 32) << c.left;
        EXPECT_GE(r.top, 0) << c.top;
        EXPECT_GE(r.right - r.left, shell().minFrameWidth);
        EXPECT_GE(r.bottom - r.top, shell().minFrameHeight);
        // Every case starts the program anew in the same process, so it is closed and its shell
        // state reset before the next layout is written.
        close();
        resetShell();
    }
}

TEST_F(Startup, ClosingWritesTheSettings) {
    ASSERT_TRUE(start());
    close();
    auto state = settings.readBytes("Persistent", "State");
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->size(), 1076u);
    // The flag is a little-endian 32-bit value at byte 68 of the block; the fallback -1 makes a
    // block too short to hold it fail.
    EXPECT_EQ(gui::le32(*state, 68).value_or(-1), 1) << "first run turns the pixel grid on";
    EXPECT_EQ(settings.readBytes("Persistent", "New Format Order").value_or(std::vector<uint8_t>{}).size(),
              240u);
    EXPECT_EQ(settings.readText("Persistent", "Color B Mode").value_or("?"), "0");
}

// Windows ending the session (log-off, shut-down) destroys no window: the
// settings and the recent files are written when the end is announced.
TEST_F(Startup, TheEndOfTheSessionWritesTheSettingsAndRecentFiles) {
    settings.writeText("MRU List", "MRUCount", "1");
    settings.writeText("MRU List", "MRU1", "C:\\icons\\one.ico,1");
    ASSERT_TRUE(start());
    // Removed while the program runs, so that finding them again later proves the session message
    // wrote them.
    settings.removeValue("Persistent", "State");
    settings.removeValue("MRU List", "MRUCount");
    SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1086, 0), 0);  // Ellipse (Filled): stored in State
    SendMessageA(shell().frame, WM_ENDSESSION, FALSE, 0);  // the end was called off: nothing written
    EXPECT_FALSE(settings.readBytes("Persistent", "State").has_value());
    // SendMessage returns only after the frame has handled the message, so the settings can be
    // read at once.
    SendMessageA(shell().frame, WM_ENDSESSION, TRUE, 0);
    const auto state = settings.readBytes("Persistent", "State");
    ASSERT_TRUE(state.has_value());
    // Command 1086 set variant 4 during this run, so the block holds the current state and not
    // just defaults.
    EXPECT_EQ(decodeState(*state).shapeVariant, 4);
    EXPECT_EQ(settings.readText("MRU List", "MRUCount").value_or(""), "1");
    // With the frame still alive, the writing cannot have come from its destruction.
    EXPECT_NE(shell().frame, nullptr) << "the frame is still there";
}

}  // namespace
}  // namespace easelry::inproc
