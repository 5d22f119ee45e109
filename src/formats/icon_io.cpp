// A whole workspace read from and written to an icon or cursor file, and the cursor rules (formats/, above the
// model).
#include "formats/icon_io.h"

#include <algorithm>
#include <new>
#include <span>
#include <unordered_set>
#include <utility>

#include "formats/icon_file.h"
#include "formats/png_file.h"

namespace easelry {

namespace {

// Writes the low byte first whatever the host's byte order, and needs no alignment of p:
// 0x00001080 is stored as 80 10 00 00.
void putLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

bool is32x32(const ImageFormat& rec) { return rec.width == 32 && rec.height == 32; }

// Windows expects its 256-pixel images PNG-compressed; an image that came in
// so goes out so. Only Windows XP images: a PNG always reads back as one.
bool storesAsPng(const ImageFormat& rec) {
    return rec.colorFormat == WindowsXP && (rec.width == kMaxIconSide || rec.height == kMaxIconSide || rec.storedAsPng);
}

// This and hasAny32x32 are not opposites: a workspace with 16 x 16 and 32 x 32 images makes both
// true, and one without formats makes both false. The cursor rules below need both answers.
bool hasOtherThan32x32(const Workspace& ws) {
    return std::any_of(ws.formats.begin(), ws.formats.end(), [](const ImageFormat& r) { return !is32x32(r); });
}
bool hasAny32x32(const Workspace& ws) { return std::any_of(ws.formats.begin(), ws.formats.end(), is32x32); }

// A 32-bit image whose alpha is 0 in every pixel was written by a program
// that knows no alpha; as Windows does, its AND mask decides what shows:
// every pixel the mask leaves opaque gets alpha 255, its colour kept.
void alphaFromMaskWhenAllClear(std::vector<uint8_t>& dib, const PackedDibLayout& l) {
    if (l.bitCount != 32) return;
    // At 32 bits a row is exactly 4 x width bytes and has no padding, so the colour bits can be
    // scanned as one run of pixels. A single non-zero alpha byte ends the function with the image
    // unchanged.
    const uint64_t pixels = uint64_t(l.width) * uint64_t(l.height);
    uint8_t* xorBits = dib.data() + l.xorOffset;
    for (uint64_t k = 0; k < pixels; ++k)
        if (xorBits[4 * k + 3] != 0) return;
    const uint8_t* andBits = dib.data() + l.andOffset;
    for (int32_t row = 0; row < l.height; ++row) {
        // Colour rows and mask rows are both stored bottom-up, so the same row number addresses
        // the same picture row in each. The leftmost pixel is the top bit of a mask byte: x = 10
        // is byte 1, bit 0x80 >> 2 = 0x20.
        const uint8_t* maskRow = andBits + l.andStride * uint64_t(row);
        uint8_t* colorRow = xorBits + 4 * uint64_t(l.width) * uint64_t(row);
        for (int32_t x = 0; x < l.width; ++x)
            if ((maskRow[x >> 3] & (0x80u >> (x & 7))) == 0) colorRow[4 * x + 3] = 0xFF;
    }
}

// Drops the images made so far, so a failed result never carries a partly filled workspace. The
// notices, the left-out counts and the palette stay in the result; a notice explaining the failure
// therefore has to be added before or after this without relying on the workspace.
IconReadResult failed(IconReadResult&& r, IconReadStatus status) {
    r.status = status;
    r.workspace = Workspace{};
    return std::move(r);
}

// Anything but the two named problems, None included, counts as damaged, so an entry that is
// skipped always leaves a cause bit for the message.
int32_t causeOf(IconImageProblem p) {
    switch (p) {
        case IconImageProblem::TooLarge: return kLeftOutTooLarge;
        case IconImageProblem::UnsupportedKind: return kLeftOutKind;
        default: return kLeftOutDamaged;
    }
}

std::string causesText(int32_t causes, const StringLookup& lookup) {
    std::string out;
    const int32_t bits[] = {kLeftOutTooLarge, kLeftOutKind, kLeftOutDamaged};
    const int ids[] = {kStringCauseTooLarge, kStringCauseKind, kStringCauseDamaged};
    // The causes come out in the order of the table, not in the order they were met: causes 2 | 8
    // = 10 gives string 54, a comma and string 56. Without a lookup the text stays empty, commas
    // included.
    for (int i = 0; i < 3; ++i) {
        if (!(causes & bits[i])) continue;
        if (!out.empty()) out += ", ";
        out += lookup ? lookup(ids[i]) : std::string();
    }
    return out;
}

}  // namespace

Notices iconFileStartNotices(IconDirectoryStatus status) {
    switch (status) {
        case IconDirectoryStatus::Ok: return {};
        case IconDirectoryStatus::Truncated: return {{kStringFileDamaged, NoticeKind::Error, 0}};
        default: return {{kStringNotIconFile, NoticeKind::Error, 0}};
    }
}

std::string iconReadMessage(const Notice& n, const std::string& path, const StringLookup& lookup) {
    const std::string text = lookup ? lookup(n.stringId) : std::string();
    switch (n.stringId) {
        case kStringNotIconFile:
        case kStringFileDamaged:
        case kStringFileTooLarge: return fillString(text, path);
        case kStringImagesLeftOut: return fillString(text, causesText(n.arg, lookup));
        // The path is filled in first and the causes second, matching the order in which string 52
        // takes them.
        case kStringNothingEditable: return fillString(fillString(text, path), causesText(n.arg, lookup));
        default: return text;
    }
}

IconReadResult readIconFile(const uint8_t* data, size_t size, const Workspace& live,
                            const PaletteState& livePalette) {
    IconReadResult r;
    // Reading works on this copy, since making a format may change the palette state; the live one
    // is replaced only by adoptReadWorkspace.
    r.palette = livePalette;
    // A null pointer counts as an empty file whatever `size` says, so it ends as TooShort.
    const std::span<const uint8_t> file(data, data ? size : 0);

    IconDirectory dir;
    const IconDirectoryStatus start = readIconDirectory(file, dir);
    r.notices = iconFileStartNotices(start);
    switch (start) {
        case IconDirectoryStatus::Ok: break;
        case IconDirectoryStatus::TooShort: return failed(std::move(r), IconReadStatus::TooShort);
        case IconDirectoryStatus::NotIconFile: return failed(std::move(r), IconReadStatus::NotIconFile);
        case IconDirectoryStatus::NoEntries: return failed(std::move(r), IconReadStatus::NoEntries);
        case IconDirectoryStatus::Truncated: return failed(std::move(r), IconReadStatus::Truncated);
    }

    const bool cursor = dir.type == kCursorFileType;
    Workspace& ws = r.workspace;
    // The settings of the live workspace are put in place before the first image is made. The
    // hooks have to be carried over because adoptReadWorkspace replaces the whole live workspace
    // with this one.
    ws.display = live.display;
    ws.newFormatOrder = live.newFormatOrder;
    ws.hooks = live.hooks;
    ws.resourceType = cursor ? ResourceType::Cursor : ResourceType::Icon;
    ws.fileType = cursor ? FileType::Cur : FileType::Ico;

    // The images of a file lie side by side, so the images read from it can
    // never take more bytes from it than it holds. Entries that share their
    // bytes can claim more; an entry past that budget is left out, so a small
    // file cannot make the editor hold a huge workspace.
    uint64_t budget = uint64_t(size);
    // Counted apart from the file bytes because compression hides the real cost: in the packed
    // layout a 256 x 256 image of 32 bits takes 40 + 262144 + 8192 = 270376 bytes, however small
    // its PNG is.
    uint64_t pngBudget = kLargestPngImagesRead;
    std::vector<uint8_t> copy;
    // The keys made so far: the first entry of a key wins.
    std::unordered_set<uint64_t> made;
    // Packs width, height and colour format into separate bit ranges: width from bit 40, height
    // from bit 20, format below. Sides are at most 256 here, so the ranges cannot overlap, and two
    // images get the same key only when all three values agree.
    auto keyCode = [](int32_t w, int32_t h, int32_t code) {
        return (uint64_t(uint32_t(w)) << 40) | (uint64_t(uint32_t(h)) << 20) | uint64_t(uint32_t(code));
    };
    auto leaveOut = [&](int32_t cause) {
        ++r.entriesLeftOut;
        r.leftOutCauses |= cause;
    };
    // Makes the record of a packed image with its single height; false when
    // memory ran out.
    auto make = [&](const IconDirEntry& e, uint64_t key, bool fromPng) {
        // Works on whatever `copy` holds, so the caller must have filled it for this entry. The
        // key is recorded only for Made: an entry that is refused does not block a later one of
        // the same size and format. A refusal still returns true, so the loop goes on to the next
        // entry.
        switch (makeFormatFromDib(ws, r.palette, r.notices, copy.data(), copy.size(), true)) {
            case DibResult::Made: {
                made.insert(key);
                // Relies on the record just made being the workspace's current one.
                ImageFormat& rec = *ws.current();
                rec.storedAsPng = fromPng;
                if (cursor) {
                    // In a cursor's directory entry these two words are the hot spot, not planes
                    // and depth. They are unsigned, so only the upper end needs a limit: column 40
                    // in a picture 32 wide becomes 31.
                    rec.hotSpotX = std::min<int32_t>(e.planes, rec.width - 1);
                    rec.hotSpotY = std::min<int32_t>(e.bitCount, rec.height - 1);
                }
                break;
            }
            case DibResult::AlreadyPresent: break;
            case DibResult::Refused: leaveOut(kLeftOutDamaged); break;
            case DibResult::OutOfMemory: return false;
        }
        return true;
    };
    for (const IconDirEntry& e : dir.entries) {
        // subspan does not check its range; this is valid because readIconDirectory returned Ok,
        // which it does only when every entry's image lies within the file.
        const std::span<const uint8_t> block = file.subspan(e.imageOffset, e.bytesInResource);
        PackedDibLayout l;
        const IconImageKind kind = classifyIconImage(block, l);
        if (kind == IconImageKind::Png) {
            // The PNG's own header gives the size; the directory's bytes may say anything.
            PngHeader png;
            if (readPngHeader(block, png) != PngStatus::Ok) {
                leaveOut(kLeftOutDamaged);
                continue;
            }
            // Compared as unsigned values and before the casts below, so a huge size cannot turn
            // into a negative int32_t. It also comes before any decoding, so an oversized picture
            // is never unpacked.
            if (png.width > uint32_t(kMaxIconSide) || png.height > uint32_t(kMaxIconSide)) {
                leaveOut(kLeftOutTooLarge);
                continue;
            }
            const uint64_t key = keyCode(int32_t(png.width), int32_t(png.height), WindowsXP);
            if (made.count(key)) continue;  // the first one stays
            const uint64_t unpacked = dibLayout(int32_t(png.width), int32_t(png.height), WindowsXP).dibSize;
            // Both budgets are tested before decoding but charged only after it succeeds, so a PNG
            // that does not decode uses up nothing.
            if (block.size() > budget || unpacked > pngBudget) {
                leaveOut(kLeftOutDamaged);
                continue;
            }
            bool outOfMemory = false;
            const IconImageProblem problem = packedDibFromPng(block, copy, outOfMemory);
            // Has to be tested before `problem`: running out of memory is also reported as
            // Damaged, and would otherwise pass for a bad entry and be skipped.
            if (outOfMemory) {
                r.notices.push_back({kStringOutOfMemory, NoticeKind::Error, 0});
                return failed(std::move(r), IconReadStatus::OutOfMemory);
            }
            if (problem != IconImageProblem::None) {
                leaveOut(causeOf(problem));
                continue;
            }
            budget -= block.size();
            pngBudget -= unpacked;
            if (!make(e, key, true)) return failed(std::move(r), IconReadStatus::OutOfMemory);
            continue;
        }
        if (kind != IconImageKind::Dib && kind != IconImageKind::DibWithoutMask) {
            leaveOut(causeOf(iconImageProblem(block)));
            continue;
        }
        // The key of the image as makeFormatFromDib will take it.
        BitmapInfoHeader h;
        readBitmapInfoHeader(block.data(), block.size(), h);
        // The header in the file says twice the picture's height, so a 32 x 32 image says 64
        // there. The halved height goes in before the colour format is taken, to match the header
        // the copy will have.
        h.height = l.height;
        const uint64_t key = keyCode(l.width, l.height, colorFormatOf(h));
        if (made.count(key)) continue;  // the first one stays
        // The block may be longer than the image, with bytes after the mask, or shorter when the
        // mask is missing. A 32 x 32 image of 32 bits needs 40 + 4096 + 128 = 4264 bytes; a block
        // of 4136 without the mask gives held = 4136.
        const uint64_t held = std::min<uint64_t>(l.totalSize, block.size());
        if (held > budget) {
            leaveOut(kLeftOutDamaged);  // entries that share their bytes
            continue;
        }
        budget -= held;

        // The block goes to the workspace as a copy with the single height
        // and the XOR size; the file's bytes are never changed. Mask bytes
        // the block lacks count as opaque (0).
        try {
            // The buffer is reused for every entry; assign clears all of it, so no bytes of the
            // previous image can show up where this block has no mask.
            copy.assign(size_t(l.totalSize), 0);
            std::copy(block.begin(), block.begin() + std::ptrdiff_t(held), copy.begin());
        } catch (const std::bad_alloc&) {
            r.notices.push_back({kStringOutOfMemory, NoticeKind::Error, 0});
            return failed(std::move(r), IconReadStatus::OutOfMemory);
        }
        // Offsets 8 and 20 are the height and image size fields of the bitmap information header.
        // For a 32 x 32 image of 32 bits they become 32 and 4096.
        putLe32(copy.data() + 8, uint32_t(l.height));
        putLe32(copy.data() + 20, uint32_t(l.xorSize));
        // Needs the mask bytes in place, so it follows the copy. An image with neither alpha nor a
        // stored mask has an all-clear mask here and becomes fully opaque.
        alphaFromMaskWhenAllClear(copy, l);
        if (!make(e, key, false)) return failed(std::move(r), IconReadStatus::OutOfMemory);
    }

    if (ws.formats.empty()) {
        // Nothing could be held: the file is refused, and the message says why.
        r.notices.push_back({kStringNothingEditable, NoticeKind::Error, r.leftOutCauses});
        return failed(std::move(r), IconReadStatus::NothingUsable);
    }
    if (r.entriesLeftOut > 0) r.notices.push_back({kStringImagesLeftOut, NoticeKind::Exclamation, r.leftOutCauses});

    ws.has32x32 = hasAny32x32(ws);
    ws.hasOtherSizes = hasOtherThan32x32(ws);
    ws.isDirty = false;
    ws.isUntitled = false;
    r.status = IconReadStatus::Read;
    return r;
}

void adoptReadWorkspace(Workspace& live, PaletteState& livePalette, InkState& inks, IconReadResult&& read,
                        const std::string& path) {
    if (read.status != IconReadStatus::Read) return;
    // The path is set after this move, which would otherwise overwrite it, and the change is
    // announced last, when workspace, palette and edit mode all belong to the new file.
    live = std::move(read.workspace);
    livePalette = std::move(read.palette);
    inks.xpEditMode = 0;
    live.filePath = path;
    announceChange(live, kChangedEverything);
}

std::vector<int> iconFileRecords(const Workspace& ws, ResourceType target) {
    std::vector<int> out;
    if (target != ResourceType::Icon && target != ResourceType::Cursor) return out;
    std::vector<int> order(ws.formats.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = int(k);
    // Sorts indices, so the records themselves stay where they are. Being stable, the sort leaves
    // records of equal size and format in workspace order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const ImageFormat& x = ws.formats[size_t(a)];
        const ImageFormat& y = ws.formats[size_t(b)];
        if (x.width != y.width) return x.width < y.width;
        if (x.height != y.height) return x.height < y.height;
        return x.colorFormat < y.colorFormat;
    });
    const bool cursor = target == ResourceType::Cursor;
    // Blank records are looked at only when the first round found nothing, so one drawn image is
    // enough to keep all blank ones out of the file. Within a round the Windows XP records come
    // second: a 16 x 16 one follows a 48 x 48 one of 256 colours.
    for (const bool takeBlank : {false, true}) {
        for (const bool xpPass : {false, true}) {
            for (int k : order) {
                const ImageFormat& rec = ws.formats[size_t(k)];
                if (!rec.hasImage() || rec.isBlank != takeBlank) continue;
                if ((rec.colorFormat == WindowsXP) != xpPass) continue;
                if (cursor && !is32x32(rec)) continue;
                out.push_back(k);
            }
        }
        if (!out.empty()) break;
    }
    return out;
}

