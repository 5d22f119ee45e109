// The current image saved as GIF and PNG through Save As on the live frame,
// and GIF files opened as workspaces of their own; what the user then sees
// of the title, the buttons, the menus and the format list.
#include <windows.h>

#include <string>
#include <vector>

#include "app/win32/file_commands.h"
#include "app/win32/session.h"
#include "app/win32/startup.h"
#include "editor/pixel_access.h"
#include "formats/gif_file.h"
#include "formats/png_file.h"
#include "inproc_fixture.h"
#include "shell/win32/shell.h"
#include "workspace/convert.h"

namespace easelry::inproc {
namespace {

// Drives the live frame with the command messages its menus send, answers the dialogs those
// commands raise from inside their own modal loops, and judges the outcome twice: by decoding the
// files written, and by what the frame then shows. A test stores or writes its first image before
// start(), because start() brings up the workspace the test works on. Within a test, the temporary
// folder holds the files and `boxes` gathers message texts across saves. A test that starts the
// frame a second time calls close() and resetShell() first.
class Exports : public InProcessTest {
protected:
    void SetUp() override {
        InProcessTest::SetUp();
        folder = makeTempFolder("exports");
    }
    // The folder is removed after the base teardown, so the files outlast whatever the base class
    // still does with the frame.
    void TearDown() override {
        InProcessTest::TearDown();
        gui::removeFolderTree(folder);
    }
    // Save As with filter `filter` (1-based) and `path`; the message boxes
    // that follow are answered with `answer` and their texts kept.
    void saveAs(int filter, const std::string& path, int answer = IDOK) {
        // The driver has to exist before the command is sent: SendMessageA does not return until
        // the frame has handled Save As, so the dialogs come and go inside that call and only this
        // callback can answer them.
        DialogDriver driver([&](HWND d) {
            if (isFileDialog(d)) {
                // The filter is set while the dialog is still up; answering with the path is what
                // ends it.
                chooseFilter(d, filter);
                return answerFileDialog(d, path);
            }
            boxes.push_back(gui::messageBoxText(d));
            // Posted, not sent, so the callback returns first and the box's own message loop then
            // takes the button press.
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
            return true;
        });
        SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1024, 0), 0);
    }
    std::string folder;
    // Message box texts in the order they appeared. saveAs appends and does not empty the list, so
    // a test that saves several times clears it between calls.
    std::vector<std::string> boxes;
};

// Positions in the Save As type list, counted from 1 as saveAs passes them to chooseFilter.
constexpr int kFilterGif = 3, kFilterPsd = 5, kFilterPng = 6;

