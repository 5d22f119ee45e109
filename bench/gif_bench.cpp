// Encoding a 64 x 64 256-colour picture as a GIF file, flat and noisy, by
// the program's own encoder and by giflib (in memory) in the same run. The
// set-up checks that both files decode, in giflib and in the program, to the
// same pixels; the CoreOverGiflib rows time the two by turns and give the
// ratio of their times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "formats/gif_file.h"

#if defined(EASELRY_HAVE_GIFLIB)
#include <gif_lib.h>
#endif

namespace {

using namespace easelry;

constexpr int32_t kSide = 64;

// 0: every pixel the same index; 1: noise over all 256 indices.
const GifEncodeSource& picture(int64_t kind) {
    // Built on the first call and kept for the whole run, so no timed loop pays for it. The fixed
    // seed gives the same two pictures on every run.
    static const std::vector<GifEncodeSource> pictures = [] {
        std::vector<GifEncodeSource> out(2);
        std::mt19937 rng(5);
        for (GifEncodeSource& s : out) {
            s.width = s.height = kSide;
            s.colors.resize(256);
            // The mask keeps the three colour bytes and clears the top one; giflibEncode reads red
            // from the lowest byte.
            for (ColorValue& c : s.colors) c = rng() & 0xFFFFFF;
        }
        out[0].pixels.assign(size_t(kSide) * kSide, 7);
        // The cast keeps the low 8 bits of each draw, so every index from 0 to 255 has an entry in
        // the 256-colour table.
        for (int i = 0; i < kSide * kSide; ++i) out[1].pixels.push_back(uint8_t(rng()));
        return out;
    }();
    return pictures[size_t(kind)];
}

// Starts from an empty vector on each call, as giflibEncode does, so both encoders' times include
// growing their output.
std::vector<uint8_t> coreEncode(const GifEncodeSource& s) {
    std::vector<uint8_t> out;
    encodeGif(s, out);
    return out;
}

// Compares colour indices, the same measure giflibDecodes uses.
bool coreDecodes(const std::vector<uint8_t>& file, const GifEncodeSource& s) {
    GifDecoded d;
    return decodeGif(file, 1, kSide, d) == GifDecodeStatus::Ok && d.pixels == s.pixels;
}

void BM_GifEncode_Core(benchmark::State& state) {
    const GifEncodeSource& s = picture(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> file = coreEncode(s);
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["file_bytes"] = double(bytes);
    // An item is a pixel: 64 * 64 = 4096 for each iteration.
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_GifEncode_Core)->ArgName("noisy")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

#if defined(EASELRY_HAVE_GIFLIB)

// giflib's output callback: UserData is the vector given to EGifOpen. Returning n reports that
// everything was written; a smaller count would make giflib fail the write.
int appendBytes(GifFileType* gif, const GifByteType* bytes, int n) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + n);
    return n;
}

// Returns an empty vector on any failure, which sameInBoth tests for.
std::vector<uint8_t> giflibEncode(const GifEncodeSource& s) {
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendBytes, &error);
    if (!gif) return {};
    std::vector<GifColorType> colors;
    for (ColorValue c : s.colors) colors.push_back({uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    ColorMapObject* map = GifMakeMapObject(int(colors.size()), colors.data());
    // The null map in the image descriptor makes the image use the screen's global colour map.
    bool ok = map && EGifPutScreenDesc(gif, s.width, s.height, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, s.width, s.height, false, nullptr) == GIF_OK;
    // EGifPutLine wants a non-const line because it masks the indices in place to the map's depth.
    // With 256 colours the mask is all 8 bits, so the shared picture keeps its values.
    for (int32_t y = 0; ok && y < s.height; ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(s.pixels.data() + size_t(y) * size_t(s.width)), s.width) ==
             GIF_OK;
    // The close stands before the && so that it runs after a failure too: it frees gif. It also
    // writes the end of the file, so its own result counts.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    return ok ? out : std::vector<uint8_t>{};
}

// A read position in a file held in memory. The bytes are borrowed and must outlive the decoder.
struct Reading {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};
int readBytes(GifFileType* gif, GifByteType* to, int n) {
    auto* r = static_cast<Reading*>(gif->UserData);
    // Never reads past the end: asked for 256 bytes with 100 left, it copies and returns 100, and
    // after that 0.
    const size_t k = std::min(size_t(n), r->bytes->size() - r->at);
    std::copy_n(r->bytes->data() + r->at, k, to);
    r->at += k;
    return int(k);
}

bool giflibDecodes(const std::vector<uint8_t>& file, const GifEncodeSource& s) {
    Reading r{&file};
    int error = 0;
    GifFileType* gif = DGifOpen(&r, readBytes, &error);
    if (!gif) return false;
    const bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount >= 1 &&
                    std::equal(s.pixels.begin(), s.pixels.end(), gif->SavedImages[0].RasterBits);
    // Closing frees SavedImages, so the pixels are compared before this.
    DGifCloseFile(gif, &error);
    return ok;
}

// Both files of the picture decode to its pixels in both decoders.
bool sameInBoth(benchmark::State& state, const GifEncodeSource& s) {
    const std::vector<uint8_t> core = coreEncode(s), theirs = giflibEncode(s);
    // The empty checks come first, so a failed encode never reaches a decoder.
    if (core.empty() || theirs.empty() || !giflibDecodes(core, s) || !giflibDecodes(theirs, s) ||
        !coreDecodes(core, s) || !coreDecodes(theirs, s)) {
        state.SkipWithError("the two files do not decode to the same pixels");
        return false;
    }
    state.counters["core_bytes"] = double(core.size());
    state.counters["giflib_bytes"] = double(theirs.size());
    return true;
}

void BM_GifEncode_Giflib(benchmark::State& state) {
    const GifEncodeSource& s = picture(state.range(0));
    // The check runs before the loop and so stays out of the time.
    if (!sameInBoth(state, s)) return;
    for (auto _ : state) {
        const std::vector<uint8_t> file = giflibEncode(s);
        benchmark::DoNotOptimize(file.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_GifEncode_Giflib)->ArgName("noisy")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The two encoders by turns; the time shown is the program's, and
// core_over_giflib the ratio of the two sums.
void BM_GifEncode_CoreOverGiflib(benchmark::State& state) {
    const GifEncodeSource& s = picture(state.range(0));
    if (!sameInBoth(state, s)) return;
    using Clock = std::chrono::steady_clock;
    double core = 0, theirs = 0;
    for (auto _ : state) {
        // Both encoders run in every iteration, so a change in the machine's speed during the run
        // touches both sums. t1 ends one interval and starts the next.
        const auto t0 = Clock::now();
        const std::vector<uint8_t> a = coreEncode(s);
        const auto t1 = Clock::now();
        const std::vector<uint8_t> b = giflibEncode(s);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
        const double c = std::chrono::duration<double>(t1 - t0).count();
        core += c;
        theirs += std::chrono::duration<double>(t2 - t1).count();
        // Only the program's share is reported, which needs UseManualTime where the benchmark is
        // registered.
        state.SetIterationTime(c);
    }
    // Below 1 the program is faster: 2 s against 4 s gives 0.5. The test avoids dividing by zero.
    state.counters["core_over_giflib"] = theirs > 0 ? core / theirs : 0;
}
BENCHMARK(BM_GifEncode_CoreOverGiflib)
    ->ArgName("noisy")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

#endif

}  // namespace
