// Fuzzes Open Palette applied to a 256-colour image: the first 72 bytes of
// the input paint an 8 x 8 image (64 indices, then 8 bytes of mask bits),
// the rest is the palette file. Whatever the file holds, the image ends on
// the new table with its Screen and Inverse pixels on its black and white,
// and one Undo gives back the image byte for byte.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "editor/pixel_access.h"
#include "editor/undo.h"
#include "workspace/activate_palette.h"
#include "palette/palette_ops.h"
#include "workspace/workspace.h"

using namespace easelry;

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

constexpr size_t kPicture = 72;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kPicture) return 0;
    Workspace ws;
    PaletteState pal;
    for (int i = 0; i < 256; ++i) pal.defaultPalette[size_t(i)] = rgb(uint8_t(i), uint8_t(255 - i), 7);
    pal.defaultPalette[255] = rgb(255, 255, 255);
    pal.defaultPaletteLoaded = true;
    InkState inks;
    Notices notices;
    ws.setCurrentKey({8, 8, Color256});
    check(makeFormat(ws, pal, notices));
    ImageFormat& rec = *ws.current();
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            check(writePixel(rec, x, y, data[y * 8 + x], (data[64 + y] >> x) & 1));
    activatePalette(rec, pal, inks, notices);
    const std::vector<uint8_t> before = rec.dib;

    const PaletteUpdate up = readPaletteFile(data + kPicture, size - kPicture, &rec, pal, inks, notices);
    if (!up.changed) {
        check(rec.dib == before);
        return 0;
    }
    check(up.imageChanged);
    for (uint32_t i = 0; i < 256; ++i) check(rec.tableColor(i) == pal.defaultPalette[i]);
    check(pal.currentPalette == pal.defaultPalette);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            PixelState p;
            check(readPixel(rec, x, y, p) && p.value < 256);
            if (p.mask) check(int32_t(p.value) == pal.screenIndex || int32_t(p.value) == pal.inverseIndex);
        }
    Notices n;
    check(undo(rec, false, nullptr, n));
    check(rec.dib == before);
    check(!rec.undoAvailable);
    return 0;
}
