// The numeric routines against the libraries underneath, timed side by side in each
// iteration: a 65,536-point real FFT through the wrapper and through a Real value's fft
// (complex bins answered as a new value) against FFTW executing a plan of the same size
// and flags, and a 200 x 200 inverse against dgetrf + dgetri on
// a column-major copy.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/timedrun.h"
#include "runtime/classregistry.h"
#include "runtime/msgruntime.h"
#include "runtime/qdc.h"
#include "runtime/scmemory.h"
#include "values/container.h"
#include "values/functable.h"
#include "values/fftroutines.h"
#include "values/matroutines.h"

extern "C" {
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetri_(const int* n, double* a, const int* lda, const int* ipiv, double* work, const int* lwork, int* info);
}

namespace qel {
namespace {

void BM_RealFft65536(benchmark::State& state) {
    constexpr int n = 65536;
    // The containers' storage comes from the system heap, as here.
    auto* samples = static_cast<double*>(sc_malloc(sizeof(double) * n));
    auto* bins = static_cast<double*>(sc_malloc(sizeof(double) * 2 * fftBinCount(n)));
    for (int i = 0; i < n; ++i) samples[i] = std::sin(0.01 * i) + 0.001 * (i % 17);
    double* in = fftw_alloc_real(n);
    fftw_complex* out = fftw_alloc_complex(fftBinCount(n));
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
    std::memcpy(in, samples, sizeof(double) * n);
    fftRealToComplex(n, samples, bins);  // plans before timing, as the library's plan is
    registerProgramClasses();
    msgStartRuntime(0, 0);
    Container* value = Container::makeContainerWrapperFor(qdcCreateDouble1DArray(n, samples));
    double wrapped = 0, direct = 0, throughValue = 0;
    for (auto _ : state) {
        wrapped += seconds([&] { fftRealToComplex(n, samples, bins); });
        direct += seconds([&] { fftw_execute(plan); });
        throughValue += seconds([&] { value->applyArgsCount(FuncCode::FFT, nullptr, 0)->free(); });
        benchmark::DoNotOptimize(bins[3]);
        benchmark::DoNotOptimize(out[1][1]);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["wrapper_us"] = benchmark::Counter(wrapped * 1e6 / runs);
    state.counters["fftw_us"] = benchmark::Counter(direct * 1e6 / runs);
    state.counters["value_us"] = benchmark::Counter(throughValue * 1e6 / runs);
    state.counters["ratio"] = benchmark::Counter(direct > 0 ? wrapped / direct : 0);
    state.counters["value_ratio"] = benchmark::Counter(direct > 0 ? throughValue / direct : 0);
    value->free();
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    sc_free(samples);
    sc_free(bins);
}
BENCHMARK(BM_RealFft65536)->Unit(benchmark::kMicrosecond);

void BM_Inverse200(benchmark::State& state) {
    constexpr int n = 200;
    std::vector<double> a(n * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) a[i * n + j] = (i == j ? n : 0) + std::sin(1.0 + i * 7 + j * 3);
    std::vector<double> ours(n * n), lapack(n * n), work(64 * n);
    std::vector<int> pivots(n);
    double wrapped = 0, direct = 0;
    for (auto _ : state) {
        wrapped += seconds([&] {
            std::memcpy(ours.data(), a.data(), sizeof(double) * n * n);
            realMatInverse(ours.data(), n);
        });
        direct += seconds([&] {
            std::memcpy(lapack.data(), a.data(), sizeof(double) * n * n);
            int info = 0, lwork = static_cast<int>(work.size());
            dgetrf_(&n, &n, lapack.data(), &n, pivots.data(), &info);
            dgetri_(&n, lapack.data(), &n, pivots.data(), work.data(), &lwork, &info);
        });
        benchmark::DoNotOptimize(ours[5]);
        benchmark::DoNotOptimize(lapack[5]);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["wrapper_us"] = benchmark::Counter(wrapped * 1e6 / runs);
    state.counters["lapack_us"] = benchmark::Counter(direct * 1e6 / runs);
    state.counters["ratio"] = benchmark::Counter(direct > 0 ? wrapped / direct : 0);
}
BENCHMARK(BM_Inverse200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qel
