#include "app/frame_geometry.h"

#include <gtest/gtest.h>

namespace easelry {
namespace {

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
    m.statusBarShown = false;
    EXPECT_EQ(minimumFrameSize(m).height, 19 + 20 + 10 + 30 + 321);
}

TEST(FrameGeometryTest, FirstRunPositionIsRightOfCentreAndVerticallyCentred) {
    EXPECT_EQ(firstRunFramePosition(1024, 768, 4, 506, 421), (FramePoint{1024 - 190 - 506, (768 - 421) / 2}));
    EXPECT_EQ(firstRunFramePosition(1024, 768, 4, 506, 422), (FramePoint{328, 173}));
    // A frame larger than the screen keeps its caption on it.
    EXPECT_EQ(firstRunFramePosition(640, 480, 4, 600, 500), (FramePoint{0, 0}));
}

}  // namespace
}  // namespace easelry
