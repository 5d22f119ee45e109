#pragma once
// One image format of the workspace: a picture of one size and colour
// format held as a packed device-independent bitmap (40-byte header, colour
// table, XOR bits, AND mask in one block), plus the editor state that
// belongs to that picture while another format is current.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/strings.h"
#include "base/palette.h"
#include "workspace/format_order.h"

namespace easelry {

constexpr uint32_t kBitmapHeaderSize = 40;
constexpr uint32_t kMaskHeaderSize = 48;  // 1-bit header + black and white entries
// Largest side of an image the editor holds (undo packs each coordinate,
// 0..255, in 8 bits).
constexpr int32_t kMaxImageSide = 256;

// The 40-byte bitmap information header, little-endian on disk and in blocks.
struct BitmapInfoHeader {
    uint32_t size = kBitmapHeaderSize;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 1;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t clrUsed = 0;
    uint32_t clrImportant = 0;
    bool operator==(const BitmapInfoHeader&) const = default;
};

// Reads the header from the first 40 bytes of `data`; false when fewer are held.
bool readBitmapInfoHeader(const uint8_t* data, size_t size, BitmapInfoHeader& out);
// Writes the header into the 40 bytes at `out`.
void writeBitmapInfoHeader(const BitmapInfoHeader& h, uint8_t* out);

// Bits per pixel of a colour-format code: 2 -> 1, 16 -> 4, 256 -> 8,
// 2048 -> 32, any other code -> 24.
int32_t bitCountOf(int32_t colorFormat);

// Colour-format code of a header from bit count x planes: 1 -> Monochrome,
// 4 -> Color16, 8 -> Color256, 32 -> WindowsXP, anything else -> TrueColor.
int32_t colorFormatOf(const BitmapInfoHeader& h);

// Colour-table entries that follow the header: the colours-used count when
// it is not zero (never more than the depth can address: 2, 16 or 256, and
// 256 for deeper pictures); otherwise 2, 16 or 256 for 1, 4 and 8 bits and 0
// for 32 bits. For any other bit count with no colours-used count the
// header's bit count is rewritten to 24 and the answer is 0.
uint32_t paletteEntries(BitmapInfoHeader& h);

// Indexed formats are those of 256 colours or fewer.
constexpr bool isIndexedFormat(int32_t colorFormat) { return colorFormat <= Color256; }

// Colour-table entries of the packed image of a format: 2, 16, 256 or 0.
uint32_t colorTableEntriesOf(int32_t colorFormat);

// Sizes of the packed image of a format. All zero (valid false) when a side
// is outside 1..kMaxImageSide.
struct DibLayout {
    bool valid = false;
    uint32_t bitCount = 0;
    uint32_t tableEntries = 0;
    uint32_t xorStride = 0;  // bytes per colour row
    uint32_t xorSize = 0;
    uint32_t andStride = 0;  // bytes per mask row
    uint32_t andSize = 0;
    uint32_t dibSize = 0;    // 40 + 4 x tableEntries + xorSize + andSize
    bool operator==(const DibLayout&) const = default;
};
DibLayout dibLayout(int32_t width, int32_t height, int32_t colorFormat);

// Name of a colour format (strings 1255-1259); "" for an unknown code.
std::string formatDescription(int32_t colorFormat, const StringLookup& lookup);
// "%dx%d, %d color" (2049) for indexed formats, "%dx%d, True Color" (2050),
// "%dx%d, Windows XP" (2051).
std::string shortDescription(int32_t width, int32_t height, int32_t colorFormat,
                             const StringLookup& lookup);
// "%d bit, %d colors" (2123), "24 bit, True Color" (2124), "32 bit, Windows XP" (2125).
std::string depthDescription(int32_t colorFormat, const StringLookup& lookup);
// Fills the "%d" fields of a program text in order with `values` ("%%" gives
// "%"); any other "%" sequence is copied unchanged, so a text from a language
// pack can never make the filler read what it was not given.
std::string fillNumbers(const std::string& text, const std::vector<int32_t>& values);
// Fills the first "%s" with `s` (other "%" sequences copied unchanged).
std::string fillString(const std::string& text, const std::string& s);

struct ImageFormat {
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotSpotX = 0;
    int32_t hotSpotY = 0;
    int32_t colorFormat = 0;
    bool pendingUpdates = false;  // changed since the last icon or cursor save
    bool isBlank = false;         // made empty and never painted
    bool hasAlpha = false;        // 32-bit image
    bool storedAsPng = false;     // came from a PNG-compressed icon image: saved PNG-compressed again

    // The packed image: header, colour table, XOR bits, AND mask. Empty
    // while no image is built (xorSize 0).
    std::vector<uint8_t> dib;
    // 32-bit images: the display copy, one 0xAARRGGBB word per pixel in the
    // XOR bits' order (bottom-up rows), each colour channel multiplied by
    // alpha / 255.
    std::vector<uint32_t> premultipliedBits;
    uint32_t xorSize = 0;    // 0: no image built (a record reserved for rebuilding)
    uint32_t andSize = 0;
    uint32_t andStride = 0;
    uint32_t dibSize = 0;

    // The shell's display bitmaps of this record (colour and mask). The core
    // never looks inside; it drops the slot when the image is released and
    // sets displayStale whenever the pixels the bitmaps were made from are
    // rebuilt, so the shell knows to make them again.
    std::shared_ptr<void> display;
    bool displayStale = false;

    // True Color and Windows XP formats: 256 paint colours.
    bool hasPaintPalette = false;
    PaletteColors paintPalette{};

