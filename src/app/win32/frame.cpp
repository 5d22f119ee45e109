// The frame window's procedure, its close path and the end of the program (app/win32, the frame).
#include "app/win32/frame.h"
#include "app/win32/selection_view.h"

#include <dde.h>
#include <commctrl.h>
#include <shellapi.h>

#include "app/frame_layout.h"
#include "app/win32/canvas_mouse.h"
#include "app/win32/commands.h"
#include "app/win32/controls.h"
#include "app/win32/dde_link.h"
#include "app/win32/file_commands.h"
#include "app/win32/flyouts.h"
#include "app/win32/language.h"
#include "app/win32/menus.h"
#include "shell/win32/messages.h"
#include "app/win32/session.h"
#include "shell/win32/shell.h"
#include "app/win32/startup.h"
#include "app/win32/text_window.h"
#include "palette/win32/palette_window.h"

namespace easelry {

namespace {

constexpr int kMsgUpdateShelfkeeper = 1319;  // "The icon has been changed. ... update the image ..."
constexpr UINT kMsgRelayKeyDown = WM_USER + 1;
constexpr UINT kMsgRelayKeyUp = WM_USER + 2;

// The mouse hooks of the tool buttons and the canvas are set by those
// controls; none is set before they exist.
void removeMouseHooks() { closeFlyout(); }

// Shift over the canvas switches the Color Selector's pick; the canvas
// interaction takes the key once it exists.
void onCanvasKey(bool, WPARAM, LPARAM) {}

// The standalone question; true when the frame may close.
bool askToSaveBeforeClosing() { return promptSaveChanges(); }

// The close request of the frame.
void onClose() {
    Shell& s = shell();
    finishPendingEdits();
    if (!s.standaloneMode && linkHasPartner()) {
        bool update = false;
        if (workspaceDirty() && !s.link.terminatePosted) {
            MessageBeep(MB_ICONQUESTION);
            int answer = showMessage(s.frame, kMsgUpdateShelfkeeper, MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL) return;
            update = answer == IDYES;
        }
        s.closeConfirmed = true;
        if (update) {
            // The frame closes once the library program has taken the update
            // and the conversation has ended.
            sendLinkUpdate(UpdateReason::Closing);
            return;
        }
        if (endLinkConversation()) return;  // the partner's terminate posts the close request again
        setWorkspaceDirty(false);
        DestroyWindow(s.frame);
        return;
    }
    if (askToSaveBeforeClosing()) DestroyWindow(s.frame);
}

LRESULT onSize(HWND window, WPARAM type, LPARAM) {
    Shell& s = shell();
    if (type == SIZE_MINIMIZED || !s.uiReady) return 0;
    layoutFrame(type, false);
    if (type == SIZE_MAXIMIZED) {
        storeFrameMaximised(true);
    } else if (type == SIZE_RESTORED) {
        storeFrameMaximised(false);
        RECT r;
        GetWindowRect(window, &r);
        storeFrameSize(r.right - r.left, r.bottom - r.top);
    }
    return 0;
}

void onBlinkTimer(HWND window, UINT_PTR timer) {
    Shell& s = shell();
    BlinkTick tick = blinkTick(s.blink, GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT));
    if (tick.finished) {
        KillTimer(window, timer);
        repaintCanvasCells(stopBlink(s.blink));
        endPaletteFlash();
        return;
    }
    fillCanvasCells(s.blink.cells, tick.color);
    paletteFlashTick(tick.color);
}

}  // namespace

void finishPendingEdits() {
    // A floating selection is written into the image; with the Text tool a
    // new text begins.
    endSelection(true);
    if (textEntryActive()) startTextEntry();
}

bool mayCloseFrame() {
    Shell& s = shell();
    finishPendingEdits();
    if (!s.standaloneMode && linkHasPartner() && workspaceDirty()) {
        int answer = showMessage(s.frame, kMsgUpdateShelfkeeper, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) return false;
        if (answer == IDYES) return sendLinkUpdate(UpdateReason::Closing);
        return true;
    }
    return askToSaveBeforeClosing();
}

void shutdownApplication() {
    Shell& s = shell();
    // 1: blinks and drops.
    KillTimer(s.frame, kLocatorBlinkTimer);
    KillTimer(s.frame, kHotSpotBlinkTimer);
    stopBlink(s.blink);
    DragAcceptFiles(s.frame, FALSE);
    // 2, 3: the recent files and the settings.
    if (s.standaloneMode) writeRecentFileList();
    writeAllSettings();
    // 4: release everything the shell made.
    destroyToolWindows();
    destroyControls();
    if (s.entry.user32) {
        FreeLibrary(s.entry.user32);
        s.entry.user32 = nullptr;
        s.entry.trackMouseEvent = nullptr;
    }
    releaseWorkspace();
    s.workBuffer1.clear();
    s.workBuffer1.shrink_to_fit();
    s.workBuffer2.clear();
    s.workBuffer2.shrink_to_fit();
    if (s.interfaceFont) DeleteObject(s.interfaceFont);
    s.interfaceFont = nullptr;
    if (s.backgroundBrush) DeleteObject(s.backgroundBrush);
    s.backgroundBrush = nullptr;
    // Cursors loaded from resources are shared and need no destroying; the
    // icons were loaded at their own sizes and are.
    if (s.programIcon) DestroyIcon(s.programIcon);
    if (s.programIconSmall) DestroyIcon(s.programIconSmall);
    s.programIcon = s.programIconSmall = nullptr;
    releaseHelpLibrary();
    unloadLanguagePack();
    for (HMODULE* m : {&s.entry.advapi32, &s.entry.msimg32, &s.entry.uxtheme}) {
        if (*m) FreeLibrary(*m);
        *m = nullptr;
    }
    s.entry = OptionalEntryPoints{};
    // 5.
    PostQuitMessage(0);
}

