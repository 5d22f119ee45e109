// Starting the program under test and watching it end.
#include <algorithm>
#include <cwctype>

#include "gui_harness.h"

namespace easelry::gui {

namespace {

// Starts a program with an adjusted environment and keeps its process handle for waiting, reading
// the exit code and ending it. A Process owns at most one handle; start() closes the previous one,
// and moving hands it over. Closing the handle does not end the program, so terminate() must be
// called for that. Waits keep dispatching this thread's messages, while running() and exitCode()
// only look at the current state.
std::wstring upper(std::wstring_view s) {
    std::wstring out(s);
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towupper(c));
    return out;
}

// The name part of a "NAME=value" entry; entries such as "=C:=C:\x" keep
// their leading "=" in the name.
std::wstring_view entryName(std::wstring_view entry) {
    const size_t eq = entry.find(L'=', 1);
    return eq == std::wstring_view::npos ? entry : entry.substr(0, eq);
}

// Our environment with `changes` set (replacing variables of the same name,
// compared without case as Windows does), sorted by name as CreateProcess
// documents it, as a double-zero-terminated block.
std::wstring environmentBlock(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::vector<std::wstring> entries;
    if (wchar_t* block = GetEnvironmentStringsW()) {
        // The block is a run of zero-terminated strings ended by an empty one, so each step skips
        // a string and its zero.
        for (const wchar_t* p = block; *p; p += wcslen(p) + 1) entries.emplace_back(p);
        FreeEnvironmentStringsW(block);
    }
    for (const auto& [name, value] : changes) {
        const std::wstring wname = widen(name);
        const std::wstring key = upper(wname);
        // Since earlier entries of the same name are erased, the last of several changes to one
        // variable wins.
        std::erase_if(entries, [&](const std::wstring& e) { return upper(entryName(e)) == key; });
        entries.push_back(wname + L"=" + widen(value));
    }
    std::stable_sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        return upper(entryName(a)) < upper(entryName(b));
    });
    std::wstring out;
    for (const std::wstring& e : entries) {
        out += e;
        out.push_back(L'\0');
    }
    // The additional zero ends the block: "A=1" and "B=2" become A=1\0B=2\0\0. With no entries at
    // all, a second zero is needed to get the double ending.
    out.push_back(L'\0');
    if (entries.empty()) out.push_back(L'\0');
    return out;
}

// Waits on a handle while dispatching our own messages.
bool waitHandle(HANDLE handle, DWORD timeoutMs) {
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        const ULONGLONG elapsed = GetTickCount64() - start;
        const DWORD left = elapsed >= timeoutMs ? 0 : static_cast<DWORD>(timeoutMs - elapsed);
        const DWORD r = MsgWaitForMultipleObjects(1, &handle, FALSE, left, QS_ALLINPUT);
        // Index 0 is the handle; the index after it means messages are waiting, which are
        // dispatched before waiting again with the time that remains.
        if (r == WAIT_OBJECT_0) return true;
        if (r != WAIT_OBJECT_0 + 1) return false;  // timeout or failure
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

}  // namespace

Process::~Process() { close(); }

Process::Process(Process&& other) noexcept
    : handle_(other.handle_), id_(other.id_), commandLine_(std::move(other.commandLine_)) {
    // The source must let go of the handle, or its destructor would close the one now held here.
    other.handle_ = nullptr;
    other.id_ = 0;
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = other.handle_;
        id_ = other.id_;
        commandLine_ = std::move(other.commandLine_);
        other.handle_ = nullptr;
        other.id_ = 0;
    }
    return *this;
}

// commandLine_ is kept, so messages can still name the program.
void Process::close() {
    if (handle_) CloseHandle(handle_);
    handle_ = nullptr;
    id_ = 0;
}

bool Process::start(const LaunchOptions& options, std::string* error) {
    close();
    const std::string program = options.program.empty() ? programPath() : toWindowsPath(options.program);
    if (program.empty()) {
        if (error) *error = "no program to start (EASELRY_EXE is not set)";
        return false;
    }
    // The quotes keep a program path with spaces together as the first argument.
    commandLine_ = "\"" + program + "\"";
    if (!options.arguments.empty()) commandLine_ += " " + options.arguments;

    std::vector<std::pair<std::string, std::string>> changes = options.environment;
    // Added last, so settingsKey overrides an EASELRY_SETTINGS_KEY given in options.environment.
    if (!options.settingsKey.empty()) changes.emplace_back("EASELRY_SETTINGS_KEY", options.settingsKey);
    std::wstring env = environmentBlock(changes);
    std::wstring cmd = widen(commandLine_);
    cmd.push_back(L'\0');
    const std::wstring folder = widen(options.workFolder);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(options.showCommand);
    PROCESS_INFORMATION info{};
    // CreateProcessW may write to the command line, which is why it gets a mutable buffer. A null
    // folder makes the program inherit our current directory.
    if (!CreateProcessW(widen(program).c_str(), cmd.data(), nullptr, nullptr, FALSE,
                        CREATE_UNICODE_ENVIRONMENT, env.data(), folder.empty() ? nullptr : folder.c_str(),
                        &startup, &info)) {
        if (error) *error = "CreateProcess failed for " + commandLine_ + " (error " +
                            std::to_string(GetLastError()) + ")";
        return false;
    }
    CloseHandle(info.hThread);
    // While this handle is open Windows does not reuse the process id, so id_ keeps meaning this
    // program even after it ends.
    handle_ = info.hProcess;
    id_ = info.dwProcessId;
    return true;
}

bool Process::running() const {
    // A zero wait that times out means the process has not ended. A null handle counts as not
    // running.
    return handle_ && WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT;
}

bool Process::waitExit(DWORD timeoutMs, DWORD* code) const {
    if (!handle_ || !waitHandle(handle_, timeoutMs)) return false;
    if (code) {
        DWORD c = 0;
        GetExitCodeProcess(handle_, &c);
        *code = c;
    }
    return true;
}

std::optional<DWORD> Process::exitCode() const {
    // GetExitCodeProcess reports STILL_ACTIVE (259) for a live process, which would look like a
    // real exit code, so running() is asked first.
    if (!handle_ || running()) return std::nullopt;
    DWORD c = 0;
    if (!GetExitCodeProcess(handle_, &c)) return std::nullopt;
    return c;
}

void Process::terminate() {
    if (!running()) return;
    TerminateProcess(handle_, 1);
    // TerminateProcess returns before the process is gone. The wait is limited, so callers that
    // depend on the end must check running().
    waitHandle(handle_, 10000);
}

// Lets the program's windows work off what they have in hand: the WM_NULL does nothing, but its
// reply shows that the window's thread is responding. The timeout applies per window, so three
// windows at 2000 ms can take up to 6 seconds. A running program without windows counts as
// settled.
bool Process::settle(DWORD timeoutMs) const {
    if (!running()) return false;
    for (HWND w : topLevelWindows(id_)) {
        DWORD_PTR result = 0;
        // A window destroyed during the call also makes it fail; that is not a hang, so it is
        // passed over.
        if (!SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result) && IsWindow(w))
            return false;
    }
    return true;
}

}  // namespace easelry::gui
