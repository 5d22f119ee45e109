// The clipboard between programs: this test process reads what an editor
// copied (the private blocks and the bitmap) and plants a bitmap of its own
// as another program would; an image copied in one editor is pasted in
// another and saved.
#include <windows.h>

#include <cstring>

#include "blackbox_test.h"
#include "editor/pixel_access.h"
#include "formats/icon_io.h"
#include "selection/clipboard_data.h"
#include "workspace/workspace.h"

namespace easelry::gui {
namespace {

using ClipboardBetweenPrograms = BlackBoxTest;

// A one-format icon workspace; `paint` sets its pixels.
template <class Paint>
bool writeIcon(const std::string& path, FormatKey key, Paint paint) {
    Workspace ws;
    PaletteState palette;
    InkState inks;
    Notices notices;
    ws.newFormatOrder = FormatOrder{};
    ws.newFormatOrder[0] = {key.width, key.height, key.colorFormat};
    newWorkspace(ws, palette, inks, notices, true);
    ImageFormat* f = ws.current();
    if (!f) return false;
    paint(*f);
    return writeFile(path, writeIconFile(ws, ResourceType::Icon));
}

// The first image of an icon file.
bool readFirstImage(const std::string& path, Workspace& out) {
    auto bytes = readFile(path);
    if (!bytes) return false;
    Workspace live;
    PaletteState palette;
    IconReadResult r = readIconFile(bytes->data(), bytes->size(), live, palette);
    if (r.status != IconReadStatus::Read || r.workspace.formats.empty()) return false;
    out = std::move(r.workspace);
    return true;
}

std::vector<uint8_t> clipboardBlock(UINT format) {
    std::vector<uint8_t> block;
    if (!OpenClipboard(nullptr)) return block;
    if (HGLOBAL h = GetClipboardData(format)) {
        if (const auto* p = static_cast<const uint8_t*>(GlobalLock(h))) {
            block.assign(p, p + GlobalSize(h));
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return block;
}

uint32_t pattern(int32_t x, int32_t y) { return uint32_t(x * 3 + y) % 16; }

// Select All and Copy in one editor; this process finds the three formats
// (the private block holding every value, the point list's unused tail
// zero, the bitmap in the image's colours); a second editor pastes them,
// and the file it saves holds the image.
TEST_F(ClipboardBetweenPrograms, CopiedInOneEditorPastedInAnotherAndSaved) {
    const std::string source = workFolder() + "\\source.ico", target = workFolder() + "\\target.ico";
    ASSERT_TRUE(writeIcon(source, {32, 32, Color16}, [](ImageFormat& f) {
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x) writePixel(f, x, y, pattern(x, y), false);
    }));
    ASSERT_TRUE(writeIcon(target, {32, 32, Color16}, [](ImageFormat& f) {
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x) writePixel(f, x, y, 0, false);
    }));
    Workspace expected;
    ASSERT_TRUE(readFirstImage(source, expected));

    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    Process* first = start("\"" + source + "\"");
    ASSERT_NE(first, nullptr);
    HWND frame = waitForFrame(*first);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(first->settle());
    ASSERT_TRUE(postCommand(frame, 1048, 1));  // Ctrl+A
    ASSERT_TRUE(postCommand(frame, 1044, 1));  // Ctrl+C
    const UINT ik98 = RegisterClipboardFormatA("IK98Clip"), pxd = RegisterClipboardFormatA("PXDClip");
    ASSERT_TRUE(waitUntil([&] { return IsClipboardFormatAvailable(ik98) && IsClipboardFormatAvailable(pxd); },
                          kTimeoutMs));
    screenshot("copied");

    ClipContent content;
    const std::vector<uint8_t> block = clipboardBlock(ik98);
    ASSERT_TRUE(decodeIk98Clip(block.data(), block.size(), content));
    ASSERT_EQ(content.block.width, 32);
    ASSERT_EQ(content.block.height, 32);
    EXPECT_EQ(content.colorFormat, Color16);
    ASSERT_EQ(content.table.size(), 16u);
    for (int32_t i = 0; i < 32 * 32; ++i)
        ASSERT_EQ(content.block.pixels[size_t(i)].value, pattern(i % 32, i / 32)) << i;

    const std::vector<uint8_t> points = clipboardBlock(pxd);
    ASSERT_GE(points.size(), 12u * 1024 + 16);
    EXPECT_EQ(le32(points, 0).value_or(-1), 16);
    EXPECT_EQ(le32(points, 4).value_or(-1), 32);
    EXPECT_EQ(le32(points, 8).value_or(-1), 32);
    EXPECT_EQ(le32(points, 12).value_or(-1), 1024);
    EXPECT_EQ(uint32_t(le32(points, 16 + 8 * 33 + 4).value_or(0)), 0xFF000000u | pattern(1, 1));
    for (size_t i = 16 + 8 * 1024; i < 12 * 1024 + 16; ++i) ASSERT_EQ(points[i], 0) << "tail byte " << i;

    // The bitmap shows the table colours.
    ASSERT_TRUE(OpenClipboard(nullptr));
    HBITMAP bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    ASSERT_NE(bitmap, nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 32;
    bi.bmiHeader.biHeight = -32;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    std::vector<uint32_t> bits(32 * 32);
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, bitmap, 0, 32, bits.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    CloseClipboard();
    ASSERT_EQ(rows, 32);
    for (int32_t i = 0; i < 32 * 32; i += 37) {
        const ColorValue c = content.table[pattern(i % 32, i / 32)];
        const uint32_t rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
        EXPECT_EQ(bits[size_t(i)] & 0xFFFFFF, rgb) << i;
    }
    ASSERT_TRUE(closeFrame(*first, frame));

    // The second editor pastes, commits and saves.
    Process* second = start("\"" + target + "\"");
    ASSERT_NE(second, nullptr);
    HWND other = waitForFrame(*second);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(second->settle());
    ASSERT_TRUE(postCommand(other, 1045, 1));  // Ctrl+V
    ASSERT_TRUE(second->settle());
    screenshot("pasted");
    ASSERT_TRUE(postCommand(other, 1054));     // Remove Selection: the paste is written
    ASSERT_TRUE(postCommand(other, 1023, 1));  // Ctrl+S
    ASSERT_TRUE(second->settle());
    ASSERT_TRUE(closeFrame(*second, other));
    Workspace saved;
    ASSERT_TRUE(readFirstImage(target, saved));
    const ImageFormat& f = saved.formats[0];
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            PixelState p;
            ASSERT_TRUE(readPixel(f, x, y, p));
            ASSERT_EQ(p.value, pattern(x, y)) << x << "," << y;
        }
}

// Another program's bitmap (a device-independent bitmap this process puts
// on the clipboard) larger than the image: Paste asks, OK shrinks it to
// 16 x 12 keeping its proportions, and the saved image holds it opaque at
// the top-left.
TEST_F(ClipboardBetweenPrograms, AnotherProgramsBitmapIsShrunkAfterTheQuestion) {
    const std::string target = workFolder() + "\\small.ico";
    ASSERT_TRUE(writeIcon(target, {16, 16, TrueColor}, [](ImageFormat& f) {
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) writePixel(f, x, y, 0x00FF00, false);
    }));
    // 40 x 30, 24 bits, bottom-up: the left half red, the right half blue.
    const int32_t w = 40, h = 30, stride = 120;
    std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + size_t(stride) * h);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = w;
    header->biHeight = h;
    header->biPlanes = 1;
    header->biBitCount = 24;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = dib.data() + sizeof(BITMAPINFOHEADER) + size_t(y) * stride + size_t(x) * 3;
            p[0] = x < 20 ? 0 : 0xFF;  // blue
            p[2] = x < 20 ? 0xFF : 0;  // red
        }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, dib.size());
    ASSERT_NE(block, nullptr);
    std::memcpy(GlobalLock(block), dib.data(), dib.size());
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    ASSERT_NE(SetClipboardData(CF_DIB, block), nullptr);
    CloseClipboard();

    Process* p = start("\"" + target + "\"");
    ASSERT_NE(p, nullptr);
    HWND frame = waitForFrame(*p);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(p->settle());
    ASSERT_TRUE(postCommand(frame, 1045, 1));
    HWND question = waitForDialog(*p, kTimeoutMs);
    ASSERT_NE(question, nullptr) << describeDialogs(p->id());
    std::string texts;
    for (HWND child : childWindows(question)) texts += windowText(child) + "|";
    EXPECT_NE(texts.find("Bitmap is too large."), std::string::npos) << texts;
    screenshot("question");
    ASSERT_TRUE(pressButton(question, IDOK));
    ASSERT_TRUE(waitForWindowGone(question, kTimeoutMs));
    ASSERT_TRUE(p->settle());
    ASSERT_TRUE(postCommand(frame, 1054));
    ASSERT_TRUE(postCommand(frame, 1023, 1));
    ASSERT_TRUE(p->settle());
    ASSERT_TRUE(closeFrame(*p, frame));

    Workspace saved;
    ASSERT_TRUE(readFirstImage(target, saved));
    const ImageFormat& f = saved.formats[0];
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            PixelState px;
            ASSERT_TRUE(readPixel(f, x, y, px));
            const uint32_t want = y >= 12 ? 0x00FF00u : x < 8 ? 0x0000FFu : 0xFF0000u;
            ASSERT_EQ(px.value & 0xFFFFFF, want) << x << "," << y;
            ASSERT_FALSE(px.mask);
        }
}

}  // namespace
}  // namespace easelry::gui
