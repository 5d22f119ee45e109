// PNG encoding and decoding of icon images by the program and, when it is
// installed, by libpng at its default compression, in the same run. Cases:
// a 256 x 256 photo-like RGBA image, a 256 x 256 image of flat colours on a
// transparent ground (as icon art is), and a 48 x 48 photo-like image.
// Encoders report the file's size as the counter "bytes"; the libpng
// benchmarks time libpng (manual time) and also the program on the same
// input, and report "core_bytes" and "core_over_libpng", the program's time
// over libpng's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/png_file.h"

#if defined(EASELRY_HAVE_LIBPNG)
#include <png.h>
#endif

namespace {

using namespace easelry;

// The values double as indices into the array of three in coreFile, and picture() sends whatever
// is neither of the first two to the 48 x 48 image, so a new case needs a change in both.
enum Case { kPhoto256, kFlat256, kPhoto48 };

// A xorshift step on the caller's state. The state must not be zero, since zero shifts and xors to
// zero for ever.
uint32_t nextNoise(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// Gradients with a little noise and soft alpha towards the corners.
Picture photoLike(int32_t side) {
    Picture p;
    makePicture(p, side, side, 32);
    // A fixed seed gives the same pixels in every run, so times and file sizes can be compared
    // between runs.
    uint32_t s = 11;
    const int32_t c = side / 2;
    for (int32_t y = 0; y < side; ++y) {
        // Rows are stored bottom first: for side 256, y = 0 goes to stored row 255.
        uint8_t* row = p.bits.data() + size_t(side - 1 - y) * p.stride();
        for (int32_t x = 0; x < side; ++x) {
            // The remainder 0 to 12 becomes -6 to 6. It is taken while the value is still
            // unsigned, so it can't be negative before the shift. One n serves all three colours
            // of a pixel.
            const int n = int(nextNoise(s) % 13) - 6;
            // Dividing by side - 1 lets the last column and row reach 255 exactly, and requires a
            // side of at least 2.
            const int r = 255 * x / (side - 1), g = 255 * y / (side - 1), b = 255 - 255 * (x + y) / (2 * side - 2);
            const int d = (x - c) * (x - c) + (y - c) * (y - c);
            // Opaque inside the circle of radius c, then falling with the squared distance. For
            // side 256, c is 128: the corner (0, 0) has d = 32768, twice c * c, which gives alpha
            // 0.
            const int a = d < c * c ? 255 : std::max(0, 255 - (d - c * c) * 255 / (c * c));
            // Without the clamp a channel of 255 with noise 6 would wrap to 5. The bytes lie in
            // the order blue, green, red, alpha.
            row[4 * x] = uint8_t(std::clamp(b + n, 0, 255));
            row[4 * x + 1] = uint8_t(std::clamp(g + n, 0, 255));
            row[4 * x + 2] = uint8_t(std::clamp(r + n, 0, 255));
            row[4 * x + 3] = uint8_t(a);
        }
    }
    return p;
}

// A rounded square and a disc of flat colours with a dark edge, on a clear ground.
Picture flatColours(int32_t side) {
    Picture p;
    // Pixels outside both shapes are not written below, so the ground stays as makePicture leaves
    // it.
    makePicture(p, side, side, 32);
    for (int32_t y = 0; y < side; ++y) {
        uint8_t* row = p.bits.data() + size_t(side - 1 - y) * p.stride();
        for (int32_t x = 0; x < side; ++x) {
            uint8_t* px = row + 4 * x;
            const bool inSquare = x > side / 8 && x < side * 7 / 8 && y > side / 8 && y < side * 7 / 8;
            // For side 256 the disc's centre is (160, 96) and its radius 64, so it overlaps the
            // square's upper right part.
            const int dx = x - side * 5 / 8, dy = y - side * 3 / 8;
            const int d = dx * dx + dy * dy, r = side / 4;
            // The disc is tested first and so lies over the square. Comparing squares avoids a
            // root: for radius 64 the dark edge is where d is above 3721 and below 4096.
            if (d < r * r) {
                const bool edge = d > (r - 3) * (r - 3);
                px[0] = edge ? 20 : 40, px[1] = edge ? 20 : 200, px[2] = edge ? 20 : 250, px[3] = 255;
            } else if (inSquare) {
                const bool edge = x < side / 8 + 3 || x > side * 7 / 8 - 4 || y < side / 8 + 3 || y > side * 7 / 8 - 4;
                px[0] = edge ? 30 : 180, px[1] = edge ? 30 : 90, px[2] = edge ? 30 : 20, px[3] = 255;
            }
        }
    }
    return p;
}

// The first call builds all three pictures; later calls hand out references to them, without
// copying.
const Picture& picture(Case c) {
    static const Picture photo256 = photoLike(256), flat256 = flatColours(256), photo48 = photoLike(48);
    return c == kPhoto256 ? photo256 : c == kFlat256 ? flat256 : photo48;
}

// Encodes a case at its first use and keeps the file; an empty vector marks one not encoded yet.
// The array is static, so the returned reference stays valid.
const std::vector<uint8_t>& coreFile(Case c) {
    static std::vector<uint8_t> files[3];
    std::vector<uint8_t>& f = files[c];
    if (f.empty()) encodePng(picture(c), f);
    return f;
}

// The output vector lives outside the loop so that the last file's size can be read afterwards.
// DoNotOptimize keeps the compiler from dropping the work as unused.
void BM_PngEncode_Core(benchmark::State& state, Case c) {
    std::vector<uint8_t> out;
    for (auto _ : state) {
        encodePng(picture(c), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(out.size());
}

void BM_PngDecode_Core(benchmark::State& state, Case c) {
    Picture p;
    for (auto _ : state) {
        decodePng(coreFile(c), p, 256);
        benchmark::DoNotOptimize(p.bits.data());
    }
    state.counters["bytes"] = double(coreFile(c).size());
}

// The second argument becomes part of the benchmark's name, the third is passed on as the Case.
BENCHMARK_CAPTURE(BM_PngEncode_Core, photo256, kPhoto256);
BENCHMARK_CAPTURE(BM_PngEncode_Core, flat256, kFlat256);
BENCHMARK_CAPTURE(BM_PngEncode_Core, photo48, kPhoto48);
BENCHMARK_CAPTURE(BM_PngDecode_Core, photo256, kPhoto256);
BENCHMARK_CAPTURE(BM_PngDecode_Core, flat256, kFlat256);
BENCHMARK_CAPTURE(BM_PngDecode_Core, photo48, kPhoto48);

#if defined(EASELRY_HAVE_LIBPNG)

// The picture as libpng takes it: RGBA rows, top row first.
std::vector<uint8_t> rgbaRows(const Picture& p) {
    // Four bytes per pixel with no padding between rows, whereas the source advances by stride().
    std::vector<uint8_t> out(4 * size_t(p.width) * size_t(p.height));
    for (int32_t y = 0; y < p.height; ++y) {
        const uint8_t* src = p.bits.data() + size_t(p.height - 1 - y) * p.stride();
        uint8_t* dst = out.data() + 4 * size_t(p.width) * size_t(y);
        for (int32_t x = 0; x < p.width; ++x) {
            // Red and blue change places; green and alpha keep theirs.
            dst[4 * x] = src[4 * x + 2];
            dst[4 * x + 1] = src[4 * x + 1];
            dst[4 * x + 2] = src[4 * x];
            dst[4 * x + 3] = src[4 * x + 3];
        }
    }
    return out;
}

void appendBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
// With a null flush function libpng would fall back on its stdio one, which takes the io pointer
// for a FILE*; here that pointer is a vector.
void noFlush(png_structp) {}

// Expects 4 * w * h bytes of unpadded RGBA, top row first. Returns false when libpng can't be set
// up or reports an error; out may then hold part of a file.
bool libpngEncode(const std::vector<uint8_t>& rgba, int32_t w, int32_t h, std::vector<uint8_t>& out) {
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Built before setjmp, because a longjmp out of a later scope would skip the vector's
    // destructor.
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    // An error in the libpng calls below jumps back here with a nonzero value, so cleanup for them
    // is in this one place.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < h; ++y) rows[size_t(y)] = const_cast<png_bytep>(rgba.data() + 4 * size_t(w) * size_t(y));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Reading position in a file held in memory. `at` never passes the size, which keeps the unsigned
// subtraction in readBytes from wrapping.
struct Source {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};
void readBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* s = static_cast<Source*>(png_get_io_ptr(png));
    // With 4 bytes left and 8 wanted, png_error jumps to the setjmp in libpngDecode and doesn't
    // return, so the copy is not reached.
    if (s->bytes->size() - s->at < n) png_error(png, "short file");
    std::memcpy(data, s->bytes->data() + s->at, n);
    s->at += n;
}

// Decodes into BGRA rows, bottom row first, as the program's pictures lie.
bool libpngDecode(const std::vector<uint8_t>& file, std::vector<uint8_t>& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    Source source{&file};
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, readBytes);
    png_read_info(png, info);
    // These four settings bring palette, grey and 16-bit files to 8-bit colour in BGR order. No
    // filler is requested, so a file without transparency gives three bytes per pixel.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    // Must follow the settings above and precede png_get_rowbytes, which would otherwise give the
    // row size of the file's own layout.
    png_read_update_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    out.resize(rowBytes * h);
    rows.resize(h);
    // The row pointers run backwards through the buffer, so libpng's first row lands last and no
    // second pass is needed to flip the image.
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = out.data() + rowBytes * (h - 1 - y);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return w > 0;
}

using Clock = std::chrono::steady_clock;

// Both encoders run in the same iteration, so a change in the machine's speed touches both sides
// of the ratio.
void BM_PngEncode_Libpng(benchmark::State& state, Case c) {
    const Picture& p = picture(c);
    // Converted before the loop, so the change of layout isn't charged to libpng.
    const std::vector<uint8_t> rgba = rgbaRows(p);
    std::vector<uint8_t> out, core;
    double libpngSeconds = 0, coreSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        libpngEncode(rgba, p.width, p.height, out);
        const auto t1 = Clock::now();
        encodePng(p, core);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(core.data());
        const double l = std::chrono::duration<double>(t1 - t0).count();
        libpngSeconds += l;
        coreSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(l);
    }
    state.counters["bytes"] = double(out.size());
    state.counters["core_bytes"] = double(core.size());
    // Above 1 the program is the slower: 3 s against 2 s gives 1.5.
    state.counters["core_over_libpng"] = libpngSeconds > 0 ? coreSeconds / libpngSeconds : 0;
}

void BM_PngDecode_Libpng(benchmark::State& state, Case c) {
    // Fetched before the loop, so encoding the file is not timed; both decoders read these same
    // bytes.
    const std::vector<uint8_t>& file = coreFile(c);
    std::vector<uint8_t> out;
    Picture p;
    double libpngSeconds = 0, coreSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        libpngDecode(file, out);
        const auto t1 = Clock::now();
        decodePng(file, p, 256);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(p.bits.data());
        const double l = std::chrono::duration<double>(t1 - t0).count();
        libpngSeconds += l;
        coreSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(l);
    }
    // Compares the last iteration's results, outside the timed spans. They can match only if row
    // order, channel order and row size agree, which is why libpngDecode flips the rows and asks
    // for BGR.
    if (out != p.bits) state.SkipWithError("libpng and the program decode different pixels");
    state.counters["bytes"] = double(file.size());
    state.counters["core_over_libpng"] = libpngSeconds > 0 ? coreSeconds / libpngSeconds : 0;
}

// UseManualTime makes the library report the value given to SetIterationTime; without it the time
// shown would include the program's encoder too.
BENCHMARK_CAPTURE(BM_PngEncode_Libpng, photo256, kPhoto256)->UseManualTime();
BENCHMARK_CAPTURE(BM_PngEncode_Libpng, flat256, kFlat256)->UseManualTime();
BENCHMARK_CAPTURE(BM_PngEncode_Libpng, photo48, kPhoto48)->UseManualTime();
BENCHMARK_CAPTURE(BM_PngDecode_Libpng, photo256, kPhoto256)->UseManualTime();
BENCHMARK_CAPTURE(BM_PngDecode_Libpng, flat256, kFlat256)->UseManualTime();
BENCHMARK_CAPTURE(BM_PngDecode_Libpng, photo48, kPhoto48)->UseManualTime();

#endif

}  // namespace
