// Colour reduction and shrinking of a 1024 x 1024 photo-like picture, beside
// libimagequant (when it is installed) in the same run. Each benchmark
// reports its mean colour error per pixel (|dred| + |dgreen| + |dblue|
// against the picture it was given) as the counter "mean_error".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "workspace/convert.h"

#if defined(EASELRY_HAVE_LIBIMAGEQUANT)
#include <libimagequant.h>
#endif

namespace {

using namespace easelry;

// libimagequant runs its OpenMP threads on every processor unless told
// otherwise, and OpenMP reads OMP_NUM_THREADS when its library loads, before
// any code here runs: the comparison is made only in a run started with
// OMP_NUM_THREADS=1 (as `make bench` does), so that both sides use one thread.
bool peerOnOneThread() {
    const char* n = std::getenv("OMP_NUM_THREADS");
    return n && std::string(n) == "1";
}

constexpr int32_t kSide = 1024;
constexpr int32_t kShrunk = 128;

// Smooth gradients, soft discs, a sharp-edged band and fixed-seed noise.
Picture photoLike(int32_t w, int32_t h) {
    Picture p;
    makePicture(p, w, h, 24);
    uint32_t s = 7;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = p.bits.data() + size_t(h - 1 - y) * p.stride();
        for (int32_t x = 0; x < w; ++x) {
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            const int n = int(s % 21) - 10;
            int r = 255 * x / (w - 1), g = 255 * y / (h - 1), b = 255 - 255 * (x + y) / (w + h - 2);
            const int dx = x - w / 3, dy = y - h / 3;
            if (dx * dx + dy * dy < w * h / 20) r = (r + 240) / 2, g = (g + 50) / 2;
            const int ex = x - 2 * w / 3, ey = y - 2 * h / 3;
            if (ex * ex + ey * ey < w * h / 30) b = (b + 255) / 2, g = g / 3;
            if (y > h * 7 / 8) r = g = b = 30 + (x / 64) * 12;
            row[3 * size_t(x)] = uint8_t(std::clamp(b + n, 0, 255));
            row[3 * size_t(x) + 1] = uint8_t(std::clamp(g + n, 0, 255));
            row[3 * size_t(x) + 2] = uint8_t(std::clamp(r + n, 0, 255));
        }
    }
    return p;
}

const Picture& picture() {
    static const Picture p = photoLike(kSide, kSide);
    return p;
}

const Picture& shrunk() {
    static const Picture p = [] {
        Picture out;
        stretchPicture(picture(), kShrunk, kShrunk, StretchMode::Halftone, 24, {}, out);
        return out;
    }();
    return p;
}

int distance(ColorValue a, ColorValue b) {
    int d = 0;
    for (int k = 0; k < 24; k += 8) d += std::abs(int((a >> k) & 0xFF) - int((b >> k) & 0xFF));
    return d;
}

// Mean error of a result given as a colour per pixel.
template <typename ColorAt>
double meanError(const Picture& src, ColorAt colorAt) {
    uint64_t total = 0;
    for (int32_t y = 0; y < src.height; ++y)
        for (int32_t x = 0; x < src.width; ++x) total += uint64_t(distance(src.colorAt(x, y), colorAt(x, y)));
    return double(total) / (double(src.width) * double(src.height));
}

void reduceOwn(benchmark::State& state, const Picture& src) {
    ReducedPicture r;
    for (auto _ : state) {
        Notices notices;
        benchmark::DoNotOptimize(reduceTo8Bit(src, r, notices));
    }
    state.counters["mean_error"] = meanError(src, [&](int32_t x, int32_t y) { return r.picture.colorAt(x, y); });
    state.counters["quantised"] = r.quantised ? 1 : 0;
}

void BM_Reduce_NeuQuant_1024(benchmark::State& state) { reduceOwn(state, picture()); }
BENCHMARK(BM_Reduce_NeuQuant_1024)->Unit(benchmark::kMillisecond);

void BM_Reduce_NeuQuant_Shrunk128(benchmark::State& state) { reduceOwn(state, shrunk()); }
BENCHMARK(BM_Reduce_NeuQuant_Shrunk128)->Unit(benchmark::kMillisecond);

