// Making a new format from the current one ("Begin New Image using Current
// Image"), through the workspace as the program does it.
#include "workspace/convert.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "workspace/workspace.h"
#include "workspace_fixture.h"

namespace easelry {
namespace {

using testing_ws::Env;

// Paints source images of known pixels, has the workspace build a new format from them, and
// compares the result pixel by pixel with colours worked out independently. The helpers write and
// read pixels at each depth, so one picture can serve as source in any of the five formats. Most
// of the tests install buildFromFormat as the workspace hook, paint the source, then ask for the
// target through makeFormat or addImageFormat; the last one calls buildFromFormat directly with
// unusable records. Expected colours start from what the source really stores, not from what was
// painted.
uint8_t* pixelAddress(ImageFormat& rec, int32_t x, int32_t y) {
    return rec.xorBits() + size_t(rec.height - 1 - y) * rec.xorStride();
}

// The search covers just the entries the record owns, so the index fits its pixel depth.
uint32_t nearestEntry(const ImageFormat& rec, ColorValue c) {
    std::vector<ColorValue> t;
    for (uint32_t i = 0; i < rec.colorTableEntries(); ++i) t.push_back(rec.tableColor(i));
    return nearestIndexIn(t.data(), t.size(), c);
}

// Writes a pixel of any depth; indexed images take the nearest entry.
void setPixel(ImageFormat& rec, int32_t x, int32_t y, ColorValue c, bool masked) {
    // This is the start of the row; each depth below adds its own column offset.
    uint8_t* row = pixelAddress(rec, x, y);
    const size_t ux = size_t(x);
    switch (rec.bitCount()) {
        case 1:
        case 4:
        case 8: {
            const uint32_t v = nearestEntry(rec, c);
            // Packed pixels share a byte, so the neighbours' bits are kept. At 4 bits the even
            // column is the high half: x = 5 is the low half of byte 2. At 1 bit the leftmost
            // pixel is the top bit: x = 10 is bit 0x20 of byte 1.
            if (rec.bitCount() == 8) row[ux] = uint8_t(v);
            else if (rec.bitCount() == 4)
                row[ux / 2] = ux % 2 ? uint8_t((row[ux / 2] & 0xF0) | v) : uint8_t((row[ux / 2] & 0x0F) | (v << 4));
            else
                row[ux / 8] = v ? uint8_t(row[ux / 8] | (0x80 >> (ux % 8))) : uint8_t(row[ux / 8] & ~(0x80 >> (ux % 8)));
            break;
        }
        default: {
            // Colour values carry red in the low byte, while pixels are stored blue, green, red:
            // rgb(30, 140, 220) becomes the bytes 220, 140, 30. A fourth byte, if there is one, is
            // the alpha and follows the mask.
            const size_t bpp = size_t(rec.bitCount()) / 8;
            row[bpp * ux] = uint8_t(c >> 16);
            row[bpp * ux + 1] = uint8_t(c >> 8);
            row[bpp * ux + 2] = uint8_t(c);
            if (bpp == 4) row[bpp * ux + 3] = masked ? 0 : 255;
        }
    }
    // The mask is a separate plane of one bit per pixel at every depth. The bit is cleared as well
    // as set, so a pixel can be painted again.
    uint8_t* m = rec.andBits() + size_t(rec.height - 1 - y) * rec.andStride;
    if (masked) m[ux / 8] |= uint8_t(0x80 >> (ux % 8));
    else m[ux / 8] &= uint8_t(~(0x80 >> (ux % 8)));
}

// Reverses setPixel: an index goes through the table, and deeper pixels have their blue, green,
// red order turned back.
ColorValue colorOf(const ImageFormat& rec, int32_t x, int32_t y) {
    if (isIndexedFormat(rec.colorFormat)) return rec.tableColor(rec.indexAt(x, y));
    const uint8_t* row = rec.xorBits() + size_t(rec.height - 1 - y) * rec.xorStride();
    const size_t bpp = size_t(rec.bitCount()) / 8;
    return rgb(row[bpp * size_t(x) + 2], row[bpp * size_t(x) + 1], row[bpp * size_t(x)]);
}

// Only valid for 32-bit images, whose fourth byte is the alpha.
uint8_t alphaOf(const ImageFormat& rec, int32_t x, int32_t y) {
    const uint8_t* row = rec.xorBits() + size_t(rec.height - 1 - y) * rec.xorStride();
    return row[4 * size_t(x) + 3];
}

// Averages each channel and rounds halves up, so 1 and 2 give 2. The two checker colours rgb(200,
// 100, 0) and rgb(100, 50, 200) give rgb(150, 75, 100).
ColorValue mean2(ColorValue a, ColorValue b) {
    ColorValue out = 0;
    for (int k = 0; k < 24; k += 8) out |= ((((a >> k) & 0xFF) + ((b >> k) & 0xFF) + 1) / 2) << k;
    return out;
}

// What the target holds for a colour: itself, or its nearest entry in a
// 2- or 16-colour table.
ColorValue asTarget(const ImageFormat& rec, ColorValue c) {
    // A 256-colour target counts as exact, because the quadrant picture has far fewer colours than
    // the table has room for.
    if (rec.colorFormat == Monochrome || rec.colorFormat == Color16)
        return rec.tableColor(nearestEntry(rec, c));
    return c;
}

struct Made {
    ColorValue u = 0, a = 0, b = 0;  // the colours the source really holds
};

// A 32 x 32 source in quadrants: top left one opaque colour, top right
// Screen, bottom left Inverse, bottom right a one-pixel checker of two
// opaque colours.
Made paintQuadrants(ImageFormat& rec) {
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            if (y < 16 && x < 16) setPixel(rec, x, y, rgb(30, 140, 220), false);
            else if (y < 16) setPixel(rec, x, y, 0x000000, true);
            else if (x < 16) setPixel(rec, x, y, 0xFFFFFF, true);
            else setPixel(rec, x, y, (x + y) % 2 ? rgb(200, 100, 0) : rgb(100, 50, 200), false);
        }
    // Read back after painting, since an indexed source may hold only the nearest entries. Pixel
    // (17, 16) has an odd coordinate sum and gives a; (16, 16) has an even one and gives b.
    return {colorOf(rec, 0, 0), colorOf(rec, 17, 16), colorOf(rec, 16, 16)};
}

const int32_t kFormats[] = {Monochrome, Color16, Color256, TrueColor, WindowsXP};

// Runs the quadrant picture through the format pairs, once at the same size and once halved, and
// checks colour, mask, alpha and the record's Screen and Inverse values.
TEST(ConvertBuild, EveryPairOfFormatsKeepsColoursMasksAndInks) {
    for (int32_t from : kFormats)
        for (int32_t to : kFormats)
            for (int32_t side : {32, 16}) {
                // This target would have the same key as the source itself, so there would be
                // nothing new to make.
                if (from == to && side == 32) continue;
                SCOPED_TRACE(::testing::Message() << from << " -> " << to << " at " << side);
                Env env;
                env.ws.hooks.drawFormatFromCurrent = buildFromFormat;
                env.add(32, 32, from);
                const Made src = paintQuadrants(env.at(32, 32, from));
                // From here the current key names the format to be made, so the source has to be
                // painted before this.
                env.ws.setCurrentKey({side, side, to});
                env.ws.beginWithCurrentImage = true;
                ASSERT_TRUE(makeFormat(env.ws, env.pal, env.notices));
                const ImageFormat& t = env.at(side, side, to);
                EXPECT_FALSE(t.isBlank);
                EXPECT_TRUE(env.ws.isDirty);
                // The request is used up by one build and must not carry over to the next format.
                EXPECT_FALSE(env.ws.beginWithCurrentImage);

                const int32_t q = side / 2;
                // Two 32-bit images are copied pixel for pixel whatever the
                // sizes: a halved checker then shows its odd pixels.
                const bool halftone = side != 32 && !(from == WindowsXP && to == WindowsXP);
                const ColorValue u = asTarget(t, src.u);
                // Indexed by the parity of x + y in the source, hence b first.
                const ColorValue checker[2] = {asTarget(t, src.b), asTarget(t, src.a)};
                // The mean is taken from the source's colours and only then matched to the
                // target's table. Matching first and averaging afterwards could give a different
                // entry.
                const ColorValue mean = asTarget(t, mean2(src.a, src.b));
                for (int32_t y = 0; y < side; ++y)
                    for (int32_t x = 0; x < side; ++x) {
                        const bool top = y < q, left = x < q;
                        // True in exactly two quadrants, top right (Screen) and bottom left
                        // (Inverse).
                        const bool masked = top != left;
                        ASSERT_EQ(t.maskBit(x, y), masked) << x << "," << y;
                        ColorValue want = u;
                        if (top && !left) want = 0x000000;
                        else if (!top && left) want = 0xFFFFFF;
                        else if (!top && !left) {
                            // For a halved copy the source pixel is (2x + 1, 2y + 1), whose sum is
                            // always even: target (8, 8) reads (17, 17), sum 34, so the whole
                            // quadrant shows b.
                            const int32_t sx = side == 32 ? x : 2 * x + 1, sy = side == 32 ? y : 2 * y + 1;
                            want = halftone ? mean : checker[(sx + sy) % 2];
                        }
                        ASSERT_EQ(colorOf(t, x, y), want) << x << "," << y;
                        if (to == WindowsXP) ASSERT_EQ(alphaOf(t, x, y), masked ? 0 : 255) << x << "," << y;
                        // Screen and Inverse are exactly the record's own values.
                        if (masked && isIndexedFormat(to))
                            ASSERT_EQ(int32_t(t.indexAt(x, y)), top ? t.screenValue : t.inverseValue);
                    }
                // Without a colour table the record needs a palette to paint with, and its Screen
                // and Inverse values are the colours black and white instead of indexes.
                if (!isIndexedFormat(to)) {
                    EXPECT_TRUE(t.hasPaintPalette);
                    EXPECT_EQ(t.paintPalette, env.pal.defaultPalette);
                    EXPECT_EQ(t.screenValue, 0);
                    EXPECT_EQ(t.inverseValue, 0xFFFFFF);
                }
            }
}

TEST(ConvertBuild, ShrinkDecidesTheMaskByMajorityAndColoursByOpaquePixelsOnly) {
    // 2 x 2 blocks with 1, 2 and 3 masked (Screen) pixels beside opaque red.
    Env env;
    env.ws.hooks.drawFormatFromCurrent = buildFromFormat;
    // Shrinking 6 x 2 to 3 x 1 makes each target pixel stand for one 2 x 2 block.
    env.add(6, 2, TrueColor);
    ImageFormat& s = env.at(6, 2, TrueColor);
    const int maskedCount[3] = {1, 2, 3};
    for (int block = 0; block < 3; ++block)
        for (int k = 0; k < 4; ++k) {
            // k walks a block row by row and the first maskedCount pixels are masked, so the
            // middle block has its top row masked and its bottom row red.
            const bool masked = k < maskedCount[block];
            setPixel(s, 2 * block + k % 2, k / 2, masked ? 0x000000 : rgb(240, 10, 10), masked);
        }
    env.ws.setCurrentKey({3, 1, TrueColor});
    env.ws.beginWithCurrentImage = true;
    ASSERT_TRUE(makeFormat(env.ws, env.pal, env.notices));
    const ImageFormat& t = env.at(3, 1, TrueColor);
    EXPECT_FALSE(t.maskBit(0, 0));
    EXPECT_FALSE(t.maskBit(1, 0));  // a tie keeps the pixel: thin lines survive
    EXPECT_TRUE(t.maskBit(2, 0));
    // If the black Screen pixels were averaged in, the red channel would fall from 240 to 180 in
    // the first block and 120 in the second.
    EXPECT_EQ(colorOf(t, 0, 0), rgb(240, 10, 10));  // no darkening from the Screen beside it
    EXPECT_EQ(colorOf(t, 1, 0), rgb(240, 10, 10));
    EXPECT_EQ(colorOf(t, 2, 0), 0x000000u);
}

TEST(ConvertBuild, Few256ColoursKeepTheirExactTableAndManyAreQuantised) {
    const struct { int32_t side; int colours; bool quantised; } cases[] = {
        {32, 200, false},  // same size: each pixel copied, the table is exact
        {48, 300, true},   // a shrink of 300 colours: learned
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colours);
        Env env;
        env.ws.hooks.drawFormatFromCurrent = buildFromFormat;
        env.add(c.side, c.side, TrueColor);
        ImageFormat& s = env.at(c.side, c.side, TrueColor);
        // Red and green together differ for each i below 300: i = 250 gives rgb(70, 150, 95). None
        // of these colours is black or white, so finding those two in the table means the build
        // added them.
        auto colour = [](int i) { return rgb(uint8_t(20 + i % 100), uint8_t(30 + i / 100 * 60), uint8_t(90 + i % 7)); };
        for (int32_t y = 0; y < c.side; ++y)
            for (int32_t x = 0; x < c.side; ++x) setPixel(s, x, y, colour((y * c.side + x) % c.colours), false);
        env.ws.setCurrentKey({32, 32, Color256});
        env.ws.beginWithCurrentImage = true;
        ASSERT_TRUE(makeFormat(env.ws, env.pal, env.notices));
        const ImageFormat& t = env.at(32, 32, Color256);
        std::set<ColorValue> table;
        for (uint32_t i = 0; i < 256; ++i) table.insert(t.tableColor(i));
        EXPECT_TRUE(table.count(0x000000));
        EXPECT_TRUE(table.count(0xFFFFFF));
        EXPECT_TRUE(t.tableColor(uint32_t(t.screenValue)) == 0x000000u);
        EXPECT_TRUE(t.tableColor(uint32_t(t.inverseValue)) == 0xFFFFFFu);
        // Making the format also leaves the shared palette state in step with the new record.
        EXPECT_EQ(env.pal.screenIndex, t.screenValue);
        if (!c.quantised) {
            // The colours were painted in reading order, and the table lists them in order of
            // first appearance, followed by black at 200 and white at 201.
            for (int i = 0; i < 200; ++i) ASSERT_EQ(t.tableColor(uint32_t(i)), colour(i)) << i;
            EXPECT_EQ(t.tableColor(200), 0x000000u);
            EXPECT_EQ(t.tableColor(201), 0xFFFFFFu);
            // The rest is the default palette's, not black: a palette to paint with.
            for (uint32_t i = 202; i < 256; ++i) ASSERT_EQ(t.tableColor(i), env.pal.defaultPalette[i]) << i;
            EXPECT_EQ(t.screenValue, 200);
            EXPECT_EQ(t.inverseValue, 201);
            for (int32_t y = 0; y < 32; ++y)
                for (int32_t x = 0; x < 32; ++x) ASSERT_EQ(colorOf(t, x, y), colour((y * 32 + x) % 200));
        }
    }
}

