// The workspace: its sorted formats, the current one, the format list and its changes (workspace/, the model).
#include "workspace/workspace.h"

#include <algorithm>
#include <new>

#include "workspace/activate_palette.h"
#include "workspace/palette_file.h"

namespace easelry {

namespace {

constexpr int32_t kRemovedWidth = 99999;  // sorts behind every real format

bool isKnownFormat(int32_t code) {
    return code == Monochrome || code == Color16 || code == Color256 || code == TrueColor ||
           code == WindowsXP;
}

bool isValidKey(const FormatKey& k) {
    return isKnownFormat(k.colorFormat) && k.width >= 1 && k.height >= 1 && k.width <= kMaxImageSide &&
           k.height <= kMaxImageSide;
}

FormatKey keyOf(const ImageFormat& rec) { return {rec.width, rec.height, rec.colorFormat}; }

bool keyLess(const ImageFormat& a, const ImageFormat& b) {
    if (a.width != b.width) return a.width < b.width;
    if (a.height != b.height) return a.height < b.height;
    return a.colorFormat < b.colorFormat;
}


// A packed image from outside, checked against what its header implies.
struct SourceDib {
    BitmapInfoHeader header;
    FormatKey key;
    uint32_t tableEntries = 0;
    const uint8_t* table = nullptr;
    const uint8_t* xorBits = nullptr;
    const uint8_t* andBits = nullptr;
};

bool checkDib(const uint8_t* data, size_t size, SourceDib& out) {
    BitmapInfoHeader h;
    if (!readBitmapInfoHeader(data, size, h)) return false;
    if (h.size != kBitmapHeaderSize || h.planes != 1 || h.compression != 0) return false;
    if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 24 && h.bitCount != 32)
        return false;
    if (h.width < 1 || h.height < 1 || h.width > kMaxImageSide || h.height > kMaxImageSide) return false;
    const uint32_t depthEntries = h.bitCount <= 8 ? (1u << h.bitCount) : 256u;
    if (h.clrUsed > depthEntries) return false;
    BitmapInfoHeader probe = h;
    const uint32_t entries = paletteEntries(probe);
    const int32_t code = colorFormatOf(h);
    const DibLayout layout = dibLayout(h.width, h.height, code);
    if (!layout.valid) return false;
    const uint64_t need = uint64_t(kBitmapHeaderSize) + 4 * uint64_t(entries) + layout.xorSize + layout.andSize;
    if (need > uint64_t(size)) return false;
    out.header = h;
    out.key = {h.width, h.height, code};
    out.tableEntries = entries;
    out.table = data + kBitmapHeaderSize;
    out.xorBits = out.table + 4 * size_t(entries);
    out.andBits = out.xorBits + layout.xorSize;
    return true;
}

constexpr ColorValue kStandard16[16] = {
    rgb(0, 0, 0),       rgb(128, 0, 0),   rgb(0, 128, 0),   rgb(128, 128, 0),
    rgb(0, 0, 128),     rgb(128, 0, 128), rgb(0, 128, 128), rgb(192, 192, 192),
    rgb(128, 128, 128), rgb(255, 0, 0),   rgb(0, 255, 0),   rgb(255, 255, 0),
    rgb(0, 0, 255),     rgb(255, 0, 255), rgb(0, 255, 255), rgb(255, 255, 255)};

void writeMaskHeader(ImageFormat& rec) {
    BitmapInfoHeader m;
    m.width = rec.width;
    m.height = rec.height;
    m.planes = 1;
    m.bitCount = 1;
    m.sizeImage = rec.andSize;
    m.clrUsed = 2;
    rec.maskHeader.fill(0);
    writeBitmapInfoHeader(m, rec.maskHeader.data());
    uint8_t* white = rec.maskHeader.data() + kBitmapHeaderSize + 4;
    white[0] = white[1] = white[2] = 255;
}

// The default palette as a blank 256-colour image receives it; reads
// "default.pal" first when it has not been read.
const PaletteColors& paletteForBlank256(PaletteState& palette, Notices& notices) {
    if (!palette.defaultPaletteLoaded && !readDefaultPalette(palette)) {
        notices.push_back({kStringDefaultPaletteError, NoticeKind::Exclamation, 0});
        return palette.currentPalette;
    }
    palette.currentPalette = palette.defaultPalette;
    return palette.currentPalette;
}

bool giveUndoRing(Workspace& ws, ImageFormat& rec) {
    return ws.hooks.resetUndo ? ws.hooks.resetUndo(rec) : resetUndoRing(rec);
}

// Builds the image of a record that has its key but no image: a copy of
// `src`, or a blank picture all of the Screen ink. False when memory runs out
// (notice added; the record is left without an image).
bool buildImage(ImageFormat& rec, const SourceDib* src, PaletteState& palette, Notices& notices) {
    const DibLayout l = dibLayout(rec.width, rec.height, rec.colorFormat);
    if (!l.valid) return false;
    releaseImage(rec);
    if (!allocateZeroed(rec.dib, l.dibSize)) {
        notices.push_back({kStringOutOfMemory, NoticeKind::Error, 0});
        return false;
    }
    rec.hasAlpha = l.bitCount == 32;
    rec.xorSize = l.xorSize;
    rec.andSize = l.andSize;
    rec.andStride = l.andStride;
    rec.dibSize = l.dibSize;

    BitmapInfoHeader h;
    h.width = rec.width;
    h.height = rec.height;
    h.planes = 1;
    h.bitCount = uint16_t(l.bitCount);
    h.sizeImage = l.xorSize;
    h.clrUsed = l.tableEntries;
    writeBitmapInfoHeader(h, rec.dib.data());
    writeMaskHeader(rec);

    // A (re)built image starts with nothing remembered about its inks.
    rec.colorA = 0;
    rec.colorB = l.tableEntries ? l.tableEntries - 1 : 0;
    rec.colorAIsInk = rec.colorBIsInk = false;
    rec.inksStored = false;
    rec.screenValue = rec.inverseValue = 0;
    rec.xpEditMode = 0;
    rec.xpInkA = rec.xpInkB = 0;
    rec.paletteActive = false;
    rec.pendingUpdates = false;

    uint8_t* xorBits = rec.xorBits();
    uint8_t* andBits = rec.andBits();
    if (src) {
        rec.isBlank = false;
        if (l.tableEntries) {
            const uint32_t n = std::min(src->tableEntries, l.tableEntries);
            std::copy(src->table, src->table + 4 * size_t(n), rec.colorTable());
            for (uint32_t i = 0; i < n; ++i) rec.colorTable()[4 * size_t(i) + 3] = 0;
        }
        std::copy(src->xorBits, src->xorBits + l.xorSize, xorBits);
        std::copy(src->andBits, src->andBits + l.andSize, andBits);
        if (l.bitCount == 32) maskFromAlpha(rec);
    } else {
        rec.isBlank = true;
        uint8_t fill = 0;
        if (rec.colorFormat == Monochrome) {
            rec.setTableColor(0, 0x000000);
            rec.setTableColor(1, 0xFFFFFF);
        } else if (rec.colorFormat == Color16) {
            for (uint32_t i = 0; i < 16; ++i) rec.setTableColor(i, kStandard16[i]);
        } else if (rec.colorFormat == Color256) {
            const PaletteColors table = paletteForBlank256(palette, notices);
            for (uint32_t i = 0; i < 256; ++i) {
                rec.setTableColor(i, table[i] & 0xFFFFFF);
                if (isBlack(table[i])) fill = uint8_t(i);
            }
        } else {
            readDefaultPalette(palette);  // a missing file passes silently here
            rec.paintPalette = palette.defaultPalette;
            rec.hasPaintPalette = true;
        }
        std::fill(xorBits, xorBits + l.xorSize, fill);
        std::fill(andBits, andBits + l.andSize, uint8_t(0xFF));
    }
    return true;
}

// Undo ring and display copy of a freshly built image.
bool finishBuild(Workspace& ws, ImageFormat& rec, Notices& notices) {
    if (!giveUndoRing(ws, rec) || !updatePremultiplied(rec)) {
        releaseImage(rec);
        notices.push_back({kStringOutOfMemory, NoticeKind::Error, 0});
        return false;
    }
    rec.display.reset();
    rec.displayStale = true;
    return true;
}

// Palettes every record made current gets: a paint palette for True Color
// and Windows XP images, and the system-palette re-layout for 8-bit images.
void settlePalettes(Workspace& ws, ImageFormat& rec, PaletteState& palette) {
    if (!isIndexedFormat(rec.colorFormat) && !rec.hasPaintPalette) {
        if (!palette.defaultPaletteLoaded) readDefaultPalette(palette);
        rec.paintPalette = palette.defaultPalette;
        rec.hasPaintPalette = true;
        palette.screenIndex = 0;
    }
    if (rec.colorFormat == Color256 && ws.resourceType != ResourceType::GifImage)
        relayoutSystemPaletteImage(rec);
}

// Takes the record for `key` (creating it when there is none) and builds its
// image when it has none. `made` tells whether an image was built.
bool takeFormat(Workspace& ws, PaletteState& palette, Notices& notices, const FormatKey& key,
                const SourceDib* src, bool& made, bool keyIsNew = false) {
    made = false;
    ws.isIndexed = isIndexedFormat(key.colorFormat);
    const int previous = ws.currentIndex;
    int index = keyIsNew ? -1 : findFormat(ws, key.width, key.height, key.colorFormat);
    bool appended = false;
    if (index < 0) {
        try {
            ws.formats.emplace_back();
        } catch (const std::bad_alloc&) {
            notices.push_back({kStringOutOfMemory, NoticeKind::Error, 0});
            return false;
        }
        index = int(ws.formats.size()) - 1;
        ImageFormat& rec = ws.formats.back();
        rec.width = key.width;
        rec.height = key.height;
        rec.colorFormat = key.colorFormat;
        appended = true;
    }
    ws.currentIndex = index;
    ImageFormat& rec = ws.formats[size_t(index)];
    if (rec.hasImage()) {
        // Already built: it only becomes current, with its image, undo ring
        // and display bitmaps as they are.
        settlePalettes(ws, rec, palette);
        return true;
    }

    if (!buildImage(rec, src, palette, notices)) {
        if (appended) ws.formats.pop_back();
        ws.currentIndex = previous;
        if (ws.current() && !ws.current()->hasImage()) ws.currentIndex = -1;
        return false;
    }
    if (!src && ws.beginWithCurrentImage) {
        ws.beginWithCurrentImage = false;
        if (previous >= 0 && previous != index && size_t(previous) < ws.formats.size() &&
            ws.formats[size_t(previous)].hasImage()) {
            bool drawn = true;
            if (ws.hooks.drawFormatFromCurrent)
                drawn = ws.hooks.drawFormatFromCurrent(ws, index, previous, palette, notices);
            if (drawn) {
                ws.formats[size_t(index)].isBlank = false;
                ws.isDirty = true;
            }
        }
    }
    ImageFormat& built = ws.formats[size_t(index)];
    if (!finishBuild(ws, built, notices)) {
        if (appended) ws.formats.pop_back();
        ws.currentIndex = previous;
        if (ws.current() && !ws.current()->hasImage()) ws.currentIndex = -1;
        return false;
    }
    settlePalettes(ws, built, palette);
    made = true;
    return true;
}

// Keeps the live inks, palette and edit mode in the record they belong to.
void storeEditorState(ImageFormat& rec, const PaletteState& palette, const InkState& inks) {
    if (rec.colorFormat == WindowsXP) {
        rec.xpEditMode = inks.xpEditMode;
        if (inks.xpEditMode == 2 || inks.xpEditMode == 4) {
            rec.xpInkA = inks.colorA.pixelValue;
            rec.xpInkB = inks.colorB.pixelValue;
        } else {
            rec.colorA = inks.colorA.pixelValue;
            rec.colorB = inks.colorB.pixelValue;
            if (inks.xpEditMode == 0) {
                rec.xpInkA = uint32_t(inks.colorA.inkAlpha) * 0x010101u;
                rec.xpInkB = uint32_t(inks.colorB.inkAlpha) * 0x010101u;
            }
        }
    } else {
        rec.colorA = inks.colorA.pixelValue;
        rec.colorB = inks.colorB.pixelValue;
        rec.colorAIsInk = inks.colorA.kind != InkKind::Color;
        rec.colorBIsInk = inks.colorB.kind != InkKind::Color;
    }
    rec.inksStored = true;
    if (!isIndexedFormat(rec.colorFormat)) {
        rec.paintPalette = palette.currentPalette;
        rec.hasPaintPalette = true;
    }
}

// Removes one record through the list refresh; the caller marks the change.
bool removeRecord(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices, int index) {
    if (index < 0 || size_t(index) >= ws.formats.size() || ws.formats.size() < 2) return false;
    if (ws.hooks.endPendingToolWork) ws.hooks.endPendingToolWork(ws);
    ws.formats[size_t(index)].width = kRemovedWidth;
    return refreshFormatList(ws, palette, inks, notices, true, true);
}

}  // namespace

