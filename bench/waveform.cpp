// A 65,536-point waveform taken to its spectrum (polar bins and the frequency mapping,
// answered as a new value) against FFTW executing a real-to-complex plan of the same
// size and flags on aligned arrays, timed side by side in each iteration. A spectrum is
// polar, so the bench also times FFTW followed by libm's magnitude and phase of each
// bin: the least a spectrum holding those same bits can cost, so that what the waveform
// path takes beyond it shows as overhead apart from the conversion.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/timedrun.h"
#include "runtime/classregistry.h"
#include "runtime/msgruntime.h"
#include "runtime/qdc.h"
#include "values/container.h"
#include "values/functable.h"

namespace qel {
namespace {

void BM_WaveformToSpectrum65536(benchmark::State& state) {
    constexpr int n = 65536;
    std::vector<double> samples(n);
    for (int i = 0; i < n; ++i) samples[i] = std::sin(0.01 * i) + 0.001 * (i % 17);
    double* in = fftw_alloc_real(n);
    fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
    std::vector<double> polar(2 * (n / 2 + 1));
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
    std::memcpy(in, samples.data(), sizeof(double) * n);
    registerProgramClasses();
    msgStartRuntime(0, 0);
    Container* wave = Container::makeContainerWrapperFor(qdcCreateWaveform(n, 0, 1, QDC_LINEAR, samples.data()));
    wave->applyArgsCount(FuncCode::FFT, nullptr, 0)->free();  // plans before timing, as the library's plan is
    double value = 0, plain = 0, withPolar = 0;
    for (auto _ : state) {
        value += seconds([&] { wave->applyArgsCount(FuncCode::FFT, nullptr, 0)->free(); });
        plain += seconds([&] { fftw_execute(plan); });
        benchmark::DoNotOptimize(out[1][1]);
        withPolar += seconds([&] {
            fftw_execute(plan);
            for (int k = 0; k <= n / 2; ++k) {
                polar[2 * k] = std::hypot(out[k][0], out[k][1]);
                polar[2 * k + 1] = std::atan2(out[k][1], out[k][0]);
            }
        });
        benchmark::DoNotOptimize(polar[3]);
    }
    const auto per = [&](double total) { return benchmark::Counter(total * 1e3 / state.iterations()); };
    state.counters["waveform_ms"] = per(value);
    state.counters["fftw_ms"] = per(plain);
    state.counters["fftw_polar_ms"] = per(withPolar);
    state.counters["ratio"] = benchmark::Counter(plain > 0 ? value / plain : 0);
    state.counters["ratio_to_polar"] = benchmark::Counter(withPolar > 0 ? value / withPolar : 0);
    wave->free();
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}
BENCHMARK(BM_WaveformToSpectrum65536)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qel