std::vector<uint8_t> writeIconFile(const Workspace& ws, ResourceType target) {
    std::vector<uint8_t> out;
    const std::vector<int> records = iconFileRecords(ws, target);
    if (records.empty()) return out;
    const bool cursor = target == ResourceType::Cursor;
    std::vector<IconImageRef> refs;
    // The PNG-compressed images, one slot per record made first so that the refs into them stay valid.
    std::vector<std::vector<uint8_t>> pngs;
    try {
        // Reserving here keeps push_back in the loop below from allocating, which matters because
        // that loop is outside the try block.
        refs.reserve(records.size());
        pngs.resize(records.size());
    } catch (const std::bad_alloc&) {
        return out;
    }
    for (size_t i = 0; i < records.size(); ++i) {
        const ImageFormat& rec = ws.formats[size_t(records[i])];
        IconImageRef ref;
        // A view into the record, not a copy, so the workspace must not change before
        // encodeIconFile has run. The shorter of the two sizes keeps the view inside the buffer
        // and leaves out bytes beyond the image.
        ref.dib = std::span<const uint8_t>(rec.dib.data(), std::min<size_t>(rec.dib.size(), rec.dibSize));
        if (storesAsPng(rec)) {
            // One image that cannot be compressed gives up the whole file: `out` is still empty,
            // and no file with an image missing is produced.
            if (!pngFromFormat(rec, pngs[i])) return out;
            ref.png = pngs[i];
        }
        if (cursor) {
            // A hot spot outside the picture is moved to its nearest edge: at width 32, -1 becomes
            // 0 and 40 becomes 31. The inner max keeps the upper limit from falling below 0, for
            // which clamp is undefined.
            ref.hotSpotX = uint16_t(std::clamp<int32_t>(rec.hotSpotX, 0, std::max(rec.width - 1, 0)));
            ref.hotSpotY = uint16_t(std::clamp<int32_t>(rec.hotSpotY, 0, std::max(rec.height - 1, 0)));
        }
        refs.push_back(ref);
    }
    if (!encodeIconFile(cursor ? kCursorFileType : kIconFileType, refs, out)) out.clear();
    return out;
}

