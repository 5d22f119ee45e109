// A new user's first icon: paint on the canvas with the mouse, undo, save
// through the Save As dialog, and open the file again.
#include "blackbox_test.h"

namespace easelry::gui {
namespace {

using Walkthrough = BlackBoxTest;

// The canvas's first cell, below a shown toolbar (the top band is 36).
constexpr int kCanvasLeft = 42, kCanvasTop = 36 + 26;

TEST_F(Walkthrough, PaintUndoSaveAndReopen) {
    const std::string path = workFolder() + "\\first.ico";
    Process* p = start();
    ASSERT_NE(p, nullptr);
    HWND frame = waitForFrame(*p);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(p->settle());

    // Two pencil strokes, then undo the second.
    postDrag(frame, kCanvasLeft + 3, kCanvasTop + 3, kCanvasLeft + 120, kCanvasTop + 90);
    postDrag(frame, kCanvasLeft + 3, kCanvasTop + 100, kCanvasLeft + 100, kCanvasTop + 100);
    ASSERT_TRUE(p->settle());
    screenshot("painted");
    ASSERT_TRUE(postCommand(frame, 1041, 1));  // Ctrl+Z
    ASSERT_TRUE(p->settle());
    screenshot("undone");

    // Ctrl+S on an untitled icon asks for a name.
    ASSERT_TRUE(postCommand(frame, 1023, 1));
    HWND dialog = waitForDialog(*p, kTimeoutMs);
    ASSERT_NE(dialog, nullptr) << describeDialogs(p->id());
    ASSERT_TRUE(enterFileName(dialog, path));
    ASSERT_TRUE(waitForWindowGone(dialog, kTimeoutMs));
    ASSERT_TRUE(waitUntil([&] { return windowText(frame) == "Ikonel Easelry- " + path.substr(0, path.size() - 4); },
                          kTimeoutMs))
        << windowText(frame);
    auto bytes = readFile(path);
    ASSERT_TRUE(bytes.has_value());
    ASSERT_GE(bytes->size(), 22u + 40u);
    EXPECT_EQ((*bytes)[4], 1) << "one image";
    // The stroke left opaque pixels: the AND mask is not all ones.
    const size_t offset = size_t(le32(*bytes, 18).value_or(0));
    const size_t size = size_t(le32(*bytes, 14).value_or(0));
    ASSERT_LE(offset + size, bytes->size());
    const size_t maskBytes = 48 * 8;  // 48 rows of 4-byte-padded 48-bit mask rows
    bool opaque = false;
    for (size_t i = offset + size - maskBytes; i < offset + size; ++i) opaque |= (*bytes)[i] != 0xFF;
    EXPECT_TRUE(opaque);
    DWORD code = 99;
    ASSERT_TRUE(closeFrame(*p, frame, &code));
    EXPECT_EQ(code, 0u);

    // Open it again from the command line.
    Process* again = start("\"" + path + "\"");
    ASSERT_NE(again, nullptr);
    HWND reopened = waitForFrame(*again);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(windowText(reopened), "Ikonel Easelry- " + path.substr(0, path.size() - 4));
    ASSERT_TRUE(again->settle());
    screenshot("reopened");
    ASSERT_TRUE(closeFrame(*again, reopened));
}

}  // namespace
}  // namespace easelry::gui
