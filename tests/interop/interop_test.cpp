// Files the program writes, read by independent readers (Pillow, ImageMagick,
// icoutils' icotool) and compared pixel by pixel with what the program
// holds; and files those tools write, read by the program.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/icon_file.h"
#include "formats/icon_io.h"
#include "interop_support.h"
#include "tool_fixture.h"

namespace easelry::interop {
namespace {

// Every test on this fixture, and on ToolFiles derived from it, names Python, ImageMagick's
// convert and icotool as required before its body runs. SetUp runs anew for each test, so the
// tests do not depend on one another's order.
class Interop : public ToolFixture {
protected:
    void SetUp() override { requireTools({kPython, kConvert, kIcotool}); }
};

// Each case written by the program, with the records in file order.
struct Written {
    Workspace ws;
    // Indices into ws.formats, one for each image, so order[i] is the record behind image i of the
    // file. The tests go through this list instead of ws.formats because the file's order need not
    // be the workspace's.
    std::vector<int> order;
    std::string name;
};

// Builds the case's workspace, writes it as a file and returns what the file should hold. The file
// name is appended straight to dir, so dir has to end where a name can follow; the callers pass
// path(""). The checks are EXPECT because gtest's ASSERT macros return without a value and cannot
// be used in a function that returns one.
Written writeCase(const WorkspaceCase& c, const std::string& dir) {
    Written w;
    PaletteState pal = quietPalette();
    EXPECT_TRUE(buildWorkspace(c, w.ws, pal));
    // The order comes from the same workspace and type as the bytes written just below, and that
    // is what ties image i of the file to w.order[i].
    w.order = iconFileRecords(w.ws, c.type);
    w.name = std::string(c.name) + (c.type == ResourceType::Cursor ? ".cur" : ".ico");
    const std::vector<uint8_t> bytes = writeIconFile(w.ws, c.type);
    EXPECT_FALSE(bytes.empty());
    // Binary mode keeps bytes such as 0x0A from being translated, and trunc replaces a file of the
    // same name. The stream closes when the function returns, so the data is flushed before a tool
    // opens the file.
    std::ofstream f(dir + w.name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return w;
}

TEST_F(Interop, PillowReadsWhatTheProgramWrites) {
    for (const WorkspaceCase& c : workspaceCases()) {
        SCOPED_TRACE(c.name);
        const Written w = writeCase(c, path(""));
        // For a cursor a single image is checked, against order[0]. That agrees with Pillow's
        // choice as long as the first record in the file is also the largest, so a cursor case
        // with a small image first would fail here.
        if (c.type == ResourceType::Cursor) {
            // Pillow takes a cursor's first largest image as a plain bitmap:
            // its colour part, mask and alpha not applied.
            const std::string out = pillow("cur '" + path(w.name) + "' '" + path("cur.rgb") + "'");
            const ImageFormat& rec = w.ws.formats[size_t(w.order[0])];
            EXPECT_EQ(out, std::to_string(rec.width) + " " + std::to_string(rec.height) + "\n");
            std::vector<uint32_t> want = expectedRgba(rec);
            // The raw output has three bytes a pixel and so no alpha. The expected pixels are made
            // opaque to match: 0x00112233 becomes 0xFF112233.
            for (uint32_t& px : want) px |= 0xFF000000u;
            EXPECT_EQ(comparePixels(want, pixelsOf(readFile(path("cur.rgb")), 3), rec.width), "");
            continue;
        }
        const std::string prefix = path(std::string(c.name) + "_pil_");
        // One call decodes the whole icon. It prints a line of index, width and height for each
        // image, and leaves the pixels in files named by the prefix and the index, such as the
        // prefix followed by 0.rgba.
        std::istringstream lines(pillow("ico '" + path(w.name) + "' '" + prefix + "'"));
        for (size_t i = 0; i < w.order.size(); ++i) {
            const ImageFormat& rec = w.ws.formats[size_t(w.order[i])];
            SCOPED_TRACE(::testing::Message() << rec.width << "x" << rec.height << "x" << rec.colorFormat);
            size_t index = 0;
            int32_t width = 0, height = 0;
            // Running out of lines means Pillow found fewer images than were written. The test
            // stops there, since the values left in the variables would say nothing about this
            // record.
            ASSERT_TRUE(lines >> index >> width >> height);
            EXPECT_EQ(index, i);
            EXPECT_EQ(width, rec.width);
            EXPECT_EQ(height, rec.height);
            const std::vector<uint32_t> got = pixelsOf(readFile(prefix + std::to_string(i) + ".rgba"), 4);
            EXPECT_EQ(comparePixels(expectedRgba(rec), got, rec.width), "");
        }
    }
}

TEST_F(Interop, ImageMagickReadsWhatTheProgramWrites) {
    for (const WorkspaceCase& c : workspaceCases()) {
        SCOPED_TRACE(c.name);
        const Written w = writeCase(c, path(""));
        for (size_t i = 0; i < w.order.size(); ++i) {
            const ImageFormat& rec = w.ws.formats[size_t(w.order[i])];
            SCOPED_TRACE(::testing::Message() << rec.width << "x" << rec.height << "x" << rec.colorFormat);
            // ImageMagick picks one image of a file by a zero-based number in brackets, so i is
            // used as it is. The rgba: output is headerless, and -depth 8 makes it four bytes a
            // pixel, which is what pixelsOf is told to expect.
            const std::string raw = path(std::string(c.name) + "_im_" + std::to_string(i) + ".rgba");
            std::string out;
            ASSERT_EQ(run(std::string(kConvert) + " '" + path(w.name) + "[" + std::to_string(i) +
                              "]' -depth 8 'rgba:" + raw + "'",
                          out),
                      0)
                << out;
            EXPECT_EQ(comparePixels(expectedRgba(rec), pixelsOf(readFile(raw), 4), rec.width), "");
        }
    }
}

TEST_F(Interop, IcotoolListsAndExtractsWhatTheProgramWrites) {
    for (const WorkspaceCase& c : workspaceCases()) {
        SCOPED_TRACE(c.name);
        const Written w = writeCase(c, path(""));
        const bool cursor = c.type == ResourceType::Cursor;
        std::string listing;
        ASSERT_EQ(run(std::string(kIcotool) + " -l '" + path(w.name) + "'", listing), 0) << listing;
        // The expected listing is built as text and compared as a whole, so the order of the
        // options, the spaces and the line ends all count. icotool numbers images from 1: order[0]
        // must be listed as --index=1.
        std::string want;
        for (size_t i = 0; i < w.order.size(); ++i) {
            const ImageFormat& rec = w.ws.formats[size_t(w.order[i])];
            const uint32_t entries = rec.colorTableEntries();  // icotool lists the header's table
            want += std::string(cursor ? "--cursor" : "--icon") + " --index=" + std::to_string(i + 1) +
                    " --width=" + std::to_string(rec.width) + " --height=" + std::to_string(rec.height) +
                    " --bit-depth=" + std::to_string(rec.bitCount()) +
                    " --palette-size=" + std::to_string(entries);
            // Hot spots are expected for cursors only; on an icon's line the two options would
            // make the texts differ.
            if (cursor)
                want += " --hotspot-x=" + std::to_string(rec.hotSpotX) + " --hotspot-y=" + std::to_string(rec.hotSpotY);
            want += "\n";
        }
        EXPECT_EQ(listing, want);

        for (size_t i = 0; i < w.order.size(); ++i) {
            const ImageFormat& rec = w.ws.formats[size_t(w.order[i])];
            SCOPED_TRACE(::testing::Message() << rec.width << "x" << rec.height << "x" << rec.colorFormat);
            const std::string png = path(std::string(c.name) + "_x_" + std::to_string(i) + ".png");
            std::string out;
            // The loop and the output names count from 0 but icotool's -i counts from 1, hence i +
            // 1. Image 0 is extracted with -i 1 into the name ending in _x_0.png.
            ASSERT_EQ(run(std::string(kIcotool) + " -x -i " + std::to_string(i + 1) + " -o '" + png + "' '" +
                              path(w.name) + "'",
                          out),
                      0)
                << out;
            // icotool extracts to PNG, so Pillow turns the result into raw pixels first. A
            // mismatch below can therefore come from either the extraction or this second step.
            pillow("png-rgba '" + png + "' '" + png + ".rgba'");
            EXPECT_EQ(comparePixels(expectedRgba(rec), pixelsOf(readFile(png + ".rgba"), 4), rec.width), "");
        }
    }
}

// ---------------------------------------------------------------------------
// Files made by the tools, read by the program
// ---------------------------------------------------------------------------

struct Source {
    // The full path, not the bare name. The tests put it in quotes on the tools' command lines.
    std::string png;
    int32_t width, height;
    std::vector<uint32_t> pixels;  // as Pillow decodes the PNG
};

class ToolFiles : public Interop {
protected:
    // A PNG of the pattern, and its pixels.
    static Source makePng(const std::string& name, int32_t w, int32_t h, int colours, bool varied) {
        // The pixels stay empty until the PNG has been made and decoded again. They are read back
        // from the finished file, so what the program is measured against is an independent
        // decoder's view of it, not the pattern's arithmetic.
        Source s{path(name), w, h, {}};
        pillow("make-png '" + s.png + "' " + std::to_string(w) + " " + std::to_string(h) + " " +
               std::to_string(colours) + (varied ? " varied" : " binary"));
        pillow("png-rgba '" + s.png + "' '" + s.png + ".rgba'");
        s.pixels = pixelsOf(readFile(s.png + ".rgba"), 4);
        return s;
    }
    // The record of the program's workspace holding the source's picture.
    static void expectHolds(const Workspace& ws, const Source& s, int32_t colorFormat) {
        SCOPED_TRACE(s.png);
        // A negative index means there is no record of that size and colour format. The ASSERT
        // then leaves only this helper, so the calling test goes on to its next picture, and the
        // trace names the PNG concerned.
        const int k = findFormat(ws, s.width, s.height, colorFormat);
        ASSERT_GE(k, 0) << "no " << s.width << "x" << s.height << "x" << colorFormat;
        EXPECT_EQ(comparePixels(s.pixels, expectedRgba(ws.formats[size_t(k)]), s.width), "");
    }
};

TEST_F(ToolFiles, PillowIconsOpenAsBitmapsAndAsPngImages) {
    const Source s16 = makePng("pil16.png", 16, 16, 40, true);
    const Source s32 = makePng("pil32.png", 32, 32, 40, true);
    const Source s48 = makePng("pil48.png", 48, 48, 40, false);
    // Starts with a space because it is appended directly after the format word of the command.
    const std::string pngs = " '" + s16.png + "' '" + s32.png + "' '" + s48.png + "'";

    // Pillow writes 32-bit bitmaps without their AND mask; its default
    // stores every image PNG-compressed.
    for (const std::string format : {"bmp", "png"}) {
        SCOPED_TRACE(format);
        const std::string name = "pil_" + format + ".ico";
        pillow("make-ico '" + path(name) + "' " + format + pngs);
        const IconReadResult r = programRead(path(name));
        ASSERT_EQ(r.status, IconReadStatus::Read);
        EXPECT_EQ(r.entriesLeftOut, 0u);
        EXPECT_TRUE(r.notices.empty());
        EXPECT_EQ(r.workspace.formats.size(), 3u);
        // All three pictures are looked up as WindowsXP, including the 48-pixel one whose alpha is
        // only on or off: the format follows from how the image is stored, not from how much of
        // the alpha range it uses.
        for (const Source* s : {&s16, &s32, &s48}) expectHolds(r.workspace, *s, WindowsXP);
        for (const ImageFormat& rec : r.workspace.formats) EXPECT_EQ(rec.storedAsPng, format == "png");
    }
}

TEST_F(ToolFiles, IcotoolIconsOfEveryDepthAndACompressedOne) {
    struct Case {
        int bits;
        int colours;
        bool varied;
        int32_t colorFormat;
    };
    // The colour counts fit each depth: 2 for one bit, 12 of the 16 for four bits, 200 of the 256
    // for eight, and 600 where a palette would no longer do. Varied alpha appears only at 32 bits,
    // because the other depths have just the one-bit mask to express transparency.
    const Case cases[] = {
        {1, 2, false, Monochrome}, {4, 12, false, Color16}, {8, 200, false, Color256},
        {24, 600, false, TrueColor}, {32, 600, true, WindowsXP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        const std::string name = "ico_b" + std::to_string(c.bits);
        // Unequal sides make a swap of width and height show. At one bit a pixel a row of 24 takes
        // 3 bytes and is padded to 4, so the row padding of bitmaps is exercised too.
        const Source s = makePng(name + ".png", 24, 20, c.colours, c.varied);
        tool(std::string(kIcotool) + " -c -b " + std::to_string(c.bits) + " -o '" + path(name + ".ico") + "' '" +
             s.png + "'");
        const IconReadResult r = programRead(path(name + ".ico"));
        ASSERT_EQ(r.status, IconReadStatus::Read);
        ASSERT_EQ(r.workspace.formats.size(), 1u);
        expectHolds(r.workspace, s, c.colorFormat);
    }

    // Bitmaps and a 256 x 256 PNG-compressed image in one file.
    const Source a = makePng("mix16.png", 16, 16, 12, false);
    const Source b = makePng("mix32.png", 32, 32, 600, true);
    const Source big = makePng("mix256.png", 256, 256, 600, true);
    // The -r applies to the PNG after it, which is stored as it is, while the first two become
    // bitmaps. No -b is given, so icotool chooses the depths itself.
    tool(std::string(kIcotool) + " -c -o '" + path("mix.ico") + "' '" + a.png + "' '" + b.png + "' -r '" +
         big.png + "'");
    const IconReadResult r = programRead(path("mix.ico"));
    ASSERT_EQ(r.status, IconReadStatus::Read);
    EXPECT_EQ(r.entriesLeftOut, 0u);
    EXPECT_TRUE(r.notices.empty());
    EXPECT_EQ(r.workspace.formats.size(), 3u);
    expectHolds(r.workspace, b, WindowsXP);
    expectHolds(r.workspace, big, WindowsXP);
    // The picture of 12 colours is expected in a four-bit image, and so is looked up as Color16,
    // unlike the two of 600 colours.
    const int k = findFormat(r.workspace, 16, 16, Color16);
    ASSERT_GE(k, 0);
    EXPECT_EQ(comparePixels(a.pixels, expectedRgba(r.workspace.formats[size_t(k)]), 16), "");
}

TEST_F(ToolFiles, IcotoolCursorsCarryTheirHotSpots) {
    const Source s32 = makePng("cur32.png", 32, 32, 600, true);
    const Source s16 = makePng("cur16.png", 16, 16, 600, true);
    // The two coordinates differ, so exchanging them would be noticed. Y is also far from the
    // middle: counted from the wrong edge of 32 rows, 27 would come out as 31 - 27 = 4.
    tool(std::string(kIcotool) + " -c --cursor -X 3 -Y 27 -o '" + path("one.cur") + "' '" + s32.png + "'");
    IconReadResult r = programRead(path("one.cur"));
    ASSERT_EQ(r.status, IconReadStatus::Read);
    EXPECT_EQ(r.workspace.resourceType, ResourceType::Cursor);
    EXPECT_EQ(r.workspace.fileType, FileType::Cur);
    ASSERT_EQ(r.workspace.formats.size(), 1u);
    EXPECT_EQ(r.workspace.formats[0].hotSpotX, 3);
    EXPECT_EQ(r.workspace.formats[0].hotSpotY, 27);
    expectHolds(r.workspace, s32, WindowsXP);
    EXPECT_EQ(cursorRuleAtOpen(r.workspace), CursorOpenRule::None);

    // A cursor of two sizes asks how to edit it.
    tool(std::string(kIcotool) + " -c --cursor -X 1 -Y 2 -o '" + path("two.cur") + "' '" + s16.png + "' '" +
         s32.png + "'");
    r = programRead(path("two.cur"));
    ASSERT_EQ(r.status, IconReadStatus::Read);
    EXPECT_EQ(r.workspace.formats.size(), 2u);
    // The single image above gave None, and the second size is what changes the answer to
    // AskEditAs. The count of formats is checked first, so that a lost image is not mistaken for a
    // wrong rule.
    EXPECT_EQ(cursorRuleAtOpen(r.workspace), CursorOpenRule::AskEditAs);
}

TEST_F(ToolFiles, ImageMagickIconsOpenWithTheirLargePngImage) {
    const Source s16 = makePng("im16.png", 16, 16, 600, true);
    const Source s32 = makePng("im32.png", 32, 32, 40, false);
    const Source s256 = makePng("im256.png", 256, 256, 600, true);
    tool(std::string(kConvert) + " '" + s16.png + "' '" + s32.png + "' '" + s256.png + "' '" + path("im.ico") + "'");
    const IconReadResult r = programRead(path("im.ico"));
    ASSERT_EQ(r.status, IconReadStatus::Read);
    EXPECT_EQ(r.entriesLeftOut, 0u);
    EXPECT_TRUE(r.notices.empty());
    ASSERT_EQ(r.workspace.formats.size(), 3u);
    expectHolds(r.workspace, s16, WindowsXP);
    // This picture has 40 colours and on-or-off alpha, yet it is expected as a 32-bit image like
    // the others; a palette format here would make the lookup fail.
    expectHolds(r.workspace, s32, WindowsXP);
    expectHolds(r.workspace, s256, WindowsXP);
    // ImageMagick stores the 256-pixel image PNG-compressed, the others as bitmaps.
    for (const ImageFormat& rec : r.workspace.formats) EXPECT_EQ(rec.storedAsPng, rec.width == 256);
}

// The program's own files, written, opened and written again, are the same
// bytes: nothing is lost or changed on the way.
TEST_F(Interop, TheProgramReadsBackWhatItWrote) {
    for (const WorkspaceCase& c : workspaceCases()) {
        SCOPED_TRACE(c.name);
        const Written w = writeCase(c, path(""));
        // Read from the disk instead of being kept from the writer, so the comparison also covers
        // the file as the tools in the other tests see it.
        const std::vector<uint8_t> first = readFile(path(w.name));
        const IconReadResult r = programRead(path(w.name));
        ASSERT_EQ(r.status, IconReadStatus::Read);
        // Comparing the vectors checks length and every byte, so directory order, hot spots and
        // compressed data must all come out the same, not just the pixels. This needs the writer
        // to give the same output for the same workspace each time.
        EXPECT_EQ(writeIconFile(r.workspace, c.type), first);
    }
}

}  // namespace
}  // namespace easelry::interop
