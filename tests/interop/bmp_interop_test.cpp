// Bitmap files that Pillow and ImageMagick write, of every depth they make
// (1, 4, 8, 16, 24 and 32 bits; plain, RLE8 and bit fields; the core, 40-
// and 124-byte headers), read by the program and compared pixel by pixel
// with each tool's own reading of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "formats/bmp_file.h"
#include "interop_support.h"
#include "tool_fixture.h"

namespace easelry::interop {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr const char* kBmpPillowScript = R"PY(
import sys
from PIL import Image

cmd = sys.argv[1]
if cmd == 'save':
    # save source mode out: the source picture in a Pillow mode, saved as BMP.
    src, mode, out = sys.argv[2], sys.argv[3], sys.argv[4]
    im = Image.open(src).convert('RGBA')
    if mode == 'P':
        im = im.convert('RGB').quantize(200)
    elif mode != 'RGBA':
        im = im.convert(mode)
    im.save(out, format='BMP')
elif cmd == 'rgba':
    # rgba file out: "width height", and the RGBA bytes as Pillow reads the file.
    im = Image.open(sys.argv[2])
    im.load()
    print(im.size[0], im.size[1])
    with open(sys.argv[3], 'wb') as out:
        out.write(im.convert('RGBA').tobytes())
)PY";

constexpr int32_t kWidth = 21, kHeight = 13;  // rows of every depth end inside a byte or need padding

struct ToolCase {
    const char* name;
    const char* pillowMode;  // Pillow saves the source in this mode, or
    const char* magick;      // ImageMagick writes it with these arguments
    uint32_t headerSize;     // the kind of file the tool must have made
    uint16_t bits;
    uint32_t compression;
    bool pillowReadsAlpha;  // Pillow ignores the fourth byte of plain 32-bit files
};

// 5- and 6-bit channels become 8 bits each tool its own way (Pillow cuts
// v x 255 / max down, ImageMagick repeats the top bits, the program takes
// the nearest): they may differ by one.
constexpr int kChannelSlack16 = 1;

const ToolCase kCases[] = {
    {"Pillow 1 bit", "1", nullptr, 40, 1, kBmpRgb, true},
    {"Pillow 8-bit grey", "L", nullptr, 40, 8, kBmpRgb, true},
    {"Pillow 8-bit palette", "P", nullptr, 40, 8, kBmpRgb, true},
    {"Pillow 24 bits", "RGB", nullptr, 40, 24, kBmpRgb, true},
    {"Pillow 32 bits with alpha", "RGBA", nullptr, 40, 32, kBmpRgb, false},
    {"ImageMagick 1 bit", nullptr, "-alpha off -type Palette -colors 2 -compress None BMP3:", 40, 1, kBmpRgb, true},
    {"ImageMagick 4 bits", nullptr, "-alpha off -type Palette -colors 16 -compress None BMP3:", 40, 4, kBmpRgb, true},
    {"ImageMagick 8 bits", nullptr, "-alpha off -type Palette -colors 200 -compress None BMP3:", 40, 8, kBmpRgb, true},
    {"ImageMagick RLE8", nullptr, "-alpha off -type Palette -colors 200 -compress RLE BMP3:", 40, 8, kBmpRle8, true},
    {"ImageMagick RLE8 of few colours", nullptr, "-alpha off -type Palette -colors 5 -compress RLE BMP3:", 40, 8,
     kBmpRle8, true},
    {"ImageMagick 24 bits", nullptr, "-alpha off -type TrueColor BMP3:", 40, 24, kBmpRgb, true},
    {"ImageMagick core header, 4 bits", nullptr, "-alpha off -type Palette -colors 16 BMP2:", 12, 4, kBmpRgb, true},
    {"ImageMagick core header, 24 bits", nullptr, "-alpha off -type TrueColor BMP2:", 12, 24, kBmpRgb, true},
    {"ImageMagick 32-bit bit fields with alpha", nullptr, "-type TrueColorAlpha BMP:", 124, 32, kBmpBitFields, true},
    {"ImageMagick 16 bits 5-6-5", nullptr, "-alpha off -define bmp:subtype=RGB565 BMP:", 124, 16, kBmpBitFields, true},
    {"ImageMagick 16 bits 5-5-5", nullptr, "-alpha off -define bmp:subtype=RGB555 BMP:", 124, 16, kBmpBitFields, true},
};

class BmpInterop : public ToolFixture {
protected:
    void SetUp() override { requireTools({kPython, kConvert}); }

    static std::string bmpPillow(const std::string& args) { return python("bmp_pillow.py", kBmpPillowScript, args); }

    // The picture the files are made from: 600 colours, alpha that varies.
    static std::string source() {
        const std::string png = path("source.png");
        if (access(png.c_str(), R_OK) != 0)
            pillow("make-png '" + png + "' " + std::to_string(kWidth) + " " + std::to_string(kHeight) + " 600 varied");
        return png;
    }
    static std::string make(const ToolCase& c, const std::string& name) {
        const std::string out = path(name);
        if (c.pillowMode)
            bmpPillow("save '" + source() + "' " + c.pillowMode + " '" + out + "'");
        else
            tool(std::string(kConvert) + " '" + source() + "' " + c.magick + "'" + out + "'");
        return out;
    }
    // Each tool's reading, 0xAARRGGBB, top row first.
    static std::vector<uint32_t> pillowPixels(const std::string& file, int32_t& w, int32_t& h) {
        std::istringstream size(bmpPillow("rgba '" + file + "' '" + file + ".rgba'"));
        size >> w >> h;
        return pixelsOf(readFile(file + ".rgba"), 4);
    }
    static std::vector<uint32_t> magickPixels(const std::string& file) {
        tool(std::string(kConvert) + " '" + file + "' -depth 8 'rgba:" + file + ".im.rgba'");
        return pixelsOf(readFile(file + ".im.rgba"), 4);
    }
};

