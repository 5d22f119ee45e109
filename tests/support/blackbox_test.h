#pragma once
// The fixture of the black-box tests: each test gets its own settings key and
// working folder, starts the program through `start`, and is failed if it
// leaves a process of the program running (which the fixture then ends).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui_harness.h"

namespace easelry::gui {

class BlackBoxTest : public ::testing::Test {
protected:
    // Long enough for a cold start under Wine; only failures wait this long.
    static constexpr DWORD kStartTimeoutMs = 20000;
    static constexpr DWORD kTimeoutMs = 10000;

    void SetUp() override;
    void TearDown() override;

    // "Suite.Name" with characters that cannot stand in a file or key name
    // replaced.
    std::string testName() const;
    // HKEY_CURRENT_USER\<settingsKeyPath()> is this test's settings root.
    const std::string& settingsKeyPath() const { return settings_.path(); }
    RegistryKey& settings() { return settings_; }
    // A fresh folder (Windows path) removed at the end of the test.
    const std::string& workFolder() const { return workFolder_; }

    // Starts the program with this test's settings key and working folder.
    // Failure is recorded and nullptr returned.
    Process* start(const std::string& arguments = {});
    Process* start(LaunchOptions options);

    // The visible frame of the process; on failure records what the process
    // shows instead (its message boxes) and returns nullptr.
    HWND waitForFrame(const Process& process, DWORD timeoutMs = kStartTimeoutMs);
    // Posts WM_CLOSE to the frame and waits for the process to end; true when
    // it ended, with its exit code.
    bool closeFrame(const Process& process, HWND frame, DWORD* exitCode = nullptr);

    // Saves the screen as EASELRY_ARTIFACTS\<test name>[-suffix].png once the
    // windows have finished drawing; returns the path ("" when not saved).
    std::string screenshot(const std::string& suffix = {});
    // The same for one window's rectangle on the screen.
    std::string screenshotOf(HWND window, const std::string& suffix = {});

private:
    std::string savedShot(const RgbImage& image, const std::string& suffix);
    RegistryKey settings_;
    std::string workFolder_;
    std::vector<std::unique_ptr<Process>> processes_;
};

}  // namespace easelry::gui
