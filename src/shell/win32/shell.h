#pragma once
// The process-wide state of the Win32 shell: start-up state, display
// metrics, loaded resources and the one live instance of each core record.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "app/blink.h"
#include "app/link_conversation.h"
#include "app/recent_files.h"
#include "app/settings.h"
#include "app/settings_store.h"
#include "app/tool_selection.h"
#include "palette/color_editor.h"
#include "palette/display_order.h"
#include "base/ink.h"
#include "base/palette.h"
#include "palette/palette_window_model.h"
#include "editor/modifiers.h"
#include "selection/capture.h"
#include "selection/selection.h"
#include "workspace/workspace.h"

namespace easelry {

struct DisplayMetrics {
    int textHeight = 0;
    int fullScreenWidth = 0, fullScreenHeight = 0;  // client area of a maximised window
    int screenWidth = 0, screenHeight = 0;
    int pixelsPerInchX = 96, pixelsPerInchY = 96;
    bool hardwarePalette = false;
    int colorLimit = 2048;  // displayColorLimit
};

// Optional platform entry points, looked up at start-up; each may be absent.

// Copies a bitmap's area leaving out its key colour (a plain copy when the
// platform cannot).
void transparentCopy(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, COLORREF key);

// The header of a top-down 32-bit picture of width x height.
BITMAPINFO topDownInfo32(int32_t width, int32_t height);
// Draws a top-down picture of 0x00RRGGBB pixels at (x, y).
void drawPixels(HDC dc, int x, int y, int32_t width, int32_t height, const uint32_t* pixels);
struct OptionalEntryPoints {
    using GetNamedSecurityInfoFn = DWORD(WINAPI*)(LPCSTR, int, DWORD, void**, void**, void**, void**, void**);
    using SetNamedSecurityInfoFn = DWORD(WINAPI*)(LPSTR, int, DWORD, void*, void*, void*, void*);
    using AlphaBlendFn = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
    using EnableThemeDialogTextureFn = HRESULT(WINAPI*)(HWND, DWORD);
    using TrackMouseEventFn = BOOL(WINAPI*)(LPTRACKMOUSEEVENT);
    using TransparentBltFn = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, UINT);

    GetNamedSecurityInfoFn getNamedSecurityInfo = nullptr;
    SetNamedSecurityInfoFn setNamedSecurityInfo = nullptr;
    AlphaBlendFn alphaBlend = nullptr;
    TransparentBltFn transparentBlt = nullptr;  // from the same library as AlphaBlend
    EnableThemeDialogTextureFn enableThemeDialogTexture = nullptr;
    TrackMouseEventFn trackMouseEvent = nullptr;

    HMODULE advapi32 = nullptr, msimg32 = nullptr, uxtheme = nullptr, user32 = nullptr;
};

struct ShellCursors {
    HCURSOR arrow = nullptr, wait = nullptr;
    HCURSOR colorSelector = nullptr;  // 62
    HCURSOR flood = nullptr;          // 63
    HCURSOR move = nullptr;           // 66
    HCURSOR hotSpot = nullptr;        // 67
    HCURSOR colorLocator = nullptr;   // 68
    HCURSOR capture = nullptr;        // 69
};


// Texts held in buffers for the life of the program (reloaded on a language change).
struct UiStrings {
    std::string colorA, colorB;          // 1281, 1282
    std::string undoPrefix, redoPrefix;  // 1317, 1318
    std::string untitled;                // 1323
    std::string actionNames[23];         // 1500..1522
};

struct Shell {
    // Start-up state.
    HINSTANCE instance = nullptr;
    HMODULE resourceModule = nullptr;  // the language pack, or the program itself
    bool languagePackLoaded = false;
    std::string programDir;
    std::string dialogFolder;  // initial folder of the file dialogs
    bool multiByteText = false;
    bool standaloneMode = true;
    bool formatsLocked = false;
    bool newCursorAtStart = false;
    bool workspaceReady = false;
    bool uiReady = false;
    bool viewsLive = false;  // the views follow the workspace (from start-up's first full update on)
    bool closeConfirmed = false;
    bool platformIsNT = false;
    bool alphaBlendAvailable = false;
    OptionalEntryPoints entry;
    DisplayMetrics display;
    UINT msgLoadLanguage = 0, msgColorOK = 0, msgSetRGBColor = 0;
    UINT cfIK98Clip = 0, cfPXDClip = 0, cfIkIcon = 0;
    HACCEL accelerators = nullptr;
    char thousandsSeparator[2] = {',', 0};
    ShellCursors cursors;
    HICON programIcon = nullptr, programIconSmall = nullptr;
    HFONT interfaceFont = nullptr;
    HBRUSH backgroundBrush = nullptr;
    UiStrings strings;

    // Windows.
    HWND frame = nullptr;
    HWND paintModifiers = nullptr;  // modeless dialog, offered keyboard navigation
    HWND paletteWindow = nullptr, previewWindow = nullptr, textWindow = nullptr;
    HWND textEntryField = nullptr;  // the text tool's entry field
    HWND toolbar = nullptr, statusBar = nullptr;
    ToolChoice tools;  // the current tool: the Pencil until the user picks another
    HCURSOR toolCursor = nullptr;
    std::string toolName;  // the current tool's status description
    HMENU fileMenu = nullptr;
    bool appActive = false;
    int minFrameWidth = 0, minFrameHeight = 0;
    int formatListWidth = 0;
    std::string displayName;
    Blink blink;  // colour-locator and hot-spot blink

    // Linked mode.
    char linkMode = 0;
    std::string linkTopic;
    LinkConversation link;  // the DDE conversation with the library program
    std::string linkName;   // the icon's name the partner sent: a title only

    // Settings and the recent files.
    std::unique_ptr<SettingsStore> store;
    AppSettings settings;
    RecentFiles recentFiles;

    // The document and the colours it is painted with.
    Workspace workspace;
    PaletteState palette;
    InkState inks;
    DisplayOrder displayOrder;           // the palette window's order of the entries
    PaletteWindowState paletteWindowState;
    ColorEditor colorEditor;
    Selection selection;  // the selection frame and its floating pixels
    PaintModifiers modifiers;  // what the paint modifiers do to strokes now
    CaptureChoice capture;     // what the Screen Capture dialog chose last

    // Working buffers of the editing and selection code.
    std::vector<uint8_t> workBuffer1, workBuffer2;
};

Shell& shell();

}  // namespace easelry
