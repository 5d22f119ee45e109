// Timing for the Windows-side benchmarks: a monotonic clock in seconds and
// the median of a set of runs.
#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

inline double secondsNow() {
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) / double(frequency.QuadPart);
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
