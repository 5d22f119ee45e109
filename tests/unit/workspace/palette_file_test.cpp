// Tests of reading and writing palette files (src/workspace/palette_file.h).
#include "workspace/palette_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "workspace_fixture.h"

namespace easelry {
namespace {

using Bytes = std::vector<uint8_t>;

// The header is 21 bytes long: 10 for the signature line, 6 for the version line and 5 for the
// count line. The size and offset checks below use that 21 as a literal.
const std::string kJasc = "JASC-PAL\r\n0100\r\n256\r\n";

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A RIFF palette header with the given count field, followed by `entries`
// whole entries (entry i = i, 2i, 3i, flags 0xFF) and `extra` stray bytes.
Bytes riffFile(int16_t count, int entries, int extra = 0, uint16_t version = 0x0300) {
    Bytes b = bytesOf("RIFF");
    // The data size counts the version and count words (4 bytes) plus the entries. The outer size
    // adds 12 for the form type, the chunk name and the inner size field. With 16 entries that
    // gives 68 and 80, and the file is 88 bytes long, 8 more than the outer size. Stray bytes from
    // `extra` are counted in neither field.
    const uint32_t dataSize = 4 + 4 * uint32_t(entries);
    const uint32_t chunk = 12 + dataSize;
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(chunk >> (8 * i)));
    for (char c : std::string("PAL data")) b.push_back(uint8_t(c));
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(dataSize >> (8 * i)));
    b.push_back(uint8_t(version));
    b.push_back(uint8_t(version >> 8));
    // The count goes out as its 16-bit pattern, low byte first, so -300 becomes 0xFED4, stored as
    // D4 FE.
    b.push_back(uint8_t(uint16_t(count)));
    b.push_back(uint8_t(uint16_t(count) >> 8));
    for (int i = 0; i < entries; ++i) {
        // The products wrap to a byte. Entry 255 is stored as 255, 254, 253, because 510 and 765
        // leave those remainders modulo 256.
        b.push_back(uint8_t(i));
        b.push_back(uint8_t(2 * i));
        b.push_back(uint8_t(3 * i));
        b.push_back(0xFF);
    }
    for (int i = 0; i < extra; ++i) b.push_back(0x77);
    return b;
}

// The contents come back even when parsing fails, so a caller has to test `ok` before relying on
// them.
PaletteFileContents parse(const Bytes& b, bool& ok) {
    PaletteFileContents c;
    ok = parsePaletteFile(b.data(), b.size(), c);
    return c;
}

// Every entry from `from` on is black.
bool blackFrom(const PaletteColors& p, int from) {
    // With `from` at 256 the loop does not run and the result is true, which suits a full palette.
    for (int i = from; i < 256; ++i)
        if (p[i] != 0) return false;
    return true;
}

TEST(PaletteFileEncode, JascIsByteExact) {
    PaletteColors zeros{};
    const Bytes z = encodeJascPal(zeros);
    // A black entry takes 7 bytes, three digits, two spaces and the line end, so the file has 21 +
    // 1792 = 1813 bytes.
    EXPECT_EQ(z.size(), 21u + 256u * 7u);
    std::string expect = kJasc;
    for (int i = 0; i < 256; ++i) expect += "0 0 0\r\n";
    EXPECT_EQ(std::string(z.begin(), z.end()), expect);

    PaletteColors white;
    white.fill(0xFFFFFF);
    // A white entry takes 13 bytes, and 21 + 256 * 13 = 3349.
    EXPECT_EQ(encodeJascPal(white).size(), 3349u);  // the largest such file

    PaletteColors p{};
    p[0] = rgb(1, 22, 255);
    p[255] = rgb(200, 0, 9);
    // The lambda keeps the encoded bytes in one local vector, so both iterators come from the same
    // object.
    const std::string s = [&] { Bytes b = encodeJascPal(p); return std::string(b.begin(), b.end()); }();
    EXPECT_EQ(s.substr(0, 21 + 10), kJasc + "1 22 255\r\n");
    // The 12 bytes are the end of black entry 254 (3 bytes) and the whole of entry 255 (9 bytes).
    // This pins the last entry to the end of the file with nothing after it.
    EXPECT_EQ(s.substr(s.size() - 12), "0\r\n200 0 9\r\n");
}

