// The linked mode with a stand-in for the library program (link_peer.exe):
// the icon handed over, edited and sent back; "!N" and "!P"; a silent
// partner, no partner, a refusal and a damaged block; the ways of closing;
// and a second server that answers with the wrong topic.
#include <windows.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "blackbox_test.h"
#include "editor/pixel_access.h"
#include "formats/icon_io.h"
#include "workspace/workspace.h"
#include "app/link_blocks.h"

namespace easelry::gui {
namespace {

constexpr int kCanvasLeft = 42, kCanvasTop = 36 + 26;

std::string peerPath() {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path(self);
    return path.substr(0, path.find_last_of('\\') + 1) + "link_peer.exe";
}

// The icon block (from its width field on, as the peer sends it) of a
// 32 x 32 16-colour image with a diagonal and a 16 x 16 True Color one.
std::vector<uint8_t> iconBlockBody(const std::string& name) {
    Workspace ws;
    PaletteState palette;
    InkState inks;
    Notices notices;
    ws.newFormatOrder = FormatOrder{};
    ws.newFormatOrder[0] = {32, 32, Color16};
    ws.newFormatOrder[1] = {16, 16, TrueColor};
    newWorkspace(ws, palette, inks, notices, true);
    for (int32_t i = 0; i < 32; ++i) writePixel(*ws.current(), i, i, 9, false);
    ws.current()->isBlank = false;  // painted
    ws.currentWidth = 16;
    ws.currentHeight = 16;
    ws.currentColorFormat = TrueColor;
    makeFormat(ws, palette, notices);
    for (int32_t x = 0; x < 16; ++x) writePixel(*ws.current(), x, 3, 0x00FF00, false);
    ws.current()->isBlank = false;
    std::vector<uint8_t> update;
    buildUpdateBlock(ws, 0, update);
    std::vector<uint8_t> body;
    for (int32_t v : {32, 32, int32_t(Color16)})
        for (int k = 0; k < 4; ++k) body.push_back(uint8_t(uint32_t(v) >> (8 * k)));
    body.insert(body.end(), update.begin() + 4, update.end() - kUpdateBlockSpare);
    body.insert(body.end(), name.begin(), name.end());
    body.push_back(0);
    return body;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LinkedMode : public BlackBoxTest {
protected:
    std::string log() const { return workFolder() + "\\peer.log"; }
    std::string peerLog() const { return fileText(log()); }
    bool peerSaw(const std::string& line, DWORD timeoutMs = kTimeoutMs) const {
        return waitUntil([&] { return peerLog().find(line) != std::string::npos; }, timeoutMs);
    }
    // Starts the peer with these arguments (log and icon given here) and
    // waits for its window.
    Process* startPeer(const std::string& arguments, const std::string& iconName = "My Icon") {
        const std::string icon = workFolder() + "\\icon.bin";
        const std::vector<uint8_t> body = iconBlockBody(iconName);
        if (!fileExists(icon)) writeFile(icon, body);
        LaunchOptions o;
        o.program = peerPath();
        o.arguments = "\"log=" + log() + "\" \"icon=" + icon + "\" " + arguments;
        Process* peer = start(o);
        if (peer && !peerSaw("ready")) ADD_FAILURE() << "the peer did not start: " << peerLog();
        return peer;
    }
    bool ended(Process* p, DWORD* code = nullptr) { return p && p->waitExit(kTimeoutMs, code); }
    // Whether a second poke arrives after posting `command` (Wine keeps
    // menus inside their process, so the items' states are seen by what the
    // commands do).
    bool pokeFollows(HWND frame, UINT command, int pokeNumber) {
        postCommand(frame, command);
        return waitUntil([&] { return fileExists(log() + ".poke-" + std::to_string(pokeNumber) + ".bin"); }, 1500);
    }
    void stroke(HWND frame) { postDrag(frame, kCanvasLeft + 3, kCanvasTop + 40, kCanvasLeft + 150, kCanvasTop + 40); }
    std::vector<uint8_t> poke(int n) {
        auto bytes = readFile(log() + ".poke-" + std::to_string(n) + ".bin");
        return bytes.value_or(std::vector<uint8_t>{});
    }
};

// The icon comes over, shows with its name as the title, is edited and
// sent back with Update (the items grey again once the partner took it),
// then Update and Exit sends it again and ends the conversation.
TEST_F(LinkedMode, TheIconIsEditedAndSentBack) {
    Process* peer = startPeer("topic=Shelf1");
    ASSERT_NE(peer, nullptr);
    Process* editor = start("!EShelf1");
    ASSERT_NE(editor, nullptr);
    HWND frame = waitForFrame(*editor);
    ASSERT_NE(frame, nullptr) << peerLog();
    ASSERT_TRUE(editor->settle());
    EXPECT_EQ(windowText(frame), "Ikonel Easelry- [My Icon]");
    EXPECT_TRUE(peerSaw("initiate Ikonel [Shelf1]"));
    EXPECT_TRUE(peerSaw("request GetIcon IkIcon"));
    EXPECT_TRUE(peerSaw("ack positive GetIcon")) << "the block asked for an answer";
    HWND list = nullptr;
    for (HWND child : childWindows(frame))
        if (windowClass(child) == "ListBox") list = child;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
    EXPECT_FALSE(pokeFollows(frame, 1029, 1)) << "nothing to update yet";
    // Save is not offered in linked mode: no dialog comes up.
    ASSERT_TRUE(postCommand(frame, 1023));
    ASSERT_TRUE(editor->settle());
    EXPECT_EQ(waitForDialog(*editor, 500), nullptr) << describeDialogs(editor->id());
    screenshot("received");

    stroke(frame);
    ASSERT_TRUE(editor->settle());
    screenshot("edited");
    ASSERT_TRUE(pokeFollows(frame, 1029, 1)) << peerLog();
    ASSERT_TRUE(peerSaw("poke IconUpdate")) << peerLog();
    EXPECT_FALSE(pokeFollows(frame, 1029, 2)) << "unchanged once taken: Update does nothing";
    std::vector<uint8_t> block = poke(1);
    ASSERT_GE(block.size(), 8u + 2u);
    EXPECT_EQ(block[0] | (block[1] << 8), 0x2000) << "the release flag";
    EXPECT_EQ(le32(block, 4).value_or(-1), 2) << "both images";
    EXPECT_EQ(block[block.size() - 1], 0);
    EXPECT_EQ(block[block.size() - 2], 0);
    // The first record's header has its height doubled.
    EXPECT_EQ(le32(block, 8 + 4 + 8).value_or(0), 2 * le32(block, 8 + 4 + 4).value_or(0));

    stroke(frame);
    ASSERT_TRUE(editor->settle());
    ASSERT_TRUE(postCommand(frame, 1030));
    DWORD code = 99;
    ASSERT_TRUE(ended(editor, &code)) << peerLog();
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(poke(2).empty()) << "Update and Exit sent the icon";
    EXPECT_TRUE(peerSaw("terminate"));
    EXPECT_TRUE(ended(peer));
}

// "!N": no icon is asked for; a new icon is made. "!P": the formats are
// locked. Closing an unchanged icon ends the conversation without a question.
TEST_F(LinkedMode, NewAndLockedModes) {
    for (const char* mode : {"N", "P"}) {
        SCOPED_TRACE(mode);
        DeleteFileA(log().c_str());
        Process* peer = startPeer("topic=Shelf2");
        ASSERT_NE(peer, nullptr);
        Process* editor = start(std::string("!") + mode + "Shelf2");
        ASSERT_NE(editor, nullptr);
        HWND frame = waitForFrame(*editor);
        ASSERT_NE(frame, nullptr) << peerLog();
        ASSERT_TRUE(editor->settle());
        if (*mode == 'N') {
            EXPECT_EQ(peerLog().find("request"), std::string::npos) << "a new icon is not asked for";
        } else {
            ASSERT_TRUE(peerSaw("request GetIcon"));
            // New Image Format (Alt+I) does nothing: no dialog comes up.
            ASSERT_TRUE(postCommand(frame, 1120));
            ASSERT_TRUE(editor->settle());
            Sleep(500);
            EXPECT_EQ(waitForDialog(*editor, 500), nullptr) << describeDialogs(editor->id());
        }
        ASSERT_TRUE(postClose(frame));
        DWORD code = 99;
        ASSERT_TRUE(ended(editor, &code)) << describeDialogs(editor->id());
        EXPECT_TRUE(peerSaw("terminate"));
        EXPECT_EQ(peerLog().find("poke"), std::string::npos);
        EXPECT_TRUE(ended(peer));
    }
}

// Start-up without an icon: no partner (1322, shown before any frame), a
// partner that refuses the request or sends a damaged block (27), and one
// that never answers (27 after ten seconds). Each ends the editor.
TEST_F(LinkedMode, StartUpWithoutAnIconTellsTheUserAndEnds) {
    struct Case {
        const char* what;
        const char* peer;  // nullptr: no peer
        bool damaged;
        const char* text;
        DWORD waitMs;
    };
    const Case cases[] = {
        {"no partner", nullptr, false, "Initiating Shelfkeeper is not responding", kTimeoutMs},
        {"a refusal", "request=negative", false, "Edit session failed", kTimeoutMs},
        {"a damaged block", "request=data", true, "Edit session failed", kTimeoutMs},
        {"a silent partner", "request=silent", false, "Edit session failed", 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileA(log().c_str());
        const std::string icon = workFolder() + "\\icon.bin";
        DeleteFileA(icon.c_str());
        if (c.damaged) {
            std::vector<uint8_t> body = iconBlockBody("Bad");
            body[12 + 4 + 4] = 41;  // the first record's header size
            writeFile(icon, body);
        }
        Process* peer = c.peer ? startPeer(std::string("topic=Shelf3 ") + c.peer) : nullptr;
        Process* editor = start("!EShelf3");
        ASSERT_NE(editor, nullptr);
        HWND box = waitForDialog(*editor, c.waitMs);
        ASSERT_NE(box, nullptr) << describeDialogs(editor->id()) << peerLog();
        EXPECT_NE(messageBoxText(box).find(c.text), std::string::npos) << messageBoxText(box);
        if (c.damaged) {
            EXPECT_TRUE(peerSaw("ack negative GetIcon")) << peerLog();
        }
        ASSERT_TRUE(pressButton(box, IDOK));
        ASSERT_TRUE(ended(editor)) << describeDialogs(editor->id());
        if (peer) {
            EXPECT_TRUE(peerSaw("terminate")) << "the partner hears that the session is over";
            EXPECT_TRUE(ended(peer));
        }
    }
}

// Closing with changes asks: No ends the conversation without sending,
// Yes sends the icon first. The partner ending the conversation closes the
// editor without a question, changes or not.
TEST_F(LinkedMode, ClosingAsksAndThePartnerMayEndTheConversation) {
    struct Case {
        const char* what;
        int answer;  // 0: the partner ends it
        bool sends;
    };
    for (const Case& c : {Case{"No", IDNO, false}, Case{"Yes", IDYES, true}, Case{"the partner ends it", 0, false}}) {
        SCOPED_TRACE(c.what);
        DeleteFileA(log().c_str());
        Process* peer = startPeer(c.answer ? "topic=Shelf4" : "topic=Shelf4 end-after=3000");
        ASSERT_NE(peer, nullptr);
        Process* editor = start("!EShelf4");
        ASSERT_NE(editor, nullptr);
        HWND frame = waitForFrame(*editor);
        ASSERT_NE(frame, nullptr) << peerLog();
        ASSERT_TRUE(editor->settle());
        stroke(frame);
        ASSERT_TRUE(editor->settle());
        if (c.answer) {
            ASSERT_TRUE(postClose(frame));
            HWND box = waitForDialog(*editor, kTimeoutMs);
            ASSERT_NE(box, nullptr) << describeDialogs(editor->id());
            EXPECT_NE(messageBoxText(box).find("The icon has been changed"), std::string::npos);
            ASSERT_TRUE(pressButton(box, c.answer));
        }
        DWORD code = 99;
        ASSERT_TRUE(ended(editor, &code)) << describeDialogs(editor->id()) << peerLog();
        EXPECT_EQ(code, 0u);
        EXPECT_EQ(peerLog().find("poke") != std::string::npos, c.sends) << peerLog();
        EXPECT_TRUE(ended(peer)) << peerLog();
    }
}

// A partner that refuses the update: the user is told, the changes stay
// (Update sends them again), and Update and Exit does not close.
TEST_F(LinkedMode, ARefusedUpdateKeepsTheChanges) {
    Process* peer = startPeer("topic=Shelf6 poke=negative");
    ASSERT_NE(peer, nullptr);
    Process* editor = start("!EShelf6");
    ASSERT_NE(editor, nullptr);
    HWND frame = waitForFrame(*editor);
    ASSERT_NE(frame, nullptr) << peerLog();
    ASSERT_TRUE(editor->settle());
    stroke(frame);
    ASSERT_TRUE(editor->settle());
    for (UINT command : {1029u, 1030u}) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(postCommand(frame, command));
        HWND box = waitForDialog(*editor, kTimeoutMs);
        ASSERT_NE(box, nullptr) << describeDialogs(editor->id()) << peerLog();
        EXPECT_NE(messageBoxText(box).find("did not accept"), std::string::npos) << messageBoxText(box);
        ASSERT_TRUE(pressButton(box, IDOK));
        ASSERT_TRUE(waitForWindowGone(box, kTimeoutMs));
        ASSERT_TRUE(editor->settle());
        EXPECT_TRUE(editor->running()) << "the editor stays with the changes";
    }
    EXPECT_FALSE(poke(2).empty()) << "the changes were still there to send again";
    // Closing now asks; No ends the conversation.
    ASSERT_TRUE(postClose(frame));
    HWND box = waitForDialog(*editor, kTimeoutMs);
    ASSERT_NE(box, nullptr) << describeDialogs(editor->id());
    ASSERT_TRUE(pressButton(box, IDNO));
    ASSERT_TRUE(ended(editor)) << describeDialogs(editor->id());
    EXPECT_TRUE(ended(peer));
}

// A second server answers the initiate with another topic: it is sent a
// terminate and hears nothing more; the right one holds the conversation.
TEST_F(LinkedMode, AServerWithAnotherTopicIsLetGo) {
    const std::string strayLog = workFolder() + "\\stray.log";
    LaunchOptions o;
    o.program = peerPath();
    o.arguments = "\"log=" + strayLog + "\" class=StrayServer ack-topic=Elsewhere";
    Process* stray = start(o);
    ASSERT_NE(stray, nullptr);
    ASSERT_TRUE(waitUntil([&] { return fileText(strayLog).find("ready") != std::string::npos; }, kTimeoutMs));
    Process* peer = startPeer("topic=Shelf5");
    ASSERT_NE(peer, nullptr);
    Process* editor = start("!EShelf5");
    ASSERT_NE(editor, nullptr);
    HWND frame = waitForFrame(*editor);
    ASSERT_NE(frame, nullptr) << peerLog();
    EXPECT_EQ(windowText(frame), "Ikonel Easelry- [My Icon]");
    EXPECT_TRUE(waitUntil([&] { return fileText(strayLog).find("terminate") != std::string::npos; }, kTimeoutMs))
        << fileText(strayLog);
    EXPECT_EQ(fileText(strayLog).find("request"), std::string::npos);
    EXPECT_TRUE(ended(stray));
    ASSERT_TRUE(postClose(frame));
    ASSERT_TRUE(ended(editor)) << describeDialogs(editor->id());
    EXPECT_TRUE(ended(peer));
}

}  // namespace
}  // namespace easelry::gui