LRESULT CALLBACK frameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Shell& s = shell();
    if (message == s.msgLoadLanguage && message != 0) {
        changeLanguage(wParam != 0, lParam != 0);
        return 0;
    }
    switch (message) {
        case WM_CREATE:
            DragAcceptFiles(window, TRUE);
            return 0;
        case WM_DESTROY:
            shutdownApplication();
            s.frame = nullptr;
            return 0;
        case WM_MOVE:
            if (!IsIconic(window) && !IsZoomed(window)) {
                RECT r;
                GetWindowRect(window, &r);
                storeFrameOrigin(r.left, r.top);
            }
            return 0;
        case WM_SIZE:
            return onSize(window, wParam, lParam);
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            if (s.uiReady) paintFrame(window, dc, ps.rcPaint);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_ERASEBKGND: {
            // The paint covers the work area itself; a flat toolbar asks for
            // its own background through here, with its DC.
            HDC dc = reinterpret_cast<HDC>(wParam);
            if (WindowFromDC(dc) != window) {
                RECT area;
                GetClipBox(dc, &area);
                FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
            }
            return 1;
        }
        case WM_CLOSE:
            onClose();
            return 0;
        case WM_QUERYENDSESSION:
            return mayCloseFrame() ? TRUE : FALSE;
        case WM_ENDSESSION:
            // Windows ends the session without destroying the frame: what
            // the destroy would write is written now.
            if (wParam) {
                if (s.standaloneMode) writeRecentFileList();
                writeAllSettings();
            }
            return 0;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            if (s.minFrameWidth > 0) {
                info->ptMinTrackSize.x = s.minFrameWidth;
                info->ptMinTrackSize.y = s.minFrameHeight;
            }
            return 0;
        }
        case WM_ACTIVATEAPP:
            // The frame and its floating windows look active together.
            s.appActive = wParam != 0;
            matchFloatingCaptions();
            if (s.appActive) refreshPasteButton();
            break;
        case WM_NCACTIVATE:
            if (!wParam && s.appActive) return TRUE;  // a deactivation while the program stays active
            return DefWindowProcA(window, message, s.appActive, lParam);
        case WM_SYSCOLORCHANGE:
            rebuildSystemColours();
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_CANCELMODE:
            removeMouseHooks();
            break;
        case WM_USER + 5:
            flyoutStep();
            return 0;
        case kMsgShowToolWindows:
            showToolWindowsAfterFirstPaint();
            return 0;
        case kMsgRelayKeyDown:
        case kMsgRelayKeyUp:
            // Keys the palette window received, handled as the frame's own.
            onCanvasKey(message == kMsgRelayKeyDown, wParam, lParam);
            canvasShiftKey(window, wParam, message == kMsgRelayKeyDown);
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
            onCanvasKey(message == WM_KEYDOWN, wParam, lParam);
            canvasShiftKey(window, wParam, message == WM_KEYDOWN);
            break;
        case WM_LBUTTONDOWN: canvasMouseButtonDown(window, 0, wParam, lParam); return 0;
        case WM_RBUTTONDOWN: canvasMouseButtonDown(window, 1, wParam, lParam); return 0;
        case WM_LBUTTONUP: canvasMouseButtonUp(window, 0, wParam, lParam); return 0;
        case WM_RBUTTONUP: canvasMouseButtonUp(window, 1, wParam, lParam); return 0;
        case WM_MOUSEMOVE: canvasMouseMove(window, wParam, lParam); return 0;
        case WM_MOUSELEAVE: canvasMouseLeave(window); return 0;
        case WM_CAPTURECHANGED: canvasCaptureChanged(window, lParam); return 0;
        case WM_SETCURSOR: if (canvasSetCursor(window, wParam, lParam)) return TRUE; break;
        case WM_DRAWITEM:
            if (onDrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam))) return TRUE;
            break;
        case WM_MEASUREITEM: {
            auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            if (m->CtlType == ODT_LISTBOX) {
                m->itemHeight = kFormatItemHeight;
                m->itemWidth = static_cast<UINT>(s.formatListWidth);
                return TRUE;
            }
            break;
        }
        case WM_NOTIFY: {
            LRESULT result = 0;
            if (onNotify(reinterpret_cast<NMHDR*>(lParam), result)) return result;
            break;
        }
        case WM_MENUSELECT:
            menuHelp(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
            return 0;
        case WM_INITMENUPOPUP:
            if (!HIWORD(lParam)) initMenuPopup(reinterpret_cast<HMENU>(wParam));
            return 0;
        case WM_COMMAND:
            return dispatchCommand(window, wParam, lParam);
        case WM_DROPFILES:
            SetForegroundWindow(window);
            handleDroppedFiles(reinterpret_cast<HDROP>(wParam));
            return 0;
        case WM_TIMER:
            if (wParam == 1) {
                linkRequestTimeout();
                return 0;
            }
            if (wParam == 3) {
                flyoutTimer();
                return 0;
            }
            if (wParam == 5) {
                selectionFrameTick();
                return 0;
            }
            if (wParam == kLocatorBlinkTimer || wParam == kHotSpotBlinkTimer) {
                onBlinkTimer(window, static_cast<UINT_PTR>(wParam));
                return 0;
            }
            break;
        case WM_DDE_ACK:
            onLinkAcknowledge(reinterpret_cast<HWND>(wParam), lParam);
            return 0;
        case WM_DDE_DATA:
            onLinkData(reinterpret_cast<HWND>(wParam), lParam);
            return 0;
        case WM_DDE_TERMINATE:
            onLinkTerminate(reinterpret_cast<HWND>(wParam));
            return 0;
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace easelry