TEST(PaletteFileEncode, JascRoundTrip) {
    PaletteColors p;
    // The three channels follow different patterns, so a swap of channels or a shift of entries
    // would show. The third wraps: entry 37 gives 259, stored as 3.
    for (int i = 0; i < 256; ++i) p[i] = rgb(uint8_t(i), uint8_t(255 - i), uint8_t(i * 7));
    const Bytes b = encodeJascPal(p);
    bool ok = false;
    const PaletteFileContents c = parse(b, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(c.kind, PaletteFileKind::JascPal);
    EXPECT_EQ(c.count, 256);
    EXPECT_EQ(c.colors, p);
    // The text format has no field for flags, so they must read back as zero.
    EXPECT_EQ(c.flags, (std::array<uint8_t, 256>{}));
}

TEST(PaletteFileEncode, RiffIsByteExactAndRoundTrips) {
    PaletteColors p;
    std::array<uint8_t, 256> flags;
    for (int i = 0; i < 256; ++i) {
        p[i] = rgb(uint8_t(i), uint8_t(i ^ 0x5A), uint8_t(255 - i));
        // Flags mix 0xFF with values that vary by entry, so a writer that stored a constant would
        // fail.
        flags[i] = uint8_t(i % 3 == 0 ? 0xFF : i);
    }
    const Bytes b = encodeRiffPal(p, flags, 0x1234);
    // 24 header bytes plus 256 entries of 4 bytes.
    ASSERT_EQ(b.size(), 1048u);
    const Bytes head(b.begin(), b.begin() + 24);
    // Sizes and words are little-endian. 0x0410 is 1040, the file length less the first 8 bytes;
    // 0x0404 is 1028, the 1024 entry bytes plus version and count. Then come version 0x1234 and
    // count 0x0100, which is 256.
    const Bytes expectHead = {'R', 'I', 'F', 'F', 0x10, 0x04, 0, 0, 'P', 'A', 'L', ' ',
                              'd', 'a', 't', 'a', 0x04, 0x04, 0, 0, 0x34, 0x12, 0x00, 0x01};
    EXPECT_EQ(head, expectHead);
    // Entry 7 starts at byte 52 and holds red, green, blue and flags in that order. Its flag is 7
    // because 7 is not a multiple of 3.
    EXPECT_EQ(b[24 + 4 * 7 + 0], 7);
    EXPECT_EQ(b[24 + 4 * 7 + 1], 7 ^ 0x5A);
    EXPECT_EQ(b[24 + 4 * 7 + 2], 255 - 7);
    EXPECT_EQ(b[24 + 4 * 7 + 3], 7);

    bool ok = false;
    const PaletteFileContents c = parse(b, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(c.kind, PaletteFileKind::Riff);
    EXPECT_EQ(c.count, 256);
    EXPECT_EQ(c.riffVersion, 0x1234);
    EXPECT_EQ(c.colors, p);
    EXPECT_EQ(c.flags, flags);
}

struct ParseCase {
    const char* name;
    Bytes bytes;
    PaletteFileKind kind;  // Unknown: refused
    int count;
    std::vector<std::pair<int, ColorValue>> entries;  // spot checks
};

// `line` must bring its own line end, since the copies are joined with nothing between them.
std::string jascBody(int lines, const std::string& line) {
    std::string s;
    for (int i = 0; i < lines; ++i) s += line;
    return s;
}

// Text numbers keep their value modulo 256 and a minus sign only separates, so "300 -4 12" gives
// 44, 4, 12. A run of 100000 nines gives 255, because 10 to the power 8 or more is a multiple of
// 256; likewise 1, forty zeros and 300 gives 44. RIFF files with a count below 3 are refused,
// negative ones included. Otherwise the result has the smallest of the count field, the whole
// entries present and 256, which may be zero.
std::vector<ParseCase> parseCases() {
    return {
        {"empty", {}, PaletteFileKind::Unknown, 0, {}},
        {"header cut at 20 bytes", bytesOf(kJasc.substr(0, 20)), PaletteFileKind::Unknown, 0, {}},
        {"header only", bytesOf(kJasc), PaletteFileKind::JascPal, 0, {}},
        {"16-entry header", bytesOf("JASC-PAL\r\n0100\r\n16\r\n" + jascBody(16, "1 2 3\r\n")),
         PaletteFileKind::Unknown, 0, {}},
        {"bare line feeds", bytesOf("JASC-PAL\n0100\n256\n" + jascBody(256, "1 2 3\n")),
         PaletteFileKind::Unknown, 0, {}},
        {"lower-case header", bytesOf("jasc-pal\r\n0100\r\n256\r\n1 2 3\r\n"),
         PaletteFileKind::Unknown, 0, {}},
        {"out-of-range and signed numbers", bytesOf(kJasc + "300 -4 12\r\n"),
         PaletteFileKind::JascPal, 1, {{0, rgb(44, 4, 12)}, {1, 0}}},
        {"any non-digit separates", bytesOf(kJasc + "1,2;3\tx4+5\r\n\r\n6"),
         PaletteFileKind::JascPal, 2, {{0, rgb(1, 2, 3)}, {1, rgb(4, 5, 6)}}},
        {"entry cut short is not taken", bytesOf(kJasc + "1 2 3\r\n4 5"),
         PaletteFileKind::JascPal, 1, {{0, rgb(1, 2, 3)}, {1, 0}}},
        {"digit runs longer than any integer",
         bytesOf(kJasc + std::string(100000, '9') + " 1" + std::string(40, '0') + "300 7"),
         PaletteFileKind::JascPal, 1, {{0, rgb(255, 44, 7)}}},
        {"stops after 256 entries", bytesOf(kJasc + jascBody(256, "1 1 1\r\n") + "9 9 9\r\n"),
         PaletteFileKind::JascPal, 256, {{255, rgb(1, 1, 1)}}},
        {"riff of 16 entries", riffFile(16, 16), PaletteFileKind::Riff, 16,
         {{0, 0}, {15, rgb(15, 30, 45)}, {16, 0}}},
        {"riff of 3 entries", riffFile(3, 3), PaletteFileKind::Riff, 3, {{2, rgb(2, 4, 6)}}},
        {"riff count 2", riffFile(2, 2), PaletteFileKind::Unknown, 0, {}},
        {"riff negative count", riffFile(-300, 16), PaletteFileKind::Unknown, 0, {}},
        {"riff count 256, 10 present", riffFile(256, 10), PaletteFileKind::Riff, 10,
         {{9, rgb(9, 18, 27)}, {10, 0}}},
        {"riff partial last entry", riffFile(256, 10, 3), PaletteFileKind::Riff, 10,
         {{10, 0}}},
        {"riff count above 256", riffFile(1000, 300), PaletteFileKind::Riff, 256,
         {{255, rgb(255, 254, 253)}}},
        {"riff header only", riffFile(256, 0), PaletteFileKind::Riff, 0, {}},
        {"riff cut before count", [] { Bytes b = riffFile(256, 0); b.resize(23); return b; }(),
         PaletteFileKind::Unknown, 0, {}},
        {"riff of another type", [] { Bytes b = riffFile(16, 16); b[8] = 'W'; return b; }(),
         PaletteFileKind::Unknown, 0, {}},
    };
}

TEST(PaletteFileParse, RecognisesAndParses) {
    for (const ParseCase& tc : parseCases()) {
        SCOPED_TRACE(tc.name);
        PaletteFileContents c;
        c.colors.fill(0x123456);  // stale contents must not survive
        c.count = 99;
        const bool ok = parsePaletteFile(tc.bytes.data(), tc.bytes.size(), c);
        // The return value and the kind have to agree: a refused file reports Unknown.
        EXPECT_EQ(ok, tc.kind != PaletteFileKind::Unknown);
        EXPECT_EQ(c.kind, tc.kind);
        EXPECT_EQ(c.count, tc.count);
        // Refused cases expect a count of 0, so there the whole palette must have been cleared to
        // black.
        EXPECT_TRUE(blackFrom(c.colors, c.count));
        // The top byte of a colour stays zero; the RIFF cases carry flags of 0xFF, which would
        // show here if they leaked in.
        for (ColorValue v : c.colors) EXPECT_EQ(v & 0xFF000000u, 0u);
        for (const auto& [index, colour] : tc.entries) EXPECT_EQ(c.colors[index], colour) << index;
    }
}

TEST(PaletteFileParse, RiffFlagsStayOutOfColours) {
    bool ok = false;
    const PaletteFileContents c = parse(riffFile(16, 16), ok);
    ASSERT_TRUE(ok);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(c.flags[i], 0xFF);
        EXPECT_EQ(c.colors[i], rgb(uint8_t(i), uint8_t(2 * i), uint8_t(3 * i)));
    }
    // Entry 16 lies just past the count, where flags must be zero rather than 0xFF.
    EXPECT_EQ(c.flags[16], 0);
    EXPECT_EQ(c.riffVersion, 0x0300);
}

// ---------------------------------------------------------------------------

const std::array<ColorValue, 20> kExpectedFixed = {
    rgb(0, 0, 0),       rgb(128, 0, 128),   rgb(0, 0, 128),     rgb(0, 128, 128),
    rgb(0, 128, 0),     rgb(128, 128, 0),   rgb(128, 0, 0),     rgb(192, 192, 192),
    rgb(192, 220, 192), rgb(166, 202, 240), rgb(128, 128, 128), rgb(255, 0, 255),
    rgb(0, 0, 255),     rgb(0, 255, 255),   rgb(0, 255, 0),     rgb(255, 255, 0),
    rgb(255, 0, 0),     rgb(255, 255, 255), rgb(255, 251, 240), rgb(160, 160, 164),
};

// The standard 20 system colours at 0..9 and 246..255, distinct greenish
// colours in between.
PaletteColors systemLayout() {
    PaletteColors p;
    // Red holds the entry's own index, so an entry that lands in the wrong place can be told from
    // its neighbours. No fixed colour has a green of 7, so these never match one of the twenty.
    for (int i = 0; i < 256; ++i) p[i] = rgb(uint8_t(i), 7, 9);
    return testing_ws::withSystemColours(p);
}

TEST(PaletteFileRelayout, SystemLayoutMovesToTheFixedTwenty) {
    const PaletteColors before = systemLayout();
    ASSERT_TRUE(isSystemPaletteLayout(before));
    PaletteColors p = before;
    EXPECT_TRUE(relayoutSystemPalette(p));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(p[i], kExpectedFixed[i]) << i;
    // Entries 10 to 245 move up by ten to 20 to 255. With the twenty fixed colours in front they
    // fill the table exactly, and no middle colour is lost.
    for (int i = 10; i < 246; ++i) EXPECT_EQ(p[i + 10], before[i]) << i;
    EXPECT_EQ(systemFixedColors(), kExpectedFixed);
}

TEST(PaletteFileRelayout, OtherPalettesUnchanged) {
    // Each case spoils one checked entry; entries 8, 9, 246, 247 are not checked.
    struct Spoil { int index; ColorValue colour; bool stillSystem; };
    // A difference of one in one channel is enough to refuse. The case for entry 3 uses a colour
    // that is among the fixed twenty but belongs elsewhere, so position counts as well as
    // membership.
    const Spoil spoils[] = {
        {0, rgb(0, 0, 1), false},   {7, rgb(192, 192, 193), false}, {248, 0, false},
        {255, rgb(255, 255, 254), false}, {3, rgb(0, 128, 128), false},
        {8, rgb(1, 2, 3), true},    {247, 0, true},
    };
    for (const Spoil& s : spoils) {
        SCOPED_TRACE(s.index);
        PaletteColors p = systemLayout();
        p[s.index] = s.colour;
        // The copy is taken after the spoiling, so the comparison below covers the spoiled entry
        // too.
        const PaletteColors before = p;
        EXPECT_EQ(relayoutSystemPalette(p), s.stillSystem);
        if (!s.stillSystem) EXPECT_EQ(p, before);
        else EXPECT_EQ(p[20], before[10]);
    }
    PaletteColors zeros{};
    EXPECT_FALSE(relayoutSystemPalette(zeros));
    EXPECT_EQ(zeros, PaletteColors{});
}

TEST(PaletteFileRelayout, FlagsFollowTheirEntries) {
    PaletteColors p = systemLayout();
    std::array<uint8_t, 256> flags;
    // Each flag starts as its own index, so its value afterwards tells where it came from: flag 20
    // must be 10 and flag 255 must be 245. The first twenty become 0.
    for (int i = 0; i < 256; ++i) flags[i] = uint8_t(i);
    ASSERT_TRUE(relayoutSystemPalette(p, flags));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(flags[i], 0);
    for (int i = 20; i < 256; ++i) EXPECT_EQ(flags[i], i - 10);

    PaletteColors other{};
    std::array<uint8_t, 256> untouched = flags;
    EXPECT_FALSE(relayoutSystemPalette(other, untouched));
    EXPECT_EQ(untouched, flags);
}

TEST(PaletteFileRelayout, IndexMapKeepsEveryColour) {
    const PaletteColors before = systemLayout();
    PaletteColors after = before;
    relayoutSystemPalette(after);
    // The map runs from old index to new, which lets pixels be renumbered after the palette has
    // moved. The form without an argument and the one given the palette must both hold for the
    // regular layout.
    for (const auto& map : {systemRelayoutIndexMap(), systemRelayoutIndexMap(before)}) {
        for (int i = 0; i < 256; ++i) EXPECT_EQ(after[map[i]], before[i]) << i;
        EXPECT_EQ(map[1], 6);     // maroon
        EXPECT_EQ(map[4], 2);     // navy
        EXPECT_EQ(map[255], 17);  // white
        EXPECT_EQ(map[10], 20);
        EXPECT_EQ(map[245], 255);
    }
}

TEST(PaletteFileRelayout, IndexMapForUnusualPalettes) {
    // An unchecked entry whose colour is not among the fixed twenty goes to
    // the nearest of them.
    PaletteColors p = systemLayout();
    // White, at 17, differs by 5 in each channel. The off-white at 18 differs by 5, 1 and 10,
    // which is further.
    p[8] = rgb(250, 250, 250);
    // Navy, at 2, is 28 away in blue, while black is 100 away.
    p[247] = rgb(0, 0, 100);
    const auto map = systemRelayoutIndexMap(p);
    EXPECT_EQ(map[8], 17);
    EXPECT_EQ(map[247], 2);

    PaletteColors plain{};
    // A palette without the system layout is not rearranged, so its map must leave each index
    // alone.
    const auto identity = systemRelayoutIndexMap(plain);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(identity[i], i);
}

// ---------------------------------------------------------------------------

class PaletteFileDisk : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and the fixture's address go into the folder name, so tests of this
        // fixture that run side by side do not share files.
        dir_ = std::filesystem::temp_directory_path() /
               ("easelry-palette-" + std::string(info->name()) + "-" +
                std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::filesystem::remove_all(dir_, ec);
    }
    // Failures are recorded without stopping the test, and the path is returned either way.
    std::string write(const std::string& name, const Bytes& b) {
        const std::string path = (dir_ / name).string();
        // Binary mode matters: text mode on Windows would expand each line feed and change both
        // the bytes and the length.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f) {
            // An empty vector may have a null data pointer, so the write is skipped; opening the
            // file has already created it with length zero.
            if (!b.empty()) {
                EXPECT_EQ(std::fwrite(b.data(), 1, b.size(), f), b.size());
            }
            std::fclose(f);
        }
        return path;
    }
    // The values set here are recognisable, so a test can tell whether a read replaced or kept
    // them. The loaded flag stays at its default.
    PaletteState filledState(const std::string& path) {
        PaletteState s;
        s.currentPalette.fill(rgb(1, 2, 3));
        s.defaultPalette.fill(rgb(4, 5, 6));
        s.defaultFlags.fill(9);
        s.defaultPalettePath = path;
        s.screenIndex = 5;
        s.inverseIndex = 6;
        return s;
    }
    std::filesystem::path dir_;
};

