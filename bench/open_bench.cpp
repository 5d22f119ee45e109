// Opening a large icon file: 16,384 monochrome formats of every size from
// 1 x 1 to 128 x 128, about 20 MB. Reading a file should cost about its own
// size: the counters give the bytes allocated and the peak bytes held per
// byte of the file (goal: peak about 1 to 2), beside a plain copy of the
// same bytes as the peer, timed in the same run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "formats/icon_file.h"
#include "formats/icon_io.h"
#include "workspace/workspace.h"

// Every allocation of the benchmark program is counted: total bytes and the
// peak of what is held at once.
namespace {
std::atomic<uint64_t> allocatedBytes{0}, heldBytes{0}, peakBytes{0};

void* countedAlloc(size_t n) {
    void* p = std::malloc(n + 16);
    if (!p) throw std::bad_alloc();
    *static_cast<size_t*>(p) = n;
    allocatedBytes += n;
    const uint64_t held = heldBytes += n;
    uint64_t peak = peakBytes.load();
    while (held > peak && !peakBytes.compare_exchange_weak(peak, held)) {}
    return static_cast<char*>(p) + 16;
}

void countedFree(void* q) noexcept {
    if (!q) return;
    void* p = static_cast<char*>(q) - 16;
    heldBytes -= *static_cast<size_t*>(p);
    std::free(p);
}
}  // namespace

void* operator new(size_t n) { return countedAlloc(n); }
void* operator new[](size_t n) { return countedAlloc(n); }
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
void operator delete(void* p, size_t) noexcept { countedFree(p); }
void operator delete[](void* p, size_t) noexcept { countedFree(p); }

namespace {

using namespace easelry;

// Every width and height from 1 to 128, one monochrome image each.
const std::vector<uint8_t>& manyFormatsFile() {
    static const std::vector<uint8_t> file = [] {
        std::vector<std::vector<uint8_t>> dibs;
        for (int32_t w = 1; w <= 128; ++w)
            for (int32_t h = 1; h <= 128; ++h) {
                DibPixels px;
                px.width = w;
                px.height = h;
                px.bitCount = 1;
                px.pixels.assign(size_t(w) * size_t(h), (w + h) % 2 ? 0xFFFFFFu : 0u);
                px.palette = {0x000000, 0xFFFFFF};
                std::vector<uint8_t> dib;
                buildPackedDib(px, dib);
                dibs.push_back(std::move(dib));
            }
        std::vector<IconImageRef> refs;
        for (const auto& d : dibs) refs.push_back({d, 0, 0});
        std::vector<uint8_t> out;
        encodeIconFile(kIconFileType, refs, out);
        return out;
    }();
    return file;
}

void countersPerByte(benchmark::State& state, uint64_t allocated, uint64_t peak, size_t fileSize) {
    state.counters["file_MB"] = double(fileSize) / 1e6;
    state.counters["allocated_per_byte"] = double(allocated) / double(fileSize);
    state.counters["peak_per_byte"] = double(peak) / double(fileSize);
}

// Read, listed and made current, as Open does it.
void BM_OpenSixteenThousandFormats(benchmark::State& state) {
    const std::vector<uint8_t>& file = manyFormatsFile();
    Workspace live;
    PaletteState palette;
    InkState inks;
    uint64_t allocated = 0, peak = 0;
    size_t formats = 0;
    for (auto _ : state) {
        const uint64_t before = allocatedBytes, held = heldBytes;
        peakBytes = held;
        {
            IconReadResult r = readIconFile(file.data(), file.size(), live, palette);
            Workspace ws;
            PaletteState pal = palette;
            InkState in = inks;
            adoptReadWorkspace(ws, pal, in, std::move(r), "C:\\many.ico");
            Notices notices;
            refreshFormatList(ws, pal, in, notices, false, false);
            formats = ws.formats.size();
            benchmark::DoNotOptimize(ws.formats.data());
        }
        allocated = allocatedBytes - before;
        peak = peakBytes - held;
    }
    countersPerByte(state, allocated, peak, file.size());
    state.counters["formats"] = double(formats);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_OpenSixteenThousandFormats)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: the same bytes copied once, what reading the file itself costs.
void BM_OpenPeerCopyOfTheFile(benchmark::State& state) {
    const std::vector<uint8_t>& file = manyFormatsFile();
    uint64_t allocated = 0, peak = 0;
    for (auto _ : state) {
        const uint64_t before = allocatedBytes, held = heldBytes;
        peakBytes = held;
        {
            std::vector<uint8_t> copy(file);
            benchmark::DoNotOptimize(copy.data());
        }
        allocated = allocatedBytes - before;
        peak = peakBytes - held;
    }
    countersPerByte(state, allocated, peak, file.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_OpenPeerCopyOfTheFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
