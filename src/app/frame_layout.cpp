// Where the canvas, the format list, the buttons, the status parts and the flyouts go in the frame (app/,
// portable).
#include "app/frame_layout.h"

#include <algorithm>
#include <cstdio>

namespace easelry {

// Computes the rectangles of the frame's parts from the client size, and maps commands to help
// strings and flyout items. canvasGeometry comes first, because the format list and the transform
// buttons are placed from its canvas rectangle. For flyouts, flyoutBand gives the strip beside a
// button, flyoutItemRect divides it and flyoutItemAt searches those same rectangles. Everything is
// a pure calculation with no state kept between calls.
int32_t topBandHeight(bool toolbarShown) { return toolbarShown ? 36 : 8; }

CanvasGeometry canvasGeometry(const FrameClient& c, int32_t imageWidth, int32_t imageHeight) {
    CanvasGeometry g;
    int32_t band = topBandHeight(c.toolbarShown);
    // A client area that is exactly large enough gives a side of 288, and the scarcer of width and
    // height decides any growth.
    g.side = std::min(c.width - c.formatListWidth - 343, c.height - c.statusBarHeight - band - 321) + 288;
    int32_t w = std::max(imageWidth, 1), h = std::max(imageHeight, 1);
    // Cells are whole pixels, so the canvas may be smaller than the side: 288 gives 9 for 32
    // pixels, but 2 for 100 pixels and a canvas of 200. The floor of 1 keeps every pixel visible
    // in a tiny frame.
    g.cellWidth = std::max(g.side / w, 1);
    g.cellHeight = std::max(g.side / h, 1);
    g.canvasWidth = g.cellWidth * w;
    g.canvasHeight = g.cellHeight * h;
    g.canvas = {42, band + 26, 43 + g.canvasWidth, band + 26 + g.canvasHeight + 1};
    // The canvas rectangle has one extra column and row. Without them the hit area is exactly
    // cells times pixels, so a point in it never maps past the last pixel.
    g.hit = {g.canvas.left, g.canvas.top, g.canvas.right - 1, g.canvas.bottom - 1};
    return g;
}

// On a canvas 288 high, three items give 3 x 56 + 4 = 172, while six would need 340 and are cut to
// 290.
LayoutRect formatListRect(const CanvasGeometry& g, int32_t listWidth, int32_t itemCount) {
    int32_t left = g.canvas.right + 9, top = g.canvas.top - 2;
    // The items end at top + count x 56 + 4: the list is as tall as they
    // are, or as the canvas + 2 when that is smaller.
    int32_t height = std::min(g.canvasHeight + 2, std::max(itemCount, 0) * kFormatItemHeight + 4);
    return {left, top, left + listWidth, top + height};
}

int32_t transformButtonsLeft(const CanvasGeometry& g) {
    int32_t x = g.canvas.right - 144;
    return x < 170 ? 189 : x;
}

// Edges are worked out from right to left. A client width of 400 with widths 20, 100 and 80 gives
// 380, 265 and 170.
StatusParts statusParts(int32_t clientWidth, int32_t captionButtonWidth, int32_t colorTextWidth,
                        int32_t positionTextWidth) {
    StatusParts p;
    p.part2Right = clientWidth - captionButtonWidth;
    p.part1Right = p.part2Right - (colorTextWidth + 15);
    p.part0Right = std::max(p.part1Right - (positionTextWidth + 15), 0);
    return p;
}

Thumbnail fitThumbnail(int32_t imageWidth, int32_t imageHeight) {
    int32_t larger = std::max(imageWidth, imageHeight);
    // The percentage is rounded down, so the result never exceeds 48: a side of 64 scales by 75 to
    // 48, one of 128 by 37 to 47. Smaller images are centred, not enlarged.
    int32_t scale = larger > 48 ? 4800 / larger : 100;
    Thumbnail t;
    t.width = imageWidth * scale / 100;
    t.height = imageHeight * scale / 100;
    t.x = (48 - t.width) / 2;
    t.y = (48 - t.height) / 2;
    return t;
}

int menuHelpString(int command, int shapeVariant) {
    if (command >= 811 && command <= 819) return 1250;
    if (command == 1082) return 1082 + std::clamp(shapeVariant, 0, 5);
    if (command >= 1036 && command <= 1038) return 1035;
    return command;
}

int popupHelpString(int index) {
    static const int kPopups[] = {1020, 1040, 1061, 1100};
    return index >= 0 && index < 4 ? kPopups[index] : 0;
}

LayoutRect flyoutBand(const LayoutRect& button, bool shapes) {
    return {35, button.top - 2, shapes ? 196 : 100, button.bottom + 2};
}

int flyoutItemCount(int command) {
    switch (command) {
        case 1079: return 8;
        case 1081: return 4;
        case 1082: return 5;
        default: return 0;
    }
}

LayoutRect flyoutItemRect(const LayoutRect& band, int command, int item) {
    // Unknown commands have a count of 0, so they end here with an empty rectangle as well.
    if (item < 0 || item >= flyoutItemCount(command)) return {};
    if (command == 1082) return {37 + 32 * item, band.top + 2, 37 + 32 * (item + 1), band.bottom - 2};
    const int32_t x = band.left + 2;
    if (command == 1079) {
        // Eight items in two rows of four: item 5 is row 1, column 1.
        const int32_t row = item / 4, column = item % 4;
        return {x + 15 * column, band.top + 1 + 15 * row, x + 15 * (column + 1), band.top + 16 + 15 * row};
    }
    return {x + 15 * item, band.top + 9, x + 15 * (item + 1), band.top + 24};
}

int flyoutItemAt(const LayoutRect& band, int command, int32_t x, int32_t y) {
    for (int item = 0; item < flyoutItemCount(command); ++item)
        if (flyoutItemRect(band, command, item).contains(x, y)) return item;
    return -1;
}

// Lists the five variants other than the current one, in cyclic order: with variant 2 current,
// items 0 to 4 are 3, 4, 5, 0 and 1.
int flyoutShapeVariant(int currentVariant, int item) { return (currentVariant + 1 + item) % 6; }

}  // namespace easelry
