#pragma once
// Small test images written as ASCII art: one string per row, top row first,
// one character per pixel, read through a legend that maps characters to
// pixel states (value and mask bit). Builds stand-alone ImageFormat records
// of any colour format and compares whole images against art.
//
//   ImageFormat img = artImage(Color16, {"0.1", "~f0"});
//   ... paint ...
//   EXPECT_TRUE(imageIs(img, {"0.1", "~ff"}));
//
// Default legends (defaultLegend):
//   every format  '.' the Screen ink (mask 1 with black's value; alpha 0 on
//                 Windows XP images)
//   indexed       '0'..'9', 'a'..'z' palette indices 0..35 (as far as the
//                 table reaches), mask 0; '~' the Inverse ink (mask 1 with
//                 white's index)
//   True Color    '~' Inverse (mask 1, 0xFFFFFF); opaque colours
//                 'k' black, 'w' white, 'r' red, 'g' green, 'b' blue,
//                 'c' cyan, 'm' magenta, 'y' yellow
//   Windows XP    the same colours with alpha 0xFF; 'R', 'G', 'B', 'K', 'W'
//                 those colours with alpha 0x80
// Windows XP masks always follow alpha, so the mask given in a legend is not
// used for them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "editor/pixel_access.h"
#include "base/ink.h"
#include "workspace/image_format.h"

namespace easelry::testing_px {

class Legend {
public:
    Legend& set(char c, uint32_t value, bool mask = false);
    // The state a character stands for; null when the legend lacks it.
    const PixelState* find(char c) const;
    // The first character standing for the state; '?' when there is none.
    char charFor(PixelState state) const;

private:
    std::vector<std::pair<char, PixelState>> entries_;
};

Legend defaultLegend(int32_t colorFormat);

// The 256-colour table of art images: black at 0, white at 255, every other
// entry a distinct colour that is neither.
ColorValue art256Color(uint32_t index);

// A blank image of the format (all Screen ink, the format's standard table)
// with a fresh undo ring; width and height 1..256.
ImageFormat blankImage(int32_t width, int32_t height, int32_t colorFormat);

// An image drawn from art (all rows of one length). A character missing from
// the legend is a test failure and leaves the pixel blank.
ImageFormat artImage(int32_t colorFormat, const std::vector<std::string>& rows, const Legend& legend);
inline ImageFormat artImage(int32_t colorFormat, const std::vector<std::string>& rows) {
    return artImage(colorFormat, rows, defaultLegend(colorFormat));
}

// The image as art; pixels the legend cannot name show as '?'.
std::vector<std::string> drawImage(const ImageFormat& image, const Legend& legend);

// Whether every pixel of the image is the state its character stands for
// (and the size matches); on failure both pictures and the first differing
// pixels are reported.
::testing::AssertionResult imageIs(const ImageFormat& image, const std::vector<std::string>& rows,
                                   const Legend& legend);
inline ::testing::AssertionResult imageIs(const ImageFormat& image, const std::vector<std::string>& rows) {
    return imageIs(image, rows, defaultLegend(image.colorFormat));
}

// A pseudo-random state a pixel of the format can hold (masks included, and
// for Windows XP images some fully transparent pixels); advances `seed`.
PixelState variedState(int32_t colorFormat, uint32_t& seed);
// Fills the whole image with varied pixels, unrecorded.
void scramble(ImageFormat& image, uint32_t seed);

// A target that records into the image's ring, in the given edit mode.
inline PixelTarget targetFor(ImageFormat& image, int32_t xpEditMode = 0) {
    PixelTarget t;
    t.image = &image;
    t.xpEditMode = xpEditMode;
    return t;
}

struct LoggedWrite {
    int32_t x = 0, y = 0;
    PixelState before, after;
};

// Paints through setImagePixel (recording, in an edit mode) and keeps a log
// of every write with the pixel's state before and after.
struct Painter {
    ImageFormat& image;
    int32_t xpEditMode = 0;
    std::vector<LoggedWrite> log;

    explicit Painter(ImageFormat& img, int32_t mode = 0) : image(img), xpEditMode(mode) {}
    void paint(int32_t x, int32_t y, uint32_t value, bool mask);
    // `count` varied writes at varied places (no unit of their own).
    void varied(int count, uint32_t& seed);
    // The same inside a unit named `code`.
    void unit(int32_t code, int count, uint32_t& seed);
};

// The packed image of `image` with the old states of log[first, last) put
// back, newest first: what undoing those writes must leave.
std::vector<uint8_t> undoneImage(ImageFormat image, const std::vector<LoggedWrite>& log, size_t first,
                                 size_t last);

// Inks for strokes: a colour (with its alpha for Windows XP images), and
// the Screen or Inverse ink with its pixel value.
inline Ink colorInk(uint32_t value, uint8_t alpha = 255) {
    Ink ink;
    ink.pixelValue = value;
    ink.inkAlpha = alpha;
    return ink;
}

inline Ink maskInk(InkKind kind, uint32_t value) {
    Ink ink;
    ink.kind = kind;
    ink.pixelValue = value;
    ink.inkAlpha = 0;
    return ink;
}

}  // namespace easelry::testing_px
