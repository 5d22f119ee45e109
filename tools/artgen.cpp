// artgen: turns the text pixel-art files of a folder into the program's icon,
// cursor and bitmap files.
//
//   artgen <art folder> <output folder>
//
// Every NAME.txt of the art folder becomes NAME.ico, NAME.cur or NAME.bmp in
// the output folder, as its first line says. The format is described in the
// README.md beside the art files. A malformed file is reported as
// "path:line: message", nothing is written for it, and the exit code is 1.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "formats/icon_file.h"

namespace fs = std::filesystem;
using namespace easelry;

namespace {

// Each source goes through reading, parsing, packing and encoding in memory, and only then is its
// output opened. parseArt turns the trimmed lines into an ArtFile: one legend shared by the file's
// images, and each image's rows of legend characters. packImage looks every character up in that
// legend and builds a packed DIB. The DIBs go together into one icon or cursor file, or a bitmap's
// single DIB gets a file header. One ArtError per source gathers the reports; packing starts only
// if parsing reported nothing, because packImage expects every row character to be in the legend.
enum class Kind { Icon, Cursor, Bitmap };

// Screen and Inverse are mask pixels: the mask bit is set for both, and the colour under it, black
// or white, decides whether the background shows through or is inverted.
enum class Ink { Color, Screen, Inverse };

struct LegendEntry {
    Ink ink = Ink::Color;
    uint32_t rgba = 0;  // 0xAABBGGRR
    int line = 0;
    // Taken from the legend's size before insertion, so accepted entries count 0, 1, 2 without
    // gaps. The map itself sorts by character and would lose the written order.
    int order = 0;      // position in the legend, which orders palettes
};

struct ArtImage {
    int line = 0;
    int32_t width = 0;
    int32_t height = 0;
    int bits = 0;
    // The hotspot counts from the top left pixel and stays 0, 0 except in cursors.
    int hotX = 0;
    int hotY = 0;
    // Holds height strings of width characters, top row first, once parsing has succeeded. Each
    // character is a key of the file's legend.
    std::vector<std::string> rows;
};

struct ArtFile {
    Kind kind = Kind::Icon;
    std::map<char, LegendEntry> legend;
    std::vector<ArtImage> images;
};

class ArtError {
public:
    explicit ArtError(std::string path) : path_(std::move(path)) {}
    bool failed() const { return failed_; }
    void report(int line, const std::string& message) {
        failed_ = true;
        if (++count_ > kMaxReports) return;
        if (count_ == kMaxReports) {
            std::fprintf(stderr, "%s:%d: %s (further errors not shown)\n", path_.c_str(), line, message.c_str());
            return;
        }
        std::fprintf(stderr, "%s:%d: %s\n", path_.c_str(), line, message.c_str());
    }

private:
    static constexpr int kMaxReports = 20;
    std::string path_;
    bool failed_ = false;
    int count_ = 0;
};

// Removing '\r' lets files with CRLF line ends parse although they are read in binary. Trailing
// blanks go too, so they never count towards a row's width.
std::string trimRight(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool isSkippable(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == '#';
}

std::optional<int> parseInt(const std::string& s, int lo, int hi) {
    // Six digits at most keep the sum at or below 999999, so v cannot overflow. Signs are refused
    // by the digit test below.
    if (s.empty() || s.size() > 6) return std::nullopt;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

struct Size {
    int width = 0;
    int height = 0;
};

// The largest side of a bitmap.
constexpr int kMaxBitmapSide = 4096;

// "WxH", each side 1 to maxSide.
std::optional<Size> parseSize(const std::string& s, int maxSide) {
    // Splits at the first 'x'. "16x16x2" leaves "16x2" as the height, which parseInt refuses.
    const size_t x = s.find('x');
    if (x == std::string::npos) return std::nullopt;
    const std::optional<int> w = parseInt(s.substr(0, x), 1, maxSide);
    const std::optional<int> h = parseInt(s.substr(x + 1), 1, maxSide);
    if (!w || !h) return std::nullopt;
    return Size{*w, *h};
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA" to 0xAABBGGRR.
std::optional<uint32_t> parseColor(const std::string& s) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
    // Alpha starts opaque and is overwritten only by the nine-character form. "#FF8000" fills c
    // with FF, 80, 00, FF and returns 0xFF0080FF, with red in the lowest byte.
    uint8_t c[4] = {0, 0, 0, 0xFF};
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        const int hi = hexDigit(s[i + 1]);
        const int lo = hexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        c[i / 2] = uint8_t(hi * 16 + lo);
    }
    return uint32_t(c[0]) | (uint32_t(c[1]) << 8) | (uint32_t(c[2]) << 16) | (uint32_t(c[3]) << 24);
}

// Both bounds are needed: bytes from 0x80 up are negative where char is signed and above 127 where
// it is not, and either way they are refused. Without '#' and blanks, a pixel row can't be
// mistaken for a comment or an empty line.
bool isPixelChar(char c) { return c > ' ' && c < 127 && c != '#'; }

std::string quoteChar(char c) {
    if (c > ' ' && c < 127) return std::string("'") + c + "'";
    char buf[16];
    std::snprintf(buf, sizeof buf, "byte 0x%02X", unsigned(uint8_t(c)));
    return buf;
}

// Reads the lines in one pass, with i as the shared position. An error that leaves the position
// clear is reported and parsing goes on, so one run shows several mistakes; an error that hides
// where the next rows begin returns at once. The result is true only if err has recorded nothing,
// so a partly filled art must not be used after false.
bool parseArt(const std::vector<std::string>& lines, ArtFile& art, ArtError& err) {
    size_t i = 0;
    auto nextDirective = [&]() -> bool {
        while (i < lines.size() && isSkippable(lines[i])) ++i;
        return i < lines.size();
    };

    if (!nextDirective()) {
        err.report(int(lines.size()), "empty file: expected \"icon\", \"cursor\" or \"bitmap\"");
        return false;
    }
    {
        const std::vector<std::string> w = words(lines[i]);
        if (w.size() == 1 && w[0] == "icon") art.kind = Kind::Icon;
        else if (w.size() == 1 && w[0] == "cursor") art.kind = Kind::Cursor;
        else if (w.size() == 1 && w[0] == "bitmap") art.kind = Kind::Bitmap;
        else {
            err.report(int(i + 1), "the first line must be \"icon\", \"cursor\" or \"bitmap\"");
            return false;
        }
        ++i;
    }

    bool inLegend = false;
    while (nextDirective()) {
        const int lineNo = int(i + 1);
        const std::vector<std::string> w = words(lines[i]);
        ++i;
        if (w[0] == "colors" && w.size() == 1) {
            inLegend = true;
            continue;
        }
        // A first word of one character is taken as a colour entry, and a longer one as a keyword.
        // This is why keywords can't clash with pixel characters.
        if (w[0].size() == 1) {
            if (!inLegend) {
                err.report(lineNo, "a colour entry must follow a \"colors\" line");
                continue;
            }
            const char c = w[0][0];
            if (!isPixelChar(c)) {
                err.report(lineNo, "a pixel character must be printable and neither a space nor '#'");
                continue;
            }
            if (w.size() < 2) {
                err.report(lineNo, "colour entry " + quoteChar(c) + " has no value");
                continue;
            }
            // The first definition stands. Letting a second one replace it would change the
            // meaning of rows that were already checked.
            if (art.legend.count(c)) {
                err.report(lineNo, "character " + quoteChar(c) + " is already defined on line " +
                                       std::to_string(art.legend[c].line));
                continue;
            }
            LegendEntry e;
            e.line = lineNo;
            e.order = int(art.legend.size());
            if (w[1] == "screen") {
                e.ink = Ink::Screen;
                // The alpha of 0 here is no pixel value: packImage picks the stored value for
                // Screen and Inverse by ink and depth, and tests alpha for Color entries only.
                e.rgba = 0x00000000u;
            } else if (w[1] == "inverse") {
                e.ink = Ink::Inverse;
                e.rgba = 0x00FFFFFFu;
            } else if (std::optional<uint32_t> v = parseColor(w[1])) {
                e.rgba = *v;
            } else {
                err.report(lineNo, "bad colour \"" + w[1] + "\": expected #RRGGBB, #RRGGBBAA, screen or inverse");
                continue;
            }
            art.legend[c] = e;  // words after the value name the colour for the reader
            continue;
        }
        // Any other line ends the colour section, so entries after an image need a new "colors"
        // line. They join the same legend, but rows above them have already been checked without
        // them.
        inLegend = false;
        if (w[0] != "image") {
            err.report(lineNo, "unknown line \"" + w[0] + "\": expected \"colors\", a colour entry or \"image\"");
            continue;
        }

        ArtImage img;
        img.line = lineNo;
        // Icons and cursors are held to what a directory entry can say; a
        // bitmap may be a long strip of pictures.
        const int maxSide = art.kind == Kind::Bitmap ? kMaxBitmapSide : 256;
        const std::optional<Size> size = w.size() == 3 ? parseSize(w[1], maxSide) : std::nullopt;
        static const std::map<std::string, int> depths = {
            {"1bit", 1}, {"4bit", 4}, {"8bit", 8}, {"24bit", 24}, {"32bit", 32}};
        const auto depth = w.size() == 3 ? depths.find(w[2]) : depths.end();
        if (!size || depth == depths.end()) {
            err.report(lineNo, "expected \"image WxH DEPTH\" with sizes 1 to " + std::to_string(maxSide) +
                                   " and DEPTH one of 1bit, 4bit, 8bit, 24bit, 32bit");
            return false;  // the rows that follow cannot be found
        }
        img.width = size->width;
        img.height = size->height;
        img.bits = depth->second;

        if (art.kind == Kind::Cursor) {
            // The hotspot must stand directly on the next line, since blank and comment lines are
            // not skipped here. A 32 pixel wide cursor accepts X from 0 to 31.
            const std::vector<std::string> h = i < lines.size() ? words(lines[i]) : std::vector<std::string>{};
            std::optional<int> hx, hy;
            if (h.size() == 3 && h[0] == "hotspot") {
                hx = parseInt(h[1], 0, img.width - 1);
                hy = parseInt(h[2], 0, img.height - 1);
            }
            if (!hx || !hy) {
                err.report(int(i + 1), "a cursor image needs \"hotspot X Y\" on the line after \"image\", "
                                       "with X and Y inside the image");
                return false;
            }
            img.hotX = *hx;
            img.hotY = *hy;
            ++i;
        }

        // Reads `count` rows of `width` pixels from line i on into `out`.
        // False when the file ends first.
        auto readRows = [&](int count, int width, const std::string& what, std::vector<std::string>& out) {
            // Rows are taken as they come, without skipping blank or comment lines, so a stray one
            // is reported as a bad row. Since i is captured by reference, the caller goes on after
            // the last row read.
            for (int r = 0; r < count; ++r, ++i) {
                if (i >= lines.size()) {
                    err.report(int(lines.size()), what + " has " + std::to_string(r) + " rows, it needs " +
                                                      std::to_string(count));
                    return false;
                }
                const std::string& row = lines[i];
                // A wrong width is reported but reading continues, which keeps the row count in
                // step. The recorded failure makes parseArt return false, so such rows never reach
                // packImage.
                if (int(row.size()) != width) {
                    err.report(int(i + 1), "row " + std::to_string(r + 1) + " is " + std::to_string(row.size()) +
                                               " pixels wide, " + what + " is " + std::to_string(width));
                }
                for (size_t col = 0; col < row.size(); ++col) {
                    // The legend is consulted while reading, so a character has to be defined
                    // above the image that uses it. Only the first unknown character of a row is
                    // reported.
                    if (!art.legend.count(row[col])) {
                        err.report(int(i + 1), "unknown character " + quoteChar(row[col]) + " in column " +
                                                   std::to_string(col + 1) + " (not in the colours)");
                        break;
                    }
                }
                out.push_back(row);
            }
            return true;
        };

        const std::vector<std::string> c = i < lines.size() ? words(lines[i]) : std::vector<std::string>{};
        // A row holds no spaces, so a line of more than one word that starts
        // with "cells" is never a row.
        if (art.kind != Kind::Bitmap || c.size() < 2 || c[0] != "cells") {
            if (!readRows(img.height, img.width, "the image of line " + std::to_string(lineNo), img.rows))
                return false;
            art.images.push_back(std::move(img));
            continue;
        }

        // A picture given cell by cell: each cell a block of rows, in
        // reading order, with blank and comment lines allowed between them.
        const std::optional<Size> cell = c.size() == 2 ? parseSize(c[1], kMaxBitmapSide) : std::nullopt;
        // The cells must tile the image exactly; a remainder would leave pixels that no cell
        // fills. The sides are at least 1 here, so the divisions are valid.
        if (!cell || img.width % cell->width != 0 || img.height % cell->height != 0) {
            err.report(int(i + 1), "expected \"cells WxH\" with a cell size that divides the image's " +
                                       std::to_string(img.width) + "x" + std::to_string(img.height));
            return false;
        }
        ++i;
        const int across = img.width / cell->width;
        const int cellCount = across * (img.height / cell->height);
        // The picture is laid out at full size first because a cell fills only part of each row it
        // touches.
        img.rows.assign(size_t(img.height), std::string(size_t(img.width), '\0'));
        for (int k = 0; k < cellCount; ++k) {
            while (i < lines.size() && isSkippable(lines[i])) ++i;
            std::vector<std::string> block;
            if (!readRows(cell->height, cell->width,
                          "cell " + std::to_string(k) + " of the image of line " + std::to_string(lineNo), block))
                return false;
            // In a 48x32 image with 16x16 cells, across is 3 and cellCount is 6. Cell 4 gets top =
            // (4 / 3) * 16 = 16 and left = (4 % 3) * 16 = 16, the middle of the second row.
            const int top = (k / across) * cell->height;
            const int left = (k % across) * cell->width;
            // Replaces as many characters as it inserts, at most one cell width. Even a row
            // already reported as too short or too long leaves the picture's row length unchanged,
            // so left stays in range for later cells.
            for (int r = 0; r < cell->height; ++r)
                img.rows[size_t(top + r)].replace(size_t(left), std::min(block[size_t(r)].size(), size_t(cell->width)),
                                                  block[size_t(r)], 0, size_t(cell->width));
        }
        art.images.push_back(std::move(img));
    }

    if (art.images.empty()) err.report(int(lines.size()), "the file holds no image");
    if (art.kind == Kind::Bitmap && art.images.size() > 1)
        err.report(art.images[1].line, "a bitmap holds exactly one image");
    return !err.failed();
}

// Turns one parsed image into a packed DIB, checking what its depth can hold.
bool packImage(const ArtFile& art, const ArtImage& img, std::vector<uint8_t>& dib, ArtError& err) {
    DibPixels px;
    px.width = img.width;
    px.height = img.height;
    px.bitCount = img.bits;
    px.pixels.reserve(size_t(img.width) * size_t(img.height));
    px.mask.reserve(px.pixels.capacity());

    // Colours the image uses, in legend order (black stands for Screen and
    // white for Inverse).
    std::map<int, uint32_t> used;
    const bool indexed = img.bits <= 8;
    for (const std::string& row : img.rows) {
        for (char c : row) {
            const LegendEntry& e = art.legend.at(c);
            if (e.ink != Ink::Color && art.kind == Kind::Bitmap) {
                err.report(e.line, "a bitmap has no mask: " + quoteChar(c) + " (screen or inverse) cannot be used");
                return false;
            }
            // At 32 bits Screen can be expressed as alpha 0, but no alpha value means inversion.
            if (e.ink == Ink::Inverse && img.bits == 32) {
                err.report(img.line, "a 32-bit image cannot hold the inverse colour " + quoteChar(c) +
                                         ": its transparency is its alpha");
                return false;
            }
            // An explicit FF alpha passes at every depth, as "#RRGGBB" does, because both parse to
            // the same value.
            if ((e.rgba >> 24) != 0xFF && e.ink == Ink::Color && img.bits != 32) {
                err.report(img.line, "colour " + quoteChar(c) + " has an alpha; only 32-bit images have alpha");
                return false;
            }
            uint32_t value = e.rgba;
            // At 32 bits a Screen pixel is fully transparent. At lower depths it is opaque black
            // and the mask bit alone lets the background through.
            if (e.ink == Ink::Screen) value = img.bits == 32 ? 0x00000000u : 0xFF000000u;
            if (e.ink == Ink::Inverse) value = 0xFFFFFFFFu;
            px.pixels.push_back(value);
            px.mask.push_back(e.ink == Ink::Color ? 0 : 1);
            if (indexed) {
                const uint32_t rgbOnly = value & 0xFFFFFFu;
                // Screen's black and Inverse's white come before the legend's colours.
                const int order = e.ink == Ink::Screen ? -2 : e.ink == Ink::Inverse ? -1 : e.order;
                bool seen = false;
                // Compares by colour, not by character, so two characters with the same RGB share
                // one palette entry and count once towards the limit. The entry keeps the order of
                // whichever was met first.
                for (const auto& [o, v] : used) seen = seen || v == rgbOnly;
                if (!seen) used[order] = rgbOnly;
            }
        }
    }

    if (indexed) {
        if (img.bits == 1) {
            for (const auto& [o, v] : used) {
                if (v != 0x000000u && v != 0xFFFFFFu) {
                    err.report(img.line, "a 1-bit image may use black and white only");
                    return false;
                }
            }
            // Both entries are given even if the image uses only one of them, so a 1-bit palette
            // doesn't depend on the picture.
            px.palette = {rgb(0, 0, 0), rgb(255, 255, 255)};
        } else {
            for (const auto& [o, v] : used) px.palette.push_back(v);
            // The limit is 16 colours at 4 bits and 256 at 8, and the black of Screen and the
            // white of Inverse count towards it.
            if (px.palette.size() > (1u << img.bits)) {
                err.report(img.line, "the image uses " + std::to_string(px.palette.size()) + " colours, a " +
                                         std::to_string(img.bits) + "-bit image holds at most " +
                                         std::to_string(1u << img.bits));
                return false;
            }
        }
    }
    if (!buildPackedDib(px, dib)) {
        err.report(img.line, "the image could not be packed");
        return false;
    }
    return true;
}

// A .bmp file: file header, then the DIB's header, colour table and colour
// bits (a bitmap has no mask).
std::vector<uint8_t> bitmapFile(const std::vector<uint8_t>& dib) {
    PackedDibLayout l;
    if (!measurePackedDib(dib, l)) return {};
    // The file header takes 14 bytes, so offsets within the DIB move by that much: an xorOffset of
    // 104 puts the pixels at byte 118 of the file.
    const uint64_t pixelsAt = 14 + l.xorOffset;
    const uint64_t size = pixelsAt + l.xorSize;
    std::vector<uint8_t> out(size_t(size), 0);
    auto put32 = [&](size_t at, uint32_t v) {
        // Writes the low byte first, as the format requires, whatever the byte order of the
        // machine running the tool.
        for (int k = 0; k < 4; ++k) out[at + k] = uint8_t(v >> (8 * k));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, uint32_t(size));
    put32(10, uint32_t(pixelsAt));
    // Stopping at andOffset leaves the mask out. The copy fits because out was sized for the bytes
    // up to xorOffset + xorSize, so andOffset must not lie beyond that point.
    std::copy(dib.begin(), dib.begin() + std::ptrdiff_t(l.andOffset), out.begin() + 14);
    return out;
}

bool readLines(const fs::path& path, std::vector<std::string>& lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    for (std::string line; std::getline(in, line);) lines.push_back(trimRight(line));
    // Reaching the end of the file also stops getline, so only bad() tells a read error from a
    // normal end.
    return !in.bad();
}

bool writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing before the test flushes the buffer, so a disk that fills up at the last moment still
    // counts as a failure.
    out.close();
    return bool(out);
}

bool convert(const fs::path& source, const fs::path& outDir) {
    ArtError err(source.string());
    std::vector<std::string> lines;
    if (!readLines(source, lines)) {
        err.report(0, "cannot be read");
        return false;
    }
    ArtFile art;
    if (!parseArt(lines, art, err)) return false;

    // All images are packed before anything is written, so one bad image leaves an existing output
    // file untouched.
    std::vector<std::vector<uint8_t>> dibs(art.images.size());
    for (size_t k = 0; k < art.images.size(); ++k)
        if (!packImage(art, art.images[k], dibs[k], err)) return false;

    std::vector<uint8_t> bytes;
    const char* ext = ".ico";
    if (art.kind == Kind::Bitmap) {
        // Index 0 is valid because parseArt accepts a bitmap only with exactly one image.
        bytes = bitmapFile(dibs[0]);
        ext = ".bmp";
    } else {
        std::vector<IconImageRef> refs;
        for (size_t k = 0; k < dibs.size(); ++k)
            refs.push_back({dibs[k], uint16_t(art.images[k].hotX), uint16_t(art.images[k].hotY)});
        const int type = art.kind == Kind::Cursor ? kCursorFileType : kIconFileType;
        if (art.kind == Kind::Cursor) ext = ".cur";
        // Clearing a partial result makes empty bytes the one sign of failure for all three kinds.
        if (!encodeIconFile(type, refs, bytes)) bytes.clear();
    }
    if (bytes.empty()) {
        err.report(0, "the file could not be encoded");
        return false;
    }
    const fs::path target = outDir / (source.stem().string() + ext);
    if (!writeFile(target, bytes)) {
        std::fprintf(stderr, "%s: cannot be written\n", target.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: artgen <art folder> <output folder>\n");
        return 2;
    }
    const fs::path artDir = argv[1];
    const fs::path outDir = argv[2];
    std::error_code ec;
    std::vector<fs::path> sources;
    // If the folder can't be opened, ec is set and the loop body never runs; the test after it
    // reports the error.
    for (const fs::directory_entry& e : fs::directory_iterator(artDir, ec))
        if (e.is_regular_file() && e.path().extension() == ".txt") sources.push_back(e.path());
    if (ec) {
        std::fprintf(stderr, "%s: %s\n", artDir.string().c_str(), ec.message().c_str());
        return 1;
    }
    // Directory order is unspecified, so sorting keeps the order of the reports the same from run
    // to run.
    std::sort(sources.begin(), sources.end());
    fs::create_directories(outDir, ec);

    bool ok = true;
    // convert stands before && so that it runs for every file; with ok first, one failure would
    // skip the rest.
    for (const fs::path& p : sources) ok = convert(p, outDir) && ok;
    return ok ? 0 : 1;
}
