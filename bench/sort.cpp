// The value sorts on 250,000 keys of each input shape against std::sort on a copy of
// the same input, timed in the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/samples.h"
#include "bench/timedrun.h"
#include "values/valuesort.h"

namespace {

using namespace qel;

constexpr int count = 250'000;

std::vector<double> shaped(const std::string& shape) {
    std::mt19937_64 random(42);
    std::vector<double> v(count);
    for (int i = 0; i < count; ++i) {
        if (shape == "sorted") v[i] = i;
        if (shape == "reversed") v[i] = count - i;
        if (shape == "few") v[i] = i % 4;
        if (shape == "pipe") v[i] = std::min(i, count - i);
        if (shape == "sawtooth") v[i] = i % 1000;
        if (shape == "random") v[i] = static_cast<double>(random() % 1'000'000'000);
        // Zeros of both signs: equal keys that differ, which take the quicksort's own path.
        if (shape == "zeros") v[i] = i % 4 == 0 ? (i % 8 ? 0.0 : -0.0) : i % 4;
    }
    return v;
}

template <class Key>
void run(benchmark::State& state, const std::string& shape, void (*sort)(Key*, int, int)) {
    const std::vector<double> reals = shaped(shape);
    const std::vector<Key> input(reals.begin(), reals.end());
    Samples ours, peer, ratio;
    std::vector<Key> keys(input.size());
    // Each side sorts a fresh copy made just before it, so neither finds the other's keys warm.
    auto ourSort = [&] {
        std::copy(input.begin(), input.end(), keys.begin());
        return seconds([&] { sort(keys.data(), count, 0); });
    };
    auto peerSort = [&] {
        std::copy(input.begin(), input.end(), keys.begin());
        return seconds([&] { std::sort(keys.begin(), keys.end()); });
    };
    bool oursFirst = true;
    for (auto _ : state) {
        double mine = 0;
        double theirs = 0;
        if (oursFirst) {
            mine = ourSort();
            theirs = peerSort();
        } else {
            theirs = peerSort();
            mine = ourSort();
        }
        oursFirst = !oursFirst;
        ours.add(mine);
        peer.add(theirs);
        ratio.add(mine / theirs);
    }
    state.counters["ours_ms"] = ours.median() * 1e3;
    state.counters["std_sort_ms"] = peer.median() * 1e3;
    state.counters["ratio"] = ratio.median();
}

void registerAll() {
    for (const char* shape : {"sorted", "reversed", "few", "pipe", "sawtooth", "random", "zeros"}) {
        benchmark::RegisterBenchmark((std::string("Reals/") + shape).c_str(),
                                     [shape](benchmark::State& s) { run<double>(s, shape, sortReals); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Longs/") + shape).c_str(),
                                     [shape](benchmark::State& s) { run<std::int32_t>(s, shape, sortLongs); })
            ->Unit(benchmark::kMillisecond);
    }
}

const int registered = (registerAll(), 0);

}  // namespace
