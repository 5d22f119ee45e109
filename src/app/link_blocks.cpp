// The linked mode's icon and update blocks: reading, taking into the workspace, and building (app/, portable).
#include "app/link_blocks.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "base/little_endian.h"
#include "formats/icon_file.h"

namespace easelry {

namespace {

// Turns a received icon block into an IconBlock, an IconBlock into workspace formats, and the
// workspace's formats into an update block. Reading and taking both pass each image through
// measureRecord, so bytes that do not hold a whole icon bitmap never become a format. Building
// goes the other way: it measures the images first, allocates once, and lets the icon file writer
// produce the bytes that are copied in.
constexpr size_t kRecordLengthSize = 4;
// Header fields rewritten between the single and the doubled height.
constexpr size_t kHeaderHeight = 8;
constexpr size_t kHeaderSizeImage = 20;

// The packed bitmap of an image record, as classified for an icon file.
bool measureRecord(std::span<const uint8_t> record, PackedDibLayout& layout) {
    return classifyIconImage(record, layout) == IconImageKind::Dib;
}

// How many bytes of `name` to keep: at most `limit`, and a cut that falls
// inside a UTF-8 character drops the whole character.
size_t keptNameBytes(std::span<const uint8_t> name, size_t limit) {
    if (name.size() <= limit) return name.size();
    size_t keep = limit;
    // name[keep] is the first byte dropped; a continuation byte there means the cut splits a
    // character. With limit 260 and a three-byte character at 259 to 261, the lead byte is found
    // at 259 and keep becomes 259. Where no lead byte turns up within reach, the cut stays at the
    // limit.
    if ((name[keep] & 0xC0) == 0x80) {
        size_t lead = keep;
        while (lead > 0 && keep - lead < 3 && (name[lead - 1] & 0xC0) == 0x80) --lead;
        if (lead > 0 && name[lead - 1] >= 0xC0) keep = lead - 1;
    }
    return keep;
}

}  // namespace

IconBlockStatus readIconBlock(std::span<const uint8_t> block, IconBlock& out) {
    out = IconBlock{};
    const uint64_t held = block.size();
    if (held < kIconBlockHeadSize) return IconBlockStatus::Malformed;
    const uint8_t* p = block.data();

    // Filled apart from `out` and moved over only at the end, so every early return leaves `out`
    // empty.
    IconBlock read;
    read.flags = le::get16(p);
    read.clipboardFormat = le::get16(p + 2);
    read.width = int32_t(le::get32(p + 4));
    read.height = int32_t(le::get32(p + 8));
    read.colorFormat = int32_t(le::get32(p + 12));
    const uint32_t count = le::get32(p + 16) & 0xFFFFu;

    try {
        uint64_t at = kIconBlockHeadSize;
        for (uint32_t i = 0; i < count; ++i) {
            // `at` never passes `held`, so the subtraction cannot wrap; lengths are compared with
            // what is left instead of being added to `at`.
            if (held - at < kRecordLengthSize) return IconBlockStatus::Malformed;
            const uint64_t length = le::get32(p + at);
            at += kRecordLengthSize;
            if (length > held - at) return IconBlockStatus::Malformed;
            const std::span<const uint8_t> record = block.subspan(size_t(at), size_t(length));
            PackedDibLayout layout;
            if (!measureRecord(record, layout)) return IconBlockStatus::Malformed;
            // The whole record is kept, including bytes after the bitmap; takeIconBlock trims
            // them.
            read.images.emplace_back(record.begin(), record.end());
            at += length;
        }

        const std::span<const uint8_t> rest = block.subspan(size_t(at));
        // The first zero byte ends the name, so surplus memory behind it is ignored.
        const auto end = std::find(rest.begin(), rest.end(), uint8_t(0));
        if (end == rest.end()) return IconBlockStatus::Malformed;
        const std::span<const uint8_t> name = rest.first(size_t(end - rest.begin()));
        const size_t keep = keptNameBytes(name, kLinkNameMaxBytes);
        read.name.assign(reinterpret_cast<const char*>(name.data()), keep);
    } catch (const std::bad_alloc&) {
        return IconBlockStatus::OutOfMemory;
    } catch (const std::length_error&) {
        return IconBlockStatus::OutOfMemory;
    }
    out = std::move(read);
    return IconBlockStatus::Ok;
}

int takeIconBlock(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices, const IconBlock& block) {
    ws.setCurrentKey({block.width, block.height, block.colorFormat});
    freeWorkspace(ws);
    ws.resourceType = ResourceType::Icon;
    inks.xpEditMode = 0;

    int made = 0;
    std::vector<uint8_t> copy;
    for (const std::vector<uint8_t>& image : block.images) {
        // A block built by other hands than readIconBlock's is measured again.
        PackedDibLayout l;
        // A record that does not measure is skipped and not counted; the others still go in.
        if (!measureRecord(image, l)) continue;
        try {
            // The block is const, so the header is patched in a copy, cut to the measured size.
            copy.assign(image.begin(), image.begin() + std::ptrdiff_t(l.totalSize));
        } catch (const std::bad_alloc&) {
            notices.push_back({kStringOutOfMemory, NoticeKind::Error, 0});
            break;
        }
        // A 32 x 32 image at 4 bits arrives with height 64; it goes on with height 32 and an image
        // size of 512, its colour rows alone.
        le::put32(copy.data() + kHeaderHeight, uint32_t(l.height));
        le::put32(copy.data() + kHeaderSizeImage, uint32_t(l.xorSize));
        const DibResult r = makeFormatFromDib(ws, palette, notices, copy.data(), copy.size());
        if (r == DibResult::Made) ++made;
        // Results other than Made and OutOfMemory are passed over, and the next image is tried.
        if (r == DibResult::OutOfMemory) break;
    }

    // The format to show first is the current one when the block holds it.
    const int first = findFormat(ws, block.width, block.height, block.colorFormat);
    // Without such a format the index stays as the loop above left it.
    if (first >= 0 && ws.formats[size_t(first)].hasImage()) ws.currentIndex = first;
    if (const ImageFormat* cur = ws.current()) ws.isIndexed = isIndexedFormat(cur->colorFormat);
    // Cleared after the formats are made, so that loading them does not count as a change.
    ws.isDirty = false;
    announceChange(ws, kChangedEverything);
    return made;
}

bool buildUpdateBlock(const Workspace& ws, uint16_t clipboardFormat, std::vector<uint8_t>& out) {
    out.clear();
    try {
        // The images that go, measured before the block is allocated.
        std::vector<std::span<const uint8_t>> sent;
        // Measured sizes, kept to check the writer's output against the space reserved for it.
        std::vector<uint64_t> sizes;
        // One 32 x 32 image at 4 bits takes 40 + 64 + 512 + 128 = 744 bytes, so the total is 8 + 2
        // + 4 + 744 = 758.
        uint64_t total = kUpdateBlockHeadSize + kUpdateBlockSpare;
        for (const ImageFormat& rec : ws.formats) {
            if (!rec.hasImage() || rec.isBlank) continue;
            // A view into the format's own bytes, never longer than the vector; it stays valid
            // because the workspace is not changed here.
            const std::span<const uint8_t> dib(rec.dib.data(), std::min<size_t>(rec.dib.size(), rec.dibSize));
            PackedDibLayout l;
            if (!measurePackedDib(dib, l)) return false;
            sent.push_back(dib);
            sizes.push_back(l.totalSize);
            total += kRecordLengthSize + l.totalSize;
        }
        // The count has to fit its 32-bit field and the total a size_t.
        if (sent.size() > 0xFFFFFFFFull || total > uint64_t(SIZE_MAX)) return false;
        // The zero fill also supplies the spare bytes at the end, which nothing below writes.
        out.assign(size_t(total), 0);

        uint8_t* p = out.data();
        le::put16(p, kDdeRelease);
        le::put16(p + 2, clipboardFormat);
        le::put32(p + 4, uint32_t(sent.size()));
        size_t at = kUpdateBlockHeadSize;
        // Each image goes as the icon writer puts it in a file of that one
        // image, found where its directory entry says.
        std::vector<uint8_t> file;
        std::vector<IconImageRef> one(1);
        for (size_t i = 0; i < sent.size(); ++i) {
            one[0] = IconImageRef{sent[i]};
            if (!encodeIconFile(kIconFileType, one, file)) {
                out.clear();
                return false;
            }
            const uint8_t* entry = file.data() + kIconFileHeaderSize;
            const uint64_t length = le::get32(entry + 8), offset = le::get32(entry + 12);
            // The block was sized from the measured lengths, so a different length would shift the
            // later records or run past the end. The offset is tested before it is subtracted, so
            // that cannot wrap.
            if (length != sizes[i] || offset > file.size() || length > file.size() - offset) {
                out.clear();
                return false;
            }
            le::put32(p + at, uint32_t(length));
            at += kRecordLengthSize;
            std::memcpy(p + at, file.data() + offset, size_t(length));
            at += size_t(length);
        }
    } catch (const std::bad_alloc&) {
        // The block may be half written by now; the caller must not see part of it.
        out.clear();
        return false;
    } catch (const std::length_error&) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace easelry
