// Images of the editor tests drawn as text, and the helpers that compare them.
#include "ascii_image.h"

#include <algorithm>
#include <sstream>

#include "editor/undo.h"

namespace easelry::testing_px {

namespace {

// The order is that of the colour table blankImage writes, so the position is the pixel value: in
// the default legend '9' is rgb(255, 0, 0) and 'f' is white.
constexpr ColorValue kStandard16[16] = {
    rgb(0, 0, 0),       rgb(128, 0, 0),   rgb(0, 128, 0),   rgb(128, 128, 0),
    rgb(0, 0, 128),     rgb(128, 0, 128), rgb(0, 128, 128), rgb(192, 192, 192),
    rgb(128, 128, 128), rgb(255, 0, 0),   rgb(0, 255, 0),   rgb(255, 255, 0),
    rgb(0, 0, 255),     rgb(255, 0, 255), rgb(0, 255, 255), rgb(255, 255, 255)};

// For WindowsXP the expected mask is worked out from the alpha byte, set exactly when alpha is 0,
// so a legend's own flag does not matter there. The state read from the image is compared as it
// is.
bool sameState(const ImageFormat& image, PixelState want, PixelState got) {
    if (image.colorFormat == WindowsXP) want.mask = (want.value >> 24) == 0;
    return want == got;
}

std::string joined(const std::vector<std::string>& rows) {
    std::string s;
    for (const std::string& r : rows) s += "  " + r + "\n";
    return s;
}

}  // namespace

// A character has one entry: setting it again replaces the state in place and keeps its position,
// which decides what charFor returns when states are shared.
Legend& Legend::set(char c, uint32_t value, bool mask) {
    for (auto& e : entries_) {
        if (e.first == c) {
            e.second = {value, mask};
            return *this;
        }
    }
    entries_.push_back({c, {value, mask}});
    return *this;
}

// The pointer leads into the legend's own entries, so it must not outlive the legend or be kept
// across a set that adds one. Null means the character is unknown.
const PixelState* Legend::find(char c) const {
    for (const auto& e : entries_)
        if (e.first == c) return &e.second;
    return nullptr;
}

// The first entry with this exact state wins, so of two characters with equal states the one added
// earlier is drawn.
char Legend::charFor(PixelState state) const {
    for (const auto& e : entries_)
        if (e.second == state) return e.first;
    return '?';
}

Legend defaultLegend(int32_t colorFormat) {
    Legend l;
    if (isIndexedFormat(colorFormat)) {
        const uint32_t entries = colorTableEntriesOf(colorFormat);
        // Indices 0 to 35 become '0' to '9' and 'a' to 'z': 10 is 'a' and 35 is 'z'. With 256
        // colours the higher indices get no character and are drawn as '?', except for masked 255,
        // which is '~'.
        for (uint32_t i = 0; i < entries && i < 36; ++i)
            l.set(char(i < 10 ? '0' + i : 'a' + (i - 10)), i);
        l.set('.', 0, true);
        l.set('~', entries - 1, true);
        return l;
    }
    const std::pair<char, ColorValue> colours[] = {
        {'k', rgb(0, 0, 0)},     {'w', rgb(255, 255, 255)}, {'r', rgb(255, 0, 0)},   {'g', rgb(0, 255, 0)},
        {'b', rgb(0, 0, 255)},   {'c', rgb(0, 255, 255)},   {'m', rgb(255, 0, 255)}, {'y', rgb(255, 255, 0)}};
    if (colorFormat == WindowsXP) {
        l.set('.', 0x00000000u, true);
        // Lower case is fully opaque. The five letters below also get an upper-case form with
        // alpha 0x80, so 'r' and 'R' differ in alpha alone.
        for (const auto& [c, v] : colours) l.set(c, v | 0xFF000000u);
        for (const auto& [c, v] : colours) {
            if (c == 'k' || c == 'w' || c == 'r' || c == 'g' || c == 'b')
                l.set(char(c - 'a' + 'A'), v | 0x80000000u);
        }
        return l;
    }
    // The mask flag keeps these apart from 'k' and 'w', which have the same colour values but are
    // not masked.
    l.set('.', 0, true);
    l.set('~', 0xFFFFFF, true);
    for (const auto& [c, v] : colours) l.set(c, v);
    return l;
}

// Every index has its own colour, so a mix-up of entries shows: 10 gives rgb(10, 245, 7). The
// fixed 7 keeps the middle entries from matching the black and white at the ends.
ColorValue art256Color(uint32_t index) {
    if (index == 0) return rgb(0, 0, 0);
    if (index == 255) return rgb(255, 255, 255);
    return rgb(uint8_t(index), uint8_t(255 - index), 7);
}

ImageFormat blankImage(int32_t width, int32_t height, int32_t colorFormat) {
    ImageFormat rec;
    const DibLayout l = dibLayout(width, height, colorFormat);
    EXPECT_TRUE(l.valid) << width << " x " << height;
    // EXPECT does not leave the function, so an invalid size returns an empty record here before
    // any of its layout is used.
    if (!l.valid) return rec;
    rec.width = width;
    rec.height = height;
    rec.colorFormat = colorFormat;
    rec.hasAlpha = l.bitCount == 32;
    rec.xorSize = l.xorSize;
    rec.andSize = l.andSize;
    rec.andStride = l.andStride;
    rec.dibSize = l.dibSize;
    // The buffer needs its full size before the header, the table colours and the mask are written
    // into it.
    rec.dib.assign(l.dibSize, 0);
    BitmapInfoHeader h;
    h.width = width;
    h.height = height;
    h.bitCount = uint16_t(l.bitCount);
    h.sizeImage = l.xorSize;
    h.clrUsed = l.tableEntries;
    writeBitmapInfoHeader(h, rec.dib.data());
    for (uint32_t i = 0; i < l.tableEntries; ++i) {
        ColorValue c = 0;
        if (colorFormat == Monochrome) c = i ? rgb(255, 255, 255) : 0;
        else if (colorFormat == Color16) c = kStandard16[i];
        else c = art256Color(i);
        rec.setTableColor(i, c);
    }
    // All mask bits are set over zero pixel data, so every pixel starts as the default legend's
    // '.'.
    std::fill(rec.andBits(), rec.andBits() + rec.andSize, uint8_t(0xFF));
    rec.isBlank = true;
    rec.screenValue = 0;
    // The last table index, 1, 15 or 255, or white where there is no table. This is the value the
    // default legend gives to '~' in those formats.
    rec.inverseValue = l.tableEntries ? int32_t(l.tableEntries - 1) : 0xFFFFFF;
    EXPECT_TRUE(resetUndoRing(rec));
    return rec;
}

// The first row sets the width. A row of another length fails the test, and the extra bound in the
// loop keeps a short one from being read past its end. A character the legend lacks also fails and
// leaves its pixel as blankImage made it.
ImageFormat artImage(int32_t colorFormat, const std::vector<std::string>& rows, const Legend& legend) {
    const int32_t h = int32_t(rows.size());
    const int32_t w = h ? int32_t(rows[0].size()) : 0;
    ImageFormat rec = blankImage(w, h, colorFormat);
    for (int32_t y = 0; y < h; ++y) {
        EXPECT_EQ(int32_t(rows[size_t(y)].size()), w) << "row " << y << " of the art";
        for (int32_t x = 0; x < w && x < int32_t(rows[size_t(y)].size()); ++x) {
            const char c = rows[size_t(y)][size_t(x)];
            const PixelState* s = legend.find(c);
            if (!s) {
                ADD_FAILURE() << "no legend entry for '" << c << "'";
                continue;
            }
            EXPECT_TRUE(writePixel(rec, x, y, s->value, s->mask));
        }
    }
    return rec;
}

std::vector<std::string> drawImage(const ImageFormat& image, const Legend& legend) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < image.height; ++y) {
        std::string row;
        for (int32_t x = 0; x < image.width; ++x) {
            PixelState s;
            row += readPixel(image, x, y, s) ? legend.charFor(s) : '!';
        }
        rows.push_back(row);
    }
    return rows;
}

