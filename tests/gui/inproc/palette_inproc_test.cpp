// Open Palette, Save Palette and the alert dialog on the live frame.
#include <string>

#include "app/frame_layout.h"
#include "app/win32/controls.h"
#include "palette/win32/palette_commands.h"
#include "shell/win32/shell.h"
#include "inproc_fixture.h"
#include "app/settings.h"
#include "workspace/palette_file.h"
#include "resources/resource.h"

namespace easelry::inproc {
namespace {

// The process number keeps test programs running at the same time out of each other's folders.
// GetTempPathA ends its path with a backslash, so the name can follow directly. A folder that
// already exists is used as it is.
std::string folderFor(const char* name) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string f = std::string(temp) + name + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(f.c_str(), nullptr);
    return f;
}

class Palettes : public InProcessTest {
protected:
    void SetUp() override {
        InProcessTest::SetUp();
        folder = folderFor("easelry-pal-");
    }
    // The base class tears down first, so the folder is still there while the program shuts down.
    void TearDown() override {
        InProcessTest::TearDown();
        gui::removeFolderTree(folder);
    }
    std::string folder;
};


TEST_F(Palettes, OpenThroughTheDialogMovesScreenPixelsToTheNewBlack) {
    // A palette whose only black is entry 7 (and white entry 8).
    PaletteColors colors{};
    // Blue stays at 40, so no entry is black or white until 7 and 8 are set: entry 0 is (0, 255,
    // 40) and entry 255 is (255, 128, 40).
    for (int i = 0; i < 256; ++i) colors[size_t(i)] = rgb(uint8_t(i), uint8_t(255 - i / 2), 40);
    colors[7] = rgb(0, 0, 0);
    colors[8] = rgb(255, 255, 255);
    std::string path = folder + "\\seven.pal";
    ASSERT_TRUE(gui::writeFile(path, encodeJascPal(colors)));
    ASSERT_TRUE(start());  // 48 x 48, 256 colours: every pixel Screen
    {
        // The driver must be in place before the command, because the file dialog runs inside
        // SendMessageA and would otherwise wait for a user.
        DialogDriver driver([&](HWND d) { return answerFileDialog(d, path); });
        SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1050, 0), 0);
        EXPECT_EQ(driver.handled, 1);
    }
    const ImageFormat& f = *shell().workspace.current();
    // A Screen pixel has its mask bit set and black as its colour, so that drawing leaves the
    // background unchanged. When black moves to entry 7, the pixels' index has to move with it
    // while the mask stays.
    EXPECT_EQ(shell().palette.screenIndex, 7);
    EXPECT_EQ(f.indexAt(0, 0), 7u);
    EXPECT_TRUE(f.maskBit(0, 0));
    EXPECT_EQ(f.tableColor(7), rgb(0, 0, 0));
}

// Undo after Open Palette shows the picture as it was: the canvas, read
// back from the screen, and the palette the window shows.
TEST_F(Palettes, UndoAfterOpenPaletteGivesBackThePictureSeenBefore) {
    PaletteColors colors{};
    // Blue wraps at 256: entry 40 gets 280 - 256 = 24. Entries 3 and 4 are then replaced, so the
    // palette has the black and white that a Screen pixel and its inverse need.
    for (int i = 0; i < 256; ++i) colors[size_t(i)] = rgb(uint8_t(255 - i), uint8_t(i), uint8_t(i * 7));
    colors[3] = rgb(0, 0, 0);
    colors[4] = rgb(255, 255, 255);
    const std::string path = folder + "\\turned.pal";
    ASSERT_TRUE(gui::writeFile(path, encodeJascPal(colors)));
    storeFirstFormat(16, 16, Color256);
    ASSERT_TRUE(start());
    Shell& s = shell();
    // Strokes in three entries of the default palette.
    for (uint32_t entry : {9u, 40u, 200u}) {
        s.inks.colorA.pixelValue = entry;
        s.inks.colorA.inkColor = s.palette.currentPalette[entry];
        // The remainder keeps the row within the 16 rows of the image; entry 9 goes to row 9.
        const int32_t row = int32_t(entry % 16);
        sendCanvasStroke({{0, row}, {12, row}});
    }
    const CanvasGeometry& g = currentCanvasGeometry();
    auto canvasOnScreen = [&] {
        // Invalidating and then updating makes the frame paint at once, so the capture shows the
        // current image and not an earlier painting.
        InvalidateRect(s.frame, nullptr, FALSE);
        UpdateWindow(s.frame);
        return captureClient(s.frame, g.canvas.left, g.canvas.top, g.canvasWidth, g.canvasHeight);
    };
    const PixelBuffer before = canvasOnScreen();
    // This is a copy, as the live palette is about to be replaced and must later be compared with
    // its old colours.
    const PaletteColors paletteBefore = s.palette.currentPalette;
    ASSERT_TRUE(openPaletteCommand(path));
    EXPECT_NE(s.palette.currentPalette, paletteBefore);
    SendMessageA(s.frame, WM_COMMAND, MAKEWPARAM(1041, 1), 0);  // Ctrl+Z
    EXPECT_TRUE(samePixels(canvasOnScreen(), before));
    EXPECT_EQ(s.palette.currentPalette, paletteBefore) << "the palette window shows the old colours";
    SendMessageA(s.frame, WM_COMMAND, MAKEWPARAM(1042, 1), 0);  // Ctrl+Y
    EXPECT_EQ(s.palette.currentPalette[3], rgb(0, 0, 0));
    // Redo must bring back the colours of the file: entry 200 is (55, 200, 120), since 1400 wraps
    // to 120.
    EXPECT_EQ(s.palette.currentPalette[200], colors[200]);
}

