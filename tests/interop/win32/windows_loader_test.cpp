// Files the core writes, loaded by Windows' own icon and cursor loader:
// CreateIconFromResourceEx on each image block, LoadImage on the file, then
// GetIconInfo for the hot spot and GetDIBits for the bits, compared with
// what the core holds; DrawIconEx shows the Screen and Inverse pixels and
// the alpha doing what they mean.
//
// The checks follow Windows' documented behaviour:
// - an icon made by CreateIconFromResourceEx has its hot spot at its centre
//   (width / 2, height / 2); a cursor has the one its resource starts with;
// - a 1-bit image whose table is black and white becomes a monochrome icon:
//   no colour bitmap, and a mask bitmap of twice the height with the AND part
//   on top and the XOR part below;
// - for a 32-bit image GetIconInfo's colour bitmap holds the straight colour
//   and alpha, and DrawIconEx blends by that alpha, ignoring the mask;
// - any other image is drawn by its mask: the colour where the mask is clear,
//   the background XOR the colour where it is set (black keeps the
//   background: Screen; white inverts it: Inverse).
// Wine 8, the test bed, answers all of these as Windows does; should a later
// Wine part ways, the check still states what Windows does.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/icon_file.h"
#include "formats/icon_io.h"
#include "interop_support.h"

namespace easelry::interop {
namespace {

// Top row first, 0xAARRGGBB per pixel (BGRA in memory).
struct Pixels {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> px;
    uint32_t at(int32_t x, int32_t y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
};

bool bitmapPixels(HBITMAP bitmap, Pixels& out) {
    BITMAP b{};
    if (!bitmap || !GetObjectA(bitmap, sizeof b, &b)) return false;
    out.width = b.bmWidth;
    out.height = b.bmHeight;
    out.px.assign(size_t(b.bmWidth) * size_t(b.bmHeight), 0);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = b.bmWidth;
    bi.bmiHeader.biHeight = -b.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC dc = GetDC(nullptr);
    const int rows = GetDIBits(dc, bitmap, 0, UINT(b.bmHeight), out.px.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    return rows == b.bmHeight;
}

// What the icon's two bitmaps say, split into the colour part and the mask.
struct IconBits {
    bool isIcon = false;
    int32_t hotX = 0, hotY = 0;
    bool monochrome = false;
    Pixels color;  // the XOR part
    Pixels mask;   // the AND part: 0 black (bit 0), 0xFFFFFF white (bit 1)
};

bool iconBits(HICON icon, IconBits& out) {
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return false;
    out.isIcon = info.fIcon != FALSE;
    out.hotX = int32_t(info.xHotspot);
    out.hotY = int32_t(info.yHotspot);
    out.monochrome = info.hbmColor == nullptr;
    bool ok = true;
    if (out.monochrome) {
        Pixels both;
        ok = bitmapPixels(info.hbmMask, both);
        const int32_t h = both.height / 2;
        out.mask.width = out.color.width = both.width;
        out.mask.height = out.color.height = h;
        out.mask.px.assign(both.px.begin(), both.px.begin() + std::ptrdiff_t(size_t(h) * size_t(both.width)));
        out.color.px.assign(both.px.begin() + std::ptrdiff_t(size_t(h) * size_t(both.width)), both.px.end());
    } else {
        ok = bitmapPixels(info.hbmColor, out.color) && bitmapPixels(info.hbmMask, out.mask);
    }
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return ok;
}

// The icon drawn with DI_NORMAL over a plain background.
constexpr uint32_t kBackground = 0x00406080;

bool drawn(HICON icon, int32_t w, int32_t h, Pixels& out) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib) return false;
    uint32_t* p = static_cast<uint32_t*>(bits);
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) p[i] = kBackground;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    const BOOL ok = DrawIconEx(dc, 0, 0, icon, w, h, 0, nullptr, DI_NORMAL);
    GdiFlush();
    out.width = w;
    out.height = h;
    out.px.assign(p, p + size_t(w) * size_t(h));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
    return ok != FALSE;
}

int channelDiff(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int s = 0; s < 24; s += 8) {
        const int d = int((a >> s) & 0xFF) - int((b >> s) & 0xFF);
        worst = std::max(worst, d < 0 ? -d : d);
    }
    return worst;
}

// Whether entry `entry` of an icon file holds a PNG-compressed image.
bool entryIsPng(const std::vector<uint8_t>& file, size_t entry) {
    IconDirectory dir;
    if (readIconDirectory(file, dir) != IconDirectoryStatus::Ok || entry >= dir.entries.size()) return false;
    const IconDirEntry& e = dir.entries[entry];
    return startsWithPngSignature(std::span<const uint8_t>(file).subspan(e.imageOffset, e.bytesInResource));
}

