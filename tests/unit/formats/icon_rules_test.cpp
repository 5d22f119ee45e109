// Tests of the cursor rules and the save types of Open and Save (src/formats/icon_io.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/icon_io.h"

namespace easelry {
namespace {

// The last dot after the last path separator starts the extension, which is returned with its dot
// and its case unchanged; only the GIF check ignores case. So "smile.gif.ico" is an .ico file, and
// "C:gif.gif" shows that a drive colon is no obstacle.
TEST(IconFileTypes, ExtensionOfTheFileName) {
    struct Case {
        const char* path;
        const char* ext;
        bool gif;
    };
    const Case cases[] = {
        {"C:\\art\\smile.gif", ".gif", true},
        {"C:\\art\\SMILE.GiF", ".GiF", true},
        {"smile.ico", ".ico", false},
        {"smile.gif.ico", ".ico", false},
        {"smile", "", false},
        {"C:\\my.gif\\smile", "", false},  // a folder's "." is no extension
        {"C:/my.gif/smile", "", false},
        {"smile.gifx", ".gifx", false},
        {"smile.gi", ".gi", false},
        {"a.0123456789", ".0123456789", false},  // 11 characters
        {"a.01234567890", "", false},            // 12 characters count as none
        {"", "", false},
        {".gif", ".gif", true},
        {"C:gif.gif", ".gif", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fileExtension(c.path), c.ext) << c.path;
        EXPECT_EQ(fileExtensionIsGif(c.path), c.gif) << c.path;
    }
}

// Either the extension or the file type can ask for the GIF reader: "a.GIF" gets it although the
// type says Ico, and "a.ico" gets it when the type is Gif or Png.
TEST(IconFileTypes, ReaderAndSaveTarget) {
    EXPECT_TRUE(openUsesGifReader("a.GIF", FileType::Ico));
    EXPECT_TRUE(openUsesGifReader("a.ico", FileType::Gif));
    EXPECT_TRUE(openUsesGifReader("a.ico", FileType::Png));
    EXPECT_FALSE(openUsesGifReader("a.ico", FileType::Cur));
    EXPECT_FALSE(openUsesGifReader("a.gif.cur", FileType::Ico));

    EXPECT_EQ(iconSaveTarget(FileType::Cur), ResourceType::Cursor);
    EXPECT_EQ(iconSaveTarget(FileType::Ico), ResourceType::Icon);
}

// A workspace with one image format per key, built through the real calls so that the list and the
// current format agree with the stored formats.
struct Env {
    Workspace ws;
    PaletteState pal;
    InkState inks;
    Notices notices;
    // The checks in this constructor are EXPECT ones because the ASSERT macros return from the
    // function, which a constructor does not allow.
    Env(ResourceType type, std::vector<FormatKey> keys) {
        pal.defaultPaletteLoaded = true;
        ws.resourceType = type;
        for (const FormatKey& k : keys) {
            // makeFormat is given no key; it makes the format the workspace currently points at,
            // so the key has to be set first on every pass.
            ws.setCurrentKey(k);
            EXPECT_TRUE(makeFormat(ws, pal, notices));
        }
        EXPECT_TRUE(refreshFormatList(ws, pal, inks, notices, false, false));
    }
    // Keeps the stored order, so comparing the result checks the order of the formats as well as
    // which ones are left.
    std::vector<FormatKey> keys() const {
        std::vector<FormatKey> out;
        for (const ImageFormat& r : ws.formats) out.push_back({r.width, r.height, r.colorFormat});
        return out;
    }
};

const FormatKey k16{16, 16, Color16}, k32{32, 32, Color16}, k32b{32, 32, Color256}, k48{48, 48, Color256};

// What decides is the 32 x 32 images, whatever their colours. A .cur save proceeds when the icon
// has nothing else, asks when other sizes would be lost, and is refused when there is none or the
// workspace holds a GIF image. A save as .ico proceeds with all images kept.
TEST(CursorRules, AtSaveTime) {
    struct Case {
        const char* what;
        ResourceType type;
        std::vector<FormatKey> keys;
        FileType target;
        CursorSaveCheck check;
        std::vector<FormatKey> after;  // once the save goes ahead
    };
    const Case cases[] = {
        {"icon with 16 and 32 as .cur", ResourceType::Icon, {k16, k32}, FileType::Cur, CursorSaveCheck::Ask, {k32}},
        {"icon with 16 only as .cur", ResourceType::Icon, {k16, k48}, FileType::Cur, CursorSaveCheck::Refuse, {}},
        {"icon of 32s as .cur", ResourceType::Icon, {k32, k32b}, FileType::Cur, CursorSaveCheck::Proceed,
         {k32, k32b}},
        {"icon as .ico", ResourceType::Icon, {k16, k32}, FileType::Ico, CursorSaveCheck::Proceed, {k16, k32}},
        {"GIF image as .cur", ResourceType::GifImage, {k48}, FileType::Cur, CursorSaveCheck::Refuse, {}},
        {"cursor as .ico", ResourceType::Cursor, {k32}, FileType::Ico, CursorSaveCheck::Proceed, {k32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Env e(c.type, c.keys);
        EXPECT_EQ(checkCursorSave(e.ws, c.target), c.check);
        // A refused save changes nothing worth comparing, so those rows leave `after` empty and
        // stop here.
        if (c.check == CursorSaveCheck::Refuse) continue;
        proceedCursorSave(e.ws, e.pal, e.inks, e.notices, c.target);
        EXPECT_EQ(e.keys(), c.after);
        EXPECT_EQ(e.ws.resourceType, iconSaveTarget(c.target));
        ASSERT_NE(e.ws.current(), nullptr);
    }
}

TEST(CursorRules, ProceedWritesTheCursorWithItsThirtyTwoImagesOnly) {
    Env e(ResourceType::Icon, {k16, k32, k48});
    // With all three marked as painted, the 16 and 48 images can only be missing from the file
    // because of their size, not because they were blank.
    for (ImageFormat& r : e.ws.formats) r.isBlank = false;
    ASSERT_EQ(checkCursorSave(e.ws, FileType::Cur), CursorSaveCheck::Ask);
    proceedCursorSave(e.ws, e.pal, e.inks, e.notices, FileType::Cur);
    const std::vector<uint8_t> f = writeIconFile(e.ws, iconSaveTarget(FileType::Cur));
    // 22 bytes are the 6-byte file header and one 16-byte directory entry. The bytes read below
    // are the type (2 is a cursor, 1 an icon), the low byte of the image count and the width of
    // the first image.
    ASSERT_GE(f.size(), 22u);
    EXPECT_EQ(f[2], 2);
    EXPECT_EQ(f[4], 1);
    EXPECT_EQ(f[6], 32);
}

// The rule looks at cursors only, so an icon with just a 16 x 16 image opens without a question.
TEST(CursorRules, AtOpenTime) {
    struct Case {
        const char* what;
        ResourceType type;
        std::vector<FormatKey> keys;
        CursorOpenRule rule;
    };
    const Case cases[] = {
        {"cursor of 32s", ResourceType::Cursor, {k32, k32b}, CursorOpenRule::None},
        {"cursor with 16 and 32", ResourceType::Cursor, {k16, k32}, CursorOpenRule::AskEditAs},
        {"cursor without 32", ResourceType::Cursor, {k16, k48}, CursorOpenRule::OpenAsIcon},
        {"icon with 16", ResourceType::Icon, {k16}, CursorOpenRule::None},
    };
    for (const Case& c : cases) {
        Env e(c.type, c.keys);
        EXPECT_EQ(cursorRuleAtOpen(e.ws), c.rule) << c.what;
    }

    Env asCursor(ResourceType::Cursor, {k16, k32, k48});
    // Env sets the resource type but not the file type, so the tests of both answers set it to
    // match an opened .cur file.
    asCursor.ws.fileType = FileType::Cur;
    editAsCursor(asCursor.ws, asCursor.pal, asCursor.inks, asCursor.notices);
    EXPECT_EQ(asCursor.keys(), (std::vector<FormatKey>{k32}));
    EXPECT_EQ(asCursor.ws.resourceType, ResourceType::Cursor);
    EXPECT_TRUE(asCursor.ws.isDirty);
    // Once an answer was applied the rule has to come out as None, or the same question would be
    // asked again.
    EXPECT_EQ(cursorRuleAtOpen(asCursor.ws), CursorOpenRule::None);

    // The other answer keeps every image and changes the resource and file types instead, which
    // also counts as an unsaved change.
    Env asIcon(ResourceType::Cursor, {k16, k32});
    asIcon.ws.fileType = FileType::Cur;
    editAsIcon(asIcon.ws);
    EXPECT_EQ(asIcon.keys(), (std::vector<FormatKey>{k16, k32}));
    EXPECT_EQ(asIcon.ws.resourceType, ResourceType::Icon);
    EXPECT_EQ(asIcon.ws.fileType, FileType::Ico);
    EXPECT_TRUE(asIcon.ws.isDirty);
    EXPECT_EQ(cursorRuleAtOpen(asIcon.ws), CursorOpenRule::None);
}

}  // namespace
}  // namespace easelry
