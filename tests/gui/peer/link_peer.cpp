// A stand-in for the icon-library program on the other end of the linked
// mode: a DDE server of the "Ikonel" application whose answers come from
// its command line, recording what it receives. Window class "IkLibMain".
//
//   link_peer.exe log=PATH [topic=T] [app=NAME] [icon=PATH] [request=data|negative|silent]
//                 [poke=positive|negative] [end-after=MS] [life=MS] [class=NAME] [ack-topic=T]
//
// icon: the icon block from its width field on (the peer puts the DDE data
// flags and the clipboard format in front). Each poke is written beside the
// log as poke-N.bin, flags and format included. The log has one line per
// event. The peer ends after answering a terminate, or after `life`.
#include <windows.h>

#include <dde.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// Acts as a scripted DDE server: main reads name=value arguments into the options map, creates a
// hidden window and pumps messages until a quit message is posted. serverProc takes the
// conversation through initiate, request, poke, acknowledge and terminate, asking the options at
// each step how to answer. Every step adds a log line, and poked blocks are also saved to files.
// Timers 1 and 3 start the ending and limit the lifetime, while timer 2 remembers that this side
// has already sent its terminate.
std::map<std::string, std::string> options;
std::string logPath;
int pokes = 0;
// The sender named in posted DDE messages; main sets it before the message loop runs.
HWND server = nullptr;

std::string option(const std::string& name, const std::string& fallback = {}) {
    // An option given with nothing after the equals sign counts as present: it yields an empty
    // string, not the fallback.
    auto it = options.find(name);
    return it == options.end() ? fallback : it->second;
}

void log(const std::string& line) {
    // Opened and closed for each line, so a line can be read from outside as soon as this returns.
    // Lines of an earlier run with the same path stay.
    std::ofstream out(logPath, std::ios::app);
    out << line << "\n";
}

std::string atomName(ATOM atom) {
    char name[256] = {};
    // Atom 0 or a failed lookup gives an empty name. The atom is not deleted here; that is left to
    // the caller.
    if (!atom || !GlobalGetAtomNameA(atom, name, sizeof name)) return {};
    return name;
}

// Windows returns the same number for this name in every process of the session, so it can be
// compared with the client's.
UINT iconFormat() { return RegisterClipboardFormatA("IkIcon"); }

void acknowledge(HWND client, bool positive, const char* item) {
    // The item atom travels with the message, and its receiver deletes it. The status word is
    // 0x8000 for yes and 0 for no.
    ATOM atom = GlobalAddAtomA(item);
    PostMessageA(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(server),
                 PackDDElParam(WM_DDE_ACK, positive ? 0x8000 : 0, atom));
}

