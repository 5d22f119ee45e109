// Opening and saving icon and cursor files on the live frame.
#include <cstdio>
#include <string>

#include "app/win32/controls.h"
#include "shell/win32/file_io.h"
#include "app/win32/file_commands.h"
#include "app/win32/session.h"
#include "shell/win32/shell.h"
#include "app/win32/startup.h"
#include <shlobj.h>

#include "editor/pixel_access.h"
#include "formats/icon_io.h"
#include "inproc_fixture.h"

namespace easelry::inproc {
namespace {

// Drives file commands of the running program from inside its own process and checks the result in
// memory and on disk. A test prepares its files, calls start() with or without a command line, and
// sends the frame a menu command. SendMessageA returns only when the command is finished, so a
// DialogDriver or ModalAnswerer must exist before the send to answer the modal dialogs that open
// meanwhile. Afterwards the test reads shell(), the state shared with the program, and the bytes
// of the written file. Each test has its own temporary folder, made in SetUp and removed in
// TearDown.
class Files : public InProcessTest {
protected:
    void SetUp() override {
        InProcessTest::SetUp();
        folder = makeTempFolder("files");
    }
    // The base class goes first, so the folder is removed only after the fixture's own cleanup has
    // run.
    void TearDown() override {
        InProcessTest::TearDown();
        gui::removeFolderTree(folder);
    }
    std::string folder;
};

TEST_F(Files, SaveAsThenOpenFromTheCommandLine) {
    ASSERT_TRUE(start());
    std::string path = folder + "\\made.ico";
    {
        // The block ends the driver's life right after the command, so it cannot answer a dialog
        // that a later step opens.
        DialogDriver driver([&](HWND d) { return answerFileDialog(d, path); });
        SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1024, 0), 0);
        EXPECT_EQ(driver.handled, 1);
    }
    Shell& s = shell();
    EXPECT_EQ(s.workspace.filePath, path);
    EXPECT_FALSE(s.workspace.isUntitled);
    // The title shows the path without its four-character extension: "made.ico" appears as "made".
    EXPECT_EQ(gui::windowText(s.frame), "Ikonel Easelry- " + path.substr(0, path.size() - 4));
    auto bytes = gui::readFile(path);
    ASSERT_TRUE(bytes.has_value());
    // 22 bytes are the smallest icon file with an entry: a 6-byte header and one 16-byte directory
    // entry.
    ASSERT_GE(bytes->size(), 22u);
    // Bytes 2 and 3 hold the type, 1 for an icon and 2 for a cursor; bytes 4 and 5 hold the image
    // count. Both are little-endian, so the low byte is enough for small values.
    EXPECT_EQ((*bytes)[2], 1) << "an icon file";
    EXPECT_EQ((*bytes)[4], 1) << "the one blank image is written";
    // Ending the first session and resetting the shell means the checks below see what the second
    // start read from disk, not state kept in memory.
    close();
    resetShell();

    ASSERT_TRUE(start("\"" + path + "\""));
    EXPECT_EQ(shell().workspace.filePath, path);
    ASSERT_EQ(shell().workspace.formats.size(), 1u);
    EXPECT_EQ(shell().workspace.current()->width, 48);
    EXPECT_EQ(shell().recentFiles.count, 1);
}

