// A full render of the edit canvas for a 128 x 128 and a 256 x 256 image at
// the largest cell size a big screen gives (a 3840 x 2160 client area),
// beside a plain copy of a buffer of the same size: the floor any render
// stands on.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "app/frame_layout.h"
#include "bench_images.h"
#include "editor/canvas_render.h"
#include "editor/pixel_access.h"
#include "workspace/image_format.h"

namespace {

using namespace easelry;

ImageFormat variedImage(int32_t side, int32_t colorFormat) {
    ImageFormat rec = bench::emptyImage(side, colorFormat);
    uint32_t seed = 1;
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            seed = seed * 1103515245u + 12345u;
            writePixel(rec, x, y, seed, (seed & 0x300) == 0);
        }
    return rec;
}

CanvasView largestView(int32_t side, bool grid, bool texture) {
    const CanvasGeometry g = canvasGeometry({3840, 2160, 120, 20, true}, side, side);
    CanvasView v;
    v.cellWidth = g.cellWidth;
    v.cellHeight = g.cellHeight;
    v.pixelGrid = grid;
    v.textureGrid = texture;
    v.background = rgb(0x40, 0x60, 0x80);
    return v;
}

// Arguments: image side, colour format, pixel grid, texture grid.
void BM_RenderCanvas(benchmark::State& state) {
    const int32_t side = int32_t(state.range(0));
    const ImageFormat img = variedImage(side, int32_t(state.range(1)));
    const CanvasView v = largestView(side, state.range(2) != 0, state.range(3) != 0);
    PixelBuffer canvas;
    for (auto _ : state) {
        renderCanvas(img, v, canvas);
        benchmark::DoNotOptimize(canvas.pixels.data());
        benchmark::ClobberMemory();
    }
    state.counters["cell"] = double(v.cellWidth);
    state.counters["pixels"] = double(canvas.pixels.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(canvas.pixels.size() * 4));
}

// The floor: copying a buffer as large as the canvas.
void BM_CopyCanvasSizedBuffer(benchmark::State& state) {
    const int32_t side = int32_t(state.range(0));
    const CanvasView v = largestView(side, false, false);
    const size_t n = size_t(side) * size_t(v.cellWidth) * size_t(side) * size_t(v.cellHeight);
    std::vector<uint32_t> from(n, 0x123456u), to(n);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), n * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["cell"] = double(v.cellWidth);
    state.counters["pixels"] = double(n);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n * 4));
}

void canvasArgs(benchmark::internal::Benchmark* b) {
    for (int64_t side : {128, 256}) {
        b->Args({side, Color256, 0, 0});
        b->Args({side, Color256, 1, 0});
        b->Args({side, TrueColor, 1, 0});
        b->Args({side, WindowsXP, 1, 0});
        b->Args({side, WindowsXP, 0, 1});
    }
}

}  // namespace

BENCHMARK(BM_RenderCanvas)->Apply(canvasArgs)->ArgNames({"side", "format", "grid", "texture"})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyCanvasSizedBuffer)->Arg(128)->Arg(256)->ArgNames({"side"})->Unit(benchmark::kMicrosecond);