void announceChange(Workspace& ws, uint32_t changes) {
    if (changes && ws.hooks.changed) ws.hooks.changed(ws, changes);
}

void setDirty(Workspace& ws, bool dirty) {
    if (ws.isDirty == dirty) return;
    ws.isDirty = dirty;
    announceChange(ws, kChangedDirty);
}

void setResourceType(Workspace& ws, ResourceType type) {
    if (ws.resourceType == type) return;
    ws.resourceType = type;
    announceChange(ws, kChangedType);
}

int32_t displayColorLimitFromDepth(int32_t bitsTimesPlanes) {
    switch (bitsTimesPlanes) {
        case 1: return Monochrome;
        case 4: return Color16;
        case 8: return Color256;
        case 32: return WindowsXP;
        default: return TrueColor;
    }
}

int findFormat(const Workspace& ws, int32_t width, int32_t height, int32_t colorFormat) {
    for (size_t k = 0; k < ws.formats.size(); ++k) {
        const ImageFormat& r = ws.formats[k];
        if (r.width == width && r.height == height && r.colorFormat == colorFormat) return int(k);
    }
    return -1;
}

bool isFormatInOrder(const FormatOrder& order, int32_t width, int32_t height, int32_t colorFormat) {
    for (const FormatOrderEntry& e : order) {
        if (e.colorFormat == 0) break;
        if (e.width == width && e.height == height && e.colorFormat == colorFormat) return true;
    }
    return false;
}

