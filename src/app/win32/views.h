#pragma once
// Every view of the workspace follows it through one routine: the title,
// the toolbar buttons, the image-format list, the edit-mode selector and
// colour-format label, the canvas layout and picture, the preview and the
// palette window. The workspace's change notification calls it; it
// compares what the views show with the workspace (app/view_state.h) and
// changes only what differs, so calling it again costs nothing.
#include <cstdint>

namespace easelry {

// Brings the views up to date; `changes` (WorkspaceChange bits) names what
// cannot be compared: new pixels or colours of the current image.
void updateViews(uint32_t changes);
// Makes updateViews the workspace's change notification.
void installViewUpdates();
// The controls were made again (start-up, a language change): the next
// update shows everything.
void forgetShownViews();

}  // namespace easelry
