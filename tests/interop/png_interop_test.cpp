// PNG files and icons holding PNG images, against independent tools: what
// the program writes passes pngcheck and reads the same in Pillow and
// ImageMagick; PNGs that ImageMagick and optipng make in every colour type,
// depth and interlacing decode as Pillow decodes them; damaged files are
// refused with the cause pngcheck also finds; icons that Pillow,
// ImageMagick and icotool make with PNG images open with every image, and
// written again read back in Pillow and icotool with every image intact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "formats/crc32.h"
#include "formats/icon_file.h"
#include "formats/icon_io.h"
#include "formats/png_file.h"
#include "interop_support.h"
#include "tool_fixture.h"

namespace easelry::interop {
namespace {

using Bytes = std::vector<uint8_t>;

// The helpers bring each outside decoder's result into one form, 0xAARRGGBB with the top row
// first, so that it can be compared with pixelsOfPicture or expectedRgba. They work on full paths,
// while writeFile takes names inside the test's directory.
class PngInterop : public ToolFixture {
protected:
    void SetUp() override { requireTools({kPython, kConvert, kIcotool, kPngcheck, kOptipng}); }

    // Pillow's decoding of a PNG, 0xAARRGGBB, top row first.
    static std::vector<uint32_t> pillowPixels(const std::string& file) {
        // The raw pixels go beside the PNG under its own name plus a suffix. magickPixels uses
        // another suffix, so both can be run on one file without overwriting each other's output.
        pillow("png-rgba '" + file + "' '" + file + ".rgba'");
        return pixelsOf(readFile(file + ".rgba"), 4);
    }
    // ImageMagick's.
    static std::vector<uint32_t> magickPixels(const std::string& file) {
        tool(std::string(kConvert) + " '" + file + "' -depth 8 'rgba:" + file + ".im.rgba'");
        return pixelsOf(readFile(file + ".im.rgba"), 4);
    }
    static bool pngcheckPasses(const std::string& file) {
        std::string out;
        // The verdict is the exit status alone. The tool's text is printed only on failure, where
        // it says what it objected to.
        const int rc = run(std::string(kPngcheck) + " -q '" + file + "'", out);
        if (rc != 0) std::cout << out;
        return rc == 0;
    }
};

std::vector<uint32_t> pixelsOfPicture(const Picture& p) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
            // The lowest byte of the colour is passed first and the alpha last: a colour of
            // 0x332211 is handed on as 0x11, 0x22, 0x33. Changing the order here would make
            // correct decodings look as if red and blue were exchanged.
            const ColorValue c = p.colorAt(x, y);
            out.push_back(argb(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), p.alphaAt(x, y)));
        }
    return out;
}

// Whether the file holds a chunk of the type.
bool hasChunk(const Bytes& f, const char* type) {
    // Starts after the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the data and a
    // 4-byte CRC, hence 12 bytes besides the data. With its 13 data bytes IHDR ends at 8 + 12 + 13
    // = 33, where the next chunk is looked at. The loop condition keeps the length and type reads
    // inside the file; neither signature nor CRC is checked.
    for (size_t at = 8; at + 12 <= f.size();) {
        if (std::memcmp(f.data() + at + 4, type, 4) == 0) return true;
        at += 12 + (uint32_t(f[at]) << 24 | uint32_t(f[at + 1]) << 16 | uint32_t(f[at + 2]) << 8 | f[at + 3]);
    }
    return false;
}

// A photo-like picture: smooth ramps with some noise, and alpha that varies.
Picture photoPicture(int32_t w, int32_t h, uint32_t seed) {
    Picture p;
    EXPECT_TRUE(makePicture(p, w, h, 32));
    // The standard fixes the sequence mt19937 gives for a seed, so the same size and seed produce
    // the same picture on every run and platform.
    std::mt19937 rng(seed);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* px = p.bits.data() + size_t(y) * p.stride() + 4 * size_t(x);
            // The max keeps a picture one pixel wide or high from dividing by zero. Noise of 0 to
            // 8 on top of a ramp that reaches 255 can pass the byte's range and wraps on purpose
            // of the cast: 255 + 8 = 263 is stored as 7. Both sides are compared with the stored
            // value, so that does no harm.
            px[0] = uint8_t(x * 255 / std::max(w - 1, 1) + rng() % 9);
            px[1] = uint8_t(y * 255 / std::max(h - 1, 1));
            px[2] = uint8_t((x + y) * 3 + rng() % 5);
            // Alpha is either 0 or between 128 and 255. Pixel (0, 0) gives 0, so the 1 x 1 picture
            // is wholly transparent; pixel (1, 0) gives 7 % 3 = 1 and so 128 + 1 = 129.
            // Transparent pixels still carry colour.
            px[3] = uint8_t((x * 7 + y * 5) % 3 == 0 ? 0 : 128 + (x + y) % 128);
        }
    return p;
}

