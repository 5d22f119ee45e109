// Tests of the frame's sizes and places (src/app/frame_geometry.h).
#include "app/frame_geometry.h"

#include <gtest/gtest.h>

namespace easelry {
namespace {

// The list's third argument goes in twice, as 14. The frame's borders also count on both sides: 4
// becomes 8 across and 5 becomes 10 down.
TEST(FrameGeometryTest, FormatListAndMinimumFrameSize) {
    EXPECT_EQ(formatListWidth(70, 17, 7), 70 + 17 + 54 + 14);
    FrameMetrics m;
    m.formatListWidth = 155;
    m.frameBorderWidth = 4;
    m.frameBorderHeight = 5;
    m.captionHeight = 19;
    m.menuHeight = 20;
    m.statusBarHeight = 22;
    m.toolbarHeight = 30;
    EXPECT_EQ(minimumFrameSize(m), (FrameSize{155 + 8 + 343, 19 + 20 + 10 + 22 + 30 + 321}));
    // The height of 22 is still set, but a hidden status bar must not add to the minimum.
    m.statusBarShown = false;
    EXPECT_EQ(minimumFrameSize(m).height, 19 + 20 + 10 + 30 + 321);
}

// The halves are cut to whole pixels, so heights of 421 and 422 both give 173. For the large frame
// the sums are -150 and -10, and both become 0.
TEST(FrameGeometryTest, FirstRunPositionIsRightOfCentreAndVerticallyCentred) {
    EXPECT_EQ(firstRunFramePosition(1024, 768, 4, 506, 421), (FramePoint{1024 - 190 - 506, (768 - 421) / 2}));
    EXPECT_EQ(firstRunFramePosition(1024, 768, 4, 506, 422), (FramePoint{328, 173}));
    // A frame larger than the screen keeps its caption on it.
    EXPECT_EQ(firstRunFramePosition(640, 480, 4, 600, 500), (FramePoint{0, 0}));
}

}  // namespace
}  // namespace easelry

namespace easelry {
namespace {

// The larger of two heights counts: the toolbar with its 321 pixels, here 347, or the bottom of
// the tool strip. At 400 the strip decides, at 100 it does not.
TEST(FrameGeometryTest, TheToolStripIsNeverCutOff) {
    FrameMetrics m;
    m.captionHeight = 20;
    m.menuHeight = 20;
    m.frameBorderHeight = 4;
    m.statusBarHeight = 22;
    m.toolbarHeight = 26;
    EXPECT_EQ(minimumFrameSize(m).height, 20 + 20 + 8 + 22 + 26 + 321);
    m.toolStripBottom = 400;
    EXPECT_EQ(minimumFrameSize(m).height, 20 + 20 + 8 + 22 + 400);
    m.toolStripBottom = 100;  // shorter than the usual minimum: no change
    EXPECT_EQ(minimumFrameSize(m).height, 20 + 20 + 8 + 22 + 26 + 321);
}

// The palette touches the frame's right edge at its top, and the text window starts halfway down:
// 300 + 400 / 2 = 500. In the last case the preview would start at 50 - 106 = -56.
TEST(ToolWindowPlaces, BesideTheFrame) {
    struct Case {
        FrameRect frame;
        int32_t imageWidth;
        FramePoint palette, preview, text;
    } cases[] = {
        // 2 x (4 + 1) + 96 = 106 left of the frame for images up to 86 pixels
        {{600, 300, 1000, 700}, 48, {1000, 300}, {494, 300}, {1000, 500}},
        // wider images move the preview further: 2 x 5 + 138
        {{600, 300, 1000, 700}, 128, {1000, 300}, {452, 300}, {1000, 500}},
        // off the screen: at 0
        {{50, 10, 450, 411}, 48, {450, 10}, {0, 10}, {450, 210}},
    };
    for (const Case& c : cases) {
        ToolWindowPlaces p = defaultToolWindowPlaces(c.frame, 4, 1, c.imageWidth);
        EXPECT_EQ(p.palette, c.palette);
        EXPECT_EQ(p.preview, c.preview);
        EXPECT_EQ(p.text, c.text);
    }
}

// The place is centred first and then moved inside the work area: 1200 - 150 = 1050 would end at
// 1350, so it becomes 1280 - 300 = 980. For a dialog larger than the area the left and top edges
// win, which keeps its caption in reach.
TEST(FrameGeometry, DialogsAreCentredOverTheirOwnerWithinTheWorkArea) {
    const FrameRect work{0, 0, 1280, 1000};
    struct Case {
        const char* name;
        FrameRect owner;
        int32_t w, h;
        FramePoint at;
    };
    const Case cases[] = {
        {"centred", {100, 100, 700, 500}, 200, 100, {300, 250}},
        {"an owner at the right edge", {1000, 100, 1400, 500}, 300, 200, {980, 200}},
        {"an owner above the top", {100, -300, 500, 100}, 200, 200, {200, 0}},
        {"larger than the work area", {0, 0, 800, 600}, 1400, 1200, {0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(centredOver(c.owner, c.w, c.h, work), c.at) << c.name;
}

}  // namespace
}  // namespace easelry
