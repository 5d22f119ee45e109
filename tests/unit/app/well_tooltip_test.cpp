// Tests of the wells' tooltip colour texts (src/app/well_tooltip.h).
#include "app/well_tooltip.h"

#include <gtest/gtest.h>

#include "workspace/format_order.h"

namespace easelry {
namespace {

Ink colorInk(ColorValue c, uint8_t alpha = 255) {
    Ink i;
    i.kind = InkKind::Color;
    i.inkColor = c;
    i.pixelValue = c;
    i.inkAlpha = alpha;
    return i;
}

TEST(WellTooltip, ColourTextsByFormatModeAndBase) {
    struct Case {
        Ink ink;
        int32_t format, mode;
        bool hex;
        std::string text;
    } cases[] = {
        {colorInk(rgb(255, 0, 0)), Color256, 0, false, " (RGB = 255, 0, 0)"},
        // Hexadecimal keeps its leading space: two spaces after the equals sign.
        {colorInk(rgb(255, 0, 0)), Color256, 0, true, " (RGB =  FF0000)"},
        {colorInk(rgb(1, 2, 3)), TrueColor, 0, false, " (RGB = 1, 2, 3)"},
        {colorInk(rgb(255, 0, 0), 128), WindowsXP, 0, false, " (RGB:A = 255,0,0:128)"},
        {colorInk(rgb(255, 0, 0), 128), WindowsXP, 0, true, " (RGB:A =  FF0000:80)"},
        {colorInk(rgb(10, 20, 30)), WindowsXP, 1, false, " (RGB = 10,20,30)"},
        {colorInk(rgb(10, 20, 30)), WindowsXP, 3, true, " (RGB =  0A141E)"},
        {colorInk(0x404040), WindowsXP, 2, false, " (Alpha = 64)"},
        {colorInk(0x404040), WindowsXP, 4, true, " (Alpha =  40)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wellColorText(c.ink, c.format, c.mode, c.hex, builtinText), c.text) << c.text;
}

TEST(WellTooltip, InksAreNamed) {
    Ink screen;
    screen.kind = InkKind::Screen;
    Ink inverse;
    inverse.kind = InkKind::Inverse;
    EXPECT_EQ(wellColorText(screen, Color16, 0, false, builtinText), " (Screen)");
    EXPECT_EQ(wellColorText(inverse, Color256, 0, true, builtinText), " (Inverse)");
    // Alpha 0 in an alpha mode is the Screen ink, shown as its alpha.
    EXPECT_EQ(wellColorText(screen, WindowsXP, 2, false, builtinText), " (Alpha = 0)");
}

}  // namespace
}  // namespace easelry
