#pragma once
// The user's ordered list of preferred image formats ("New Format Order").
#include <array>
#include <cstdint>

namespace easelry {

enum ColorFormat : int32_t {
    Monochrome = 2,
    Color16 = 16,
    Color256 = 256,
    TrueColor = 1024,
    WindowsXP = 2048,
};

struct FormatOrderEntry {
    int32_t width = 0;
    int32_t height = 0;
    int32_t colorFormat = 0;  // 0 marks an empty entry; used entries come first
    bool operator==(const FormatOrderEntry&) const = default;
};

constexpr int kFormatOrderEntries = 20;
constexpr int kFormatOrderBytes = kFormatOrderEntries * 12;  // 240
using FormatOrder = std::array<FormatOrderEntry, kFormatOrderEntries>;

// 48, 32 and 16 pixels in 256 colours, then 16 colours, then True Color.
constexpr FormatOrder defaultFormatOrder() {
    FormatOrder order{};
    const int32_t sizes[3] = {48, 32, 16};
    const int32_t codes[3] = {Color256, Color16, TrueColor};
    int k = 0;
    for (int32_t code : codes)
        for (int32_t size : sizes) order[k++] = {size, size, code};
    return order;
}

}  // namespace easelry
