// Photoshop documents against independent tools: those the program writes
// read in Pillow (the merged image) and ImageMagick (the merged image and
// the layer) as the image format they came from; those ImageMagick writes
// (RGB and RGBA, raw and PackBits, indexed, one and two layers, merged
// images straight and composited over white) read by the program as each
// tool reads them, probed as their kind, and refused when cut short; and
// the kinds the program does not take (CMYK, grey, 16 bits) refused with
// their cause.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "formats/psd_file.h"
#include "interop_support.h"
#include "tool_fixture.h"

namespace easelry::interop {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kWidth = 21, kHeight = 13;  // rows of odd length

class PsdInterop : public ToolFixture {
protected:
    void SetUp() override { requireTools({kPython, kConvert}); }

    // Pillow's reading of the merged image, 0xAARRGGBB, top row first.
    static std::vector<uint32_t> pillowPixels(const std::string& file) {
        pillow("png-rgba '" + file + "' '" + file + ".rgba'");
        return pixelsOf(readFile(file + ".rgba"), 4);
    }
    // ImageMagick's reading of one image of the document: 0 the merged
    // image, 1 the first layer.
    static std::vector<uint32_t> magickPixels(const std::string& file, int index) {
        const std::string out = file + "." + std::to_string(index) + ".im.rgba";
        tool(std::string(kConvert) + " '" + file + "[" + std::to_string(index) + "]' -depth 8 'rgba:" + out + "'");
        return pixelsOf(readFile(out), 4);
    }
    // How many images ImageMagick finds in the document.
    static int magickImages(const std::string& file) {
        std::istringstream in(tool("/usr/bin/identify -format '%p\\n' '" + file + "'"));
        int n = 0;
        for (std::string line; std::getline(in, line);) n += line.empty() ? 0 : 1;
        return n;
    }
    // A source picture of 600 colours with the alpha given (Pillow's
    // make-png: binary, varied or none), made once.
    static std::string source(const std::string& alpha) {
        const std::string png = path("source_" + alpha + ".png");
        if (access(png.c_str(), R_OK) != 0)
            pillow("make-png '" + png + "' " + std::to_string(kWidth) + " " + std::to_string(kHeight) + " 600 " +
                   alpha);
        return png;
    }
};

std::vector<uint32_t> pixelsOfPicture(const Picture& p) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
            const ColorValue c = p.colorAt(x, y);
            out.push_back(argb(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), p.alphaAt(x, y)));
        }
    return out;
}

// The pixels composited over white, to nearest, alpha kept.
std::vector<uint32_t> overWhite(const std::vector<uint32_t>& pixels) {
    std::vector<uint32_t> out;
    for (uint32_t p : pixels) {
        const uint32_t a = p >> 24;
        uint32_t v = a << 24;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t c = p >> shift & 0xFF;
            v |= (255 - a + (c * a + 127) / 255) << shift;
        }
        out.push_back(v);
    }
    return out;
}

// Compares colours taken back out of a composite over white: alpha exactly;
// colour, where alpha is not 0, within what eight bits of composite hold at
// that alpha (255 / 2 alpha) and one more for each side's rounding.
std::string compareUncomposited(const std::vector<uint32_t>& want, const std::vector<uint32_t>& got, int32_t width) {
    if (want.size() != got.size()) return comparePixels(want, got, width);
    std::vector<uint32_t> near = got;
    for (size_t i = 0; i < want.size(); ++i) {
        const int a = int(want[i] >> 24);
        if (a == 0 || int(got[i] >> 24) != a) continue;
        const int slack = 255 / (2 * a) + 2;
        bool close = true;
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = int(want[i] >> shift & 0xFF) - int(got[i] >> shift & 0xFF);
            close = close && d <= slack && -d <= slack;
        }
        if (close) near[i] = want[i];
    }
    return comparePixels(want, near, width);
}

std::vector<uint32_t> opaque(std::vector<uint32_t> pixels) {
    for (uint32_t& p : pixels) p |= 0xFF000000u;
    return pixels;
}

// ---------------------------------------------------------------------------
// Written by the program
// ---------------------------------------------------------------------------

