// The NeuQuant colour network that reduces a picture to 256 colours (workspace/, the model).
#include "workspace/neuquant.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace easelry {

namespace {

// Learning schedule.
constexpr int kCycles = 100;           // learning cycles over the samples
constexpr int32_t kAlphaDec = 30;      // learning rate falls by 1/30 each cycle (every pixel sampled)

// Colour values are held with four fraction bits.
constexpr int kNetBiasShift = 4;

// Frequency and bias, with 16 fraction bits.
constexpr int kIntBiasShift = 16;
constexpr int32_t kIntBias = int32_t(1) << kIntBiasShift;
constexpr int kGammaShift = 10;
constexpr int kBetaShift = 10;
constexpr int32_t kBeta = kIntBias >> kBetaShift;                         // 1/1024
constexpr int32_t kBetaGamma = kIntBias << (kGammaShift - kBetaShift);

// Neighbourhood radius, with six fraction bits, starting at 1/8 of the net.
constexpr int kInitRad = NeuQuant::kNetSize >> 3;
constexpr int kRadiusBiasShift = 6;
constexpr int32_t kRadiusBias = int32_t(1) << kRadiusBiasShift;
constexpr int32_t kInitRadius = kInitRad * kRadiusBias;
constexpr int32_t kRadiusDec = 30;

// Learning rate, with ten fraction bits, and the neighbourhood falloff.
constexpr int kAlphaBiasShift = 10;
constexpr int32_t kInitAlpha = int32_t(1) << kAlphaBiasShift;
constexpr int kRadBiasShift = 8;
constexpr int32_t kRadBias = int32_t(1) << kRadBiasShift;
constexpr int32_t kAlphaRadBias = int32_t(1) << (kAlphaBiasShift + kRadBiasShift);

// Primes for the sampling walk; the small set keeps the step below the size
// of pictures of fewer than 503 pixels.
constexpr size_t kPrimes[4] = {499, 491, 487, 503};
constexpr size_t kSmallPrimes[4] = {241, 239, 233, 251};

// Moves `v` towards `target` by weight / scale of the distance (truncated
// towards zero, so a value never overshoots).
inline void pull(int16_t& v, int32_t target, int64_t weight, int64_t scale) {
    v = int16_t(v - int32_t(weight * (int64_t(v) - target) / scale));
}

// The first of the kNetSize values equal to `v`, which one of them is
// (16- or 32-bit values, compared a vector at a time).
template <typename T>
int firstAt(const T* values, T v) {
    static_assert(sizeof(T) == 2 || sizeof(T) == 4);
#if defined(__SSE2__)
    constexpr int kLanes = 16 / int(sizeof(T));
    const __m128i want = sizeof(T) == 2 ? _mm_set1_epi16(int16_t(v)) : _mm_set1_epi32(int32_t(v));
    for (int i = 0; i < NeuQuant::kNetSize; i += kLanes) {
        const __m128i got = _mm_load_si128(reinterpret_cast<const __m128i*>(values + i));
        const int hits = _mm_movemask_epi8(sizeof(T) == 2 ? _mm_cmpeq_epi16(got, want) : _mm_cmpeq_epi32(got, want));
        if (hits) return i + std::countr_zero(unsigned(hits)) / int(sizeof(T));
    }
    return 0;
#else
    int i = 0;
    while (values[i] != v) ++i;
    return i;
#endif
}

}  // namespace

size_t NeuQuant::samplingStep(size_t pixelCount) {
    const size_t* primes = pixelCount < kPrimes[3] ? kSmallPrimes : kPrimes;
    const size_t bytes = 3 * pixelCount;
    for (int k = 0; k < 3; ++k)
        if (bytes % primes[k] != 0) return 3 * primes[k];
    return 3 * primes[3];
}

void NeuQuant::reset() {
    for (int i = 0; i < kNetSize; ++i) {
        // A grey ramp from black to white.
        const int32_t v = (int32_t(i) << (kNetBiasShift + 8)) / kNetSize;
        netB_[size_t(i)] = netG_[size_t(i)] = netR_[size_t(i)] = int16_t(v);
        freq_[size_t(i)] = kIntBias / kNetSize;
        bias_[size_t(i)] = 0;
    }
    trained_ = false;
}

