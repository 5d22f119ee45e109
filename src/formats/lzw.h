#pragma once
// The LZW compression of GIF image data: variable-width codes packed least
// significant bit first, a clear code of 2^m and an end code of 2^m + 1 for a
// minimum code size m, codes of m + 1 bits growing to at most 12, a table of
// 4096 entries. Only the code stream lives here; the sub-blocks that carry it
// in a file are the GIF file's business (formats/gif_file.h).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace easelry {

constexpr int kLzwMinCodeSizeLow = 2;   // the smallest minimum code size a GIF may declare
constexpr int kLzwMinCodeSizeHigh = 8;  // and the largest (8-bit pixels)
constexpr uint32_t kLzwTableSize = 4096;
constexpr int kLzwMaxCodeWidth = 12;

// ---------------------------------------------------------------------------
// Encoding
// ---------------------------------------------------------------------------

// Compresses `count` pixel values (each below 2^minCodeSize) into packed code
// bytes, appended to `out`:
//   - the clear code first, then for each pixel the longest string in the
//     table is extended; when the extension is not there, the string's code
//     is written and the extension becomes the next free entry;
//   - a code is written at the width in force; when the next free code is
//     above the largest code of that width, the width grows by one bit after
//     it (so the decoder, one entry behind, grows in step);
//   - when the next free code reaches 4096 the clear code is written, the
//     table empties and the width returns to m + 1; the pixel that filled
//     the table begins the next string;
//   - after the last pixel the string's code, then (after the same width
//     rule, with no entry added) the end code; a last partial byte is
//     written with its high bits 0.
// Strings are found through a hash of (string code, pixel), which gives the
// same codes as searching the entries in the order they were added: a pair
// is entered only when it is not there, so it stands in the table once.
// False (nothing appended) for a minimum code size outside 2..8, a pixel
// value that does not fit it, or when memory runs out.
bool lzwEncode(const uint8_t* pixels, size_t count, int minCodeSize, std::vector<uint8_t>& out);

// ---------------------------------------------------------------------------
// Decoding
// ---------------------------------------------------------------------------

// Where decoded pixels go. Positions count the pixels of the stream from 0.
// The decoder hands over each code's string whole; strings that the sink
// keeps nothing of are skipped without being spelt out.
class LzwSink {
public:
    // The first position at or after `pos` whose pixel is kept (anything at
    // or past the decoder's pixel count when there is none).
    virtual uint64_t nextKept(uint64_t pos) const = 0;
    // `n` pixels from position `pos` on; the sink takes the ones it keeps.
    virtual void put(uint64_t pos, const uint8_t* values, size_t n) = 0;

protected:
    ~LzwSink() = default;
};

enum class LzwStatus : uint8_t {
    Full,         // `pixelCount` pixels were produced; what follows them is not read
    EndCode,      // the end code came first; the pixels after it were not produced
    BadCodeSize,  // a minimum code size outside 2..8
    BadCode,      // a code above the next free code, or the next free code with no string before it
    OutOfData,    // the bytes ended before the end code and before the pixels were all produced
    OutOfMemory,  // the table could not be made
};

// Decodes packed code bytes of minimum code size `minCodeSize` into
// `pixelCount` pixels handed to `sink`. The clear code empties the table and
// resets the width; a code equal to the next free code stands for the
// previous string plus its own first pixel; once the table holds 4096
// entries, codes go on being read at 12 bits and no entry is added until a
// clear code comes. The memory used is fixed (the 4096-entry table);
// the time follows the bytes given and the pixels the sink keeps.
// `produced`, when given, receives the pixels produced (at most pixelCount).
LzwStatus lzwDecode(std::span<const uint8_t> codes, int minCodeSize, uint64_t pixelCount, LzwSink& sink,
                    uint64_t* produced = nullptr);

// The same into a buffer of `count` pixels, every one kept.
LzwStatus lzwDecode(std::span<const uint8_t> codes, int minCodeSize, uint8_t* pixels, size_t count,
                    uint64_t* produced = nullptr);

}  // namespace easelry
