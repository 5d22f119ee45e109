// The canvas and the preview window on the live frame: what the screen
// shows is, pixel for pixel, what the core renders.
#include <cstdint>
#include <string>
#include <vector>

#include "app/win32/canvas_view.h"
#include "app/win32/controls.h"
#include "app/win32/preview_window.h"
#include "app/win32/session.h"
#include "shell/win32/shell.h"
#include "editor/canvas_render.h"
#include "editor/pixel_access.h"
#include "editor/preview_render.h"
#include "app/win32/file_commands.h"
#include "inproc_fixture.h"

namespace easelry::inproc {
namespace {

// Checks, inside the program's own process, that the windows show what the core computes: an image
// is altered in memory, the windows are redrawn, and the captured client pixels are compared with
// a fresh render. The tests share the state behind shell(), which holds the image, the view
// settings and the window handles. This helper redraws the frame and, if present, the preview, and
// has to run between a change of settings and a comparison. Tests of showChangedCells leave it out
// after the change, since that call must bring the screen up to date by itself.
void repaintNow() {
    Shell& s = shell();
    InvalidateRect(s.frame, nullptr, TRUE);
    // UpdateWindow has the paint message handled at once, so the screen is current before anything
    // is captured.
    UpdateWindow(s.frame);
    if (s.previewWindow) {
        InvalidateRect(s.previewWindow, nullptr, FALSE);
        UpdateWindow(s.previewWindow);
    }
    pumpPending();
}

// The canvas on the screen against the core's render of the current image.
::testing::AssertionResult canvasOnScreenIsTheRender() {
    Shell& s = shell();
    const ImageFormat* f = s.workspace.current();
    if (!f) return ::testing::AssertionFailure() << "no current image";
    // One geometry supplies both the view to render and the place to capture, so the two pictures
    // cover the same area.
    const CanvasGeometry& g = currentCanvasGeometry();
    PixelBuffer core;
    if (!renderCanvas(*f, currentCanvasViewFor(g), core)) return ::testing::AssertionFailure() << "no render";
    // The capture takes its size from the render; window parts around the canvas are not compared.
    return samePixels(captureClient(s.frame, g.canvas.left, g.canvas.top, core.width, core.height), core);
}

// Varied pixels, Screen and Inverse among them, written straight into the image.
void scribble(ImageFormat& f, uint32_t seed) {
    for (int32_t y = 0; y < f.height; ++y)
        for (int32_t x = 0; x < f.width; ++x) {
            // A fixed recurrence on unsigned numbers, which wrap around: the same seed gives the
            // same picture in each run, so a failure can be repeated.
            seed = seed * 1103515245u + 12345u;
            const uint32_t r = seed >> 8;
            // For Windows XP the top byte, the alpha, becomes 0x3F, 0x7F, 0xBF or 0xFF. True Color
            // takes 24 bits. The other formats take an index kept inside the colour table: 85 in a
            // table of 16 gives entry 5.
            uint32_t value = f.colorFormat == WindowsXP ? (r & 0xFFFFFFu) | ((seed & 0xC0000000u) | 0x3F000000u)
                             : f.colorFormat == TrueColor ? (r & 0xFFFFFFu)
                                                          : (r & 0xFFu) % f.colorTableEntries();
            // Three bits must all be zero, which marks about one pixel in eight.
            bool mask = (r & 0x7000u) == 0;
            // Marked Windows XP pixels lose their alpha, so the mask and the alpha agree that they
            // are transparent.
            if (f.colorFormat == WindowsXP && (r & 0x7000u) == 0) value &= 0xFFFFFFu;
            // About half of the marked pixels get the inverse value; the rest keep their colour
            // with the mask set.
            if (mask && f.colorFormat != WindowsXP && (r & 1u)) value = uint32_t(f.inverseValue);
            writePixel(f, x, y, value, mask);
        }
}

// Adds to the in-process fixture an icon with known alpha values, a preview made on demand and the
// comparison of that preview with the core's render.
class CanvasInproc : public InProcessTest {
protected:
    // The order matters: the dirty flag goes first, then the base class closes the program, and
    // the icon file is deleted last, after the program is done with it.
    void TearDown() override {
        // The tests change pixels behind the workspace's back: nothing to save.
        if (shell().frame) setWorkspaceDirty(false);
        {
            // Lives through the base TearDown only, so that a question about saving is answered
            // with No instead of waiting for a user.
            ModalAnswerer dontSave(IDNO);
            InProcessTest::TearDown();
        }
        if (!icoPath.empty()) DeleteFileA(icoPath.c_str());
    }

