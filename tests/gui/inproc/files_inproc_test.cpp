// Opening and saving icon and cursor files on the live frame.
#include <cstdio>
#include <string>

#include "app/win32/file_commands.h"
#include "app/win32/shell.h"
#include "app/win32/startup.h"
#include "formats/icon_io.h"
#include "inproc_fixture.h"

namespace easelry::inproc {
namespace {

std::string tempFolder() {
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    std::string f = std::string(folder) + "easelry-files-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(f.c_str(), nullptr);
    return f;
}

class Files : public InProcessTest {
protected:
    void SetUp() override {
        InProcessTest::SetUp();
        folder = tempFolder();
    }
    void TearDown() override {
        InProcessTest::TearDown();
        gui::removeFolderTree(folder);
    }
    std::string folder;
};

TEST_F(Files, SaveAsThenOpenFromTheCommandLine) {
    ASSERT_TRUE(start());
    std::string path = folder + "\\made.ico";
    {
        DialogDriver driver([&](HWND d) { return answerFileDialog(d, path); });
        SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1024, 0), 0);
        EXPECT_EQ(driver.handled, 1);
    }
    Shell& s = shell();
    EXPECT_EQ(s.workspace.filePath, path);
    EXPECT_FALSE(s.workspace.isUntitled);
    EXPECT_EQ(gui::windowText(s.frame), "Ikonel Easelry- " + path.substr(0, path.size() - 4));
    auto bytes = gui::readFile(path);
    ASSERT_TRUE(bytes.has_value());
    ASSERT_GE(bytes->size(), 22u);
    EXPECT_EQ((*bytes)[2], 1) << "an icon file";
    EXPECT_EQ((*bytes)[4], 1) << "the one blank image is written";
    close();
    resetShell();

    ASSERT_TRUE(start("\"" + path + "\""));
    EXPECT_EQ(shell().workspace.filePath, path);
    ASSERT_EQ(shell().workspace.formats.size(), 1u);
    EXPECT_EQ(shell().workspace.current()->width, 48);
    EXPECT_EQ(shell().recentFiles.count, 1);
}

TEST_F(Files, AFileThatIsNotAnIconIsReportedAndTheWorkspaceStays) {
    std::string path = folder + "\\bad.ico";
    ASSERT_TRUE(gui::writeFile(path, std::vector<uint8_t>(64, 0x33)));
    ASSERT_TRUE(start());
    ModalAnswerer answer(IDOK);
    EXPECT_FALSE(openFileCommand(path, FileType::Ico));
    ASSERT_EQ(answer.texts.size(), 1u);
    EXPECT_EQ(answer.texts[0], "The file \"" + path + "\" is not a valid ICO file!");
    EXPECT_TRUE(shell().workspace.isUntitled);
    EXPECT_EQ(shell().workspace.formats.size(), 1u);
}

}  // namespace
}  // namespace easelry::inproc
