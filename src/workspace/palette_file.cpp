// Palette files: reading and writing JASC-PAL and RIFF palettes, and "default.pal" (workspace/, the model).
#include "workspace/palette_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace easelry {

namespace {

// Matched byte for byte by parseJasc and written out unchanged by encodeJascPal, so a file with
// bare line feeds or a different entry count in its header is not recognised.
constexpr char kJascHeader[] = "JASC-PAL\r\n0100\r\n256\r\n";
static_assert(sizeof(kJascHeader) - 1 == kJascHeaderSize);

// Order matters: relayoutSystemPalette copies these to entries 0 to 19, so an index returned by
// nearestFixed is also a valid index into the rearranged palette.
constexpr std::array<ColorValue, 20> kFixedColors = {
    rgb(0, 0, 0),       rgb(128, 0, 128),   rgb(0, 0, 128),     rgb(0, 128, 128),
    rgb(0, 128, 0),     rgb(128, 128, 0),   rgb(128, 0, 0),     rgb(192, 192, 192),
    rgb(192, 220, 192), rgb(166, 202, 240), rgb(128, 128, 128), rgb(255, 0, 255),
    rgb(0, 0, 255),     rgb(0, 255, 255),   rgb(0, 255, 0),     rgb(255, 255, 0),
    rgb(255, 0, 0),     rgb(255, 255, 255), rgb(255, 251, 240), rgb(160, 160, 164),
};

uint16_t readU16le(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

void putU32le(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

void putU16le(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

// Taking an array of exactly five chars makes a tag of any other length fail to compile; the
// terminating zero is not written.
void putTag(std::vector<uint8_t>& v, const char (&tag)[5]) {
    v.insert(v.end(), tag, tag + 4);
}

bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Reads the next run of decimal digits at or after `pos`, skipping any other
// bytes before it. Only the low 8 bits of the number are kept, and they are
// kept at every step, so arbitrarily long runs cannot overflow.
bool nextNumber(const uint8_t* data, size_t size, size_t& pos, uint8_t& value) {
    while (pos < size && !isDigit(data[pos])) ++pos;
    if (pos >= size) return false;
    unsigned v = 0;
    while (pos < size && isDigit(data[pos])) {
        // Reducing at every step gives the same low 8 bits as reducing once at the end: "300" goes
        // 3, 30, then 300 & 255 = 44.
        v = (v * 10 + unsigned(data[pos] - '0')) & 0xFFu;
        ++pos;
    }
    value = uint8_t(v);
    return true;
}

// Reads fields at fixed offsets and ignores the two stored chunk sizes; the entry count is limited
// by the bytes really there. Every rejection comes before the first write to `out`.
bool parseRiff(const uint8_t* data, size_t size, PaletteFileContents& out) {
    if (size < kRiffHeaderSize) return false;
    if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "PAL ", 4) != 0 ||
        std::memcmp(data + 12, "data", 4) != 0)
        return false;
    // The count is taken as signed, so 0x8000 and above turn negative and are refused by the next
    // test along with 0, 1 and 2.
    const int count = int16_t(readU16le(data + 22));
    if (count <= 2) return false;

    // The size check above keeps this subtraction from wrapping, and the division drops a partial
    // last entry. A header claiming 300 entries with 100 present gives 100; a header with nothing
    // after it is still accepted, with a count of 0.
    const uint64_t present = (uint64_t(size) - kRiffHeaderSize) / 4;
    const uint64_t k = std::min<uint64_t>({uint64_t(count), 256, present});
    out.kind = PaletteFileKind::Riff;
    out.riffVersion = readU16le(data + 20);
    for (uint64_t i = 0; i < k; ++i) {
        const uint8_t* e = data + kRiffHeaderSize + 4 * i;
        out.colors[i] = rgb(e[0], e[1], e[2]);
        out.flags[i] = e[3];
    }
    out.count = int(k);
    return true;
}

bool parseJasc(const uint8_t* data, size_t size, PaletteFileContents& out) {
    if (size < kJascHeaderSize) return false;
    if (std::memcmp(data, kJascHeader, kJascHeaderSize) != 0) return false;
    out.kind = PaletteFileKind::JascPal;
    size_t pos = kJascHeaderSize;
    int n = 0;
    // Any bytes that are not digits separate numbers, so line breaks carry no meaning and a minus
    // sign is skipped. Whatever follows the 256th triple is ignored.
    while (n < 256) {
        uint8_t r = 0, g = 0, b = 0;
        // An entry cut short by the end of the file is not taken.
        if (!nextNumber(data, size, pos, r) || !nextNumber(data, size, pos, g) ||
            !nextNumber(data, size, pos, b))
            break;
        out.colors[n++] = rgb(r, g, b);
    }
    out.count = n;
    return true;
}

// Nearest of the 20 fixed colours: sum of channel differences, lowest index
// on ties (so an exact match always wins).
uint8_t nearestFixed(ColorValue c) {
    int best = 0;
    int bestDist = 1 << 30;
    for (int i = 0; i < 20; ++i) {
        const ColorValue f = kFixedColors[i];
        int d = 0;
        for (int shift = 0; shift < 24; shift += 8)
            d += std::abs(int((c >> shift) & 0xFF) - int((f >> shift) & 0xFF));
        // The starting distance exceeds the largest possible sum, 765, so the first colour is
        // always taken. For (160, 160, 160) the last entry wins with a distance of 4.
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return uint8_t(best);
}

}  // namespace

// The format is decided by content, not by file name. `out` is reset first, so entries a short
// file lacks keep their defaults, and a failure leaves nothing from an earlier call.
bool parsePaletteFile(const uint8_t* data, size_t size, PaletteFileContents& out) {
    out = PaletteFileContents{};
    if (data == nullptr) return false;
    if (parseRiff(data, size, out)) return true;
    out = PaletteFileContents{};
    if (parseJasc(data, size, out)) return true;
    out = PaletteFileContents{};
    return false;
}

// kSystemPaletteHigh starts at entry 246, hence the offset of 2: its element 2 pairs with entry
// 248 and its element 9 with entry 255.
bool isSystemPaletteLayout(const PaletteColors& p) {
    // Entries 8, 9, 246 and 247 are the ones the system lets be changed, so
    // only the other sixteen decide.
    for (int i = 0; i < 8; ++i)
        if (p[i] != kSystemPaletteLow[i] || p[248 + i] != kSystemPaletteHigh[2 + i]) return false;
    return true;
}

const std::array<ColorValue, 20>& systemFixedColors() { return kFixedColors; }

bool relayoutSystemPalette(PaletteColors& p) {
    if (!isSystemPaletteLayout(p)) return false;
    // Moves entries 10..245 to 20..255, overwriting the old top ten. The ranges overlap, so
    // copying runs from the end, and it must precede the next copy, which overwrites entries 10 to
    // 19.
    std::copy_backward(p.begin() + 10, p.begin() + 246, p.end());
    std::copy(kFixedColors.begin(), kFixedColors.end(), p.begin());
    return true;
}

// The palette decides first, so flags stay untouched when it is not rearranged. The same shift
// then keeps each flag beside its colour.
bool relayoutSystemPalette(PaletteColors& p, std::array<uint8_t, 256>& flags) {
    if (!relayoutSystemPalette(p)) return false;
    std::copy_backward(flags.begin() + 10, flags.begin() + 246, flags.end());
    std::fill(flags.begin(), flags.begin() + 20, uint8_t(0));
    return true;
}

// Needs the palette as it was before relayoutSystemPalette. Any other layout gives the identity
// map, matching the palette being left alone there.
std::array<uint8_t, 256> systemRelayoutIndexMap(const PaletteColors& before) {
    std::array<uint8_t, 256> map{};
    for (int i = 0; i < 256; ++i) map[i] = uint8_t(i);
    if (!isSystemPaletteLayout(before)) return map;
    // These follow their colours by position: 10 becomes 20 and 245 becomes 255. The ten at each
    // end lose their places, so they are matched by colour instead.
    for (int i = 10; i < 246; ++i) map[i] = uint8_t(i + 10);
    for (int i = 0; i < 10; ++i) map[i] = nearestFixed(before[i] & 0xFFFFFFu);
    for (int i = 246; i < 256; ++i) map[i] = nearestFixed(before[i] & 0xFFFFFFu);
    return map;
}

// The middle entries can stay unset, because the map shifts them without looking at their colours.
std::array<uint8_t, 256> systemRelayoutIndexMap() {
    PaletteColors standard{};
    std::copy(kSystemPaletteLow.begin(), kSystemPaletteLow.end(), standard.begin());
    std::copy(kSystemPaletteHigh.begin(), kSystemPaletteHigh.end(), standard.begin() + 246);
    return systemRelayoutIndexMap(standard);
}

bool readPaletteFileBytes(const std::string& path, std::vector<uint8_t>& out) {
    out.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    // Read in pieces up to the limit rather than trusting a size query.
    std::vector<uint8_t> buf;
    uint8_t chunk[4096];
    bool ok = true;
    for (;;) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, f);
        buf.insert(buf.end(), chunk, chunk + got);
        // Checked after each piece, so a file of exactly the limit is refused too and memory use
        // stays bounded.
        if (uint64_t(buf.size()) >= kPaletteFileSizeLimit) {
            ok = false;
            break;
        }
        // A short read means either the end of the file or an error, and only ferror tells them
        // apart. An empty file succeeds with no bytes.
        if (got < sizeof chunk) {
            ok = std::ferror(f) == 0;
            break;
        }
    }
    std::fclose(f);
    if (!ok) return false;
    out.swap(buf);
    return true;
}