void answerRequest(HWND client, LPARAM lParam) {
    UINT_PTR format = 0, item = 0;
    UnpackDDElParam(WM_DDE_REQUEST, lParam, &format, &item);
    FreeDDElParam(WM_DDE_REQUEST, lParam);
    log("request " + atomName(static_cast<ATOM>(item)) + (format == iconFormat() ? " IkIcon" : " other-format"));
    // The request's atom is this side's to delete, after its name was logged; the answer adds an
    // atom of its own.
    if (item) GlobalDeleteAtom(static_cast<ATOM>(item));
    const std::string how = option("request", "data");
    // The client gets no answer at all and has to cope by itself.
    if (how == "silent") return;
    if (how == "negative") {
        acknowledge(client, false, "GetIcon");
        return;
    }
    std::ifstream in(option("icon"), std::ios::binary);
    const std::vector<char> body{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Four bytes of header, then the icon. If the icon file cannot be read the body is empty and a
    // block of just the header is sent.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, 4 + body.size());
    if (!block) return;
    auto* p = static_cast<unsigned char*>(GlobalLock(block));
    const WORD flags = 0x1000 | 0x2000 | 0x8000;  // response, release, acknowledgement wanted
    // Low byte first: the flags make 0xB000, so p[0] is 0x00 and p[1] is 0xB0.
    p[0] = LOBYTE(flags);
    p[1] = HIBYTE(flags);
    const WORD cf = static_cast<WORD>(iconFormat());
    p[2] = LOBYTE(cf);
    p[3] = HIBYTE(cf);
    if (!body.empty()) memcpy(p + 4, body.data(), body.size());
    GlobalUnlock(block);
    ATOM atom = GlobalAddAtomA("GetIcon");
    // Once posted, the block and the atom are the client's; if posting fails both are still owned
    // here and are released.
    if (!PostMessageA(client, WM_DDE_DATA, reinterpret_cast<WPARAM>(server),
                      PackDDElParam(WM_DDE_DATA, reinterpret_cast<UINT_PTR>(block), atom))) {
        GlobalFree(block);
        GlobalDeleteAtom(atom);
        log("data not posted");
        return;
    }
    log("data " + std::to_string(body.size()));
}

void takePoke(HWND client, LPARAM lParam) {
    UINT_PTR data = 0, item = 0;
    UnpackDDElParam(WM_DDE_POKE, lParam, &data, &item);
    FreeDDElParam(WM_DDE_POKE, lParam);
    const std::string itemName = atomName(static_cast<ATOM>(item));
    if (item) GlobalDeleteAtom(static_cast<ATOM>(item));
    HGLOBAL block = reinterpret_cast<HGLOBAL>(data);
    std::vector<unsigned char> bytes;
    if (const auto* p = block ? static_cast<const unsigned char*>(GlobalLock(block)) : nullptr) {
        // GlobalSize may exceed what the sender asked for, so the saved bytes can end in padding.
        bytes.assign(p, p + GlobalSize(block));
        GlobalUnlock(block);
    }
    // With log=peer.log the first poke goes to peer.log.poke-1.bin.
    const std::string file = logPath + ".poke-" + std::to_string(++pokes) + ".bin";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // log mentions it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    const bool positive = option("poke", "positive") == "positive";
    log("poke " + itemName + " " + std::to_string(bytes.size()) + (positive ? " taken" : " refused"));
    // Bit 0x2000 of the flags word is bit 0x20 of its second byte.
    const bool release = bytes.size() >= 2 && (bytes[1] & 0x20);
    // A block that is taken and marked for release is freed here; a refused
    // one stays its sender's.
    if (positive && release && block) GlobalFree(block);
    acknowledge(client, positive, "IconUpdate");
}

// The window whose initiate was accepted last; timer 1 sends it the terminate.
HWND client = nullptr;

LRESULT CALLBACK serverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DDE_INITIATE: {
            const std::string app = atomName(LOWORD(lParam)), topic = atomName(HIWORD(lParam));
            log("initiate " + app + " [" + topic + "]");
            // Without a topic option the wanted topic is the one asked for, so any topic matches.
            // Case is ignored in both names.
            const std::string wantApp = option("app", "Ikonel"), wantTopic = option("topic", topic);
            if (lstrcmpiA(app.c_str(), wantApp.c_str()) != 0 || lstrcmpiA(topic.c_str(), wantTopic.c_str()) != 0)
                return 0;
            client = reinterpret_cast<HWND>(wParam);
            const std::string answered = option("ack-topic", topic);
            // The answer to an initiate is sent, not posted, while the client still waits in its
            // own call, and it carries two bare atoms instead of a packed parameter.
            SendMessageA(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(window),
                         MAKELPARAM(GlobalAddAtomA(wantApp.c_str()), GlobalAddAtomA(answered.c_str())));
            if (const int after = std::atoi(option("end-after", "0").c_str()); after > 0) SetTimer(window, 1, after, nullptr);
            return 0;
        }
        case WM_DDE_REQUEST:
            answerRequest(reinterpret_cast<HWND>(wParam), lParam);
            return 0;
        case WM_DDE_POKE:
            takePoke(reinterpret_cast<HWND>(wParam), lParam);
            return 0;
        case WM_DDE_ACK: {
            UINT_PTR status = 0, item = 0;
            UnpackDDElParam(WM_DDE_ACK, lParam, &status, &item);
            FreeDDElParam(WM_DDE_ACK, lParam);
            log(std::string("ack ") + ((status & 0x8000) ? "positive " : "negative ") + atomName(ATOM(item)));
            if (item) GlobalDeleteAtom(static_cast<ATOM>(item));
            return 0;
        }
        case WM_DDE_TERMINATE:
            log("terminate");
            // KillTimer succeeds if timer 2 is running, which means this side ended first and the
            // message is the client's reply. Otherwise the client ended first and is owed a
            // terminate.
            if (!KillTimer(window, 2)) PostMessageA(reinterpret_cast<HWND>(wParam), WM_DDE_TERMINATE,
                                                    reinterpret_cast<WPARAM>(window), 0);
            PostQuitMessage(0);
            return 0;
        case WM_TIMER:
            // Windows timers repeat, so each is stopped at its first tick.
            KillTimer(window, wParam);
            if (wParam == 1 && client) {
                // Ends the conversation itself; the client's terminate answers it.
                log("ending");
                SetTimer(window, 2, 60000, nullptr);
                PostMessageA(client, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(window), 0);
            } else if (wParam == 3) {
                log("life over");
                PostQuitMessage(1);
            }
            return 0;
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const size_t eq = a.find('=');
        // The split is at the first equals sign, so a value may contain more of them; a repeated
        // name keeps its last value.
        if (eq != std::string::npos) options[a.substr(0, eq)] = a.substr(eq + 1);
    }
    logPath = option("log", "link_peer.log");
    WNDCLASSA wc{};
    wc.lpfnWndProc = serverProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    const std::string className = option("class", "IkLibMain");
    wc.lpszClassName = className.c_str();
    if (!RegisterClassA(&wc)) return 2;
    // A top-level window, because a broadcast initiate does not reach child windows. It has no
    // WS_VISIBLE and is never shown.
    server = CreateWindowA(className.c_str(), "Shelf", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                           wc.hInstance, nullptr);
    if (!server) return 3;
    SetTimer(server, 3, std::atoi(option("life", "60000").c_str()), nullptr);
    log("ready");
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    log("gone");
    // The exit code is 0 after a terminate and 1 when the lifetime ran out; 2 and 3 above mean the
    // window class or the window could not be created.
    return static_cast<int>(msg.wParam);
}
