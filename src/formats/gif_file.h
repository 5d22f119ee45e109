#pragma once
// GIF files: one picture of up to 256 colours, opened as a workspace of its
// own and written from the current image format, plain or interlaced.
//
// Two levels. The codec works on bytes alone: decodeGif takes a file apart
// into its screen, colour table and the pixels of its first image, and
// encodeGif puts one together. Above it, the workspace level:
//
// Opening, as the shell does it (compare formats/icon_io.h):
//   1. read the file's bytes;
//   2. GifReadResult r = readGifFile(bytes, size, liveWorkspace, livePalette);
//   3. show r.notices in order (39 is asked with OK and Cancel, and the answer
//      does not matter); when r.status is not Read the live workspace and
//      palette were never touched: start a new icon;
//   4. adopt r.workspace and r.palette as an icon file's are adopted, then
//      refreshFormatList.
// Saving the current format as GIF:
//   1. with more than one format, ask 34 (OK/Cancel);
//   2. GifSavePlan plan = planGifSave(record, colorA's index); ask each of
//      plan.questions (OK/Cancel) in order; Cancel fails the save;
//   3. writeGifImage(record, plan, colorA's index, colorB's index,
//      interlaced, bytes) and write the bytes to the temporary file;
//   4. after the file has replaced the target, markGifSaved.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/notice.h"
#include "base/palette.h"
#include "workspace/image_format.h"
#include "workspace/workspace.h"

