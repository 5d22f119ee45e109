// Changing palette entries, the inks and whole palettes, with the pixels that follow under undo (palette/, above
// the editor).
#include "palette/palette_ops.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "editor/pixel_access.h"
#include "editor/undo.h"
#include "workspace/activate_palette.h"

namespace easelry {

namespace {


bool isAlphaMode(int32_t mode) { return mode == kXpViewBlendedEditAlpha || mode == kXpViewAlphaEditAlpha; }

// Sum of the three channel differences, 0..765; the top byte is ignored.
int32_t colourDistance(ColorValue a, ColorValue b) {
    int32_t d = 0;
    for (int shift = 0; shift < 24; shift += 8)
        d += std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF));
    return d;
}

// Entries of the image's own colour table (0 for True Color and Windows XP).
uint32_t tableSize(const ImageFormat& rec) { return rec.hasImage() ? rec.colorTableEntries() : 0; }

// The first table entry other than `skip` that holds `colour`; -1 when none.
int32_t otherEntryWith(const ImageFormat& rec, ColorValue colour, int32_t skip) {
    // An empty table skips the loop and gives -1, so callers need no check of their own.
    const uint32_t n = tableSize(rec);
    for (uint32_t i = 0; i < n; ++i)
        if (int32_t(i) != skip && rec.tableColor(i) == colour) return int32_t(i);
    return -1;
}

// Moves every masked pixel that does not hold `keep` to `target` with mask
// 1, inside whatever undo unit is open. Returns the pixels changed (with
// `countOnly`, the pixels that would change; nothing is written).
int32_t repointMasked(ImageFormat& rec, const InkState& inks, int32_t target, int32_t keep,
                      bool countOnly = false) {
    // A target of -1 means the palette has no such entry, and then nothing moves.
    if (target < 0 || !rec.hasImage() || rec.colorFormat == WindowsXP) return 0;
    PixelTarget t = pixelTargetFor(rec, inks);
    int32_t changed = 0;
    for (int32_t y = 0; y < rec.height; ++y) {
        for (int32_t x = 0; x < rec.width; ++x) {
            PixelState p;
            if (!readPixel(rec, x, y, p) || !p.mask) continue;
            // `keep` is the entry of the opposite ink, so moving Screen pixels leaves Inverse ones
            // alone and the other way round. With -1 there is no such entry and every masked pixel
            // is a candidate.
            if (keep >= 0 && p.value == uint32_t(keep)) continue;
            // Pixels already on the target are not counted, which lets the counting pass tell
            // whether there is work at all.
            if (p.value == uint32_t(target)) continue;
            // With countOnly the condition ends before setImagePixel is called.
            if (countOnly || setImagePixel(t, x, y, uint32_t(target), true)) ++changed;
        }
    }
    return changed;
}

// The same as one undo unit of its own; a unit is opened only when there
// is something to move, so an open pencil unit is not cut short for nothing.
int32_t repointAsUnit(ImageFormat& rec, const InkState& inks, int32_t target, int32_t keep) {
    // A dry run with the same arguments, so the decision to open a unit rests on the same tests as
    // the move itself.
    if (repointMasked(rec, inks, target, keep, true) == 0) return 0;
    beginUndoUnit(rec, kUndoEdit);
    const int32_t n = repointMasked(rec, inks, target, keep);
    endUndoUnit(rec, kUndoEdit);
    if (n > 0) rec.pendingUpdates = true;
    return n;
}

// Screen (Inverse) inks that wrote `from` write `to` instead.
void moveInks(InkState& inks, InkKind kind, int32_t from, int32_t to) {
    for (Ink* ink : {&inks.colorA, &inks.colorB}) {
        // The kind must match too: a Color ink picked from the same entry keeps its index and
        // takes on the new colour.
        if (ink->kind == kind && ink->pixelValue == uint32_t(from)) ink->pixelValue = uint32_t(to);
    }
}