// A global because a timer callback receives no pointer of the caller's; the test that leaves a
// dialog to close by itself puts its handle here before starting the timer.
HWND openDialog = nullptr;
// Watchdog for a modal dialog that stays up. It kills its timer first, so it acts once; if the
// dialog has gone by then it does nothing more. Otherwise it records a failure and posts Cancel,
// which lets the dialog's loop end and the blocked SendMessageA return to the test.
void CALLBACK cancelIfOpen(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (IsWindow(openDialog) && IsWindowVisible(openDialog)) {
        ADD_FAILURE() << "the Save As dialog did not close";
        PostMessageA(openDialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
}

// The colour of each pixel of an indexed record, top row first; -1 where it is masked.
std::vector<int64_t> indexedColours(const ImageFormat& rec) {
    std::vector<int64_t> out;
    for (int32_t y = 0; y < rec.height; ++y)
        for (int32_t x = 0; x < rec.width; ++x) {
            PixelState p;
            readPixel(rec, x, y, p);
            // Colours are compared instead of palette indices, since the same picture may come
            // back with another table: the first test saves a Color16 image and reopens it as
            // Color256. The 64-bit type keeps -1 apart from every 32-bit colour.
            out.push_back(p.mask ? -1 : int64_t(rec.tableColor(p.value)));
        }
    return out;
}

// A 16-colour picture: bands of four colours, a transparent corner.
void drawBands(ImageFormat& rec) {
    for (int32_t y = 0; y < rec.height; ++y)
        for (int32_t x = 0; x < rec.width; ++x) {
            const bool clear = x < 4 && y < 4;
            // Bands are 8 pixels wide and use indices 1 to 4: x = 0..7 gives 1, 8..15 gives 2,
            // 24..31 gives 4, and from x = 32 it would start over. The 4 x 4 corner at the top
            // left is masked with value 0. A failed ASSERT here leaves only this helper, not the
            // test that called it.
            ASSERT_TRUE(writePixel(rec, x, y, clear ? 0u : uint32_t(1 + (x / 8) % 4), clear));
        }
    rec.isBlank = false;
}

TEST_F(Exports, AOneFormatIconSavedAsGifBecomesThatGifAndOpensAgain) {
    storeFirstFormat(32, 32, Color16);
    ASSERT_TRUE(start());
    Shell& s = shell();
    drawBands(*s.workspace.current());
    // The bands went straight into the record, so the change is declared by hand; the disabled
    // Save button checked further down then shows that saving cleared it.
    setWorkspaceDirty(true);
    // Taken before the save, because Save As turns the workspace itself into the GIF.
    const std::vector<int64_t> before = indexedColours(*s.workspace.current());
    const std::string path = folder + "\\bands.gif";
    saveAs(kFilterGif, path);
    // The streamed text is evaluated only when the check fails, that is when there is a box, so
    // front() is not reached on an empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    const auto bytes = gui::readFile(path);
    ASSERT_TRUE(bytes.has_value());
    GifDecoded gif;
    ASSERT_EQ(decodeGif(*bytes, 1, kGifDecodeMaxSide, gif), GifDecodeStatus::Ok);
    EXPECT_EQ(gif.screenWidth, 32);
    EXPECT_EQ(gif.globalColors.size(), 16u);
    ASSERT_GE(gif.transparentIndex, 0) << "the corner is written transparent";
    // The transparent index is mapped to -1 just as indexedColours maps a masked pixel, so pixel 0
    // in the clear corner compares -1 with -1, and pixel 4 compares the colour of band 1.
    for (size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ(gif.pixels[i] == gif.transparentIndex ? -1 : int64_t(gif.globalColors[gif.pixels[i]]), before[i])
            << "pixel " << i;

    // The workspace is now that GIF image: named after it, clean, one format.
    EXPECT_EQ(s.workspace.resourceType, ResourceType::GifImage);
    EXPECT_EQ(s.workspace.filePath, path);
    EXPECT_EQ(gui::windowText(s.frame), "Ikonel Easelry- " + path);
    EXPECT_FALSE(toolbarEnabled(1023));
    EXPECT_FALSE(menuItemEnabled(0, 1023));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(s.frame, 1120))) << "a GIF holds one image";
    EXPECT_FALSE(menuItemEnabled(3, 1120));
    close();
    resetShell();

    // The path is quoted as on a command line, so a temporary folder with spaces in its name stays
    // one argument. The shell is then fetched anew for the second run.
    ASSERT_TRUE(start("\"" + path + "\""));
    Shell& t = shell();
    EXPECT_EQ(t.workspace.resourceType, ResourceType::GifImage);
    EXPECT_EQ(formatListItems().size(), 1u);
    const ImageFormat* opened = t.workspace.current();
    ASSERT_TRUE(opened && opened->colorFormat == Color256 && opened->width == 32);
    EXPECT_EQ(indexedColours(*opened), before);
    EXPECT_FALSE(toolbarEnabled(1023)) << "nothing changed yet";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(t.frame, 1120)));
    screenshot();

    // A stroke, then a plain Save writes the GIF again in its place.
    sendCanvasStroke({{10, 10}, {20, 10}});
    EXPECT_TRUE(toolbarEnabled(1023));
    // Read after the stroke and before the save, as the reference for the file written next.
    const std::vector<int64_t> painted = indexedColours(*t.workspace.current());
    SendMessageA(t.frame, WM_COMMAND, MAKEWPARAM(1023, 0), 0);
    const auto again = gui::readFile(path);
    ASSERT_TRUE(again.has_value());
    ASSERT_EQ(decodeGif(*again, 1, kGifDecodeMaxSide, gif), GifDecodeStatus::Ok);
    // Index 10 * 32 + 15 = 335 is pixel (15, 10), the middle of the stroke from (10, 10) to (20,
    // 10).
    EXPECT_EQ(int64_t(gif.globalColors[gif.pixels[10 * 32 + 15]]), painted[10 * 32 + 15]);
    EXPECT_FALSE(toolbarEnabled(1023));
}