// Files Open refuses: each says why, and the workspace stays as it was.
TEST_F(Files, EveryRefusedFileIsReportedAndTheWorkspaceStays) {
    const std::string good = folder + "\\good.ico";
    writeIconOf(good, {{16, 16, Color16}, {32, 32, Color16}});
    const std::vector<uint8_t> bytes = *gui::readFile(good);
    // Stores a value with its low byte first, as icon files do: 0x7FFFFFFF becomes FF FF FF 7F.
    // The vector is not enlarged, so at + 4 must not exceed its size.
    auto put32 = [](std::vector<uint8_t>& f, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    // One 4-bit image of 194 x 313 pixels, as a configuration program's icon holds them.
    std::vector<uint8_t> tall(6 + 16 + 40 + 64 + 100 * 313 * 2, 0);
    // The parts of the buffer are the 6-byte header, the 16-byte entry, a 40-byte bitmap header,
    // 16 palette colours of 4 bytes, then the pixels. A row of 194 pixels at 4 bits takes 97
    // bytes, padded to 100. The total is 126 + 62600 = 62726 bytes.
    tall[2] = 1;
    tall[4] = 1;
    // A directory entry has one byte each for width and height. 313 does not fit, so the height
    // byte stays 0, which the format reads as 256; the true height stands only in the bitmap
    // header.
    tall[6] = 194;
    // The image starts right after the header and the entry, so its size is 62726 - 22 = 62704 and
    // its offset is 22. Both agree with the buffer, so the file cannot be refused as cut short.
    put32(tall, 6 + 8, uint32_t(tall.size() - 22));
    put32(tall, 6 + 12, 22);
    put32(tall, 22, 40);
    put32(tall, 22 + 4, 194);
    // The bitmap header of an icon counts the colour rows and the mask rows together, so 313
    // pixels are written as 626.
    put32(tall, 22 + 8, 626);
    tall[22 + 12] = 1;
    tall[22 + 14] = 4;
    std::vector<uint8_t> manyEntries = bytes, absurdSize = bytes;
    // 0x0FA0 is 4000. The directory alone would take 4000 x 16 = 64000 bytes, far more than this
    // file of two small images.
    manyEntries[4] = 0xA0;
    manyEntries[5] = 0x0F;  // 4000 entries
    // Offset 14 is the size field of the first entry. The value is the largest positive signed
    // 32-bit number, so adding the image's offset to it in signed 32-bit arithmetic would
    // overflow.
    put32(absurdSize, 6 + 8, 0x7FFFFFFFu);

    struct Case {
        const char* name;
        std::vector<uint8_t> file;  // empty with `size` set: a file of that many zero bytes
        uint64_t size;
        std::string message;        // "%s" stands for the path
    };
    // The half file still holds its header and directory, so it passes as an icon and fails only
    // on its images. The oversized case is one byte over the limit: 64 x 1048576 + 1 = 67108865.
    const Case cases[] = {
        {"an empty file", {}, 0, "The file \"%s\" is not a valid ICO file!"},
        {"not an icon", std::vector<uint8_t>(64, 0x33), 0, "The file \"%s\" is not a valid ICO file!"},
        {"cut in the middle of an image",
         std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2)), 0,
         "The file \"%s\" is damaged: it ends before the images it lists. Nothing was opened."},
        {"more entries than the file holds", manyEntries, 0,
         "The file \"%s\" is damaged: it ends before the images it lists. Nothing was opened."},
        {"an absurd image size", absurdSize, 0,
         "The file \"%s\" is damaged: it ends before the images it lists. Nothing was opened."},
        {"larger than 64 MB", {}, (64ull << 20) + 1,
         "The file \"%s\" is larger than 64 MB, more than any icon file holds. Nothing was opened."},
        {"only images taller than 256", tall, 0,
         "The file \"%s\" holds no image Easelry can edit (images larger than 256 x 256 pixels). Nothing was "
         "opened."},
    };
    ASSERT_TRUE(start());
    // Taken once before the loop: the cases share one frame, so a refused file that altered the
    // workspace would also show in the cases after it.
    const std::string title = gui::windowText(shell().frame);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "\\bad" + std::to_string(n++) + ".ico";
        // A non-zero size wins over the byte vector. Moving the end of the file gives it its
        // length without building 64 MB in memory.
        if (c.size) {
            HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            ASSERT_NE(h, INVALID_HANDLE_VALUE);
            LARGE_INTEGER at;
            at.QuadPart = static_cast<LONGLONG>(c.size);
            SetFilePointerEx(h, at, nullptr, FILE_BEGIN);
            SetEndOfFile(h);
            CloseHandle(h);
        } else {
            ASSERT_TRUE(gui::writeFile(path, c.file));
        }
        ModalAnswerer answer(IDOK);
        EXPECT_FALSE(openFileCommand(path, FileType::Ico));
        std::string want = c.message;
        // The replacement covers the two characters of "%s". Every message in the table must
        // contain it, because replace throws when find returns npos.
        want.replace(want.find("%s"), 2, path);
        // Comparing the whole list also proves that exactly one box was shown.
        EXPECT_EQ(answer.texts, std::vector<std::string>{want});
        // An untitled workspace with one format is the blank icon that start() made.
        EXPECT_TRUE(shell().workspace.isUntitled);
        EXPECT_EQ(shell().workspace.formats.size(), 1u);
        EXPECT_EQ(gui::windowText(shell().frame), title);
        DeleteFileA(path.c_str());
    }
}

}  // namespace
}  // namespace easelry::inproc

