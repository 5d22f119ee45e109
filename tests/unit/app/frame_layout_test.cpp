// Tests of the frame's layout and status texts (src/app/frame_layout.h).
#include "app/frame_layout.h"

#include <gtest/gtest.h>

namespace easelry {
namespace {

TEST(FrameLayout, CanvasOfTheWorkedExample) {
    // 800 x 600 client, toolbar shown, 20-pixel status bar, list 120 wide:
    // side = min(337, 223) + 288 = 511, cells 15 x 15, canvas 480 x 480.
    CanvasGeometry g = canvasGeometry({800, 600, 120, 20, true}, 32, 32);
    EXPECT_EQ(g.side, 511);
    EXPECT_EQ(g.cellWidth, 15);
    EXPECT_EQ(g.cellHeight, 15);
    EXPECT_EQ(g.canvasWidth, 480);
    // The canvas rectangle is one pixel larger each way than its 480 pixels of cells. The hit
    // rectangle covers the cells alone, so the last line belongs to no image pixel.
    EXPECT_EQ(g.canvas, (LayoutRect{42, 62, 523, 543}));
    EXPECT_EQ(g.hit, (LayoutRect{42, 62, 522, 542}));
}

// Width and height of a cell are worked out separately and rounded down, so a 16 x 32 image gets
// cells that are not square. The lower limit of 1 keeps a cell size from becoming zero.
TEST(FrameLayout, CellSizesFollowTheImage) {
    struct Case {
        FrameClient client;
        int32_t w, h, cellW, cellH;
    } cases[] = {
        {{800, 600, 120, 20, true}, 16, 32, 31, 15},  // 511 / 16 wide, 511 / 32 tall
        {{120 + 343 + 32, 1000, 120, 0, true}, 16, 16, 20, 20},  // S = 320
        {{120 + 343 + 32, 1000, 120, 0, true}, 48, 48, 6, 6},
        {{100, 100, 120, 0, true}, 256, 256, 1, 1},  // a frame too small still has cells
    };
    for (const Case& c : cases) {
        CanvasGeometry g = canvasGeometry(c.client, c.w, c.h);
        EXPECT_EQ(g.cellWidth, c.cellW) << c.w << "x" << c.h;
        EXPECT_EQ(g.cellHeight, c.cellH) << c.w << "x" << c.h;
    }
}

// The canvas moves by exactly the difference of the two bands: 36 - 8 = 28, and 62 - 28 = 34.
TEST(FrameLayout, HiddenToolbarMovesTheCanvasUp) {
    EXPECT_EQ(topBandHeight(true), 36);
    EXPECT_EQ(topBandHeight(false), 8);
    EXPECT_EQ(canvasGeometry({800, 600, 120, 20, false}, 32, 32).canvas.top, 34);
}

TEST(FrameLayout, PixelsUnderThePointer) {
    CanvasGeometry g = canvasGeometry({800, 600, 120, 20, true}, 32, 32);
    // Both start at -1, so the zeros expected next prove that pixelAt wrote them.
    int32_t x = -1, y = -1;
    EXPECT_TRUE(pixelAt(g, 32, 32, 42, 62, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // (521 - 42) / 15 is 31 when rounded down, the last pixel. At 522 the pointer is on the hit
    // rectangle's right edge, which is outside.
    EXPECT_TRUE(pixelAt(g, 32, 32, 521, 541, x, y));
    EXPECT_EQ(x, 31);
    EXPECT_EQ(y, 31);
    EXPECT_FALSE(pixelAt(g, 32, 32, 522, 100, x, y));
    EXPECT_FALSE(pixelAt(g, 32, 32, 41, 100, x, y));
    EXPECT_EQ(cellOf(g, 1, 2), (LayoutRect{57, 92, 72, 107}));
}

// A larger image is scaled by a whole per cent, rounded down: 4800 / 128 gives 37, and 37 per cent
// of 128 is 47, not 48. Smaller images keep their size and are centred, so 16 pixels start at (48
// - 16) / 2 = 16.
TEST(FrameLayout, ThumbnailsFitTheBox) {
    EXPECT_EQ(fitThumbnail(128, 128), (Thumbnail{47, 47, 0, 0}));
    EXPECT_EQ(fitThumbnail(16, 16), (Thumbnail{16, 16, 16, 16}));
    EXPECT_EQ(fitThumbnail(48, 48), (Thumbnail{48, 48, 0, 0}));
    EXPECT_EQ(fitThumbnail(256, 64), (Thumbnail{46, 11, 1, 18}));  // 4800 / 256 = 18 per cent
}

TEST(FrameLayout, ListButtonsAndStatusParts) {
    CanvasGeometry g = canvasGeometry({800, 600, 120, 20, true}, 32, 32);
    EXPECT_EQ(formatListRect(g, 120, 3), (LayoutRect{532, 60, 652, 60 + 3 * 56 + 4}));
    EXPECT_EQ(formatListRect(g, 120, 1).height(), 60) << "one item: 56 pixels and the frame";
    // Twenty items would need 1124 pixels, so the list stops at the canvas height plus 2.
    EXPECT_EQ(formatListRect(g, 120, 20).height(), g.canvasHeight + 2);
    EXPECT_EQ(transformButtonsLeft(g), 523 - 144);
    CanvasGeometry small = canvasGeometry({500, 400, 120, 20, true}, 32, 32);
    // Here the side is 23 + 288 = 311, the cells are 9 wide and the canvas ends at 331. That gives
    // 187, which is not below 170 and so is used as it is.
    EXPECT_EQ(transformButtonsLeft(small), small.canvas.right - 144 < 170 ? 189 : small.canvas.right - 144);
    // The values are right edges worked out from the right end: 782, then 115 less, then 65 less.
    // Each text width of 100 and 50 gets 15 pixels more.
    EXPECT_EQ(statusParts(800, 18, 100, 50), (StatusParts{800 - 18 - 115 - 65, 800 - 18 - 115, 800 - 18}));
}

// A variant is added to its command's number, as 1082 + 4 = 1086, while some commands share
// another's text. A result of 0 means there is no text. The band starts 5 pixels right of its
// button and reaches 2 pixels above and below it.
TEST(FrameLayout, StatusTexts) {
    EXPECT_EQ(menuHelpString(815, 0), 1250);
    EXPECT_EQ(menuHelpString(1082, 4), 1086);
    EXPECT_EQ(menuHelpString(1037, 0), 1035);
    EXPECT_EQ(menuHelpString(1035, 0), 1035);
    EXPECT_EQ(menuHelpString(1022, 0), 1022);
    EXPECT_EQ(popupHelpString(2), 1061);
    EXPECT_EQ(popupHelpString(4), 0);
    EXPECT_EQ(positionText(3, 17), " 3,17");
    EXPECT_EQ(flyoutBand({2, 120, 30, 148}, false), (LayoutRect{35, 118, 100, 150}));
    EXPECT_EQ(flyoutBand({2, 120, 30, 148}, true).right, 196);
}

TEST(FrameLayout, FlyoutItemsAndTheirHits) {
    const LayoutRect brush = flyoutBand({2, 120, 30, 148}, false), shapes = flyoutBand({2, 120, 30, 148}, true);
    // Brush: shapes 0-3 over 4-7 in 15-pixel cells from (37, 119).
    EXPECT_EQ(flyoutItemRect(brush, 1079, 0), (LayoutRect{37, 119, 52, 134}));
    // Item 6 is column 2 of the second row: 37 + 2 x 15 = 67 and 119 + 15 = 134. flyoutItemAt has
    // to give back the same item for points inside this cell.
    EXPECT_EQ(flyoutItemRect(brush, 1079, 6), (LayoutRect{67, 134, 82, 149}));
    EXPECT_EQ(flyoutItemAt(brush, 1079, 74, 140), 6);
    EXPECT_EQ(flyoutItemAt(brush, 1079, 36, 140), -1) << "left of the first cell";
    // Color Eraser: one row, 8 pixels below the band's top.
    EXPECT_EQ(flyoutItemRect(brush, 1081, 3), (LayoutRect{82, 127, 97, 142}));
    EXPECT_EQ(flyoutItemAt(brush, 1081, 60, 120), -1) << "above the row";
    // Shapes: five 32-pixel buttons from x 37.
    EXPECT_EQ(flyoutItemAt(shapes, 1082, 37 + 32 * 4 + 31, 130), 4);
    EXPECT_EQ(flyoutItemAt(shapes, 1082, 37 + 32 * 5, 130), -1);
    // The items are 0 to 4, so 5 has an empty rectangle, just as a point past the last button
    // gives -1.
    EXPECT_EQ(flyoutItemRect(shapes, 1082, 5), (LayoutRect{}));
    // The five buttons offer the six variants without the current one, counting on from it and
    // wrapping round: current 5 at place 4 is 5 + 1 + 4 = 10, less 6, which is 4.
    EXPECT_EQ(flyoutShapeVariant(0, 0), 1);
    EXPECT_EQ(flyoutShapeVariant(4, 1), 0) << "5 is followed by 0";
    EXPECT_EQ(flyoutShapeVariant(5, 4), 4);
}

}  // namespace
}  // namespace easelry
