// The one routine that brings every view up to date after a change of the workspace (app/win32, the frame).
#include "app/win32/views.h"

#include "app/view_state.h"
#include "app/win32/canvas_mouse.h"
#include "app/win32/canvas_view.h"
#include "app/win32/controls.h"
#include "app/win32/preview_window.h"
#include "app/win32/selection_view.h"
#include "editor/win32/modifiers_window.h"
#include "app/win32/session.h"
#include "shell/win32/shell.h"
#include "palette/win32/palette_window.h"

namespace easelry {

namespace {

ViewState shownViews;
bool shownValid = false;
bool updating = false;
uint32_t pendingChanges = 0;

void apply(const ViewUpdate& u, const ViewState& now) {
    Shell& s = shell();
    if (u.title) SetWindowTextA(s.frame, now.title.c_str());
    if (u.leaveHotSpotMode) leaveHotSpotMode();
    if (u.toolbar) showToolbarStates(now.toolbar);
    // A new current image ends what the pointer was doing on the old one.
    if (u.formatControls) {
        resetCanvasInput();
        applyModifierSettingsNow();
    }
    if (u.rebuildList) rebuildFormatList();
    else if (u.selectListItem) selectFormatListItem(now.listChosen);
    if (u.layout) layoutFrame(IsZoomed(s.frame) ? SIZE_MAXIMIZED : SIZE_RESTORED, true);
    if (u.formatControls) showFormatLabel();
    if (u.paletteLayout) layoutPaletteWindow();
    else if (u.paletteColors) paletteEntriesChanged();
    if (u.canvasPicture) {
        markCanvasDirty();
        invalidateCanvas();
    }
    if (u.previewLayout) layoutPreviewWindow();
    else if (u.previewPicture) redrawPreview();
    if (u.repaintListItem) repaintCurrentFormatItem();
    if (u.wells) {
        invalidateWells();
        redrawModifiersPreview();
    }
}

}  // namespace

void updateViews(uint32_t changes) {
    Shell& s = shell();
    // Until start-up brings every view up to date at once, changes are not shown piecemeal.
    if (!s.frame || !controlsCreated() || !s.viewsLive) return;
    pendingChanges |= changes;
    if (updating) return;  // a view's refresh changed the workspace: one more round follows
    updating = true;
    for (int round = 0; round < 4; ++round) {
        const uint32_t now = pendingChanges;
        pendingChanges = 0;
        ViewInputs inputs;
        inputs.standalone = s.standaloneMode;
        inputs.formatsLocked = s.formatsLocked;
        inputs.selectionExists = selectionExists();
        inputs.selectionPending = selectionPendingEdit();
        inputs.title = currentTitle();
        const ViewState state = viewStateOf(s.workspace, inputs);
        const ViewUpdate u = planViewUpdate(shownValid ? &shownViews : nullptr, state, now);
        shownViews = state;
        shownValid = true;
        apply(u, state);
        if (!pendingChanges) break;
    }
    pendingChanges = 0;
    updating = false;
}

void installViewUpdates() {
    shell().workspace.hooks.changed = [](Workspace& ws, uint32_t changes) {
        // A file is read into a workspace of its own before it goes live.
        if (&ws == &shell().workspace) updateViews(changes);
    };
}

void forgetShownViews() { shownValid = false; }

}  // namespace easelry