namespace easelry::inproc {
namespace {

// Walks the direct children only, and ends each text with a line break so that words of
// neighbouring controls cannot join into a false match.
std::string dialogText(HWND d) {
    std::string all;
    for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) all += gui::windowText(c) + "\n";
    return all;
}

// Makes a file with a 16 x 16 and a 32 x 32 image.
void writeTwoSizeIcon(const std::string& path) { writeIconOf(path, {{16, 16, Color16}, {32, 32, Color16}}); }

TEST_F(Files, OpenThroughTheDialogAndFromTheRecentFiles) {
    std::string first = folder + "\\first.ico", second = folder + "\\second.ico";
    writeTwoSizeIcon(first);
    writeTwoSizeIcon(second);
    ASSERT_TRUE(start());
    {
        DialogDriver driver([&](HWND d) { return answerFileDialog(d, first); });
        // The high word 1 marks the command as coming from an accelerator key; a menu choice sends
        // 0.
        SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1022, 1), 0);  // Ctrl+O
        EXPECT_EQ(driver.handled, 1);
    }
    EXPECT_EQ(shell().workspace.filePath, first);
    EXPECT_EQ(shell().workspace.formats.size(), 2u);
    ASSERT_TRUE(openFileCommand(second, FileType::Ico));
    ASSERT_EQ(shell().recentFiles.count, 2);
    // The list counts from 1 with the newest file first, so opening the second file has pushed the
    // first one to position 2.
    EXPECT_EQ(shell().recentFiles.at(1).path, second);
    SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1036, 0), 0);  // position 2: the first file
    EXPECT_EQ(shell().workspace.filePath, first);
    // Opening a listed file again moves it to the front.
    EXPECT_EQ(shell().recentFiles.at(1).path, first);
}

// Builds the memory block that the Windows shell sends with WM_DROPFILES: a DROPFILES header, the
// names each ended by a zero, and one more zero to end the list. By the shell's convention the
// receiving window frees the block with DragFinish, so the tests keep no handle.
HDROP makeDrop(const std::vector<std::string>& files) {
    // Starts at 1 for the closing zero: the names "a" and "bc" need 1 + 2 + 3 = 6 characters.
    size_t chars = 1;
    for (const std::string& f : files) chars += f.size() + 1;
    // The zeroed memory supplies the closing zero and leaves fWide at 0, which marks the names as
    // ANSI text.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(h));
    // pFiles is the distance in bytes from the start of the block to the first name, the same
    // place that drop + 1 points to.
    drop->pFiles = sizeof(DROPFILES);
    char* p = reinterpret_cast<char*>(drop + 1);
    for (const std::string& f : files) {
        memcpy(p, f.c_str(), f.size() + 1);
        p += f.size() + 1;
    }
    GlobalUnlock(h);
    return static_cast<HDROP>(h);
}

TEST_F(Files, DroppingOneIconOpensItAndTwoOpenNothing) {
    // The upper-case extension checks that a dropped icon is recognised whatever the case of its
    // name.
    std::string a = folder + "\\a.ICO", b = folder + "\\b.ico";
    writeTwoSizeIcon(a);
    writeTwoSizeIcon(b);
    ASSERT_TRUE(start());
    SendMessageA(shell().frame, WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({a, b})), 0);
    EXPECT_TRUE(shell().workspace.isUntitled);
    SendMessageA(shell().frame, WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({a})), 0);
    EXPECT_EQ(shell().workspace.filePath, a);
    EXPECT_EQ(shell().workspace.formats.size(), 2u);
}

