// Importing a large picture into a 128 x 128 format: the program's PNG
// decoding and placing (shrinking to fit) beside ImageMagick's reading and
// resizing of the same file, in the same run, on one thread.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "formats/png_file.h"
#include "workspace/convert.h"
#include "workspace/placement.h"
#include "workspace/workspace.h"

#ifdef EASELRY_HAVE_MAGICKCORE
#include <magick/MagickCore.h>
#endif

namespace easelry {
namespace {

// A 4000 x 3000 photograph-like picture (gradients with fine noise), as a PNG file.
const std::vector<uint8_t>& largePng() {
    static const std::vector<uint8_t> file = [] {
        Picture p;
        p.width = 4000;
        p.height = 3000;
        p.bitCount = 32;
        p.bits.resize(size_t(p.stride()) * size_t(p.height));
        uint32_t seed = 12345;
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x) {
                // A linear congruential step whose high bits vary best, so the noise is taken from
                // the top: seed >> 29 adds 0 to 7 and seed >> 30 adds 0 to 3.
                seed = seed * 1664525u + 1013904223u;
                uint8_t* q = p.bits.data() + size_t(y) * p.stride() + size_t(x) * 4;
                q[0] = uint8_t(x * 255 / p.width + (seed >> 29));
                q[1] = uint8_t(y * 255 / p.height + (seed >> 30));
                // The largest sum, 3999 + 2999 = 6998, gives 249, so this gradient fits a byte.
                q[2] = uint8_t((x + y) / 28);
                q[3] = 0xFF;
            }
        std::vector<uint8_t> out;
        encodePng(p, out);
        return out;
    }();
    return file;
}

// A workspace whose current format is 128 x 128 True Color.
struct Target {
    Workspace ws;
    PaletteState palette;
    InkState inks;
    Target() {
        Notices notices;
        // Clears the whole order first, so that the entry set next is the only one filled in here.
        ws.newFormatOrder = FormatOrder{};
        ws.newFormatOrder[0] = {128, 128, TrueColor};
        newWorkspace(ws, palette, inks, notices, true);
    }
};

using Clock = std::chrono::steady_clock;

void BM_ImportLargePng(benchmark::State& state) {
    const std::vector<uint8_t>& file = largePng();
    // One target serves all iterations, so each import lands on the workspace the previous one
    // left.
    Target target;
#ifdef EASELRY_HAVE_MAGICKCORE
    MagickCoreGenesis(nullptr, MagickFalse);
    // Keeps ImageMagick on one thread like the program. It must follow MagickCoreGenesis, which
    // sets up the resource limits.
    SetMagickResourceLimit(ThreadResource, 1);
    ExceptionInfo* exception = AcquireExceptionInfo();
    ImageInfo* info = AcquireImageInfo();
    double magickSeconds = 0;
#endif
    double coreSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // Declared inside the loop so that each iteration decodes into a new picture and pays for
        // its memory.
        Picture picture;
        Notices notices;
        // The picture is placed only if decoding succeeded; both steps count in the program's
        // time.
        if (decodePng(file, picture, 8192) != PngStatus::Ok ||
            !placePicture(target.ws, target.palette, target.inks, notices, picture,
                          pngPlaceOptions(picture, TrueColor))) {
            state.SkipWithError("the program could not import the picture");
            break;
        }
        const auto t1 = Clock::now();
        coreSeconds += std::chrono::duration<double>(t1 - t0).count();
        // The reported time is the program's unless ImageMagick is built in; then its own time
        // replaces this below, and the program's shows only in core_ms.
        double iteration = std::chrono::duration<double>(t1 - t0).count();
#ifdef EASELRY_HAVE_MAGICKCORE
        Image* image = BlobToImage(info, file.data(), file.size(), exception);
        // 96 keeps the picture's proportions at a width of 128: 3000 * 128 / 4000 = 96.
        Image* small = image ? ResizeImage(image, 128, 96, image->filter, 1.0, exception) : nullptr;
        const auto t2 = Clock::now();
        // A null small covers both failures, so the image is freed here only if it was read. The
        // break still reaches the clean-up after the loop.
        if (!small) {
            state.SkipWithError("ImageMagick could not read or resize the picture");
            if (image) DestroyImage(image);
            break;
        }
        // Freed after t2, so the release is not timed.
        DestroyImage(small);
        DestroyImage(image);
        iteration = std::chrono::duration<double>(t2 - t1).count();
        magickSeconds += iteration;
#endif
        state.SetIterationTime(iteration);
    }
    state.counters["core_ms"] = coreSeconds * 1000 / double(state.iterations());
#ifdef EASELRY_HAVE_MAGICKCORE
    state.counters["magick_ms"] = magickSeconds * 1000 / double(state.iterations());
    // Below 1 the program is faster; 0 means no ImageMagick time was gathered.
    state.counters["core_over_magick"] = magickSeconds > 0 ? coreSeconds / magickSeconds : 0;
    DestroyImageInfo(info);
    DestroyExceptionInfo(exception);
#endif
}

// SetIterationTime takes effect only with UseManualTime. The count is fixed at five iterations
// instead of being chosen by the library.
BENCHMARK(BM_ImportLargePng)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace easelry
