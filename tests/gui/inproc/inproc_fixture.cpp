#include "inproc_fixture.h"

#include "app/win32/shell.h"
#include "app/win32/startup.h"

namespace easelry::inproc {

namespace {
ModalAnswerer* activeAnswerer = nullptr;
bool quitSeen = false;
}  // namespace

void pumpPending() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quitSeen = true;
            continue;
        }
        if (preTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return false;
        pumpPending();
        Sleep(5);
    }
    return true;
}

ModalAnswerer::ModalAnswerer(int button) : button_(button) {
    activeAnswerer = this;
    timer_ = SetTimer(nullptr, 0, 50, onTimer);
}

ModalAnswerer::~ModalAnswerer() {
    KillTimer(nullptr, timer_);
    activeAnswerer = nullptr;
}

void CALLBACK ModalAnswerer::onTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (!activeAnswerer) return;
    DWORD pid = GetCurrentProcessId();
    for (HWND box : gui::topLevelWindows(pid, "#32770")) {
        if (!IsWindowVisible(box)) continue;
        activeAnswerer->texts.push_back(gui::messageBoxText(box));
        PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(activeAnswerer->button_), 0);
    }
}

void InProcessTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string key = std::string("Software\\IkonelTest\\inproc-") + info->test_suite_name() + "-" +
                      info->name() + "-" + std::to_string(GetCurrentProcessId());
    settings = gui::RegistryKey(key);
    settings.removeTree();
    SetEnvironmentVariableA("EASELRY_SETTINGS_KEY", key.c_str());
    quitSeen = false;
}

bool InProcessTest::start(const std::string& commandLine) {
    started = beginProgram(GetModuleHandleA(nullptr), commandLine.c_str(), SW_SHOWNORMAL);
    pumpPending();
    return started;
}

void InProcessTest::close() {
    Shell& s = shell();
    if (!s.frame) return;
    quitSeen = false;
    PostMessageA(s.frame, WM_CLOSE, 0, 0);
    pumpUntil([] { return quitSeen && shell().frame == nullptr; }, 5000);
}

void InProcessTest::TearDown() {
    if (shell().frame) close();
    if (shell().frame) DestroyWindow(shell().frame);
    pumpPending();
    resetShell();
    settings.removeTree();
    SetEnvironmentVariableA("EASELRY_SETTINGS_KEY", nullptr);
}

}  // namespace easelry::inproc