#if defined(EASELRY_HAVE_LIBIMAGEQUANT)
// libimagequant at its default speed, without dithering, so that its error
// compares with a per-pixel nearest mapping.
void reduceLiq(benchmark::State& state, const Picture& src) {
    if (!peerOnOneThread()) {
        state.SkipWithError("start the run with OMP_NUM_THREADS=1 to keep libimagequant on one thread");
        return;
    }
    const size_t n = size_t(src.width) * size_t(src.height);
    std::vector<uint8_t> rgba(4 * n);
    for (int32_t y = 0; y < src.height; ++y)
        for (int32_t x = 0; x < src.width; ++x) {
            const ColorValue c = src.colorAt(x, y);
            uint8_t* p = &rgba[4 * (size_t(y) * size_t(src.width) + size_t(x))];
            p[0] = uint8_t(c);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c >> 16);
            p[3] = 255;
        }
    std::vector<uint8_t> indices(n);
    liq_palette palette{};
    bool ok = true;
    for (auto _ : state) {
        liq_attr* attr = liq_attr_create();
        liq_set_max_colors(attr, 256);
        liq_image* image = liq_image_create_rgba(attr, rgba.data(), src.width, src.height, 0);
        liq_result* result = nullptr;
        ok = image && liq_image_quantize(image, attr, &result) == LIQ_OK;
        if (ok) {
            liq_set_dithering_level(result, 0.0f);
            ok = liq_write_remapped_image(result, image, indices.data(), indices.size()) == LIQ_OK;
            palette = *liq_get_palette(result);
            liq_result_destroy(result);
        }
        if (image) liq_image_destroy(image);
        liq_attr_destroy(attr);
        benchmark::DoNotOptimize(indices.data());
    }
    if (!ok) {
        state.SkipWithError("libimagequant failed");
        return;
    }
    state.counters["mean_error"] = meanError(src, [&](int32_t x, int32_t y) {
        const liq_color& c = palette.entries[indices[size_t(y) * size_t(src.width) + size_t(x)]];
        return rgb(c.r, c.g, c.b);
    });
    state.counters["colours"] = double(palette.count);
}

void BM_Reduce_Libimagequant_1024(benchmark::State& state) { reduceLiq(state, picture()); }
BENCHMARK(BM_Reduce_Libimagequant_1024)->Unit(benchmark::kMillisecond);

void BM_Reduce_Libimagequant_Shrunk128(benchmark::State& state) { reduceLiq(state, shrunk()); }
BENCHMARK(BM_Reduce_Libimagequant_Shrunk128)->Unit(benchmark::kMillisecond);
#endif

// The area-averaging shrink to 128 x 128 and to the icon size 48 x 48. Its
// error is measured against a box filter in double precision: only the
// rounding of each channel to a byte should remain.
void BM_Shrink_AreaAverage(benchmark::State& state) {
    const int32_t side = int32_t(state.range(0));
    const Picture& src = picture();
    Picture out;
    for (auto _ : state)
        benchmark::DoNotOptimize(stretchPicture(src, side, side, StretchMode::Halftone, 24, {}, out));
    uint64_t total = 0;
    for (int32_t Y = 0; Y < side; ++Y)
        for (int32_t X = 0; X < side; ++X) {
            const double x0 = double(X) * kSide / side, x1 = double(X + 1) * kSide / side;
            const double y0 = double(Y) * kSide / side, y1 = double(Y + 1) * kSide / side;
            double sum[3] = {0, 0, 0}, area = 0;
            for (int32_t y = int32_t(y0); y < int32_t(std::ceil(y1)); ++y)
                for (int32_t x = int32_t(x0); x < int32_t(std::ceil(x1)); ++x) {
                    const double w = (std::min(x1, x + 1.0) - std::max(x0, double(x))) *
                                     (std::min(y1, y + 1.0) - std::max(y0, double(y)));
                    const ColorValue c = src.colorAt(x, y);
                    for (int k = 0; k < 3; ++k) sum[k] += w * double((c >> (8 * k)) & 0xFF);
                    area += w;
                }
            const ColorValue got = out.colorAt(X, Y);
            for (int k = 0; k < 3; ++k)
                total += uint64_t(std::lround(std::fabs(double((got >> (8 * k)) & 0xFF) - sum[k] / area) * 1000));
        }
    state.counters["mean_error"] = double(total) / 1000.0 / (double(side) * double(side));
}
BENCHMARK(BM_Shrink_AreaAverage)->Arg(kShrunk)->Arg(48)->Unit(benchmark::kMillisecond);

}  // namespace