// ---------------------------------------------------------------------------
// Written by the program
// ---------------------------------------------------------------------------

TEST_F(PngInterop, WrittenPngsPassPngcheckAndReadTheSameInPillowAndImageMagick) {
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {17, 5}, {48, 48}, {256, 256}};
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(::testing::Message() << w << "x" << h);
        const Picture p = photoPicture(w, h, uint32_t(w + h));
        Bytes png;
        ASSERT_TRUE(encodePng(p, png));
        const std::string name = "written_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
        ASSERT_TRUE(writeFile(name, png));
        EXPECT_TRUE(pngcheckPasses(path(name)));
        // One expectation, taken from the picture itself, serves both readers. If just one of them
        // disagrees, the file is probably read differently; if both do, the encoder is the first
        // place to look.
        const std::vector<uint32_t> want = pixelsOfPicture(p);
        EXPECT_EQ(comparePixels(want, pillowPixels(path(name)), w, true), "");
        EXPECT_EQ(comparePixels(want, magickPixels(path(name)), w, true), "");
    }

    // Image formats of every colour format, with their Screen and Inverse pixels.
    forEachCaseFormat("png", [&](const ImageFormat& rec, const std::string& name) {
        Bytes png;
        // An ASSERT inside the lambda returns from the lambda only, so a format that fails here
        // does not keep the remaining ones from being tried.
        ASSERT_TRUE(pngFromFormat(rec, png));
        ASSERT_TRUE(writeFile(name, png));
        EXPECT_TRUE(pngcheckPasses(path(name)));
        EXPECT_EQ(comparePixels(expectedRgba(rec), pillowPixels(path(name)), rec.width), "");
        EXPECT_EQ(comparePixels(expectedRgba(rec), magickPixels(path(name)), rec.width), "");
    });
}

// ---------------------------------------------------------------------------
// Made by the tools, read by the program
// ---------------------------------------------------------------------------

struct Kind {
    // The colour type and bit depth as PNG's header numbers them: 0 is grey, 2 RGB, 3 palette, 4
    // grey with alpha and 6 RGB with alpha. The depth is in bits per sample, or per index for a
    // palette.
    uint8_t type, depth;
    // The source picture: Pillow's make-png arguments after the size, or
    // ImageMagick's arguments that make it.
    const char* pillowPattern;
    // Each row sets one of the two patterns and leaves the other null, and the test chooses the
    // tool by that. A new row has to do the same: with both null there would be no picture to
    // convert.
    const char* magickSource;
};

// Together the rows cover every pairing of colour type and depth that PNG allows. Grey at 1 bit
// and RGB at 8 bits appear twice, without and with on-or-off transparency, which these types can
// only express through a tRNS chunk. The colour counts stay within the depth, such as 16 greys for
// 4 bits; more would not survive the conversion unchanged.
const Kind kKinds[] = {
    {0, 1, "2 none grey", nullptr},
    {0, 1, "2 binary grey", nullptr},
    {0, 2, "4 binary grey", nullptr},
    {0, 4, "16 none grey", nullptr},
    {0, 8, "200 binary grey", nullptr},
    {0, 16, nullptr, "gradient:black-white"},
    {2, 8, "600 none", nullptr},
    {2, 8, "600 binary", nullptr},
    {2, 16, nullptr, "gradient:red-blue"},
    {3, 1, "2 none", nullptr},
    {3, 2, "3 none", nullptr},
    {3, 4, "12 bycolour", nullptr},
    {3, 8, "200 bycolour", nullptr},
    {4, 8, "256 varied grey", nullptr},
    {4, 16, nullptr, "'gradient:rgba(255,255,255,1)-rgba(0,0,0,0.2)' -colorspace Gray"},
    {6, 8, "600 varied", nullptr},
    {6, 16, nullptr, "'gradient:rgba(255,0,0,1)-rgba(0,60,255,0.2)'"},
};

