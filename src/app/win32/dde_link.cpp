// Linked mode's conversation with the library program over DDE (app/win32, the frame).
#include "app/win32/dde_link.h"

#include <dde.h>

#include <string>

#include "shell/win32/messages.h"
#include "app/win32/session.h"
#include "shell/win32/shell.h"
#include "app/win32/startup.h"

namespace easelry {

namespace {

constexpr int kMsgNoPartner = 1322;       // "Initiating Shelfkeeper is not responding ..."
constexpr int kMsgRequestTimedOut = 27;  // "Error encountered completing DDE initialization. ..."
constexpr UINT_PTR kRequestTimer = 1;
constexpr UINT kRequestTimeoutMs = 10000;

bool atomIs(ATOM atom, const char* text) {
    if (!atom) return false;
    char name[256];
    UINT n = GlobalGetAtomNameA(atom, name, sizeof name);
    return n > 0 && lstrcmpiA(name, text) == 0;
}

bool terminateSent = false;

void CALLBACK DDERequestTimeout(HWND, UINT, UINT_PTR, DWORD) { linkRequestTimeout(); }

}  // namespace

bool startLink() {
    Shell& s = shell();
    s.ddeState = DdeState::Initiating;
    s.ddePartner = nullptr;
    ATOM application = GlobalAddAtomA("Ikonel");
    ATOM topic = s.linkTopic.empty() ? 0 : GlobalAddAtomA(s.linkTopic.c_str());
    SendMessageA(HWND_BROADCAST, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(s.frame),
                 MAKELPARAM(application, topic));
    if (application) GlobalDeleteAtom(application);
    if (topic) GlobalDeleteAtom(topic);

    if (!s.ddePartner) {
        s.ddeState = DdeState::Idle;
        showMessage(nullptr, kMsgNoPartner, MB_OK | MB_ICONEXCLAMATION);
        s.workspaceReady = false;
        return true;  // the frame closes itself once start-up is done
    }
    s.ddeState = DdeState::Connected;
    if (s.linkMode == 'N') return true;

    // Ask for the icon and wait for it, at most ten seconds.
    s.ddeState = DdeState::Requesting;
    ATOM item = GlobalAddAtomA("GetIcon");
    if (!PostMessageA(s.ddePartner, WM_DDE_REQUEST, reinterpret_cast<WPARAM>(s.frame),
                      PackDDElParam(WM_DDE_REQUEST, s.cfIkIcon, item))) {
        GlobalDeleteAtom(item);
        return false;
    }
    s.ddeWaiting = true;
    s.ddeTimedOut = false;
    SetTimer(s.frame, kRequestTimer, kRequestTimeoutMs, DDERequestTimeout);
    MSG msg;
    while (s.ddeWaiting && !s.ddeTimedOut) {
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (s.ddeTimedOut) return false;
    KillTimer(s.frame, kRequestTimer);
    if (!refreshFormats(false)) return false;
    s.workspaceReady = true;
    InvalidateRect(s.frame, nullptr, TRUE);
    return true;
}

void linkRequestTimeout() {
    Shell& s = shell();
    KillTimer(s.frame, kRequestTimer);
    showMessage(s.frame, kMsgRequestTimedOut, MB_OK | MB_ICONSTOP);
    s.ddeTimedOut = true;
}

void onLinkAcknowledge(HWND from, LPARAM lParam) {
    Shell& s = shell();
    if (s.ddeState == DdeState::Initiating) {
        // The answer to the initiate carries the application and topic atoms;
        // only a server of the "Ikonel" application becomes the partner.
        ATOM application = LOWORD(lParam), topic = HIWORD(lParam);
        if (atomIs(application, "Ikonel")) s.ddePartner = from;
        if (application) GlobalDeleteAtom(application);
        if (topic) GlobalDeleteAtom(topic);
        return;
    }
    if (from != s.ddePartner) return;
    UINT_PTR status = 0, item = 0;
    UnpackDDElParam(WM_DDE_ACK, lParam, &status, &item);
    FreeDDElParam(WM_DDE_ACK, lParam);
    if (item) GlobalDeleteAtom(static_cast<ATOM>(item));
    if (s.ddeState == DdeState::Requesting && !(status & 0x8000)) s.ddeWaiting = false;
}

void onLinkData(HWND from, LPARAM lParam) {
    Shell& s = shell();
    UINT_PTR data = 0, item = 0;
    UnpackDDElParam(WM_DDE_DATA, lParam, &data, &item);
    FreeDDElParam(WM_DDE_DATA, lParam);
    if (item) GlobalDeleteAtom(static_cast<ATOM>(item));
    if (from != s.ddePartner) return;
    // Taking the icon block over is the work of the link's data exchange;
    // until it exists the block is released and the wait ends without an icon.
    if (data) GlobalFree(reinterpret_cast<HGLOBAL>(data));
    s.ddeWaiting = false;
}

void onLinkTerminate(HWND from) {
    Shell& s = shell();
    if (from != s.ddePartner) return;
    // A terminate from the partner is answered, unless it answers ours.
    if (!terminateSent) PostMessageA(from, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(s.frame), 0);
    terminateSent = false;
    s.ddePartner = nullptr;
    s.ddeState = DdeState::Idle;
    setWorkspaceDirty(false);
    if (s.closeConfirmed) PostMessageA(s.frame, WM_CLOSE, 0, 0);
}

bool sendLinkUpdate() {
    // Sending the edited icon back is the link's data exchange.
    return false;
}

void endLinkConversation() {
    Shell& s = shell();
    if (!s.ddePartner) return;
    PostMessageA(s.ddePartner, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(s.frame), 0);
    terminateSent = true;
    POINT p;
    GetCursorPos(&p);
    SetCursorPos(p.x, p.y - 1);
}

}  // namespace easelry
