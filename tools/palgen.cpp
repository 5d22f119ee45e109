// Writes the shipped default palette as a JASC-PAL file: palgen <out path>
#include <cstdio>
#include <vector>

#include "palette/default_palette.h"
#include "workspace/palette_file.h"

// Encodes the palette in memory and writes it in binary mode, so no line ends are altered; if the
// write or the close fails, the incomplete file is removed, so a later build step can't pick it
// up.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: palgen <out path>\n");
        return 2;
    }
    const std::vector<uint8_t> bytes = easelry::encodeJascPal(easelry::shippedDefaultPalette());
    std::FILE* f = std::fopen(argv[1], "wb");
    if (f == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
    const bool closed = std::fclose(f) == 0;
    if (written != bytes.size() || !closed) {
        std::fprintf(stderr, "palgen: could not write %s\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
