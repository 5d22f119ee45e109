// Tests of the palette sort orders (src/palette/palette_sort.h).
#include "palette/palette_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace easelry {
namespace {

// Expected result for one colour. The members after the colour run hue, lightness, saturation, the
// order the table's initialisers must follow.
struct HslCase {
    ColorValue colour;
    float hue;
    float lightness;
    float saturation;
};

// The expected values follow from the greatest and least channel. For rgb(10, 20, 30) the two add
// up to 40 and differ by 20, so lightness is 40/510 and saturation 20/40 = 0.5; blue is greatest,
// so hue is 240 + 60 * (10 - 20) / 20 = 210.
TEST(PaletteSortHsl, PrimariesGreysAndMixesGiveTheirHueLightnessAndSaturation) {
    const HslCase cases[] = {
        {rgb(255, 0, 0), 360.0f, 0.5f, 1.0f},  // pure red keeps 360
        {rgb(0, 255, 0), 120.0f, 0.5f, 1.0f},
        {rgb(0, 0, 255), 240.0f, 0.5f, 1.0f},
        {rgb(255, 255, 0), 60.0f, 0.5f, 1.0f},   // red and green both greatest: green's formula
        {rgb(0, 255, 255), 180.0f, 0.5f, 1.0f},  // green and blue: blue's
        {rgb(255, 0, 255), 300.0f, 0.5f, 1.0f},
        {rgb(255, 255, 255), 0.0f, 1.0f, 0.0f},
        {rgb(0, 0, 0), 0.0f, 0.0f, 0.0f},
        {rgb(128, 128, 128), 0.0f, 256.0f / 510.0f, 0.0f},
        {rgb(255, 128, 0), 30.117647f, 0.5f, 1.0f},  // above 360, brought back
        {rgb(255, 0, 128), 329.88235f, 0.5f, 1.0f},
        {rgb(200, 150, 150), 360.0f, 350.0f / 510.0f, 50.0f / 160.0f},  // light: delta / (510 - sum)
        {rgb(100, 50, 50), 360.0f, 150.0f / 510.0f, 50.0f / 150.0f},    // dark: delta / sum
        {rgb(10, 20, 30), 210.0f, 40.0f / 510.0f, 0.5f},
    };
    for (const HslCase& c : cases) {
        const HslColor h = colorToHSL(c.colour);
        SCOPED_TRACE(testing::Message() << std::hex << c.colour);
        EXPECT_FLOAT_EQ(h.hue, c.hue);
        EXPECT_FLOAT_EQ(h.lightness, c.lightness);
        EXPECT_FLOAT_EQ(h.saturation, c.saturation);
    }
}

// Red sits in the low byte, so 0xFF0000FF must read as pure red whatever its top byte holds. The
// step of 15 divides 255, so the loops reach both ends of each channel.
TEST(PaletteSortHsl, IgnoresTheTopByteAndStaysInRangeForEveryChannelMix) {
    EXPECT_FLOAT_EQ(colorToHSL(0xFF0000FFu).hue, 360.0f);
    for (uint32_t r = 0; r < 256; r += 15)
        for (uint32_t g = 0; g < 256; g += 15)
            for (uint32_t b = 0; b < 256; b += 15) {
                const HslColor h = colorToHSL(rgb(uint8_t(r), uint8_t(g), uint8_t(b)));
                ASSERT_GE(h.hue, 0.0f);
                ASSERT_LE(h.hue, 360.0f);
                ASSERT_GE(h.saturation, 0.0f);
                ASSERT_LE(h.saturation, 1.0f);
                ASSERT_GE(h.lightness, 0.0f);
                ASSERT_LE(h.lightness, 1.0f);
                // Pure red gives 360 and not 0, which leaves hue 0 free to mark a grey. A coloured
                // entry that came out as 0 could not be told from a grey by its hue.
                if (r != g || g != b) {
                    ASSERT_GT(h.hue, 0.0f);  // only greys have hue 0
                }
            }
}

// Greys rgb(i, i, i) everywhere, with `colours` placed at the given entries.
PaletteColors greysWith(const std::vector<std::pair<size_t, ColorValue>>& colours) {
    // The grey base goes in first and the listed colours overwrite it, so if an entry is listed
    // twice the later colour stays.
    PaletteColors p{};
    for (size_t i = 0; i < 256; ++i) p[i] = rgb(uint8_t(i), uint8_t(i), uint8_t(i));
    for (const auto& [i, c] : colours) p[i] = c;
    return p;
}

// Checks that the two index tables are inverses and that the display colours follow them. Because
// each of the 256 positions must map back to itself, no entry can appear twice or be missing. A
// failed ASSERT here leaves only this helper; the calling test goes on.
void expectConsistent(const DisplayOrder& o, const PaletteColors& p) {
    for (size_t pos = 0; pos < 256; ++pos) {
        const uint8_t i = o.indexAtPosition[pos];
        ASSERT_EQ(o.positionOfIndex[i], pos);
        ASSERT_EQ(o.displayColors[pos], p[i]);
    }
}

TEST(PaletteSortOrder, HueRunsFromPureRedRoundToOrangeWithGreysLastInIndexOrder) {
    const PaletteColors p = greysWith({
        {10, rgb(255, 128, 0)},   // orange, hue 30
        {20, rgb(0, 255, 0)},     // green 120
        {30, rgb(255, 0, 0)},     // pure red 360
        {40, rgb(0, 0, 255)},     // blue 240
        {50, rgb(255, 255, 0)},   // yellow 60
        {60, rgb(255, 0, 255)},   // magenta 300
        {70, rgb(0, 255, 255)},   // cyan 180
        {80, rgb(255, 0, 128)},   // red leaning to magenta, 330
        {90, rgb(255, 4, 0)},     // red leaning to orange, just above 0
        {100, rgb(0, 0, 255)},    // a second blue: after the first
        {5, rgb(128, 0, 0)},      // dark red: hue 360 too, lower index than entry 30
    });
    DisplayOrder o;
    ASSERT_TRUE(sortDisplayOrder(o, p, 1));
    // Hue falls along this list: 360, 360, 330, 300, 240, 240, 180, 120, 60, 30 and about 0.9 for
    // rgb(255, 4, 0). Equal hues go by index, so 5 comes before 30 and 40 before 100.
    const std::vector<uint8_t> head = {5, 30, 80, 60, 40, 100, 70, 20, 50, 10, 90};
    for (size_t k = 0; k < head.size(); ++k) EXPECT_EQ(o.indexAtPosition[k], head[k]) << k;
    // The greys follow in index order.
    size_t pos = head.size();
    // Walks the other 245 entries by rising index; pos moves on only for those, from 11 up to 256.
    for (size_t i = 0; i < 256; ++i) {
        if (std::find(head.begin(), head.end(), uint8_t(i)) != head.end()) continue;
        ASSERT_EQ(o.indexAtPosition[pos++], i);
    }
    expectConsistent(o, p);
}

TEST(PaletteSortOrder, LightnessPutsWhiteFirstAndBlackLastWithTiesInIndexOrder) {
    PaletteColors p{};
    // Greatest channel i and least 0 give lightness i / 510, so without the overrides below the
    // sorted order would be the reverse of the index order. Entry 0 is black as well, so the three
    // blacks 0, 3 and 250 take positions 253 to 255.
    for (size_t i = 0; i < 256; ++i) p[i] = rgb(uint8_t(i), uint8_t(i / 2), 0);  // lighter with the index
    p[3] = rgb(0, 0, 0);
    p[7] = rgb(255, 255, 255);
    p[9] = rgb(255, 0, 0);   // lightness 0.5 ...
    p[200] = rgb(0, 0, 255);  // ... the same: after entry 9
    p[250] = rgb(0, 0, 0);    // the second black comes after entry 3
    DisplayOrder o;
    ASSERT_TRUE(sortDisplayOrder(o, p, 2));
    EXPECT_EQ(o.indexAtPosition[0], 7);
    EXPECT_EQ(o.indexAtPosition[255], 250);
    EXPECT_EQ(o.indexAtPosition[254], 3);
    EXPECT_EQ(o.positionOfIndex[200], o.positionOfIndex[9] + 1);
    // Covers the entries between the fixed points above: lightness may stay equal from one
    // position to the next but must not rise.
    for (size_t pos = 1; pos < 256; ++pos)
        ASSERT_GE(colorToHSL(o.displayColors[pos - 1]).lightness, colorToHSL(o.displayColors[pos]).lightness);
    expectConsistent(o, p);
}

TEST(PaletteSortOrder, SaturationPutsGreysFirstDarkerBeforeLighterThenMoreSaturated) {
    PaletteColors p{};
    // These colours all have lightness 0.5 too, so among themselves only the index decides. That
    // is why entries 4 and 5, the first two not overwritten, end the list below.
    for (size_t i = 0; i < 256; ++i) p[i] = rgb(255, uint8_t(i), 0);  // all fully saturated
    p[0] = rgb(200, 200, 200);
    p[1] = rgb(20, 20, 20);
    p[2] = rgb(100, 100, 100);
    p[3] = rgb(20, 20, 20);           // equal to entry 1: after it
    p[10] = rgb(200, 150, 150);       // saturation 0.3125, lighter
    p[11] = rgb(100, 50, 50);         // saturation 1/3
    p[12] = rgb(150, 100, 100);       // saturation 50/250 = 0.2
    p[13] = rgb(60, 40, 40);          // saturation 20/100 = 0.2, darker than entry 12
    DisplayOrder o;
    ASSERT_TRUE(sortDisplayOrder(o, p, 3));
    const std::vector<uint8_t> head = {1, 3, 2, 0, 13, 12, 10, 11, 4, 5};
    for (size_t k = 0; k < head.size(); ++k) EXPECT_EQ(o.indexAtPosition[k], head[k]) << k;
    expectConsistent(o, p);
}

TEST(PaletteSortOrder, PaletteOrderRestoresTheIdentityAndOtherNumbersChangeNothing) {
    PaletteState pal;
    // Blue differs for every entry, so no two colours are equal and a misplaced entry shows up in
    // the display colours.
    for (size_t i = 0; i < 256; ++i) pal.currentPalette[i] = rgb(uint8_t(i * 7), uint8_t(i * 13), uint8_t(255 - i));
    ImageFormat rec;
    DisplayOrder o;
    for (int32_t order : {1, 2, 3}) {
        ASSERT_TRUE(sortPalette(&rec, pal, o, order));
        EXPECT_EQ(rec.paletteSortOrder, order);
        expectConsistent(o, pal.currentPalette);
    }
    // Snapshot of the last valid order, 3. A refused number must leave the tables and the order
    // stored in the image as they were.
    const DisplayOrder sorted = o;
    for (int32_t bad : {-1, 4, 1127, INT32_MIN}) {
        EXPECT_FALSE(sortPalette(&rec, pal, o, bad));
        EXPECT_EQ(rec.paletteSortOrder, 3);
        EXPECT_EQ(o.indexAtPosition, sorted.indexAtPosition);
        EXPECT_EQ(o.displayColors, sorted.displayColors);
    }
    ASSERT_TRUE(sortPalette(&rec, pal, o, 0));
    EXPECT_EQ(rec.paletteSortOrder, 0);
    for (size_t i = 0; i < 256; ++i) {
        EXPECT_EQ(o.indexAtPosition[i], i);
        EXPECT_EQ(o.positionOfIndex[i], i);
    }
    EXPECT_EQ(o.displayColors, pal.currentPalette);
    // A null image is accepted: the display order is still sorted and only the stored order has
    // nowhere to go.
    EXPECT_TRUE(sortPalette(nullptr, pal, o, 2));  // no image open
}

}  // namespace
}  // namespace easelry
