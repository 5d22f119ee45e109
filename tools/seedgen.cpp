// Writes seed files for the fuzzers that a corpus of small files does not
// reach: an icon with a 256 x 256 32-bit image, and one with a long
// directory of small images. Used by scripts/fuzz.sh.
//
// With --link it writes icon blocks of the linked mode instead, built by the
// editor's own update block from workspaces of every depth, so that the
// seeds follow the block's layout as the code has it.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/link_blocks.h"
#include "base/little_endian.h"
#include "formats/icon_file.h"

using namespace easelry;

namespace {

bool save(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> image(int32_t w, int32_t h, int bits) {
    DibPixels px;
    px.width = w;
    px.height = h;
    px.bitCount = bits;
    px.pixels.resize(size_t(w) * size_t(h));
    for (size_t i = 0; i < px.pixels.size(); ++i)
        px.pixels[i] = bits == 32 ? uint32_t(i * 2654435761u) : (i % 3 ? 0xFFFFFFu : 0u);
    if (bits <= 8) px.palette = {0x000000, 0xFFFFFF};
    std::vector<uint8_t> dib;
    buildPackedDib(px, dib);
    return dib;
}

// An icon block as the library program answers: a head naming `first` as
// the format to show, `count` records (each a length and its bytes), the name.
std::vector<uint8_t> iconBlock(FormatKey first, uint32_t count, const uint8_t* records, size_t recordBytes,
                               const std::string& name) {
    std::vector<uint8_t> block(kIconBlockHeadSize, 0);
    le::put16(block.data(), kDdeResponse | kDdeRelease | kDdeAckRequested);
    le::put16(block.data() + 2, 0xC001);
    le::put32(block.data() + 4, uint32_t(first.width));
    le::put32(block.data() + 8, uint32_t(first.height));
    le::put32(block.data() + 12, uint32_t(first.colorFormat));
    le::put32(block.data() + 16, count);
    block.insert(block.end(), records, records + recordBytes);
    block.insert(block.end(), name.begin(), name.end());
    block.push_back(0);
    return block;
}

// The icon block of a workspace made of `dibs`: its records are those of the
// workspace's update block.
std::vector<uint8_t> iconBlockOf(const std::vector<std::vector<uint8_t>>& dibs, FormatKey first,
                                 const std::string& name) {
    Workspace ws;
    PaletteState palette;
    palette.defaultPaletteLoaded = true;
    Notices notices;
    for (const auto& d : dibs) makeFormatFromDib(ws, palette, notices, d.data(), d.size());
    std::vector<uint8_t> update;
    if (!buildUpdateBlock(ws, 0xC001, update)) return {};
    return iconBlock(first, le::get32(update.data() + 4), update.data() + kUpdateBlockHeadSize,
                     update.size() - kUpdateBlockHeadSize - kUpdateBlockSpare, name);
}

int writeLinkSeeds(const std::string& folder) {
    const std::vector<std::vector<uint8_t>> depths = {image(16, 16, 1), image(16, 16, 4), image(8, 12, 8),
                                                     image(12, 8, 24), image(9, 7, 32)};
    if (!save(folder + "/depths.blk", iconBlockOf(depths, {16, 16, Color16}, "Folder icon"))) return 1;
    if (!save(folder + "/no_images.blk", iconBlockOf({}, {32, 32, Color256}, "Empty"))) return 1;
    // An 8-bit image whose table holds only its two colours, in icon-file
    // form (height doubled), and a long name.
    std::vector<uint8_t> small = image(5, 3, 8);
    const size_t bits = small.size() - 40 - 4 * 256;
    std::memmove(small.data() + 40 + 8, small.data() + 40 + 4 * 256, bits);
    small.resize(40 + 8 + bits);
    le::put32(small.data() + 8, 6);
    le::put32(small.data() + 32, 2);
    std::vector<uint8_t> record(4);
    le::put32(record.data(), uint32_t(small.size()));
    record.insert(record.end(), small.begin(), small.end());
    if (!save(folder + "/short_table.blk",
              iconBlock({5, 3, Color256}, 1, record.data(), record.size(), std::string(300, 'n'))))
        return 1;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--link") == 0) return writeLinkSeeds(argv[2]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: seedgen <folder>\n       seedgen --link <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::vector<uint8_t> out;

    const std::vector<uint8_t> big = image(256, 256, 32);
    encodeIconFile(kIconFileType, {{big, 0, 0}}, out);
    if (!save(folder + "/large_256.ico", out)) return 1;

    std::vector<std::vector<uint8_t>> dibs;
    for (int32_t w = 1; w <= 40; ++w)
        for (int32_t h = 1; h <= 25; ++h) dibs.push_back(image(w, h, 1));
    std::vector<IconImageRef> refs;
    for (const auto& d : dibs) refs.push_back({d, 0, 0});
    encodeIconFile(kCursorFileType, refs, out);
    if (!save(folder + "/long_directory.cur", out)) return 1;
    return 0;
}
