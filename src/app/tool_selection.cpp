// Choosing a tool from a menu, an accelerator or a tool button (app/, portable).
#include "app/tool_selection.h"

namespace easelry {

namespace {
constexpr int kShapes = 1082;
constexpr int kText = 1088;
}  // namespace

int toolCursorResource(int command) {
    switch (command) {
        case 1076: return 64;
        case 1077: return 60;
        case 1078: return 61;
        case 1079: return 65;
        case 1080: return 63;
        case 1081: return 64;
        case kText: return 0;
        case 1089: return 62;
        case 1090: return 68;
        default: return command >= 1082 && command <= 1087 ? 64 : 0;
    }
}

bool choosingDoesNothing(const ToolChoice& choice, int command) {
    return command < 1076 || command > 1090 || (command == kText && choice.currentTool == kText);
}

ToolChange chooseTool(ToolChoice& choice, int command, CommandSource source) {
    ToolChange change;
    if (choosingDoesNothing(choice, command)) {
        change.ignored = true;
        return change;
    }
    int tool = command;
    // A rectangle or ellipse item of the menu (or a key) picks the variant
    // that the one shape button then shows.
    if (source != CommandSource::Control && command >= 1082 && command <= 1087) {
        choice.shapeVariant = command - kShapes;
        choice.fillStyle = choice.shapeVariant % 3;
        tool = kShapes;
        change.shapeButtonUpdated = true;
    } else if (command >= 1083 && command <= 1087) {
        tool = kShapes;  // a control always reports the shape button itself
    }
    if (tool == kShapes) choice.fillStyle = choice.shapeVariant % 3;
    if (tool != choice.pressedButton || tool != choice.currentTool) {
        choice.previousTool = choice.currentTool;
        choice.pressedButton = tool;
        choice.currentTool = tool;
        change.toolChanged = true;
    }
    change.nameString = (tool == kShapes ? kShapes + choice.shapeVariant : tool) - 224;
    change.cursorResource = toolCursorResource(tool);
    change.opensTextWindow = tool == kText;
    change.clearsOpenStroke = tool == 1077;
    return change;
}

}  // namespace easelry