// Keeps the live inks of an indexed image in its record, so that an
// activation takes back the inks as they stand now.
void storeIndexedInks(ImageFormat& rec, const InkState& inks) {
    rec.colorA = inks.colorA.pixelValue;
    rec.colorB = inks.colorB.pixelValue;
    // True for both Screen and Inverse; the record's flag does not tell them apart.
    rec.colorAIsInk = inks.colorA.kind != InkKind::Color;
    rec.colorBIsInk = inks.colorB.kind != InkKind::Color;
    rec.inksStored = true;
}

// The flags byte to write back with entry i.
uint8_t flagsFor(const PaletteState& palette, size_t i) {
    // An entry's flags hold only while it still has the colour it was loaded with; once recoloured
    // it is written with 0. The top byte takes no part in the comparison.
    return (palette.currentPalette[i] & 0xFFFFFF) == (palette.defaultPalette[i] & 0xFFFFFF)
               ? palette.defaultFlags[i]
               : uint8_t(0);
}

bool isRiffPaletteHeader(const uint8_t* head, size_t size, uint16_t& version) {
    // The size is checked before any byte of the header is read.
    if (head == nullptr || size < kRiffHeaderSize) return false;
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "PAL ", 4) != 0 ||
        std::memcmp(head + 12, "data", 4) != 0)
        return false;
    // The count is little-endian and read as signed: bytes 0, 1 give 256, while 0x8000 and above
    // turn negative and are refused by the next line.
    const int16_t count = int16_t(uint16_t(head[22] | (head[23] << 8)));
    if (count <= 2) return false;
    version = uint16_t(head[20] | (head[21] << 8));
    return true;
}

}  // namespace

// --- Entries -----------------------------------------------------------

PaletteUpdate setPaletteEntry(ImageFormat& rec, PaletteState& palette, InkState& inks, int32_t index,
                              ColorValue colour, EntryEditSource source, Notices& notices) {
    // Works in three stages: the live palette, then for indexed images the table with its Screen
    // and Inverse pixels, and last the inks when the colour editor is the source. An early return
    // hands back an update with nothing changed.
    PaletteUpdate up;
    colour &= 0xFFFFFF;
    if (index < 0 || index > 255) return up;
    const bool indexed = isIndexedFormat(rec.colorFormat);
    // Checked before anything is written, so an entry past a 16-colour table does not alter the
    // live palette either.
    if (indexed && uint32_t(index) >= tableSize(rec)) return up;

    // defaultPalette is left alone; flagsFor compares against it when the palette is saved. For an
    // image without a table, this and the inks are all that changes.
    palette.currentPalette[size_t(index)] = colour;
    up.changed = true;

    // The old table and both old indices must be copied before the first write, as
    // recordTableChange needs them at the end.
    if (indexed) {
        // The table and the pixels that move with it are one undo unit.
        const std::vector<ColorValue> before = colorTableOf(rec);
        const int32_t screenBefore = rec.screenValue, inverseBefore = rec.inverseValue;
        beginUndoUnit(rec, kUndoEdit);
        rec.setTableColor(uint32_t(index), colour);
        rec.displayStale = true;
        rec.pendingUpdates = true;
        up.imageChanged = true;

        // Setting the entry to black again is no loss, so nothing has to move.
        const bool lostBlack = index == palette.screenIndex && !isBlack(colour);
        const bool lostWhite = index == palette.inverseIndex && !isWhite(colour);
        if (lostBlack || lostWhite) {
            // Screen and Inverse pixels must keep a true black and white
            // behind them, or the icon shows them as coloured: when the
            // table still holds another such entry they move there.
            if (lostBlack) {
                // If entry 0 was Screen and is painted red while entry 5 is also black, Screen
                // moves to 5: masked pixels go there and opaque pixels of entry 0 stay and turn
                // red. When no other black exists, the index stays where it is.
                const int32_t j = otherEntryWith(rec, kBlack, index);
                if (j >= 0) {
                    palette.screenIndex = j;
                    // The record's value and the palette's index must change together, or the
                    // image and the live state would name different Screen entries.
                    rec.screenValue = j;
                    repointMasked(rec, inks, j, palette.inverseIndex);
                    moveInks(inks, InkKind::Screen, index, j);
                    up.inksChanged = true;
                }
            }
            if (lostWhite) {
                const int32_t j = otherEntryWith(rec, kWhite, index);
                if (j >= 0) {
                    palette.inverseIndex = j;
                    rec.inverseValue = j;
                    // Uses the Screen index as it stands now, possibly just moved above, so that
                    // those pixels are not taken for Inverse.
                    repointMasked(rec, inks, j, palette.screenIndex);
                    moveInks(inks, InkKind::Inverse, index, j);
                    up.inksChanged = true;
                }
            }
            if (source == EntryEditSource::Drop) {
                // Stored after moveInks, so that the activation sees the new pixel values and not
                // the entry that lost its colour.
                storeIndexedInks(rec, inks);
                activatePalette(rec, palette, inks, notices);
                up.inksChanged = true;
            }
        } else {
            // The palette had no black until now. This entry becomes Screen and takes in the
            // masked pixels that are not Inverse.
            if (palette.screenIndex < 0 && isBlack(colour)) {
                palette.screenIndex = index;
                rec.screenValue = index;
                repointMasked(rec, inks, index, palette.inverseIndex);
            }
            if (palette.inverseIndex < 0 && isWhite(colour)) {
                palette.inverseIndex = index;
                rec.inverseValue = index;
                repointMasked(rec, inks, index, palette.screenIndex);
            }
        }
        // Has to run inside the open unit and after the index changes, so that one undo brings
        // back table, indices and pixels together.
        recordTableChange(rec, before, screenBefore, inverseBefore);
        endUndoUnit(rec, kUndoEdit);
    }

    if (source == EntryEditSource::ColorEditor) {
        for (Ink* ink : {&inks.colorA, &inks.colorB}) {
            // Screen and Inverse inks are skipped, as are colours picked from elsewhere.
            if (ink->kind != InkKind::Color || ink->paletteIndex != index) continue;
            ink->inkColor = colour;
            // Without a table the pixel value is the colour itself. In an indexed image it is the
            // entry number, which a recolouring does not change.
            if (!indexed) ink->pixelValue = colour;
            up.inksChanged = true;
        }
        // drawingInk is a copy of Color A and would go on painting with the old colour.
        inks.drawingInk = inks.colorA;
    }
    return up;
}

