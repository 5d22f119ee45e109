// Importing a 12-megapixel JPEG into a 128 x 128 format: the program's path
// (the platform's imaging component decodes, placeBitmap shrinks to fit)
// beside ImageMagick's `convert -resize` of the same file, in one run, each
// on one thread. Runs under Wine, where the Unix side has ImageMagick; the
// two are timed in turn, A B A B, and the medians and their ratio printed.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "formats/bmp_file.h"
#include "formats/import.h"
#include "formats/win32/jpeg_reader.h"
#include "gui_harness.h"
#include "workspace/workspace.h"

namespace easelry {
namespace {

constexpr int kRuns = 5;

std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program's import of the file's bytes into a fresh 128 x 128 True
// Color format; the seconds it took, or a negative number when it failed.
double importOnce(const std::string& path) {
    Workspace ws;
    PaletteState palette;
    InkState inks;
    Notices notices;
    ws.newFormatOrder = FormatOrder{};
    ws.newFormatOrder[0] = {128, 128, TrueColor};
    newWorkspace(ws, palette, inks, notices, true);
    const double t0 = secondsNow();
    const std::vector<uint8_t> bytes = readAll(path);
    Picture picture;
    if (readJpeg(bytes, picture, kBitmapImportMaxSide) != JpegStatus::Ok) return -1;
    if (!placeBitmap(ws, palette, inks, notices, picture, {})) return -1;
    return secondsNow() - t0;
}

// ImageMagick's convert, one thread, timed by the Unix shell around the
// command itself so that Wine's process start is not counted.
double convertOnce(const std::string& unixJpeg, const std::string& folder, const std::string& unixFolder) {
    const std::string out = unixFolder + "/magick.bmp";
    const std::string timing = unixFolder + "/magick.ns";
    const std::string command = "s=$(date +%s%N); /usr/bin/convert -limit thread 1 '" + unixJpeg +
                                "' -resize 128x128 '" + out + "' && e=$(date +%s%N) && echo $((e - s)) > '" +
                                timing + "'";
    gui::runUnixShell("rm -f '" + timing + "'");
    if (!gui::runUnixShell(command)) return -1;
    const std::vector<uint8_t> text = readAll(folder + "\\magick.ns");
    if (text.empty()) return -1;
    return double(std::stoll(std::string(text.begin(), text.end()))) / 1e9;
}

int run() {
    if (!gui::underWine()) {
        std::puts("this benchmark runs under Wine, beside the Unix side's ImageMagick");
        return 0;
    }
    if (GetFileAttributesA("Z:\\usr\\bin\\convert") == INVALID_FILE_ATTRIBUTES) {
        std::puts("ImageMagick's convert is missing");
        return 1;
    }
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string folder = std::string(temp) + "easelry-jpeg-bench-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string unixFolder = gui::unixPathOf(folder);
    const std::string jpeg = folder + "\\photo.jpg";
    const std::string unixJpeg = unixFolder + "/photo.jpg";
    // 4000 x 3000, a gradient with noise so that the entropy coder has work,
    // 4:2:0 as cameras write it.
    if (!gui::runUnixShell("/usr/bin/convert -size 4000x3000 gradient:'#204080-#F0C060' -attenuate 0.4 "
                           "+noise Gaussian -sampling-factor 2x2 -quality 88 '" + unixJpeg + "'")) {
        std::puts("could not make the test picture");
        return 1;
    }
    std::vector<double> ours, theirs;
    importOnce(jpeg);  // warm-up: the decoder's libraries loaded once
    convertOnce(unixJpeg, folder, unixFolder);
    for (int i = 0; i < kRuns; ++i) {
        const double a = importOnce(jpeg);
        const double b = convertOnce(unixJpeg, folder, unixFolder);
        if (a < 0 || b < 0) {
            std::puts(a < 0 ? "the program could not import the picture" : "convert failed");
            return 1;
        }
        ours.push_back(a);
        theirs.push_back(b);
    }
    const double a = median(ours), b = median(theirs);
    std::printf("JPEG 4000 x 3000 into 128 x 128, median of %d runs, one thread each\n", kRuns);
    std::printf("  program (imaging component + placeBitmap): %8.1f ms\n", a * 1000);
    std::printf("  ImageMagick convert -resize 128x128:       %8.1f ms\n", b * 1000);
    std::printf("  program / ImageMagick: %.2f\n", a / b);
    gui::runUnixShell("rm -rf '" + unixFolder + "'");
    return 0;
}

}  // namespace
}  // namespace easelry

int main() { return easelry::run(); }