TEST_F(PngInterop, ToolFilesOfEveryKindDecodeAsPillowDecodesThem) {
    // At one bit a pixel, the rows of the seven passes are 3, 3, 6, 5, 11, 10 and 21 bits long for
    // this width, so each ends inside a byte. A size such as 16 x 16 would lose these cases.
    constexpr int32_t w = 21, h = 13;  // every Adam7 pass holds pixels, none a whole number of bytes
    std::set<std::tuple<int, int, int>> optipngKinds;
    int index = 0;
    for (const Kind& k : kKinds) {
        for (const bool interlaced : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "type " << int(k.type) << " depth " << int(k.depth)
                                              << (interlaced ? " interlaced " : " ")
                                              << (k.pillowPattern ? k.pillowPattern : k.magickSource));
            // The number advances for every kind and each interlacing, so the 17 rows give names
            // from kind0 to kind33 and no file is overwritten by a later round.
            const std::string base = "kind" + std::to_string(index++);
            // What convert reads: either a size and a generated gradient, or, once replaced below,
            // the quoted path of a PNG made by Pillow. This line runs for both sorts of row, and
            // the empty string stands in for a null pointer, which must not be appended to a
            // std::string.
            std::string source = "-size " + std::to_string(w) + "x" + std::to_string(h) + " " +
                                 (k.magickSource ? k.magickSource : "");
            if (k.pillowPattern) {
                source = path(base + "_src.png");
                pillow("make-png '" + source + "' " + std::to_string(w) + " " + std::to_string(h) + " " +
                       k.pillowPattern);
                source = "'" + source + "'";
            }
            const std::string made = path(base + ".png");
            tool(std::string(kConvert) + " " + source + " -define png:color-type=" + std::to_string(k.type) +
                 " -define png:bit-depth=" +
                 std::to_string(k.depth) + " -interlace " + (interlaced ? "PNG" : "none") + " '" + made + "'");

            const Bytes bytes = readFile(made);
            PngHeader header;
            ASSERT_EQ(readPngHeader(bytes, header), PngStatus::Ok);
            // The defines only ask for a type and depth, so the header is checked before decoding;
            // otherwise a row could quietly test some other kind. The expected value is in
            // parentheses because the macro would take the commas inside the braces for separate
            // arguments.
            ASSERT_EQ(header, (PngHeader{uint32_t(w), uint32_t(h), k.depth, k.type, uint8_t(interlaced)}))
                << "ImageMagick made another kind of file";
            Picture p;
            ASSERT_EQ(decodePng(bytes, p, 256), PngStatus::Ok);
            // The condition before the question mark is the whole chain. Types 4 and 6 carry alpha
            // themselves and others get it from tRNS, giving 32 bits; everything else is widened
            // to 24, even a grey picture of 1 bit.
            EXPECT_EQ(p.bitCount, k.type == 4 || k.type == 6 || hasChunk(bytes, "tRNS") ? 32 : 24);
            // Pillow's output has 8 bits a sample, so for the 16-bit kinds this also requires the
            // program to reduce samples to the same values.
            EXPECT_EQ(comparePixels(pillowPixels(made), pixelsOfPicture(p), w, true), "");

            // optipng reduces the file to the smallest kind that holds it.
            const std::string optimised = path(base + "_opt.png");
            // With -force an output is written even when nothing was gained, so there is a file to
            // read below. The -i option sets the interlacing wanted, keeping both variants in the
            // test after optimising.
            tool(std::string(kOptipng) + " -quiet -force -o2 -i" + (interlaced ? "1" : "0") + " -out '" + optimised +
                 "' '" + made + "'");
            const Bytes opt = readFile(optimised);
            ASSERT_EQ(readPngHeader(opt, header), PngStatus::Ok);
            optipngKinds.insert({header.colorType, header.bitDepth, header.interlace});
            ASSERT_EQ(decodePng(opt, p, 256), PngStatus::Ok);
            EXPECT_EQ(comparePixels(pillowPixels(optimised), pixelsOfPicture(p), w, true), "");
        }
    }
    // optipng's choices add kinds of their own.
    EXPECT_GE(optipngKinds.size(), 8u);
}

