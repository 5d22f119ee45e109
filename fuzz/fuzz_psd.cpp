// Fuzzes the Photoshop reader, the import probe and PackBits: whatever the
// reader takes is a sound 32-bit picture of the size its header gives, read
// from no more image data than the file holds, and reading it with its
// alpha ignored changes nothing but that alpha's effect; whatever it
// refuses leaves nothing behind; the header reader alone agrees with it;
// the probe passes only documents the import can read. The same bytes,
// taken as one PackBits row, decode only when they make exactly the row,
// and every decoded row codes and decodes back to itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/psd_file.h"

using namespace easelry;

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// Large enough for every path of the reader, small enough to stay quick.
constexpr int32_t kFuzzMaxSide = 1024;

// A row codes within n + ceil(n / 127) bytes and decodes back to itself.
void checkRoundTrip(std::span<const uint8_t> row) {
    std::vector<uint8_t> coded;
    packBits(row, coded);
    check(coded.size() <= row.size() + (row.size() + 126) / 127);
    std::vector<uint8_t> back(row.size());
    check(unpackBits(coded, back));
    check(std::equal(back.begin(), back.end(), row.begin()));
}

void fuzzPackBits(std::span<const uint8_t> data) {
    if (data.size() < 2) return;
    const size_t width = size_t(data[0]) << 8 | data[1];
    std::vector<uint8_t> row(width);
    if (unpackBits(data.subspan(2), row)) checkRoundTrip(row);
    checkRoundTrip(data.subspan(2, std::min<size_t>(data.size() - 2, 1024)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> file(data, size);
    fuzzPackBits(file);

    Picture picture;
    PsdInfo info;
    const PsdStatus status = readPsd(file, picture, kFuzzMaxSide, PsdAlpha::Transparency, &info);
    PsdProbe probe;
    const ImportStatus probed = probePsd(file, probe);

    PsdHeader header;
    const PsdStatus headerStatus = readPsdHeader(file, header);
    if (headerStatus != PsdStatus::Ok) {
        check(status == headerStatus);
        check(probed == (headerStatus == PsdStatus::Unsupported ? ImportStatus::Unsupported : ImportStatus::Damaged));
        check(probe.width == 0 && probe.colorFormat == 0);
        check(picture.bits.empty());
        return 0;
    }
    check(info.header == header);
    check(probe.width == int32_t(header.width) && probe.height == int32_t(header.height));
    check((probe.colorFormat != 0) == (probed == ImportStatus::Ok));
    if (probed == ImportStatus::Ok) {
        // Sides this small are inside the reader's limit: it reads what the probe passes.
        check(status == PsdStatus::Ok);
        check(probe.colorFormat == Color256 || probe.colorFormat == TrueColor || probe.colorFormat == WindowsXP);
        check(header.width >= uint32_t(kImportMinSide) && header.width <= uint32_t(kImportMaxSide));
        check(header.height >= uint32_t(kImportMinSide) && header.height <= uint32_t(kImportMaxSide));
        check(header.depth == 8);
        check(probe.colorFormat == (header.colorMode == kPsdIndexed ? Color256 : probe.colorFormat));
    }

    if (status != PsdStatus::Ok) {
        check(picture.bits.empty() && picture.width == 0 && picture.height == 0);
        if (status == PsdStatus::TooLarge) check(header.width > kFuzzMaxSide || header.height > kFuzzMaxSide);
        return 0;
    }

    check(picture.isValid() && picture.bitCount == 32 && picture.table.empty());
    check(uint32_t(picture.width) == header.width && uint32_t(picture.height) == header.height);
    check(header.depth == 8);
    check(header.colorMode == kPsdRgb || header.colorMode == kPsdIndexed);
    check(info.hasAlpha == (header.colorMode == kPsdRgb && header.channels >= 4));

    // Memory followed the file: every pixel of every channel taken came from
    // at least 1/64 of a byte of it.
    const uint64_t taken = header.colorMode == kPsdIndexed ? 1 : std::min<uint64_t>(header.channels, 4);
    check(taken * header.width * header.height <= uint64_t(size) * 64);

    // With the alpha ignored: opaque, and the same where nothing was taken out.
    Picture ignored;
    check(readPsd(file, ignored, kFuzzMaxSide, PsdAlpha::Ignore) == PsdStatus::Ok);
    check(ignored.width == picture.width && ignored.height == picture.height && ignored.bitCount == 32);
    for (size_t i = 0; i < picture.bits.size(); i += 4) {
        check(ignored.bits[i + 3] == 255);
        if (picture.bits[i + 3] == 255)
            for (size_t k = 0; k < 3; ++k) check(ignored.bits[i + k] == picture.bits[i + k]);
        if (!info.hasAlpha) check(picture.bits[i + 3] == 255);
        if (picture.bits[i + 3] == 0)
            for (size_t k = 0; k < 3; ++k) check(picture.bits[i + k] == 0);
    }

    // Rows of the picture code and decode back to themselves (a few of them).
    std::vector<uint8_t> row(size_t(picture.width));
    for (int32_t y = 0; y < picture.height && y < 4; ++y) {
        const uint8_t* src = picture.bits.data() + size_t(y) * picture.stride();
        for (size_t k = 0; k < 4; ++k) {
            for (size_t x = 0; x < row.size(); ++x) row[x] = src[4 * x + k];
            checkRoundTrip(row);
        }
    }
    return 0;
}
