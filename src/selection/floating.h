#pragma once
// The floating pixels of a selection: what the selection frame lifts out of
// the image, what a paste brings in, and what the clipboard's private format
// carries (selection/, above the editor).
#include <cstdint>
#include <vector>

namespace easelry {

// One floating pixel. In memory the position is a full image position (it
// may lie outside the image: such a pixel is neither shown nor written), so
// that selections of images up to 256 pixels wide and high keep every pixel.
struct FloatingPixel {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t value = 0;  // as getImagePixel gives it: an index, a colour, or a colour with alpha
    bool mask = false;   // Screen or Inverse
    bool operator==(const FloatingPixel&) const = default;
};

// A floating block: width x height pixels, row by row from the top-left,
// left to right; `pixels[i]` stands at column i % width, row i / width of
// the block, wherever the block's positions put it.
struct FloatingBlock {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<FloatingPixel> pixels;
    bool empty() const { return pixels.empty(); }
};

}  // namespace easelry