    // A 16 x 16 Windows XP icon with every kind of alpha, written out by hand.
    bool openXpIcon() {
        char folder[MAX_PATH];
        GetTempPathA(sizeof folder, folder);
        // The process id keeps test processes that run side by side from sharing one file.
        icoPath = std::string(folder) + "easelry-canvas-" + std::to_string(GetCurrentProcessId()) + ".ico";
        // A mask row of 16 bits takes 2 bytes, padded to 4. So the parts are 40 + 1024 + 64 = 1128
        // bytes.
        const uint32_t xorBytes = 16 * 16 * 4, andBytes = 16 * 4, res = 40 + xorBytes + andBytes;
        // Six bytes of directory header (icon type, one image), then the start of its entry: 16 x
        // 16, one plane, 32 bits per pixel.
        std::vector<uint8_t> b = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0};
        auto put32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
        };
        put32(res);
        // The image follows the 6-byte header and one 16-byte entry, at offset 22.
        put32(22);
        put32(40);
        put32(16);
        // The height in an icon's bitmap header counts the colour rows and the mask rows together,
        // hence 32 for 16.
        put32(32);
        b.insert(b.end(), {1, 0, 32, 0});
        put32(0);
        put32(xorBytes);
        for (int i = 0; i < 4; ++i) put32(0);
        const uint8_t alphas[] = {0, 1, 0x40, 0x80, 0xC0, 0xFE, 0xFF};
        std::vector<uint8_t> mask(andBytes, 0);
        for (int row = 0; row < 16; ++row)  // bottom-up
            for (int x = 0; x < 16; ++x) {
                // The seven alphas move on by three places per row, so columns do not repeat one
                // value. Row 0, column 3 gets 0x80, which the blending test relies on.
                const uint8_t a = alphas[(x + 3 * row) % 7];
                // The file stores blue, green, red, alpha. Column 3 of row 0 is blue 48, green 0,
                // red 231.
                b.insert(b.end(), {uint8_t(x * 16), uint8_t(row * 16), uint8_t(255 - x * 8), a});
                // The leftmost pixel is the highest bit: x = 9 sets 0x40 in the row's second byte.
                if (a == 0) mask[size_t(row * 4 + x / 8)] |= uint8_t(0x80 >> (x % 8));
            }
        b.insert(b.end(), mask.begin(), mask.end());
        if (!gui::writeFile(icoPath, b)) return false;
        // Collects message boxes while the file is opened; the result below is true only if none
        // appeared.
        ModalAnswerer answer(IDOK);
        const bool opened = openFileCommand(icoPath, FileType::Ico);
        pumpPending();
        return opened && answer.texts.empty();
    }

    // Empty until openXpIcon fills it in, which is how TearDown knows whether there is a file to
    // delete.
    std::string icoPath;

    // The frame's start-up makes the preview; until it does here, the test
    // makes it the same way.
    HWND preview() {
        if (!shell().previewWindow) {
            createPreviewWindow();
            showPreviewWindow();
        }
        pumpPending();
        return shell().previewWindow;
    }

    ::testing::AssertionResult previewShowsTheImage() {
        Shell& s = shell();
        const ImageFormat* f = s.workspace.current();
        PixelBuffer core;
        // The null test stands first, so no missing image is dereferenced. The render gets the
        // background colour from the same settings as the window.
        if (!f || !renderPreview(*f, s.settings.state.backgroundColor, core))
            return ::testing::AssertionFailure() << "no picture";
        const PreviewLayout l = currentPreviewLayout();
        return samePixels(captureClient(s.previewWindow, l.originX, l.originY, core.width, core.height), core);
    }
};

