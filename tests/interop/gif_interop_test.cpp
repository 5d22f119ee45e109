// GIF files the program writes, read by Pillow and ImageMagick and compared
// pixel by pixel with what the program holds; and GIF files that Pillow,
// ImageMagick and gifsicle write, read by the program.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "formats/gif_file.h"
#include "formats/icon_file.h"
#include "interop_support.h"
#include "tool_fixture.h"

namespace easelry::interop {
namespace {

// Builds small pictures and GIFs, passes them between the program and three outside tools, and
// checks that both sides see the same pixels. For files the program writes, makeRecord turns an
// index function into a record, planGifSave and writeGifImage save it, and savedRgba works out
// from the record what a reader should show. For files the tools write, gifRead loads the file and
// expectSameAsPillow holds the result against Pillow's reading. Pictures are compared as
// 0xAARRGGBB vectors, top row first, and an empty string from comparePixels means they agree.
// Files must exist under path() before a tool or gifRead is pointed at them.
constexpr const char* kGifsicle = "/usr/bin/gifsicle";

// The first argument picks the command, and the answer goes to standard output, which the C++ side
// parses. The list for 'indices' is split at white space, so neither path on a line may contain a
// space. In 'make', a kind that starts with png saves an RGB picture and exits early; of the
// others, those starting with 16 give 24x20 pixels in 16 colours and the rest 64x64 in 256. The
// multiplier 37 is odd, so the red values of up to 256 entries all differ and no two colours
// coincide.
constexpr const char* kGifPillowScript = R"PY(
import sys
from PIL import Image

cmd = sys.argv[1]
if cmd == 'rgba':
    # The first frame as Pillow shows it: "width height" and the RGBA bytes.
    im = Image.open(sys.argv[2])
    im.load()
    print(im.size[0], im.size[1])
    with open(sys.argv[3], 'wb') as out:
        out.write(im.convert('RGBA').tobytes())
elif cmd == 'indices':
    # Files listed as "gif raw" lines: how many decode to other indices.
    bad = []
    for line in open(sys.argv[2]):
        gif, raw = line.split()
        im = Image.open(gif)
        im.load()
        if im.tobytes() != open(raw, 'rb').read():
            bad.append(gif)
    print(len(bad), ' '.join(bad[:5]))
elif cmd == 'make':
    # make kind out: a paletted picture of a pattern, saved as GIF.
    kind, out = sys.argv[2], sys.argv[3]
    if kind.startswith('png'):
        # png<colours> out width height: an RGB picture for the other tools
        n, w, h = int(kind[3:]), int(sys.argv[4]), int(sys.argv[5])
        im = Image.new('RGB', (w, h))
        for y in range(h):
            for x in range(w):
                k = (x * 5 + y * 11 + (x * y) // 3) % n
                im.putpixel((x, y), ((k * 37) % 256, (k * 91 + 17) % 256, (k * 53 + 5) % 256))
        im.save(out)
        sys.exit(0)
    n, w, h = (16, 24, 20) if kind.startswith('16') else (256, 64, 64)
    im = Image.new('P', (w, h))
    im.putpalette([v for i in range(n) for v in ((i * 37) % 256, (i * 91 + 17) % 256, (i * 53 + 5) % 256)])
    for y in range(h):
        for x in range(w):
            im.putpixel((x, y), (x * 7 + y * 13 + (x * y) // 5) % n)
    if kind == '16_comment_loop_transparent':
        im.save(out, comment=b'a comment', loop=0, transparency=5)
    elif kind == '256_interlaced':
        im.save(out, interlace=True)
    elif kind == '16_local_table':
        im.save(out, include_color_table=True)
)PY";

class GifInterop : public ToolFixture {
protected:
    void SetUp() override { requireTools({kPython, kConvert, kGifsicle}); }

    // The first word of args is the script's command; the return value is what the script printed.
    static std::string gifPillow(const std::string& args) {
        return python("gif_pillow.py", kGifPillowScript, args);
    }
    // The first frame as Pillow composes it on its screen.
    static std::vector<uint32_t> pillowPixels(const std::string& gif, int32_t& w, int32_t& h) {
        // Building this stream runs the script, which also writes the .rgba file read below, so it
        // has to come first.
        std::istringstream size(gifPillow("rgba '" + gif + "' '" + gif + ".rgba'"));
        size >> w >> h;
        return pixelsOf(readFile(gif + ".rgba"), 4);
    }
    // Starts from an empty workspace and a fresh palette state, so one file's result cannot depend
    // on the file read before it.
    static GifReadResult gifRead(const std::string& fullPath) {
        const std::vector<uint8_t> bytes = readFile(fullPath);
        return readGifFile(bytes.data(), bytes.size(), Workspace{}, quietPalette());
    }
};

// ---------------------------------------------------------------------------
// Files the program writes
// ---------------------------------------------------------------------------

constexpr int kScreen = -1, kInverse = -2;

// A record of `bits` (4 or 8) drawn from f(x, y): an index, kScreen or
// kInverse. The table has black first and white last.
template <typename F>
ImageFormat makeRecord(int32_t w, int32_t h, int bits, F f) {
    // The record is made by way of a packed DIB and makeFormatFromDib, not filled in by hand, so
    // it has the layout the program itself gives an image.
    DibPixels px;
    px.width = w;
    px.height = h;
    px.bitCount = bits;
    const uint32_t n = 1u << bits;
    // Green is 255 - i, so the entries between black and white differ from one another and from
    // both ends: entry 1 is (29, 254, 10). A colour therefore stands for exactly one index.
    for (uint32_t i = 0; i < n; ++i)
        px.palette.push_back(i == 0       ? kBlack
                             : i == n - 1 ? kWhite
                                          : rgb(uint8_t(i * 29), uint8_t(255 - i), uint8_t(i * 7 + 3)));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Ordinary results of f must lie below n, because the palette lookup below has no
            // range check.
            const int v = f(x, y);
            // A Screen pixel is black with its mask bit set and an Inverse pixel is white with its
            // mask bit set. At 4 bits kInverse becomes index 15 and kScreen index 0; the mask bit
            // is what tells them from plain white and black.
            const uint32_t index = v == kScreen ? 0 : v == kInverse ? n - 1 : uint32_t(v);
            px.pixels.push_back(px.palette[index] | 0xFF000000u);
            px.mask.push_back(v < 0);
        }
    std::vector<uint8_t> dib;
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
    // After a failure the code runs on to at(0) below, which checks its index.
    EXPECT_TRUE(buildPackedDib(px, dib));
    Workspace ws;
    PaletteState pal = quietPalette();
    Notices notices;
    EXPECT_EQ(makeFormatFromDib(ws, pal, notices, dib.data(), dib.size()), DibResult::Made);
    return ws.formats.at(0);
}

// What a reader should show of the saved record: Inverse pixels in Color A,
// transparent ones clear (or in Color B when no index was free).
std::vector<uint32_t> savedRgba(const ImageFormat& rec, const GifSavePlan& plan, int32_t colorA, int32_t colorB) {
    std::vector<uint32_t> out;
    // ColorValue holds red in its lowest byte, so the channels are taken apart and put in argb
    // order.
    auto opaque = [&](uint32_t index) {
        const ColorValue c = rec.tableColor(index);
        return argb(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 255);
    };
    for (int32_t y = 0; y < rec.height; ++y)
        for (int32_t x = 0; x < rec.width; ++x) {
            const uint32_t v = rec.indexAt(x, y);
            // The mask is tested first, so an unmasked white pixel keeps its own colour and only a
            // masked white one counts as Inverse. A clear pixel is written as 0, and comparePixels
            // then looks at nothing but the reader's alpha there.
            if (!rec.maskBit(x, y))
                out.push_back(opaque(v));
            else if (isWhite(rec.tableColor(v)))
                out.push_back(opaque(uint32_t(colorA)));
            else
                out.push_back(plan.transparentIndex >= 0 ? 0u : opaque(uint32_t(colorB)));
        }
    return out;
}

// colorA and colorB are indexes into the colour table of rec, not colours.
struct WriteCase {
    const char* name;
    ImageFormat rec;
    int32_t colorA, colorB;
};

std::vector<WriteCase> writeCases() {
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 rng(8);
    // In the third case each index falls on seven or eight of the 1920 pixels and the diagonal
    // takes away at most one of them, so all 256 stay in use and no index is free for
    // transparency. In the last case plain pixels use indexes 0 to 6, so Inverse pixels shown in
    // Color A, index 9, cannot be mistaken for them.
    return {
        {"16 colours, transparent",
         makeRecord(32, 32, 4, [](int x, int y) { return (x * y) % 9 == 4 ? kScreen : (x + 3 * y) % 13; }), 0, 15},
        // 4096 pixels of 255 colours fill the code table
        {"256 colours of noise, transparent",
         makeRecord(64, 64, 8,
                    [&](int, int) {
                        // Drawing 255 as Screen leaves index 255 without a plain pixel, so one
                        // index can be free for transparency.
                        const int v = int(rng() % 256);
                        return v == 255 ? kScreen : v;
                    }),
         0, 255},
        {"256 colours all in use",
         makeRecord(48, 40, 8, [](int x, int y) { return x == y ? kScreen : (x + 48 * y) % 256; }), 3, 200},
        {"Inverse and transparent",
         makeRecord(20, 12, 4,
                    [](int x, int y) { return (x + y) % 6 == 0   ? kInverse
                                              : (x + y) % 6 == 1 ? kScreen
                                                                 : x % 7; }),
         9, 15},
    };
}

TEST_F(GifInterop, PillowAndImageMagickReadWhatTheProgramWrites) {
    // Counts across cases and both row orders, giving core_0.gif to core_7.gif, so no file
    // overwrites another.
    int k = 0;
    for (const WriteCase& c : writeCases()) {
        for (const bool interlaced : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.name << (interlaced ? ", interlaced" : ", plain"));
            // The same plan goes to the writer and to savedRgba; the expected pixels depend on
            // whether it found a transparent index.
            const GifSavePlan plan = planGifSave(c.rec, c.colorA);
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(writeGifImage(c.rec, plan, c.colorA, c.colorB, interlaced, bytes));
            // writeFile takes the bare name, while the tools are given the full path.
            const std::string name = "core_" + std::to_string(k++) + ".gif", file = path(name);
            writeFile(name, bytes);
            // Interlacing changes the order of rows in the file but not the picture, so the
            // expected pixels are the same for both passes.
            const std::vector<uint32_t> want = savedRgba(c.rec, plan, c.colorA, c.colorB);

            int32_t w = 0, h = 0;
            const std::vector<uint32_t> pil = pillowPixels(file, w, h);
            EXPECT_EQ(w, c.rec.width);
            EXPECT_EQ(h, c.rec.height);
            EXPECT_EQ(comparePixels(want, pil, c.rec.width), "") << "Pillow";

            // A depth of 8 makes ImageMagick write one byte per channel, the four bytes per pixel
            // that pixelsOf is told to expect.
            tool(std::string(kConvert) + " '" + file + "' -depth 8 'rgba:" + file + ".im.rgba'");
            EXPECT_EQ(comparePixels(want, pixelsOf(readFile(file + ".im.rgba"), 4), c.rec.width), "")
                << "ImageMagick";
        }
    }
}

// Code streams of every length up to a few hundred pixels, at the smallest
// and the largest code size, decode in Pillow to the indices written.
TEST_F(GifInterop, PillowDecodesEveryStreamLength) {
    // The files are listed here and checked by a single Pillow run at the end, which saves
    // starting Python for each stream.
    std::ofstream list(path("streams.txt"));
    std::mt19937 rng(3);
    for (const int bits : {2, 8}) {
        // Widths run 1, 2, 3 up to 40 and then 47, 54 up to 299. With heights 1 and 3 the streams
        // hold from 1 to 897 pixels.
        for (int32_t w = 1; w <= 300; w += (w < 40 ? 1 : 7)) {
            for (const int32_t h : {1, 3}) {
                GifEncodeSource s;
                s.width = w;
                s.height = h;
                s.colors.resize(size_t(1) << bits);
                for (size_t i = 0; i < s.colors.size(); ++i) s.colors[i] = rgb(uint8_t(i), uint8_t(i * 3), 9);
                // The remainder keeps each index inside the table, which has 4 or 256 entries.
                for (int32_t i = 0; i < w * h; ++i) s.pixels.push_back(uint8_t(rng() % s.colors.size()));
                std::vector<uint8_t> bytes;
                ASSERT_TRUE(encodeGif(s, bytes));
                const std::string name =
                    "s" + std::to_string(bits) + "_" + std::to_string(w) + "x" + std::to_string(h);
                writeFile(name + ".gif", bytes);
                writeFile(name + ".raw", s.pixels);
                list << path(name + ".gif") << " " << path(name + ".raw") << "\n";
            }
        }
    }
    // Closing flushes the list; without it Pillow could miss the last lines and the test would
    // pass without checking those files.
    list.close();
    // Python's print puts a space between the count and the empty list of names, hence "0 " before
    // the line end. On a mismatch the text names up to five files.
    EXPECT_EQ(gifPillow("indices '" + path("streams.txt") + "'"), "0 \n");
}

// ---------------------------------------------------------------------------
// Files the tools write, read by the program
// ---------------------------------------------------------------------------

// The program's picture of a file, as Pillow shows the file's first frame.
void expectSameAsPillow(const GifReadResult& r, const std::vector<uint32_t>& pil, int32_t w, int32_t h) {
    // ASSERT leaves only this helper, so the caller goes on with its next file; it also keeps
    // current() from being used when nothing was read.
    ASSERT_EQ(r.status, GifReadStatus::Read);
    EXPECT_TRUE(r.notices.empty());
    const ImageFormat& rec = *r.workspace.current();
    // Pillow reports the size of the GIF screen, so a 24x20 image placed on a 50x44 screen must
    // give a 50x44 record.
    EXPECT_EQ(rec.width, w);
    EXPECT_EQ(rec.height, h);
    // Pillow's pixels are passed as the expected side, so where Pillow shows alpha 0 the colours
    // are not compared.
    EXPECT_EQ(comparePixels(pil, expectedRgba(rec), w), "");
}

TEST_F(GifInterop, TheProgramReadsWhatTheToolsWrite) {
    // These four files are the input of the commands below and must be made before the loop runs
    // them.
    gifPillow("make png16 '" + path("p16.png") + "' 40 30");
    gifPillow("make png200 '" + path("p200.png") + "' 64 60");
    gifPillow("make 16_comment_loop_transparent '" + path("pil16.gif") + "'");
    gifPillow("make 256_interlaced '" + path("pil256.gif") + "'");
    const std::string c = std::string(kConvert) + " ", g = std::string(kGifsicle) + " --no-warnings ";
    struct Case {
        const char* name;
        std::string make;  // the command that makes it, "" when made above
        std::string file;
    };
    // The colour rgb(37,108,58) is entry 1 of the script's formula: 1 x 37, 1 x 91 + 17 and 1 x 53
    // + 5. It does occur in p16.png, for instance at x = 13, y = 0, where 65 % 16 is 1. If the
    // formula changes, this colour must change with it.
    const Case cases[] = {
        {"Pillow: 16 colours, a comment, a loop, transparency", "", "pil16.gif"},
        {"Pillow: 256 colours interlaced", "", "pil256.gif"},
        {"ImageMagick: 16 colours", c + "'" + path("p16.png") + "' -colors 16 '" + path("im16.gif") + "'",
         "im16.gif"},
        {"ImageMagick: 200 colours interlaced",
         c + "'" + path("p200.png") + "' -interlace GIF '" + path("im200.gif") + "'", "im200.gif"},
        {"ImageMagick: a transparent colour, a comment",
         c + "'" + path("p16.png") + "' -transparent 'rgb(37,108,58)' -set comment 'made here' '" +
             path("imt.gif") + "'",
         "imt.gif"},
        {"ImageMagick: an image smaller than the screen, placed",
         c + "'" + path("p16.png") + "' -crop 20x14+3+2 -page 48x40+7+5 '" + path("impage.gif") + "'",
         "impage.gif"},
        {"gifsicle: interlaced, a comment and a loop count",
         g + "--interlace --comment 'gifsicle' --loopcount=3 '" + path("pil16.gif") + "' -o '" + path("gs16.gif") +
             "'",
         "gs16.gif"},
        {"gifsicle: a transparent image on a larger screen",
         g + "-S 50x44 -p 9,13 '" + path("pil16.gif") + "' -o '" + path("gsplaced.gif") + "'", "gsplaced.gif"},
        {"gifsicle: 256 colours, not interlaced",
         g + "--no-interlace '" + path("pil256.gif") + "' -o '" + path("gs256.gif") + "'", "gs256.gif"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (!k.make.empty()) tool(k.make);
        int32_t w = 0, h = 0;
        const std::vector<uint32_t> pil = pillowPixels(path(k.file), w, h);
        expectSameAsPillow(gifRead(path(k.file)), pil, w, h);
    }
}

TEST_F(GifInterop, ToolFilesTheProgramRefuses) {
    gifPillow("make 16_local_table '" + path("local.gif") + "'");
    // One pixel more each way than the 64x64 pil256.gif, which the test above expects to be read.
    gifPillow("make png16 '" + path("big.png") + "' 65 65");
    tool(std::string(kConvert) + " '" + path("big.png") + "' '" + path("big.gif") + "'");
    // Both files must give this same pair of notices, though one is refused for its local colour
    // table and the other for its size.
    const Notices incompatible = {{kStringGifIncompatible, NoticeKind::Exclamation, 0},
                                  {kStringGifReadError, NoticeKind::Exclamation, 0}};
    for (const char* file : {"local.gif", "big.gif"}) {
        SCOPED_TRACE(file);
        const GifReadResult r = gifRead(path(file));
        EXPECT_EQ(r.status, GifReadStatus::Incompatible);
        EXPECT_EQ(r.notices, incompatible);
    }
}

}  // namespace
}  // namespace easelry::interop