TEST_F(Files, SavingAsACursorFollowsTheCursorRules) {
    std::string icon = folder + "\\two.ico", cursor = folder + "\\two.cur";
    writeTwoSizeIcon(icon);
    ASSERT_TRUE(start("\"" + icon + "\""));
    // Cancel in "READ BEFORE PROCEEDING": nothing is written.
    std::vector<std::string> seen;
    // Returns the handler for one pass. The button is captured by value, because the parameter is
    // gone when the handler runs; the list and the path belong to the test and outlive the driver.
    auto driveSaveAsCursor = [&](int answer) {
        return [&, answer](HWND d) {
            if (isFileDialog(d)) {
                chooseFilter(d, 2);
                return answerFileDialog(d, cursor);
            }
            seen.push_back(dialogText(d));
            // Posted rather than sent, so the dialog closes only after this handler has returned.
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
            return true;
        };
    };
    {
        DialogDriver driver(driveSaveAsCursor(IDCANCEL));
        SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1024, 0), 0);
    }
    ASSERT_EQ(seen.size(), 1u) << "save type " << shell().settings.state.saveFileType << " path "
                               << shell().workspace.filePath;
    EXPECT_NE(seen[0].find("READ BEFORE PROCEEDING !!!"), std::string::npos);
    EXPECT_FALSE(gui::fileExists(cursor));
    // Saving as a cursor drops the other sizes, but not before the user has agreed: after Cancel
    // both formats must still be there.
    EXPECT_EQ(shell().workspace.formats.size(), 2u);
    // Proceed: only the 32 x 32 image, as a cursor.
    seen.clear();
    {
        DialogDriver driver(driveSaveAsCursor(IDOK));
        SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1024, 0), 0);
    }
    ASSERT_EQ(seen.size(), 1u);
    auto bytes = gui::readFile(cursor);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ((*bytes)[2], 2) << "a cursor file";
    EXPECT_EQ((*bytes)[4], 1) << "the 32 x 32 image only";
    // Byte 6 is the width in the first directory entry. With a count of 1 it shows that the 16 x
    // 16 image was the one left out.
    EXPECT_EQ((*bytes)[6], 32);
    EXPECT_EQ(shell().workspace.resourceType, ResourceType::Cursor);
    EXPECT_EQ(shell().workspace.filePath, cursor);
}

TEST_F(Files, ACursorWithoutA32x32ImageIsNotSaved) {
    // The blank icon has a single 48 x 48 image, so there is nothing a cursor could be made from.
    ASSERT_TRUE(start());  // 48 x 48
    std::string cursor = folder + "\\no.cur";
    std::vector<std::string> seen;
    {
        DialogDriver driver([&](HWND d) {
            if (isFileDialog(d)) {
                chooseFilter(d, 2);
                return answerFileDialog(d, cursor);
            }
            seen.push_back(dialogText(d));
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return true;
        });
        SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1024, 0), 0);
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find("Cannot save as a cursor resource!"), std::string::npos);
    EXPECT_FALSE(gui::fileExists(cursor));
    EXPECT_TRUE(shell().workspace.isUntitled);
}

// The files of a folder whose names start with `prefix` (leftover temporary files).
std::vector<std::string> filesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> out;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((folder + "\\" + prefix + "*").c_str(), &found);
    // No match gives an empty list, and so does a folder that cannot be searched.
    if (h == INVALID_HANDLE_VALUE) return out;
    // FindFirstFileA has already filled in the first match, so it is stored before the next one is
    // asked for.
    do out.push_back(found.cFileName);
    while (FindNextFileA(h, &found));
    FindClose(h);
    return out;
}

// Saving over a file keeps its protection; under Wine its Unix permissions.
TEST_F(Files, SavingOverAFileKeepsItsPermissions) {
    const std::string path = folder + "\\kept.ico";
    const std::string unixPath = unixPathOf(path);
    if (unixPath.empty()) GTEST_SKIP() << "Unix permissions exist under Wine only";
    ASSERT_TRUE(start());
    // Two different modes are needed: a save that gave every file the same default permissions
    // could pass with one of them, but not with both.
    for (const char* mode : {"600", "644"}) {
        SCOPED_TRACE(mode);
        // The save in the previous pass left one image in the file, so the two-image icon is
        // written afresh before its mode is set.
        writeTwoSizeIcon(path);
        ASSERT_TRUE(runUnixShell(std::string("chmod ") + mode + " '" + unixPath + "'"));
        const std::string before = gui::readFile(path) ? "written" : "";
        {
            DialogDriver driver([&](HWND d) {
                if (isFileDialog(d)) return answerFileDialog(d, path);
                PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);  // replace it
                return true;
            });
            SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1024, 0), 0);
        }
        ASSERT_EQ(shell().workspace.filePath, path);
        const std::string out = folder + "\\mode.txt";
        ASSERT_TRUE(runUnixShell("stat -c %a '" + unixPath + "' > '" + unixPathOf(out) + "'"));
        const auto text = gui::readFile(out);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(std::string(text->begin(), text->end()), std::string(mode) + "\n");
        const auto saved = gui::readFile(path);
        ASSERT_TRUE(saved && saved->size() > 22);
        // The count falls from 2 to 1, which proves the file was really rewritten. Without this, a
        // save that did nothing would keep the permissions and pass.
        EXPECT_EQ((*saved)[4], 1) << "the new icon's one image";
        EXPECT_TRUE(filesStartingWith(folder, "PXW").empty()) << "no copy is left behind";
    }
}