// Finds the neuron closest to the colour and, separately, the one closest
// once each neuron's bias is counted; lets the frequencies decay and
// favours the closest neuron's frequency. Returns the biased winner.
int NeuQuant::contest(int32_t b, int32_t g, int32_t r) {
    // Two passes, each the same operations on every neuron (which the
    // compiler runs several at a time): the distances and the decay, then
    // the least of each distance. The winners are the first neurons at the
    // least distances, as one scan in order would find them. Channels are
    // below 2^12 and a bias is 32 bits, so 32 bits hold every term.
    // The distances in 16 bits: each channel's difference is below 2^12 and
    // their sum below 2^14.
    alignas(32) std::array<int16_t, kNetSize> dist;
    alignas(32) std::array<int32_t, kNetSize> biasDist;
    const int16_t b16 = int16_t(b), g16 = int16_t(g), r16 = int16_t(r);
    auto gap = [](int16_t x, int16_t y) { return int16_t(x > y ? x - y : y - x); };
    for (int i = 0; i < kNetSize; ++i)
        dist[size_t(i)] = int16_t(gap(netB_[size_t(i)], b16) + gap(netG_[size_t(i)], g16) + gap(netR_[size_t(i)], r16));
    for (int i = 0; i < kNetSize; ++i) {
        biasDist[size_t(i)] = int32_t(dist[size_t(i)]) - (bias_[size_t(i)] >> (kIntBiasShift - kNetBiasShift));
        const int32_t betaFreq = freq_[size_t(i)] >> kBetaShift;
        freq_[size_t(i)] -= betaFreq;
        bias_[size_t(i)] += betaFreq << kGammaShift;
    }
    int16_t least = INT16_MAX;
    for (int i = 0; i < kNetSize; ++i) least = std::min(least, dist[size_t(i)]);
    int32_t leastBiased = INT32_MAX;
    for (int i = 0; i < kNetSize; ++i) leastBiased = std::min(leastBiased, biasDist[size_t(i)]);
    const int best = firstAt(dist.data(), least), bestBiased = firstAt(biasDist.data(), leastBiased);
    freq_[size_t(best)] += kBeta;
    bias_[size_t(best)] -= kBetaGamma;
    return bestBiased;
}

void NeuQuant::moveOne(int32_t alpha, int i, int32_t b, int32_t g, int32_t r) {
    pull(netB_[size_t(i)], b, alpha, kInitAlpha);
    pull(netG_[size_t(i)], g, alpha, kInitAlpha);
    pull(netR_[size_t(i)], r, alpha, kInitAlpha);
}

// Pulls the neurons within `rad` of neuron i on either side towards the
// colour, less the further they are.
void NeuQuant::moveNeighbours(int rad, int i, int32_t b, int32_t g, int32_t r) {
    const int lo = std::max(i - rad, -1);
    const int hi = std::min(i + rad, kNetSize);
    int up = i + 1, down = i - 1;
    for (int m = 1; up < hi || down > lo; ++m) {
        const int32_t a = radPower_[size_t(m)];
        if (up < hi) {
            const size_t k = size_t(up++);
            pull(netB_[k], b, a, kAlphaRadBias);
            pull(netG_[k], g, a, kAlphaRadBias);
            pull(netR_[k], r, a, kAlphaRadBias);
        }
        if (down > lo) {
            const size_t k = size_t(down--);
            pull(netB_[k], b, a, kAlphaRadBias);
            pull(netG_[k], g, a, kAlphaRadBias);
            pull(netR_[k], r, a, kAlphaRadBias);
        }
    }
}

void NeuQuant::setRadiusPowers(int rad, int32_t alpha) {
    const int32_t rad2 = int32_t(rad) * rad;
    for (int k = 0; k < rad; ++k)
        radPower_[size_t(k)] = alpha * (((rad2 - int32_t(k) * k) * kRadBias) / rad2);
}

bool NeuQuant::learn(const uint8_t* bgr, size_t pixelCount) {
    reset();
    if (bgr == nullptr || pixelCount < kMinPixels) return false;

    const size_t bytes = 3 * pixelCount;
    const size_t step = samplingStep(pixelCount);
    const size_t samples = pixelCount;  // sampling factor 1
    size_t delta = samples / kCycles;
    if (delta == 0) delta = 1;

    int32_t alpha = kInitAlpha;
    int32_t radius = kInitRadius;
    int rad = int(radius >> kRadiusBiasShift);
    if (rad <= 1) rad = 0;
    setRadiusPowers(rad, alpha);

    size_t pos = 0;
    // The walk jumps across the whole picture, so each sample would wait for
    // memory: the one a few steps ahead is asked for early.
    constexpr size_t kAhead = 4;
    size_t ahead = 0;
    for (size_t k = 0; k < kAhead; ++k) {
        ahead += step;
        if (ahead >= bytes) ahead -= bytes;
    }
    for (size_t done = 0; done < samples;) {
#if defined(__GNUC__)
        __builtin_prefetch(bgr + ahead);
#endif
        ahead += step;
        if (ahead >= bytes) ahead -= bytes;
        const int32_t b = int32_t(bgr[pos]) << kNetBiasShift;
        const int32_t g = int32_t(bgr[pos + 1]) << kNetBiasShift;
        const int32_t r = int32_t(bgr[pos + 2]) << kNetBiasShift;
        const int winner = contest(b, g, r);
        moveOne(alpha, winner, b, g, r);
        if (rad) moveNeighbours(rad, winner, b, g, r);

        pos += step;
        if (pos >= bytes) pos -= bytes;  // step < bytes, so one wrap suffices

        ++done;
        if (done % delta == 0) {
            alpha -= alpha / kAlphaDec;
            radius -= radius / kRadiusDec;
            rad = int(radius >> kRadiusBiasShift);
            if (rad <= 1) rad = 0;
            setRadiusPowers(rad, alpha);
        }
    }
    buildIndex();
    trained_ = true;
    return true;
}

