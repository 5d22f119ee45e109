#pragma once
// What the frame's views show of the workspace, and what must be done to
// bring them up to date after a change: the title, the toolbar buttons
// that follow the workspace, the image-format list, the canvas layout and
// picture, the edit-mode selector and colour-format label, the preview and
// the palette window.
//
// The shell keeps the ViewState it showed last. After every change of the
// workspace (its change notification) it gathers the state now, asks
// planViewUpdate what differs and carries out only that:
//
//   ViewState now = viewStateOf(workspace, inputs);
//   ViewUpdate u = planViewUpdate(shownBefore, now, changes);
//   ... apply u ...; shownBefore = now;
//
// The comparison finds every change of what the views show; the change
// mask adds what cannot be compared: new pixels or colours of the current
// image.
#include <cstdint>
#include <string>
#include <vector>

#include "workspace/workspace.h"

namespace easelry {

// The toolbar buttons (and the New Image Format button) that follow the workspace.
struct ToolbarStates {
    bool newFile = true;    // 1021
    bool openFile = true;   // 1022
    bool save = false;      // 1023
    bool undo = false;      // 1041
    bool redo = false;      // 1042
    bool hotSpot = false;   // 1123
    bool newFormat = true;  // 1120
    bool cut = false;       // 1043: a selection exists
    bool operator==(const ToolbarStates&) const = default;
};

struct ViewInputs {
    bool standalone = true;
    bool formatsLocked = false;
    std::string title;  // the caption the frame should have now
    bool selectionExists = false;  // a selection frame is shown
    bool selectionPending = false; // floating pixels not yet written (Undo commits, then undoes)
};

struct ViewState {
    std::string title;
    ToolbarStates toolbar;
    bool isCursor = false;
    // The image-format list: the record of each item and its key (records
    // are renumbered when formats come and go), and the chosen position.
    std::vector<int> listRecords;
    std::vector<FormatKey> listKeys;
    int listChosen = -1;
    // The current format.
    int currentIndex = -1;
    FormatKey currentKey;
    int32_t editMode = -1;  // Windows XP images: the edit mode; -1 for others
    bool operator==(const ViewState&) const = default;
};

ViewState viewStateOf(const Workspace& ws, const ViewInputs& inputs);

// The toolbar states of a workspace: Save while changed (standalone mode
// only), Undo and Redo as the current image allows, Set Hot Spot for a
// cursor with an image, New Image Format for an icon unless the formats
// are locked, New and Open in standalone mode.
ToolbarStates toolbarStatesOf(const Workspace& ws, bool standalone, bool formatsLocked,
                              bool selectionExists = false, bool selectionPending = false);

struct ViewUpdate {
    bool title = false;              // set the caption
    bool toolbar = false;            // set the button states
    bool leaveHotSpotMode = false;   // the workspace is no longer a cursor
    bool rebuildList = false;        // the list's items changed (its scroll position is kept)
    bool selectListItem = false;     // only the chosen item changed
    bool repaintListItem = false;    // the current item's thumbnail shows other pixels
    bool layout = false;             // the canvas and the list are laid out again
    bool formatControls = false;     // edit-mode selector, colour-format label, texture button
    bool paletteLayout = false;      // the palette window is laid out for the current format
    bool paletteColors = false;      // the palette window shows other colours
    bool canvasPicture = false;      // the canvas is rendered and painted again
    bool previewLayout = false;      // the preview is sized for the current image
    bool previewPicture = false;     // the preview is drawn again
    bool wells = false;              // the Color A and Color B wells are painted again
    bool any() const;
    bool operator==(const ViewUpdate&) const = default;
};

// What to do to go from `shown` (null when nothing was shown yet:
// everything) to `now`, given the change mask of the notification.
ViewUpdate planViewUpdate(const ViewState* shown, const ViewState& now, uint32_t changes);

}  // namespace easelry
