// Linked mode's conversation with the library program over DDE: atoms, shared blocks and the packed
// parameters of the DDE messages; what each message means is the conversation's (app/link_conversation).
#include "app/win32/dde_link.h"

#include <dde.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "app/link_blocks.h"
#include "app/link_conversation.h"
#include "app/win32/frame.h"
#include "app/win32/session.h"
#include "app/win32/startup.h"
#include "shell/win32/messages.h"
#include "shell/win32/shell.h"
#include "shell/win32/workspace_link.h"

namespace easelry {

namespace {

constexpr UINT_PTR kRequestTimer = 1;
constexpr UINT kRequestTimeoutMs = 10000;
constexpr char kApplication[] = "Ikonel";
constexpr char kRequestItem[] = "GetIcon";
constexpr char kUpdateItem[] = "IconUpdate";

LinkConversation& link() { return shell().link; }
HWND partnerWindow() { return reinterpret_cast<HWND>(link().partner); }
WPARAM fromFrame() { return reinterpret_cast<WPARAM>(shell().frame); }

std::string atomText(ATOM atom) {
    char name[256] = {};
    if (!atom || !GlobalGetAtomNameA(atom, name, sizeof name)) return {};
    return name;
}

bool atomIs(ATOM atom, const std::string& text) {
    const std::string name = atomText(atom);
    return atom && lstrcmpiA(name.c_str(), text.c_str()) == 0;
}

// The posted update until the partner has answered it.
HGLOBAL pendingUpdate = nullptr;
// The user has been told that the session failed.
bool failureShown = false;

void show(int message) {
    Shell& s = shell();
    if (message == kStringLinkFailed) {
        if (failureShown) return;
        failureShown = true;
    }
    const UINT icon = message == kStringLinkNoPartner ? MB_ICONEXCLAMATION : MB_ICONSTOP;
    MessageBeep(message == kStringLinkFailed ? MB_ICONHAND : icon);
    showMessage(s.uiReady ? s.frame : nullptr, message, MB_OK | icon);
}

// Carries out what the conversation asked for. `block` came with the
// message (or is the pending update); `item` is the message's item atom,
// which an acknowledgement hands on and which is deleted otherwise.
void carryOut(const LinkActions& a, HGLOBAL block, ATOM item) {
    Shell& s = shell();
    if (a.terminateTo)
        PostMessageA(reinterpret_cast<HWND>(a.terminateTo), WM_DDE_TERMINATE, fromFrame(), 0);
    bool itemHandedOn = false;
    if (a.acknowledge && link().hasPartner()) {
        const LPARAM l = PackDDElParam(WM_DDE_ACK, a.positive ? 0x8000 : 0, item);
        itemHandedOn = PostMessageA(partnerWindow(), WM_DDE_ACK, fromFrame(), l) != 0;
        if (!itemHandedOn) FreeDDElParam(WM_DDE_ACK, l);
    }
    if (item && !itemHandedOn) GlobalDeleteAtom(item);
    if (a.freeBlock && block) GlobalFree(block);
    if (a.markUnchanged) setWorkspaceDirty(false);
    if (a.message) {
        // A refused update on closing keeps the editor open with the changes.
        if (a.message == kStringLinkUpdateRefused || a.message == kStringLinkUpdateNotSent) s.closeConfirmed = false;
        show(a.message);
    }
    if (a.closeFrame && s.frame) PostMessageA(s.frame, WM_CLOSE, 0, 0);
}

// The icon block: read as a whole, then made the workspace.
bool readBlock(HGLOBAL block, IconBlock& out, uint16_t& flags, bool& isIcon) {
    flags = 0;
    isIcon = false;
    if (!block) return false;
    const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
    if (!p) return false;
    const std::span<const uint8_t> bytes(p, GlobalSize(block));
    bool readable = false;
    if (bytes.size() >= 4) {
        flags = uint16_t(bytes[0] | (bytes[1] << 8));
        isIcon = uint16_t(bytes[2] | (bytes[3] << 8)) == shell().cfIkIcon;
        readable = isIcon && readIconBlock(bytes, out) == IconBlockStatus::Ok;
    }
    GlobalUnlock(block);
    return readable;
}

void takeIcon(const IconBlock& block) {
    Shell& s = shell();
    Notices notices;
    takeIconBlock(s.workspace, s.palette, s.inks, notices, block);
    s.linkName = block.name;
    s.workspace.isUntitled = true;
    s.workspace.filePath.clear();
    showNotices(s.frame, notices);
    resetWorkBuffers();
}

void CALLBACK requestTimeout(HWND, UINT, UINT_PTR, DWORD) { linkRequestTimeout(); }

}  // namespace

bool startLink() {
    Shell& s = shell();
    failureShown = false;
    beginInitiate(link());
    ATOM application = GlobalAddAtomA(kApplication);
    ATOM topic = GlobalAddAtomA(s.linkTopic.c_str());
    SendMessageA(HWND_BROADCAST, WM_DDE_INITIATE, fromFrame(), MAKELPARAM(application, topic));
    if (application) GlobalDeleteAtom(application);
    if (topic) GlobalDeleteAtom(topic);
    const LinkActions found = initiateDone(link());
    if (found.message) {
        show(found.message);
        s.workspaceReady = false;
        return true;  // the frame closes itself once start-up is done
    }
    if (s.linkMode == 'N') return true;

    // Ask for the icon and wait for it, at most ten seconds.
    ATOM item = GlobalAddAtomA(kRequestItem);
    const LPARAM l = PackDDElParam(WM_DDE_REQUEST, s.cfIkIcon, item);
    const bool posted = PostMessageA(partnerWindow(), WM_DDE_REQUEST, fromFrame(), l) != 0;
    if (!posted) {
        FreeDDElParam(WM_DDE_REQUEST, l);
        GlobalDeleteAtom(item);
    }
    beginRequest(link(), posted);
    if (posted) {
        SetTimer(s.frame, kRequestTimer, kRequestTimeoutMs, requestTimeout);
        MSG msg;
        while (link().waiting) {
            if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        KillTimer(s.frame, kRequestTimer);
    }
    if (!link().iconTaken || !refreshFormats(false)) {
        // No icon to edit: the user hears why, and the partner that the session is over.
        show(kStringLinkFailed);
        carryOut(closeConversation(link()), nullptr, 0);
        return false;
    }
    s.workspaceReady = true;
    InvalidateRect(s.frame, nullptr, TRUE);
    return true;
}

void linkRequestTimeout() {
    Shell& s = shell();
    KillTimer(s.frame, kRequestTimer);
    carryOut(requestTimedOut(link()), nullptr, 0);
}

void onLinkAcknowledge(HWND from, LPARAM lParam) {
    const uintptr_t sender = reinterpret_cast<uintptr_t>(from);
    if (link().state == LinkState::Initiating) {
        // The answer to the initiate carries the application and topic atoms.
        // An empty topic has no atom.
        ATOM application = LOWORD(lParam), topic = HIWORD(lParam);
        const bool matches = atomIs(application, kApplication) &&
                             (topic ? atomIs(topic, shell().linkTopic) : shell().linkTopic.empty());
        if (application) GlobalDeleteAtom(application);
        if (topic) GlobalDeleteAtom(topic);
        carryOut(initiateAnswered(link(), sender, matches), nullptr, 0);
        return;
    }
    UINT_PTR status = 0, item = 0;
    UnpackDDElParam(WM_DDE_ACK, lParam, &status, &item);
    FreeDDElParam(WM_DDE_ACK, lParam);
    const bool answersUpdate = link().state == LinkState::UpdateSent && sender == link().partner;
    const LinkActions a = acknowledged(link(), sender, (status & 0x8000) != 0);
    HGLOBAL block = answersUpdate ? pendingUpdate : nullptr;
    if (answersUpdate) pendingUpdate = nullptr;  // taken by the partner, or freed now
    carryOut(a, block, static_cast<ATOM>(item));
}

void onLinkData(HWND from, LPARAM lParam) {
    UINT_PTR data = 0, item = 0;
    UnpackDDElParam(WM_DDE_DATA, lParam, &data, &item);
    FreeDDElParam(WM_DDE_DATA, lParam);
    HGLOBAL block = reinterpret_cast<HGLOBAL>(data);
    const uintptr_t sender = reinterpret_cast<uintptr_t>(from);
    IconBlock icon;
    uint16_t flags = 0;
    bool isIcon = false, readable = false;
    if (sender == link().partner) {
        readable = readBlock(block, icon, flags, isIcon);
        isIcon = isIcon && atomIs(static_cast<ATOM>(item), kRequestItem);
    }
    const LinkActions a = dataArrived(link(), sender, isIcon, readable, flags);
    if (a.takeIcon) takeIcon(icon);
    carryOut(a, block, static_cast<ATOM>(item));
}

void onLinkTerminate(HWND from) {
    carryOut(terminated(link(), reinterpret_cast<uintptr_t>(from)), nullptr, 0);
}

bool linkHasPartner() { return link().hasPartner(); }

bool sendLinkUpdate(UpdateReason reason) {
    Shell& s = shell();
    finishPendingEdits();
    if (!beginUpdate(link(), reason)) return false;
    std::vector<uint8_t> bytes;
    HGLOBAL block = nullptr;
    if (buildUpdateBlock(s.workspace, static_cast<uint16_t>(s.cfIkIcon), bytes))
        block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, bytes.size());
    if (block) {
        if (void* p = GlobalLock(block)) {
            std::memcpy(p, bytes.data(), bytes.size());
            GlobalUnlock(block);
        } else {
            GlobalFree(block);
            block = nullptr;
        }
    }
    if (!block) {
        updatePosted(link(), false);  // nothing went out
        s.closeConfirmed = false;
        showMessage(s.frame, kStringOutOfMemory, MB_OK | MB_ICONSTOP);
        return false;
    }
    ATOM item = GlobalAddAtomA(kUpdateItem);
    const LPARAM l = PackDDElParam(WM_DDE_POKE, reinterpret_cast<UINT_PTR>(block), item);
    const bool posted = PostMessageA(partnerWindow(), WM_DDE_POKE, fromFrame(), l) != 0;
    if (posted) {
        pendingUpdate = block;
    } else {
        FreeDDElParam(WM_DDE_POKE, l);
        GlobalDeleteAtom(item);
    }
    carryOut(updatePosted(link(), posted), posted ? nullptr : block, 0);
    return posted;
}

bool endLinkConversation() {
    if (!link().hasPartner()) return false;
    if (link().terminatePosted || !IsWindow(partnerWindow())) {
        // Asked again, or the partner is gone: the editor closes without waiting.
        terminated(link(), link().partner);
        return false;
    }
    carryOut(closeConversation(link()), nullptr, 0);
    // The frame waits for the partner's answer; the pointer moves so that
    // the frame's cursor is set again.
    POINT p;
    GetCursorPos(&p);
    SetCursorPos(p.x, p.y - 1);
    return true;
}

}  // namespace easelry
