// What the frame's views show of the workspace and which of them a change brings up to date (app/, portable).
#include "app/view_state.h"

namespace easelry {

// Turns the workspace into a plain snapshot, then compares two snapshots to decide which views
// need work. viewStateOf copies the list, the current format and the toolbar states, so a kept
// snapshot does not follow later changes of the workspace. planViewUpdate sets its flags from the
// differences and from the change mask, and leaves a smaller step out where a larger one already
// covers it.
ToolbarStates toolbarStatesOf(const Workspace& ws, bool standalone, bool formatsLocked, bool selectionExists,
                              bool selectionPending) {
    ToolbarStates t;
    const ImageFormat* f = ws.current();
    const bool cursor = ws.resourceType == ResourceType::Cursor;
    t.newFile = standalone;
    t.openFile = standalone;
    t.save = standalone && ws.isDirty;
    t.undo = f && (f->undoAvailable || selectionPending);
    t.redo = f && f->redoAvailable;
    t.hotSpot = cursor && f && f->hasImage();
    t.newFormat = ws.resourceType == ResourceType::Icon && !formatsLocked;
    t.cut = selectionExists;
    return t;
}

ViewState viewStateOf(const Workspace& ws, const ViewInputs& inputs) {
    ViewState v;
    v.title = inputs.title;
    v.toolbar = toolbarStatesOf(ws, inputs.standalone, inputs.formatsLocked, inputs.selectionExists,
                                inputs.selectionPending);
    v.isCursor = ws.resourceType == ResourceType::Cursor;
    v.listRecords = ws.selector.items;
    v.listKeys.reserve(ws.selector.items.size());
    for (int record : ws.selector.items) {
        // A record number outside the formats gets a default key, which keeps listKeys in step
        // with listRecords position by position.
        if (record >= 0 && size_t(record) < ws.formats.size()) {
            const ImageFormat& f = ws.formats[size_t(record)];
            v.listKeys.push_back({f.width, f.height, f.colorFormat});
        } else {
            v.listKeys.push_back({});
        }
    }
    v.listChosen = ws.selector.chosen;
    v.currentIndex = ws.currentIndex;
    if (const ImageFormat* f = ws.current()) {
        v.currentKey = {f->width, f->height, f->colorFormat};
        v.editMode = f->colorFormat == WindowsXP ? f->xpEditMode : -1;
    }
    return v;
}

bool ViewUpdate::any() const { return !(*this == ViewUpdate{}); }

ViewUpdate planViewUpdate(const ViewState* shown, const ViewState& now, uint32_t changes) {
    ViewUpdate u;
    // The smaller steps, such as selectListItem and paletteColors, stay false here because the
    // full rebuild and layouts stand in for them.
    if (!shown) {
        u.title = u.toolbar = u.rebuildList = u.layout = u.formatControls = u.paletteLayout = true;
        u.canvasPicture = u.previewLayout = u.wells = true;
        u.leaveHotSpotMode = !now.isCursor;
        return u;
    }
    const ViewState& was = *shown;
    u.title = now.title != was.title;
    u.toolbar = !(now.toolbar == was.toolbar);
    u.leaveHotSpotMode = was.isCursor && !now.isCursor;

    const bool itemsChanged = now.listRecords != was.listRecords || !(now.listKeys == was.listKeys);
    // The same format under another record number (formats came or went
    // before it) is no new current image.
    const bool currentChanged = !(now.currentKey == was.currentKey) || now.editMode != was.editMode;
    u.rebuildList = itemsChanged;
    u.selectListItem = !itemsChanged && now.listChosen != was.listChosen;
    // The list's height follows its item count, the canvas the image's size.
    u.layout = now.listKeys.size() != was.listKeys.size() || now.currentKey.width != was.currentKey.width ||
               now.currentKey.height != was.currentKey.height;
    // Going from one 32x32 format to another that differs in colour format sets these three flags
    // but not layout, as long as the item count is the same.
    u.formatControls = currentChanged;
    u.paletteLayout = currentChanged;
    u.previewLayout = currentChanged;

    const bool pixels = (changes & kChangedImage) != 0;
    const bool colours = (changes & kChangedPalette) != 0;
    // A changed edit mode alone also repaints the item, though neither its record nor its key
    // differs.
    u.repaintListItem = !itemsChanged && (pixels || colours || currentChanged);
    u.paletteColors = colours && !u.paletteLayout;
    u.canvasPicture = currentChanged || pixels || colours;
    // New pixels or colours in the same current image redraw the preview at its present size; for
    // a new image previewLayout is set instead.
    u.previewPicture = !u.previewLayout && (pixels || colours);
    u.wells = currentChanged || colours;
    return u;
}

}  // namespace easelry