void markIconFileSaved(Workspace& ws, ResourceType target) {
    // Any other target leaves the resource type as it is, while the flags below are cleared all
    // the same. The file path and file type are not touched here.
    if (target == ResourceType::Icon || target == ResourceType::Cursor) ws.resourceType = target;
    ws.isDirty = false;
    ws.isUntitled = false;
    for (ImageFormat& rec : ws.formats) rec.pendingUpdates = false;
    announceChange(ws, kChangedType | kChangedDirty | kChangedName);
}

std::string fileExtension(const std::string& path) {
    // The colon counts as a separator too, for paths such as "C:name". In "a.b\name" the last dot
    // is at 1 and the separator at 3, so the dot belongs to the folder and the result is empty.
    const size_t nameStart = path.find_last_of("\\/:");
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return "";
    if (nameStart != std::string::npos && dot < nameStart) return "";
    std::string ext = path.substr(dot);
    // The length includes the dot, so at most ten characters may follow it.
    if (ext.size() >= 12) return "";
    return ext;
}

bool fileExtensionIsGif(const std::string& path) {
    const std::string ext = fileExtension(path);
    // The length test also makes the three index reads below valid. Only A to Z are folded, so the
    // result does not depend on the locale.
    if (ext.size() != 4) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(ext[1]) == 'g' && lower(ext[2]) == 'i' && lower(ext[3]) == 'f';
}

