// Tests of the file types the Open and Save As dialogs offer (src/formats/file_types.h).
#include "formats/file_types.h"

#include <gtest/gtest.h>

#include <string>

namespace easelry {
namespace {

// Name and pattern alternate, parted by '|', in the order the Save As types are expected in. Two
// entries share *.gif, so a pattern alone cannot tell the plain type from the interlaced one.
constexpr char kAll[] =
    "Icon Resource|*.ico|Cursor Resource|*.cur|GIF|*.gif|GIF (interlaced)|*.gif|Photoshop|*.psd|PNG|*.png";

TEST(DialogFileTypes, TheFiltersOfTheOfferedTypesInTheirOrder) {
    using namespace std::string_literals;
    // The expected strings need the s suffix: a plain literal would end at its first '\0', after
    // "Icon Resource". Each '|' becomes '\0', and one more '\0' closes the list.
    EXPECT_EQ(dialogFilterOf(kAll, saveDialogTypes()),
              "Icon Resource\0*.ico\0Cursor Resource\0*.cur\0GIF\0*.gif\0GIF (interlaced)\0*.gif\0Photoshop\0*.psd\0PNG\0*.png\0\0"s);
    EXPECT_EQ(dialogFilterOf("Icon Resource|*.ico|Cursor Resource|*.cur|GIF|*.gif", openDialogTypes()),
              "Icon Resource\0*.ico\0Cursor Resource\0*.cur\0GIF\0*.gif\0\0"s);
    // A text naming fewer types (a language pack's, say) gives the ones it names.
    EXPECT_EQ(dialogFilterOf("Icon Resource|*.ico|Cursor", saveDialogTypes()), "Icon Resource\0*.ico\0\0"s);
    // With no pair to write, just the closing '\0' is left.
    EXPECT_EQ(dialogFilterOf("", saveDialogTypes()), "\0"s);
    EXPECT_EQ(dialogFilterOfPairs("Supported Files|*.bmp;*.psd;*.jpg;*.png|Bitmap|*.bmp|Photoshop|*.psd|JPG|*.jpg|PNG|*.png",
                                  importDialogPairs()),
              "Supported Files\0*.bmp;*.psd;*.jpg;*.png\0Bitmap\0*.bmp\0Photoshop\0*.psd\0JPG\0*.jpg\0PNG\0*.png\0\0"s);
    // Positions count pairs from 1. In this text of two pairs 2 is B, while 3, 0 and -1 name no
    // pair and are passed over.
    EXPECT_EQ(dialogFilterOfPairs("A|*.a|B|*.b", {2, 3, 0, -1}), "B\0*.b\0\0"s);
    EXPECT_TRUE(isImportablePicture("C:\\pics\\Photo.PNG"));
    // The last dot belongs to a folder, so the file has no extension.
    EXPECT_FALSE(isImportablePicture("C:\\pics.png\\photo"));
    EXPECT_TRUE(isImportablePicture("photo.bmp"));
    EXPECT_TRUE(isImportablePicture("a.b\\scan.JPG"));
    EXPECT_TRUE(isImportablePicture("layers.psd"));
    EXPECT_FALSE(isImportablePicture("photo.gif"));
    // Extensions are compared whole: jpg can be imported, jpeg cannot.
    EXPECT_FALSE(isImportablePicture("photo.jpeg"));

    // Positions and types: each filter of Save As holds the type of its number.
    const struct {
        int32_t position;
        FileType type;
    } cases[] = {{1, FileType::Ico}, {2, FileType::Cur}, {3, FileType::Gif}, {4, FileType::GifInterlaced},
                 {5, FileType::Psd}, {6, FileType::Png}};
    for (const auto& c : cases) {
        EXPECT_EQ(typeOfFilter(saveDialogTypes(), c.position), c.type) << c.position;
        EXPECT_EQ(filterOfType(saveDialogTypes(), c.type), c.position) << c.position;
    }
    // 0 and 7 lie just outside the positions 1 to 6; both fall back to Ico.
    EXPECT_EQ(typeOfFilter(saveDialogTypes(), 0), FileType::Ico);
    EXPECT_EQ(typeOfFilter(saveDialogTypes(), 7), FileType::Ico);
    // Positions start at 1, so 0 is free to say that the list lacks the type.
    EXPECT_EQ(filterOfType(openDialogTypes(), FileType::Png), 0);
}

TEST(DialogFileTypes, SaveAsPreselectsTheLastOtherKindOrTheOwnType) {
    const struct {
        // A position in the Save As list. 1 and 2 (Ico and Cur) give way to the resource's own
        // type, so a cursor after 1 still gets Cur, while 4, 5 and 6 are kept. 0, 99 and -3 name
        // no type and give the own one.
        int32_t last;
        ResourceType resource;
        FileType preselected;
    } cases[] = {
        {0, ResourceType::Icon, FileType::Ico},     {0, ResourceType::Cursor, FileType::Cur},
        {1, ResourceType::Cursor, FileType::Cur},   {2, ResourceType::Icon, FileType::Ico},
        {6, ResourceType::Cursor, FileType::Png},   {4, ResourceType::Icon, FileType::GifInterlaced},
        {5, ResourceType::Icon, FileType::Psd},
        {99, ResourceType::Icon, FileType::Ico},    {-3, ResourceType::Cursor, FileType::Cur},
        {0, ResourceType::GifImage, FileType::Gif},
    };
    for (const auto& c : cases)
        EXPECT_EQ(saveDialogPreselect(c.last, c.resource, saveDialogTypes()), c.preselected) << c.last;

    Workspace ws;
    const struct {
        ResourceType resource;
        FileType fileType, own;
    } owns[] = {{ResourceType::Icon, FileType::Png, FileType::Ico},
                {ResourceType::Cursor, FileType::Cur, FileType::Cur},
                {ResourceType::GifImage, FileType::GifInterlaced, FileType::GifInterlaced},
                {ResourceType::GifImage, FileType::Ico, FileType::Gif}};
    // A file type that fits the resource is kept, as GifInterlaced is for a GifImage; otherwise
    // the resource's plain type is taken, so an icon with Png gives Ico.
    for (const auto& o : owns) {
        ws.resourceType = o.resource;
        ws.fileType = o.fileType;
        EXPECT_EQ(ownFileType(ws), o.own) << int(o.resource) << " " << int(o.fileType);
    }
}

TEST(DialogFileTypes, ATypedExtensionDecidesTheKindOfFile) {
    const struct {
        const char* name;
        // A known extension overrides the chosen type, whatever its letter case. A .gif name
        // leaves GifInterlaced alone, since both GIF types share the extension, and .bmp is no
        // Save As type, so Cur stays.
        FileType chosen, written;
        const char* extension;  // of the chosen type
    } cases[] = {
        {"a.CUR", FileType::Ico, FileType::Cur, "ico"},
        {"a.ico", FileType::Png, FileType::Ico, "png"},
        {"a.Png", FileType::Gif, FileType::Png, "gif"},
        {"a.gif", FileType::Ico, FileType::Gif, "ico"},
        {"a.gif", FileType::GifInterlaced, FileType::GifInterlaced, "gif"},
        {"a.bmp", FileType::Cur, FileType::Cur, "cur"},
        {"C:\\x.png\\a", FileType::Gif, FileType::Gif, "gif"},  // a folder's "." decides nothing
        {"a", FileType::Png, FileType::Png, "png"},
        {"a.PSD", FileType::Ico, FileType::Psd, "ico"},
        {"a", FileType::Psd, FileType::Psd, "psd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(saveTypeForName(c.name, c.chosen), c.written) << c.name;
        // Follows the chosen type and not the name; STREQ compares the characters, not the
        // pointers.
        EXPECT_STREQ(defaultExtension(c.chosen), c.extension) << c.name;
    }
}

}  // namespace
}  // namespace easelry