TEST_F(PsdInterop, WrittenDocumentsReadAsTheirFormatInPillowAndImageMagick) {
    forEachCaseFormat("psd", [&](const ImageFormat& rec, const std::string& file) {
        Bytes psd;
        ASSERT_TRUE(writePsd(rec, psd));
        ASSERT_TRUE(writeFile(file, psd));
        const std::string name = path(file);
        const std::vector<uint32_t> want = expectedRgba(rec);

        EXPECT_EQ(magickImages(name), 2) << "the merged image and one layer";
        // The layer holds the format as it is; the merged image holds it
        // over white, which Pillow shows as it is and ImageMagick takes
        // the white out of again.
        EXPECT_EQ(comparePixels(want, magickPixels(name, 1), rec.width), "") << "ImageMagick, the layer";
        EXPECT_EQ(comparePixels(overWhite(want), pillowPixels(name), rec.width, true), "") << "Pillow";
        EXPECT_EQ(compareUncomposited(want, magickPixels(name, 0), rec.width), "") << "ImageMagick, merged";

        // And the program reads the merged image back the same way.
        Picture back;
        PsdInfo info;
        ASSERT_EQ(readPsd(psd, back, kPsdImportMaxSide, PsdAlpha::Transparency, &info), PsdStatus::Ok);
        EXPECT_FALSE(info.alphaUnknown());
        EXPECT_EQ(compareUncomposited(want, pixelsOfPicture(back), rec.width), "") << "the program";
    });
}

// ---------------------------------------------------------------------------
// Made by ImageMagick, read by the program
// ---------------------------------------------------------------------------

enum class Compare : uint8_t {
    Exactly,       // every pixel as both tools read it (colour where alpha is not 0)
    AlphaOnly,     // the merged colours are straight: alpha as the tools read it, colours as Pillow shows them when the
                   // alpha is ignored
    Uncomposited,  // the merged colours are over white: taken out again as ImageMagick does, near the source
};

struct ToolCase {
    const char* name;
    // ImageMagick's arguments; SOURCE_<alpha> stands for a source picture.
    const char* magick;
    uint16_t channels, mode, compression;
    int32_t layerCount;
    int32_t probed;  // the colour format the probe gives
    Compare compare;
    const char* alpha;  // the source picture of the comparison against it
    // ImageMagick 6 codes the layer of its indexed documents with ZIP and
    // then cannot read them back: Pillow alone is the other reader.
    bool magickReads = true;
};

const ToolCase kCases[] = {
    {"RGB", "SOURCE_none -alpha off", 3, kPsdRgb, 1, 1, TrueColor, Compare::Exactly, "none"},
    {"RGB, raw", "SOURCE_none -alpha off +compress", 3, kPsdRgb, 0, 1, TrueColor, Compare::Exactly, "none"},
    {"RGBA of two-level alpha", "SOURCE_binary", 4, kPsdRgb, 1, -1, WindowsXP, Compare::Exactly, "binary"},
    {"RGBA of two-level alpha, raw", "SOURCE_binary +compress", 4, kPsdRgb, 0, -1, WindowsXP, Compare::Exactly,
     "binary"},
    {"RGBA, merged colours straight", "SOURCE_varied", 4, kPsdRgb, 1, -1, WindowsXP, Compare::AlphaOnly, "varied"},
    {"RGBA, merged colours over white",
     "( SOURCE_varied -background white -flatten SOURCE_varied -compose CopyOpacity -composite ) "
     "-compose Over SOURCE_varied",
     4, kPsdRgb, 1, -1, WindowsXP, Compare::Uncomposited, "varied"},
    {"indexed", "SOURCE_none -alpha off -colors 50 -type Palette", 1, kPsdIndexed, 1, 1, Color256, Compare::Exactly,
     "none", false},
    {"two layers of 3 and 4 channels", "SOURCE_none -alpha off SOURCE_none -alpha off SOURCE_binary", 3, kPsdRgb, 1, 2,
     WindowsXP, Compare::Exactly, "none"},
};

class PsdToolFiles : public PsdInterop {
protected:
    // Runs ImageMagick on the case's arguments into `name`.
    static std::string make(const ToolCase& c, const std::string& name) {
        std::string args;
        std::istringstream in(c.magick);
        for (std::string word; in >> word;) {
            if (word.rfind("SOURCE_", 0) == 0) word = source(word.substr(7));
            args += "'" + word + "' ";
        }
        const std::string out = path(name);
        tool(std::string(kConvert) + " " + args + "'" + out + "'");
        return out;
    }
};

