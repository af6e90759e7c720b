#include "values/fftroutines.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <numbers>

#include "runtime/scmemory.h"
#include "values/cpxparts.h"

namespace qel {

namespace {

using std::numbers::pi;

// The plans of one size with aligned buffers of their own. The forward plan keeps its
// input, so it can run on the caller's arrays when their alignment matches.
struct SizePlans {
    int n = 0;
    double* samples = nullptr;
    fftw_complex* bins = nullptr;
    fftw_plan forward = nullptr;
    fftw_plan backward = nullptr;
    unsigned long lastUse = 0;

    void release() {
        if (forward) fftw_destroy_plan(forward);
        if (backward) fftw_destroy_plan(backward);
        fftw_free(samples);
        fftw_free(bins);
        *this = SizePlans{};
    }
};

// A few recent sizes stay planned; the least recently used gives way. Planning with
// FFTW_ESTIMATE never touches the buffers, so a plan costs little to rebuild.
class PlanCache {
public:
    ~PlanCache() {
        for (SizePlans& p : slots_) p.release();
    }

    // Runs body with the plans of size n. One caller at a time: FFTW's planner is not
    // reentrant, and another size could evict the plans and buffers body is using.
    template <class Body>
    void with(int n, Body&& body) {
        const std::lock_guard<std::mutex> hold(lock_);
        body(plansFor(n));
    }

private:
    SizePlans& plansFor(int n) {
        ++clock_;
        SizePlans* oldest = &slots_[0];
        for (SizePlans& p : slots_) {
            if (p.n == n) {
                p.lastUse = clock_;
                return p;
            }
            if (p.lastUse < oldest->lastUse) oldest = &p;
        }
        oldest->release();
        build(*oldest, n);
        oldest->lastUse = clock_;
        trimAround(*oldest);
        return *oldest;
    }

    // Large sizes keep their buffers only while they are recent: beyond the budget the
    // least recently used others give theirs back.
    void trimAround(const SizePlans& current) {
        constexpr long budget = 1L << 22;  // samples across all sizes
        for (;;) {
            long total = 0;
            SizePlans* oldest = nullptr;
            for (SizePlans& p : slots_) {
                total += p.n;
                if (p.n && &p != &current && (!oldest || p.lastUse < oldest->lastUse)) oldest = &p;
            }
            if (total <= budget || !oldest) return;
            oldest->release();
        }
    }

