// Pack texts used as formats: their printf specifications must be the
// program's own, or the program's own text is used.
#include <gtest/gtest.h>

#include "base/strings.h"

namespace easelry {
namespace {

TEST(FormatSpecifiers, EachSpecificationWholeAndLiteralsLeftOut) {
    using V = std::vector<std::string>;
    EXPECT_EQ(formatSpecifiers("%d of %s"), (V{"%d", "%s"}));
    EXPECT_EQ(formatSpecifiers("100%% sure, %02X%02X"), (V{"%02X", "%02X"}));
    EXPECT_EQ(formatSpecifiers("%-*.*ls|%lld|%n"), (V{"%-*.*ls", "%lld", "%n"}));
    EXPECT_EQ(formatSpecifiers("plain"), V{});
    EXPECT_EQ(formatSpecifiers("broken %y and %"), (V{"%", "%"})) << "a broken one never matches a real one";
}

TEST(FormatSpecifiers, APackTextIsTakenOnlyWithTheProgramsOwnSpecifications) {
    // 32: "Captured area is too small: %d pixels tall, and %d wide. ..."
    const std::string own = builtinText(32);
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(checkedPackText(32, "Zu klein: %d hoch, %d breit."), "Zu klein: %d hoch, %d breit.");
    for (const char* hostile : {"Zu klein: %s hoch, %d breit.", "%d %d %d", "%d", "%n%d", "%*d %d", "no numbers"})
        EXPECT_EQ(checkedPackText(32, hostile), own) << hostile;
    // A text without specifications may say anything without them.
    EXPECT_EQ(checkedPackText(30, "Nicht genug Speicher."), "Nicht genug Speicher.");
    EXPECT_EQ(checkedPackText(30, "Nicht genug Speicher: %s"), builtinText(30));
}

}  // namespace
}  // namespace easelry