// A write that fails as on a full disk: message 48, the old file byte for
// byte, no temporary file, and the workspace keeps every format.
TEST_F(Files, AFailedSaveKeepsTheOldFileAndEveryFormat) {
    const std::string icon = folder + "\\two.ico", cursor = folder + "\\two.cur", fresh = folder + "\\new.cur";
    writeTwoSizeIcon(icon);
    writeIconOf(cursor, {{32, 32, Color256}});
    const auto old = gui::readFile(cursor);
    ASSERT_TRUE(start("\"" + icon + "\""));
    // The first target exists and must keep its bytes; the second does not exist and must not
    // appear.
    for (const std::string& target : {cursor, fresh}) {
        SCOPED_TRACE(target);
        std::vector<std::string> seen;
        setFileWriteBudgetForTests(10);
        {
            DialogDriver driver([&](HWND d) {
                if (isFileDialog(d)) {
                    chooseFilter(d, 2);
                    return answerFileDialog(d, target);
                }
                seen.push_back(gui::messageBoxText(d));
                // Replace the file, Proceed with the 32 x 32 image, then OK.
                const int button = GetDlgItem(d, IDYES) ? IDYES : IDOK;
                // A box with a Yes button is the question about replacing the file; the others are
                // answered with OK.
                PostMessageA(d, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
                return true;
            });
            SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1024, 0), 0);
        }
        // Lifted before the first ASSERT, because a failing ASSERT leaves the test at once and
        // would leave the limit in force.
        setFileWriteBudgetForTests(-1);
        ASSERT_FALSE(seen.empty());
        // Only the last box is compared, since questions about replacing the file or about the
        // cursor's size can come before it.
        EXPECT_EQ(seen.back(), "The file \"" + target +
                                   "\" could not be saved.  The disk may be full, or the folder may not allow "
                                   "changes.\n\nThe file on disk was not changed.");
        if (target == cursor)
            EXPECT_EQ(gui::readFile(cursor), old) << "the old file byte for byte";
        else
            EXPECT_FALSE(gui::fileExists(fresh));
        EXPECT_TRUE(filesStartingWith(folder, "PXW").empty());
        // A successful save as a cursor reduces the workspace to one image. The count of 2 shows
        // that this reduction does not survive a failed write.
        EXPECT_EQ(shell().workspace.formats.size(), 2u) << "the 16 x 16 image is still there";
        EXPECT_EQ(shell().workspace.resourceType, ResourceType::Icon);
        EXPECT_EQ(shell().workspace.filePath, icon);
        EXPECT_TRUE(menuItemEnabled(0, 1023) || !shell().workspace.isDirty);
    }
}

// Save As offers a cursor's own type, and a name typed with ".cur" saves a
// cursor even with the icon filter chosen.
TEST_F(Files, SaveAsOffersTheOwnTypeAndTheNameDecidesTheType) {
    const std::string cursor = folder + "\\arrow.cur", typed = folder + "\\typed.cur";
    writeIconOf(cursor, {{32, 32, Color16}}, true);
    ASSERT_TRUE(start("\"" + cursor + "\""));
    ASSERT_EQ(shell().workspace.resourceType, ResourceType::Cursor);
    ASSERT_EQ(shell().settings.state.saveFileType, 1) << "nothing kept reads as 1";
    // -1 is no valid choice, so the check below fails if the dialog was never seen.
    LRESULT offered = -1;
    {
        DialogDriver driver([&](HWND d) {
            if (!isFileDialog(d)) return false;
            // Read before chooseFilter changes it. 0x470 is the file type box of the common file
            // dialog; it counts from 0 while chooseFilter counts from 1, so 1 here means the
            // second filter.
            offered = SendDlgItemMessageA(d, 0x470, CB_GETCURSEL, 0, 0);
            chooseFilter(d, 1);  // Icon Resource, but the name says cursor
            return answerFileDialog(d, typed);
        });
        SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1024, 0), 0);
    }
    EXPECT_EQ(offered, 1) << "Cursor Resource, the second filter, preselected";
    const auto bytes = gui::readFile(typed);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ((*bytes)[2], 2) << "a cursor file";
    EXPECT_EQ(shell().workspace.resourceType, ResourceType::Cursor);
}

