#pragma once
// Changing the palette and the inks of the current image: one entry at a
// time (a colour dropped on the palette grid, Apply in the colour editor),
// the two paint colours, whole palettes from palette files, and the pixel
// rewrites that keep the image's Screen and Inverse pixels on its black and
// white entries.
//
// Every pixel these operations change is written through setImagePixel, and
// a change of an indexed image's colour table is recorded with them, one
// undo unit ("Edit") per operation: Undo gives back the table and the
// indices together, the picture as it was.
//
// Messages come back as notices. A notice whose arg is not 0 is an alert of
// the alert dialog: arg is the alertFlags bit that its check box "Do not
// show this message again." sets. A notice whose arg is 0 is a plain
// message box.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/notice.h"
#include "base/ink.h"
#include "base/palette.h"
#include "workspace/palette_file.h"
#include "workspace/image_format.h"

namespace easelry {

// "This is the last black entry in the color palette.  An icon requires at
// least one entry of this value.\n\nPlease select another entry to edit."
constexpr int kStringLastBlackEntry = 1416;
// The same for the last white entry.
constexpr int kStringLastWhiteEntry = 1417;
// "NOTE: The color about to be edited is currently used by %d pixels. ..."
// (alert; %d is EntryEditCheck::useCount).
constexpr int kStringColorInUse = 1418;
// "The file \"%s\" is not a palette file Easelry can read. ..." (%s: the
// name of the file the user chose, which the shell knows).
constexpr int kStringNotAPaletteFile = 1419;
// "The file \"%s\" could not be saved. ..." for a failed Save Palette.
constexpr int kStringPaletteSaveFailed = 48;

// What the shell has to refresh after an operation.
struct PaletteUpdate {
    bool changed = false;        // the operation did something; false: refused
    bool imageChanged = false;   // colour table or pixels: repaint canvas, preview and
                                 // format window; the workspace has pending changes
    bool inksChanged = false;    // Color A or Color B (and drawingInk): repaint the wells
    bool displayOrderReset = false;  // palette window: display order back to the identity,
                                     // displayColors = currentPalette
};

// --- Entries -----------------------------------------------------------

// Who gives an entry its new colour.
enum class EntryEditSource : uint8_t {
    Drop,         // a colour dropped on the palette grid: the inks stay as they are
    ColorEditor,  // Apply in the colour editor: inks picked from the entry follow it
};

// setPaletteEntry: entry `index` becomes `colour` (bits 24-31 are dropped).
// Indexed images: the colour table follows at once, and entries at or past
// the table's size are refused. When the entry was black's (white's) and
// no longer is, another black (white) entry of the table takes its place
// and the Screen (Inverse) pixels and inks move to it; with none left a
// drop activates the palette again, which alerts that black (white) is
// missing and keeps screenIndex (inverseIndex) on the entry. Otherwise a
// black (white) colour given while there is no black (white) entry makes
// the entry screenIndex (inverseIndex) and moves the Screen (Inverse)
// pixels to it. From the colour editor, every ink of kind Color picked from
// the entry takes the new colour (True Color and Windows XP inks also their
// pixel value).
PaletteUpdate setPaletteEntry(ImageFormat& rec, PaletteState& palette, InkState& inks, int32_t index,
                              ColorValue colour, EntryEditSource source, Notices& notices);

// canEditEntry's answer.
struct EntryEditCheck {
    bool allowed = true;
    int32_t useCount = 0;  // pixels (mask 0) drawn with the entry; the %d of notice 1418
};

// The guard the colour editor runs before it edits entry `index` of an
// indexed image (always allowed for others): the last black or last white
// entry of the table is refused (notice 1416 / 1417); an entry in use is
// allowed with the alert 1418 unless kAlertEditUsedColor is set.
EntryEditCheck canEditEntry(const ImageFormat& rec, const PaletteState& palette, const InkState& inks,
                            int32_t index, Notices& notices);

// --- Inks --------------------------------------------------------------

enum class InkWhich : uint8_t { A, B };

enum class InkChoiceKind : uint8_t {
    Entry,    // value = palette index
    Screen,
    Inverse,
    Alpha,    // Windows XP alpha modes: value = alpha level 0..255
    Color,    // True Color and Windows XP: value = colour (a Color Blend cell, the colour selector)
};

struct InkChoice {
    InkChoiceKind kind = InkChoiceKind::Entry;
    uint32_t value = 0;
    // Color on a Windows XP image: the alpha to take (the colour selector
    // takes the pixel's); -1 follows the edit mode as for a palette entry.
    int32_t alpha = -1;
};

// setInk: makes the choice Color A or Color B of `rec` (the current image)
// and, for Color A, the drawing ink. Returns false with the ink unchanged
// when the choice does not fit the image:
//   - an entry at or past the table's size, or any entry in the Windows XP
//     alpha modes; an alpha level outside those modes; a colour on an
//     indexed image; Screen or Inverse on a Windows XP image;
//   - Screen (Inverse) on an indexed image while screenIndex (inverseIndex)
//     is -1: notice 1412 (1413) as a plain message.
// Screen and Inverse on indexed images write the image's black and white
// entries (screenIndex, inverseIndex), on True Color images 0 and 0xFFFFFF.
// Windows XP alpha: the level in the alpha modes, `opacity` in mode 0 (or
// the choice's own alpha), unchanged in modes 1 and 3. In mode 4 the well
// (inkColor) shows 0xFFFFFF minus the grey.
// After a change of Color B the shell redraws a floating selection, and
// after any change it recomputes a gradient and re-renders the text window.
bool setInk(const ImageFormat& rec, const PaletteState& palette, InkState& inks, InkWhich which,
            const InkChoice& choice, Notices& notices);

// After Undo or Redo put a colour table back (rec.undoTableRestored): the
// current palette, black and white follow the image's table again, the inks
// keeping their entries.
void followRestoredTable(ImageFormat& rec, PaletteState& palette, InkState& inks, Notices& notices);

// Opacity slider position 0..100 (per cent, clamped) -> opacity 0..255.
int32_t opacityFromSlider(int32_t percent);

// --- Pixels ------------------------------------------------------------

// countColorUse: pixels of an 8-bit image with colour index `index` and
// mask 0 (Screen and Inverse pixels do not count); 0 for other images.
int32_t countColorUse(const ImageFormat& rec, int32_t index);

// nearestPaletteIndex: the colour-table entry of `rec` nearest to `colour`
// by |dred| + |dgreen| + |dblue|, the lowest index on ties; 0 for an image
// without a colour table.
uint32_t nearestPaletteIndex(const ImageFormat& rec, ColorValue colour);

// repointScreenPixels: every masked pixel whose value is not inverseIndex
// becomes screenIndex with mask 1. repointInversePixels: every masked pixel
// whose value is not screenIndex becomes inverseIndex with mask 1. Nothing
// is written while the index they move pixels to is -1, nor on Windows XP
// images (whose masks follow alpha). Each call is one undo unit. Returns
// the number of pixels changed.
int32_t repointScreenPixels(ImageFormat& rec, const PaletteState& palette, InkState& inks);
int32_t repointInversePixels(ImageFormat& rec, const PaletteState& palette, InkState& inks);

// applyPaletteToImage: a 256-colour image takes defaultPalette as its colour
// table. Its palette is activated afresh (black and white found anew, the
// inks reset to them), Screen pixels move to the new black entry and
// Inverse pixels to the new white one (an opaque 0 or 255 when the palette
// has no such entry), and each opaque pixel moves to the first entry
// holding its old colour, or the nearest. False (nothing done) for other
// images.
bool applyPaletteToImage(ImageFormat& rec, PaletteState& palette, InkState& inks, Notices& notices);

// --- Palette files -----------------------------------------------------

// Whether Open Palette may run for the current image (nullptr: no image):
// not for Monochrome and 16-colour images, whose 2- or 16-entry tables
// cannot take a 256-colour palette. The shell asks before its dialog.
bool canOpenPalette(const ImageFormat* current);

// readPaletteFile for Open Palette, given the bytes of the file the user
// chose (the shell reads it with readPaletteFileBytes, or its own file
// access under the same 20000-byte limit; a file it cannot open ends the
// command silently). The file's colours (and RIFF flags) replace
// defaultPalette, are re-laid out when they hold the system layout, and
// become currentPalette; the palette window's display order resets.
// A 256-colour current image takes the palette (applyPaletteToImage); True
// Color and Windows XP images keep it as their paint palette when another
// format becomes current. Refused with nothing changed: `current` a
// Monochrome or 16-colour image (no notice); a file that is neither RIFF
// nor JASC-PAL, or of 20000 bytes or more (notice 1419, exclamation).
PaletteUpdate readPaletteFile(const uint8_t* data, size_t size, ImageFormat* current,
                              PaletteState& palette, InkState& inks, Notices& notices);

// What Save Palette writes.
struct PaletteSaveData {
    PaletteFileKind kind = PaletteFileKind::JascPal;
    std::vector<uint8_t> bytes;
};

// writePaletteFile without its dialog and file system part: `existingHead`
// holds the first bytes (up to 24 are looked at) of the chosen file when it
// exists, else null. A file that starts with a RIFF palette header gets a
// 1048-byte RIFF palette of currentPalette with its version field kept;
// anything else a JASC-PAL file. The RIFF flags of an entry are written
// back from the last palette read while the entry still holds the colour
// read with them (0 otherwise).
// The shell writes `bytes` to a temporary file in the target's folder and
// then replaces the target with it; when any step fails the target is left
// as it was and notice kStringPaletteSaveFailed (exclamation, %s = the
// file's name) is shown.
PaletteSaveData writePaletteFile(const PaletteState& palette, const uint8_t* existingHead,
                                 size_t headSize);

}  // namespace easelry
