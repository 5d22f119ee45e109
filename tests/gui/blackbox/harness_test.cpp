// Checks of the harness itself, so that a failing program test is not a
// harness fault: the PNG encoder, the path and byte helpers, and driving a
// program that is known to work (the system's own Notepad).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "gui_harness.h"

namespace easelry::gui {
namespace {

// Reads four bytes most significant first, the order PNG uses for its numbers. There is no bounds
// check, so the caller must know that at + 3 lies inside b. Each high byte is widened before its
// shift because 0x89 << 24 would not fit a signed int.
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// One PNG chunk without its framing: the four type letters and the payload. The length and CRC are
// checked while parsing and not kept.
struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};

// Splits a PNG into chunks, checking each chunk's CRC; empty on any fault.
std::vector<Chunk> parsePng(const std::vector<uint8_t>& png) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<Chunk> chunks;
    if (png.size() < 8 || memcmp(png.data(), signature, 8) != 0) return {};
    size_t at = 8;
    while (at < png.size()) {
        // A chunk needs at least 12 bytes: length, type and CRC, four each. This check also keeps
        // the subtraction below from wrapping.
        if (png.size() - at < 12) return {};
        const uint64_t length = be32(png, at);
        // Comparing with what is left, instead of adding to the offset, means a huge length cannot
        // overflow.
        if (length > png.size() - at - 12) return {};
        const uint32_t stored = be32(png, at + 8 + static_cast<size_t>(length));
        // The CRC covers the type and the data but not the length field, hence the start at + 4
        // and the size length + 4.
        if (crc32(png.data() + at + 4, static_cast<size_t>(length) + 4) != stored) return {};
        Chunk c;
        c.type.assign(reinterpret_cast<const char*>(png.data() + at + 4), 4);
        c.data.assign(png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                      png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        chunks.push_back(std::move(c));
        // An IHDR at offset 8 with 13 data bytes puts the next chunk at 8 + 12 + 13 = 33.
        at += 12 + static_cast<size_t>(length);
    }
    // A bare signature also gives an empty list, so callers check the count before they index.
    return chunks;
}

TEST(HarnessPng, Crc32MatchesTheStandardCheckValues) {
    const struct {
        const char* text;
        uint32_t crc;
    } cases[] = {
        {"", 0x00000000u},
        {"123456789", 0xCBF43926u},
        {"IEND", 0xAE426082u},  // the CRC every PNG ends with
    };
    for (const auto& c : cases) {
        EXPECT_EQ(crc32(reinterpret_cast<const uint8_t*>(c.text), strlen(c.text)), c.crc) << c.text;
    }
    // Continuing a running value gives the same as one pass.
    const uint8_t* digits = reinterpret_cast<const uint8_t*>("123456789");
    // The CRC of "1234" goes in as the starting value for "56789".
    EXPECT_EQ(crc32(digits + 4, 5, crc32(digits, 4)), 0xCBF43926u);
}

TEST(HarnessPng, EncodesRowsThatDecodeBackToTheImage) {
    RgbImage image;
    image.width = 3;
    image.height = 2;
    image.rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    std::vector<uint8_t> png;
    ASSERT_TRUE(encodePng(image, png));
    const auto chunks = parsePng(png);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    // Width 3 and height 2 as big-endian numbers, then 8 bits per sample, colour type 2 (RGB), and
    // zero for compression, filter and interlace.
    const std::vector<uint8_t> expectHeader = {0, 0, 0, 3, 0, 0, 0, 2, 8, 2, 0, 0, 0};
    EXPECT_EQ(chunks[0].data, expectHeader);

    // Each row is one filter byte and 3 x 3 colour bytes, so two rows make 20. The spare byte lets
    // output that is one byte too long still decode, and the size check then reports it.
    std::vector<uint8_t> raw(2 * (1 + 9) + 1);
    uLongf rawSize = static_cast<uLongf>(raw.size());
    ASSERT_EQ(uncompress(raw.data(), &rawSize, chunks[1].data.data(), static_cast<uLong>(chunks[1].data.size())),
              Z_OK);
    ASSERT_EQ(rawSize, 20u);
    for (int y = 0; y < 2; ++y) {
        // Rows start 10 bytes apart here but 9 apart in the image. Filter 0 leaves the bytes
        // unchanged, so they compare directly.
        EXPECT_EQ(raw[static_cast<size_t>(y) * 10], 0) << "filter byte of row " << y;
        EXPECT_EQ(0, memcmp(&raw[static_cast<size_t>(y) * 10 + 1], &image.rgb[static_cast<size_t>(y) * 9], 9));
    }
    // Pixels read as 0xRRGGBB: 10, 20, 30 at the start of the second row gives 0x0A141E.
    EXPECT_EQ(image.pixel(2, 0), 0x0000FFu);
    EXPECT_EQ(image.pixel(0, 1), 0x0A141Eu);
}

TEST(HarnessPng, RefusesImagesWhoseBytesDoNotMatchTheirSize) {
    RgbImage image;
    image.width = 2;
    image.height = 2;
    // 2 x 2 pixels of three bytes need 12.
    image.rgb.assign(11, 0);  // one byte short
    std::vector<uint8_t> png;
    EXPECT_FALSE(encodePng(image, png));
    EXPECT_TRUE(png.empty());
}

// A path from the Unix root gets the Z: drive, where Wine maps that root; drive and relative paths
// only have their slashes turned.
TEST(HarnessHelpers, WindowsPaths) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/work/main/build/bin/easelry.exe", "Z:\\work\\main\\build\\bin\\easelry.exe"},
        {"C:/users/x", "C:\\users\\x"},
        {"C:\\already", "C:\\already"},
        {"relative/name.ico", "relative\\name.ico"},
    };
    for (const auto& c : cases) EXPECT_EQ(toWindowsPath(c.in), c.out) << c.in;
}

