// Writing screenshots of the GUI tests as PNG files.
#include "png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>

namespace easelry::gui {

namespace {

// Turns an RgbImage into an uncropped 8-bit RGB PNG in memory. encodePng lays the rows out with
// their filter bytes, compresses them with zlib and wraps the result in chunks through putChunk,
// which adds length and checksum. The checksum uses this table, built once on the first crc32
// call.
std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        // Handles one bit per round, lowest first. For n = 128 seven shifts bring the bit down to
        // 1 and the eighth round yields 0xEDB88320.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// PNG stores numbers with the highest byte first: 300 becomes 00 00 01 2C.
void putBe32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    putBe32(out, static_cast<uint32_t>(size));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    // The checksum covers type and data but not the length, hence the start at typeAt and the 4
    // extra bytes.
    putBe32(out, crc32(out.data() + typeAt, size + 4));
}

}  // namespace

uint32_t RgbImage::pixel(int x, int y) const {
    // Outside the image the answer is 0, the same as a black pixel.
    if (!valid() || x < 0 || y < 0 || x >= width || y >= height) return 0;
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return (uint32_t{rgb[at]} << 16) | (uint32_t{rgb[at + 1]} << 8) | rgb[at + 2];
}

// Passing an earlier result as crc continues that checksum over more data, because the inversion
// here undoes the one at the return.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc) {
    static const std::array<uint32_t, 256> table = makeCrcTable();
    uint32_t c = ~crc;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}

bool encodePng(const RgbImage& image, std::vector<uint8_t>& out) {
    out.clear();
    if (!image.valid()) return false;
    // Each row gets a leading filter byte (0, none).
    const uint64_t rowBytes = static_cast<uint64_t>(image.width) * 3;
    // An image of 2 by 2 pixels has rows of 6 bytes and needs (6 + 1) * 2 = 14.
    const uint64_t rawBytes = (rowBytes + 1) * static_cast<uint64_t>(image.height);
    // Staying below half the range of uLong leaves compressBound room to add its margin without
    // overflow.
    if (rawBytes > std::numeric_limits<uLong>::max() / 2) return false;
    std::vector<uint8_t> raw(static_cast<size_t>(rawBytes));
    for (int y = 0; y < image.height; ++y) {
        uint8_t* row = raw.data() + static_cast<size_t>(y) * (rowBytes + 1);
        row[0] = 0;
        const uint8_t* src = image.rgb.data() + static_cast<size_t>(y) * rowBytes;
        std::copy(src, src + rowBytes, row + 1);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    // packedSize goes in as the capacity and comes back as the bytes used, so the IDAT chunk takes
    // it and not packed.size().
    if (compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())) != Z_OK)
        return false;

    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.insert(out.end(), signature, signature + 8);
    std::vector<uint8_t> header;
    putBe32(header, static_cast<uint32_t>(image.width));
    putBe32(header, static_cast<uint32_t>(image.height));
    header.push_back(8);  // bits per sample
    header.push_back(2);  // colour type: RGB
    header.push_back(0);  // deflate
    header.push_back(0);  // adaptive filtering
    header.push_back(0);  // no interlace
    putChunk(out, "IHDR", header.data(), header.size());
    putChunk(out, "IDAT", packed.data(), packedSize);
    putChunk(out, "IEND", nullptr, 0);
    return true;
}

}  // namespace easelry::gui
