// Program entry, start-up, the message loop and shutdown (app/win32, the frame).
#include "app/win32/startup.h"

#include <dde.h>

#include <algorithm>
#include <string>

#include "app/command_line.h"
#include "app/frame_geometry.h"
#include "app/text_walk.h"
#include "shell/win32/ansi_text.h"
#include "app/win32/companion.h"
#include "app/win32/controls.h"
#include "app/win32/dde_link.h"
#include "app/win32/file_commands.h"
#include "app/win32/frame.h"
#include "app/win32/language.h"
#include "app/win32/menus.h"
#include "shell/win32/messages.h"
#include "app/win32/preview_window.h"
#include "app/win32/registry_store.h"
#include "app/win32/session.h"
#include "shell/win32/shell.h"
#include "shell/win32/system_library.h"
#include "app/win32/text_window.h"
#include "app/win32/views.h"
#include "palette/win32/palette_window.h"
#include "selection/win32/capture_window.h"

namespace easelry {

namespace {

// Brings the program up, runs its message loop and takes it down, with the shared Shell record as
// the state that the steps fill and later ones read. programEntry calls beginProgram, which sets
// the instance, store and folder, checks the platform, registers the window classes and hands over
// to initApplication. There the settings come before the command line, and the frame before its
// controls, menus and first view, since later steps use what earlier ones left in the Shell. A
// false result from either skips the loop. Otherwise messages pass preTranslate before dispatch,
// and the quit code becomes the program's result.
constexpr UINT kMsgTooOldPlatform = 1320;
// The size of each of the two work buffers: 131072 bytes, so 262144 for the pair.
constexpr int kWorkBufferBytes = 128 * 1024;


void readPlatformVersion(OSVERSIONINFOA& v) {
    ZeroMemory(&v, sizeof v);
    // GetVersionExA reads this size to learn which structure it was given and fails without it.
    // After a failure the zeroed major version stays 0, which beginProgram turns away as too old.
    v.dwOSVersionInfoSize = sizeof v;
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    GetVersionExA(&v);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
}

// Finds functions that not every Windows version has. They are looked up at run time, because a
// static import would keep the program from starting where one is absent. A pointer that isn't
// found stays null, so callers must test it before use.
void lookUpOptionalEntryPoints(const OSVERSIONINFOA& v) {
    Shell& s = shell();
    if (v.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        s.platformIsNT = true;
        s.entry.advapi32 = loadSystemLibrary("advapi32.dll");
        if (s.entry.advapi32) {
            // The cast goes through void* because compilers may warn about a direct cast between
            // unrelated function pointer types.
            s.entry.getNamedSecurityInfo = reinterpret_cast<OptionalEntryPoints::GetNamedSecurityInfoFn>(
                reinterpret_cast<void*>(GetProcAddress(s.entry.advapi32, "GetNamedSecurityInfoA")));
            s.entry.setNamedSecurityInfo = reinterpret_cast<OptionalEntryPoints::SetNamedSecurityInfoFn>(
                reinterpret_cast<void*>(GetProcAddress(s.entry.advapi32, "SetNamedSecurityInfoA")));
        }
    }
    // Lets through 4.10, 4.90 and everything from 5.0 on, but not 4.0.
    if ((v.dwMajorVersion == 4 && v.dwMinorVersion > 0) || v.dwMajorVersion >= 5) {
        s.entry.msimg32 = loadSystemLibrary("msimg32.dll");
        if (s.entry.msimg32) {
            s.entry.alphaBlend = reinterpret_cast<OptionalEntryPoints::AlphaBlendFn>(
                reinterpret_cast<void*>(GetProcAddress(s.entry.msimg32, "AlphaBlend")));
            s.entry.transparentBlt = reinterpret_cast<OptionalEntryPoints::TransparentBltFn>(
                reinterpret_cast<void*>(GetProcAddress(s.entry.msimg32, "TransparentBlt")));
        }
    }
    // A single flag for the rest of the program; displayCaps in the session code passes it on to
    // the workspace.
    s.alphaBlendAvailable = s.entry.alphaBlend != nullptr;
    // Version 5.0 passes this test but has no uxtheme.dll, so the null check on the module is
    // needed there.
    if (v.dwMajorVersion >= 5) {
        s.entry.uxtheme = loadSystemLibrary("uxtheme.dll");
        if (s.entry.uxtheme)
            s.entry.enableThemeDialogTexture = reinterpret_cast<OptionalEntryPoints::EnableThemeDialogTextureFn>(
                reinterpret_cast<void*>(GetProcAddress(s.entry.uxtheme, "EnableThemeDialogTexture")));
    }
}

// Must run before registerWindowClasses, which copies the arrow and capture cursors and both icons
// into the window classes. The move and hot-spot cursors are loaded later, in initApplication.
void loadSharedCursorsAndIcon() {
    Shell& s = shell();
    s.cursors.arrow = LoadCursorA(nullptr, IDC_ARROW);
    s.cursors.wait = LoadCursorA(nullptr, IDC_WAIT);
    s.cursors.colorSelector = LoadCursorA(s.instance, MAKEINTRESOURCEA(62));
    s.cursors.flood = LoadCursorA(s.instance, MAKEINTRESOURCEA(63));
    s.cursors.colorLocator = LoadCursorA(s.instance, MAKEINTRESOURCEA(68));
    s.cursors.capture = LoadCursorA(s.instance, MAKEINTRESOURCEA(69));
    // The same icon resource is loaded at the two system sizes, so Windows need not scale one for
    // the other.
    s.programIcon = static_cast<HICON>(LoadImageA(s.instance, MAKEINTRESOURCEA(50), IMAGE_ICON,
                                                  GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    s.programIconSmall = static_cast<HICON>(LoadImageA(s.instance, MAKEINTRESOURCEA(50), IMAGE_ICON,
                                                       GetSystemMetrics(SM_CXSMICON),
                                                       GetSystemMetrics(SM_CYSMICON), 0));
}

// Takes bits per pixel times planes, so one bit on four planes counts as 4 and gives 16. Depths
// without a case of their own, such as 16 and 24, give 1024.
int colorLimitOfDepth(int bitsTimesPlanes) {
    switch (bitsTimesPlanes) {
        case 1: return 2;
        case 4: return 16;
        case 8: return 256;
        case 32: return 2048;
        default: return 1024;
    }
}

void measureDisplay() {
    Shell& s = shell();
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // The previous font must be back in the DC before it is released, and the metrics are already
    // copied by now.
    SelectObject(dc, old);
    s.display.textHeight = tm.tmHeight;
    s.display.fullScreenWidth = GetSystemMetrics(SM_CXFULLSCREEN);
    s.display.fullScreenHeight = GetSystemMetrics(SM_CYFULLSCREEN);
    s.display.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    s.display.screenHeight = GetSystemMetrics(SM_CYSCREEN);
    s.display.pixelsPerInchX = GetDeviceCaps(dc, LOGPIXELSX);
    s.display.pixelsPerInchY = GetDeviceCaps(dc, LOGPIXELSY);
    s.display.hardwarePalette = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0;
    s.display.colorLimit = colorLimitOfDepth(GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES));
    ReleaseDC(nullptr, dc);
}

// The long form of a path that holds "~" (a short 8.3 name).
std::string longPathOf(const std::string& path) {
    char buffer[MAX_PATH];
    DWORD n = GetLongPathNameA(path.c_str(), buffer, sizeof buffer);
    // A result of 0 means failure, and one as large as the buffer means the path did not fit.
    // Either way the path is used as it was given.
    if (n == 0 || n >= sizeof buffer) return path;
    return std::string(buffer, n);
}

// Probes by opening the file and closing it at once. Since only read sharing is allowed, a file
// that another program holds open for writing also counts as unreadable.
bool canOpenForReading(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

// Step 5 of initApplication: the command line decides the mode and the first workspace.
bool fileOpenedAtStart = false;

// Only records what the command line asks for, except that a path is opened at once. Nothing here
// may rely on the frame, which initApplication creates later.
void applyCommandLine(const char* text) {
    Shell& s = shell();
    CommandLine cl = parseCommandLine(text ? text : "", textWalkRule());
    switch (cl.form) {
        case CommandLineForm::Empty: break;
        // The cursor dialog needs the frame, so only a flag is set; the end of initApplication
        // acts on it.
        case CommandLineForm::NewCursor: s.newCursorAtStart = true; break;
        case CommandLineForm::Linked:
            // Leaving standalone mode here decides later steps: which accelerator table is loaded,
            // whether recent files are read and whether the link is started.
            s.standaloneMode = false;
            s.linkMode = cl.modeChar;
            s.linkTopic = cl.topic;
            s.formatsLocked = cl.formatsLocked;
            s.cfIkIcon = RegisterClipboardFormatA("IkIcon");
            break;
        case CommandLineForm::Path: {
            // A path cut at 260 bytes may name another file: it is not opened.
            if (cl.pathCut) break;
            std::string path = cl.pathHasTilde ? longPathOf(cl.path) : cl.path;
            // The probe comes first, so an unreadable path never reaches the reader. If either
            // call fails, both flags stay as they were and initApplication goes on to make a new
            // icon in standalone mode.
            if (canOpenForReading(path) && openWorkspaceFile(path)) {
                fileOpenedAtStart = true;
                s.workspaceReady = true;
            }
            break;
        }
    }
}

// Whether enough of a saved frame rectangle lies on the screen to grab its caption.
bool reachableOnScreen(const RECT& r) {
    // The virtual screen spans all monitors, and its origin is negative when one lies left of or
    // above the primary, so it can't be taken as 0, 0.
    RECT screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0};
    screen.right = screen.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    screen.bottom = screen.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    RECT caption{r.left, r.top, r.right, r.top + GetSystemMetrics(SM_CYCAPTION)};
    RECT visible;
    // At least 32 pixels of the caption's width must be visible. On a screen starting at 0, a
    // frame from -600 to 20 shows only 20 and counts as out of reach.
    return IntersectRect(&visible, &caption, &screen) && visible.right - visible.left >= 32;
}

// Needs the minimum frame size, so computeMinimumFrameSize has to run first. A saved layout is
// used if its caption can be reached; otherwise its size is kept and only the position is
// replaced.
void placeFrame() {
    Shell& s = shell();
    if (hasSavedFrameLayout()) {
        RECT r = savedFrameRect();
        // A saved size below the minimum is raised: a saved width of 300 with a minimum of 420
        // gives 420. The raised size is what gets tested and stored.
        int width = std::max<int>(r.right - r.left, s.minFrameWidth);
        int height = std::max<int>(r.bottom - r.top, s.minFrameHeight);
        r.right = r.left + width;
        r.bottom = r.top + height;
        if (reachableOnScreen(r)) {
            SetWindowPos(s.frame, nullptr, r.left, r.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
            storeFrameSize(width, height);
            return;
        }
        // A frame saved on a display that is gone comes back where a first
        // run puts it; the floating windows keep their own (clamped) places.
        FramePoint at = firstRunFramePosition(s.display.screenWidth, s.display.screenHeight,
                                              GetSystemMetrics(SM_CXFRAME), width, height);
        SetWindowPos(s.frame, nullptr, at.x, at.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        storeFrameSize(width, height);
        return;
    }
    int width = s.minFrameWidth, height = s.minFrameHeight;
    FramePoint at = firstRunFramePosition(s.display.screenWidth, s.display.screenHeight,
                                          GetSystemMetrics(SM_CXFRAME), width, height);
    SetWindowPos(s.frame, nullptr, at.x, at.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    storeFrameSize(width, height);
    // Only a first run gets here, so the grid default and the placing of the tool windows don't
    // override saved choices.
    setPixelGrid(true);
    placeToolWindowsBesideFrame();
}

}  // namespace

// Stops at the first class that fails, leaving those registered before it in place; beginProgram
// then gives up the start.
bool registerWindowClasses() {
    Shell& s = shell();
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.hInstance = s.instance;

    wc.style = CS_BYTEALIGNCLIENT;
    wc.lpfnWndProc = frameWindowProc;
    wc.hIcon = s.programIcon;
    wc.hIconSm = s.programIconSmall;
    wc.hCursor = s.cursors.arrow;
    // Windows expects a system colour index plus one here, so that index 0 can't be mistaken for a
    // null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszMenuName = "easelry";
    wc.lpszClassName = "PXWFrame";
    if (!RegisterClassExA(&wc)) return false;

    WNDCLASSEXA capture{};
    capture.cbSize = sizeof capture;
    capture.hInstance = s.instance;
    capture.lpfnWndProc = captureWindowProc;
    capture.hCursor = s.cursors.capture;
    // A hollow brush paints nothing when the background is erased, so what lies beneath the
    // capture window is not covered.
    capture.hbrBackground = static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
    capture.lpszClassName = "PXWCapture";
    if (!RegisterClassExA(&capture)) return false;

    struct ToolClass { const char* name; UINT style; WNDPROC proc; };
    // CS_DBLCLKS is needed for a window to receive double-click messages; of these three, only the
    // palette window asks for them.
    const ToolClass tools[] = {{"PXWPAlette", CS_DBLCLKS, PXWPaletteWndProc},
                               {"PXWPreview", 0, previewWindowProc},
                               {"PXWText", 0, textWindowProc}};
    for (const ToolClass& t : tools) {
        WNDCLASSEXA c{};
        c.cbSize = sizeof c;
        c.hInstance = s.instance;
        c.style = t.style;
        c.lpfnWndProc = t.proc;
        c.hCursor = s.cursors.arrow;
        c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        c.lpszClassName = t.name;
        if (!RegisterClassExA(&c)) return false;
    }
    return true;
}

// Returns false only when the frame can't be created or the link can't be started. Having nothing
// to edit still returns true, and the program then closes through its message loop.
bool initApplication(const char* commandLine, int showState) {
    Shell& s = shell();
    // 1-3: language message, texts, the display.
    s.msgLoadLanguage = RegisterWindowMessageA("ika_LOADLANGUAGE");
    loadStrings();
    measureDisplay();

    // 4: settings.
    readAllSettings();
    // The hooks go in before the command line, since that step may already open a file into the
    // workspace.
    installWorkspaceHooks();

    // 5: the command line.
    fileOpenedAtStart = false;
    applyCommandLine(commandLine);

    // 6: separator, colours, cursors.
    GetProfileStringA("Intl", "sThousand", ",", s.thousandsSeparator, sizeof s.thousandsSeparator);
    rebuildSystemColours();
    s.cursors.move = LoadCursorA(s.instance, MAKEINTRESOURCEA(66));
    s.cursors.hotSpot = LoadCursorA(s.instance, MAKEINTRESOURCEA(67));

    // 7: a new icon unless a file was opened or the icon comes over the link.
    bool iconExpected = !s.standaloneMode && s.linkMode != 'N';
    if (!fileOpenedAtStart && !iconExpected) {
        makeNewWorkspace(true);
        setWorkspaceUntitled();
        // Cleared after creating and naming, so that an untouched new icon doesn't count as
        // changed.
        setWorkspaceDirty(false);
        s.workspaceReady = true;
    }

    // 8: texts measured in the interface font, background brushes.
    s.interfaceFont = getInterfaceFont();
    measureInterfaceTexts();
    s.backgroundBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));

    // 9: accelerators and clipboard formats.
    s.accelerators = LoadAcceleratorsA(s.instance, MAKEINTRESOURCEA(s.standaloneMode ? 80 : 81));
    s.cfIK98Clip = RegisterClipboardFormatA("IK98Clip");
    s.cfPXDClip = RegisterClipboardFormatA("PXDClip");

    // 10: the frame, with the menu of the resource module.
    // The frame paints around its controls, never under them.
    s.frame = CreateWindowExA(0, "PXWFrame", kProductName, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                              CW_USEDEFAULT, s.display.fullScreenWidth, CW_USEDEFAULT, nullptr,
                              nullptr, s.instance, nullptr);
    if (!s.frame) return false;
    installFrameMenu();

    // 11, 12: controls, then the frame's place.
    createControls();
    // Comes between creating the controls and placing the frame, because placeFrame raises sizes
    // to the minimum computed here.
    computeMinimumFrameSize();
    placeFrame();

    // 13, 14: the Paste button, File and Help menus, the recent files.
    refreshPasteButton();
    buildFileAndHelpMenus();
    if (s.standaloneMode) readRecentFileList(s.fileMenu);

    // 15: mouse-leave tracking.
    s.entry.user32 = loadSystemLibrary("user32.dll");
    if (s.entry.user32)
        s.entry.trackMouseEvent = reinterpret_cast<OptionalEntryPoints::TrackMouseEventFn>(
            reinterpret_cast<void*>(GetProcAddress(s.entry.user32, "TrackMouseEvent")));

    // 16: linked mode: the link to the library program.
    if (!s.standaloneMode && !startLink()) return false;

    // 17: the recent files and the title.
    if (s.standaloneMode && fileOpenedAtStart) addRecentFilePath(s.fileMenu, workspaceFilePath());
    updateTitle();

    // 18: colour dialog messages.
    s.msgSetRGBColor = RegisterWindowMessageA("commdlg_SetRGBColor");
    s.msgColorOK = RegisterWindowMessageA("commdlg_ColorOK");

    // 19: show the editor, or close when there is nothing to edit.
    if (s.workspaceReady) {
        resetWorkBuffers();
        if (fileOpenedAtStart) {
            applyOpenedWorkspace();
            updateTitle();
        } else if (!refreshFormats(true)) {
            makeNewWorkspace(true);
            refreshFormats(true);
        }
        // Every view shows the first workspace.
        s.viewsLive = true;
        // Views are made live and their remembered state dropped before the update, so that the
        // first pass draws everything.
        forgetShownViews();
        updateViews(kChangedEverything);
        s.uiReady = true;
        enforceMinimumFrameSize();
        // A frame saved as maximised opens maximised, whatever show state the caller passed.
        ShowWindow(s.frame, savedFrameMaximised() ? SW_SHOWMAXIMIZED : showState);
        UpdateWindow(s.frame);
        SetFocus(s.frame);
        // The floating windows follow once the frame has painted.
        PostMessageA(s.frame, kMsgShowToolWindows, 0, 0);
    } else {
        // The message is posted rather than sent, so it waits in the queue until runMessageLoop
        // picks it up.
        PostMessageA(s.frame, WM_CLOSE, 0, 0);
    }

    // 20: "#" on the command line starts a cursor.
    if (s.newCursorAtStart) {
        // Comes after the frame is shown. The icon made at start is still there as the fallback if
        // the dialog is cancelled.
        startNewCursor();
        s.newCursorAtStart = false;
    }

    // 21: the current tool's status text.
    refreshToolStatus();
    return true;
}

bool beginProgram(HINSTANCE instance, const char* commandLine, int showState) {
    Shell& s = shell();
    // 1, 2, 3: the program is its own resource module until a pack loads.
    s.instance = instance;
    s.resourceModule = instance;
    // Must exist before initApplication, whose readAllSettings reads through it.
    s.store = std::make_unique<RegistrySettingsStore>(RegistrySettingsStore::defaultRoot());
    s.multiByteText = isMultiByteLanguage();

    // 4: the program's folder.
    char modulePath[256] = {};
    DWORD n = GetModuleFileNameA(nullptr, modulePath, 255);
    // A path that fills the 255 characters given to the call is cut to that length, so the string
    // never reads past the buffer.
    s.programDir = programDirOf(std::string(modulePath, n < 255 ? n : 255), s.multiByteText,
                                &isLeadByteOfAnsiCodePage);
    setProgramFolders(s.programDir);

    // 5: the language pack, looked for in that folder.
    if (prepareLanguage(nullptr, 0)) loadLanguagePack();

    // 6, 7: the platform.
    OSVERSIONINFOA v;
    readPlatformVersion(v);
    if (v.dwMajorVersion < 4) {
        showMessage(nullptr, kMsgTooOldPlatform, MB_OK | MB_ICONSTOP);
        return false;
    }
    lookUpOptionalEntryPoints(v);

    // 8-10.
    loadSharedCursorsAndIcon();
    if (!registerWindowClasses()) return false;
    if (!initApplication(commandLine, showState)) return false;

    // 11, 12.
    layoutFrame(IsZoomed(s.frame) ? SIZE_MAXIMIZED : SIZE_RESTORED, false);
    subclassFormatList();
    return true;
}

void resetWorkBuffers() {
    // assign() gives up the old pair's memory.
    Shell& s = shell();
    s.workBuffer1.assign(kWorkBufferBytes, 0);
    s.workBuffer2.assign(kWorkBufferBytes, 0);
}

// Returns true when the message has been used up and must not be dispatched again. Accelerators
// come first, unless a text edit claims the key; after that the modeless dialog gets its turn for
// Tab, arrows and the like.
bool preTranslate(MSG& msg) {
    Shell& s = shell();
    if (s.frame && s.accelerators && !textEditKeepsKey(msg) && TranslateAcceleratorA(s.frame, s.accelerators, &msg))
        return true;
    if (s.paintModifiers && IsDialogMessageA(s.paintModifiers, &msg)) return true;
    return false;
}

int runMessageLoop() {
    MSG msg;
    // GetMessageA returns 0 for WM_QUIT and -1 on an error; testing for > 0 ends the loop on both,
    // where a plain truth test would spin on -1.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (preTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}

// Before leaving, brings the partner program's main window to the front if one is running; which
// window class is sought depends on the mode.
void endProgram() {
    Shell& s = shell();
    HWND sibling = FindWindowA(s.standaloneMode ? "Kelvane" : "IkLibMain", nullptr);
    if (sibling) {
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        GetWindowPlacement(sibling, &wp);
        // A maximised window stays maximised, while SW_RESTORE brings back a minimised one and
        // leaves a normal one at its size.
        ShowWindow(sibling, wp.showCmd == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_RESTORE);
        SetForegroundWindow(sibling);
    }
    releaseLanguage(0);
}

// Puts the process back to its state before start-up. The program's windows must be destroyed
// first, since Windows refuses to unregister a class that still has any.
void resetShell() {
    Shell& s = shell();
    for (const char* name : {"PXWFrame", "PXWCapture", "PXWPAlette", "PXWPreview", "PXWText"})
        UnregisterClassA(name, s.instance);
    // Comes last because the loop above still needs s.instance, which this assignment clears.
    s = Shell{};
}

int programEntry(HINSTANCE instance, const char* commandLine, int showState) {
    if (!beginProgram(instance, commandLine, showState)) {
        // A failed start-up ends at once, without the message loop.
        releaseLanguage(0);
        return 0;
    }
    // The exit code is kept before endProgram runs, so the clean-up can't affect it.
    int code = runMessageLoop();
    endProgram();
    return code;
}

}  // namespace easelry
