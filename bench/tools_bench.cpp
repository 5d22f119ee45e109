// The drawing tools on large images: flood fill of blank, serpentine and
// comb-shaped areas at several sizes with the growth fitted (it must be
// linear in the pixel count), a long pencil stroke, and undo and redo of a
// whole-image flood.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "base/notice.h"
#include "bench_images.h"
#include "editor/pixel_access.h"
#include "editor/tools.h"
#include "editor/undo.h"
#include "workspace/image_format.h"

namespace {

using namespace easelry;

// A blank (all Screen) image of the format with a fresh undo ring.
ImageFormat blank(int32_t side, int32_t colorFormat) {
    ImageFormat rec = bench::emptyImage(side, colorFormat);
    const DibLayout l = dibLayout(side, side, colorFormat);
    for (uint32_t i = l.xorSize; i < l.xorSize + l.andSize; ++i) rec.dib[rec.xorOffset() + i] = 0xFF;
    resetUndoRing(rec);
    return rec;
}

Ink colour(uint32_t value) {
    Ink ink;
    ink.pixelValue = value;
    return ink;
}

struct Session {
    ImageFormat image;
    InkState inks;
    ToolContext ctx;
    StrokeState stroke;
    Session(int32_t side, int32_t colorFormat, int32_t tool) : image(blank(side, colorFormat)) {
        ctx.image = &image;
        ctx.inks = &inks;
        ctx.options.tool = tool;
        inks.colorA = colour(0x0000FF);
        inks.colorB = colour(0x00FF00);
    }
    Session(const Session&) = delete;
};

enum Shape { kBlank = 0, kSerpentine = 1, kComb = 2 };

// Walls in a third colour shape the area the flood reaches from (0, 0): none
// (blank), one path winding row by row (serpentine), or teeth hanging from
// the top row (comb). Returns how many pixels the flood covers.
int64_t shapeImage(ImageFormat& image, Shape shape) {
    const int32_t side = image.width;
    int64_t open = 0;
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            bool wall = false;
            if (shape == kSerpentine && (y & 1)) {
                const bool gapRight = (y & 3) == 1;
                wall = gapRight ? x != side - 1 : x != 0;
            } else if (shape == kComb) {
                wall = y > 0 && (x & 1);
            }
            if (wall) writePixel(image, x, y, 0xFF0000, false);
            else ++open;
        }
    resetUndoRing(image);
    return open;
}

// Each iteration floods the shaped area with the other colour, so every
// pixel of it is queued, painted and recorded; the fit over the sizes says
// how the time grows with the image (it must be linear for every shape).
void BM_FloodFill(benchmark::State& state, Shape shape) {
    const int32_t side = int32_t(state.range(0));
    Session s(side, TrueColor, kToolFlood);
    const int64_t covered = shapeImage(s.image, shape);
    int32_t button = 0;
    for (auto _ : state) {
        ToolUpdate u = pressTool(s.stroke, s.ctx, button, 0, 0, false);
        releaseTool(s.stroke, s.ctx);
        benchmark::DoNotOptimize(u.cells.cells.data());
        button ^= 1;
    }
    state.SetComplexityN(int64_t(side) * side);
    state.SetItemsProcessed(int64_t(state.iterations()) * covered);
}
BENCHMARK_CAPTURE(BM_FloodFill, blank, kBlank)->RangeMultiplier(2)->Range(32, 256)->Complexity();
BENCHMARK_CAPTURE(BM_FloodFill, serpentine, kSerpentine)->RangeMultiplier(2)->Range(32, 256)->Complexity();
BENCHMARK_CAPTURE(BM_FloodFill, comb, kComb)->RangeMultiplier(2)->Range(32, 256)->Complexity();

void BM_FloodFill256Indexed(benchmark::State& state) {
    Session s(256, Color256, kToolFlood);
    s.inks.colorA = colour(7);
    s.inks.colorB = colour(9);
    int32_t button = 0;
    for (auto _ : state) {
        ToolUpdate u = pressTool(s.stroke, s.ctx, button, 128, 128, false);
        releaseTool(s.stroke, s.ctx);
        benchmark::DoNotOptimize(u.cells.cells.data());
        button ^= 1;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 256 * 256);
}
BENCHMARK(BM_FloodFill256Indexed);

// One pencil stroke zig-zagging over a 256 x 256 image: 512 moves, each a
// walk of about 255 pixels.
void BM_PencilStroke(benchmark::State& state) {
    Session s(256, TrueColor, kToolPencil);
    int64_t moves = 0;
    int32_t button = 0;
    for (auto _ : state) {
        pressTool(s.stroke, s.ctx, button, 0, 0, false);
        for (int32_t i = 1; i <= 512; ++i) {
            const int32_t x = (i % 2) ? 255 : 0;
            ToolUpdate u = moveTool(s.stroke, s.ctx, x, i / 2, false);
            benchmark::DoNotOptimize(u.cells.cells.data());
            ++moves;
        }
        releaseTool(s.stroke, s.ctx);
        button ^= 1;
    }
    state.counters["moves"] = double(moves);
}
BENCHMARK(BM_PencilStroke);

// Undo and redo of a flood that painted the whole 256 x 256 image.
void BM_FloodUndoRedo(benchmark::State& state) {
    const int32_t format = int32_t(state.range(0));
    Session s(256, format, kToolFlood);
    if (isIndexedFormat(format)) s.inks.colorA = colour(1);
    pressTool(s.stroke, s.ctx, 0, 0, 0, false);
    releaseTool(s.stroke, s.ctx);
    Notices notices;
    for (auto _ : state) {
        ChangedCells cells;
        const bool undone = undo(s.image, false, &cells, notices);
        const bool redone = redo(s.image, &cells);
        benchmark::DoNotOptimize(undone && redone);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * 256 * 256);
}
BENCHMARK(BM_FloodUndoRedo)->Arg(Color256)->Arg(TrueColor)->Arg(WindowsXP);

}  // namespace