// Fields are compared one by one, so a new field of the state has to be added here before the
// failure test covers it.
bool sameState(const PaletteState& a, const PaletteState& b) {
    return a.currentPalette == b.currentPalette && a.defaultPalette == b.defaultPalette &&
           a.defaultFlags == b.defaultFlags && a.defaultPaletteLoaded == b.defaultPaletteLoaded &&
           a.defaultPalettePath == b.defaultPalettePath && a.screenIndex == b.screenIndex &&
           a.inverseIndex == b.inverseIndex;
}

TEST_F(PaletteFileDisk, ReadsBytesUnderTheLimitOnly) {
    // The same vector serves each call, so the empty file must clear the 19999 bytes left by the
    // first read.
    Bytes got{1};
    EXPECT_TRUE(readPaletteFileBytes(write("a", Bytes(19999, 'x')), got));
    EXPECT_EQ(got.size(), 19999u);
    EXPECT_TRUE(readPaletteFileBytes(write("empty", {}), got));
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(readPaletteFileBytes(write("b", Bytes(20000, 'x')), got));
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(readPaletteFileBytes(write("c", Bytes(100000, 'x')), got));
    EXPECT_FALSE(readPaletteFileBytes((dir_ / "missing.pal").string(), got));
    // On Linux a folder can be opened for reading and only the read fails, so this takes a
    // different path from the missing file.
    EXPECT_FALSE(readPaletteFileBytes(dir_.string(), got));  // a folder
}

