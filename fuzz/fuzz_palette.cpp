// Fuzzes the palette file reader: whatever parses must re-lay out and
// re-encode to files that read back as the same palette.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "workspace/palette_file.h"

using namespace easelry;

namespace {

void check(bool ok) {
    // Trapping ends the process at the first broken condition, so the fuzzer keeps the input that
    // caused it.
    if (!ok) __builtin_trap();
}

// Flags travel in an array of their own, so the top byte of every colour has to stay zero.
bool colours24(const PaletteColors& p) {
    for (ColorValue c : p)
        if (c & 0xFF000000u) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PaletteFileContents c;
    if (!parsePaletteFile(data, size, c)) {
        check(c.kind == PaletteFileKind::Unknown && c.count == 0);
        return 0;
    }
    check(c.kind != PaletteFileKind::Unknown);
    check(c.count >= 0 && c.count <= 256);
    check(colours24(c.colors));
    for (int i = c.count; i < 256; ++i) check(c.colors[i] == 0 && c.flags[i] == 0);
    if (c.kind == PaletteFileKind::Riff) {
        check(size >= kRiffHeaderSize + 4 * uint64_t(c.count));
    } else {
        check(size >= kJascHeaderSize);
    }

    const PaletteColors before = c.colors;
    PaletteColors after = before;
    std::array<uint8_t, 256> flags = c.flags;
    // Rewrites both arrays in place and reports whether it did, so the layout test and index map
    // below take the untouched copy.
    const bool moved = relayoutSystemPalette(after, flags);
    check(moved == isSystemPaletteLayout(before));
    check(colours24(after));
    const std::array<uint8_t, 256> map = systemRelayoutIndexMap(before);
    // The map leads from old index to new; the ten entries at each end are left out of this
    // comparison.
    for (int i = 10; i < 246; ++i) check(after[map[i]] == before[i]);

    const std::vector<uint8_t> jasc = encodeJascPal(after);
    // The longest line, "255 255 255" with CR and LF, takes 11 + 2 = 13 bytes.
    check(jasc.size() <= kJascHeaderSize + 256 * 13);
    PaletteFileContents j;
    check(parsePaletteFile(jasc.data(), jasc.size(), j));
    check(j.kind == PaletteFileKind::JascPal && j.count == 256 && j.colors == after);

    const std::vector<uint8_t> riff = encodeRiffPal(after, flags, c.riffVersion);
    check(riff.size() == kRiffPalFileSize);
    PaletteFileContents r;
    check(parsePaletteFile(riff.data(), riff.size(), r));
    // Flags and version are compared for RIFF only, since the JASC encoder is given just the
    // colours.
    check(r.kind == PaletteFileKind::Riff && r.count == 256 && r.colors == after &&
          r.flags == flags && r.riffVersion == c.riffVersion);
    return 0;
}
