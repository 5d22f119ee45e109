// Fuzzes the bitmap reader and the import probe: whatever the reader takes
// is a sound picture of the size and depth its headers give, with the
// colour table they count, from no more pixel data than the file holds;
// whatever it refuses leaves nothing behind; the header reader alone agrees
// with it, and the probe passes exactly the files the import can read.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/bmp_file.h"

using namespace easelry;

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// Large enough for every path of the reader, small enough to stay quick.
constexpr int32_t kFuzzMaxSide = 1024;

bool isColorIn(const std::vector<ColorValue>& palette, ColorValue c) {
    for (ColorValue p : palette)
        if (p == c) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> file(data, size);
    Picture picture;
    std::vector<ColorValue> palette;
    BmpHeader header;
    const BmpStatus status = readBitmap(file, picture, palette, kFuzzMaxSide, &header);

    BmpHeader alone;
    const BmpStatus headerStatus = readBmpHeader(file, alone);
    BitmapProbe probe;
    const ImportStatus probed = probeBitmap(file, probe);
    if (headerStatus != BmpStatus::Ok) {
        check(status == headerStatus);
        check(probed == (headerStatus == BmpStatus::Unsupported ? ImportStatus::Unsupported : ImportStatus::Damaged));
        check(picture.bits.empty() && palette.empty());
        return 0;
    }
    check(alone == header);
    check(header.width >= 1 && header.height >= 1);
    check(header.pixelOffset <= size);
    check(header.tableEntries <= (header.bitCount <= 8 ? (1u << header.bitCount) : 0u));

    // The probe: the depths and sides an image format can have, and a file the reader takes.
    const bool depthTaken =
        header.bitCount == 4 || header.bitCount == 8 || header.bitCount == 24 || header.bitCount == 32;
    const bool sidesTaken = header.width >= kImportMinSide && header.width <= kImportMaxSide &&
                            header.height >= kImportMinSide && header.height <= kImportMaxSide;
    check(probe.width == header.width && probe.height == header.height && probe.bitCount == header.bitCount);
    if (!depthTaken) {
        check(probed == ImportStatus::Unsupported);
    } else if (!sidesTaken) {
        check(probed == ImportStatus::SizeOutOfRange);
    } else {
        // Sides this small are inside the reader's limit: its answer is the probe's.
        check((probed == ImportStatus::Ok) == (status == BmpStatus::Ok));
        check(probed == ImportStatus::Ok || probed == ImportStatus::Damaged);
        check((probe.colorFormat != 0) == (probed == ImportStatus::Ok));
    }

    if (status != BmpStatus::Ok) {
        check(picture.bits.empty() && picture.width == 0 && picture.height == 0 && palette.empty());
        if (status == BmpStatus::TooLarge) check(header.width > kFuzzMaxSide || header.height > kFuzzMaxSide);
        return 0;
    }

    check(picture.isValid() && picture.table.empty());
    check(picture.width == header.width && picture.height == header.height);
    check(picture.bitCount == (header.bitCount == 32 ? 32 : 24));
    check(palette.size() == header.tableEntries);

    // Memory followed the file: an uncompressed picture's rows are all in it.
    const uint64_t pixelBytes = size - header.pixelOffset;
    const uint64_t rows = uint64_t(header.height);
    if (header.compression != kBmpRle8 && header.compression != kBmpRle4) {
        const uint64_t stride = (uint64_t(header.width) * header.bitCount + 31) / 32 * 4;
        check(stride * rows <= pixelBytes);
    } else {
        check(uint64_t(header.width) * rows <= (uint64_t(1) << 20) + pixelBytes * 4096);
    }

    // Indexed files: every pixel is one of the table's colours, or black past
    // it (looked at in pictures small enough to stay quick).
    if (header.bitCount <= 8 && uint64_t(header.width) * rows <= 65536) {
        for (int32_t y = 0; y < picture.height; ++y)
            for (int32_t x = 0; x < picture.width; ++x) {
                const ColorValue c = picture.colorAt(x, y);
                check(c == kBlack || isColorIn(palette, c));
                check(picture.alphaAt(x, y) == 255);
            }
    }
    if (header.bitCount > 8) check(palette.empty());
    return 0;
}
