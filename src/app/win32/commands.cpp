#include "app/win32/commands.h"

#include <string>
#include <vector>

#include "app/dropped_files.h"
#include "app/win32/ansi_text.h"
#include "app/win32/companion.h"
#include "app/win32/file_commands.h"
#include "app/win32/frame.h"
#include "app/win32/language.h"
#include "app/win32/shell.h"

namespace easelry {

namespace {

// Starts a program from the program's folder with no arguments.
void startProgramFromOwnFolder(const char* fileName) {
    std::string path = shell().programDir + "\\" + fileName;
    std::string commandLine = "\"" + path + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                       NORMAL_PRIORITY_CLASS, nullptr, shell().programDir.c_str(), &si, &pi)) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
}

void showBrowser() {
    HWND browser = FindWindowA("Kelvane", nullptr);
    if (browser) {
        if (IsIconic(browser)) ShowWindow(browser, SW_RESTORE);
        SetForegroundWindow(browser);
        return;
    }
    startProgramFromOwnFolder("ikbrowse.exe");
}

}  // namespace

bool isCommandAvailable(int command) {
    switch (command) {
        case 1027: case 1028: case 1031:
        case 1101: case 1102: case 1103: case 1104: case 1105: case 1106:
            return true;
        default:
            return false;
    }
}

LRESULT dispatchCommand(HWND window, WPARAM wParam, LPARAM lParam) {
    int command = LOWORD(wParam);
    switch (command) {
        case 1027: startProgramFromOwnFolder("easelry.exe"); return 1;
        case 1028: showBrowser(); return 1;
        case 1031: PostMessageA(window, WM_CLOSE, 0, 0); return 1;
        case 1101: showHelpTopics(); return 1;
        case 1102: showInternetServices(window); return 1;
        case 1103: checkLatestVersion(window); return 1;
        case 1104: showIconsOnline(window); return 1;
        case 1105: showAbout(window); return 1;
        case 1106: chooseLanguage(window); return 1;
        default: break;
    }
    DefWindowProcA(window, WM_COMMAND, wParam, lParam);
    return 1;
}

bool saveWorkspaceUnderCurrentName() {
    // Writing icon and cursor files arrives with the file formats; until
    // then nothing can be saved, and the close path stays open.
    return false;
}

void handleDroppedFiles(HDROP drop) {
    std::vector<std::string> files;
    UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count && i < kMaxDroppedFiles + 1; ++i) {
        char path[MAX_PATH];
        UINT n = DragQueryFileA(drop, i, path, sizeof path);
        if (n > 0 && n < sizeof path) files.emplace_back(path, n);
    }
    DragFinish(drop);
    finishPendingEdits();
    DropPlan plan = planDrop(files, textWalkRule());
    if (plan.open) {
        openFileCommand(plan.openPath, plan.openAsCursor ? FileType::Cur : FileType::Ico);
        return;
    }
    for (const std::string& file : plan.imports)
        if (!importImageFile(file)) break;
}

}  // namespace easelry