// Takes the route of the command, which sets up the build by itself and also makes the new format
// current, so the palette and the inks must have moved to the new table too.
TEST(ConvertBuild, NewImageFormatCommandDrawsFromTheCurrentImage) {
    Env env;
    env.ws.hooks.drawFormatFromCurrent = buildFromFormat;
    env.add(32, 32, TrueColor);
    const Made src = paintQuadrants(env.at(32, 32, TrueColor));
    // The picture is drawn from whichever format is current, so the source is selected first.
    ASSERT_TRUE(env.select(32, 32, TrueColor));
    ASSERT_TRUE(addImageFormat(env.ws, env.pal, env.inks, env.notices, {16, 16, Color256}, true));
    const ImageFormat* t = env.ws.current();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(env.currentKey(), (FormatKey{16, 16, Color256}));
    EXPECT_FALSE(t->isBlank);
    EXPECT_TRUE(env.ws.isDirty);
    EXPECT_EQ(colorOf(*t, 0, 0), src.u);
    // Target (15, 15) covers source pixels 30 and 31 both ways, two of each checker colour, so
    // their plain mean is expected.
    EXPECT_EQ(colorOf(*t, 15, 15), mean2(src.a, src.b));
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(env.pal.currentPalette[i], t->tableColor(i));
    // Stops the test before a -1 is cast to unsigned and used as a table position below.
    ASSERT_GE(env.pal.screenIndex, 0);
    ASSERT_GE(env.pal.inverseIndex, 0);
    EXPECT_EQ(t->tableColor(uint32_t(env.pal.screenIndex)), 0x000000u);
    EXPECT_EQ(t->tableColor(uint32_t(env.pal.inverseIndex)), 0xFFFFFFu);
    // The top right corner lies in the Screen quadrant and the bottom left one in the Inverse
    // quadrant.
    EXPECT_EQ(int32_t(t->indexAt(15, 0)), env.pal.screenIndex);
    EXPECT_EQ(int32_t(t->indexAt(0, 15)), env.pal.inverseIndex);
    // The inks are entries of the new table, shown in their colours, and
    // not the same colour.
    for (const Ink* ink : {&env.inks.colorA, &env.inks.colorB}) {
        ASSERT_LT(ink->pixelValue, 256u);
        EXPECT_EQ(ink->inkColor, t->tableColor(ink->pixelValue));
    }
    EXPECT_NE(env.inks.colorA.inkColor, env.inks.colorB.inkColor);
}

// Two formats exist, at positions 0 and 1. Equal positions, one past the end, a negative one and a
// record whose image was released are each turned down with a plain false and no notice.
TEST(ConvertBuild, RefusesRecordsThatAreNotTwoBuiltImages) {
    Env env;
    env.add(16, 16, Color16);
    env.add(32, 32, Color16);
    Notices notices;
    EXPECT_FALSE(buildFromFormat(env.ws, 0, 0, env.pal, notices));
    EXPECT_FALSE(buildFromFormat(env.ws, 0, 2, env.pal, notices));
    EXPECT_FALSE(buildFromFormat(env.ws, -1, 1, env.pal, notices));
    // The position stays the same as in a valid call; only the released image makes the next call
    // fail.
    releaseImage(env.ws.formats[1]);
    EXPECT_FALSE(buildFromFormat(env.ws, 0, 1, env.pal, notices));
    EXPECT_TRUE(notices.empty());
}

}  // namespace
}  // namespace easelry
