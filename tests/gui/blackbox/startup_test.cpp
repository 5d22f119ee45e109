// Starting the program as a user or the library program would: the frame it
// shows, where it puts it, and how it ends when there is nothing to edit.
#include "blackbox_test.h"

namespace easelry::gui {
namespace {

// Runs the program with different command lines and judges it by its windows, its exit code and
// the settings it leaves. The command line decides between a new icon, the New Resource dialog and
// linked mode, so most tests follow one path: start, wait for the frame, check, close. The linked
// tests wait for a message box instead and expect the process to end after it. The restart test
// passes its rectangle from one process to the next through the stored State alone, so the first
// process must be closed before the second starts.
constexpr const char kUntitledTitle[] = "Ikonel Easelry- untitled";
// Caption of the linked-mode message box, which names no document.
constexpr const char kProductCaption[] = "Ikonel Easelry";
constexpr const char kNoPartnerText[] = "Initiating Shelfkeeper is not responding to open DDE link.";

using Startup = BlackBoxTest;

TEST_F(Startup, NewIconIsUntitled) {
    Process* p = start();
    ASSERT_NE(p, nullptr);
    HWND frame = waitForFrame(*p);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(windowText(frame), kUntitledTitle);
    // An empty description means that no dialog was found; the same helper supplies the details in
    // failure messages.
    EXPECT_EQ(describeDialogs(p->id()), "") << "no dialog beside the tool windows";
    screenshot();
    DWORD code = 99;
    ASSERT_TRUE(closeFrame(*p, frame, &code));
    EXPECT_EQ(code, 0u);
}

TEST_F(Startup, FirstRunPlacesTheFrameRightOfCentre) {
    // The default place applies only without stored settings, as a saved frame rectangle would be
    // restored instead.
    ASSERT_FALSE(settings().exists("Persistent"));
    Process* p = start();
    ASSERT_NE(p, nullptr);
    HWND frame = waitForFrame(*p);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(p->settle());
    const RECT r = windowRect(frame);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const int border = GetSystemMetrics(SM_CXFRAME);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    // With a screen 1920 wide, a border of 4 and a frame 800 wide, left is 1920 - (8 + 182) - 800
    // = 930, which leaves 190 pixels free on the right.
    EXPECT_EQ(r.left, screenWidth - (2 * border + 182) - width)
        << "screen " << screenWidth << ", border " << border << ", width " << width;
    // Centred vertically in whole pixels: a frame 600 high on a screen of 1080 starts at 240.
    EXPECT_EQ(r.top, (screenHeight - height) / 2) << "screen " << screenHeight << ", height " << height;
    screenshot();
    ASSERT_TRUE(closeFrame(*p, frame));
}

TEST_F(Startup, SecondRunRestoresTheFrameMovedInTheFirst) {
    // Declared outside the block because it is compared with the stored bytes and with the second
    // run's frame.
    RECT moved{};
    {
        Process* p = start();
        ASSERT_NE(p, nullptr);
        HWND frame = waitForFrame(*p);
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(p->settle());
        const RECT first = windowRect(frame);
        // Somewhere else, and a little larger than the first run's minimum.
        moved = RECT{60, 80, 60 + (first.right - first.left) + 40, 80 + (first.bottom - first.top) + 24};
        // SetWindowPos takes a width and a height, hence the differences; the flags keep the
        // stacking order and the active window as they are.
        ASSERT_TRUE(SetWindowPos(frame, nullptr, moved.left, moved.top, moved.right - moved.left,
                                 moved.bottom - moved.top, SWP_NOZORDER | SWP_NOACTIVATE));
        ASSERT_TRUE(waitUntil(
            [&] {
                // The window belongs to another process, so its rectangle is read back until it
                // matches instead of being taken for granted.
                const RECT now = windowRect(frame);
                return EqualRect(&moved, &now) != 0;
            },
            kTimeoutMs))
            << "the frame did not take the new rectangle";
        ASSERT_TRUE(p->settle());
        screenshot("moved");
        DWORD code = 99;
        ASSERT_TRUE(closeFrame(*p, frame, &code));
        EXPECT_EQ(code, 0u);
    }

    const auto state = settings().readBytes("Persistent", "State");
    ASSERT_TRUE(state.has_value()) << "no State after the first run";
    ASSERT_EQ(state->size(), 1076u);
    // The block holds left, top, width and height, so the last two are differences of the moved
    // corners.
    EXPECT_EQ(le32(*state, 0), moved.left);
    EXPECT_EQ(le32(*state, 4), moved.top);
    EXPECT_EQ(le32(*state, 8), moved.right - moved.left);
    EXPECT_EQ(le32(*state, 12), moved.bottom - moved.top);
    EXPECT_NE(le32(*state, 24), 0) << "no saved layout (preview window left is 0)";

    Process* p = start();
    ASSERT_NE(p, nullptr);
    HWND frame = waitForFrame(*p);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(p->settle());
    // Read after settle, so that a late move during start-up is not missed. All four edges are
    // compared, which covers the size as well as the position.
    const RECT restored = windowRect(frame);
    EXPECT_EQ(restored.left, moved.left);
    EXPECT_EQ(restored.top, moved.top);
    EXPECT_EQ(restored.right, moved.right);
    EXPECT_EQ(restored.bottom, moved.bottom);
    screenshot("restored");
    ASSERT_TRUE(closeFrame(*p, frame));
}

TEST_F(Startup, MissingFileGivesANewUntitledIcon) {
    const std::string missing = workFolder() + "\\missing.ico";
    // The test means nothing if the file is there, so its absence is checked first.
    ASSERT_FALSE(fileExists(missing));
    // Quoted, unquoted, and quoted without the closing quote.
    const std::string commandLines[] = {"\"" + missing + "\"", missing, "\"" + missing};
    for (const std::string& commandLine : commandLines) {
        SCOPED_TRACE(commandLine);
        // The text is handed over as it stands; the quotes, or their lack, belong to the case.
        Process* p = start(commandLine);
        ASSERT_NE(p, nullptr);
        HWND frame = waitForFrame(*p);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(windowText(frame), kUntitledTitle);
        EXPECT_EQ(describeDialogs(p->id()), "") << "a missing file is not reported";
        // The loop variable refers to the array element itself, so comparing addresses picks out
        // the first case and takes one picture instead of three.
        if (&commandLine == &commandLines[0]) screenshot();
        // Each process is closed before the next case starts.
        ASSERT_TRUE(closeFrame(*p, frame));
    }
}

TEST_F(Startup, HashStartsWithTheFrameAndAsksForANewCursor) {
    Process* p = start("#");
    ASSERT_NE(p, nullptr);
    HWND frame = waitForFrame(*p);
    ASSERT_NE(frame, nullptr);
    HWND dialog = waitForDialog(*p, kTimeoutMs);
    ASSERT_NE(dialog, nullptr) << "no New Resource dialog";
    EXPECT_TRUE(IsWindowVisible(frame));
    screenshot();

    // Icon (1090) disabled, Cursor (1091) chosen, Cancel hidden.
    HWND icon = findChild(dialog, 1090);
    HWND cursor = findChild(dialog, 1091);
    HWND cancel = findChild(dialog, IDCANCEL);
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(cursor, nullptr);
    EXPECT_FALSE(IsWindowEnabled(icon));
    EXPECT_EQ(buttonCheck(cursor), BST_CHECKED);
    EXPECT_EQ(buttonCheck(icon), BST_UNCHECKED);
    // A missing button counts as hidden too, so the null test comes first; for the same reason
    // cancel has no ASSERT of its own above.
    EXPECT_TRUE(cancel == nullptr || !IsWindowVisible(cancel));

    // Escape leaves the icon made at start-up.
    ASSERT_TRUE(postKey(dialog, VK_ESCAPE)) << "the dialog went away by itself; the frame reads \""
                                            << windowText(frame) << "\"; " << describeDialogs(p->id());
    ASSERT_TRUE(waitForWindowGone(dialog, kTimeoutMs)) << describeDialogs(p->id());
    // Escape must end the dialog only, not the program behind it.
    EXPECT_TRUE(p->running());
    EXPECT_EQ(windowText(frame), kUntitledTitle);
    DWORD code = 99;
    ASSERT_TRUE(closeFrame(*p, frame, &code));
    EXPECT_EQ(code, 0u);
}

// Linked mode without the library program: a box says so, and once it is
// dismissed the program ends by itself.
struct LinkedCase {
    // Becomes the end of the test's name, where GoogleTest allows no spaces or punctuation.
    const char* name;
    const char* commandLine;
};

// GoogleTest finds this overload through the type's namespace and shows the command line in its
// output; without it the struct would be printed as raw bytes.
void PrintTo(const LinkedCase& c, std::ostream* os) { *os << '"' << c.commandLine << '"'; }

// BlackBoxTest already is a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class LinkedWithoutPartner : public BlackBoxTest, public ::testing::WithParamInterface<LinkedCase> {};

TEST_P(LinkedWithoutPartner, ReportsAndEndsAfterTheBox) {
    Process* p = start(GetParam().commandLine);
    ASSERT_NE(p, nullptr);
    // The longer-named start timeout is used because this wait also covers the start of the
    // process, with no frame to wait for first.
    HWND box = waitForDialog(*p, kStartTimeoutMs);
    ASSERT_NE(box, nullptr) << "no message box; the program "
                            << (p->running() ? "is running" : "has ended");
    EXPECT_EQ(windowText(box), kProductCaption);
    EXPECT_EQ(messageBoxText(box), kNoPartnerText);
    EXPECT_EQ(windowOwner(box), nullptr) << "the box has an owner window";
    EXPECT_TRUE(topLevelWindows(p->id(), "PXWFrame", true).empty()) << "the frame is shown with no workspace";
    screenshot();

    ASSERT_TRUE(pressButton(box, IDOK));
    DWORD code = 99;
    // waitExit stands in for closeFrame here: no frame is shown that could be closed, so the
    // process has to finish on its own.
    ASSERT_TRUE(p->waitExit(kTimeoutMs, &code)) << "still running after the box:\n" << describeDialogs(p->id());
    EXPECT_EQ(code, 0u);
    // Linked mode keeps no recent-file list.
    EXPECT_FALSE(settings().exists("MRU List"));
}

// The lambda gives readable names, such as
// Startup/LinkedWithoutPartner.ReportsAndEndsAfterTheBox/NewIcon, in place of a running index.
INSTANTIATE_TEST_SUITE_P(Startup, LinkedWithoutPartner,
                         ::testing::Values(LinkedCase{"NewIcon", "!N"}, LinkedCase{"IconOfTopic", "!Xtopic"}),
                         [](const ::testing::TestParamInfo<LinkedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace easelry::gui
