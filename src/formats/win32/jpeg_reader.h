#pragma once
// JPEG pictures through the platform's imaging component: baseline and
// progressive files, grey and CMYK ones converted to RGB (formats/win32).
#include <cstdint>
#include <span>

#include "workspace/convert.h"

namespace easelry {

enum class JpegStatus : uint8_t {
    Ok,
    Damaged,      // the decoder refused the file or failed inside it
    TooLarge,     // a side beyond the largest picture the editor takes in
    OutOfMemory,
    NoDecoder,    // the platform has no imaging component
};

// Decodes a JPEG file held in memory into a 32-bit picture (alpha 255),
// rows from the bottom as the other pictures hold them. Nothing is left in
// `out` on failure.
JpegStatus readJpeg(std::span<const uint8_t> file, Picture& out, int32_t maxSide);

}  // namespace easelry
