// Reading an icon file into a workspace and writing it back, by the program
// and, when Python can be embedded, by Pillow in the same process, both on
// this one thread. Three files, made by the program's own writer:
//   small       one 32 x 32 image of 256 colours;
//   sixteen     16 formats: Windows XP at every size from 16 to 256 (16, 20,
//               24, 32, 40, 48, 64, 96, 128, 256; the 256 one PNG-compressed)
//               and 16 and 256 colours at 16, 32 and 48;
//   truecolor256  one 256 x 256 Windows XP (32-bit) image, PNG-compressed.
// Each iteration decodes every image of the file and encodes the result.
// The program: readIconFile, then writeIconFile. Pillow: Image.open, every
// directory entry decoded (the first, the largest, by the open itself), then
// saved as ICO of every size, each image stored the way the file stored it:
// bitmaps (bitmap_format "bmp") for the bitmap entries and PNG for the PNG
// ones; as one Pillow ICO holds either kind, not both, a file with both gives
// two. Pillow keeps one image per size and depth, and all its decoded images
// are RGBA, so of the sixteen formats it writes the ten deepest.
#ifdef EASELRY_HAVE_PYTHON
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "formats/icon_file.h"
#include "formats/icon_io.h"
#include "workspace/workspace.h"

namespace easelry {
namespace {

enum File { kSmall, kSixteen, kTrueColor256 };

// Icon-like art, 0xAABBGGRR: a rounded square with a vertical gradient and a
// dark edge, anti-aliased on a clear ground, and a warm disc over its top
// right corner.
uint32_t artPixel(int32_t x, int32_t y, int32_t side) {
    const double s = side, px = x + 0.5, py = y + 0.5;
    // Signed distance to the rounded square (negative inside).
    const double half = s * 7 / 16, radius = s / 5;
    const double qx = std::abs(px - s / 2) - (half - radius), qy = std::abs(py - s / 2) - (half - radius);
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    const double square = outside + std::min(std::max(qx, qy), 0.0) - radius;
    const double disc = std::hypot(px - s * 0.68, py - s * 0.32) - s * 0.2;
    const double edge = std::max(1.0, s / 32);
    int r = 0, g = 0, b = 0;
    double a = 0;
    if (disc < 0) {
        const double t = std::min(1.0, -disc / (s * 0.2));
        r = 250, g = int(120 + 110 * t), b = int(30 + 40 * t);
        a = std::min(1.0, -disc);
        if (disc > -edge) r = 120, g = 60, b = 10;
    }
    if (a < 1 && square < 0.5) {
        int sr = int(20 + 40 * py / s), sg = int(90 + 120 * py / s), sb = int(220 - 60 * py / s);
        if (square > -edge) sr = 10, sg = 30, sb = 60;
        const double sa = std::clamp(0.5 - square, 0.0, 1.0);
        // The disc over the square.
        r = int(r * a + sr * (1 - a)), g = int(g * a + sg * (1 - a)), b = int(b * a + sb * (1 - a));
        a = a + sa * (1 - a);
    }
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(std::lround(a * 255)) << 24;
}

// The art at one size and depth (4, 8 or 32 bits) as a packed image; indexed
// depths take the nearest colour of the 16 VGA colours or of a 3-3-2 palette,
// and mask (Screen) what is less than half opaque.
std::vector<uint8_t> artDib(int32_t side, int bits) {
    DibPixels px;
    px.width = px.height = side;
    px.bitCount = bits;
    if (bits == 4) {
        px.palette = {rgb(0, 0, 0),       rgb(128, 0, 0),   rgb(0, 128, 0),   rgb(128, 128, 0),
                      rgb(0, 0, 128),     rgb(128, 0, 128), rgb(0, 128, 128), rgb(192, 192, 192),
                      rgb(128, 128, 128), rgb(255, 0, 0),   rgb(0, 255, 0),   rgb(255, 255, 0),
                      rgb(0, 0, 255),     rgb(255, 0, 255), rgb(0, 255, 255), rgb(255, 255, 255)};
    } else if (bits == 8) {
        for (int i = 0; i < 256; ++i)
            px.palette.push_back(rgb(uint8_t((i >> 5) * 255 / 7), uint8_t((i >> 2 & 7) * 255 / 7), uint8_t((i & 3) * 85)));
    }
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            const uint32_t c = artPixel(x, y, side);
            if (bits == 32) {
                px.pixels.push_back(c);
                continue;
            }
            const bool masked = (c >> 24) < 128;
            px.mask.push_back(masked);
            const int r = int(c & 0xFF), g = int(c >> 8 & 0xFF), b = int(c >> 16 & 0xFF);
            ColorValue v = kBlack;
            if (masked) {
            } else if (bits == 8) {
                v = px.palette[size_t((r >> 5) << 5 | (g >> 5) << 2 | b >> 6)];
            } else {
                int best = 1 << 30;
                for (ColorValue p : px.palette) {
                    const int dr = r - int(p & 0xFF), dg = g - int(p >> 8 & 0xFF), db = b - int(p >> 16 & 0xFF);
                    if (dr * dr + dg * dg + db * db < best) best = dr * dr + dg * dg + db * db, v = p;
                }
            }
            px.pixels.push_back(v);
        }
    std::vector<uint8_t> dib;
    buildPackedDib(px, dib);
    return dib;
}

// The live palette the reads go beside: the default palette already loaded,
// as it is once the editor has started, so that no read goes to the disk.
PaletteState livePalette() {
    PaletteState p;
    for (int i = 0; i < 256; ++i) p.defaultPalette[size_t(i)] = grey(uint32_t(i));
    p.currentPalette = p.defaultPalette;
    p.defaultPaletteLoaded = true;
    return p;
}

const std::vector<uint8_t>& iconFile(File which) {
    static std::vector<uint8_t> files[3];
    std::vector<uint8_t>& f = files[which];
    if (!f.empty()) return f;
    struct Format {
        int32_t side;
        int bits;
    };
    std::vector<Format> formats;
    if (which == kSmall) formats = {{32, 8}};
    if (which == kTrueColor256) formats = {{256, 32}};
    if (which == kSixteen) {
        for (int32_t side : {16, 20, 24, 32, 40, 48, 64, 96, 128, 256}) formats.push_back({side, 32});
        for (int bits : {4, 8})
            for (int32_t side : {16, 32, 48}) formats.push_back({side, bits});
    }
    Workspace ws;
    PaletteState palette = livePalette();
    Notices notices;
    for (const Format& fm : formats) {
        const std::vector<uint8_t> dib = artDib(fm.side, fm.bits);
        if (makeFormatFromDib(ws, palette, notices, dib.data(), dib.size()) != DibResult::Made) return f;
    }
    f = writeIconFile(ws, ResourceType::Icon);
    return f;
}

using Clock = std::chrono::steady_clock;

void BM_IconReadWrite_Core(benchmark::State& state, File which) {
    const std::vector<uint8_t>& file = iconFile(which);
    const Workspace live;
    const PaletteState palette = livePalette();
    size_t images = 0, written = 0;
    for (auto _ : state) {
        IconReadResult r = readIconFile(file.data(), file.size(), live, palette);
        if (r.status != IconReadStatus::Read) {
            state.SkipWithError("the program could not read the file");
            break;
        }
        const std::vector<uint8_t> out = writeIconFile(r.workspace, ResourceType::Icon);
        benchmark::DoNotOptimize(out.data());
        images = r.workspace.formats.size();
        written = out.size();
    }
    state.counters["file_bytes"] = double(file.size());
    state.counters["images"] = double(images);
    state.counters["bytes"] = double(written);
}

BENCHMARK_CAPTURE(BM_IconReadWrite_Core, small, kSmall)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_IconReadWrite_Core, sixteen, kSixteen)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_IconReadWrite_Core, truecolor256, kTrueColor256)->Unit(benchmark::kMicrosecond);