// Rounds the neurons to 8-bit colours and sorts them by green for the
// index search.
void NeuQuant::buildIndex() {
    auto toByte = [](int32_t v) {
        const int32_t rounded = (v + (1 << (kNetBiasShift - 1))) >> kNetBiasShift;
        return std::clamp(rounded, int32_t(0), int32_t(255));
    };
    for (int i = 0; i < kNetSize; ++i) {
        Entry& e = sorted_[size_t(i)];
        e = {toByte(netB_[size_t(i)]), toByte(netG_[size_t(i)]), toByte(netR_[size_t(i)]), i};
        colors_[size_t(i)] = rgb(uint8_t(e.r), uint8_t(e.g), uint8_t(e.b));
    }
    // Selection sort on green: stable enough to be the same everywhere, and
    // 256 entries are few.
    for (int i = 0; i < kNetSize; ++i) {
        int smallest = i;
        for (int j = i + 1; j < kNetSize; ++j)
            if (sorted_[size_t(j)].g < sorted_[size_t(smallest)].g) smallest = j;
        if (smallest != i) std::swap(sorted_[size_t(i)], sorted_[size_t(smallest)]);
    }
    // greenStart_[v]: where the search for green v begins, the middle of the
    // run of entries with that green, or the nearest entry beside it.
    int previous = 0, runStart = 0;
    for (int i = 0; i < kNetSize; ++i) {
        const int g = sorted_[size_t(i)].g;
        if (g != previous) {
            greenStart_[size_t(previous)] = (runStart + i) >> 1;
            for (int v = previous + 1; v < g; ++v) greenStart_[size_t(v)] = i;
            previous = g;
            runStart = i;
        }
    }
    greenStart_[size_t(previous)] = (runStart + kNetSize - 1) >> 1;
    for (int v = previous + 1; v < 256; ++v) greenStart_[size_t(v)] = kNetSize - 1;
}

ColorValue NeuQuant::color(int i) const {
    if (!trained_ || i < 0 || i >= kNetSize) return 0;
    return colors_[size_t(i)];
}

PaletteColors NeuQuant::table() const {
    PaletteColors t{};
    if (trained_) std::copy(colors_.begin(), colors_.end(), t.begin());
    return t;
}

int NeuQuant::indexOf(uint8_t blue, uint8_t green, uint8_t red) const {
    if (!trained_) return 0;
    const int32_t b = blue, g = green, r = red;
    int32_t bestDist = 1000;  // above any possible distance (3 x 255)
    int best = 0;
    int up = greenStart_[size_t(g)];
    int down = up - 1;
    // Walk outward in both directions; a side stops once its green
    // difference alone reaches the best distance found.
    auto consider = [&](const Entry& e, int32_t greenDist) {
        int32_t dist = greenDist + std::abs(e.b - b);
        if (dist >= bestDist) return;
        dist += std::abs(e.r - r);
        if (dist < bestDist) {
            bestDist = dist;
            best = e.index;
        }
    };
    while (up < kNetSize || down >= 0) {
        if (up < kNetSize) {
            const Entry& e = sorted_[size_t(up)];
            const int32_t gd = e.g - g;
            if (gd >= bestDist) {
                up = kNetSize;
            } else {
                ++up;
                consider(e, std::abs(gd));
            }
        }
        if (down >= 0) {
            const Entry& e = sorted_[size_t(down)];
            const int32_t gd = g - e.g;
            if (gd >= bestDist) {
                down = -1;
            } else {
                --down;
                consider(e, std::abs(gd));
            }
        }
    }
    return best;
}

}  // namespace easelry