bool isFormatUsable(const DisplayCaps& display, int32_t colorFormat) {
    return display.displayColorLimit > 256 || colorFormat < display.displayColorLimit;
}

FormatKey suggestFormat(const Workspace& ws) {
    const bool cursor = ws.resourceType == ResourceType::Cursor;
    for (const FormatOrderEntry& e : ws.newFormatOrder) {
        if (e.colorFormat == 0) continue;
        const FormatKey key{e.width, e.height, e.colorFormat};
        // The list comes from the settings store: an entry that is no
        // format the editor can make is passed over.
        if (!isValidKey(key)) continue;
        if (!isFormatUsable(ws.display, e.colorFormat)) continue;
        if (cursor && (e.width != 32 || e.height != 32)) continue;
        if (findFormat(ws, e.width, e.height, e.colorFormat) >= 0) continue;
        return key;
    }
    return {32, 32, Color16};
}

void sortFormats(Workspace& ws) {
    for (size_t i = 1; i < ws.formats.size(); ++i) {
        for (size_t j = i; j > 0 && keyLess(ws.formats[j], ws.formats[j - 1]); --j) {
            std::swap(ws.formats[j], ws.formats[j - 1]);
            if (ws.currentIndex == int(j)) ws.currentIndex = int(j - 1);
            else if (ws.currentIndex == int(j - 1)) ws.currentIndex = int(j);
        }
    }
}

