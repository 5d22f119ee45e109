// Fuzzes the reader of "IK98Clip" blocks: whatever it accepts is sound content (a known colour format with its
// table, width x height pixels placed row by row, indices inside the table), which writes back to a block that
// reads the same, resizes by sampling its own pixels, and pastes into a 16-colour and a Windows XP image as
// pixels those images can hold.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "selection/clipboard_data.h"

using namespace easelry;

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// A record of the format holding a packed image with `table` as its colour
// table (black for entries beyond it).
ImageFormat recordOf(int32_t colorFormat, const std::vector<ColorValue>& table) {
    constexpr int32_t kSide = 16;
    ImageFormat rec;
    const DibLayout l = dibLayout(kSide, kSide, colorFormat);
    check(l.valid);
    rec.width = kSide;
    rec.height = kSide;
    rec.colorFormat = colorFormat;
    rec.hasAlpha = l.bitCount == 32;
    rec.xorSize = l.xorSize;
    rec.andSize = l.andSize;
    rec.andStride = l.andStride;
    rec.dibSize = l.dibSize;
    rec.dib.assign(l.dibSize, 0);
    BitmapInfoHeader h;
    h.width = kSide;
    h.height = kSide;
    h.bitCount = uint16_t(l.bitCount);
    h.sizeImage = l.xorSize;
    h.clrUsed = l.tableEntries;
    writeBitmapInfoHeader(h, rec.dib.data());
    for (uint32_t i = 0; i < l.tableEntries; ++i) rec.setTableColor(i, i < table.size() ? table[i] : kBlack);
    return rec;
}

std::vector<ColorValue> standard16() {
    std::vector<ColorValue> t;
    for (uint32_t i = 0; i < 16; ++i) t.push_back(rgb(uint8_t(i * 17), uint8_t(255 - i * 17), uint8_t(i * 5)));
    return t;
}

bool sameContent(const ClipContent& a, const ClipContent& b) {
    return a.colorFormat == b.colorFormat && a.table == b.table && a.block.width == b.block.width &&
           a.block.height == b.block.height && a.block.pixels == b.block.pixels;
}

// The pasted block keeps the content's shape, moved by (dx, dy), and holds
// what the target can hold.
void checkPasted(const FloatingBlock& b, const ClipContent& c, const ImageFormat& target, int32_t dx, int32_t dy) {
    check(b.width == c.block.width && b.height == c.block.height && b.pixels.size() == c.block.pixels.size());
    const bool fromXp = c.colorFormat == WindowsXP;
    for (size_t i = 0; i < b.pixels.size(); ++i) {
        const FloatingPixel& p = b.pixels[i];
        check(p.x == c.block.pixels[i].x + dx && p.y == c.block.pixels[i].y + dy);
        if (isIndexedFormat(target.colorFormat)) {
            check(p.value < target.colorTableEntries());
            if (fromXp) check(p.mask == ((c.block.pixels[i].value >> 24) < 127));
        } else if (target.colorFormat == WindowsXP) {
            check(p.mask == ((p.value >> 24) == 0));
            if (!fromXp) check((p.value >> 24) == (c.block.pixels[i].mask ? 0u : 255u));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ClipContent content;
    content.colorFormat = -1;
    if (!decodeIk98Clip(data, size, content)) {
        check(content.colorFormat == -1 && content.table.empty() && content.block.empty());
        return 0;
    }

    // Sound content.
    const int32_t w = content.block.width, h = content.block.height;
    check(w >= 1 && h >= 1 && w <= kClipMaxSide && h <= kClipMaxSide);
    check(content.block.pixels.size() == size_t(w) * size_t(h));
    check(content.table.size() == colorTableEntriesOf(content.colorFormat));
    check(20 + 4 * content.table.size() + 12 * content.block.pixels.size() <= size);
    for (size_t i = 0; i < content.block.pixels.size(); ++i) {
        const FloatingPixel& p = content.block.pixels[i];
        check(p.x == int32_t(i % size_t(w)) && p.y == int32_t(i / size_t(w)));
        if (!content.table.empty()) check(p.value < content.table.size());
    }

    // Written again from a record of its format and table, it reads the same.
    const ImageFormat source = recordOf(content.colorFormat, content.table);
    const std::vector<uint8_t> again = encodeIk98Clip(content.block, source);
    check(again.size() == 20 + 4 * content.table.size() + 12 * content.block.pixels.size());
    ClipContent back;
    check(decodeIk98Clip(again.data(), again.size(), back));
    check(sameContent(back, content));

    // Resized small, every pixel is the one its place samples.
    const int32_t rw = 1 + w % 5, rh = 1 + h % 5;
    const ClipContent small = resizeClip(content, rw, rh);
    check(small.colorFormat == content.colorFormat && small.table == content.table);
    check(small.block.width == rw && small.block.height == rh && small.block.pixels.size() == size_t(rw * rh));
    for (int32_t y = 0; y < rh; ++y)
        for (int32_t x = 0; x < rw; ++x) {
            const FloatingPixel& p = small.block.pixels[size_t(y * rw + x)];
            const FloatingPixel& from = content.block.pixels[size_t((y * h / rh) * w + x * w / rw)];
            check(p.x == x && p.y == y && p.value == from.value && p.mask == from.mask);
        }

    // Fitted into a 16 x 16 image, it fits.
    for (bool rounded : {true, false}) {
        const ClipSize fit = fitClipSize(w, h, 16, 16, rounded);
        check(fit.width >= 1 && fit.height >= 1 && fit.width <= 16 && fit.height <= 16);
        if (!clipNeedsShrinking(w, h, 16, 16)) check(fit.width == w && fit.height == h);
        else check(fit.width == 16 || fit.height == 16);
    }

    // Pasted into a 16-colour and a Windows XP image.
    const ImageFormat into16 = recordOf(Color16, standard16());
    const ImageFormat intoXp = recordOf(WindowsXP, {});
    const FloatingBlock b16 = pasteBlockOf(small, into16, 3, -2);
    checkPasted(b16, small, into16, 3, -2);
    const FloatingBlock bxp = pasteBlockOf(small, intoXp, 0, 0);
    checkPasted(bxp, small, intoXp, 0, 0);

    // Copied from there: the plain bitmap and "PXDClip" cover every pixel.
    Ink colorB;
    colorB.pixelValue = 3;
    check(plainBitmapColors(b16, into16, colorB).size() == b16.pixels.size());
    const std::vector<uint8_t> pxd = encodePxdClip(bxp, intoXp);
    check(pxd.size() == 16 + 12 * bxp.pixels.size());
    for (size_t i = 16 + 8 * bxp.pixels.size(); i < pxd.size(); ++i) check(pxd[i] == 0);
    return 0;
}
