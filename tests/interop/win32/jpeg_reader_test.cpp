// JPEG files read through the platform's imaging component, compared with
// what djpeg (libjpeg-turbo) decodes from the same files: baseline and
// progressive, grey and CMYK, and each chroma subsampling, made by
// ImageMagick. Colours may differ by the decoders' rounding and upsampling.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/win32/jpeg_reader.h"
#include "gui_harness.h"

namespace easelry {
namespace {

struct JpegCase {
    const char* name;
    const char* options;  // for convert, before the output name
    int tolerance;        // per channel
};

// A binary PPM (P6) or, for grey files, PGM (P5), maxval 255, as djpeg
// writes them: width, height and rows, grey expanded to RGB.
bool readPpm(const std::vector<uint8_t>& bytes, int& w, int& h, std::vector<uint8_t>& rgb) {
    size_t at = 0;
    auto token = [&]() -> std::string {
        while (at < bytes.size() && (isspace(bytes[at]) || bytes[at] == '#')) {
            if (bytes[at] == '#')
                while (at < bytes.size() && bytes[at] != '\n') ++at;
            else
                ++at;
        }
        std::string t;
        while (at < bytes.size() && !isspace(bytes[at])) t += char(bytes[at++]);
        return t;
    };
    const std::string kind = token();
    if (kind != "P6" && kind != "P5") return false;
    const size_t samples = kind == "P6" ? 3 : 1;
    w = std::atoi(token().c_str());
    h = std::atoi(token().c_str());
    if (token() != "255" || w <= 0 || h <= 0) return false;
    ++at;
    const size_t pixels = size_t(w) * size_t(h);
    if (bytes.size() - at < pixels * samples) return false;
    rgb.resize(pixels * 3);
    for (size_t i = 0; i < pixels * 3; ++i) rgb[i] = bytes[at + (samples == 3 ? i : i / 3)];
    return true;
}

TEST(JpegReader, MatchesDjpegOnTheKindsOfJpegFile) {
    if (!gui::underWine()) GTEST_SKIP() << "needs Wine's Unix side for the reference tools";
    if (GetFileAttributesA("Z:\\usr\\bin\\djpeg") == INVALID_FILE_ATTRIBUTES ||
        GetFileAttributesA("Z:\\usr\\bin\\convert") == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "djpeg or ImageMagick missing";
    const JpegCase cases[] = {
        {"baseline-444", "-sampling-factor 1x1 -quality 92", 3},
        {"baseline-422", "-sampling-factor 2x1 -quality 92", 12},
        {"baseline-420", "-sampling-factor 2x2 -quality 92", 12},
        {"progressive", "-interlace JPEG -quality 90", 12},
        {"grey", "-colorspace Gray -quality 90", 3},
        {"cmyk", "-colorspace CMYK -quality 95", 12},
    };
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string folder = std::string(temp) + "easelry-jpeg-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string unixFolder = gui::unixPathOf(folder);
    ASSERT_FALSE(unixFolder.empty());
    for (const JpegCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string jpg = unixFolder + "/" + c.name + ".jpg", ppm = unixFolder + "/" + c.name + ".ppm";
        // A 45 x 31 picture (odd sizes, so the subsampled edges count) of
        // gradients and a few hard edges.
        const std::string make = "/usr/bin/convert -size 45x31 gradient:red-blue \\( -size 45x31 gradient:yellow-green "
                                 "-rotate 90 -resize 45x31! \\) -compose Multiply -composite -fill white -draw "
                                 "'rectangle 10,8 20,14' " + std::string(c.options) + " '" + jpg + "'";
        ASSERT_TRUE(gui::runUnixShell(make + " && /usr/bin/djpeg -pnm '" + jpg + "' > '" + ppm + "'"));
        auto file = gui::readFile(folder + "\\" + c.name + ".jpg");
        auto reference = gui::readFile(folder + "\\" + c.name + ".ppm");
        ASSERT_TRUE(file && reference);
        int w = 0, h = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(readPpm(*reference, w, h, rgb));
        Picture picture;
        ASSERT_EQ(readJpeg(*file, picture, 8192), JpegStatus::Ok);
        ASSERT_EQ(picture.width, w);
        ASSERT_EQ(picture.height, h);
        int worst = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const ColorValue c2 = picture.colorAt(x, y);
                const uint8_t* want = rgb.data() + (size_t(y) * size_t(w) + size_t(x)) * 3;
                const int got[3] = {int(c2 & 0xFF), int((c2 >> 8) & 0xFF), int((c2 >> 16) & 0xFF)};
                for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(got[k] - int(want[k])));
            }
        EXPECT_LE(worst, c.tolerance);
    }
    gui::runUnixShell("rm -rf '" + unixFolder + "'");
}

TEST(JpegReader, RefusesWhatIsNoJpegAndTruncatedFiles) {
    Picture picture;
    const std::vector<uint8_t> empty;
    EXPECT_EQ(readJpeg(empty, picture, 8192), JpegStatus::Damaged);
    std::vector<uint8_t> notJpeg(200, 0x55);
    EXPECT_EQ(readJpeg(notJpeg, picture, 8192), JpegStatus::Damaged);
    // The start of a JPEG stream, cut after its first marker.
    const std::vector<uint8_t> cut = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0};
    EXPECT_NE(readJpeg(cut, picture, 8192), JpegStatus::Ok);
    EXPECT_TRUE(picture.bits.empty());
}

}  // namespace
}  // namespace easelry