// Compares what Windows made of an image with the core's record. A PNG-
// compressed image carries no mask in the file: Windows makes one of its own
// and draws by the alpha, so only its mask is not compared.
void expectSameImage(const ImageFormat& rec, HICON icon, bool cursor, int32_t hotX, int32_t hotY, bool png = false) {
    IconBits bits;
    ASSERT_TRUE(iconBits(icon, bits));
    EXPECT_EQ(bits.isIcon, !cursor);
    if (cursor) {
        EXPECT_EQ(bits.hotX, hotX);
        EXPECT_EQ(bits.hotY, hotY);
    } else {
        EXPECT_EQ(bits.hotX, rec.width / 2);
        EXPECT_EQ(bits.hotY, rec.height / 2);
    }
    ASSERT_EQ(bits.color.width, rec.width);
    ASSERT_EQ(bits.color.height, rec.height);
    ASSERT_EQ(bits.mask.width, rec.width);
    ASSERT_EQ(bits.mask.height, rec.height);
    EXPECT_EQ(bits.monochrome, rec.colorFormat == Monochrome);

    const std::vector<uint32_t> want = expectedRgba(rec);
    Pixels picture;
    ASSERT_TRUE(drawn(icon, rec.width, rec.height, picture));
    size_t badColor = 0, badAlpha = 0, badMask = 0, badDrawn = 0;
    std::string first;
    for (int32_t y = 0; y < rec.height; ++y) {
        for (int32_t x = 0; x < rec.width; ++x) {
            const uint32_t colour = want[size_t(y) * size_t(rec.width) + size_t(x)] & 0xFFFFFFu;
            const uint32_t alpha = want[size_t(y) * size_t(rec.width) + size_t(x)] >> 24;
            const bool masked = rec.maskBit(x, y);
            if ((bits.color.at(x, y) & 0xFFFFFFu) != colour) ++badColor;
            if (rec.colorFormat == WindowsXP && (bits.color.at(x, y) >> 24) != alpha) ++badAlpha;
            if (!png && ((bits.mask.at(x, y) & 0xFFFFFFu) != 0) != masked) ++badMask;
            // Drawn: a 32-bit image blends by its alpha; any other shows its
            // colour where the mask is clear, and where it is set leaves the
            // background XOR the colour - black keeps the background
            // (Screen), white inverts it (Inverse).
            uint32_t expect;
            int tolerance = 0;
            if (rec.colorFormat == WindowsXP) {
                expect = 0;
                for (int s = 0; s < 24; s += 8) {
                    const uint32_t c = (colour >> s) & 0xFF, b = (kBackground >> s) & 0xFF;
                    expect |= ((c * alpha + b * (255 - alpha) + 127) / 255) << s;
                }
                tolerance = 2;
            } else {
                expect = masked ? (kBackground ^ colour) & 0xFFFFFFu : colour;
            }
            if (channelDiff(picture.at(x, y), expect) > tolerance) {
                if (badDrawn++ == 0) {
                    char text[96];
                    std::snprintf(text, sizeof text, "(%d, %d) drawn %06X, expected %06X", int(x), int(y),
                                  unsigned(picture.at(x, y) & 0xFFFFFF), unsigned(expect));
                    first = text;
                }
            }
        }
    }
    EXPECT_EQ(badColor, 0u);
    EXPECT_EQ(badAlpha, 0u);
    EXPECT_EQ(badMask, 0u);
    EXPECT_EQ(badDrawn, 0u) << first;
}

std::string tempPath(const std::string& name) {
    char dir[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, dir);
    return std::string(dir) + "easelry_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

TEST(WindowsLoader, CreatesEachImageOfAWrittenFileAsTheCoreHoldsIt) {
    for (const WorkspaceCase& c : workspaceCases()) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        PaletteState pal = quietPalette();
        ASSERT_TRUE(buildWorkspace(c, ws, pal));
        const bool cursor = c.type == ResourceType::Cursor;
        const std::vector<uint8_t> file = writeIconFile(ws, c.type);
        const std::vector<int> order = iconFileRecords(ws, c.type);
        IconDirectory dir;
        ASSERT_EQ(readIconDirectory(file, dir), IconDirectoryStatus::Ok);
        ASSERT_EQ(dir.entries.size(), order.size());
        size_t pngEntries = 0;
        for (size_t i = 0; i < order.size(); ++i) pngEntries += entryIsPng(file, i) ? 1 : 0;
        // The 256 x 256 Windows XP image is stored PNG-compressed, as Windows expects it.
        if (std::string(c.name) == "sizes") {
            EXPECT_EQ(pngEntries, 1u);
        }
        for (size_t i = 0; i < order.size(); ++i) {
            const ImageFormat& rec = ws.formats[size_t(order[i])];
            SCOPED_TRACE(::testing::Message() << rec.width << "x" << rec.height << "x" << rec.colorFormat);
            const IconDirEntry& e = dir.entries[i];
            // A cursor resource starts with its hot spot, then the image.
            std::vector<uint8_t> resource;
            if (cursor) {
                resource = {uint8_t(e.planes), uint8_t(e.planes >> 8), uint8_t(e.bitCount), uint8_t(e.bitCount >> 8)};
            }
            resource.insert(resource.end(), file.begin() + e.imageOffset,
                            file.begin() + e.imageOffset + e.bytesInResource);
            HICON icon = CreateIconFromResourceEx(resource.data(), DWORD(resource.size()), cursor ? FALSE : TRUE,
                                                  0x00030000, rec.width, rec.height, LR_DEFAULTCOLOR);
            ASSERT_NE(icon, nullptr) << GetLastError();
            expectSameImage(rec, icon, cursor, rec.hotSpotX, rec.hotSpotY, entryIsPng(file, i));
            DestroyIcon(icon);
        }
    }
}

