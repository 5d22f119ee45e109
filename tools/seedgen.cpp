// Writes seed files for the fuzzers that a corpus of small files does not
// reach: an icon with a 256 x 256 32-bit image, and one with a long
// directory of small images. Used by scripts/fuzz.sh.
#include <cstdio>
#include <string>
#include <vector>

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seedgen <folder>\n");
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
