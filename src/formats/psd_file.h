#pragma once
// Photoshop (.psd) documents: PackBits run-length coding; the writer of an
// image format as an RGB document of one layer with its merged image; the
// reader of the merged image of 8-bit RGB and indexed documents into a
// 32-bit picture; the probe the import of dropped files makes of a
// document; and the placing of a Photoshop picture into the current format.
//
// Reading trusts nothing in the file: every section length is held to the
// bytes really present (in 64 bits), the image resources and the layer
// records the probe looks at are walked inside their own sections, the
// image data a picture needs is checked against the file before anything is
// allocated, and every compressed row must decode to exactly one row from
// no more than its stored length.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/ink.h"
#include "base/notice.h"
#include "base/palette.h"
#include "formats/bmp_file.h"
#include "workspace/convert.h"
#include "workspace/image_format.h"
#include "workspace/placement.h"

namespace easelry {

struct Workspace;

// ---------------------------------------------------------------------------
// PackBits
// ---------------------------------------------------------------------------

// Appends the coding of one row to `out`. Literal bytes are collected until
// 127 are pending (written as one literal run) or until a run of at least
// three equal bytes starts (the pending literals are written first); a run
// goes on while the byte repeats, up to 128 bytes, and is written as a
// repeat. Pairs of equal bytes stay literals, and a run never takes in the
// row's last byte, which always ends in a literal run. Headers 0..126 are
// followed by n + 1 literal bytes, headers 129..255 by one byte repeated
// 257 - n times; 127 and 128 are never written. The coding of n bytes is at
// most n + ceil(n / 127) bytes. May throw std::bad_alloc.
void packBits(std::span<const uint8_t> row, std::vector<uint8_t>& out);

// Decodes one row of exactly out.size() bytes from `in`, the row's stored
// bytes: a header 0..127 copies n + 1 literal bytes, 129..255 repeats the
// next byte 257 - n times, 128 is skipped. False when a run goes past the
// stored bytes or past the row's end, or the bytes end before the row is
// complete; stored bytes left after a complete row may only be 128s.
bool unpackBits(std::span<const uint8_t> in, std::span<uint8_t> out);

// ---------------------------------------------------------------------------
// The document
// ---------------------------------------------------------------------------

constexpr size_t kPsdHeaderSize = 26;

// Colour modes of the header.
enum PsdColorMode : uint16_t {
    kPsdBitmap = 0,
    kPsdGrayscale = 1,
    kPsdIndexed = 2,
    kPsdRgb = 3,
    kPsdCmyk = 4,
    kPsdMultichannel = 7,
    kPsdDuotone = 8,
    kPsdLab = 9,
};

// Bytes of the colour table of an indexed document: 256 reds, 256 greens,
// 256 blues.
constexpr uint32_t kPsdIndexedTableSize = 768;

// The header fields, as readPsdHeader has checked them.
struct PsdHeader {
    uint16_t channels = 0;   // 1..56
    uint32_t height = 0;     // 1..30000
    uint32_t width = 0;      // 1..30000
    uint16_t depth = 0;      // bits per channel: 1, 8, 16 or 32
    uint16_t colorMode = 0;  // a PsdColorMode, not checked here
    bool operator==(const PsdHeader&) const = default;
};

enum class PsdStatus : uint8_t {
    Ok,
    NotPsd,     // no "8BPS" signature, or a version other than 1 and 2
    Truncated,  // the bytes end inside the header, a section, the row lengths or the image data
    BadHeader,  // channels, sides or depth the format does not allow
    // A colour mode other than RGB and indexed, or colour mode data of
    // another length than RGB (0) or indexed (768) documents have.
    NotRgb,
    // A large document (version 2), a depth other than 8, a channel count
    // the reader does not take (RGB 3 to 5, indexed 1), or image data
    // compressed otherwise than raw or PackBits.
    Unsupported,
    TooLarge,  // a side above the caller's limit
    // A section whose contents do not fit it (an image resource, the layer
    // information), or a compressed row that does not decode to one row.
    Damaged,
    OutOfMemory,
};

// The 26-byte header: "8BPS", version 1, channels 1..56, sides 1..30000,
// depth 1, 8, 16 or 32. `out` is filled only on Ok.
PsdStatus readPsdHeader(std::span<const uint8_t> file, PsdHeader& out);

// What the merged image's fourth channel is taken for.
enum class PsdAlpha : uint8_t {
    // The transparency: the merged colours are taken as composited over
    // white and the white is taken out again ("Use alpha for transparency").
    Transparency,
    // Nothing: every pixel is opaque with the colours as the file holds
    // them ("Ignore alpha channel").
    Ignore,
};

// What the reader found out about a document, filled in as it goes.
struct PsdInfo {
    PsdHeader header{};
    // The layer count with its sign; 0 when there is no layer information.
    int32_t layerCount = 0;
    // The merged image has a fourth channel (RGB documents of 4 or 5 channels).
    bool hasAlpha = false;
    // A fourth channel whose meaning the document does not give (a layer
    // count that is not negative): the shell asks (dialog 934) whether it is
    // the transparency, and reads again with PsdAlpha::Ignore when it is not.
    bool alphaUnknown() const { return hasAlpha && layerCount >= 0; }
};

// Reads the merged image into `out`: a 32-bit picture (blue, green, red,
// straight alpha, rows bottom-up), no colour table. RGB documents of 3
// channels are opaque; of 4 or 5 channels the fourth is the alpha, a fifth
// is ignored. Indexed documents (1 channel) take their colours from the
// 768-byte table and are opaque. The image data is raw (compression 0) or
// PackBits rows (compression 1), the channels one after another, each top
// row first. With `alpha` Transparency, every pixel whose alpha is below
// 255 has 255 - alpha taken from each colour byte (at least 0) and is then
// divided by alpha / 255 (alpha 0 leaves black); with Ignore the alpha is
// 255 and the colours are as stored. The image resources are walked
// ("8BIM" and the other signatures Photoshop writes, padded name, padded
// size) but change nothing. A side above `maxSide` (itself taken at most
// kMaxPictureSide) gives TooLarge. `out` is empty unless the answer is Ok.
PsdStatus readPsd(std::span<const uint8_t> file, Picture& out, int32_t maxSide, PsdAlpha alpha,
                  PsdInfo* info = nullptr);

// Largest side of a document the Import command takes in (the picture is
// then shrunk to fit the current format).
constexpr int32_t kPsdImportMaxSide = 8192;

// What the probe of a document finds.
struct PsdProbe {
    int32_t width = 0, height = 0;  // once the header has been read
    int32_t colorFormat = 0;        // Color256, TrueColor or WindowsXP; 0 when the status is not Ok
};

// The probe of a dropped document, on the file's bytes:
// - Damaged for a file that is not a document the reader takes (headers,
//   sections, layer records and image data all checked: a document the
//   probe passes is one readPsd reads);
// - SizeOutOfRange for a side outside kImportMinSide..kImportMaxSide;
// - NotRgb for a colour mode other than RGB and indexed, or colour mode
//   data of the wrong length for the mode;
// - Unsupported for a depth other than 8, a channel count other than 3 or
//   4 (RGB) or 1 (indexed), a large document or unknown compression, and
//   for a 3-channel RGB document of one or two layers one of which is not
//   blended "8BIM" "norm".
// Indexed documents are Color256 and 4-channel RGB ones WindowsXP. A
// 3-channel RGB document is WindowsXP when it has no image resources or no
// layer and mask information, or its layers are one of 4 channels or two of
// 3 and 4 channels; otherwise TrueColor. The checks against the workspace
// and the format list are the caller's.
ImportStatus probePsd(std::span<const uint8_t> file, PsdProbe& out);

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

// The document of one image format: an 8-bit RGB document of 4 channels,
// 75 pixels per inch both ways, with one layer "Layer 1" (red, green, blue
// and transparency channels, blend "norm", opacity 255) and the merged
// image, all PackBits-coded. The layer holds a Windows XP format's straight
// colour and alpha, any other format's colours with alpha 255 where its
// mask is clear and 0 where it is set. The layer count is -1: the merged
// image's fourth channel is its transparency, and its colours are the
// layer's composited over white (255 - alpha + colour x alpha / 255, to
// nearest), as readers of the merged image take them. False, with `out`
// empty, when the record holds no image (or not the one its key says) or
// memory runs out.
bool writePsd(const ImageFormat& image, std::vector<uint8_t>& out);

// ---------------------------------------------------------------------------
// Placing
// ---------------------------------------------------------------------------

// How a Photoshop picture goes into a format of `targetColorFormat`: scaled,
// when it does not fit, pixel by pixel; a Windows XP format keeps the
// picture's alpha (alpha 0 transparent), and in any other format a pixel of
// alpha below 128 stays transparent and any other is opaque; a 256-colour
// format gets the colours reduced.
PlaceOptions psdPlaceOptions(const Picture& picture, int32_t targetColorFormat, bool noRedraw);

// Places a picture readPsd gave into the workspace's current format, as
// placePicture does with psdPlaceOptions. Before that, for a Windows XP
// format the pixels of alpha 0 become exactly the Screen ink (colour and
// alpha 0), and for a 256-colour format the alpha is made two-level (below
// 128: 0, else 255) so that only the colours of pixels that stay opaque go
// into the reduction. `noRedraw`: the import came from dropped files. False
// with the format unchanged as placePicture says (notices 30 and 40).
bool placePsd(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices, const Picture& picture,
              bool noRedraw);

}  // namespace easelry