// Both failure returns come before the first assignment, so a missing or unrecognised file leaves
// `state` as it was.
bool readDefaultPalette(PaletteState& state) {
    std::vector<uint8_t> bytes;
    if (!readPaletteFileBytes(state.defaultPalettePath, bytes)) return false;
    PaletteFileContents contents;
    if (!parsePaletteFile(bytes.data(), bytes.size(), contents)) return false;
    // Entries the file did not supply are black in `contents`.
    state.defaultPalette = contents.colors;
    state.defaultFlags = contents.flags;
    // A palette without the system layout simply stays as read. This runs before the copy below so
    // that the current palette gets the rearranged colours.
    relayoutSystemPalette(state.defaultPalette, state.defaultFlags);
    state.currentPalette = state.defaultPalette;
    state.defaultPaletteLoaded = true;
    ++state.defaultPaletteReads;
    return true;
}

std::vector<uint8_t> encodeJascPal(const PaletteColors& colors) {
    std::vector<uint8_t> out(kJascHeader, kJascHeader + kJascHeaderSize);
    // The longest line, "255 255 255" with its line ending, takes 13 bytes, which also fits `line`
    // with its terminator.
    out.reserve(kJascHeaderSize + 256 * 13);
    for (ColorValue c : colors) {
        char line[16];
        const int n = std::snprintf(line, sizeof line, "%d %d %d\r\n", int(c & 0xFF),
                                    int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
        out.insert(out.end(), line, line + n);
    }
    return out;
}

std::vector<uint8_t> encodeRiffPal(const PaletteColors& colors,
                                   const std::array<uint8_t, 256>& flags,
                                   uint16_t version) {
    std::vector<uint8_t> out;
    out.reserve(kRiffPalFileSize);
    putTag(out, "RIFF");
    // Counts everything after this field: the "PAL " tag, the data chunk's tag and size, then
    // version, count and 256 four-byte entries.
    putU32le(out, 4 + 8 + (4 + 4 * 256));  // 1040
    putTag(out, "PAL ");
    putTag(out, "data");
    putU32le(out, 4 + 4 * 256);  // 1028
    putU16le(out, version);
    putU16le(out, 256);
    for (int i = 0; i < 256; ++i) {
        const ColorValue c = colors[i];
        // Red is the low byte, so the channels go out in the order parseRiff reads them.
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
        out.push_back(uint8_t(c >> 16));
        out.push_back(flags[i]);
    }
    return out;
}

}  // namespace easelry