::testing::AssertionResult imageIs(const ImageFormat& image, const std::vector<std::string>& rows,
                                   const Legend& legend) {
    const std::vector<std::string> got = drawImage(image, legend);
    std::ostringstream diffs;
    int shown = 0;
    // A wrong number of rows makes this false at once and skips the loop, so the art is never
    // indexed beyond its rows.
    bool ok = int32_t(rows.size()) == image.height;
    for (int32_t y = 0; ok && y < image.height; ++y) {
        if (int32_t(rows[size_t(y)].size()) != image.width) {
            ok = false;
            break;
        }
        for (int32_t x = 0; x < image.width; ++x) {
            const PixelState* want = legend.find(rows[size_t(y)][size_t(x)]);
            PixelState have;
            readPixel(image, x, y, have);
            // A character without a legend entry has no expected state and counts as a difference.
            if (want && sameState(image, *want, have)) continue;
            ok = false;
            // Every difference fails the comparison, but only the first eight are listed.
            if (shown++ < 8) {
                diffs << "  (" << x << ", " << y << "): want '" << rows[size_t(y)][size_t(x)]
                      << "', have value 0x" << std::hex << have.value << std::dec << " mask " << have.mask
                      << "\n";
            }
        }
    }
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "image " << image.width << " x " << image.height << " is\n"
                                         << joined(got) << "expected\n"
                                         << joined(rows) << diffs.str();
}