TEST(WindowsLoader, LoadsWrittenFilesFromDisk) {
    for (const WorkspaceCase& c : workspaceCases()) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        PaletteState pal = quietPalette();
        ASSERT_TRUE(buildWorkspace(c, ws, pal));
        const bool cursor = c.type == ResourceType::Cursor;
        const UINT kind = cursor ? IMAGE_CURSOR : IMAGE_ICON;
        for (int k : iconFileRecords(ws, c.type)) {
            const ImageFormat& rec = ws.formats[size_t(k)];
            SCOPED_TRACE(::testing::Message() << rec.width << "x" << rec.height << "x" << rec.colorFormat);
            // A file of this one image.
            Workspace one;
            one.formats.push_back(rec);
            const std::string path = tempPath(std::string(c.name) + "_" + std::to_string(k) + (cursor ? ".cur" : ".ico"));
            const std::vector<uint8_t> file = writeIconFile(one, c.type);
            ASSERT_TRUE(writeFile(path, file));
            HANDLE h = LoadImageA(nullptr, path.c_str(), kind, rec.width, rec.height, LR_LOADFROMFILE);
            ASSERT_NE(h, nullptr) << GetLastError();
            expectSameImage(rec, HICON(h), cursor, rec.hotSpotX, rec.hotSpotY, entryIsPng(file, 0));
            if (cursor) DestroyCursor(HCURSOR(h));
            else DestroyIcon(HICON(h));
            DeleteFileA(path.c_str());
        }

        // The whole file: the loader picks an image of the size asked for.
        const std::string path = tempPath(std::string(c.name) + (cursor ? ".cur" : ".ico"));
        ASSERT_TRUE(writeFile(path, writeIconFile(ws, c.type)));
        for (const ImageFormat& rec : ws.formats) {
            HANDLE h = LoadImageA(nullptr, path.c_str(), kind, rec.width, rec.height, LR_LOADFROMFILE);
            ASSERT_NE(h, nullptr);
            IconBits bits;
            ASSERT_TRUE(iconBits(HICON(h), bits));
            EXPECT_EQ(bits.color.width, rec.width);
            EXPECT_EQ(bits.color.height, rec.height);
            if (cursor) DestroyCursor(HCURSOR(h));
            else DestroyIcon(HICON(h));
        }
        DeleteFileA(path.c_str());
    }
}

// A 32-bit image without any alpha (every alpha byte 0) is drawn by its
// mask, and the core reads it so: opaque where the mask is clear.
TEST(WindowsLoader, ThirtyTwoBitImagesWithoutAlphaAreDrawnByTheirMask) {
    const Sample s{24, 24, 32};
    std::vector<uint8_t> dib = noiseDib(s, 77);
    const size_t xorAt = 40, andAt = xorAt + 4 * 24 * 24;
    for (size_t row = 0; row < 24; ++row) {
        for (size_t x = 0; x < 24; ++x) {
            uint8_t* px = dib.data() + xorAt + 4 * (row * 24 + x);
            px[3] = 0;
            // Masked pixels are black, so the mask alone decides them.
            if (dib[andAt + 4 * row + x / 8] & (0x80u >> (x % 8))) px[0] = px[1] = px[2] = 0;
        }
    }
    std::vector<uint8_t> file;
    ASSERT_TRUE(encodeIconFile(kIconFileType, {{dib}}, file));
    const IconReadResult read = readIconFile(file.data(), file.size(), Workspace{}, quietPalette());
    ASSERT_EQ(read.status, IconReadStatus::Read);
    const ImageFormat& rec = read.workspace.formats.at(0);

    HICON icon = CreateIconFromResourceEx(file.data() + 22, DWORD(file.size() - 22), TRUE, 0x00030000, 24, 24,
                                          LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr);
    Pixels picture;
    ASSERT_TRUE(drawn(icon, 24, 24, picture));
    DestroyIcon(icon);
    const std::vector<uint32_t> want = expectedRgba(rec);
    size_t bad = 0;
    for (int32_t y = 0; y < 24; ++y) {
        for (int32_t x = 0; x < 24; ++x) {
            const uint32_t w = want[size_t(y) * 24 + size_t(x)];
            const uint32_t expect = (w >> 24) == 255 ? (w & 0xFFFFFFu) : kBackground;
            if (channelDiff(picture.at(x, y), expect) > 0) ++bad;
        }
    }
    EXPECT_EQ(bad, 0u);
}

}  // namespace
}  // namespace easelry::interop