TEST_F(PsdToolFiles, ReadAsTheToolsReadThem) {
    int index = 0;
    for (const ToolCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string file = make(c, "tool" + std::to_string(index++) + ".psd");
        const Bytes bytes = readFile(file);
        PsdHeader h;
        ASSERT_EQ(readPsdHeader(bytes, h), PsdStatus::Ok);
        ASSERT_EQ(h.channels, c.channels) << "the tool made another kind of document";
        ASSERT_EQ(h.colorMode, c.mode) << "the tool made another kind of document";

        Picture p;
        PsdInfo info;
        ASSERT_EQ(readPsd(bytes, p, kPsdImportMaxSide, PsdAlpha::Transparency, &info), PsdStatus::Ok);
        ASSERT_EQ(p.width, kWidth);
        ASSERT_EQ(p.height, kHeight);
        EXPECT_EQ(info.layerCount, c.layerCount) << "the tool made another kind of document";
        EXPECT_FALSE(info.alphaUnknown());
        Picture ignored;
        ASSERT_EQ(readPsd(bytes, ignored, kPsdImportMaxSide, PsdAlpha::Ignore), PsdStatus::Ok);

        const std::vector<uint32_t> ours = pixelsOfPicture(p), pil = pillowPixels(file);
        const std::vector<uint32_t> im = c.magickReads ? magickPixels(file, 0) : pil;
        switch (c.compare) {
            case Compare::Exactly:
                EXPECT_EQ(comparePixels(im, ours, kWidth), "") << "ImageMagick";
                EXPECT_EQ(comparePixels(pil, ours, kWidth), "") << "Pillow";
                break;
            case Compare::AlphaOnly: {
                std::vector<uint32_t> alphaOf = ours, pilAlpha = pil, imAlpha = im;
                for (auto* v : {&alphaOf, &pilAlpha, &imAlpha})
                    for (uint32_t& px : *v) px &= 0xFF000000u;
                EXPECT_EQ(comparePixels(imAlpha, alphaOf, kWidth, true), "") << "ImageMagick";
                EXPECT_EQ(comparePixels(pilAlpha, alphaOf, kWidth, true), "") << "Pillow";
                EXPECT_EQ(comparePixels(opaque(pil), pixelsOfPicture(ignored), kWidth, true), "")
                    << "Pillow, the alpha ignored";
                break;
            }
            case Compare::Uncomposited: {
                EXPECT_EQ(compareUncomposited(im, ours, kWidth), "") << "ImageMagick";
                pillow("png-rgba '" + source(c.alpha) + "' '" + file + ".src.rgba'");
                EXPECT_EQ(compareUncomposited(pixelsOf(readFile(file + ".src.rgba"), 4), ours, kWidth), "")
                    << "the source";
                EXPECT_EQ(comparePixels(opaque(pil), pixelsOfPicture(ignored), kWidth, true), "")
                    << "Pillow, the alpha ignored";
                break;
            }
        }
        if (c.channels < 4) {
            EXPECT_EQ(pixelsOfPicture(ignored), ours) << "no alpha to ignore";
        }

        PsdProbe probe;
        EXPECT_EQ(probePsd(bytes, probe), ImportStatus::Ok);
        EXPECT_EQ(probe.colorFormat, c.probed);
        EXPECT_EQ(probe.width, kWidth);
        EXPECT_EQ(probe.height, kHeight);
    }
}

// Tool documents cut anywhere short are refused: the merged image is the
// last thing in them, and every row of it is needed. The probe says the same.
TEST_F(PsdToolFiles, CutShortAreRefused) {
    int index = 0;
    for (const ToolCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = readFile(make(c, "cut" + std::to_string(index++) + ".psd"));
        for (size_t size = 0; size < bytes.size(); ++size) {
            const std::span<const uint8_t> cut(bytes.data(), size);
            Picture p;
            const PsdStatus s = readPsd(cut, p, kPsdImportMaxSide, PsdAlpha::Transparency);
            EXPECT_NE(s, PsdStatus::Ok) << size << " bytes";
            EXPECT_TRUE(p.bits.empty());
            PsdProbe probe;
            EXPECT_NE(probePsd(cut, probe), ImportStatus::Ok) << size << " bytes";
        }
    }
}

// Kinds the reader does not take, each with its cause.
TEST_F(PsdToolFiles, OtherKindsAreRefusedWithTheirCause) {
    const struct {
        const char* name;
        const char* magick;
        PsdStatus read;
        ImportStatus probed;
    } cases[] = {
        {"CMYK", "-alpha off -colorspace CMYK", PsdStatus::NotRgb, ImportStatus::NotRgb},
        {"grey", "-alpha off -colorspace Gray", PsdStatus::NotRgb, ImportStatus::NotRgb},
        {"16 bits a channel", "-alpha off -depth 16", PsdStatus::Unsupported, ImportStatus::Unsupported},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path("other" + std::to_string(index++) + ".psd");
        tool(std::string(kConvert) + " '" + source("none") + "' " + c.magick + " '" + file + "'");
        const Bytes bytes = readFile(file);
        Picture p;
        EXPECT_EQ(readPsd(bytes, p, kPsdImportMaxSide, PsdAlpha::Transparency), c.read);
        PsdProbe probe;
        EXPECT_EQ(probePsd(bytes, probe), c.probed);
    }
}

}  // namespace
}  // namespace easelry::interop