EntryEditCheck canEditEntry(const ImageFormat& rec, const PaletteState& palette, const InkState& inks,
                            int32_t index, Notices& notices) {
    EntryEditCheck check;
    // Without a colour table no pixel depends on the entry, so there is nothing to refuse or warn
    // about.
    if (!isIndexedFormat(rec.colorFormat)) return check;
    if (index < 0 || uint32_t(index) >= tableSize(rec)) {
        check.allowed = false;
        return check;
    }
    const ColorValue own = rec.tableColor(uint32_t(index));
    // The Screen entry may be changed only while another entry has the same colour, because
    // setPaletteEntry needs somewhere to move its pixels. With black at 0 and 5, entry 0 can be
    // edited; with black at 0 alone it cannot.
    if (index == palette.screenIndex && otherEntryWith(rec, own, index) < 0) {
        notices.push_back({kStringLastBlackEntry, NoticeKind::Information, 0});
        check.allowed = false;
        return check;
    }
    if (index == palette.inverseIndex && otherEntryWith(rec, own, index) < 0) {
        notices.push_back({kStringLastWhiteEntry, NoticeKind::Information, 0});
        check.allowed = false;
        return check;
    }
    check.useCount = countColorUse(rec, index);
    // The alert does not refuse the edit. A set bit in alertFlags silences it, and the notice
    // carries that same bit.
    if (check.useCount > 0 && (inks.alertFlags & kAlertEditUsedColor) == 0)
        notices.push_back({kStringColorInUse, NoticeKind::Information, int32_t(kAlertEditUsedColor)});
    return check;
}

// --- Inks --------------------------------------------------------------

