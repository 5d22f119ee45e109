// Tests of the shipped default palette (src/palette/default_palette.h).
#include "palette/default_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "workspace/palette_file.h"

namespace easelry {
namespace {

int countOf(const PaletteColors& p, ColorValue c) { return int(std::count(p.begin(), p.end(), c)); }

// Searches from 255 down, so a colour that occurs several times gives its highest index; -1 means
// it is absent.
int lastIndexOf(const PaletteColors& p, ColorValue c) {
    for (int i = 255; i >= 0; --i)
        if (p[i] == c) return i;
    return -1;
}

TEST(DefaultPalette, DistinctColoursInTheSystemLayout) {
    const PaletteColors p = shippedDefaultPalette();
    // A set drops duplicates, so 256 members mean that no colour occurs twice.
    EXPECT_EQ(std::set<ColorValue>(p.begin(), p.end()).size(), 256u);
    // The top byte is no part of the colour; a bit left there would make comparisons with rgb
    // values fail.
    for (ColorValue c : p) EXPECT_EQ(c & 0xFF000000u, 0u);
    EXPECT_TRUE(isSystemPaletteLayout(p));
    EXPECT_EQ(p[8], rgb(192, 220, 192));
    EXPECT_EQ(p[9], rgb(166, 202, 240));
    EXPECT_EQ(p[246], rgb(255, 251, 240));
    EXPECT_EQ(p[247], rgb(160, 160, 164));
}

TEST(DefaultPalette, CubeAndGreyRamp) {
    const PaletteColors p = shippedDefaultPalette();
    const std::set<ColorValue> fixed(systemFixedColors().begin(), systemFixedColors().end());
    const uint8_t levels[6] = {0, 51, 102, 153, 204, 255};
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) {
                const ColorValue want = rgb(levels[r], levels[g], levels[b]);
                // Of the levels 0 to 5 only 0 and 5 divide by 5, so a corner has each channel at 0
                // or 255. That makes 8 corners and leaves 208 colours to look up through
                // cubeIndex.
                const bool corner = (r % 5 == 0) && (g % 5 == 0) && (b % 5 == 0);
                // Every cube colour is in the palette: corners among the
                // system colours, all others at their place in the cube.
                if (corner) {
                    EXPECT_TRUE(fixed.count(want));
                    EXPECT_EQ(countOf(p, want), 1);
                } else {
                    EXPECT_EQ(p[cubeIndex(r, g, b)], want);
                }
            }
    // Starts at black, so the first grey is also held to a step of 12 or 13.
    int previous = 0;
    for (int i = 226; i < 246; ++i) {
        const int v = int(p[i] & 0xFF);
        // v is the low byte alone, so comparing with a grey built from it checks that all three
        // channels are equal.
        EXPECT_EQ(p[i], rgb(uint8_t(v), uint8_t(v), uint8_t(v))) << i;
        EXPECT_GE(v - previous, 12) << i;
        EXPECT_LE(v - previous, 13) << i;
        previous = v;
    }
    EXPECT_GE(255 - previous, 12);
}

TEST(DefaultPalette, AfterRelayoutBlackAndWhiteAreUnique) {
    PaletteColors p = shippedDefaultPalette();
    // Rearranges p in place; black is expected at 0 and white at 17 afterwards.
    ASSERT_TRUE(relayoutSystemPalette(p));
    EXPECT_EQ(std::set<ColorValue>(p.begin(), p.end()).size(), 256u);
    EXPECT_EQ(countOf(p, 0x000000), 1);
    EXPECT_EQ(countOf(p, 0xFFFFFF), 1);
    // A blank 256-colour image is filled with the last black entry, and
    // Screen/Inverse look up the first: all the same entry.
    EXPECT_EQ(lastIndexOf(p, 0x000000), 0);
    EXPECT_EQ(lastIndexOf(p, 0xFFFFFF), 17);
}

TEST(DefaultPalette, GeneratedFileHoldsThePalette) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(readPaletteFileBytes(std::string(EASELRY_GENERATED) + "/default.pal", bytes));
    // Comparing bytes, not just parsed colours, also catches a file whose text differs from what
    // the encoder writes now.
    EXPECT_EQ(bytes, encodeJascPal(shippedDefaultPalette()));
    PaletteFileContents c;
    ASSERT_TRUE(parsePaletteFile(bytes.data(), bytes.size(), c));
    EXPECT_EQ(c.kind, PaletteFileKind::JascPal);
    EXPECT_EQ(c.count, 256);
    EXPECT_EQ(c.colors, shippedDefaultPalette());
}

}  // namespace
}  // namespace easelry
