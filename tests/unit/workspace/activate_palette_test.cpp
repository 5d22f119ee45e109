// Tests of a format's palette taking over (src/workspace/activate_palette.h).
#include "workspace/activate_palette.h"

#include <gtest/gtest.h>

#include "workspace_fixture.h"

namespace easelry {
namespace {

using testing_ws::Env;

// Checks what activatePalette leaves in the palette state, the inks, the notices and the image
// record when an image becomes current. Each test builds a fresh Env, adds a format, changes the
// record, the palettes or the inks, activates, and compares. Changes to defaultPalette come before
// add, because the new image's table is filled from it; changes to the record come after. Some
// tests activate the same record a second time, so that the values it remembers meet a new
// activation.
constexpr uint32_t grey(uint32_t a) { return a * 0x010101u; }

// Marks pixel (x, y) of an indexed image as index `k` with mask 1.
void maskedPixel(ImageFormat& r, int32_t x, int32_t y, uint8_t k) {
    // The write below takes one byte per index, which holds only at 8 bits per pixel.
    ASSERT_EQ(r.bitCount(), 8);
    // Rows are stored bottom up: in an image 4 pixels high, y = 1 is stored row 2. The mask has
    // one bit per pixel with the leftmost pixel in the top bit, so x = 2 sets 0x20 and leaves its
    // neighbours alone.
    r.xorBits()[size_t(r.height - 1 - y) * r.xorStride() + size_t(x)] = k;
    r.andBits()[size_t(r.height - 1 - y) * r.andStride + size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
}

// A missing colour turns its index into -1 and posts a notice unless that colour's own flag
// silences it. The inks keep pointing at entries 0 and 15 in each case, since they must name real
// entries even when no exact black or white exists.
TEST(ActivatePalette, MissingBlackOrWhiteAlertsUnlessSilencedAndInksStayValid) {
    const struct {
        bool black, white;
        uint32_t flags;
        Notices notices;
        uint32_t inkA, inkB;
    } cases[] = {
        {true, true, 0, {}, 0, 15},
        {false, true, 0, {{1412, NoticeKind::Information, 8}}, 0, 15},
        {true, false, 0, {{1413, NoticeKind::Information, 4}}, 0, 15},
        {false, false, 0, {{1412, NoticeKind::Information, 8}, {1413, NoticeKind::Information, 4}}, 0, 15},
        {false, false, kAlertNoTransparent, {{1413, NoticeKind::Information, 4}}, 0, 15},
        {false, false, kAlertNoTransparent | kAlertNoInverseScreen, {}, 0, 15},
    };
    for (const auto& c : cases) {
        Env e;
        e.add(8, 8, Color16);
        ImageFormat& r = *e.ws.current();
        // One step away in each channel is enough to lose black: the match is exact, not nearest.
        if (!c.black) r.setTableColor(0, rgb(1, 1, 1));
        if (!c.white) r.setTableColor(15, rgb(254, 255, 255));
        e.inks.alertFlags = c.flags;
        // Only the notices of the activation itself are compared, so anything posted while the
        // format was added is dropped first.
        e.notices.clear();
        activatePalette(r, e.pal, e.inks, e.notices);
        EXPECT_EQ(e.notices, c.notices);
        EXPECT_EQ(e.pal.screenIndex, c.black ? 0 : -1);
        EXPECT_EQ(e.pal.inverseIndex, c.white ? 15 : -1);
        EXPECT_EQ(e.inks.colorA.pixelValue, c.inkA);
        EXPECT_EQ(e.inks.colorB.pixelValue, c.inkB);
        EXPECT_EQ(e.inks.colorA.kind, InkKind::Color);
        EXPECT_EQ(e.inks.colorA.inkColor, e.pal.currentPalette[c.inkA]);
        EXPECT_EQ(e.inks.drawingInk, e.inks.colorA);
    }
}

// When the table holds several blacks and whites, the masked pixels decide which of them mean
// Screen and Inverse. The choice is written to the record, and a later activation reads it from
// there.
TEST(ActivatePalette, MaskedPixelsChooseWhichBlackAndWhiteTheImageUses) {
    Env e;
    e.pal.defaultPalette[3] = 0;
    e.pal.defaultPalette[9] = 0;
    e.pal.defaultPalette[200] = 0xFFFFFF;
    e.pal.defaultPalette[201] = 0xFFFFFF;
    e.add(4, 4, Color256);
    ImageFormat& r = *e.ws.current();
    // Blank, every pixel is masked with the last black (9). Put Inverse
    // pixels of entry 201 in the second row, one of 200 further down.
    maskedPixel(r, 2, 1, 201);
    // Row 3 is stored before row 1, so a scan in storage order would meet 200 first. Getting 201
    // shows that the scan runs from the top of the picture.
    maskedPixel(r, 0, 3, 200);
    activatePalette(r, e.pal, e.inks, e.notices);
    EXPECT_TRUE(e.notices.empty());
    EXPECT_EQ(e.pal.screenIndex, 9);
    EXPECT_EQ(e.pal.inverseIndex, 201);  // the scan stopped once both were met
    EXPECT_EQ(e.inks.colorA.pixelValue, 9u);
    EXPECT_EQ(e.inks.colorB.pixelValue, 201u);
    EXPECT_EQ(r.screenValue, 9);
    EXPECT_EQ(r.inverseValue, 201);
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(e.pal.currentPalette[i], r.tableColor(i));

    // From now on the record remembers them, whatever the pixels say.
    r.colorA = 4;
    // 200 equals the inverseValue set below. Together with colorBIsInk this brings Color B back as
    // Inverse, shown in the inverse display colour instead of the table's white.
    r.colorB = 200;
    r.colorBIsInk = true;
    r.screenValue = 3;
    r.inverseValue = 200;
    // The pixels still hold 9 and 201, so the results 3 and 200 can only come from the record.
    activatePalette(r, e.pal, e.inks, e.notices);
    EXPECT_EQ(e.pal.screenIndex, 3);
    EXPECT_EQ(e.pal.inverseIndex, 200);
    EXPECT_EQ(e.inks.colorA.kind, InkKind::Color);
    EXPECT_EQ(e.inks.colorA.inkColor, e.pal.currentPalette[4]);
    EXPECT_EQ(e.inks.colorB.kind, InkKind::Inverse);
    EXPECT_EQ(e.inks.colorB.inkColor, e.inks.inverseDisplayColor);
}

// With neither black nor white in the table both indexes are -1. As an unsigned pixel value that
// would be 0xFFFFFFFF, far outside 256 entries, so the inks fall back to the first and last
// entries, 0 and 255.
TEST(ActivatePalette, ImageWithoutBlackNeverGivesAnInkTheValueMinusOne) {
    Env e;
    e.pal.defaultPalette[0] = rgb(5, 5, 5);
    e.pal.defaultPalette[255] = rgb(250, 250, 250);
    e.add(4, 4, Color256);
    ImageFormat& r = *e.ws.current();
    e.inks.alertFlags = kAlertNoTransparent | kAlertNoInverseScreen;
    activatePalette(r, e.pal, e.inks, e.notices);
    EXPECT_EQ(e.pal.screenIndex, -1);
    EXPECT_EQ(e.pal.inverseIndex, -1);
    EXPECT_EQ(e.inks.colorA.pixelValue, 0u);
    EXPECT_EQ(e.inks.colorB.pixelValue, 255u);
    EXPECT_EQ(r.colorA, 0u);
    EXPECT_EQ(r.colorB, 255u);
    // A second activation takes the remembered -1 pair and still finds valid inks.
    activatePalette(r, e.pal, e.inks, e.notices);
    EXPECT_EQ(e.inks.colorA.pixelValue, 0u);
    EXPECT_EQ(e.inks.colorB.pixelValue, 255u);
}

// The record keeps Color B as 15 although this image's own white is entry 1. The ink must still be
// recognised as Inverse and keep the value 15, whatever an earlier image left in
// currentPalette[15].
TEST(ActivatePalette, ScreenAndInverseInksOfSmallPalettes) {
    Env e;
    e.add(8, 8, Monochrome);
    ImageFormat& r = *e.ws.current();
    e.pal.currentPalette[15] = 0;  // left over from another image
    r.colorA = 0;
    r.colorAIsInk = true;
    r.colorB = 15;
    r.colorBIsInk = true;
    r.screenValue = 0;
    r.inverseValue = 1;
    activatePalette(r, e.pal, e.inks, e.notices);
    EXPECT_EQ(e.inks.colorA.kind, InkKind::Screen);
    EXPECT_EQ(e.inks.colorA.inkColor, e.inks.screenDisplayColor);
    EXPECT_EQ(e.inks.colorB.kind, InkKind::Inverse);
    EXPECT_EQ(e.inks.colorB.pixelValue, 15u);
    EXPECT_EQ(e.inks.colorB.inkColor, e.inks.inverseDisplayColor);
}

TEST(ActivatePalette, DeepImagesStartBlackOnWhiteFromTheirPaintPalette) {
    for (int32_t code : {TrueColor, WindowsXP}) {
        Env e;
        e.add(8, 8, code);
        ImageFormat& r = *e.ws.current();
        r.paintPalette[7] = rgb(7, 8, 9);
        // A leftover alpha that must not survive: without stored inks both colours start fully
        // opaque, at 255.
        e.inks.colorA.inkAlpha = 3;
        activatePalette(r, e.pal, e.inks, e.notices);
        SCOPED_TRACE(code);
        EXPECT_EQ(e.pal.currentPalette, r.paintPalette);
        EXPECT_EQ(e.pal.screenIndex, 0);
        // In images without a colour table these two hold colour values, not table positions.
        EXPECT_EQ(e.pal.inverseIndex, 0xFFFFFF);
        EXPECT_EQ(e.inks.colorA, (Ink{InkKind::Color, 0, 0, -1, 255}));
        EXPECT_EQ(e.inks.colorB, (Ink{InkKind::Color, 0xFFFFFF, 0xFFFFFF, -1, 255}));
        EXPECT_TRUE(e.notices.empty());
    }
}

TEST(ActivatePalette, TrueColorInksKeptAsScreenOrInverse) {
    Env e;
    e.add(8, 8, TrueColor);
    ImageFormat& r = *e.ws.current();
    // Without this flag the record's colours would give way to the black on white start. With it,
    // the IsInk flags tell Screen from plain black and Inverse from plain white, as the values
    // alone cannot.
    r.inksStored = true;
    r.colorA = 0;
    r.colorAIsInk = true;
    r.colorB = 0xFFFFFF;
    r.colorBIsInk = true;
    activatePalette(r, e.pal, e.inks, e.notices);
    EXPECT_EQ(e.inks.colorA.kind, InkKind::Screen);
    EXPECT_EQ(e.inks.colorA.inkColor, e.inks.screenDisplayColor);
    EXPECT_EQ(e.inks.colorB.kind, InkKind::Inverse);
    EXPECT_EQ(e.inks.colorB.inkColor, e.inks.inverseDisplayColor);
    // Black picked as an ordinary colour stays black on the way back.
    r.colorA = 0;
    r.colorAIsInk = false;
    r.colorB = 0;
    r.colorBIsInk = false;
    activatePalette(r, e.pal, e.inks, e.notices);
    EXPECT_EQ(e.inks.colorB.pixelValue, 0u);
    EXPECT_EQ(e.inks.colorB.kind, InkKind::Color);
}

// Modes 0 and 9 take the colour from the record and the alpha from the kept grey. Modes 2 and 4
// make the grey itself the ink, with grey 0 as Screen; mode 4 shows it inverted, so grey 200
// appears as grey 55. Mode 3 ignores the kept grey and leaves the alpha as it was.
TEST(ActivatePalette, WindowsXpInksFollowTheEditMode) {
    const struct {
        int32_t mode;
        uint32_t keptA, keptB;
        Ink a, b;
    } cases[] = {
        {0, grey(128), grey(0), {InkKind::Color, rgb(1, 2, 3), rgb(1, 2, 3), -1, 128},
         {InkKind::Color, rgb(4, 5, 6), rgb(4, 5, 6), -1, 0}},
        {2, grey(0), grey(200), {InkKind::Screen, 0, 0, -1, 0},
         {InkKind::Color, grey(200), grey(200), -1, 200}},
        {4, grey(0), grey(200), {InkKind::Screen, 0, 0xFFFFFF, -1, 0},
         {InkKind::Color, grey(200), 0xFFFFFF - grey(200), -1, 200}},
        {3, grey(9), grey(9), {InkKind::Color, rgb(1, 2, 3), rgb(1, 2, 3), -1, 33},
         {InkKind::Color, rgb(4, 5, 6), rgb(4, 5, 6), -1, 44}},
        {9, grey(20), grey(30), {InkKind::Color, rgb(1, 2, 3), rgb(1, 2, 3), -1, 20},
         {InkKind::Color, rgb(4, 5, 6), rgb(4, 5, 6), -1, 30}},
    };
    for (const auto& c : cases) {
        Env e;
        e.add(8, 8, WindowsXP);
        ImageFormat& r = *e.ws.current();
        r.inksStored = true;
        r.colorA = rgb(1, 2, 3);
        r.colorB = rgb(4, 5, 6);
        r.xpInkA = c.keptA;
        r.xpInkB = c.keptB;
        r.xpEditMode = c.mode;
        // Marker values: 33 and 44 come through in mode 3 alone, while the other cases replace
        // them.
        e.inks.colorA.inkAlpha = 33;
        e.inks.colorB.inkAlpha = 44;
        activatePalette(r, e.pal, e.inks, e.notices);
        SCOPED_TRACE(c.mode);
        // A stored mode above 4 is out of range and is taken as 0, which is why case 9 behaves
        // like the first one.
        EXPECT_EQ(e.inks.xpEditMode, c.mode > 4 ? 0 : c.mode);
        EXPECT_EQ(e.inks.colorA, c.a);
        EXPECT_EQ(e.inks.colorB, c.b);
        EXPECT_EQ(e.inks.drawingInk, c.a);
    }
}

}  // namespace
}  // namespace easelry