TEST_F(Files, ReadOnlyTargetIsRefused) {
    std::string path = folder + "\\locked.ico";
    writeTwoSizeIcon(path);
    // Set only after the icon is written, since a read-only file could not be written here either.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    auto before = gui::readFile(path);
    ASSERT_TRUE(start());
    std::vector<std::string> boxes;
    {
        DialogDriver driver([&](HWND d) {
            if (isFileDialog(d)) return answerFileDialog(d, path);
            std::string text = gui::messageBoxText(d);
            boxes.push_back(text);
            // "already exists; replace it?" then the read-only message.
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(GetDlgItem(d, IDYES) ? IDYES : IDOK, BN_CLICKED), 0);
            return true;
        });
        SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1024, 0), 0);
    }
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(),
              "Cannot complete the file save operation.  The file that you are attempting to save to is marked as "
              "read-only.");
    EXPECT_EQ(gui::readFile(path), before);
    EXPECT_TRUE(shell().workspace.isUntitled);
    // Windows does not delete a read-only file by default, so the mark is cleared before TearDown
    // removes the folder.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Files, CancelledSaveAsKeepsPathAndTitle) {
    std::string path = folder + "\\kept.ico";
    writeTwoSizeIcon(path);
    // Opened from the command line so that there is a path and a title to keep.
    ASSERT_TRUE(start("\"" + path + "\""));
    std::string title = gui::windowText(shell().frame);
    {
        DialogDriver driver([&](HWND d) {
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return true;
        });
        SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1024, 0), 0);
        EXPECT_EQ(driver.handled, 1);
    }
    EXPECT_EQ(shell().workspace.filePath, path);
    EXPECT_EQ(gui::windowText(shell().frame), title);
}

TEST_F(Files, NewAndCloseAskToSaveAChangedIcon) {
    ASSERT_TRUE(start());
    // Setting the flag stands in for a drawing stroke; the question depends on this flag and not
    // on the pixels.
    shell().workspace.isDirty = true;
    {
        ModalAnswerer answer(IDCANCEL);
        SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1021, 0), 0);
        // One text only: after Cancel the New Resource dialog must not follow.
        ASSERT_EQ(answer.texts.size(), 1u);
        EXPECT_EQ(answer.texts[0], "untitled has been changed.  Save file before closing?");
    }
    EXPECT_TRUE(shell().workspace.isDirty) << "Cancel keeps the changed icon";
    {
        // No to the question, then OK in New Resource.
        std::vector<std::string> seen;
        DialogDriver driver([&](HWND d) {
            // Control 1091 tells the New Resource dialog from the message box that comes before
            // it.
            bool newResource = GetDlgItem(d, 1091) != nullptr;
            seen.push_back(newResource ? "New Resource" : gui::messageBoxText(d));
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(newResource ? IDOK : IDNO, BN_CLICKED), 0);
            return true;
        });
        SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1021, 0), 0);
        EXPECT_EQ(seen, (std::vector<std::string>{"untitled has been changed.  Save file before closing?",
                                                  "New Resource"}));
    }
    EXPECT_FALSE(shell().workspace.isDirty) << "No starts a new icon";

    // Answering No cleared the flag, so it is set again to make closing the frame ask as well.
    shell().workspace.isDirty = true;
    {
        ModalAnswerer answer(IDCANCEL);
        SendMessageA(shell().frame, WM_CLOSE, 0, 0);
        EXPECT_EQ(answer.texts.size(), 1u);
    }
    EXPECT_NE(shell().frame, nullptr) << "Cancel keeps the frame open";
    {
        ModalAnswerer answer(IDNO);
        SendMessageA(shell().frame, WM_CLOSE, 0, 0);
    }
    EXPECT_EQ(shell().frame, nullptr);
}

}  // namespace
}  // namespace easelry::inproc