TEST_F(CanvasInproc, ScreenShowsTheCoreRenderWithAndWithoutTheGrid) {
    ASSERT_TRUE(start());
    Shell& s = shell();
    ImageFormat* f = s.workspace.current();
    ASSERT_NE(f, nullptr);
    scribble(*f, 7);
    refreshImage();
    // Both states are drawn from the same pixels, so only the grid changes between the two
    // comparisons.
    for (uint32_t grid : {1u, 0u}) {
        s.settings.state.pixelGrid = grid;
        repaintNow();
        EXPECT_TRUE(canvasOnScreenIsTheRender()) << "grid " << grid;
    }
}

TEST_F(CanvasInproc, WindowsXpImageInEveryViewModeOverTheTexture) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(openXpIcon());
    Shell& s = shell();
    ImageFormat* f = s.workspace.current();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->colorFormat, WindowsXP);
    s.settings.state.pixelGrid = 1;
    for (uint32_t texture : {0u, 1u})
        for (int32_t mode = 0; mode <= 4; ++mode) {
            // Clears kTextureGridBit and keeps the other option bits before the new value is put
            // in.
            s.settings.state.textureOptions = (s.settings.state.textureOptions & ~kTextureGridBit) | texture;
            // The mode is held by the inks and by the image; both are set, so that they agree when
            // the canvas is drawn.
            s.inks.xpEditMode = mode;
            f->xpEditMode = mode;
            repaintNow();
            EXPECT_TRUE(canvasOnScreenIsTheRender()) << "texture " << texture << " mode " << mode;
        }
}

// Cells painted during a stroke leave the screen as a full repaint would.
TEST_F(CanvasInproc, StrokeCellsOnScreenEqualTheFullRender) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(openXpIcon());
    Shell& s = shell();
    s.settings.state.textureOptions |= kTextureGridBit;
    repaintNow();
    // Shows that the screen was right beforehand, so a later mismatch comes from the stroke.
    EXPECT_TRUE(canvasOnScreenIsTheRender()) << "before the stroke";
    ImageFormat* f = s.workspace.current();
    ASSERT_NE(f, nullptr);
    ChangedCells changed;
    // The top byte is the alpha: half, none, full and a weak 0x20.
    const uint32_t values[] = {0x80FF0000u, 0x00000000u, 0xFF00FF00u, 0x200000FFu};
    for (int i = 0; i < 12; ++i) {
        // i = 1 gives (7, 4). x stays within 2 to 8 and y is 1 or 4, so the twelve cells are all
        // different.
        const int32_t x = 2 + (i * 5) % 7, y = 1 + (i * 3) % 6;  // inside, away from the edges
        ASSERT_TRUE(writePixel(*f, x, y, values[i % 4], false));
        changed.add(x, y);
    }
    changed.add(-1, 3);   // a brush footprint reaching off the image
    // The image's last column and row are 15, so this cell lies just past the corner.
    changed.add(16, 16);
    showChangedCells(changed);
    // Not added to the changed cells: only the area repaint that follows can bring this pixel to
    // the screen.
    ASSERT_TRUE(writePixel(*f, 15, 14, 0x90123456u, false));
    repaintCanvasViewArea(12, 13, 40, 400);  // a rubber band dragged off the canvas
    // No full repaint comes before the comparison, as it would hide a cell that the partial
    // updates left wrong.
    pumpPending();
    EXPECT_TRUE(canvasOnScreenIsTheRender());
}

TEST_F(CanvasInproc, PreviewExistsAndShowsTheImage) {
    ASSERT_TRUE(start());
    HWND w = preview();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(gui::windowClass(w), "PXWPreview");
    EXPECT_EQ(gui::windowText(w), "Preview");
    // An owned window stays above its owner and is destroyed with it.
    EXPECT_EQ(GetWindow(w, GW_OWNER), shell().frame);
    ImageFormat* f = shell().workspace.current();
    ASSERT_NE(f, nullptr);
    scribble(*f, 11);
    refreshImage();
    repaintNow();
    // A client rectangle starts at (0, 0), so its right and bottom are the width and height
    // compared below.
    RECT client;
    GetClientRect(w, &client);
    const PreviewLayout l = currentPreviewLayout();
    EXPECT_EQ(client.right, l.clientWidth);
    EXPECT_EQ(client.bottom, l.clientHeight);
    EXPECT_TRUE(previewShowsTheImage());

    // A pixel changed by a stroke shows at once.
    ASSERT_TRUE(writePixel(*f, 3, 4, 0, true));
    // Only the one cell is reported and repaintNow is not called, so showChangedCells has to
    // update the preview as well.
    ChangedCells one;
    one.add(3, 4);
    showChangedCells(one);
    EXPECT_TRUE(previewShowsTheImage());
}

