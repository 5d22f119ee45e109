#pragma once
// Tools > Windows XP Effects > Drop Shadow (1098) on the frame's current
// image (editor/win32).

namespace easelry {

// Shadows the current image as one undo unit and brings the canvas, the
// preview and the format list up to date; a plain beep when nothing could
// be shadowed or the image is not a Windows XP image.
void dropShadowCommand();

}  // namespace easelry