namespace easelry {

// Messages of GIF reading and writing.
constexpr int kStringGifOnlyCurrentFormat = 34;  // only the current image format is saved (OK/Cancel)
constexpr int kStringGifNeedsColorImage = 35;    // a monochrome image cannot be saved as GIF
constexpr int kStringGifInverseAsColorA = 36;    // Inverse pixels are written as Color A (OK/Cancel)
constexpr int kStringGifNoFreeIndex = 37;        // transparent pixels are written as Color B (OK/Cancel)
constexpr int kStringGifReadError = 38;          // "Error detected reading GIF file.  File cannot be read."
constexpr int kStringGifIncompatible = 39;       // the file is not one the editor reads (OK/Cancel)

// The sides of a GIF screen the editor opens.
constexpr int32_t kGifOpenMinSide = 8;
constexpr int32_t kGifOpenMaxSide = 64;
// The largest screen side decodeGif takes at all.
constexpr int32_t kGifDecodeMaxSide = 4096;

// ---------------------------------------------------------------------------
// The codec
// ---------------------------------------------------------------------------

// A picture to write: a screen of its size holding one image at (0, 0).
struct GifEncodeSource {
    int32_t width = 0;  // 1..65535
    int32_t height = 0;
    // The global colour table: 2, 4, 8, ... or 256 colours; every pixel is
    // below its size.
    std::vector<ColorValue> colors;
    uint8_t background = 0;         // the screen's background colour index
    int32_t transparentIndex = -1;  // 0..255: written in a graphic control extension
    bool interlaced = false;
    std::vector<uint8_t> pixels;  // width x height indices, top row first
};

// The bytes of a GIF file (numbers little-endian):
//   "GIF87a";
//   the screen: width, height, a packed byte of global table present, colour
//   resolution and table size both the table's bits less one (0xB3 for 16
//   colours, 0xF7 for 256), the background index, aspect ratio 0;
//   the global colour table, red, green, blue;
//   with a transparent index the graphic control extension 0x21 0xF9 4,
//   flags 1, delay 0, the index, 0;
//   the image descriptor 0x2C, left 0, top 0, width, height, and 0x40 when
//   interlaced plus the table's bits less one;
//   the LZW minimum code size (the table's bits, at least 2), the code
//   stream in sub-blocks of 255 bytes (but when exactly 314 bytes remain,
//   one of 254 first, then one of 60), a 0 terminator;
//   the trailer 0x3B.
// Rows go top to bottom, or in the interlaced order: every 8th row from 0,
// every 8th from 4, every 4th from 2, every 2nd from 1. False (`out` empty)
// when the source is not one this describes or memory runs out.
bool encodeGif(const GifEncodeSource& source, std::vector<uint8_t>& out);

// Appends `n` bytes as sub-blocks (see encodeGif) and the 0 terminator.
void appendGifSubBlocks(const uint8_t* data, size_t n, std::vector<uint8_t>& out);

// The row of an image of `height` rows that comes `sequence`-th in the file.
int32_t gifRowAt(int32_t sequence, int32_t height, bool interlaced);
// And the place in the file of row `row`: the inverse of gifRowAt.
int32_t gifSequenceOfRow(int32_t row, int32_t height, bool interlaced);

enum class GifDecodeStatus : uint8_t {
    Ok,
    NotGif,         // the bytes do not begin with "GIF"
    Truncated,      // they end inside the header, the screen, the colour table or a block
    SizeRefused,    // a screen side outside the range asked for
    NoGlobalTable,  // the screen has no global colour table
    LocalTable,     // the first image brings a colour table of its own
    NoImage,        // the trailer comes before any image
    BadCodeSize,    // an LZW minimum code size outside 2..8
    BadCode,        // a code the table does not have yet
    ShortImage,     // the code stream ends before the image is complete and without an end code
    OutOfMemory,
};

// The first image of a file on its screen.
struct GifDecoded {
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    std::vector<ColorValue> globalColors;  // 2^(n+1) entries, as the screen declares
    uint8_t background = 0;
    // From the graphic control extension before the image, when its
    // transparent-colour flag is set; -1 otherwise.
    int32_t transparentIndex = -1;
    int32_t imageLeft = 0, imageTop = 0, imageWidth = 0, imageHeight = 0;
    bool interlaced = false;
    int minCodeSize = 0;
    // screenWidth x screenHeight indices, top row first: the image placed at
    // its left and top and clipped to the screen. Pixels it does not cover
    // (and pixels after an early end code) hold the transparent index when
    // there is one, else the background index.
    std::vector<uint8_t> pixels;
};

// Reads the first image of a GIF file held in memory. Extension blocks are
// skipped by their sub-block lengths (the graphic control extension before
// the image gives the transparent index); a stray 0 byte between blocks is
// passed over, and a block of any other kind is skipped up to the next 0
// byte. Images after the first are not looked at. Screens whose sides lie
// outside minSide..maxSide (maxSide at most kGifDecodeMaxSide) are refused
// before anything is allocated; memory then follows the screen and the bytes
// of the file, never the image size a descriptor claims, and pixels no
// part of the screen shows are not spelt out.
GifDecodeStatus decodeGif(std::span<const uint8_t> file, int32_t minSide, int32_t maxSide, GifDecoded& out);

// ---------------------------------------------------------------------------
// Opening a GIF file as a workspace
// ---------------------------------------------------------------------------

enum class GifReadStatus : uint8_t {
    Read,
    Damaged,       // not a GIF, cut short or its image data broken: notice 38
    Incompatible,  // a screen side outside 8..64, no global colour table, a local table: 39, then 38
    OutOfMemory,   // 30, then 38
};

struct GifReadResult {
    GifReadStatus status = GifReadStatus::Damaged;
    GifDecodeStatus decodeStatus = GifDecodeStatus::NotGif;  // what the codec said
    // On Read: a new GifImage workspace (file type Gif) holding one Color256
    // format of the screen's size, current, with pendingUpdates set; not
    // dirty, not untitled. Display capabilities, the new-format order and
    // the hooks are those of the workspace read beside.
    Workspace workspace;
    // The palette state with screenIndex and inverseIndex of the image.
    PaletteState palette;
    Notices notices;
};

// Reads a GIF file held in memory into a new workspace; the live workspace
// and palette are only read. The colour table is the file's global table,
// the rest of its 256 entries black; the last black entry is the Screen
// ink's and the last white one the Inverse ink's. When there is no black
// (or no white), the first entry no opaque pixel uses is made black (then
// the next such entry white). Every pixel of the transparent index becomes
// the Screen ink, every other pixel is opaque; the pixels of the screen that
// the image does not cover are transparent when the file has a transparent
// index, else of the background colour. A table in the system palette's
// layout is then re-laid out with the pixels.
GifReadResult readGifFile(const uint8_t* data, size_t size, const Workspace& live,
                          const PaletteState& livePalette);

// ---------------------------------------------------------------------------
// Saving the current image format as a GIF file
// ---------------------------------------------------------------------------

struct GifSavePlan {
    bool writable = false;        // a built Color16 or Color256 image
    bool hasInverse = false;      // masked pixels whose colour is white
    bool hasTransparent = false;  // other masked pixels
    // The index transparent pixels are written with, under a graphic control
    // extension: the lowest index no opaque pixel uses (Color A's counting
    // as used when there are Inverse pixels, which are written as Color A).
    // -1 when there are no transparent pixels or no free index: they are then
    // written as Color B, and no extension is written.
    int32_t transparentIndex = -1;
    // The OK/Cancel questions to ask before writing, in order: 36 when there
    // are Inverse pixels, 37 when there are transparent pixels and no free
    // index. Cancel at any of them fails the save.
    Notices questions;
};

// Plans the save of `rec`; `colorAIndex` is Color A's pixel value.
GifSavePlan planGifSave(const ImageFormat& rec, int32_t colorAIndex);

// The bytes of the GIF file of `rec` (Color16 or Color256, anything else
// gives false with `out` empty): the image's colour table, Inverse pixels
// as Color A's index, transparent pixels as the plan's index (with a
// graphic control extension) or, without one, as Color B's index; the
// background index is the low byte of Color B's. An ink index outside the
// image's table is written as 0. False also when memory runs out.
bool writeGifImage(const ImageFormat& rec, const GifSavePlan& plan, int32_t colorAIndex, int32_t colorBIndex,
                   bool interlaced, std::vector<uint8_t>& out);

// After the written file has replaced the target. With exactly one format
// the workspace becomes a GifImage workspace and clean (isDirty clear, the
// record without pendingUpdates). With more, only the current format was
// exported and nothing changes: the workspace stays as dirty as it was.
void markGifSaved(Workspace& ws);

}  // namespace easelry
