// Start-up to the first painted frame: the editor beside a minimal Win32
// program that shows one window (this benchmark started with "--window"),
// each started as a new process in turn, A B A B, timed from CreateProcess
// to its window being visible and painted, then closed. The editor shows its
// floating windows after its frame has painted; the time until they are up
// too is printed beside. Medians and their ratio are printed with the goal
// beside them.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_clock.h"

namespace {

constexpr int kRuns = 7;

// The minimal program: one window, painted, until it is closed.
int minimalWindow() {
    WNDCLASSA c{};
    c.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_DESTROY) PostQuitMessage(0);
        return DefWindowProcA(w, m, wp, lp);
    };
    c.hInstance = GetModuleHandleA(nullptr);
    c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    c.lpszClassName = "MinimalBenchWindow";
    RegisterClassA(&c);
    HWND w = CreateWindowA(c.lpszClassName, "Minimal", WS_OVERLAPPEDWINDOW, 100, 100, 640, 480, nullptr, nullptr,
                           c.hInstance, nullptr);
    ShowWindow(w, SW_SHOW);
    UpdateWindow(w);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}

struct Found {
    DWORD pid;
    const char* className;
    HWND window;
};

BOOL CALLBACK findVisible(HWND w, LPARAM l) {
    auto* f = reinterpret_cast<Found*>(l);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    char name[64] = {};
    GetClassNameA(w, name, sizeof name);
    if (pid == f->pid && IsWindowVisible(w) && lstrcmpA(name, f->className) == 0) {
        f->window = w;
        return FALSE;
    }
    return TRUE;
}

struct StartTimes {
    double painted = -1;  // the main window shown and answering after its first paint
    double complete = -1; // and then `lastClass` shown and answering too
};

// Seconds from the start of `commandLine` to its `className` window shown
// and answering after its first paint, and to its `lastClass` window (the
// last to come up) shown as well; negative when one never came.
StartTimes timeStart(const std::string& commandLine, const char* className, const char* lastClass) {
    StartTimes times;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string line = commandLine;
    const double t0 = secondsNow();
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return times;
    auto waitShown = [&](const char* name) -> HWND {
        Found f{pi.dwProcessId, name, nullptr};
        for (int i = 0; i < 30000 && !f.window; ++i) {
            EnumWindows(findVisible, reinterpret_cast<LPARAM>(&f));
            if (!f.window) Sleep(1);
        }
        // The window answers once its thread has run what came before.
        DWORD_PTR r = 0;
        if (f.window) SendMessageTimeoutA(f.window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &r);
        return f.window;
    };
    if (HWND main = waitShown(className)) {
        times.painted = secondsNow() - t0;
        if (lastClass == nullptr) times.complete = times.painted;
        else if (waitShown(lastClass)) times.complete = secondsNow() - t0;
        PostMessageA(main, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--window") return minimalWindow();
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string folder(self);
    folder = folder.substr(0, folder.find_last_of('\\') + 1);
    // The editor on a settings key of its own, so that nothing a user keeps is touched.
    SetEnvironmentVariableA("EASELRY_SETTINGS_KEY", "Software\\IkonelBench\\Startup");
    const std::string editor = "\"" + folder + "easelry.exe\"";
    const std::string minimal = "\"" + std::string(self) + "\" --window";
    // The editor's floating windows come up after its frame has painted; the
    // palette is the last of them.
    timeStart(editor, "PXWFrame", "PXWPAlette");  // warm-up: the first start fills Wine's caches
    timeStart(minimal, "MinimalBenchWindow", nullptr);
    std::vector<double> a, b, all;
    for (int i = 0; i < kRuns; ++i) {
        const StartTimes ta = timeStart(editor, "PXWFrame", "PXWPAlette");
        const StartTimes tb = timeStart(minimal, "MinimalBenchWindow", nullptr);
        if (ta.complete < 0 || tb.painted < 0) {
            std::puts("a program did not show its window");
            return 1;
        }
        a.push_back(ta.painted);
        all.push_back(ta.complete);
        b.push_back(tb.painted);
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\IkonelBench");
    const double ma = median(a), mb = median(b), mall = median(all);
    std::printf("Start-up to the first painted frame, median of %d runs each\n", kRuns);
    std::printf("  editor:          %8.1f ms\n", ma * 1000);
    std::printf("  minimal window:  %8.1f ms\n", mb * 1000);
    std::printf("  editor / minimal: %.2f (goal: at most 1.5)\n", ma / mb);
    std::printf("  with the floating windows shown too: %.1f ms, %.2f the minimal window\n", mall * 1000, mall / mb);
    return 0;
}