TEST_F(CanvasInproc, PreviewBlendsAWindowsXpImageOverTheBackground) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(openXpIcon());
    ASSERT_NE(preview(), nullptr);
    Shell& s = shell();
    // Red is the low byte here, 0x99, the number used in the blend at the end.
    s.settings.state.backgroundColor = 0x336699;
    repaintNow();
    EXPECT_TRUE(previewShowsTheImage());
    // Alpha 0x80 at (3, 0): half of the colour over half of the background.
    const PreviewLayout l = currentPreviewLayout();
    const PixelBuffer shot = captureClient(s.previewWindow, l.originX, l.originY, 16, 16);
    PixelState p;
    // The file's rows run bottom-up, so its row 0 is y = 15 in the image; there column 3 has alpha
    // 0x80.
    ASSERT_TRUE(readPixel(*s.workspace.current(), 3, 15, p));
    ASSERT_EQ(p.value >> 24, 0x80u);
    const uint32_t red = p.value & 0xFF;
    // The image value keeps red in the low byte, the capture in bits 16 to 23. With red 231 the
    // sum is 115 + 76 = 191, each share rounded down on its own before adding.
    EXPECT_EQ((shot.at(3, 15) >> 16) & 0xFF, red * 128 / 255 + 0x99u * 127 / 255);
}

TEST_F(CanvasInproc, PreviewWindowCommandHidesAndBringsItBackWhereItWas) {
    ASSERT_TRUE(start());
    HWND w = preview();
    ASSERT_NE(w, nullptr);
    Shell& s = shell();
    // SWP_NOSIZE makes the two zeros for the size meaningless; only the position changes, and the
    // settings must follow it.
    SetWindowPos(w, nullptr, 37, 59, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pumpPending();
    EXPECT_EQ(s.settings.state.previewLeft, 37);
    EXPECT_EQ(s.settings.state.previewTop, 59);

    // The same command is sent twice: the first hides the visible preview, the second shows it
    // again.
    SendMessageA(s.frame, WM_COMMAND, MAKEWPARAM(1067, 0), 0);
    pumpPending();
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_NE(s.settings.state.previewHidden, 0u);
    SendMessageA(s.frame, WM_COMMAND, MAKEWPARAM(1067, 0), 0);
    pumpPending();
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(s.settings.state.previewHidden, 0u);
    EXPECT_EQ(gui::windowRect(w).left, 37);
    EXPECT_EQ(gui::windowRect(w).top, 59);

    // Closing hides it (the window stays); the window button brings it back.
    SendMessageA(w, WM_CLOSE, 0, 0);
    pumpPending();
    EXPECT_TRUE(IsWindow(w));
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_NE(s.settings.state.previewHidden, 0u);
    // Sent as a real button would report a click, with the notification code in the high word and
    // the control's handle in lParam.
    SendMessageA(s.frame, WM_COMMAND, MAKEWPARAM(1075, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(s.frame, 1075)));
    pumpPending();
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(gui::windowRect(w).left, 37);
}

TEST_F(CanvasInproc, PreviewFollowsTheImageSize) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(preview());
    const ImageFormat* f = shell().workspace.current();
    ASSERT_NE(f, nullptr);
    // The layout is compared with the image itself, not with fixed numbers, so the test does not
    // depend on the size of a new icon.
    const PreviewLayout l = currentPreviewLayout();
    EXPECT_EQ(l.imageWidth, f->width);
    EXPECT_EQ(l.imageHeight, f->height);
    // A 48 by 48 image has to read "48 x 48".
    EXPECT_EQ(previewSizeText(f->width, f->height), std::to_string(f->width) + " x " + std::to_string(f->height));
}

}  // namespace
}  // namespace easelry::inproc