bool openUsesGifReader(const std::string& path, FileType fileType) {
    // The extension wins over the chosen type, so a ".gif" path goes to the GIF reader even under
    // the icon filter. The comparison depends on the order of the FileType values.
    return fileExtensionIsGif(path) || int32_t(fileType) >= int32_t(FileType::Gif);
}

ResourceType iconSaveTarget(FileType fileType) {
    return fileType == FileType::Cur ? ResourceType::Cursor : ResourceType::Icon;
}

CursorSaveCheck checkCursorSave(const Workspace& ws, FileType fileType) {
    const ResourceType target = iconSaveTarget(fileType);
    // A workspace that is already a cursor passes even with a 48 x 48 image in it; the size rule
    // applies only when the save turns an icon into a cursor.
    if (target == ws.resourceType) return CursorSaveCheck::Proceed;
    if (target != ResourceType::Cursor || !hasOtherThan32x32(ws)) return CursorSaveCheck::Proceed;
    return hasAny32x32(ws) ? CursorSaveCheck::Ask : CursorSaveCheck::Refuse;
}

void proceedCursorSave(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices,
                       FileType fileType) {
    const ResourceType target = iconSaveTarget(fileType);
    // Repeats the condition under which checkCursorSave answers Ask, and must run before
    // setResourceType, since afterwards the types would be equal and nothing would be removed.
    // Without a 32 x 32 image nothing is discarded, so the workspace is not emptied.
    if (target == ResourceType::Cursor && target != ws.resourceType && hasOtherThan32x32(ws) && hasAny32x32(ws))
        discardNon32Formats(ws, palette, inks, notices);
    setResourceType(ws, target);
}

CursorOpenRule cursorRuleAtOpen(const Workspace& ws) {
    if (ws.resourceType != ResourceType::Cursor || !hasOtherThan32x32(ws)) return CursorOpenRule::None;
    // Reached only with an image of another size present: 32 x 32 plus 48 x 48 asks, 48 x 48 alone
    // can only be opened as an icon.
    return hasAny32x32(ws) ? CursorOpenRule::AskEditAs : CursorOpenRule::OpenAsIcon;
}

void editAsCursor(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices) {
    // Without a 32 x 32 image the discard would leave nothing, so it is skipped; the workspace is
    // marked dirty either way.
    if (hasAny32x32(ws)) discardNon32Formats(ws, palette, inks, notices);
    setDirty(ws, true);
}

void editAsIcon(Workspace& ws) {
    // The file type changes along with the resource type, so that iconSaveTarget then gives Icon
    // for this workspace. All three fields are set before the single announcement.
    ws.fileType = FileType::Ico;
    ws.isDirty = true;
    ws.resourceType = ResourceType::Icon;
    announceChange(ws, kChangedType | kChangedDirty);
}

}  // namespace easelry
