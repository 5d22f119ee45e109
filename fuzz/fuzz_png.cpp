// Fuzzes the PNG decoder: whatever it decodes is a sound picture of the size
// its header gives, which the writer writes to a file that decodes to the
// same pixels; whatever it refuses leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/png_file.h"

using namespace easelry;

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// Large enough for every path of the decoder, small enough to stay quick.
constexpr int32_t kFuzzMaxSide = 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> file(data, size);
    Picture picture;
    PngHeader header;
    const PngStatus status = decodePng(file, picture, kFuzzMaxSide, &header);

    // The header reader alone agrees with the decoder.
    PngHeader alone;
    const PngStatus headerStatus = readPngHeader(file, alone);
    if (headerStatus != PngStatus::Ok) {
        check(status == headerStatus);
        return 0;
    }
    check(alone == header);
    check(pngBitsPerPixel(header) >= 1 && pngBitsPerPixel(header) <= 64);
    if (status != PngStatus::Ok) {
        check(picture.bits.empty() && picture.width == 0 && picture.height == 0);
        if (status == PngStatus::TooLarge) check(header.width > uint32_t(kFuzzMaxSide) || header.height > uint32_t(kFuzzMaxSide));
        return 0;
    }

    check(picture.isValid() && picture.table.empty());
    check(uint32_t(picture.width) == header.width && uint32_t(picture.height) == header.height);
    const bool alpha = picture.bitCount == 32;
    check(alpha || picture.bitCount == 24);
    if (header.colorType == 4 || header.colorType == 6) check(alpha);

    // Written as RGBA and read again: the same pixels, opaque where the
    // picture has no alpha.
    Picture rgba;
    check(makePicture(rgba, picture.width, picture.height, 32));
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x) {
            const ColorValue c = picture.colorAt(x, y);
            uint8_t* px = rgba.bits.data() + size_t(picture.height - 1 - y) * rgba.stride() + 4 * size_t(x);
            px[0] = uint8_t(c >> 16);
            px[1] = uint8_t(c >> 8);
            px[2] = uint8_t(c);
            px[3] = picture.alphaAt(x, y);
        }
    if (alpha) check(rgba.bits == picture.bits);
    std::vector<uint8_t> written;
    check(encodePng(rgba, written));
    Picture back;
    PngHeader backHeader;
    check(decodePng(written, back, kFuzzMaxSide, &backHeader) == PngStatus::Ok);
    check(backHeader == (PngHeader{header.width, header.height, 8, 6, 0}));
    check(back.bitCount == 32 && back.bits == rgba.bits);
    return 0;
}
