#pragma once
// A self-organising colour network (Kohonen map) of 256 neurons that learns
// the colours of a picture and then serves as its 256-colour table.
//
// All arithmetic is on integers in fixed point, so the same pixels give the
// same network on every compiler and platform.
#include <array>
#include <cstddef>
#include <cstdint>

#include "base/palette.h"

namespace easelry {

class NeuQuant {
public:
    static constexpr int kNetSize = 256;

    // Pictures of fewer pixels than this are not learned.
    static constexpr size_t kMinPixels = 251;

    // Trains the network on `pixelCount` packed pixels of three bytes each
    // (blue, green, red), sampling every pixel once, and prepares the index
    // search. False (network left untrained) when the picture holds fewer
    // than kMinPixels pixels or `bgr` is null.
    bool learn(const uint8_t* bgr, size_t pixelCount);

    // The step, in bytes, by which learning walks the picture: three times
    // the first of four primes that does not divide the byte count (or the
    // fourth prime when the first three all do).
    static size_t samplingStep(size_t pixelCount);

    bool trained() const { return trained_; }

    // Colour of entry i (0..255) in network order; black before learning.
    ColorValue color(int i) const;
    // The whole table in network order.
    PaletteColors table() const;

    // Entry nearest to the colour by the sum of absolute channel differences,
    // searched outward from the entries of closest green; 0 before learning.
    int indexOf(uint8_t blue, uint8_t green, uint8_t red) const;

private:
    void reset();
    int contest(int32_t b, int32_t g, int32_t r);
    void moveOne(int32_t alpha, int i, int32_t b, int32_t g, int32_t r);
    void moveNeighbours(int rad, int i, int32_t b, int32_t g, int32_t r);
    void setRadiusPowers(int rad, int32_t alpha);
    void buildIndex();

    // The neurons' colours, one array a channel so that the contest over all
    // of them runs several neurons a step. A channel stays within 0 to
    // 255 << 4 (each move is towards a sample), so 16 bits hold it, and the
    // distances of the contest too.
    alignas(16) std::array<int16_t, kNetSize> netB_{}, netG_{}, netR_{};
    std::array<int32_t, kNetSize> freq_{};
    std::array<int32_t, kNetSize> bias_{};
    std::array<int32_t, 32> radPower_{};

    // After learning: colours rounded to 8 bits, kept sorted by green with
    // each one's network index, and where each green value starts.
    struct Entry {
        int32_t b = 0, g = 0, r = 0;
        int index = 0;
    };
    std::array<Entry, kNetSize> sorted_{};
    std::array<int, 256> greenStart_{};
    std::array<ColorValue, kNetSize> colors_{};
    bool trained_ = false;
};

}  // namespace easelry
