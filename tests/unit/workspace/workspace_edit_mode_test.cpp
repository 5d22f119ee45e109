// Tests of the Windows XP edit modes of the workspace (src/workspace/workspace.h).
#include <gtest/gtest.h>

#include "workspace/workspace.h"

namespace easelry {
namespace {

// A 32 x 32 Windows XP workspace, current and active.
struct XpWorkspace {
    Workspace ws;
    PaletteState palette;
    InkState inks;
    Notices notices;
    XpWorkspace() {
        ws.newFormatOrder = FormatOrder{};
        ws.newFormatOrder[0] = {32, 32, WindowsXP};
        newWorkspace(ws, palette, inks, notices, true);
        refreshFormatList(ws, palette, inks, notices, true, false);
    }
};

TEST(WorkspaceEditMode, EachModeKeepsItsOwnInks) {
    XpWorkspace x;
    ASSERT_EQ(x.ws.current()->colorFormat, WindowsXP);
    ASSERT_EQ(x.inks.xpEditMode, 0);
    x.inks.colorA.pixelValue = 0x123456;
    x.inks.colorA.inkColor = 0x123456;
    x.inks.colorA.inkAlpha = 200;
    // To an alpha mode: the inks become grey levels of their alpha.
    EXPECT_TRUE(applyXpEditMode(x.ws, x.palette, x.inks, x.notices, 2));
    EXPECT_EQ(x.inks.xpEditMode, 2);
    EXPECT_EQ(x.ws.current()->xpEditMode, 2);
    EXPECT_EQ(x.inks.colorA.pixelValue, 200u * 0x010101u);
    // Back to mode 0: the colour and its alpha return.
    EXPECT_TRUE(applyXpEditMode(x.ws, x.palette, x.inks, x.notices, 0));
    EXPECT_EQ(x.inks.colorA.pixelValue & 0xFFFFFFu, 0x123456u);
    EXPECT_EQ(x.inks.colorA.inkAlpha, 200);
}

TEST(WorkspaceEditMode, RefusedOutsideWindowsXpAndForTheCurrentMode) {
    XpWorkspace x;
    EXPECT_FALSE(applyXpEditMode(x.ws, x.palette, x.inks, x.notices, 0)) << "already current";
    EXPECT_FALSE(applyXpEditMode(x.ws, x.palette, x.inks, x.notices, 5));
    Workspace icon;
    PaletteState p;
    InkState i;
    Notices n;
    newWorkspace(icon, p, i, n, true);
    refreshFormatList(icon, p, i, n, true, false);
    EXPECT_FALSE(applyXpEditMode(icon, p, i, n, 2)) << "Ctrl+3 on a 256-colour image does nothing";
}

}  // namespace
}  // namespace easelry
