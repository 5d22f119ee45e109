// Undo and redo of a whole-image change on the largest image, per colour
// format, and the memory each format's undo ring takes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "base/notice.h"
#include "bench_images.h"
#include "editor/pixel_access.h"
#include "editor/undo.h"
#include "workspace/image_format.h"

namespace {

using namespace easelry;

constexpr int32_t kSide = 256;

// A 256 x 256 image of the format with a fresh ring and a varied picture.
ImageFormat largestImage(int32_t colorFormat) {
    ImageFormat rec = bench::emptyImage(kSide, colorFormat);
    resetUndoRing(rec);
    uint32_t seed = 1;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            // Unsigned arithmetic wraps modulo 2^32, and the fixed start gives every format the
            // same sequence. The first value is 0x41C67EA6, whose bit 8 is clear, so the first
            // pixel's last argument is false.
            seed = seed * 1103515245u + 12345u;
            writePixel(rec, x, y, seed, (seed & 0x100) != 0);
        }
    return rec;
}

// Writes every pixel in one recorded unit, as a flood over the whole image.
void paintWholeImage(ImageFormat& rec, uint32_t value) {
    // The begin and end calls take the same kind and must enclose the loop, so that one undo can
    // take back all 65,536 pixels.
    PixelTarget t;
    t.image = &rec;
    beginUndoUnit(rec, kUndoFlood);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) setImagePixel(t, x, y, value + uint32_t(x), false);
    endUndoUnit(rec, kUndoFlood);
}

// Called after the timed loop, so reading the sizes costs the measurement nothing.
void ringCounters(benchmark::State& state, const ImageFormat& rec) {
    state.counters["ring_bytes"] = double(rec.undoRing.size());
    state.counters["ring_entries"] = double(undoEntryCount(rec));
    state.counters["image_bytes"] = double(rec.dibSize);
}

void BM_RecordWholeImageUnit(benchmark::State& state) {
    ImageFormat rec = largestImage(int32_t(state.range(0)));
    uint32_t value = 0x80102030;
    for (auto _ : state) {
        paintWholeImage(rec, value);
        // Alternates between 0x80102030 and 0x81112131, so the value passed for a pixel differs
        // from the one in the iteration before.
        value ^= 0x01010101;
        benchmark::DoNotOptimize(rec.dib.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
    ringCounters(state, rec);
}

void BM_UndoWholeImage(benchmark::State& state) {
    ImageFormat rec = largestImage(int32_t(state.range(0)));
    // One unit recorded ahead of the loop serves all iterations: each undoes it and then redoes
    // it.
    paintWholeImage(rec, 0x80102030);
    Notices notices;
    for (auto _ : state) {
        undo(rec, true, nullptr, notices);
        // The redo only restores the starting state for the next undo, so it is kept out of the
        // time.
        state.PauseTiming();
        redo(rec, nullptr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
    ringCounters(state, rec);
}

void BM_RedoWholeImage(benchmark::State& state) {
    ImageFormat rec = largestImage(int32_t(state.range(0)));
    paintWholeImage(rec, 0x80102030);
    Notices notices;
    for (auto _ : state) {
        state.PauseTiming();
        // The mirror of BM_UndoWholeImage: redo needs something undone, so the undo comes first,
        // untimed.
        undo(rec, true, nullptr, notices);
        state.ResumeTiming();
        redo(rec, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
    ringCounters(state, rec);
}

// Undo with the canvas's list of cells to repaint being filled.
void BM_UndoWholeImageReportingCells(benchmark::State& state) {
    ImageFormat rec = largestImage(int32_t(state.range(0)));
    paintWholeImage(rec, 0x80102030);
    Notices notices;
    ChangedCells cells;
    for (auto _ : state) {
        // Emptied before each undo so that cells don't carry over between iterations; this is
        // inside the timed part.
        cells.clear();
        undo(rec, false, &cells, notices);
        state.PauseTiming();
        redo(rec, nullptr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

// Expands to chained calls after BENCHMARK(...). Each Arg makes a separate run, whose format the
// function reads from state.range(0).
#define EASELRY_FORMATS ->Arg(Monochrome)->Arg(Color16)->Arg(Color256)->Arg(TrueColor)->Arg(WindowsXP)

BENCHMARK(BM_RecordWholeImageUnit) EASELRY_FORMATS->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoWholeImage) EASELRY_FORMATS->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoWholeImage) EASELRY_FORMATS->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoWholeImageReportingCells)->Arg(WindowsXP)->Unit(benchmark::kMillisecond);

}  // namespace