TEST(HarnessHelpers, Le32ReadsOnlyWhatTheBlockHolds) {
    const std::vector<uint8_t> block = {0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(le32(block, 0), 0x12345678);
    // -1 is a real value here, so a read past the end has to be told apart by nullopt.
    EXPECT_EQ(le32(block, 4), -1);
    EXPECT_EQ(le32(block, 5), std::nullopt);
    // Adding 4 to this offset wraps round to 2, which a plain end check would accept.
    EXPECT_EQ(le32(block, SIZE_MAX - 1), std::nullopt);
    EXPECT_EQ(le32({}, 0), std::nullopt);
}

TEST(HarnessHelpers, RegistryKeyRoundTripsAndDeletesItsTree) {
    // The process id keeps runs at the same time out of each other's keys.
    RegistryKey key("Software\\IkonelTest\\HarnessRegistry-" + std::to_string(GetCurrentProcessId()));
    ASSERT_TRUE(key.writeText("Section", "Text", "1"));
    // The zero in the middle shows that binary values are not cut off like strings.
    const std::vector<uint8_t> bytes = {1, 2, 3, 0, 5};
    ASSERT_TRUE(key.writeBinary("Section\\Deeper", "Bytes", bytes));
    EXPECT_EQ(key.readText("Section", "Text"), "1");
    EXPECT_EQ(key.read("Section", "Text")->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(key.readBytes("Section\\Deeper", "Bytes"), bytes);
    EXPECT_EQ(key.readText("Section\\Deeper", "Bytes"), std::nullopt);  // not a string
    EXPECT_EQ(key.readBytes("Section", "Missing"), std::nullopt);
    EXPECT_TRUE(key.removeTree());
    EXPECT_FALSE(key.exists());
    // RegDeleteKeyW fails on a key that still has subkeys, so another run's key survives; the
    // result is ignored for that reason.
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\IkonelTest");
}

TEST(HarnessDrive, StartsFindsAndClosesAKnownProgram) {
    wchar_t system[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    ASSERT_GT(n, 0u);
    const std::string notepad = narrow(std::wstring_view(system, n)) + "\\notepad.exe";
    if (!fileExists(notepad)) GTEST_SKIP() << "no " << notepad;

    Process process;
    LaunchOptions options;
    options.program = notepad;
    std::string error;
    ASSERT_TRUE(process.start(options, &error)) << error;
    HWND window = waitForWindow(process, "Notepad", 20000);
    // This comes before the assertion, which would leave the test at once.
    if (!window) process.terminate();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(windowProcess(window), process.id());
    EXPECT_NE(windowText(window).find("Notepad"), std::string::npos) << windowText(window);
    EXPECT_TRUE(process.settle());
    EXPECT_NE(findChild(window, "Edit", ""), nullptr);

    RgbImage shot;
    EXPECT_TRUE(captureWindow(window, shot));
    const RECT r = windowRect(window);
    EXPECT_GT(shot.width, 0);
    EXPECT_LE(shot.width, r.right - r.left);

    EXPECT_TRUE(postClose(window));
    // Starts at a value other than 0, so an exit code that was never filled in cannot pass as
    // success.
    DWORD code = 99;
    const bool ended = process.waitExit(10000, &code);
    if (!ended) process.terminate();
    EXPECT_TRUE(ended);
    EXPECT_EQ(code, 0u);
}

}  // namespace
}  // namespace easelry::gui