    static void build(SizePlans& p, int n) {
        const int bins = fftBinCount(n);
        p.samples = fftw_alloc_real(static_cast<std::size_t>(n));
        p.bins = fftw_alloc_complex(static_cast<std::size_t>(bins));
        if (!p.samples || !p.bins) {
            p.release();
            sc_outofmemory();
        }
        p.forward = fftw_plan_dft_r2c_1d(n, p.samples, p.bins, FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
        p.backward = fftw_plan_dft_c2r_1d(n, p.bins, p.samples, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
        if (!p.forward || !p.backward) {
            p.release();
            sc_outofmemory();
        }
        p.n = n;
    }

    std::mutex lock_;
    SizePlans slots_[8];
    unsigned long clock_ = 0;
};

PlanCache& planCache() {
    static PlanCache cache;
    return cache;
}

bool overlaps(const void* a, std::size_t aBytes, const void* b, std::size_t bBytes) {
    const auto* pa = static_cast<const char*>(a);
    const auto* pb = static_cast<const char*>(b);
    return std::less<const char*>{}(pa, pb + bBytes) && std::less<const char*>{}(pb, pa + aBytes);
}

// A caller's array can stand in for a plan buffer when FFTW sees the same alignment.
bool usable(const void* caller, const void* buffer) {
    return fftw_alignment_of(static_cast<double*>(const_cast<void*>(caller))) ==
           fftw_alignment_of(static_cast<double*>(const_cast<void*>(buffer)));
}

// Runs the backward plan on p.bins (already filled) and writes the scaled samples.
void backwardInto(SizePlans& p, double* out) {
    const int n = p.n;
    double* target = usable(out, p.samples) ? out : p.samples;
    fftw_execute_dft_c2r(p.backward, p.bins, target);
    const double scale = 1.0 / n;
    for (int i = 0; i < n; ++i) out[i] = target[i] * scale;
}

double polarPhaseOfNegative(double previousPhase) { return previousPhase < 0 ? -pi : pi; }

}  // namespace

void fftWorkSize(int n) {
    if (n >= 1) planCache().with(n, [](SizePlans&) {});
}

void fftRealToComplex(int n, const double* in, double* out) {
    if (n < 1) return;
    const int bins = fftBinCount(n);
    const std::size_t inBytes = sizeof(double) * static_cast<std::size_t>(n);
    const std::size_t outBytes = sizeof(fftw_complex) * static_cast<std::size_t>(bins);
    planCache().with(n, [&](SizePlans& p) {
        if (!overlaps(in, inBytes, out, outBytes) && usable(in, p.samples) && usable(out, p.bins)) {
            fftw_execute_dft_r2c(p.forward, const_cast<double*>(in), reinterpret_cast<fftw_complex*>(out));
        } else {
            std::memcpy(p.samples, in, inBytes);
            fftw_execute(p.forward);
            std::memcpy(out, p.bins, outBytes);
        }
    });
    // The DC and Nyquist terms are real by definition, not by rounding.
    out[1] = 0;
    if (n % 2 == 0) out[2 * bins - 1] = 0;
}

void ifftComplexToReal(int n, double* out, const double* in) {
    if (n < 1) return;
    const int bins = fftBinCount(n);
    planCache().with(n, [&](SizePlans& p) {
        std::memcpy(p.bins, in, sizeof(fftw_complex) * static_cast<std::size_t>(bins));
        p.bins[0][1] = 0;
        if (n % 2 == 0) p.bins[bins - 1][1] = 0;
        backwardInto(p, out);
    });
}

void fftRealToPolar(int n, const double* in, double* out) {
    if (n < 1) return;
    fftRealToComplex(n, in, out);
    const int bins = fftBinCount(n);
    const int inner = (n - 1) / 2;
    // A negative DC term looks at the rectangular bin 1, before it is converted.
    const double dc = out[0];
    const double bin1Phase = inner >= 1 ? cpxPhase(out[2], out[3]) : 0;
    out[0] = std::fabs(dc);
    out[1] = dc >= 0 ? 0 : polarPhaseOfNegative(bin1Phase);
    for (int k = 1; k <= inner; ++k) {
        const double re = out[2 * k], im = out[2 * k + 1];
        double phase = cpxPhase(re, im);
        if (phase == pi && out[2 * k - 1] < 0) phase = -pi;
        out[2 * k] = cpxMagnitude(re, im);
        out[2 * k + 1] = phase;
    }
    if (n % 2 == 0 && n > 1) {
        const int k = bins - 1;
        const double nyquist = out[2 * k];
        out[2 * k] = std::fabs(nyquist);
        out[2 * k + 1] = nyquist >= 0 ? 0 : polarPhaseOfNegative(out[2 * k - 1]);
    }
}

void ifftPolarToReal(int n, double* out, const double* in) {
    if (n < 1) return;
    const int bins = fftBinCount(n);
    const int inner = (n - 1) / 2;
    planCache().with(n, [&](SizePlans& p) {
        p.bins[0][0] = in[1] != 0 ? -in[0] : in[0];
        p.bins[0][1] = 0;
        for (int k = 1; k <= inner; ++k) {
            p.bins[k][0] = pcxRealPart(in[2 * k], in[2 * k + 1]);
            p.bins[k][1] = pcxImagPart(in[2 * k], in[2 * k + 1]);
        }
        if (n % 2 == 0 && n > 1) {
            const int k = bins - 1;
            p.bins[k][0] = in[2 * k + 1] != 0 ? -in[2 * k] : in[2 * k];
            p.bins[k][1] = 0;
        }
        backwardInto(p, out);
    });
}

}  // namespace qel
