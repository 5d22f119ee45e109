// The paint modifiers on a long brush stroke: press, 2,000 moves and the
// release on a 256 x 256 True Color image with Gradient (Area) and edge
// anti-aliasing, against the same stroke without modifiers. Each iteration
// paints both strokes on fresh copies of the image; the time shown is the
// modified stroke's, `ratio` the modified time over the plain time.
//
// Paths: 0 a scribble whose area reaches its full size early on, 1 a spiral
// whose area grows with nearly every move (every collected pixel then
// changes colour each time). `queued` 1 marks every move but the last as
// having another move waiting behind it, as in a fast drag.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bench_images.h"
#include "editor/modifiers.h"
#include "editor/pixel_access.h"
#include "editor/tools.h"
#include "editor/undo.h"
#include "workspace/image_format.h"

namespace {

using namespace easelry;

constexpr int32_t kSide = 256;
constexpr int32_t kMoves = 2000;

std::vector<CellPos> strokePath(int64_t kind) {
    std::vector<CellPos> path;
    const double pi = 3.14159265358979323846;
    for (int32_t i = 0; i <= kMoves; ++i) {
        const double t = double(i) / kMoves;
        double x, y;
        if (kind == 0) {
            x = 128 + 110 * std::sin(2 * pi * 3 * t);
            y = 128 + 110 * std::sin(2 * pi * 2 * t + 0.5);
        } else {
            const double r = 120 * t, a = 2 * pi * 10 * std::sqrt(t);
            x = 128 + r * std::cos(a);
            y = 128 + r * std::sin(a);
        }
        path.push_back({int32_t(std::lround(x)), int32_t(std::lround(y))});
    }
    return path;
}

struct Stroke {
    ImageFormat image;
    InkState inks;
    ToolContext ctx;
    StrokeState stroke;
    PaintModifiers mods;

    explicit Stroke(bool modified) : image(bench::emptyImage(kSide, TrueColor)) {
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) writePixel(image, x, y, 0xFFFFFF, false);
        resetUndoRing(image);
        ctx.image = &image;
        ctx.inks = &inks;
        ctx.options.tool = kToolBrush;
        inks.colorA.pixelValue = 0x0000FF;
        inks.colorB.pixelValue = 0xFF0000;
        if (modified) {
            ModifierSettings m;
            m.active = true;
            m.effectChoice = kChoiceGradientArea;
            m.antiAlias = true;
            mods.applySettings(m, kToolBrush, &image, inks);
            ctx.modifier = &mods;
            ctx.options.applyTo = mods.patternInForce();
        }
    }
    Stroke(const Stroke&) = delete;

    // The stroke's time in seconds.
    double run(const std::vector<CellPos>& path, bool queued, const std::vector<uint8_t>& pristine) {
        image.dib = pristine;
        using Clock = std::chrono::steady_clock;
        const auto t0 = Clock::now();
        ToolUpdate u = pressTool(stroke, ctx, 0, path[0].x, path[0].y, false);
        benchmark::DoNotOptimize(u.cells.cells.data());
        for (size_t i = 1; i < path.size(); ++i) {
            ctx.moveQueued = queued && i + 1 < path.size();
            ToolUpdate m = moveTool(stroke, ctx, path[i].x, path[i].y, false);
            benchmark::DoNotOptimize(m.cells.cells.data());
        }
        ctx.moveQueued = false;
        ToolUpdate r = releaseTool(stroke, ctx);
        benchmark::DoNotOptimize(r.cells.cells.data());
        return std::chrono::duration<double>(Clock::now() - t0).count();
    }
};

void BM_BrushStrokeGradientAreaAntiAlias(benchmark::State& state) {
    const std::vector<CellPos> path = strokePath(state.range(0));
    const bool queued = state.range(1) != 0;
    Stroke plain(false), modified(true);
    const std::vector<uint8_t> pristine = plain.image.dib;
    double plainTotal = 0, modifiedTotal = 0;
    for (auto _ : state) {
        plainTotal += plain.run(path, queued, pristine);
        const double t = modified.run(path, queued, pristine);
        modifiedTotal += t;
        state.SetIterationTime(t);
    }
    const double n = double(state.iterations());
    state.counters["plain_ms"] = n > 0 ? plainTotal / n * 1e3 : 0;
    state.counters["modified_ms"] = n > 0 ? modifiedTotal / n * 1e3 : 0;
    state.counters["ratio"] = plainTotal > 0 ? modifiedTotal / plainTotal : 0;
}
BENCHMARK(BM_BrushStrokeGradientAreaAntiAlias)
    ->ArgNames({"path", "queued"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
