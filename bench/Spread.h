// The spread of a benchmark's measures over its rounds, reported as counters.
#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <numeric>
#include <string>
#include <vector>

namespace Spread {

// The value below which that share of the values lies, between neighbours.
inline double Percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    const double rank = share * double(values.size() - 1);
    const auto below = std::size_t(rank);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (rank - double(below)) * (values[above] - values[below]);
}

inline double Mean(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

// The share of the values at most that large.
inline double ShareAtMost(const std::vector<double>& values, double limit) {
    return double(std::count_if(values.begin(), values.end(),
                                [limit](double value) { return value <= limit; })) /
           double(values.size());
}

// "<name>_ms" the mean, and the 10th, 50th and 90th percentiles.
inline void Report(benchmark::State& state, const std::string& name, const std::vector<double>& values) {
    if (values.empty())
        return;
    state.counters[name + "_ms"] = Mean(values);
    state.counters[name + "_p10_ms"] = Percentile(values, 0.1);
    state.counters[name + "_p50_ms"] = Percentile(values, 0.5);
    state.counters[name + "_p90_ms"] = Percentile(values, 0.9);
}

} // namespace Spread