bool makeFormat(Workspace& ws, PaletteState& palette, Notices& notices) {
    const FormatKey key = ws.currentKey();
    if (!isValidKey(key)) return false;
    bool made = false;
    return takeFormat(ws, palette, notices, key, nullptr, made);
}

DibResult makeFormatFromDib(Workspace& ws, PaletteState& palette, Notices& notices,
                            const uint8_t* data, size_t size, bool keyIsNew) {
    SourceDib src;
    if (!checkDib(data, size, src)) return DibResult::Refused;
    bool made = false;
    if (!takeFormat(ws, palette, notices, src.key, &src, made, keyIsNew)) return DibResult::OutOfMemory;
    return made ? DibResult::Made : DibResult::AlreadyPresent;
}

bool switchFormat(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices,
                  bool updateNow, bool noRedraw) {
    if (ws.hooks.endPendingToolWork) ws.hooks.endPendingToolWork(ws);
    if (ImageFormat* cur = ws.current(); cur && cur->paletteActive) {
        storeEditorState(*cur, palette, inks);
        cur->paletteActive = false;
    }
    const bool ok = makeFormat(ws, palette, notices);
    if (ImageFormat* rec = ws.current(); rec && rec->hasImage()) activatePalette(*rec, palette, inks, notices);
    if (ws.hooks.layoutCanvas) ws.hooks.layoutCanvas(ws, updateNow, noRedraw);
    announceChange(ws, kChangedCurrent | kChangedPalette);
    return ok;
}