void followRestoredTable(ImageFormat& rec, PaletteState& palette, InkState& inks, Notices& notices) {
    if (!isIndexedFormat(rec.colorFormat) || !rec.hasImage()) return;
    // The live inks go into the record first; otherwise the activation would bring back older
    // ones.
    storeIndexedInks(rec, inks);
    activatePalette(rec, palette, inks, notices);
}

int32_t opacityFromSlider(int32_t percent) {
    const int32_t p = std::clamp(percent, int32_t(0), int32_t(100));
    // The division truncates: 50 gives 127, and 100 gives exactly 255.
    return p * 255 / 100;
}

bool setInk(const ImageFormat& rec, const PaletteState& palette, InkState& inks, InkWhich which,
            const InkChoice& choice, Notices& notices) {
    Ink& target = which == InkWhich::A ? inks.colorA : inks.colorB;
    const int32_t format = rec.colorFormat;
    const bool indexed = isIndexedFormat(format);
    const bool xp = format == WindowsXP;
    const int32_t mode = inks.xpEditMode;
    // Works on a copy, so each refusal below leaves the ink untouched. Fields that a case does not
    // set, such as inkAlpha, carry over from the old ink.
    Ink ink = target;
    // Only the Entry case sets this again, so an index of 0 or more means the ink came from the
    // palette.
    ink.paletteIndex = -1;

    // Alpha level a in the Windows XP alpha modes.
    auto alphaInk = [&](uint32_t a) {
        a &= 0xFF;
        // Level 0 is fully transparent, which is what Screen stands for in these modes.
        ink.kind = a == 0 ? InkKind::Screen : InkKind::Color;
        ink.pixelValue = grey(a);
        // The alpha view shows levels inverted: level 64 is displayed as grey 191, while
        // pixelValue keeps 64.
        ink.inkColor = mode == kXpViewAlphaEditAlpha ? kWhite - grey(a) : grey(a);
        ink.inkAlpha = uint8_t(a);
    };
    // A colour in the True Color and Windows XP colour modes.
    auto colourInk = [&](ColorValue c, int32_t ownAlpha) {
        ink.kind = InkKind::Color;
        ink.pixelValue = c & 0xFFFFFF;
        ink.inkColor = c & 0xFFFFFF;
        if (!xp) return;
        // A choice's own alpha wins, capped at 255. Without one, the slider's opacity counts in
        // the mode that edits everything, and in the other colour mode the previous alpha stays.
        if (ownAlpha >= 0) ink.inkAlpha = uint8_t(std::min(ownAlpha, int32_t(255)));
        else if (mode == kXpViewBlendedEditAll) ink.inkAlpha = uint8_t(std::clamp(inks.opacity, int32_t(0), int32_t(255)));
    };

    switch (choice.kind) {
        case InkChoiceKind::Entry: {
            if (xp && isAlphaMode(mode)) return false;
            const uint32_t i = choice.value;
            if (indexed) {
                if (i >= tableSize(rec)) return false;
                ink.kind = InkKind::Color;
                // Indexed pixels store the entry number; the colour beside it is for display.
                ink.pixelValue = i;
                ink.inkColor = palette.currentPalette[i];
            } else {
                if (i > 255) return false;
                colourInk(palette.currentPalette[i], -1);
            }
            ink.paletteIndex = int32_t(i);
            break;
        }
        case InkChoiceKind::Screen:
        case InkChoiceKind::Inverse: {
            if (xp) return false;
            const bool screen = choice.kind == InkChoiceKind::Screen;
            int32_t value = 0;
            if (indexed) {
                value = screen ? palette.screenIndex : palette.inverseIndex;
                // The index is -1 when the palette has no black or white. The user is told and the
                // ink stays as it was.
                if (value < 0 || uint32_t(value) >= tableSize(rec)) {
                    notices.push_back({screen ? kStringNoBlackInPalette : kStringNoWhiteInPalette,
                                       NoticeKind::Information, 0});
                    return false;
                }
            } else {
                value = screen ? int32_t(kBlack) : int32_t(kWhite);
            }
            ink.kind = screen ? InkKind::Screen : InkKind::Inverse;
            ink.pixelValue = uint32_t(value);
            // The ink is shown in the display colour chosen for Screen or Inverse, not in the
            // black or white its pixels store.
            ink.inkColor = screen ? inks.screenDisplayColor : inks.inverseDisplayColor;
            break;
        }
        case InkChoiceKind::Alpha:
            if (!xp || !isAlphaMode(mode)) return false;
            alphaInk(choice.value);
            break;
        case InkChoiceKind::Color:
            if (indexed) return false;
            if (xp && isAlphaMode(mode)) alphaInk(choice.value & 0xFF);  // the red byte is the level
            else colourInk(choice.value, choice.alpha);
            break;
    }

    target = ink;
    // Drawing follows Color A, so a change to Color B leaves drawingInk alone.
    if (which == InkWhich::A) inks.drawingInk = inks.colorA;
    return true;
}

