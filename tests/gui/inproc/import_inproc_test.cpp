// Pictures from other files on the live frame: Edit > Import of a JPEG made
// by ImageMagick and of a bitmap, dropped files answered in the import
// dialogs (a format not in the list added, a file of a size the editor does
// not take skipped), and Save As Photoshop read back.
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/win32/session.h"
#include "editor/pixel_access.h"
#include "formats/psd_file.h"
#include "inproc_fixture.h"
#include "shell/win32/shell.h"
#include "shell/win32/workspace_link.h"

namespace easelry::inproc {
namespace {

class ImportInproc : public InProcessTest {
protected:
    void TearDown() override {
        if (shell().frame) setWorkspaceDirty(false);
        ModalAnswerer dontSave(IDNO);
        InProcessTest::TearDown();
    }
    void command(int id) { SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    uint32_t at(int32_t x, int32_t y) {
        PixelState p;
        readPixel(*shell().workspace.current(), x, y, p);
        return p.value & 0xFFFFFF;
    }
    std::string folder() { return makeTempFolder("import"); }
    // Drops the files on the frame as the shell would.
    void drop(const std::vector<std::string>& paths) {
        size_t chars = 1;
        for (const std::string& p : paths) chars += p.size() + 1;
        HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + chars);
        ASSERT_NE(block, nullptr);
        auto* d = static_cast<DROPFILES*>(GlobalLock(block));
        d->pFiles = sizeof(DROPFILES);
        char* text = reinterpret_cast<char*>(d + 1);
        for (const std::string& p : paths) {
            std::memcpy(text, p.c_str(), p.size() + 1);
            text += p.size() + 1;
        }
        GlobalUnlock(block);
        SendMessageA(shell().frame, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
        pumpPending();
    }
};

bool closeTo(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

// Edit > Import through the Open Graphic File dialog: a JPEG (ImageMagick's)
// shrunk into a True Color image, then a bitmap of the image's size.
TEST_F(ImportInproc, ImportTakesAJpegAndABitmapThroughTheDialog) {
    storeFirstFormat(32, 32, TrueColor);
    ASSERT_TRUE(start());
    const std::string dir = folder();
    const std::string jpg = dir + "\\orange.jpg";
    DeleteFileA(jpg.c_str());
    if (!runUnixShell("/usr/bin/convert -size 64x48 xc:'#FF8000' -quality 98 '" + unixPathOf(jpg) + "'"))
        GTEST_SKIP() << "needs Wine and ImageMagick";
    std::vector<std::string> titles;
    {
        DialogDriver driver([&](HWND d) {
            if (!isFileDialog(d)) return false;
            titles.push_back(gui::windowText(d));
            return answerFileDialog(d, jpg);
        });
        command(1049);
    }
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], "Open Graphic File");
    // 64 x 48 into 32 x 32: 32 x 24, centred.
    EXPECT_TRUE(closeTo(at(16, 16), 0x0080FF, 6)) << std::hex << at(16, 16);
    EXPECT_TRUE(shell().workspace.isDirty);
    screenshot("jpeg");

