// Tests of the title and the display name (src/app/title.h).
#include "app/title.h"

#include <gtest/gtest.h>

namespace easelry {
namespace {

// Each row gives the whole expected text, including the "- " set straight after the program name.
// Standalone, the title and the display name both drop a closing ".ico" in either case, while
// ".cur" and ".icon" stay. Linked, the title keeps the full path in brackets and just the display
// name loses the suffix.
TEST(TitleTest, TitleAndDisplayName) {
    struct Case {
        bool standalone;
        // Counts only when standalone is true, where it wins over any path. The two linked rows
        // differ in this flag alone and expect the same texts.
        bool untitled;
        const char* path;
        const char* title;
        const char* displayName;
    };
    const Case cases[] = {
        {true, false, "C:\\icons\\app.ico", "Ikonel Easelry- C:\\icons\\app", "C:\\icons\\app"},
        {true, false, "C:\\icons\\APP.Ico", "Ikonel Easelry- C:\\icons\\APP", "C:\\icons\\APP"},
        {true, false, "C:\\icons\\arrow.cur", "Ikonel Easelry- C:\\icons\\arrow.cur", "C:\\icons\\arrow.cur"},
        {true, false, "C:\\icons\\app.icon", "Ikonel Easelry- C:\\icons\\app.icon", "C:\\icons\\app.icon"},
        {true, true, "", "Ikonel Easelry- untitled", "untitled"},
        {true, true, "C:\\old.ico", "Ikonel Easelry- untitled", "untitled"},
        {false, false, "C:\\shelf\\x.ico", "Ikonel Easelry- [C:\\shelf\\x.ico]", "C:\\shelf\\x"},
        {false, true, "C:\\shelf\\x.ico", "Ikonel Easelry- [C:\\shelf\\x.ico]", "C:\\shelf\\x"},
    };
    for (const Case& c : cases) {
        TitleText t = titleText(c.standalone, c.untitled, c.path, "Ikonel Easelry", "untitled");
        EXPECT_EQ(t.title, c.title) << c.path;
        EXPECT_EQ(t.displayName, c.displayName) << c.path;
    }
}

}  // namespace
}  // namespace easelry