TEST_F(PaletteFileDisk, DefaultPaletteTakesFileAndRelayout) {
    PaletteColors file = systemLayout();
    PaletteState s = filledState(write("default.pal", encodeJascPal(file)));
    ASSERT_TRUE(readDefaultPalette(s));
    EXPECT_TRUE(s.defaultPaletteLoaded);
    // The expected palette is rearranged only after the read, because the file on disk holds the
    // original order.
    relayoutSystemPalette(file);
    EXPECT_EQ(s.defaultPalette, file);
    EXPECT_EQ(s.currentPalette, file);
    EXPECT_EQ(s.defaultFlags, (std::array<uint8_t, 256>{}));
    EXPECT_EQ(s.screenIndex, 5);  // not this function's business
}

TEST_F(PaletteFileDisk, ShortRiffDefaultPaletteLeavesTheRestBlack) {
    PaletteState s = filledState(write("default.pal", riffFile(16, 16)));
    ASSERT_TRUE(readDefaultPalette(s));
    // These sixteen colours are not the system layout, so the entries stay at their file
    // positions.
    EXPECT_EQ(s.defaultPalette[15], rgb(15, 30, 45));
    EXPECT_TRUE(blackFrom(s.defaultPalette, 16));
    EXPECT_EQ(s.currentPalette, s.defaultPalette);
    EXPECT_EQ(s.defaultFlags[15], 0xFF);
    // The state started with 9 in each flag, so zero here shows that flags past the file's entries
    // are cleared, not kept.
    EXPECT_EQ(s.defaultFlags[16], 0);
}

TEST_F(PaletteFileDisk, FailedDefaultPaletteChangesNothing) {
    // Each path fails for a different reason: no known header, a valid header in a file of 20021
    // bytes, a RIFF count of 2, and no file at all.
    const std::string paths[] = {
        write("text.pal", bytesOf("just some text, not a palette at all")),
        write("big.pal", bytesOf(kJasc + std::string(20000, '1'))),
        write("riff2.pal", riffFile(2, 2)),
        (dir_ / "missing.pal").string(),
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        PaletteState s = filledState(path);
        const PaletteState before = s;
        EXPECT_FALSE(readDefaultPalette(s));
        EXPECT_TRUE(sameState(s, before));
    }
}

}  // namespace
}  // namespace easelry