    // Undo ring of this format (editor/undo.h owns the meaning of these
    // fields; they live in the record so that each format keeps its own
    // history, and a unit being recorded always belongs to one ring).
    std::vector<uint8_t> undoRing;
    uint32_t undoStart = 0;  // byte offsets into undoRing
    uint32_t undoEnd = 0;
    uint32_t undoPos = 0;    // the entry the next change is written to
    int32_t undoState = 0;   // 1: nothing to undo (set when the ring is made)
    // Whether Undo and Redo are enabled and the name codes they show; the
    // current format's values are the live ones the Edit menu and the
    // toolbar read.
    bool undoAvailable = false;
    bool redoAvailable = false;
    int32_t undoAction = 0;
    int32_t redoAction = 0;
    // The unit being recorded: open between beginUndoUnit and endUndoUnit,
    // its name code and the changes written since it began.
    bool undoUnitOpen = false;
    int32_t undoUnitCode = 0;
    uint32_t undoUnitCount = 0;
    bool pencilUnitOpen = false;  // a pencil unit kept open across strokes
    // Colour tables that units changed, before and after, by the id their
    // ring entry names (an entry kept until the ring overwrites it).
    struct UndoTable {
        uint16_t id = 0;
        std::vector<ColorValue> before, after;
        int32_t screenBefore = 0, inverseBefore = 0, screenAfter = 0, inverseAfter = 0;
    };
    std::vector<UndoTable> undoTables;
    uint16_t nextUndoTableId = 0;
    bool undoTableRestored = false;  // the last undo or redo put a colour table back

    // Inks kept while another format is current.
    uint32_t colorA = 0;  // palette index (indexed) or colour value
    uint32_t colorB = 0;
    bool colorAIsInk = false;  // Screen or Inverse
    bool colorBIsInk = false;
    bool inksStored = false;   // colorA/colorB hold inks given to this record
    int32_t screenValue = 0;   // black's pixel value in this image
    int32_t inverseValue = 0;  // white's pixel value in this image
    int32_t xpEditMode = 0;
    uint32_t xpInkA = 0;       // grey a x 0x010101 of the inks' alpha
    uint32_t xpInkB = 0;
    int32_t paletteSortOrder = 0;
    // The live palette and inks are this record's (its palette was activated
    // and it has not been switched away from since).
    bool paletteActive = false;

    // 1-bit header of the mask followed by black and white entries.
    std::array<uint8_t, kMaskHeaderSize> maskHeader{};

    bool hasImage() const { return xorSize != 0 && !dib.empty(); }
    int32_t bitCount() const { return bitCountOf(colorFormat); }
    uint32_t colorTableEntries() const { return colorTableEntriesOf(colorFormat); }
    static constexpr size_t headerOffset() { return 0; }
    static constexpr size_t colorTableOffset() { return kBitmapHeaderSize; }
    size_t xorOffset() const { return kBitmapHeaderSize + 4 * size_t(colorTableEntries()); }
    size_t andOffset() const { return xorOffset() + xorSize; }
    uint32_t xorStride() const { return height > 0 ? xorSize / uint32_t(height) : 0; }

    // Views into the packed image; null while no image is built.
    uint8_t* header() { return hasImage() ? dib.data() : nullptr; }
    const uint8_t* header() const { return hasImage() ? dib.data() : nullptr; }
    uint8_t* colorTable() { return hasImage() ? dib.data() + colorTableOffset() : nullptr; }
    const uint8_t* colorTable() const { return hasImage() ? dib.data() + colorTableOffset() : nullptr; }
    uint8_t* xorBits() { return hasImage() ? dib.data() + xorOffset() : nullptr; }
    const uint8_t* xorBits() const { return hasImage() ? dib.data() + xorOffset() : nullptr; }
    uint8_t* andBits() { return hasImage() ? dib.data() + andOffset() : nullptr; }
    const uint8_t* andBits() const { return hasImage() ? dib.data() + andOffset() : nullptr; }

    // Colour-table entry i as a colour value (0 outside the table).
    ColorValue tableColor(uint32_t i) const;
    void setTableColor(uint32_t i, ColorValue c);
    // Mask bit of pixel (x, y), y = 0 the top row; false outside the image.
    bool maskBit(int32_t x, int32_t y) const;
    // Colour index of pixel (x, y) of an indexed image; 0 outside the image.
    uint32_t indexAt(int32_t x, int32_t y) const;
};

// Allocates `v` with `n` zero bytes; false (v left empty) when memory runs out.
bool allocateZeroed(std::vector<uint8_t>& v, size_t n);

// Recomputes the AND mask of a 32-bit image from its alpha: alpha 0 gives
// mask bit 1, any other alpha mask bit 0.
void maskFromAlpha(ImageFormat& rec);
// Rebuilds premultipliedBits of a 32-bit image from its XOR bits (each colour
// channel x alpha / 255, truncated); clears it for other images. False when
// memory runs out.
bool updatePremultiplied(ImageFormat& rec);
// Releases everything the record's image owns (packed image, display copy,
// display bitmaps, paint palette, undo ring); the record keeps its key and
// xorSize becomes 0, so that the next makeFormat for the key rebuilds it.
void releaseImage(ImageFormat& rec);

// A fresh, empty undo history for the record: nothing to undo or redo, no
// unit open, and no ring held: the ring of (3 x width x height + 2) entries
// of 6 bytes (indexed) or 12 bytes, zero-filled, is made by ensureUndoRing
// when the image is first edited. Always true (kept for the hook's form).
bool resetUndoRing(ImageFormat& rec);

// For an 8-bit image whose colour table holds the 20 standard system colours
// at 0..9 and 246..255: moves entries 10..245 to 20..255, puts the 20 fixed
// colours at 0..19 and rewrites every pixel index to match. Returns whether
// the image was rearranged.
bool relayoutSystemPaletteImage(ImageFormat& rec);

}  // namespace easelry