// --- Pixels ------------------------------------------------------------

int32_t countColorUse(const ImageFormat& rec, int32_t index) {
    // Images of other depths report 0, so canEditEntry raises no colour-in-use alert for them.
    if (rec.bitCount() != 8 || !rec.hasImage() || index < 0 || index > 255) return 0;
    int32_t count = 0;
    for (int32_t y = 0; y < rec.height; ++y) {
        for (int32_t x = 0; x < rec.width; ++x) {
            PixelState p;
            // Masked pixels are Screen or Inverse and do not count as uses of the colour.
            if (readPixel(rec, x, y, p) && !p.mask && p.value == uint32_t(index)) ++count;
        }
    }
    return count;
}

uint32_t nearestPaletteIndex(const ImageFormat& rec, ColorValue colour) {
    const uint32_t n = tableSize(rec);
    uint32_t best = 0;
    int32_t bestDistance = 1 << 30;
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t d = colourDistance(rec.tableColor(i), colour);
        // The strict comparison keeps the lowest index on a tie, so an exact match always yields
        // the first entry with that colour. An empty table gives 0.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

int32_t repointScreenPixels(ImageFormat& rec, const PaletteState& palette, InkState& inks) {
    // When the palette has no black the target is -1, the count is 0 and no undo unit is opened.
    return repointAsUnit(rec, inks, palette.screenIndex, palette.inverseIndex);
}

int32_t repointInversePixels(ImageFormat& rec, const PaletteState& palette, InkState& inks) {
    return repointAsUnit(rec, inks, palette.inverseIndex, palette.screenIndex);
}

bool applyPaletteToImage(ImageFormat& rec, PaletteState& palette, InkState& inks, Notices& notices) {
    if (rec.colorFormat != Color256 || tableSize(rec) != 256) return false;
    // The old indices and colours are needed to interpret the pixels later, and both the table and
    // the palette's indices are replaced before that loop runs.
    const int32_t oldScreen = palette.screenIndex;
    const int32_t oldInverse = palette.inverseIndex;
    std::array<ColorValue, 256> oldColors{};
    for (uint32_t i = 0; i < 256; ++i) oldColors[i] = rec.tableColor(i);
    // The new table and the pixels moved onto it are one undo unit.
    const std::vector<ColorValue> before = colorTableOf(rec);
    const int32_t screenBefore = rec.screenValue, inverseBefore = rec.inverseValue;
    beginUndoUnit(rec, kUndoEdit);

    for (uint32_t i = 0; i < 256; ++i) rec.setTableColor(i, palette.defaultPalette[i]);
    rec.screenValue = 0;
    rec.inverseValue = 0;
    activatePalette(rec, palette, inks, notices);

    // Where each opaque index goes: the first entry of the new table that
    // holds its old colour (the nearest when none does).
    std::array<uint32_t, 256> moved{};
    // Each old index is searched for once, at its first pixel; later pixels reuse the result
    // instead of scanning 256 entries again.
    std::array<bool, 256> known{};
    PixelTarget t = pixelTargetFor(rec, inks);
    for (int32_t y = 0; y < rec.height; ++y) {
        for (int32_t x = 0; x < rec.width; ++x) {
            PixelState p;
            if (!readPixel(rec, x, y, p)) continue;
            PixelState next;
            if (p.mask) {
                // Screen or Inverse as the canvas shows it: Inverse only on
                // the old white entry.
                const bool inverse = oldInverse >= 0 && p.value == uint32_t(oldInverse) &&
                                     !(oldScreen >= 0 && p.value == uint32_t(oldScreen));
                const int32_t want = inverse ? palette.inverseIndex : palette.screenIndex;
                // When the new table has no entry for the ink, the pixel turns opaque on the last
                // entry for Inverse or the first for Screen.
                if (want >= 0) next = {uint32_t(want), true};
                else next = {inverse ? 255u : 0u, false};
            } else {
                const uint32_t k = p.value & 0xFF;
                if (!known[k]) {
                    // If old entry 7 was red and the new table first holds red at 12, pixels of 7
                    // become 12.
                    moved[k] = nearestPaletteIndex(rec, oldColors[k]);
                    known[k] = true;
                }
                next = {moved[k], false};
            }
            if (next != p) setImagePixel(t, x, y, next.value, next.mask);
        }
    }
    rec.screenValue = palette.screenIndex;
    recordTableChange(rec, before, screenBefore, inverseBefore);
    endUndoUnit(rec, kUndoEdit);
    rec.displayStale = true;
    rec.pendingUpdates = true;
    return true;
}

// --- Palette files -----------------------------------------------------

bool canOpenPalette(const ImageFormat* current) {
    // Having no image open is fine: the file then changes just the palette.
    return current == nullptr || !(current->colorFormat == Monochrome || current->colorFormat == Color16);
}

PaletteUpdate readPaletteFile(const uint8_t* data, size_t size, ImageFormat* current,
                              PaletteState& palette, InkState& inks, Notices& notices) {
    PaletteUpdate up;
    if (!canOpenPalette(current)) return up;
    PaletteFileContents contents;
    // The file is parsed into a local, so a rejected one leaves the palette untouched. The size
    // limit is tested before parsing starts.
    if (data == nullptr || uint64_t(size) >= kPaletteFileSizeLimit ||
        !parsePaletteFile(data, size, contents)) {
        notices.push_back({kStringNotAPaletteFile, NoticeKind::Exclamation, 0});
        return up;
    }
    palette.defaultPalette = contents.colors;
    palette.defaultFlags = contents.flags;
    // Must precede the copy into currentPalette, so that both palettes share the layout and each
    // entry starts out with its file flags valid.
    relayoutSystemPalette(palette.defaultPalette, palette.defaultFlags);
    palette.currentPalette = palette.defaultPalette;
    up.changed = true;
    // The display order is not reachable from here; the caller resets it on this flag.
    up.displayOrderReset = true;

    // Other images store colours rather than indices of this palette, so their pixels stay.
    if (current != nullptr && current->colorFormat == Color256 && current->hasImage()) {
        applyPaletteToImage(*current, palette, inks, notices);
        up.imageChanged = true;
        up.inksChanged = true;
    }
    return up;
}

PaletteSaveData writePaletteFile(const PaletteState& palette, const uint8_t* existingHead,
                                 size_t headSize) {
    PaletteSaveData out;
    uint16_t version = 0;
    // The header of the file about to be replaced decides the format: a RIFF palette stays RIFF
    // with its version number, and anything else, including no file, becomes a JASC palette.
    if (isRiffPaletteHeader(existingHead, headSize, version)) {
        std::array<uint8_t, 256> flags{};
        for (size_t i = 0; i < 256; ++i) flags[i] = flagsFor(palette, i);
        PaletteColors colours{};
        for (size_t i = 0; i < 256; ++i) colours[i] = palette.currentPalette[i] & 0xFFFFFF;
        out.kind = PaletteFileKind::Riff;
        out.bytes = encodeRiffPal(colours, flags, version);
    } else {
        out.kind = PaletteFileKind::JascPal;
        out.bytes = encodeJascPal(palette.currentPalette);
    }
    return out;
}

}  // namespace easelry
