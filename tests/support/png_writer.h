#pragma once
// A small PNG encoder for test screenshots: 8-bit RGB, no interlace, one IDAT
// chunk compressed with zlib. Portable; it needs nothing from Windows.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace easelry::gui {

// Rows top to bottom, three bytes (red, green, blue) per pixel.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    bool valid() const {
        return width > 0 && height > 0 &&
               rgb.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    }
    // 0x00RRGGBB of one pixel; 0 outside the image.
    uint32_t pixel(int x, int y) const;
    bool operator==(const RgbImage&) const = default;
};

// CRC-32 as PNG chunks use it (polynomial 0xEDB88320, initial and final
// complement). `crc` continues a running value; start with 0.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0);

// Encodes the image; false when it is not valid or compression fails.
bool encodePng(const RgbImage& image, std::vector<uint8_t>& out);

}  // namespace easelry::gui
