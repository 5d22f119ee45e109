#pragma once
// Palette files: JASC-PAL text files and RIFF palette files, read from
// untrusted bytes and written from the working palette; and the re-layout
// that moves the 20 standard system colours of a palette to entries 0..19.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/palette.h"

namespace easelry {

enum class PaletteFileKind { Unknown, Riff, JascPal };

struct PaletteFileContents {
    PaletteColors colors{};           // 24-bit colours; entries past `count` are black
    std::array<uint8_t, 256> flags{}; // RIFF per-entry flags byte (0 for JASC-PAL)
    int count = 0;                    // entries the file actually supplied, 0..256
    uint16_t riffVersion = 0;         // RIFF palette version field, copied as is
    PaletteFileKind kind = PaletteFileKind::Unknown;
};

// Palette files of this many bytes or more are refused unread.
constexpr uint64_t kPaletteFileSizeLimit = 20000;

// Size of the JASC-PAL header "JASC-PAL\r\n0100\r\n256\r\n".
constexpr size_t kJascHeaderSize = 21;
// Size of the RIFF palette header up to the first entry.
constexpr size_t kRiffHeaderSize = 24;
// A RIFF palette file of 256 entries.
constexpr size_t kRiffPalFileSize = kRiffHeaderSize + 4 * 256;

// Recognises and parses a palette file held in memory. A RIFF palette
// ("RIFF", "PAL ", "data" at 0, 8, 12 and an entry count above 2 at 22)
// gives min(count, 256, whole entries present) entries; a JASC-PAL file
// (its exact 21-byte header) gives up to 256 entries of three decimal
// numbers each, every non-digit byte separating numbers and only the low
// 8 bits of each number kept. `out` is reset first. Anything else is
// refused: false, with `out.kind` Unknown and nothing else filled in.
bool parsePaletteFile(const uint8_t* data, size_t size, PaletteFileContents& out);

// True when entries 0..7 and 248..255 hold the dark and bright standard
// system colours.
bool isSystemPaletteLayout(const PaletteColors& p);

// For a palette in the system layout: entries 10..245 move to 20..255 in
// order, and entries 0..19 receive the 20 fixed colours (see
// systemFixedColors). Any other palette is left as it is. Returns whether
// the palette was rearranged.
bool relayoutSystemPalette(PaletteColors& p);

// The same, moving a per-entry flags table along with the colours (the
// fixed entries get flags 0). The flags follow only when `p` is rearranged.
bool relayoutSystemPalette(PaletteColors& p, std::array<uint8_t, 256>& flags);

// The 20 colours that entries 0..19 hold after the re-layout, in order.
const std::array<ColorValue, 20>& systemFixedColors();

// Old index -> new index of the re-layout for a palette holding the
// standard 20 colours at 0..9 and 246..255: 10..245 move up by 10, and each
// of the dropped entries goes to the fixed entry of the same colour.
std::array<uint8_t, 256> systemRelayoutIndexMap();

// The index map for the palette `before` as it was prior to the re-layout:
// the identity when `before` is not in the system layout; otherwise each
// dropped entry maps to the fixed entry with the same colour or, when none
// has it, the nearest one (sum of channel differences, lowest index on ties).
std::array<uint8_t, 256> systemRelayoutIndexMap(const PaletteColors& before);

// Reads a whole file in binary. Refuses (false, `out` emptied) missing or
// unreadable files and files of kPaletteFileSizeLimit bytes or more.
bool readPaletteFileBytes(const std::string& path, std::vector<uint8_t>& out);

// Reads state.defaultPalettePath into the default palette: on success the
// default palette is cleared, takes the file's colours (and its flags),
// is re-laid out when it is in the system layout, and is copied into the
// current palette; defaultPaletteLoaded is set. On any failure (file
// missing, unreadable, too large, not a palette file) returns false and
// leaves `state` untouched.
bool readDefaultPalette(PaletteState& state);

// "JASC-PAL\r\n0100\r\n256\r\n" then 256 lines "red green blue\r\n".
std::vector<uint8_t> encodeJascPal(const PaletteColors& colors);

// A 1048-byte RIFF palette of 256 entries (red, green, blue, flags) with
// the given version field.
std::vector<uint8_t> encodeRiffPal(const PaletteColors& colors,
                                   const std::array<uint8_t, 256>& flags,
                                   uint16_t version);

}  // namespace easelry
