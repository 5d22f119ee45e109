// Fuzzes the icon and cursor file reader: whatever it opens must be a sound
// workspace that writes to a file which opens again as the same images.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/icon_io.h"
#include "workspace/palette_file.h"

using namespace easelry;

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

PaletteColors tableOf(const ImageFormat& rec) {
    PaletteColors p{};
    for (uint32_t i = 0; i < 256; ++i) p[i] = rec.tableColor(i);
    return p;
}

// An 8-bit image whose table is in the system layout is re-laid out each
// time it is read, so it need not come back byte for byte.
bool movesOnRead(const ImageFormat& rec) {
    return rec.colorFormat == Color256 && isSystemPaletteLayout(tableOf(rec));
}

void checkSound(const IconReadResult& r, size_t size) {
    check(!r.workspace.formats.empty());
    uint64_t bytes = 0, pngBytes = 0;
    for (const ImageFormat& rec : r.workspace.formats) {
        check(rec.hasImage() && !rec.isBlank);
        check(rec.width >= 1 && rec.width <= 256 && rec.height >= 1 && rec.height <= 256);
        check(rec.dib.size() == rec.dibSize);
        const DibLayout l = dibLayout(rec.width, rec.height, rec.colorFormat);
        check(l.valid && l.dibSize == rec.dibSize && l.xorSize == rec.xorSize && l.andSize == rec.andSize);
        check(rec.hotSpotX >= 0 && rec.hotSpotX < rec.width && rec.hotSpotY >= 0 && rec.hotSpotY < rec.height);
        if (r.workspace.resourceType == ResourceType::Icon) check(rec.hotSpotX == 0 && rec.hotSpotY == 0);
        if (rec.storedAsPng) {
            check(rec.colorFormat == WindowsXP);
            pngBytes += rec.dibSize;
        } else {
            bytes += rec.xorSize;
        }
    }
    // Every bitmap's colour bits come from the file's own bytes; the PNG
    // images unpack to no more than their limit.
    check(bytes <= size);
    check(pngBytes <= kLargestPngImagesRead);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Workspace live;
    PaletteState palette;
    palette.defaultPaletteLoaded = true;  // never read "default.pal" from disk here
    const IconReadResult r = readIconFile(data, size, live, palette);
    if (r.status != IconReadStatus::Read) {
        check(r.workspace.formats.empty());
        if (r.status == IconReadStatus::NotIconFile)
            check(r.notices == Notices{{kStringNotIconFile, NoticeKind::Error, 0}});
        if (r.status == IconReadStatus::NothingUsable) check(r.entriesLeftOut > 0);
        return 0;
    }
    checkSound(r, size);
    check((r.entriesLeftOut > 0) == !r.notices.empty());

    const ResourceType type = r.workspace.resourceType;
    const std::vector<int> written = iconFileRecords(r.workspace, type);
    const std::vector<uint8_t> file = writeIconFile(r.workspace, type);
    check(written.empty() == file.empty());
    if (file.empty()) {
        // Only a cursor without any 32 x 32 image has nothing to write.
        check(type == ResourceType::Cursor && !r.workspace.has32x32);
        return 0;
    }

    const IconReadResult back = readIconFile(file.data(), file.size(), live, palette);
    check(back.status == IconReadStatus::Read && back.entriesLeftOut == 0 && back.notices.empty());
    check(back.workspace.resourceType == type);
    check(back.workspace.formats.size() == written.size());
    bool stable = true;
    for (int k : written) {
        const ImageFormat& want = r.workspace.formats[size_t(k)];
        const int at = findFormat(back.workspace, want.width, want.height, want.colorFormat);
        check(at >= 0);
        const ImageFormat& got = back.workspace.formats[size_t(at)];
        if (type == ResourceType::Cursor) check(got.hotSpotX == want.hotSpotX && got.hotSpotY == want.hotSpotY);
        if (movesOnRead(want)) {
            stable = false;
            continue;
        }
        check(got.dib == want.dib);
        check(got.storedAsPng == (want.storedAsPng || (want.colorFormat == WindowsXP && (want.width == 256 || want.height == 256))));
    }
    if (stable) check(writeIconFile(back.workspace, type) == file);
    return 0;
}
