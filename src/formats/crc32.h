#pragma once
// CRC-32 of the PNG chunks and of zlib (polynomial 0xEDB88320, reflected,
// starting from all ones and inverted at the end), computed with a table.
#include <cstdint>
#include <span>

namespace easelry {

// The CRC of `bytes`, continuing from `crc` (the CRC of what came before, 0
// for nothing): crc32(b, crc32(a)) == crc32(a followed by b).
uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);

}  // namespace easelry
