// The views follow the workspace: what its change notification reports and
// when, the toolbar states of each kind of workspace, and which views a
// change brings up to date (and which it leaves alone).
#include "app/view_state.h"

#include <gtest/gtest.h>

#include <vector>

#include "../workspace/workspace_fixture.h"
#include "formats/icon_io.h"

namespace easelry {
namespace {

using testing_ws::Env;

// An icon workspace of three formats, listed, the 32 x 32 one current.
struct Listed : Env {
    // The three records get indices 0, 1 and 2 in the order they are added. The checks here are
    // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    Listed() {
        add(16, 16, Color16);
        add(32, 32, Color16);
        add(48, 48, Color256);
        select(32, 32, Color16);
        EXPECT_TRUE(refreshFormatList(ws, pal, inks, notices, true, false));
    }
    // Takes a snapshot by value, so a test can keep one from before a change and compare it with a
    // later one. The title is the same each time and so never adds a difference to a plan.
    ViewState state(bool standalone = true) const { return viewStateOf(ws, {standalone, false, "title"}); }
};

// The hook is installed after the fixture is set up, so the setup's own changes are not heard. It
// records every mask and, during each call, checks that the selector and the current format are
// consistent.
TEST(WorkspaceNotification, EachOperationTellsItsChangesOnceTheWorkspaceIsWhole) {
    Listed e;
    std::vector<uint32_t> heard;
    // Only ever ANDed, so one inconsistent notification keeps it false until the check at the end
    // of the test.
    bool whole = true;
    e.ws.hooks.changed = [&](Workspace& ws, uint32_t changes) {
        heard.push_back(changes);
        // Whatever is heard, the selector lists records that exist and the
        // current format is one of them.
        for (int r : ws.selector.items) whole = whole && r >= 0 && size_t(r) < ws.formats.size();
        whole = whole && ws.current() != nullptr;
    };
    setDirty(e.ws, false);
    EXPECT_TRUE(heard.empty()) << "no flip, nothing to tell";
    setDirty(e.ws, true);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], kChangedDirty);

    heard.clear();
    // Removing a format may notify more than once, so the masks are ORed together and only the
    // formats bit is required.
    ASSERT_TRUE(removeFormat(e.ws, e.pal, e.inks, e.notices, findFormat(e.ws, 16, 16, Color16)));
    ASSERT_FALSE(heard.empty());
    uint32_t all = 0;
    for (uint32_t h : heard) all |= h;
    EXPECT_TRUE(all & kChangedFormats);

    heard.clear();
    // Written straight to the field, which calls no hook. The one mask heard next therefore comes
    // from editAsIcon, and the type and dirty bits must arrive together in it.
    e.ws.resourceType = ResourceType::Cursor;
    editAsIcon(e.ws);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], kChangedType | kChangedDirty);

    // Dropping the other sizes for a cursor: the last word is a list of 32 x 32 only.
    heard.clear();
    // Puts back a size that the cursor save has to drop, next to the 48 x 48 format that is still
    // there.
    e.add(16, 16, Color16);
    EXPECT_TRUE(refreshFormatList(e.ws, e.pal, e.inks, e.notices, true, false));
    std::vector<FormatKey> lastList;
    // Replaces the recording hook. Each call overwrites lastList, so the comparison below sees the
    // list as it stood at the last notification, not at a step in between.
    e.ws.hooks.changed = [&](Workspace& ws, uint32_t) {
        lastList.clear();
        for (int r : ws.selector.items) lastList.push_back({ws.formats[size_t(r)].width, ws.formats[size_t(r)].height,
                                                            ws.formats[size_t(r)].colorFormat});
    };
    proceedCursorSave(e.ws, e.pal, e.inks, e.notices, FileType::Cur);
    EXPECT_EQ(lastList, (std::vector<FormatKey>{{32, 32, Color16}}));
    EXPECT_TRUE(whole);
}