namespace {

bool listFormats(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices, bool selectLikeCurrent,
                 bool dropLast) {
    ws.selector = FormatSelector{};
    if (ws.formats.empty()) return false;
    if (ws.formats.size() >= 2) sortFormats(ws);
    if (dropLast) {
        if (ws.currentIndex == int(ws.formats.size()) - 1) ws.currentIndex = -1;
        ws.formats.pop_back();
    }

    ws.has32x32 = ws.hasOtherSizes = false;
    bool xpUnavailable = false, tooDeep = false, anyAvailable = false;
    int32_t deepest = 16;
    int choice = -1, exact = -1, sameColor = -1, other = -1;
    int32_t maxCode = 0, maxWidth = 0, maxHeight = 0;
    for (size_t k = 0; k < ws.formats.size(); ++k) {
        const ImageFormat& rec = ws.formats[k];
        if (rec.width == 32 && rec.height == 32) ws.has32x32 = true;
        else ws.hasOtherSizes = true;
        if (rec.colorFormat == WindowsXP && !ws.display.alphaBlendAvailable) {
            xpUnavailable = true;
            continue;
        }
        if (!isFormatUsable(ws.display, rec.colorFormat)) {
            tooDeep = true;
            deepest = std::max(deepest, rec.colorFormat);
            continue;
        }
        const int pos = int(ws.selector.items.size());
        ws.selector.items.push_back(int(k));
        if (!rec.hasImage()) continue;
        anyAvailable = true;
        if (!selectLikeCurrent) {
            if (rec.colorFormat > maxCode) {
                choice = pos;
                maxCode = rec.colorFormat;
            } else if (rec.width > maxWidth) {
                choice = pos;
                maxWidth = rec.width;
            } else if (rec.height > maxHeight) {
                choice = pos;
                maxHeight = rec.height;
            }
        } else if (keyOf(rec) == ws.currentKey()) {
            exact = pos;
        } else if (rec.colorFormat == ws.currentColorFormat) {
            sameColor = pos;
        } else {
            other = pos;
        }
    }
    if (selectLikeCurrent) choice = exact >= 0 ? exact : (sameColor >= 0 ? sameColor : other);

    if (xpUnavailable) notices.push_back({kStringNoAlphaBlend, NoticeKind::Information, 0});
    if (tooDeep) notices.push_back({0, NoticeKind::WarnDisplayDepth, deepest});
    if (!anyAvailable) {
        ws.currentIndex = -1;
        notices.push_back({kStringNoUsableFormat, NoticeKind::Exclamation, 0});
        return false;
    }
    ws.selector.chosen = choice;

    const ImageFormat& chosen = ws.formats[size_t(ws.selector.items[size_t(choice)])];
    const FormatKey key = keyOf(chosen);
    if (key == ws.currentKey() && ws.current() && keyOf(*ws.current()) == key) {
        activatePalette(*ws.current(), palette, inks, notices);
        return true;
    }
    ws.setCurrentKey(key);
    if (ws.hooks.recomputeDisplayMode) ws.hooks.recomputeDisplayMode(ws);
    return switchFormat(ws, palette, inks, notices, false, false);
}

}  // namespace

bool refreshFormatList(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices,
                       bool selectLikeCurrent, bool dropLast) {
    const bool ok = listFormats(ws, palette, inks, notices, selectLikeCurrent, dropLast);
    announceChange(ws, kChangedFormats | kChangedCurrent | kChangedPalette);
    return ok;
}

void freeWorkspace(Workspace& ws) {
    ws.formats.clear();
    ws.currentIndex = -1;
    ws.selector = FormatSelector{};
    ws.has32x32 = ws.hasOtherSizes = false;
}