// Advances the caller's seed with wrapping 32-bit arithmetic, so a start value always gives the
// same sequence. For indexed and true colour two bits must both be zero for a masked pixel, one
// pattern in four. Seed 0 becomes 0x3039 and r 0x303: Color16 gives index 3, masked; Color256
// gives index 3, unmasked.
PixelState variedState(int32_t colorFormat, uint32_t& seed) {
    seed = seed * 1103515245u + 12345u;
    const uint32_t r = seed >> 4;
    switch (colorFormat) {
        case Monochrome: return {r & 1u, (r & 6u) == 0};
        case Color16: return {r & 15u, (r & 0x30u) == 0};
        case Color256: return {r & 255u, (r & 0x300u) == 0};
        case TrueColor: return {r & 0xFFFFFFu, ((r >> 24) & 3u) == 0};
        default: {
            uint32_t v = (seed & 0xFF000000u) | (r & 0xFFFFFFu);
            // Alpha below 0x30 drops to 0 and the colour bits stay, so masked pixels do turn up:
            // 0x2F becomes 0 and 0x30 is kept.
            if ((v >> 24) < 0x30) v &= 0x00FFFFFFu;
            return {v, (v >> 24) == 0};
        }
    }
}

// The seed is a copy, so the caller's value does not move and can be used again to make the same
// picture.
void scramble(ImageFormat& image, uint32_t seed) {
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const PixelState s = variedState(image.colorFormat, seed);
            writePixel(image, x, y, s.value, s.mask);
        }
}

void Painter::paint(int32_t x, int32_t y, uint32_t value, bool mask) {
    LoggedWrite w;
    w.x = x;
    w.y = y;
    // Read before the write, since undoneImage restores from it. The state after is also read
    // back, not copied from the arguments, so the log holds what the image really contains.
    readPixel(image, x, y, w.before);
    PixelTarget t = targetFor(image, xpEditMode);
    EXPECT_TRUE(setImagePixel(t, x, y, value, mask));
    readPixel(image, x, y, w.after);
    log.push_back(w);
}

void Painter::varied(int count, uint32_t& seed) {
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The image must not be empty, as the remainder by 0 is undefined. Position and state use
        // different steps of the seed, because variedState advances it once more.
        const int32_t x = int32_t((seed >> 8) % uint32_t(image.width));
        const int32_t y = int32_t((seed >> 20) % uint32_t(image.height));
        const PixelState s = variedState(image.colorFormat, seed);
        paint(x, y, s.value, s.mask);
    }
}

void Painter::unit(int32_t code, int count, uint32_t& seed) {
    // The same code opens and closes the unit, so all the writes between belong to it.
    beginUndoUnit(image, code);
    varied(count, seed);
    endUndoUnit(image, code);
}

std::vector<uint8_t> undoneImage(ImageFormat image, const std::vector<LoggedWrite>& log, size_t first,
                                 size_t last) {
    // Goes backwards over the entries from first up to but not including last: 2 and 5 restore 4,
    // 3, 2. A pixel painted twice thus ends with its oldest state. Counting one above the index
    // keeps the unsigned counter from wrapping when first is 0. The image is a copy, so the
    // caller's stays as it was.
    for (size_t i = std::min(last, log.size()); i > first; --i) {
        const LoggedWrite& w = log[i - 1];
        writePixel(image, w.x, w.y, w.before.value, w.before.mask);
    }
    return image.dib;
}

}  // namespace easelry::testing_px
