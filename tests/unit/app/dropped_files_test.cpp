// Tests of the plan of a drop of files (src/app/dropped_files.h).
#include "app/dropped_files.h"

#include <gtest/gtest.h>

namespace easelry {
namespace {

// The extension is compared without regard to case, so ".ICO" opens as an icon and ".Cur" as a
// cursor, while openPath keeps the spelling it was given.
TEST(DroppedFiles, OneIconOrCursorIsOpened) {
    DropPlan p = planDrop({"C:\\art\\picture.ICO"});
    EXPECT_TRUE(p.open);
    EXPECT_FALSE(p.openAsCursor);
    EXPECT_EQ(p.openPath, "C:\\art\\picture.ICO");
    p = planDrop({"a.Cur"});
    EXPECT_TRUE(p.open);
    EXPECT_TRUE(p.openAsCursor);
}

// Opening needs a drop of exactly one file, and an icon is no import format, so two icons give an
// empty plan.
TEST(DroppedFiles, TwoIconsImportNothing) {
    DropPlan p = planDrop({"a.ico", "b.ico"});
    EXPECT_FALSE(p.open);
    EXPECT_TRUE(p.imports.empty());
}

TEST(DroppedFiles, OnlyBitmapsPhotoshopAndPngAreImportedAndAtMostTwenty) {
    std::vector<std::string> files;
    for (int i = 0; i < 25; ++i) files.push_back("f" + std::to_string(i) + ".bmp");
    DropPlan p = planDrop(files);
    ASSERT_EQ(p.imports.size(), 20u);
    // The first twenty names are kept in drop order, f0 to f19, and f20 to f24 are dropped.
    EXPECT_EQ(p.imports.back(), "f19.bmp");

    // Only the end of the name counts, so "v.bmp.bak" is no bitmap.
    p = planDrop({"x.txt", "y.PNG", "z.psd", "w.jpg", "v.bmp.bak"});
    EXPECT_EQ(p.imports, (std::vector<std::string>{"y.PNG", "z.psd"}));
    EXPECT_FALSE(planDrop({"x.txt"}).open);
    EXPECT_TRUE(planDrop({}).imports.empty());
}

TEST(DroppedFiles, ExtensionIsFourWholeCharacters) {
    EXPECT_TRUE(hasExtension("a.ico", ".ico"));
    EXPECT_FALSE(hasExtension("ico", ".ico"));
    EXPECT_FALSE(hasExtension("a.icon", ".ico"));
    // With a double-byte text the "." must start a character of its own.
    auto lead = [](uint8_t b) { return b == 0x81; };
    // Here 0x81 takes the "." as its second byte, leaving no dot; in the next case it takes the
    // "x", and the dot stands alone.
    EXPECT_FALSE(hasExtension("\x81.ico", ".ico", lead));
    EXPECT_TRUE(hasExtension("\x81x.ico", ".ico", lead));
}

}  // namespace
}  // namespace easelry
