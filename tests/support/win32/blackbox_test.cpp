// The black-box GUI tests' fixture: a program started per test with its own settings, nothing left running.
#include "blackbox_test.h"

namespace easelry::gui {

namespace {

// Gives a GUI test its own registry key and work folder, starts programs that use both, and cleans
// up afterwards. SetUp derives the two places from the test name and process id, and start() fills
// them in where the caller left them blank. Started programs stay in processes_, which the
// screenshot methods use to let windows catch up and TearDown uses to find survivors. start(),
// waitForFrame() and closeFrame() record a non-fatal failure and return null or false, so a test
// body must check the result before going on.
std::string safeName(std::string name) {
    for (char& c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '-' || c == '_';
        if (!plain) c = '_';
    }
    return name;
}

std::string tempFolder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    // A result above MAX_PATH is the size a larger buffer would need, not a length written, so it
    // takes the fallback as well.
    std::string path = (n > 0 && n <= MAX_PATH) ? narrow(std::wstring_view(buffer, n)) : std::string("C:\\");
    if (path.empty() || path.back() != '\\') path += '\\';
    return path;
}

}  // namespace

std::string BlackBoxTest::testName() const {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info) return "unnamed";
    // Parameterized tests have slashes in their names, which would split a path:
    // "Gui/Open.Close/1" becomes "Gui_Open.Close_1".
    return safeName(std::string(info->test_suite_name()) + "." + info->name());
}

void BlackBoxTest::SetUp() {
    const std::string unique = testName() + "-" + std::to_string(GetCurrentProcessId());
    settings_ = RegistryKey("Software\\IkonelTest\\" + unique);
    // A failed removal is accepted when there was no key to remove.
    ASSERT_TRUE(settings_.removeTree() || !settings_.exists()) << "cannot clear " << settings_.path();
    workFolder_ = tempFolder() + "easelry-gui\\" + unique;
    removeFolderTree(workFolder_);
    ASSERT_TRUE(makeFolders(workFolder_)) << "cannot create " << workFolder_;
    ASSERT_FALSE(programPath().empty()) << "EASELRY_EXE does not name the program to test";
    ASSERT_TRUE(fileExists(programPath())) << "no program at " << programPath();
}

// Also runs after a failed assertion in SetUp, so members may still be unset.
void BlackBoxTest::TearDown() {
    for (auto& p : processes_) {
        if (!p->running()) continue;
        // The picture and the dialog texts have to be taken before terminate(), which takes the
        // windows away.
        const std::string shot = screenshot("left-running");
        ADD_FAILURE() << "the program was still running at the end of the test and has been ended: "
                      << p->commandLine() << "\n"
                      << describeDialogs(p->id()) << (shot.empty() ? "" : "screen: " + shot);
        p->terminate();
        EXPECT_FALSE(p->running()) << "the program could not be ended: " << p->commandLine();
    }
    // Pointers handed out by start() dangle from here on.
    processes_.clear();
    EXPECT_TRUE(settings_.removeTree()) << "cannot delete " << settings_.path();
    // The parent goes too once the last test's key is gone (fails harmlessly
    // while other keys remain).
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\IkonelTest");
    if (!workFolder_.empty()) removeFolderTree(workFolder_);
}

Process* BlackBoxTest::start(const std::string& arguments) {
    LaunchOptions options;
    options.arguments = arguments;
    return start(std::move(options));
}

// The returned pointer is not owned by the caller. It stays valid until TearDown, even as more
// programs start, because the list holds unique_ptrs.
Process* BlackBoxTest::start(LaunchOptions options) {
    if (options.settingsKey.empty()) options.settingsKey = settings_.path();
    if (options.workFolder.empty()) options.workFolder = workFolder_;
    auto process = std::make_unique<Process>();
    std::string error;
    if (!process->start(options, &error)) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    processes_.push_back(std::move(process));
    return processes_.back().get();
}

HWND BlackBoxTest::waitForFrame(const Process& process, DWORD timeoutMs) {
    HWND frame = waitForWindow(process, "PXWFrame", timeoutMs);
    if (!frame) {
        std::string what;
        // An exit code exists only once the program has ended, so this tells an early exit from a
        // window that never came.
        if (auto code = process.exitCode())
            what = "the program ended with code " + std::to_string(*code);
        else
            what = "the program is running; dialogs shown:\n" + describeDialogs(process.id());
        ADD_FAILURE() << "no visible PXWFrame window of " << process.commandLine() << "; " << what;
    }
    return frame;
}

bool BlackBoxTest::closeFrame(const Process& process, HWND frame, DWORD* exitCode) {
    if (!postClose(frame)) {
        ADD_FAILURE() << "cannot post WM_CLOSE to the frame";
        return false;
    }
    // A dialog opened in answer to WM_CLOSE can keep the program alive, hence the dialog texts in
    // the failure.
    if (!process.waitExit(kTimeoutMs, exitCode)) {
        ADD_FAILURE() << "the program did not end after WM_CLOSE; dialogs shown:\n" << describeDialogs(process.id());
        return false;
    }
    return true;
}

std::string BlackBoxTest::savedShot(const RgbImage& image, const std::string& suffix) {
    const std::string folder = artifactsFolder();
    // An empty result means no picture was saved; without an artifacts folder that is the normal
    // outcome, not a failure.
    if (!image.valid() || folder.empty() || !makeFolders(folder)) return {};
    const std::string path = folder + "\\" + testName() + (suffix.empty() ? "" : "-" + safeName(suffix)) + ".png";
    return savePng(path, image) ? path : std::string();
}

std::string BlackBoxTest::screenshot(const std::string& suffix) {
    // The result is ignored so that a hung program still gets its picture.
    for (auto& p : processes_) p->settle(2000);
    RgbImage image;
    captureScreenSettled(image);
    return savedShot(image, suffix);
}

std::string BlackBoxTest::screenshotOf(HWND window, const std::string& suffix) {
    for (auto& p : processes_) p->settle(2000);
    RgbImage image;
    captureScreenSettled(image);  // only to wait for drawing to finish
    captureWindow(window, image);
    return savedShot(image, suffix);
}

}  // namespace easelry::gui