#ifdef EASELRY_HAVE_PYTHON

constexpr const char* kPillowCode = R"(
from io import BytesIO
from PIL import Image, IcoImagePlugin

PNG = b"\x89PNG\r\n\x1a\n"

def read_write(data):
    im = Image.open(BytesIO(data), formats=["ICO"])
    ico = im.ico
    frames = [im]
    for i in range(1, len(ico.entry)):
        frame = ico.frame(i)
        frame.load()
        frames.append(frame)
    stored_png = [data[e["offset"]:e["offset"] + 8] == PNG for e in ico.entry]
    out = []
    for png in (False, True):
        group = [f for f, p in zip(frames, stored_png) if p == png]
        if group:
            b = BytesIO()
            options = {} if png else {"bitmap_format": "bmp"}
            group[0].save(b, "ICO", sizes=[f.size for f in group], append_images=group[1:], **options)
            out.append(b.getvalue())
    return out, len(frames)
)";

// read_write from kPillowCode; null when Python or Pillow failed to start.
PyObject* pillowReadWrite() {
    static PyObject* const function = []() -> PyObject* {
        PyConfig config;
        PyConfig_InitIsolatedConfig(&config);
        const PyStatus status = Py_InitializeFromConfig(&config);
        PyConfig_Clear(&config);
        if (PyStatus_Exception(status)) return nullptr;
        PyObject* globals = PyModule_GetDict(PyImport_AddModule("__main__"));
        PyObject* done = PyRun_String(kPillowCode, Py_file_input, globals, globals);
        if (!done) {
            PyErr_Print();
            return nullptr;
        }
        Py_DECREF(done);
        PyObject* f = PyDict_GetItemString(globals, "read_write");
        Py_XINCREF(f);
        return f;
    }();
    return function;
}

// Threads of this process, to show that Pillow started none.
size_t processThreads() {
    std::error_code error;
    return size_t(std::distance(std::filesystem::directory_iterator("/proc/self/task", error),
                                std::filesystem::directory_iterator()));
}

void BM_IconReadWrite_Pillow(benchmark::State& state, File which) {
    const std::vector<uint8_t>& file = iconFile(which);
    PyObject* function = pillowReadWrite();
    if (!function) {
        state.SkipWithError("Python with Pillow could not be started");
        return;
    }
    PyObject* bytes = PyBytes_FromStringAndSize(reinterpret_cast<const char*>(file.data()), Py_ssize_t(file.size()));
    long images = 0;
    size_t written = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        PyObject* result = PyObject_CallOneArg(function, bytes);
        if (result) {
            // Only the first iteration looks at the answer.
            if (!images) {
                PyObject* outs = PyTuple_GetItem(result, 0);
                for (Py_ssize_t i = 0; i < PyList_Size(outs); ++i) written += size_t(PyBytes_Size(PyList_GetItem(outs, i)));
                images = PyLong_AsLong(PyTuple_GetItem(result, 1));
            }
            Py_DECREF(result);
        }
        const auto t1 = Clock::now();
        if (!result) {
            PyErr_Print();
            state.SkipWithError("Pillow could not read or write the file");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    Py_DECREF(bytes);
    state.counters["file_bytes"] = double(file.size());
    state.counters["images"] = double(images);
    state.counters["bytes"] = double(written);
    state.counters["threads"] = double(processThreads());
}

BENCHMARK_CAPTURE(BM_IconReadWrite_Pillow, small, kSmall)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_IconReadWrite_Pillow, sixteen, kSixteen)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_IconReadWrite_Pillow, truecolor256, kTrueColor256)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

#endif

}  // namespace
}  // namespace easelry