std::vector<uint32_t> pixelsOfPicture(const Picture& p, bool withAlpha = true) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
            const ColorValue c = p.colorAt(x, y);
            out.push_back(argb(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), withAlpha ? p.alphaAt(x, y) : 255));
        }
    return out;
}

// Every byte exactly, or within `slack` of each channel.
std::string compareWithin(const std::vector<uint32_t>& want, const std::vector<uint32_t>& got, int slack) {
    if (slack == 0 || want.size() != got.size()) return comparePixels(want, got, kWidth, true);
    std::vector<uint32_t> near = got;
    for (size_t i = 0; i < want.size(); ++i) {
        bool close = true;
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = int(want[i] >> shift & 0xFF), b = int(got[i] >> shift & 0xFF);
            close = close && a - b <= slack && b - a <= slack;
        }
        if (close) near[i] = want[i];
    }
    return comparePixels(want, near, kWidth, true);
}

TEST_F(BmpInterop, ToolFilesReadAsTheToolsReadThem) {
    int index = 0;
    for (const ToolCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string file = make(c, "tool" + std::to_string(index++) + ".bmp");
        const Bytes bytes = readFile(file);
        BmpHeader h;
        ASSERT_EQ(readBmpHeader(bytes, h), BmpStatus::Ok);
        ASSERT_EQ(h.headerSize, c.headerSize) << "the tool made another kind of file";
        ASSERT_EQ(h.bitCount, c.bits) << "the tool made another kind of file";
        ASSERT_EQ(h.compression, c.compression) << "the tool made another kind of file";

        Picture p;
        std::vector<ColorValue> palette;
        ASSERT_EQ(readBitmap(bytes, p, palette, kBitmapImportMaxSide), BmpStatus::Ok);
        ASSERT_EQ(p.width, kWidth);
        ASSERT_EQ(p.height, kHeight);
        EXPECT_EQ(p.bitCount, c.bits == 32 ? 32 : 24);

        const int slack = c.bits == 16 ? kChannelSlack16 : 0;
        EXPECT_EQ(compareWithin(magickPixels(file), pixelsOfPicture(p), slack), "") << "ImageMagick";
        int32_t w = 0, hh = 0;
        const std::vector<uint32_t> pil = pillowPixels(file, w, hh);
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(hh, kHeight);
        EXPECT_EQ(compareWithin(pil, pixelsOfPicture(p, c.pillowReadsAlpha), slack), "") << "Pillow";

        // Indexed files hand back their colour table, and every pixel is one of its colours.
        if (c.bits <= 8) {
            EXPECT_EQ(palette.size(), h.tableEntries);
            EXPECT_GE(palette.size(), 2u);
            for (int32_t y = 0; y < p.height; ++y)
                for (int32_t x = 0; x < p.width; ++x)
                    EXPECT_NE(std::find(palette.begin(), palette.end(), p.colorAt(x, y)), palette.end())
                        << x << "," << y;
        } else {
            EXPECT_TRUE(palette.empty());
        }

        // The probe agrees: 4, 8, 24 and 32 bits are taken in.
        BitmapProbe probe;
        const ImportStatus status = probeBitmap(bytes, probe);
        const bool takes = c.bits == 4 || c.bits == 8 || c.bits == 24 || c.bits == 32;
        EXPECT_EQ(status, takes ? ImportStatus::Ok : ImportStatus::Unsupported);
        EXPECT_EQ(probe.width, kWidth);
        EXPECT_EQ(probe.height, kHeight);
    }
}

// Tool files cut short are refused. Only RLE files cut inside the codes
// that close them (runs past the row's end, the end-of-line and end-of-
// bitmap marks: ImageMagick codes its rows' padding as pixels) may still be
// read, and then they read as the whole file does. The probe says the same
// of the files it takes in.
TEST_F(BmpInterop, ToolFilesCutShortAreRefused) {
    int index = 0;
    for (const ToolCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = readFile(make(c, "cut" + std::to_string(index++) + ".bmp"));
        Picture whole;
        std::vector<ColorValue> wholePalette;
        ASSERT_EQ(readBitmap(bytes, whole, wholePalette, kBitmapImportMaxSide), BmpStatus::Ok);
        const size_t closing = c.compression == kBmpRle8 ? 8 : 0;
        const bool probed = c.bits == 4 || c.bits == 8 || c.bits == 24 || c.bits == 32;
        for (size_t size = 0; size < bytes.size(); ++size) {
            const std::span<const uint8_t> cut(bytes.data(), size);
            Picture p;
            std::vector<ColorValue> palette;
            const BmpStatus s = readBitmap(cut, p, palette, kBitmapImportMaxSide);
            if (s == BmpStatus::Ok) {
                EXPECT_GE(size + closing, bytes.size()) << size << " bytes read";
                EXPECT_EQ(p.bits, whole.bits) << size << " bytes";
            }
            BitmapProbe probe;
            if (probed) {
                EXPECT_EQ(probeBitmap(cut, probe) == ImportStatus::Ok, s == BmpStatus::Ok) << size << " bytes";
            }
        }
    }
}

}  // namespace
}  // namespace easelry::interop
