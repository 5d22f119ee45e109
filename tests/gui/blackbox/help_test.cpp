// The Help menu's dialogs: each opens over the frame, shows its text and
// closes with its button, and none of them needs a network.
#include "blackbox_test.h"

namespace easelry::gui {
namespace {

// One row of the table: name becomes the end of the test's name, command is posted to the frame,
// caption picks out the dialog and closeWith is the id of the button that closes it.
struct HelpCase {
    const char* name;
    int command;
    const char* caption;
    int closeWith;
};

// GoogleTest finds this by argument-dependent lookup. Without it, a parameter prints as raw bytes,
// pointers included, which can differ from run to run.
void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.command; }

class HelpDialogs : public BlackBoxTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpDialogs, OpenOverTheFrameAndClose) {
    const HelpCase& c = GetParam();
    Process* p = start();
    ASSERT_NE(p, nullptr);
    HWND frame = waitForFrame(*p);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(postCommand(frame, c.command));
    HWND dialog = waitForDialog(*p, kTimeoutMs, c.caption);
    ASSERT_NE(dialog, nullptr) << describeDialogs(p->id());
    EXPECT_EQ(windowOwner(dialog), frame);
    screenshot();
    ASSERT_TRUE(pressButton(dialog, c.closeWith));
    ASSERT_TRUE(waitForWindowGone(dialog, kTimeoutMs));
    // Checked before the frame is closed, so a dialog that takes the program down with it is
    // noticed.
    EXPECT_TRUE(p->running());
    DWORD code = 99;
    ASSERT_TRUE(closeFrame(*p, frame, &code));
    EXPECT_EQ(code, 0u);
}

// The lambda turns each row into a name such as Help/HelpDialogs.OpenOverTheFrameAndClose/About;
// names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Help, HelpDialogs,
    ::testing::Values(HelpCase{"About", 1105, "About Ikonel Easelry", IDOK},
                      HelpCase{"InternetServices", 1102, "Internet Services and Support", IDOK},
                      HelpCase{"CheckLatestVersion", 1103, "Check Latest Version", IDOK},
                      HelpCase{"IconsOnline", 1104, "Icons Online", IDOK},
                      HelpCase{"Language", 1106, "Language", IDCANCEL}),
    [](const ::testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.name); });

using HelpTopics = BlackBoxTest;

// Help Topics opens the help window at the table of contents.
TEST_F(HelpTopics, TheHelpOpens) {
    // The + 1 keeps the last backslash, so the help file's name can follow the folder directly.
    if (!fileExists(programPath().substr(0, programPath().find_last_of('\\') + 1) + "kelvane.chm"))
        GTEST_SKIP() << "no help file beside the program";
    Process* p = start();
    ASSERT_NE(p, nullptr);
    HWND frame = waitForFrame(*p);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(postCommand(frame, 1101));
    HWND help = waitForWindow(*p, "HH Parent", kTimeoutMs);
    // Not an assertion, so that the screenshot is taken and the frame closed even when no help
    // window came.
    EXPECT_NE(help, nullptr) << describeDialogs(p->id());
    screenshot("help");
    if (help) postClose(help);
    ASSERT_TRUE(closeFrame(*p, frame));
}

}  // namespace
}  // namespace easelry::gui