// New and Open need a standalone workspace, and Save also needs a change. Set Hot Spot comes with
// a cursor, New Image Format with an icon whose formats are not locked.
TEST(ViewToolbar, ButtonsFollowTheKindOfWorkspace) {
    struct Case {
        const char* name;
        ResourceType type;
        bool dirty, standalone, locked;
        ToolbarStates want;
    };
    //                                          new    open   save   undo   redo   hotSpot newFormat
    const Case cases[] = {
        {"clean icon", ResourceType::Icon, false, true, false, {true, true, false, false, false, false, true}},
        {"changed icon", ResourceType::Icon, true, true, false, {true, true, true, false, false, false, true}},
        {"changed cursor", ResourceType::Cursor, true, true, false, {true, true, true, false, false, true, false}},
        {"linked, changed", ResourceType::Icon, true, false, false, {false, false, false, false, false, false, true}},
        {"formats locked", ResourceType::Icon, false, false, true, {false, false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        Listed e;
        e.ws.resourceType = c.type;
        e.ws.isDirty = c.dirty;
        EXPECT_EQ(toolbarStatesOf(e.ws, c.standalone, c.locked), c.want) << c.name;
    }
    Listed e;
    // Undo follows the flag of the current format, and setting it must not bring Redo on as well.
    e.ws.current()->undoAvailable = true;
    EXPECT_TRUE(toolbarStatesOf(e.ws, true, false).undo);
    EXPECT_FALSE(toolbarStatesOf(e.ws, true, false).redo);
}

// A null previous state means nothing has been shown yet. The change mask is 0, so the full update
// has to come from the missing state alone.
TEST(ViewPlan, NothingShownYetShowsEverything) {
    Listed e;
    const ViewUpdate u = planViewUpdate(nullptr, e.state(), 0);
    EXPECT_TRUE(u.title && u.toolbar && u.rebuildList && u.layout && u.formatControls && u.paletteLayout &&
                u.canvasPicture && u.previewLayout && u.wells);
    EXPECT_TRUE(u.leaveHotSpotMode) << "an icon has no hot-spot mode";
}

TEST(ViewPlan, ANewStrokeRedrawsTheCurrentItemCanvasAndPreviewOnly) {
    Listed e;
    // Must be taken before the fields below are set; otherwise both snapshots would agree and the
    // toolbar would have no difference to show.
    const ViewState before = e.state();
    e.ws.isDirty = true;
    e.ws.current()->undoAvailable = true;
    const ViewUpdate u = planViewUpdate(&before, e.state(), kChangedImage | kChangedDirty);
    // The whole struct is compared, so a flag set beyond the four named here fails the test too.
    // That is how it proves that the list, the layout and the format controls are left alone.
    ViewUpdate want;
    want.toolbar = true;  // Save and Undo come on
    want.repaintListItem = true;
    want.canvasPicture = true;
    want.previewPicture = true;
    EXPECT_EQ(u, want);
    // The next stroke changes no button: the toolbar is left alone too.
    const ViewState after = e.state();
    // Both snapshots are now equal, so whatever is updated comes from the image bit in the mask.
    const ViewUpdate again = planViewUpdate(&after, e.state(), kChangedImage);
    EXPECT_FALSE(again.toolbar || again.rebuildList || again.layout || again.formatControls);
}

TEST(ViewPlan, DroppedFormatsRebuildTheListAndLayOutTheCanvas) {
    Listed e;
    const ViewState before = e.state();
    e.ws.resourceType = ResourceType::Cursor;
    // Of the sizes 16, 32 and 48 just the 32 x 32 format stays. The plan below gets a mask of 0
    // and must find the shorter list by comparing the two snapshots.
    discardNon32Formats(e.ws, e.pal, e.inks, e.notices);
    const ViewState now = e.state();
    ASSERT_EQ(now.listKeys.size(), 1u);
    const ViewUpdate u = planViewUpdate(&before, now, 0);
    EXPECT_TRUE(u.rebuildList);
    EXPECT_TRUE(u.layout) << "the list is shorter";
    EXPECT_TRUE(u.toolbar) << "Set Hot Spot for a cursor, no New Image Format";
    EXPECT_FALSE(u.leaveHotSpotMode);
}

TEST(ViewPlan, OtherChangesTouchTheirViews) {
    struct Case {
        const char* name;
        // A plain function pointer: the lambdas in the table capture nothing, so each row can
        // reach the workspace only through its argument.
        void (*change)(Listed&);
        uint32_t mask;
        bool toolbar, rebuild, select, layout, current, leaveHotSpot, paletteColors;
    };
    const Case cases[] = {
        {"saved: Save goes off", [](Listed& e) { e.ws.isDirty = false; }, kChangedDirty,
         true, false, false, false, false, false, false},
        {"cursor becomes an icon", [](Listed& e) { e.ws.resourceType = ResourceType::Icon; }, kChangedType,
         true, false, false, false, false, true, false},
        {"another format of another size", [](Listed& e) {
             // The list is not refreshed here, so the selector is moved by hand to index 2, the 48
             // x 48 entry. The plan then selects another item without rebuilding, and the new size
             // asks for a layout.
             e.select(48, 48, Color256);
             e.ws.selector.chosen = 2;
         }, kChangedCurrent, false, false, true, true, true, false, false},
        {"the colours of the image", [](Listed&) {}, kChangedPalette,
         false, false, false, false, false, false, true},
        {"a format added before the current one", [](Listed& e) {
             e.add(24, 24, Color16);
             // Keeps 32 x 32 as the current format after the new one is added, so the list and
             // layout change while the format controls do not.
             e.select(32, 32, Color16);
             EXPECT_TRUE(refreshFormatList(e.ws, e.pal, e.inks, e.notices, true, false));
         }, kChangedFormats, false, true, false, true, false, false, false},
        {"the Windows XP edit mode", [](Listed& e) {
             e.add(32, 32, WindowsXP);
             EXPECT_TRUE(refreshFormatList(e.ws, e.pal, e.inks, e.notices, true, false));
             // Taken once the new format is listed, so the inner plan sees the edit mode as the
             // one difference. The row's outer plan still starts from before the format was added
             // and expects a rebuild.
             const ViewState xp = e.state();
             e.ws.current()->xpEditMode = 3;
             const ViewUpdate u = planViewUpdate(&xp, e.state(), kChangedCurrent);
             EXPECT_TRUE(u.formatControls && u.paletteLayout && u.canvasPicture);
             EXPECT_FALSE(u.layout || u.rebuildList || u.selectListItem);
         }, kChangedCurrent, false, true, false, true, true, false, false},
    };
    for (const Case& c : cases) {
        Listed e;
        // Starting as a changed cursor gives the first two rows something to turn off: Save in
        // one, the hot-spot mode in the other.
        e.ws.isDirty = true;
        e.ws.resourceType = ResourceType::Cursor;
        const ViewState before = e.state();
        c.change(e);
        const ViewUpdate u = planViewUpdate(&before, e.state(), c.mask);
        EXPECT_EQ(u.toolbar, c.toolbar) << c.name;
        EXPECT_EQ(u.rebuildList, c.rebuild) << c.name;
        EXPECT_EQ(u.selectListItem, c.select) << c.name;
        EXPECT_EQ(u.layout, c.layout) << c.name;
        EXPECT_EQ(u.formatControls, c.current) << c.name;
        EXPECT_EQ(u.paletteLayout, c.current) << c.name;
        EXPECT_EQ(u.leaveHotSpotMode, c.leaveHotSpot) << c.name;
        EXPECT_EQ(u.paletteColors, c.paletteColors) << c.name;
        // The canvas is repainted for a change of the current format or of its colours, so the
        // expected value is derived from those two columns.
        EXPECT_EQ(u.canvasPicture, c.current || c.paletteColors) << c.name;
    }
}

}  // namespace
}  // namespace easelry
