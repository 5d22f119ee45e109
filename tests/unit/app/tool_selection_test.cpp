// Tests of choosing a tool (src/app/tool_selection.h).
#include "app/tool_selection.h"

#include <gtest/gtest.h>

namespace easelry {
namespace {

// A shape command sets the variant and leaves 1082 as the tool. The variants fit command - 1082:
// 1083 gives 1 and 1087 gives 5.
TEST(ToolSelection, MenuShapesSetTheVariantOfTheOneButton) {
    ToolChoice c;
    c.currentTool = c.pressedButton = 1082;
    c.shapeVariant = 3;  // the Ellipse shows on the button
    ToolChange t = chooseTool(c, 1083, CommandSource::Menu);  // Rectangle (Filled)
    EXPECT_TRUE(t.shapeButtonUpdated);
    EXPECT_EQ(c.currentTool, 1082);
    EXPECT_EQ(c.shapeVariant, 1);
    EXPECT_EQ(c.fillStyle, 1);
    // The name follows the command and not the button: 1083 gives string 859, while the current
    // tool is still 1082.
    EXPECT_EQ(t.nameString, 1083 - 224);
    EXPECT_EQ(t.cursorResource, 64);

    // Carries on with the same choice, so variant 5 has to replace the 1 left by the menu command.
    t = chooseTool(c, 1087, CommandSource::Accelerator);  // Ellipse (Solid)
    EXPECT_EQ(c.shapeVariant, 5);
    EXPECT_EQ(c.fillStyle, 2);
    EXPECT_EQ(t.nameString, 1087 - 224);
}

TEST(ToolSelection, ButtonsCursorsAndTheText) {
    struct Case {
        int command, cursor;
    } cases[] = {{1076, 64}, {1077, 60}, {1078, 61}, {1079, 65}, {1080, 63},
                 {1081, 64}, {1088, 0},  {1089, 62}, {1090, 68}};
    for (const Case& k : cases) {
        // A fresh choice for each row keeps 1082 as the tool being left, which the previousTool
        // check relies on.
        ToolChoice c;
        c.currentTool = c.pressedButton = 1082;
        ToolChange t = chooseTool(c, k.command, CommandSource::Control);
        EXPECT_FALSE(t.ignored);
        EXPECT_TRUE(t.toolChanged);
        EXPECT_EQ(c.currentTool, k.command);
        EXPECT_EQ(c.previousTool, 1082);
        EXPECT_EQ(t.cursorResource, k.cursor);
        EXPECT_EQ(t.nameString, k.command - 224);
        EXPECT_EQ(t.opensTextWindow, k.command == 1088);
        EXPECT_EQ(t.clearsOpenStroke, k.command == 1077);
    }
    ToolChoice c;
    c.currentTool = c.pressedButton = 1088;
    // Text is ignored because it is already current; 1100 is ignored as a command that chooses no
    // tool.
    EXPECT_TRUE(chooseTool(c, 1088, CommandSource::Menu).ignored);
    EXPECT_TRUE(chooseTool(c, 1100, CommandSource::Menu).ignored);
    // Decided before any pending work is finished: Text again leaves the text alone.
    EXPECT_TRUE(choosingDoesNothing(c, 1088));
    EXPECT_FALSE(choosingDoesNothing(c, 1077));
    // Text does nothing only when it is already current, so a default choice still lets it act.
    EXPECT_FALSE(choosingDoesNothing(ToolChoice{}, 1088));
}

// Pressing the current button again must report no tool change, though the test does not ask for
// it to be ignored as Text is.
TEST(ToolSelection, TheSameButtonAgainChangesNothing) {
    ToolChoice c;
    c.currentTool = c.pressedButton = 1080;
    EXPECT_FALSE(chooseTool(c, 1080, CommandSource::Control).toolChanged);
}

}  // namespace
}  // namespace easelry
