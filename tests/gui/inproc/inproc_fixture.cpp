#include "inproc_fixture.h"

#include <algorithm>
#include <cctype>

#include "app/settings.h"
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

namespace {
DialogDriver* activeDriver = nullptr;
}

void CALLBACK ModalAnswerer::onTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (!activeAnswerer) return;
    if (activeDriver) DialogDriver::onTimer(nullptr, 0, 0, 0);
    DWORD pid = GetCurrentProcessId();
    for (HWND box : gui::topLevelWindows(pid, "#32770")) {
        if (!IsWindowVisible(box)) continue;
        if (activeDriver && activeDriver->took(box)) continue;
        activeAnswerer->texts.push_back(gui::messageBoxText(box));
        PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(activeAnswerer->button_), 0);
    }
}

DialogDriver::DialogDriver(std::function<bool(HWND)> answer) : answer_(std::move(answer)) {
    activeDriver = this;
    timer_ = SetTimer(nullptr, 0, 50, onTimer);
}

DialogDriver::~DialogDriver() {
    KillTimer(nullptr, timer_);
    activeDriver = nullptr;
}

bool DialogDriver::took(HWND dialog) const {
    return std::find(seen_.begin(), seen_.end(), dialog) != seen_.end() ||
           std::find(offering_.begin(), offering_.end(), dialog) != offering_.end();
}

void CALLBACK DialogDriver::onTimer(HWND, UINT, UINT_PTR, DWORD) {
    DialogDriver* d = activeDriver;
    if (!d) return;
    for (HWND dialog : gui::topLevelWindows(GetCurrentProcessId(), "#32770")) {
        if (!IsWindowVisible(dialog)) continue;
        if (d->took(dialog)) continue;
        // A callback that pumps messages (a screenshot, a nested wait) must
        // not be offered its own dialog again meanwhile.
        d->offering_.push_back(dialog);
        bool handledIt = d->answer_(dialog);
        d->offering_.erase(std::find(d->offering_.begin(), d->offering_.end(), dialog));
        if (handledIt) {
            d->seen_.push_back(dialog);
            ++d->handled;
        }
    }
}

bool answerFileDialog(HWND dialog, const std::string& path) {
    // The file name box: a combo box (cmb13) in the newer dialogs, an edit
    // box (edt1) in the older.
    HWND name = GetDlgItem(dialog, 0x47C);
    if (!name) name = GetDlgItem(dialog, 0x480);
    if (!name) return false;
    SetWindowTextA(name, path.c_str());
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    return true;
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

void InProcessTest::storeFirstFormat(int32_t width, int32_t height, int32_t colorFormat) {
    FormatOrder order{};
    order[0] = {width, height, colorFormat};
    auto bytes = encodeFormatOrder(order);
    settings.writeBinary("Persistent", "New Format Order", bytes.data(), bytes.size());
}

void InProcessTest::TearDown() {
    {
        // A test that left the icon changed is answered "No" when it closes.
        ModalAnswerer discard(IDNO);
        if (shell().frame) close();
    }
    if (shell().frame) DestroyWindow(shell().frame);
    pumpPending();
    resetShell();
    settings.removeTree();
    SetEnvironmentVariableA("EASELRY_SETTINGS_KEY", nullptr);
}

std::string InProcessTest::screenshot(const std::string& suffix) {
    const std::string folder = gui::artifactsFolder();
    if (folder.empty() || !gui::makeFolders(folder)) return {};
    pumpPending();
    gui::RgbImage image;
    gui::captureScreenSettled(image);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    if (!suffix.empty()) name += "-" + suffix;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
    const std::string path = folder + "\\" + name + ".png";
    return gui::savePng(path, image) ? path : std::string();
}

}  // namespace easelry::inproc