// Damaged files: the program's cause, and pngcheck's agreement that they are broken.
TEST_F(PngInterop, DamagedFilesAreRefusedWithTheirCause) {
    const std::string made = path("damage_src.png");
    pillow("make-png '" + path("damage_pattern.png") + "' 21 13 600 none");
    tool(std::string(kConvert) + " '" + path("damage_pattern.png") + "' -define png:color-type=2 '" + made + "'");
    const Bytes good = readFile(made);
    Picture p;
    // The undamaged file must decode first. Without this, a refusal below could have nothing to do
    // with the damage.
    ASSERT_EQ(decodePng(good, p, 256), PngStatus::Ok);

    // The chunks of the file, to be changed and put together again with right CRCs.
    struct Chunk {
        std::string type;
        Bytes data;
    };
    std::vector<Chunk> chunks;
    for (size_t at = 8; at + 12 <= good.size();) {
        const uint32_t n = uint32_t(good[at]) << 24 | uint32_t(good[at + 1]) << 16 | uint32_t(good[at + 2]) << 8 |
                           good[at + 3];
        // The type is the 4 bytes after the length and the data the n bytes after that. The stored
        // CRC is dropped, since fileOf works out a new one. The ranges are not checked against the
        // file's end; the successful decoding above is what this relies on.
        chunks.push_back({std::string(good.begin() + at + 4, good.begin() + at + 8),
                          Bytes(good.begin() + at + 8, good.begin() + at + 8 + n)});
        at += 12 + n;
    }
    // Puts a file together from the signature and the chunks. In each chunk the length counts only
    // the data, while the CRC covers type and data but not the length. Both are written with the
    // highest byte first: a length of 13 becomes 00 00 00 0D.
    auto fileOf = [](const std::vector<Chunk>& cs) {
        Bytes f = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        for (const Chunk& c : cs) {
            Bytes typeAndData(c.type.begin(), c.type.end());
            typeAndData.insert(typeAndData.end(), c.data.begin(), c.data.end());
            for (uint32_t v : {uint32_t(c.data.size())})
                for (int s = 24; s >= 0; s -= 8) f.push_back(uint8_t(v >> s));
            f.insert(f.end(), typeAndData.begin(), typeAndData.end());
            const uint32_t crc = crc32(typeAndData);
            for (int s = 24; s >= 0; s -= 8) f.push_back(uint8_t(crc >> s));
        }
        return f;
    };
    // The edit works on a copy, so each case starts from the undamaged chunks. As the CRCs are
    // computed after the edit, the decoder cannot refuse the file for a wrong checksum and has to
    // find the intended cause.
    auto edited = [&](auto edit) {
        std::vector<Chunk> cs = chunks;
        edit(cs);
        return fileOf(cs);
    };
    // Returns a reference so that the caller's change lands in its copy of the list. A missing
    // type is recorded as a failure, but something must still be returned, so the first chunk is;
    // the list may therefore not be empty.
    auto find = [](std::vector<Chunk>& cs, const char* type) -> Chunk& {
        for (Chunk& c : cs)
            if (c.type == type) return c;
        ADD_FAILURE() << "no " << type;
        return cs.front();
    };
    // Taking the file apart and joining it unchanged must give the same bytes. After that, a
    // refused case can be put down to its edit and not to the rebuilding, and the CRC routine has
    // been checked against ImageMagick's values.
    ASSERT_EQ(fileOf(chunks), good);

    struct Case {
        const char* what;
        Bytes file;
        PngStatus status;
    };
    // In IHDR's data, width and height take bytes 0 to 7, byte 8 is the depth and byte 12 the
    // interlace method. RGB allows depths 8 and 16 only, and the methods are 0 and 1, so 4 and 2
    // are invalid. The first case is cut from the original bytes, not rebuilt. In the last, the
    // renamed chunk is a well-formed one of another type, so what is wrong is the lack of image
    // data.
    const Case cases[] = {
        {"cut inside the image data", Bytes(good.begin(), good.begin() + ptrdiff_t(good.size() / 2)),
         PngStatus::Truncated},
        {"depth 4 for RGB", edited([&](std::vector<Chunk>& cs) { find(cs, "IHDR").data[8] = 4; }),
         PngStatus::BadHeader},
        {"interlace method 2", edited([&](std::vector<Chunk>& cs) { find(cs, "IHDR").data[12] = 2; }),
         PngStatus::BadHeader},
        {"IHDR not first", edited([&](std::vector<Chunk>& cs) { std::swap(cs[0], cs[1]); }), PngStatus::BadHeader},
        {"compressed data damaged", edited([&](std::vector<Chunk>& cs) {
             Chunk& c = find(cs, "IDAT");
             // Starting at 2 leaves the two-byte zlib header intact, so the fault lies in the
             // compressed data itself. Every seventh byte is changed, at 2, 9, 16 and so on.
             for (size_t i = 2; i < c.data.size(); i += 7) c.data[i] ^= 0x5A;
         }),
         PngStatus::Damaged},
        {"no image data", edited([&](std::vector<Chunk>& cs) { find(cs, "IDAT").type = "tEXt"; }),
         PngStatus::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decodePng(c.file, p, 256), c.status);
        ASSERT_TRUE(writeFile("damaged.png", c.file));
        std::string out;
        // Only a non-zero exit is required of pngcheck. The cause is compared for the program
        // alone, as the two do not share status values.
        EXPECT_NE(run(std::string(kPngcheck) + " -q '" + path("damaged.png") + "'", out), 0) << "pngcheck passes it";
    }
}

