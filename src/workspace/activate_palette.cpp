// The palette and inks an image format takes when it becomes current (workspace/, the model).
#include "workspace/activate_palette.h"

namespace easelry {

namespace {


// Checks a remembered entry number against a table of `n` entries and gives -1 when it does not
// fit. With n = 16, 15 stays 15, while 16 and -3 both give -1.
int32_t boundIndex(int32_t v, uint32_t n) { return (v >= 0 && uint32_t(v) < n) ? v : -1; }

// Whether an indexed pixel value stands for black: an entry of the image's
// own table that is black (entries past the table hold another image's
// colours, so they never count).
bool indexStandsForBlack(uint32_t value, uint32_t n, const PaletteColors& pal) {
    return value < n && isBlack(pal[value]);
}

// An ink of an indexed image as kept by the record. A value that does not
// fit the image falls back to `fallback` as an ordinary colour.
Ink indexedInk(uint32_t value, bool isInk, uint32_t n, uint32_t fallback,
               const PaletteColors& pal) {
    Ink ink;
    // An ink keeps its value even past the end of the table: 200 in a 16-entry image stays 200 and
    // becomes Inverse, because only a black entry inside the table makes a Screen ink.
    if (isInk && value < 256) {
        ink.kind = indexStandsForBlack(value, n, pal) ? InkKind::Screen : InkKind::Inverse;
        ink.pixelValue = value;
    } else {
        ink.kind = InkKind::Color;
        ink.pixelValue = value < n ? value : fallback;
    }
    ink.paletteIndex = int32_t(ink.pixelValue);
    return ink;
}

// The well colour of an ink of an image other than Windows XP.
void showInk(Ink& ink, bool indexed, uint32_t n, const PaletteColors& pal, const InkState& inks) {
    // Screen and Inverse inks show one of the two display colours in `inks`, not the colour of the
    // entry they write. Which of the two is decided from the pixel value again, not from `kind`.
    if (ink.kind != InkKind::Color) {
        const bool black = indexed ? indexStandsForBlack(ink.pixelValue, n, pal) : ink.pixelValue == 0;
        ink.inkColor = black ? inks.screenDisplayColor : inks.inverseDisplayColor;
    } else {
        ink.inkColor = indexed ? pal[ink.pixelValue & 0xFF] : (ink.pixelValue & 0xFFFFFF);
    }
}

// Screen and Inverse collapse into one flag here; indexedInk tells them apart again from the pixel
// value and the table. Values that were replaced by a fallback are stored as replaced.
void storeInks(ImageFormat& rec, const InkState& inks) {
    rec.colorA = inks.colorA.pixelValue;
    rec.colorB = inks.colorB.pixelValue;
    rec.colorAIsInk = inks.colorA.kind != InkKind::Color;
    rec.colorBIsInk = inks.colorB.kind != InkKind::Color;
    rec.inksStored = true;
}

// The steps build on each other: the table gives the black and white entries, these give the inks
// or their fallbacks, and showInk then needs the finished inks and palette.
void activateIndexed(ImageFormat& rec, PaletteState& palette, InkState& inks, Notices& notices) {
    const uint32_t n = rec.colorTableEntries();
    PaletteColors& pal = palette.currentPalette;
    palette.screenIndex = -1;
    palette.inverseIndex = -1;
    // Only the first `n` entries are overwritten. The tests for a negative index let the first
    // match win, so black at entries 3 and 9 gives 3.
    for (uint32_t i = 0; i < n; ++i) {
        pal[i] = rec.tableColor(i);
        if (palette.screenIndex < 0 && isBlack(pal[i])) palette.screenIndex = int32_t(i);
        if (palette.inverseIndex < 0 && isWhite(pal[i])) palette.inverseIndex = int32_t(i);
    }
    if (palette.screenIndex < 0 && (inks.alertFlags & kAlertNoTransparent) == 0)
        notices.push_back({kStringNoBlackInPalette, NoticeKind::Information, int32_t(kAlertNoTransparent)});
    if (palette.inverseIndex < 0 && (inks.alertFlags & kAlertNoInverseScreen) == 0)
        notices.push_back({kStringNoWhiteInPalette, NoticeKind::Information, int32_t(kAlertNoInverseScreen)});

    // Two zeros can stand for "nothing remembered" because entry 0 cannot be black and white at
    // once. A record for which neither was found holds -1 twice and takes the other branch.
    if (rec.screenValue == 0 && rec.inverseValue == 0) {
        // Nothing remembered yet: the masked pixels tell which black and
        // which white entry the image's Screen and Inverse pixels use.
        bool seenBlack = false, seenWhite = false;
        // A masked pixel overrides the first match in the table: with black at 0 and 7 and masked
        // pixels using 7, the Screen entry becomes 7. Without masked black or white pixels the
        // table's first matches stand.
        for (int32_t y = 0; y < rec.height && !(seenBlack && seenWhite); ++y) {
            for (int32_t x = 0; x < rec.width; ++x) {
                if (!rec.maskBit(x, y)) continue;
                const uint32_t k = rec.indexAt(x, y);
                if (isBlack(pal[k])) {
                    palette.screenIndex = int32_t(k);
                    seenBlack = true;
                } else if (isWhite(pal[k])) {
                    palette.inverseIndex = int32_t(k);
                    seenWhite = true;
                }
                if (seenBlack && seenWhite) break;
            }
        }
        // The test for -1 comes before the cast, so a missing entry never turns into a huge pixel
        // value.
        inks.colorA = indexedInk(palette.screenIndex >= 0 ? uint32_t(palette.screenIndex) : 0,
                                 false, n, 0, pal);
        inks.colorB = indexedInk(palette.inverseIndex >= 0 ? uint32_t(palette.inverseIndex) : n - 1,
                                 false, n, n - 1, pal);
    } else {
        palette.screenIndex = boundIndex(rec.screenValue, n);
        palette.inverseIndex = boundIndex(rec.inverseValue, n);
        inks.colorA = indexedInk(rec.colorA, rec.colorAIsInk, n, 0, pal);
        inks.colorB = indexedInk(rec.colorB, rec.colorBIsInk, n, n - 1, pal);
    }

    // Storing the result, -1 included, spares later activations the pixel search: black at 0 with
    // no white is kept as 0 and -1, which is no longer two zeros.
    rec.screenValue = palette.screenIndex;
    rec.inverseValue = palette.inverseIndex;
    storeInks(rec, inks);
    showInk(inks.colorA, true, n, pal, inks);
    showInk(inks.colorB, true, n, pal, inks);
}

// The top byte is dropped before the test, so an ink is Screen exactly when its 24 colour bits are
// zero and Inverse otherwise. No table entry belongs to it, hence -1.
Ink trueColorInk(uint32_t value, bool isInk) {
    Ink ink;
    ink.pixelValue = value & 0xFFFFFF;
    ink.kind = isInk ? (ink.pixelValue == 0 ? InkKind::Screen : InkKind::Inverse) : InkKind::Color;
    ink.paletteIndex = -1;
    return ink;
}

// Modes 2 and 4 take the ink from the kept grey level, the others from the colour. Mode 4 shows
// the complement in the well: level 200 is written as grey 200 but shown as grey 55.
Ink xpInk(uint32_t colour, uint32_t keptGrey, int32_t mode) {
    Ink ink;
    ink.paletteIndex = -1;
    if (mode == 2 || mode == 4) {
        const uint32_t a = keptGrey & 0xFF;
        ink.pixelValue = grey(a);
        ink.kind = a == 0 ? InkKind::Screen : InkKind::Color;
        ink.inkColor = mode == 4 ? kWhite - ink.pixelValue : ink.pixelValue;
        ink.inkAlpha = uint8_t(a);
    } else {
        ink.pixelValue = colour & 0xFFFFFF;
        ink.kind = InkKind::Color;
        ink.inkColor = ink.pixelValue;
        if (mode == 0) ink.inkAlpha = uint8_t(keptGrey & 0xFF);
    }
    return ink;
}

void activateDeep(ImageFormat& rec, PaletteState& palette, InkState& inks) {
    // The default palette is copied only into a record that has no paint palette, so a record's
    // own palette survives being activated again.
    if (!rec.hasPaintPalette) {
        rec.paintPalette = palette.defaultPalette;
        rec.hasPaintPalette = true;
    }
    palette.currentPalette = rec.paintPalette;
    // For these formats the two fields hold pixel values, not positions in a palette.
    palette.screenIndex = 0;
    palette.inverseIndex = int32_t(kWhite);
    const bool xp = rec.colorFormat == WindowsXP;

    if (!rec.inksStored) {
        rec.colorA = kBlack;
        rec.colorB = kWhite;
        rec.colorAIsInk = rec.colorBIsInk = false;
        rec.xpInkA = rec.xpInkB = grey(255);
    }
    rec.screenValue = 0;
    rec.inverseValue = int32_t(kWhite);
    rec.inksStored = true;

    if (!xp) {
        inks.colorA = trueColorInk(rec.colorA, rec.colorAIsInk);
        inks.colorB = trueColorInk(rec.colorB, rec.colorBIsInk);
        showInk(inks.colorA, false, 0, palette.currentPalette, inks);
        showInk(inks.colorB, false, 0, palette.currentPalette, inks);
        return;
    }
    // A mode outside 0 to 4 becomes 0, and the corrected mode goes to both the record and the inks
    // so that they agree.
    const int32_t mode = (rec.xpEditMode >= 0 && rec.xpEditMode <= 4) ? rec.xpEditMode : 0;
    rec.xpEditMode = mode;
    inks.xpEditMode = mode;
    // Read before xpInk builds new inks below, which would otherwise lose the alpha that modes 1
    // and 3 carry over.
    const uint8_t keepA = inks.colorA.inkAlpha, keepB = inks.colorB.inkAlpha;
    inks.colorA = xpInk(rec.colorA, rec.xpInkA, mode);
    inks.colorB = xpInk(rec.colorB, rec.xpInkB, mode);
    if (mode == 1 || mode == 3) {
        // Colour-only modes never write alpha; the inks keep theirs.
        inks.colorA.inkAlpha = keepA;
        inks.colorB.inkAlpha = keepB;
    }
}

}  // namespace

void activatePalette(ImageFormat& rec, PaletteState& palette, InkState& inks, Notices& notices) {
    if (isIndexedFormat(rec.colorFormat))
        activateIndexed(rec, palette, inks, notices);
    else
        activateDeep(rec, palette, inks);
    // Follows either branch, because both replace Color A; drawing starts with that ink.
    inks.drawingInk = inks.colorA;
    rec.paletteActive = true;
}

}  // namespace easelry
