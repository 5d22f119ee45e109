// Fuzzes the GIF reader: whatever it opens must be a sound one-image
// workspace that saves to a GIF which opens again showing the same pixels.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/gif_file.h"

using namespace easelry;

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// Each pixel's colour, or 1 << 24 where it is masked.
std::vector<uint32_t> shown(const ImageFormat& rec) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < rec.height; ++y)
        for (int32_t x = 0; x < rec.width; ++x)
            out.push_back(rec.maskBit(x, y) ? 1u << 24 : rec.tableColor(rec.indexAt(x, y)));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Workspace live;
    PaletteState palette;
    palette.defaultPaletteLoaded = true;  // never read "default.pal" from disk here
    const GifReadResult r = readGifFile(data, size, live, palette);
    if (r.status != GifReadStatus::Read) {
        check(r.workspace.formats.empty());
        check(!r.notices.empty() && r.notices.back().stringId == kStringGifReadError);
        check((r.status == GifReadStatus::Incompatible) == (r.notices.front().stringId == kStringGifIncompatible));
        return 0;
    }
    check(r.notices.empty());
    const Workspace& ws = r.workspace;
    check(ws.formats.size() == 1 && ws.current() == &ws.formats[0]);
    check(ws.resourceType == ResourceType::GifImage && !ws.isDirty && !ws.isUntitled);
    const ImageFormat& rec = ws.formats[0];
    check(rec.colorFormat == Color256 && rec.hasImage() && !rec.isBlank);
    check(rec.width >= kGifOpenMinSide && rec.width <= kGifOpenMaxSide);
    check(rec.height >= kGifOpenMinSide && rec.height <= kGifOpenMaxSide);
    const DibLayout l = dibLayout(rec.width, rec.height, rec.colorFormat);
    check(l.valid && l.dibSize == rec.dibSize && rec.dib.size() == rec.dibSize);
    check(r.palette.screenIndex >= -1 && r.palette.screenIndex < 256);
    check(r.palette.inverseIndex >= -1 && r.palette.inverseIndex < 256);
    if (r.palette.screenIndex >= 0) check(isBlack(rec.tableColor(uint32_t(r.palette.screenIndex))));
    if (r.palette.inverseIndex >= 0) check(isWhite(rec.tableColor(uint32_t(r.palette.inverseIndex))));
    // Masked pixels are the Screen ink: black's index.
    for (int32_t y = 0; y < rec.height; ++y)
        for (int32_t x = 0; x < rec.width; ++x)
            if (rec.maskBit(x, y)) check(int32_t(rec.indexAt(x, y)) == r.palette.screenIndex);

    const int32_t colorA = r.palette.screenIndex < 0 ? 0 : r.palette.screenIndex;
    const int32_t colorB = r.palette.inverseIndex < 0 ? 255 : r.palette.inverseIndex;
    const GifSavePlan plan = planGifSave(rec, colorA);
    check(plan.writable && !plan.hasInverse);
    for (const bool interlaced : {false, true}) {
        std::vector<uint8_t> file;
        check(writeGifImage(rec, plan, colorA, colorB, interlaced, file));
        const GifReadResult back = readGifFile(file.data(), file.size(), live, palette);
        check(back.status == GifReadStatus::Read && back.notices.empty());
        // Without a free index the transparent pixels come back as Color B.
        if (plan.hasTransparent && plan.transparentIndex < 0) continue;
        check(shown(back.workspace.formats[0]) == shown(rec));
    }
    return 0;
}