TEST_F(Palettes, AFileThatIsNoPaletteIsRefused) {
    std::string path = folder + "\\text.pal";
    std::string text = "just some words, not colours";
    ASSERT_TRUE(gui::writeFile(path, std::vector<uint8_t>(text.begin(), text.end())));
    ASSERT_TRUE(start());
    PaletteColors before = shell().palette.currentPalette;
    ModalAnswerer answer(IDOK);
    EXPECT_FALSE(openPaletteCommand(path));
    ASSERT_EQ(answer.texts.size(), 1u);
    EXPECT_EQ(answer.texts[0], "The file \"" + path +
                                   "\" is not a palette file Easelry can read.  Palette files are JASC-PAL text files "
                                   "or RIFF palette files.");
    // A refused file must leave the palette exactly as it was, besides showing the one message.
    EXPECT_EQ(shell().palette.currentPalette, before);
}

TEST_F(Palettes, SaveWritesJascAndKeepsAnExistingRiffFile) {
    ASSERT_TRUE(start());
    std::string jasc = folder + "\\new.pal";
    {
        DialogDriver driver([&](HWND d) { return answerFileDialog(d, jasc); });
        SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1051, 0), 0);
    }
    auto bytes = gui::readFile(jasc);
    ASSERT_TRUE(bytes.has_value());
    // The three header lines take 10 + 6 + 5 = 21 bytes, line ends included.
    EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 21), "JASC-PAL\r\n0100\r\n256\r\n");
    std::string riff = folder + "\\old.pal";
    std::array<uint8_t, 256> flags{};
    // The existing file starts with every colour zero, so the comparison at the end shows that the
    // save replaced its contents and not just kept its format.
    ASSERT_TRUE(gui::writeFile(riff, encodeRiffPal(PaletteColors{}, flags, 0x0300)));
    ASSERT_TRUE(savePaletteCommand(riff));
    bytes = gui::readFile(riff);
    ASSERT_TRUE(bytes.has_value());
    // 24 bytes of RIFF and palette headers come before 256 entries of 4 bytes: 24 + 1024 = 1048.
    ASSERT_EQ(bytes->size(), 1048u);
    EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 4), "RIFF");
    PaletteFileContents read;
    ASSERT_TRUE(parsePaletteFile(bytes->data(), bytes->size(), read));
    EXPECT_EQ(read.colors, shell().palette.currentPalette);
}

TEST_F(Palettes, AlertDialogSilencedByItsCheckBox) {
    // A palette without black: the alert can be silenced once and for all.
    PaletteColors colors{};
    // Red stays at 200, so no entry can be black.
    for (int i = 0; i < 256; ++i) colors[size_t(i)] = rgb(200, uint8_t(i), uint8_t(i));
    std::string path = folder + "\\noblack.pal";
    ASSERT_TRUE(gui::writeFile(path, encodeJascPal(colors)));
    ASSERT_TRUE(start());
    std::vector<std::string> texts;
    {
        DialogDriver driver([&](HWND d) {
            HWND text = GetDlgItem(d, IDC_ALERT_TEXT);
            // Returning false leaves a window without the alert text unhandled.
            if (!text) return false;
            texts.push_back(gui::windowText(text));
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, IDCANCEL)));
            // The box has to be ticked before OK ends the dialog. OK is posted, so this callback
            // returns before the dialog handles it.
            SendDlgItemMessageA(d, IDC_ALERT_SILENCE, BM_SETCHECK, BST_CHECKED, 0);
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return true;
        });
        ModalAnswerer other(IDOK);
        EXPECT_TRUE(openPaletteCommand(path));
    }
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].rfind("WARNING!\nThe color palette does not include the color black.", 0), 0u) << texts[0];
    // The silenced alert is bit 8 of the flags, and it must be set both in the live inks and in
    // the saved state.
    EXPECT_TRUE(shell().inks.alertFlags & 8);
    EXPECT_TRUE(shell().settings.state.alertFlags & 8);
}

TEST_F(Palettes, OpenPaletteDoesNothingForA16ColorImage) {
    storeFirstFormat(32, 32, Color16);
    ASSERT_TRUE(start());
    int dialogs = 0;
    {
        // The driver only counts and answers nothing, so any dialog the command opened would show
        // up in the count.
        DialogDriver driver([&](HWND) {
            ++dialogs;
            return false;
        });
        SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1050, 0), 0);
    }
    EXPECT_EQ(dialogs, 0);
}

}  // namespace
}  // namespace easelry::inproc
