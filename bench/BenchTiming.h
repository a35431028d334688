#pragma once

// Timing helpers the engine's benches share.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>

// How long `run` takes, in milliseconds.
template <class Run>
double TimedMillis(Run&& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values)
{
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// A gesture's frames as counters: the first ("first_ms", which takes the
// gesture's set) and the median of the ones after it ("later_median_ms").
inline void CountFirstAndLater(benchmark::State& state, const std::vector<double>& frames)
{
    if (frames.size() < 2)
        return;
    state.counters["first_ms"] = frames.front();
    state.counters["later_median_ms"] = Median({frames.begin() + 1, frames.end()});
}