bool newWorkspace(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices, bool isIcon) {
    freeWorkspace(ws);
    palette.defaultPaletteLoaded = false;
    ws.resourceType = isIcon ? ResourceType::Icon : ResourceType::Cursor;
    inks.xpEditMode = 0;
    ws.beginWithCurrentImage = false;
    ws.setCurrentKey(suggestFormat(ws));
    const bool ok = makeFormat(ws, palette, notices);
    announceChange(ws, kChangedEverything);
    return ok;
}

std::string defaultPalettePathFor(const std::string& programDir) { return programDir + "\\default.pal"; }

RemoveQuery queryRemoveFormat(const Workspace& ws, int index, const StringLookup& lookup,
                              Notices& notices) {
    RemoveQuery q;
    if (index < 0 || size_t(index) >= ws.formats.size()) return q;
    if (ws.formats.size() < 2) {
        notices.push_back({kStringRemoveOnlyFormat, NoticeKind::Information, 0});
        return q;
    }
    const ImageFormat& rec = ws.formats[size_t(index)];
    q.ask = true;
    q.question = fillString(lookup ? lookup(kStringRemoveFormatQuestion) : std::string(),
                            shortDescription(rec.width, rec.height, rec.colorFormat, lookup));
    return q;
}

RemoveQuery removeCurrentFormat(const Workspace& ws, const StringLookup& lookup, Notices& notices) {
    return queryRemoveFormat(ws, ws.currentIndex, lookup, notices);
}

bool removeFormat(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices, int index) {
    if (index < 0 || size_t(index) >= ws.formats.size() || ws.formats.size() < 2) return false;
    const bool ok = removeRecord(ws, palette, inks, notices, index);
    setDirty(ws, true);
    return ok;
}

void discardNon32Formats(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices) {
    Notices seen;
    for (;;) {
        int index = -1;
        for (size_t k = 0; k < ws.formats.size(); ++k) {
            if (ws.formats[k].width != 32 || ws.formats[k].height != 32) {
                index = int(k);
                break;
            }
        }
        if (index < 0 || ws.formats.size() < 2) break;
        removeRecord(ws, palette, inks, seen, index);  // always one record fewer
    }
    // Each removal lists the formats again; tell of each finding once.
    for (const Notice& n : seen)
        if (std::find(notices.begin(), notices.end(), n) == notices.end()) notices.push_back(n);
}

void keepPaletteAsDefault(const Workspace& ws, PaletteState& palette) {
    const ImageFormat* cur = ws.current();
    const int32_t code = cur ? cur->colorFormat : ws.currentColorFormat;
    if (code < Color256) return;
    palette.defaultPalette = palette.currentPalette;
    palette.defaultPaletteLoaded = true;
}

bool addImageFormat(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices,
                    const FormatKey& key, bool beginWithCurrent) {
    if (!isValidKey(key)) return false;
    const int existing = findFormat(ws, key.width, key.height, key.colorFormat);
    if (existing >= 0) releaseImage(ws.formats[size_t(existing)]);
    keepPaletteAsDefault(ws, palette);
    ws.setCurrentKey(key);
    ws.beginWithCurrentImage = beginWithCurrent;
    const bool made = switchFormat(ws, palette, inks, notices, true, false);
    const bool listed = refreshFormatList(ws, palette, inks, notices, true, false);
    return made && listed;
}

std::vector<int> formatsNeedingDisplay(const Workspace& ws) {
    std::vector<int> out;
    for (size_t k = 0; k < ws.formats.size(); ++k) {
        const ImageFormat& rec = ws.formats[k];
        if (rec.hasImage() && (rec.displayStale || !rec.display)) out.push_back(int(k));
    }
    return out;
}

bool applyXpEditMode(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices, int32_t mode) {
    ImageFormat* rec = ws.current();
    if (!rec || rec->colorFormat != WindowsXP || mode < 0 || mode > 4 || mode == inks.xpEditMode) return false;
    // The paint colours of the old mode stay with the image; the new mode's come back.
    storeEditorState(*rec, palette, inks);
    rec->xpEditMode = mode;
    activatePalette(*rec, palette, inks, notices);
    announceChange(ws, kChangedCurrent | kChangedPalette);
    return true;
}

}  // namespace easelry