namespace easelry::inproc {
namespace {

TEST_F(Files, ChoosingAFormatInTheListSwitchesToIt) {
    std::string path = folder + "\\pair.ico";
    writeTwoSizeIcon(path);
    ASSERT_TRUE(start("\"" + path + "\""));
    HWND list = GetDlgItem(shell().frame, 1124);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(shell().workspace.current()->width, 32) << "the largest format opens first";
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    // LB_SETCURSEL sends the parent no notification, so the test sends the LBN_SELCHANGE that a
    // user's click would cause.
    SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1124, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    EXPECT_EQ(shell().workspace.current()->width, 16);
    // Sixteen cells fill the canvas exactly, so the geometry was worked out again for the smaller
    // image.
    EXPECT_EQ(currentCanvasGeometry().cellWidth * 16, currentCanvasGeometry().canvasWidth);
}

}  // namespace
}  // namespace easelry::inproc

namespace easelry::inproc {
namespace {

TEST_F(Files, NewImageFormatAddsTheSuggestedFormatDrawnFromTheCurrentImage) {
    ASSERT_TRUE(start());  // 48 x 48, 256 colours
    bool sawPreset = false, beginChecked = false;
    {
        DialogDriver driver([&](HWND d) {
            if (!GetDlgItem(d, 1064)) return false;
            // The defaults are read before OK is posted and nothing is changed, so the format
            // added below is the one the dialog itself suggested.
            sawPreset = IsDlgButtonChecked(d, 1051) == BST_CHECKED;  // 32 x 32 suggested
            beginChecked = IsDlgButtonChecked(d, 1064) == BST_CHECKED;
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return true;
        });
        SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1120, 1), 0);  // Alt+I
        EXPECT_EQ(driver.handled, 1);
    }
    EXPECT_TRUE(sawPreset);
    EXPECT_TRUE(beginChecked) << "256 colours or more start from the current image";
    ASSERT_EQ(shell().workspace.formats.size(), 2u);
    EXPECT_EQ(shell().workspace.current()->width, 32);
    EXPECT_EQ(shell().workspace.current()->colorFormat, Color256);
    EXPECT_EQ(SendMessageA(GetDlgItem(shell().frame, 1124), LB_GETCOUNT, 0, 0), 2);
    EXPECT_TRUE(shell().workspace.isDirty);
}

TEST_F(Files, ANewFormatDrawnFromTheCurrentImageIsSavedWithItsPicture) {
    ASSERT_TRUE(start());  // 48 x 48, 256 colours
    Shell& s = shell();
    // The whole 48 x 48 image in one colour.
    ImageFormat& big = *s.workspace.current();
    const uint32_t entry = 9;
    // Kept as a colour, not as a table index, because the new image or the reopened file may hold
    // the same colour at another index.
    const ColorValue colour = big.tableColor(entry);
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 48; ++x) ASSERT_TRUE(writePixel(big, x, y, entry, false));
    refreshImage();  // as after a stroke
    {
        DialogDriver driver([&](HWND d) {
            if (!GetDlgItem(d, 1064)) return false;
            // Size and starting image are set here explicitly, so this test does not depend on
            // what the dialog suggests.
            CheckRadioButton(d, 1050, 1054, 1051);  // 32 x 32
            CheckDlgButton(d, 1064, BST_CHECKED);
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return true;
        });
        SendMessageA(s.frame, WM_COMMAND, MAKEWPARAM(1120, 1), 0);
        ASSERT_EQ(driver.handled, 1);
    }
    ASSERT_EQ(s.workspace.current()->width, 32);
    std::string path = folder + "\\drawn.ico";
    {
        DialogDriver driver([&](HWND d) { return answerFileDialog(d, path); });
        SendMessageA(s.frame, WM_COMMAND, MAKEWPARAM(1024, 0), 0);
        ASSERT_EQ(driver.handled, 1);
    }
    // The picture must come back from the file, so the session that drew it is ended first.
    close();
    resetShell();

    ASSERT_TRUE(start("\"" + path + "\""));
    ASSERT_EQ(shell().workspace.formats.size(), 2u);
    const ImageFormat* small = nullptr;
    for (const ImageFormat& f : shell().workspace.formats)
        if (f.width == 32) small = &f;
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->colorFormat, Color256);
    // Wrong pixels are counted and reported once, instead of up to 32 x 32 = 1024 separate
    // failures.
    int wrong = 0;
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            PixelState p;
            ASSERT_TRUE(readPixel(*small, x, y, p));
            // The source is a single colour, so whatever way the image is made smaller, each pixel
            // must be unmasked and have that colour.
            if (p.mask || small->tableColor(p.value) != colour) ++wrong;
        }
    EXPECT_EQ(wrong, 0) << "the 32 x 32 image is the 48 x 48 one made smaller";
}

