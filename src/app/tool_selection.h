#pragma once
// Choosing a tool with commands 1076 to 1090 from a menu, an accelerator or
// a tool button: the current tool, the shape variant and fill style that
// the shapes share one button for, and the tool's cursor and name.
#include <cstdint>

#include "app/command_table.h"

namespace easelry {

struct ToolChoice {
    int currentTool = 1077;   // 1076..1090; the six shapes are 1082 with a variant
    int shapeVariant = 0;     // 0..5: rectangle, filled, solid, ellipse, filled, solid
    int fillStyle = 0;        // 0 outline, 1 filled, 2 solid
    int pressedButton = 1077; // the tool button shown pressed
    int previousTool = 1077;
};

struct ToolChange {
    bool ignored = false;        // Text chosen again while Text is current
    bool toolChanged = false;    // the pressed button changed
    bool shapeButtonUpdated = false;
    int cursorResource = 0;      // 0: the system arrow (Text)
    int nameString = 0;          // status description: the tooltip string (command - 224)
    bool opensTextWindow = false;
    bool clearsOpenStroke = false;  // the Pencil forgets an open stroke
};

// The cursor resource of a tool (0 for the system arrow).
int toolCursorResource(int command);

// Whether `command` leaves everything as it is: not a tool command, or Text
// chosen again while Text is current (the text being typed stays).
bool choosingDoesNothing(const ToolChoice& choice, int command);

// Applies command `command` (1076..1090) coming from `source`.
ToolChange chooseTool(ToolChoice& choice, int command, CommandSource source);

}  // namespace easelry