// ---------------------------------------------------------------------------
// Icons with PNG images
// ---------------------------------------------------------------------------

TEST_F(PngInterop, IconsWithPngImagesOpenAndWriteBackWhole) {
    // Sources: RGBA pictures, and PNGs of other colour types for icotool to store as they are.
    auto makePng = [&](const std::string& name, int32_t side, const std::string& pattern) {
        pillow("make-png '" + path(name) + "' " + std::to_string(side) + " " + std::to_string(side) + " " + pattern);
        return path(name);
    };
    const std::string s16 = makePng("i16.png", 16, "40 binary"), s32 = makePng("i32.png", 32, "600 varied"),
                      s48 = makePng("i48.png", 48, "30 bycolour"), s256 = makePng("i256.png", 256, "600 varied");
    // Two PNGs that are not RGB with alpha, one with a palette and one grey with alpha. They go to
    // icotool with --raw, so they sit in the icon unconverted and the program must open these
    // colour types inside an icon as well.
    const std::string palette48 = path("i48_palette.png"), grey32 = path("i32_grey.png");
    tool(std::string(kConvert) + " '" + s48 + "' -define png:color-type=3 '" + palette48 + "'");
    tool(std::string(kConvert) + " '" + makePng("i32g.png", 32, "16 varied grey") +
         "' -define png:color-type=4 '" + grey32 + "'");

    struct Maker {
        const char* what;
        // Empty for Pillow, whose icon is made by the script before the loop; the loop runs a
        // command only where there is one.
        std::string command;  // writes the icon file named below
        std::string file;
        size_t images;
    };
    const Maker makers[] = {
        {"Pillow", "", path("pillow.ico"), 4},
        {"ImageMagick", std::string(kConvert) + " '" + s16 + "' '" + s32 + "' '" + s48 + "' '" + s256 + "' '" +
                            path("magick.ico") + "'",
         path("magick.ico"), 4},
        {"icotool", std::string(kIcotool) + " -c -o '" + path("icotool.ico") + "' '" + s16 + "' --raw='" + grey32 +
                        "' --raw='" + palette48 + "' --raw='" + s256 + "'",
         path("icotool.ico"), 4},
    };
    // Pillow is given a single 256-pixel source and four sizes, so its smaller images are not the
    // pictures made above. That is why the loop compares with Pillow's reading of each icon
    // instead of with the source files.
    pillow("save-ico '" + path("pillow.ico") + "' '" + s256 + "' 16 32 48 256");
    for (const Maker& m : makers) {
        SCOPED_TRACE(m.what);
        if (!m.command.empty()) tool(m.command);

        // Every image as Pillow sees it, in directory order.
        const std::string prefix = m.file + "_in_";
        std::istringstream lines(pillow("ico '" + m.file + "' '" + prefix + "'"));
        const IconReadResult r = programRead(m.file);
        ASSERT_EQ(r.status, IconReadStatus::Read);
        EXPECT_EQ(r.entriesLeftOut, 0u);
        EXPECT_TRUE(r.notices.empty());
        ASSERT_EQ(r.workspace.formats.size(), m.images);
        size_t index = 0;
        int32_t width = 0, height = 0;
        size_t fromPng = 0;
        // When the lines run out, the failed read leaves index as the last line set it. With four
        // images that is 3, and the check after the loop compares 3 + 1 with the number expected,
        // which also catches output with no lines at all.
        while (lines >> index >> width >> height) {
            // One image of each size; icotool may store a bitmap of few colours in fewer bits.
            const auto rec = std::find_if(r.workspace.formats.begin(), r.workspace.formats.end(),
                                          [&](const ImageFormat& f) { return f.width == width && f.height == height; });
            ASSERT_NE(rec, r.workspace.formats.end()) << width << "x" << height;
            fromPng += rec->storedAsPng;
            // Reads as an implication: if a record came from a PNG, it must be WindowsXP. This
            // holds for the palette and grey PNGs too, whatever type they were stored in.
            EXPECT_TRUE(!rec->storedAsPng || rec->colorFormat == WindowsXP);
            EXPECT_EQ(comparePixels(pixelsOf(readFile(prefix + std::to_string(index) + ".rgba"), 4), expectedRgba(*rec),
                                    width),
                      "")
                << width << "x" << height;
        }
        EXPECT_EQ(index + 1, m.images);
        // Without at least one image from a PNG, the icon would pass without testing what this
        // test is about.
        EXPECT_GE(fromPng, 1u);

        // Written by the program and read back by Pillow and icotool.
        const Bytes written = writeIconFile(r.workspace, ResourceType::Icon);
        const std::string out = m.file + "_out.ico";
        // writeFile wants a name inside the test's directory, so the directory that path() put in
        // front is cut off again.
        ASSERT_TRUE(writeFile(out.substr(dir_.size()), written));
        // The records in file order. Entry i of the directory, line i of Pillow's output and
        // icotool's image i + 1 are all matched with order[i] below.
        const std::vector<int> order = iconFileRecords(r.workspace, ResourceType::Icon);
        IconDirectory dir;
        ASSERT_EQ(readIconDirectory(written, dir), IconDirectoryStatus::Ok);
        ASSERT_EQ(dir.entries.size(), m.images);
        std::istringstream back(pillow("ico '" + out + "' '" + out + "_'"));
        std::string listing;
        ASSERT_EQ(run(std::string(kIcotool) + " -l '" + out + "'", listing), 0) << listing;
        EXPECT_EQ(size_t(std::count(listing.begin(), listing.end(), '\n')), m.images) << listing;
        // icotool extracts all images at once (its -i picks the first of several PNG images).
        const std::string extractedDir = out + "_x";
        tool("mkdir -p '" + extractedDir + "' && " + kIcotool + " -x -o '" + extractedDir + "' '" + out + "'");
        // The file name without directory and extension, as icotool uses it for its output. Taking
        // off the position of the slash, the slash itself and the four characters of ".ico"
        // explains the 5: magick.ico_out.ico gives magick.ico_out.
        const std::string stem = out.substr(out.rfind('/') + 1, out.size() - out.rfind('/') - 5);
        for (size_t i = 0; i < order.size(); ++i) {
            const ImageFormat& rec = r.workspace.formats[size_t(order[i])];
            SCOPED_TRACE(::testing::Message() << rec.width << "x" << rec.height);
            // PNG-compressed where it came in so or is 256 pixels wide; every PNG passes pngcheck.
            const IconDirEntry& e = dir.entries[i];
            const Bytes block(written.begin() + e.imageOffset, written.begin() + e.imageOffset + e.bytesInResource);
            // An equality, so it fails both ways: when a PNG image was turned into a bitmap, and
            // when a smaller bitmap was compressed without need.
            EXPECT_EQ(startsWithPngSignature(block), rec.storedAsPng || rec.width == 256);
            if (startsWithPngSignature(block)) {
                const std::string name = "block_" + std::to_string(i) + ".png";
                ASSERT_TRUE(writeFile(name, block));
                EXPECT_TRUE(pngcheckPasses(path(name)));
            }
            ASSERT_TRUE(back >> index >> width >> height);
            EXPECT_EQ(width, rec.width);
            EXPECT_EQ(comparePixels(expectedRgba(rec), pixelsOf(readFile(out + "_" + std::to_string(i) + ".rgba"), 4),
                                    rec.width),
                      "");
            // icotool names its files by stem, one-based number, size and bit depth. A first image
            // of 16 x 16 at 32 bits from the stem pillow.ico_out would be
            // pillow.ico_out_1_16x16x32.png, so a wrong depth in the directory shows as a file
            // that cannot be found.
            const std::string extracted = extractedDir + "/" + stem + "_" + std::to_string(i + 1) + "_" +
                                          std::to_string(rec.width) + "x" + std::to_string(rec.height) + "x" +
                                          std::to_string(rec.bitCount()) + ".png";
            EXPECT_EQ(comparePixels(expectedRgba(rec), pillowPixels(extracted), rec.width), "");
        }
        // Opened again, the same images.
        const IconReadResult again = readIconFile(written.data(), written.size(), Workspace{}, quietPalette());
        ASSERT_EQ(again.status, IconReadStatus::Read);
        // Compared with the program's first output, not the tool's icon, whose bytes may
        // legitimately differ. From the first writing on, opening and writing must change nothing.
        EXPECT_EQ(writeIconFile(again.workspace, ResourceType::Icon), written);
    }
}

}  // namespace
}  // namespace easelry::interop