TEST_F(Exports, PngOfOneOfTwoFormatsAsksFirstAndLeavesTheWorkspaceChanged) {
    const std::string icon = folder + "\\two.ico", png = folder + "\\one.png";
    writeIconOf(icon, {{16, 16, Color16}, {32, 32, WindowsXP}});
    ASSERT_TRUE(start("\"" + icon + "\""));
    Shell& s = shell();
    HWND list = GetDlgItem(s.frame, 1124);
    const std::vector<int> items = formatListItems();
    // A list row holds an index into workspace.formats, and the two orders need not agree, so the
    // row is found through the record it refers to.
    for (size_t i = 0; i < items.size(); ++i)
        if (s.workspace.formats[size_t(items[i])].colorFormat == WindowsXP) SendMessageA(list, LB_SETCURSEL, i, 0);
    // LB_SETCURSEL moves the selection without notifying the parent, so the notification a mouse
    // click would cause is sent by hand; the ASSERT below confirms that the current image
    // followed.
    SendMessageA(s.frame, WM_COMMAND, MAKEWPARAM(1124, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    ASSERT_TRUE(s.workspace.current() && s.workspace.current()->colorFormat == WindowsXP);
    // Only row 5 is painted. The value carries alpha 0x80 in its top byte and blue 0xFF in the
    // next, which is why the PNG is checked at (7, 5) for the colour and at (7, 6) for an
    // untouched pixel.
    for (int32_t x = 0; x < 32; ++x) ASSERT_TRUE(writePixel(*s.workspace.current(), x, 5, 0x80FF0000u, false));
    setWorkspaceDirty(true);
    // Kept to show at the end that none of the exports renamed the workspace.
    const std::string title = gui::windowText(s.frame);

    saveAs(kFilterPng, png, IDCANCEL);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Saving to this file type will only save the current image format.");
    EXPECT_EQ(GetFileAttributesA(png.c_str()), INVALID_FILE_ATTRIBUTES) << "Cancel writes nothing";

    boxes.clear();
    saveAs(kFilterPng, png, IDOK);
    EXPECT_EQ(boxes.size(), 1u);
    const auto bytes = gui::readFile(png);
    ASSERT_TRUE(bytes.has_value());
    Picture picture;
    PngHeader header;
    ASSERT_EQ(decodePng(*bytes, picture, 256, &header), PngStatus::Ok);
    EXPECT_EQ(header.width, 32u);
    // PNG colour type 6 is RGB with an alpha channel, so the half transparency can survive in the
    // file.
    EXPECT_EQ(header.colorType, 6);
    ASSERT_EQ(picture.bitCount, 32);
    EXPECT_EQ(picture.colorAt(7, 5), ColorValue(0xFF0000));  // blue, half transparent
    EXPECT_EQ(picture.alphaAt(7, 5), 0x80);
    EXPECT_EQ(picture.alphaAt(7, 6), 0) << "the untouched pixels are clear";

    // A name typed without an extension takes the chosen type's.
    boxes.clear();
    // IDOK is needed here too, as the question about the other format comes with each PNG save of
    // this icon.
    saveAs(kFilterPng, folder + "\\bare", IDOK);
    EXPECT_NE(GetFileAttributesA((folder + "\\bare.png").c_str()), INVALID_FILE_ATTRIBUTES);
    // Photoshop too, and it says nothing about the other format.
    boxes.clear();
    saveAs(kFilterPsd, folder + "\\bare", IDOK);
    EXPECT_TRUE(boxes.empty());
    EXPECT_NE(GetFileAttributesA((folder + "\\bare.psd").c_str()), INVALID_FILE_ATTRIBUTES);

    // An export: the icon keeps its name, its formats and its changes.
    EXPECT_EQ(s.workspace.formats.size(), 2u);
    EXPECT_EQ(s.workspace.resourceType, ResourceType::Icon);
    EXPECT_EQ(s.workspace.filePath, icon);
    EXPECT_EQ(gui::windowText(s.frame), title);
    EXPECT_TRUE(toolbarEnabled(1023));
}

// A GIF the editor cannot hold is refused with its reasons, and the icon on
// screen stays as it was.
TEST_F(Exports, AnIncompatibleGifIsRefusedAndTheWorkspaceStays) {
    // A 65 x 65 picture, 4225 pixels all of index 1 in a 16-colour table. The encoder accepts it,
    // so the refusal checked below comes from opening the file, not from writing it.
    GifEncodeSource large;
    large.width = large.height = 65;
    large.colors.assign(16, 0);
    large.pixels.assign(65 * 65, 1);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(encodeGif(large, bytes));
    const std::string path = folder + "\\large.gif";
    ASSERT_TRUE(gui::writeFile(path, bytes));
    storeFirstFormat(32, 32, Color16);
    ASSERT_TRUE(start());
    const std::string title = gui::windowText(shell().frame);
    std::vector<std::string> texts;
    {
        // The block confines the answerer to this one call; its texts are copied out before it is
        // destroyed.
        ModalAnswerer answer(IDOK);
        EXPECT_FALSE(openFileCommand(path, FileType::Ico));
        texts = answer.texts;
    }
    ASSERT_EQ(texts.size(), 2u);
    // rfind with position 0 matches only at the start of the text, so this checks how the message
    // begins and leaves the rest of it open.
    EXPECT_EQ(texts[0].rfind("This file is not compatible with Ikonel.", 0), 0u) << texts[0];
    EXPECT_EQ(texts[1], "Error detected reading GIF file.  File cannot be read.");
    EXPECT_EQ(shell().workspace.resourceType, ResourceType::Icon);
    EXPECT_EQ(formatListItems().size(), 1u);
    EXPECT_EQ(gui::windowText(shell().frame), title);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(shell().frame, 1120)));
}