    // A bitmap next, through the same dialog: it fills the image at its size.
    const std::string bmp = dir + "\\blue.bmp";
    ASSERT_TRUE(gui::writeFile(bmp, gui::solidBitmapFile(32, 32, 0x2040C0)));
    {
        DialogDriver driver([&](HWND d) { return isFileDialog(d) && answerFileDialog(d, bmp); });
        command(1049);
    }
    EXPECT_EQ(at(0, 0), 0xC04020u);
    EXPECT_EQ(at(31, 31), 0xC04020u);
}

// Dropped files: a 48 x 48 bitmap whose format is not in the list asks
// (932) and "Add Format" makes the format, with the picture; a 7 x 7 one is
// refused (931) with the size limits, and "Skip this file" goes on.
TEST_F(ImportInproc, DroppedFilesAskAndBecomeFormatsOfTheirOwn) {
    storeFirstFormat(32, 32, TrueColor);
    ASSERT_TRUE(start());
    const std::string dir = folder();
    const std::string big = dir + "\\green48.bmp", tiny = dir + "\\tiny.bmp";
    ASSERT_TRUE(gui::writeFile(big, gui::solidBitmapFile(48, 48, 0x00C000)));
    ASSERT_TRUE(gui::writeFile(tiny, gui::solidBitmapFile(7, 7, 0xFF0000)));
    const size_t before = formatListItems().size();
    std::vector<std::string> seen;
    {
        DialogDriver driver([&](HWND d) {
            if (GetDlgItem(d, 883)) {  // 932: Add Format
                seen.push_back("932");
                PostMessageA(d, WM_COMMAND, MAKEWPARAM(883, BN_CLICKED), 0);
                return true;
            }
            if (GetDlgItem(d, 871)) {  // 931: the reason
                seen.push_back("931 " + gui::windowText(GetDlgItem(d, 871)));
                screenshot("problem");
                PostMessageA(d, WM_COMMAND, MAKEWPARAM(884, BN_CLICKED), 0);
                return true;
            }
            return false;
        });
        drop({tiny, big});
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "931 Image width and height must be between 8 and 128 pixels.");
    EXPECT_EQ(seen[1], "932");
    const std::vector<int> items = formatListItems();
    EXPECT_EQ(items.size(), before + 1);
    const ImageFormat* f = shell().workspace.current();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->width, 48);
    EXPECT_EQ(f->colorFormat, TrueColor);
    EXPECT_EQ(at(20, 20), 0x00C000u);
    screenshot("dropped");
}

// A dropped file of the current image's own size and depth asks before
// it replaces the image (933), and Replace Image takes it in.
TEST_F(ImportInproc, ADroppedFileOfAnExistingFormatAsksBeforeReplacingIt) {
    storeFirstFormat(32, 32, TrueColor);
    ASSERT_TRUE(start());
    writePixel(*shell().workspace.current(), 5, 5, 0x0000FF, false);
    refreshImage();
    const std::string bmp = folder() + "\\same.bmp";
    ASSERT_TRUE(gui::writeFile(bmp, gui::solidBitmapFile(32, 32, 0x804020)));
    std::vector<std::string> firstLines;
    {
        DialogDriver driver([&](HWND d) {
            if (!GetDlgItem(d, 885)) return false;
            firstLines.push_back(gui::windowText(GetDlgItem(d, 872)));
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDCANCEL)));
            screenshot("replace");
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(885, BN_CLICKED), 0);
            return true;
        });
        drop({bmp});
    }
    ASSERT_EQ(firstLines.size(), 1u);
    EXPECT_NE(firstLines[0].find("would replace an existing image format"), std::string::npos) << firstLines[0];
    EXPECT_EQ(at(5, 5), 0x204080u);
    EXPECT_EQ(at(30, 30), 0x204080u);
}

// A Photoshop document whose fourth channel has no stated meaning asks
// (934); "Ignore alpha channel" takes the file's own colours, opaque.
TEST_F(ImportInproc, AnAlphaChannelOfUnknownMeaningIsAskedAbout) {
    storeFirstFormat(32, 32, TrueColor);
    ASSERT_TRUE(start());
    // 32 x 32, RGB of 4 channels, no layer information, raw image data:
    // red everywhere with an alpha of 0.
    std::vector<uint8_t> psd = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 32, 0, 0, 0, 32, 0, 8, 0, 3};
    for (int k = 0; k < 3; ++k) psd.insert(psd.end(), {0, 0, 0, 0});  // colour mode data, resources, layers
    psd.insert(psd.end(), {0, 0});                                     // raw
    for (int channel = 0; channel < 4; ++channel) psd.insert(psd.end(), 32 * 32, channel == 0 ? 0xFF : 0x00);
    const std::string path = folder() + "\\unknown-alpha.psd";
    ASSERT_TRUE(gui::writeFile(path, psd));
    bool asked = false;
    {
        DialogDriver driver([&](HWND d) {
            if (isFileDialog(d)) return answerFileDialog(d, path);
            if (!GetDlgItem(d, 879)) return false;
            asked = true;
            EXPECT_EQ(IsDlgButtonChecked(d, 878), BST_CHECKED);
            CheckRadioButton(d, 878, 879, 879);
            screenshot("alpha");
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return true;
        });
        command(1049);
    }
    EXPECT_TRUE(asked);
    PixelState p;
    ASSERT_TRUE(readPixel(*shell().workspace.current(), 16, 16, p));
    EXPECT_EQ(p.value & 0xFFFFFF, 0x0000FFu);
    EXPECT_FALSE(p.mask);
}

// Save As Photoshop writes the current image; the document reads back with
// the same colours.
TEST_F(ImportInproc, SaveAsPhotoshopWritesTheCurrentImage) {
    storeFirstFormat(32, 32, TrueColor);
    ASSERT_TRUE(start());
    ImageFormat* f = shell().workspace.current();
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) writePixel(*f, x, y, x < 16 ? 0x0000FF : 0xFF0000, false);
    refreshImage();
    const std::string path = folder() + "\\image.psd";
    DeleteFileA(path.c_str());
    {
        DialogDriver driver([&](HWND d) { return isFileDialog(d) && answerFileDialog(d, path); });
        command(1024);
    }
    auto bytes = gui::readFile(path);
    ASSERT_TRUE(bytes.has_value());
    Picture picture;
    ASSERT_EQ(readPsd(*bytes, picture, 8192, PsdAlpha::Transparency), PsdStatus::Ok);
    ASSERT_EQ(picture.width, 32);
    EXPECT_EQ(picture.colorAt(3, 5) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(picture.colorAt(20, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_TRUE(shell().workspace.isDirty) << "an export leaves the workspace as it was";
}

}  // namespace
}  // namespace easelry::inproc