TEST_F(Files, NewImageFormatRefusesASizeOutsideItsLimits) {
    ASSERT_TRUE(start());
    std::vector<std::string> boxes;
    {
        DialogDriver driver([&](HWND d) {
            if (GetDlgItem(d, 1064)) {
                CheckRadioButton(d, 1050, 1054, 1054);
                // CheckRadioButton changes the buttons without telling the dialog, so the click is
                // sent by hand to let it react to the choice.
                SendMessageA(d, WM_COMMAND, MAKEWPARAM(1054, BN_CLICKED), 0);
                // One above the upper limit of 256; the other dimension is left as the dialog
                // filled it in.
                SetDlgItemTextA(d, 1055, "257");
                PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                return true;
            }
            std::string text = gui::messageBoxText(d);
            if (text.empty()) return false;
            boxes.push_back(text);
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            // Then leave the dialog with Cancel.
            HWND owner = GetWindow(d, GW_OWNER);
            // The box is owned by the size dialog. Its OK is queued first and the owner's Cancel
            // second, so the box ends before the dialog does. Without the Cancel the dialog would
            // stay open and the command would not return.
            if (owner) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return true;
        });
        SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1120, 0), 0);
    }
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], "Image width and height must be between 8 and 256 pixels.");
    EXPECT_EQ(shell().workspace.formats.size(), 1u);
}

}  // namespace
}  // namespace easelry::inproc

namespace easelry::inproc {
namespace {

// Runs from the menu's own message loop. The timer would fire again, so it is stopped first, and
// EndMenu then closes the menu.
void CALLBACK closeMenu(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    EndMenu();
}

// Opens the format list's context menu on position `item` and closes it again.
void openListMenu(int item) {
    HWND list = GetDlgItem(shell().frame, 1124);
    RECT r{};
    // The rectangle is in the list's client coordinates, which WM_RBUTTONUP also uses, so a point
    // 10 pixels inside it hits the item.
    SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
    // The timer must be set before the click, because the send below does not return while the
    // menu is open. With no window the system chooses the timer's id and passes it to closeMenu.
    SetTimer(nullptr, 0, 200, closeMenu);
    SendMessageA(list, WM_RBUTTONUP, 0, MAKELPARAM(r.left + 10, r.top + 10));
}

TEST_F(Files, FormatListMenuRemovesAndCreatesFormats) {
    std::string path = folder + "\\menu.ico";
    writeTwoSizeIcon(path);  // 16 x 16 and 32 x 32, 16 colours
    ASSERT_TRUE(start("\"" + path + "\""));
    openListMenu(0);
    {
        ModalAnswerer answer(IDYES);
        // The menu was closed without a choice, so the command is sent by hand. It acts on the
        // item the menu was opened on, here position 0, the 16 x 16 image.
        SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1134, 0), 0);
        ASSERT_EQ(answer.texts.size(), 1u);
        EXPECT_EQ(answer.texts[0], "Do you want to remove the 16x16, 16 color image format from the current icon?");
    }
    ASSERT_EQ(shell().workspace.formats.size(), 1u);
    EXPECT_EQ(shell().workspace.formats[0].width, 32);
    // After the removal the 32 x 32 image has moved up to position 0 and becomes the target of the
    // next command.
    openListMenu(0);
    SendMessageA(shell().frame, WM_COMMAND, MAKEWPARAM(1135, 0), 0);
    EXPECT_EQ(shell().workspace.formats.size(), 2u) << "the suggested format, made from the target";
    EXPECT_EQ(SendMessageA(GetDlgItem(shell().frame, 1124), LB_GETCOUNT, 0, 0), 2);
}

}  // namespace
}  // namespace easelry::inproc