// An icon as an image library writes it today: every image PNG-compressed.
// It opens with every image, takes a stroke on its 256 x 256 image and saves
// back with all of them intact, as the library reads them.
TEST_F(Exports, AModernIconOpensEditsAndSavesWithEveryImage) {
    // The maker script saves the same picture under both names. `icon` is the one opened, drawn on
    // and saved; `original` stays untouched as the reference for the comparison.
    const std::string icon = folder + "\\modern.ico", original = folder + "\\original.ico";
    const std::string maker = folder + "\\make.py", checker = folder + "\\check.py", result = folder + "\\result.txt";
    const std::string make =
        "import sys\n"
        "from PIL import Image\n"
        "img = Image.new('RGBA', (256, 256))\n"
        "px = img.load()\n"
        "for y in range(256):\n"
        "    for x in range(256):\n"
        "        px[x, y] = (x, y, (x + y) % 256, 255 if (x // 32 + y // 32) % 2 else 128)\n"
        "for path in sys.argv[1:]:\n"
        "    img.save(path, sizes=[(16, 16), (32, 32), (48, 48), (256, 256)])\n";
    // For each size of the saved file: how many pixels differ from the original's.
    const std::string check =
        "import sys\n"
        "from PIL import Image\n"
        "a, b, out = sys.argv[1:]\n"
        "ia, ib = Image.open(a), Image.open(b)\n"
        "lines = []\n"
        "for size in sorted(ia.info['sizes']):\n"
        "    if size not in ib.info['sizes']:\n"
        "        lines.append('%dx%d missing' % size)\n"
        "        continue\n"
        "    ia.size = size\n"
        "    ib.size = size\n"
        "    pa, pb = ia.convert('RGBA').getdata(), ib.convert('RGBA').getdata()\n"
        "    lines.append('%dx%d %d' % (size[0], size[1], sum(1 for p, q in zip(pa, pb) if p != q)))\n"
        "lines.append('pixel %d %d %d %d' % ib.convert('RGBA').getpixel((15, 10)))\n"
        "open(out, 'w').write('\\n'.join(lines))\n";
    ASSERT_TRUE(gui::writeFile(maker, std::vector<uint8_t>(make.begin(), make.end())));
    ASSERT_TRUE(gui::writeFile(checker, std::vector<uint8_t>(check.begin(), check.end())));
    // Either sign of a missing tool, a failed run or no icon on disk, skips the test, since
    // neither says anything about the editor.
    if (!runUnixShell("/usr/bin/python3 '" + unixPathOf(maker) + "' '" + unixPathOf(icon) + "' '" +
                      unixPathOf(original) + "'") ||
        GetFileAttributesA(icon.c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "Pillow (python3-pil) is not there to make the icon";

    ASSERT_TRUE(start("\"" + icon + "\""));
    Shell& s = shell();
    ASSERT_EQ(formatListItems().size(), 4u) << "every image opens";
    HWND list = GetDlgItem(s.frame, 1124);
    const std::vector<int> items = formatListItems();
    for (size_t i = 0; i < items.size(); ++i) {
        const ImageFormat& f = s.workspace.formats[size_t(items[i])];
        EXPECT_EQ(f.colorFormat, WindowsXP);
        // Selects the row of the 256 x 256 image; as above, the frame learns of it only from the
        // notification sent after the loop.
        if (f.width == 256) SendMessageA(list, LB_SETCURSEL, i, 0);
    }
    SendMessageA(s.frame, WM_COMMAND, MAKEWPARAM(1124, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    ASSERT_TRUE(s.workspace.current() && s.workspace.current()->width == 256);
    sendCanvasStroke({{10, 10}, {20, 10}});
    screenshot();
    SendMessageA(s.frame, WM_COMMAND, MAKEWPARAM(1023, 0), 0);
    EXPECT_FALSE(toolbarEnabled(1023)) << "saved";

    ASSERT_TRUE(runUnixShell("/usr/bin/python3 '" + unixPathOf(checker) + "' '" + unixPathOf(original) + "' '" +
                             unixPathOf(icon) + "' '" + unixPathOf(result) + "'"));
    const auto text = gui::readFile(result);
    ASSERT_TRUE(text.has_value());
    // The checker lists sizes in ascending order. The stroke covers x = 10..20 on row 10, which is
    // 11 pixels, and each differs at least in alpha, since the maker gave that square alpha 128
    // and the stroke is opaque. Pixel (15, 10) went from (15, 10, 25, 128) to black.
    EXPECT_EQ(std::string(text->begin(), text->end()), "16x16 0\n32x32 0\n48x48 0\n256x256 11\npixel 0 0 0 255")
        << "the stroke's 11 pixels, and nothing else, changed";
}

// Edit > Import... places a PNG picture into the current format: centred,
// with its alpha in a Windows XP format; a damaged file is refused with its
// reason and changes nothing.
TEST_F(Exports, ImportPlacesAPngPictureIntoTheCurrentFormat) {
    Picture picture;
    ASSERT_TRUE(makePicture(picture, 20, 10, 32));
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            // Rows are stored bottom up, so picture row y lies at 9 - y, with 4 bytes per pixel in
            // the order blue, green, red, alpha.
            uint8_t* px = &picture.bits[size_t(9 - y) * picture.stride() + size_t(x) * 4];
            px[1] = 255;              // green
            px[3] = x < 10 ? 255 : 0;  // the right half clear
        }
    std::vector<uint8_t> png;
    ASSERT_TRUE(encodePng(picture, png));
    const std::string good = folder + "\\picture.png", bad = folder + "\\cut.png";
    ASSERT_TRUE(gui::writeFile(good, png));
    // A PNG's signature and header chunk take 8 + 25 = 33 bytes, so a cut at 60 leaves the header
    // whole and damages what follows it.
    ASSERT_TRUE(gui::writeFile(bad, std::vector<uint8_t>(png.begin(), png.begin() + 60)));
    storeFirstFormat(32, 32, WindowsXP);
    ASSERT_TRUE(start());
    Shell& s = shell();
    EXPECT_TRUE(menuItemEnabled(1, 1049));
    // Runs one import and returns what appeared, in order: a file dialog as "dialog " and its
    // title, a message box as its text. Comparing the whole list also catches a box too many.
    auto import = [&](const std::string& path) {
        std::vector<std::string> seen;
        DialogDriver driver([&](HWND d) {
            if (isFileDialog(d)) {
                seen.push_back("dialog " + gui::windowText(d));
                return answerFileDialog(d, path);
            }
            seen.push_back(gui::messageBoxText(d));
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return true;
        });
        SendMessageA(s.frame, WM_COMMAND, MAKEWPARAM(1049, 0), 0);
        return seen;
    };

    // The damaged file goes first, while the icon is still unchanged, so that the disabled Save
    // button can prove nothing was altered.
    EXPECT_EQ(import(bad), (std::vector<std::string>{"dialog Open Graphic File",
                                                    "The file appears to be improperly formatted or damaged."}));
    EXPECT_FALSE(toolbarEnabled(1023)) << "nothing changed";

    EXPECT_EQ(import(good), (std::vector<std::string>{"dialog Open Graphic File"}));
    const ImageFormat& rec = *s.workspace.current();
    PixelState first, clear, outside;
    // Centring 20 x 10 in 32 x 32 puts the corner at ((32 - 20) / 2, (32 - 10) / 2) = (6, 11). The
    // clear half starts 10 pixels further, at x = 16, and x = 5 is just outside the picture.
    ASSERT_TRUE(readPixel(rec, 6, 11, first));
    ASSERT_TRUE(readPixel(rec, 16, 11, clear));
    ASSERT_TRUE(readPixel(rec, 5, 11, outside));
    EXPECT_EQ(first.value, 0xFF00FF00u) << "the picture's first pixel at (6, 11), opaque green";
    EXPECT_TRUE(clear.mask) << "its clear half stays clear";
    EXPECT_TRUE(outside.mask);
    EXPECT_TRUE(toolbarEnabled(1023)) << "the icon is changed";
    // The repaint is forced and the queue emptied before the capture, which reads what has
    // actually been drawn.
    UpdateWindow(s.frame);
    pumpPending();
    EXPECT_EQ(captureClient(s.frame, canvasPoint(6, 11).x, canvasPoint(6, 11).y, 1, 1).pixels.at(0), 0x00FF00u)
        << "and the canvas shows it";
    screenshot();
}

TEST_F(Exports, GifRefusesTrueColorAndMonochromeImages) {
    for (int32_t format : {TrueColor, Monochrome}) {
        SCOPED_TRACE(format);
        storeFirstFormat(32, 32, format);
        ASSERT_TRUE(start());
        const std::string path = folder + "\\refused.gif";
        std::vector<std::string> seen;
        {
            // 912 for True Color; 35 for monochrome, while the Save As dialog
            // stays open (it is then cancelled).
            DialogDriver driver([&](HWND d) {
                if (isFileDialog(d)) {
                    chooseFilter(d, kFilterGif);
                    return answerFileDialog(d, path);
                }
                seen.push_back(gui::messageBoxText(d));
                PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                // The box still exists at this point, because the posted OK is only queued, so its
                // owner can be asked for.
                HWND owner = GetWindow(d, GW_OWNER);
                // An owner that is a file dialog means Save As is still waiting for another
                // choice. Without this Cancel it would stay open and the SendMessageA below would
                // not return.
                if (owner && isFileDialog(owner)) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                return true;
            });
            SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1024, 0), 0);
        }
        ASSERT_FALSE(seen.empty());
        if (format == Monochrome) EXPECT_EQ(seen[0], "Save to GIF file format requires color image.");
        else EXPECT_EQ(seen[0], "This True Color image cannot be saved to a GIF file.  GIF files are limited to a "
                                "maximum of 256 colors.");
        EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_TRUE(shell().workspace.isUntitled);
        // Each round starts a frame of its own, so the first must be closed and the shell reset
        // before the next format is stored.
        close();
        resetShell();
    }
}

// Typed as a person types it: the name with its extension into the Save As
// dialog left on Icon Resource, then Enter. The name decides the kind of file.
TEST_F(Exports, ANameTypedWithPngSavesAPng) {
    storeFirstFormat(16, 16, Color256);
    ASSERT_TRUE(start());
    const std::string path = folder + "\\typed.png";
    bool typed = false;
    {
        DialogDriver driver([&](HWND d) {
            // Anything but the file dialog is declined, so this test answers no message box.
            if (!isFileDialog(d)) return false;
            SetForegroundWindow(d);
            HWND name = GetDlgItem(d, 0x47C);
            // The second control id is tried only when the dialog has no control with the first.
            if (!name) name = GetDlgItem(d, 0x480);
            SetFocus(name);
            realText(path);
            // Enter is left to the dialog's own loop, which makes it OK.
            INPUT enter[2]{};
            for (INPUT& in : enter) {
                in.type = INPUT_KEYBOARD;
                in.ki.wVk = VK_RETURN;
                in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(VK_RETURN, MAPVK_VK_TO_VSC));
            }
            enter[1].ki.dwFlags = KEYEVENTF_KEYUP;
            // Key down and key up go into the input queue together; the dialog reads them after
            // this callback has returned.
            SendInput(2, enter, sizeof(INPUT));
            typed = true;
            // A dialog that does not close fails the test instead of hanging it.
            openDialog = d;
            // With no window given, the system picks the timer id and hands it to the callback,
            // which needs it to stop the timer. The dialog's own loop delivers the timer, so it
            // can fire while the test is blocked in SendMessageA. The handle is set before this
            // for that reason.
            SetTimer(nullptr, 0, 5000, cancelIfOpen);
            return true;
        });
        SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1024, 0), 0);
    }
    // Tells a dialog that never appeared from one that appeared but wrote no file.
    ASSERT_TRUE(typed);
    const auto bytes = gui::readFile(path);
    ASSERT_TRUE(bytes.has_value()) << "nothing written to " << path;
    PngHeader header;
    EXPECT_EQ(readPngHeader(*bytes, header), PngStatus::Ok);
    EXPECT_EQ(header.width, 16u);
    EXPECT_TRUE(shell().workspace.isUntitled) << "an export does not name the icon";
}

}  // namespace
}  // namespace easelry::inproc
