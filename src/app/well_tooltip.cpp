// The colour text a Color A or Color B well adds to its tooltip (app/, portable).
#include "app/well_tooltip.h"

#include <cstdio>

#include "workspace/format_order.h"

namespace easelry {

namespace {

constexpr int kRgb = 2131;       // " (RGB = "
constexpr int kRgbAlpha = 2132;  // " (RGB:A = "
constexpr int kAlpha = 2133;     // " (Alpha = "
constexpr int kScreen = 2116, kInverse = 2117;

// One helper serves one to four numbers: a format that names fewer leaves the surplus arguments
// unread, which printf permits.
std::string printed(const char* format, int a, int b = 0, int c = 0, int d = 0) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, format, a, b, c, d);
    return buffer;
}

}  // namespace

std::string wellColorText(const Ink& ink, int32_t colorFormat, int32_t xpEditMode, bool hex,
                          const StringLookup& text) {
    const bool xp = colorFormat == WindowsXP;
    if (ink.kind == InkKind::Inverse) return " (" + text(kInverse) + ")";
    // In Windows XP edit modes 2 and 4 a screen ink is not named here; it goes on to the alpha
    // branch below and shows a number.
    if (ink.kind == InkKind::Screen && !(xp && (xpEditMode == 2 || xpEditMode == 4)))
        return " (" + text(kScreen) + ")";
    // Red sits in the low byte, as in a COLORREF: 0x0080FF gives r = 255, g = 128, b = 0.
    const int r = int(ink.inkColor & 0xFF), g = int((ink.inkColor >> 8) & 0xFF), b = int((ink.inkColor >> 16) & 0xFF);
    if (!xp) return text(kRgb) + (hex ? printed(" %02X%02X%02X", r, g, b) : printed("%d, %d, %d", r, g, b)) + ")";
    if (xpEditMode == 2 || xpEditMode == 4) {
        const int a = int(ink.pixelValue & 0xFF);  // the ink is the grey level of its alpha
        return text(kAlpha) + (hex ? printed(" %02X", a) : printed("%d", a)) + ")";
    }
    if (xpEditMode == 0) {
        // Colour 255, 0, 0 with alpha 128 prints "255,0,0:128", or " FF0000:80" in hexadecimal,
        // where the leading space belongs to the format.
        const int a = ink.inkAlpha;
        return text(kRgbAlpha) + (hex ? printed(" %02X%02X%02X:%02X", r, g, b, a) : printed("%d,%d,%d:%d", r, g, b, a)) +
               ")";
    }
    return text(kRgb) + (hex ? printed(" %02X%02X%02X", r, g, b) : printed("%d,%d,%d", r, g, b)) + ")";
}

}  // namespace easelry
