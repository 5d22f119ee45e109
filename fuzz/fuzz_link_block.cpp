// Fuzzes the reader of the linked mode's icon block: what it accepts lies within the bytes given and makes a
// sound workspace of one format per key, which sent back as an update block and answered with the same records
// comes back as the same images.
#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <tuple>
#include <vector>

#include "app/link_blocks.h"
#include "base/little_endian.h"
#include "formats/icon_file.h"
#include "workspace/palette_file.h"

using namespace easelry;

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

struct Env {
    Workspace ws;
    PaletteState palette;
    InkState inks;
    Notices notices;
    Env() { palette.defaultPaletteLoaded = true; }  // never read "default.pal" from disk here
};

void checkSound(const Workspace& ws) {
    for (const ImageFormat& rec : ws.formats) {
        check(rec.hasImage() && !rec.isBlank);
        check(rec.width >= 1 && rec.width <= 256 && rec.height >= 1 && rec.height <= 256);
        check(rec.dib.size() == rec.dibSize);
        const DibLayout l = dibLayout(rec.width, rec.height, rec.colorFormat);
        check(l.valid && l.dibSize == rec.dibSize && l.xorSize == rec.xorSize && l.andSize == rec.andSize);
    }
}

// An 8-bit image whose table is in the system layout is re-laid out each
// time it is taken, so it need not come back byte for byte.
bool movesOnTake(const ImageFormat& rec) {
    if (rec.colorFormat != Color256) return false;
    PaletteColors p{};
    for (uint32_t i = 0; i < 256; ++i) p[i] = rec.tableColor(i);
    return isSystemPaletteLayout(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    IconBlock block;
    const IconBlockStatus status = readIconBlock(bytes, block);
    if (status != IconBlockStatus::Ok) {
        check(block.images.empty() && block.name.empty() && block.flags == 0 && block.width == 0);
        return 0;
    }

    // Everything read lies in the block: head, each length and record, the name and its zero.
    check(size >= kIconBlockHeadSize);
    check(block.images.size() == (le::get32(data + 16) & 0xFFFFu));
    uint64_t used = kIconBlockHeadSize + 1 + block.name.size();
    std::set<std::tuple<int32_t, int32_t, int32_t>> keys;
    for (const std::vector<uint8_t>& image : block.images) {
        PackedDibLayout l;
        check(classifyIconImage(image, l) == IconImageKind::Dib);
        used += 4 + image.size();
        BitmapInfoHeader h;
        check(readBitmapInfoHeader(image.data(), image.size(), h));
        keys.insert({l.width, l.height, colorFormatOf(h)});
    }
    check(used <= size);
    check(block.name.size() <= kLinkNameMaxBytes && block.name.find('\0') == std::string::npos);

    // Taken: one format per key, the first-shown key current.
    Env env;
    const int made = takeIconBlock(env.ws, env.palette, env.inks, env.notices, block);
    check(made >= 0 && size_t(made) == keys.size() && env.ws.formats.size() == keys.size());
    check(env.notices.empty());
    checkSound(env.ws);
    check(env.ws.currentKey() == (FormatKey{block.width, block.height, block.colorFormat}));
    const int first = findFormat(env.ws, block.width, block.height, block.colorFormat);
    if (first >= 0) check(env.ws.currentIndex == first);
    check(!env.ws.isDirty);

    // Sent back and answered with the same records, every image returns.
    std::vector<uint8_t> update;
    check(buildUpdateBlock(env.ws, block.clipboardFormat, update));
    check(update.size() >= kUpdateBlockHeadSize + kUpdateBlockSpare);
    check(le::get16(update.data()) == kDdeRelease && le::get32(update.data() + 4) == keys.size());
    std::vector<uint8_t> answer(data, data + kIconBlockHeadSize);
    le::put32(answer.data() + 16, le::get32(update.data() + 4));
    answer.insert(answer.end(), update.begin() + kUpdateBlockHeadSize, update.end() - kUpdateBlockSpare);
    answer.insert(answer.end(), block.name.begin(), block.name.end());
    answer.push_back(0);
    IconBlock again;
    check(readIconBlock(answer, again) == IconBlockStatus::Ok);
    check(again.images.size() == keys.size() && again.name == block.name);
    Env back;
    check(takeIconBlock(back.ws, back.palette, back.inks, back.notices, again) == made);
    checkSound(back.ws);
    for (const ImageFormat& want : env.ws.formats) {
        const int at = findFormat(back.ws, want.width, want.height, want.colorFormat);
        check(at >= 0);
        if (!movesOnTake(want)) check(back.ws.formats[size_t(at)].dib == want.dib);
    }
    return 0;
}
