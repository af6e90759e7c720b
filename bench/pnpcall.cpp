// Calls of a plug-and-play driver function with three arguments (session, a real in, a
// real out: qsdvm_toMillivolts of the example driver): through a To/From VXIplug&play
// transaction (arguments evaluated from the object's names, the session passed, the
// call through libffi, the status and the output taken), beside the same function
// called from C through its address and through libffi alone (the call path every
// compiled function shares, which no transaction can undercut). Warm figures are per
// call; the cold row times a fresh load of the driver (library, header, panel file) and
// its first call beside dlopen, dlsym and a first direct call.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <ffi.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bench/looptiming.h"
#include "extcall/plugdvr.h"
#include "extcall/pplib.h"
#include "instio/ppdevice.h"
#include "kinds/plug.h"
#include "kinds/plugtrans.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "values/real.h"
#include "values/termsymtab.h"

namespace qel {

const char* vxipnpFolder();

namespace {

constexpr std::int64_t calls = 100'000;

using ToMillivolts = std::int32_t (*)(std::uint32_t, double, double*);

std::string driverPath() { return std::string(vxipnpFolder()) + "/linux/bin/qsdvm_64.so"; }

// The driver's shared library opened as C opens it.
class DirectDriver {
public:
    DirectDriver() : handle_(::dlopen(driverPath().c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (handle_) function = reinterpret_cast<ToMillivolts>(::dlsym(handle_, "qsdvm_toMillivolts"));
    }
    ~DirectDriver() {
        if (handle_) ::dlclose(handle_);
    }
    DirectDriver(const DirectDriver&) = delete;
    DirectDriver& operator=(const DirectDriver&) = delete;

    ToMillivolts function = nullptr;

private:
    void* handle_;
};

// The instrument "dvm" configured for the driver, once for the program.
void configureInstrument() {
    static const bool configured = [] {
        ::setenv("VXIPNPPATH", vxipnpFolder(), 1);
        auto* entry = static_cast<PPDevice*>(PPDevice::new_());
        entry->vxippPrefix("qsdvm")->vxippAddrString("none");
        IOPath::atNamePut("dvm", entry);
        return true;
    }();
    (void)configured;
}

// The object, its session and the transaction, the driver loaded by the first call.
class TransactionCall {
public:
    TransactionCall() {
        configureInstrument();
        object_->ioDeviceName("dvm");
        names_->addNameValueOwnedDirtyRemove("volts", Real::new_()->realValue(1.5), 1, 0, 0);
    }
    ~TransactionCall() {
        object_.reset();
        PlugDvr::freeAll();
        PPLib::freeAll();
    }
    TransactionCall(const TransactionCall&) = delete;
    TransactionCall& operator=(const TransactionCall&) = delete;

    // False, with the error said, when the driver does not load or the call fails.
    bool run(std::int64_t n, benchmark::State& state) {
        bool ok = true;
        escGuard(
            [&] {
                for (std::int64_t i = 0; i < n; ++i)
                    benchmark::DoNotOptimize(call_->evalWith(names_.get(), object_.get()));
            },
            [&](int) {
                ok = false;
                state.SkipWithError(errorState.errorMessageBuffer);
                errClear();
            });
        return ok;
    }

private:
    Owned<Plug> object_{static_cast<Plug*>(Plug::new_())};
    Owned<PlugTrans> call_{PlugTrans::parse("qsdvm_toMillivolts(instrHandle, volts, millivolts)")};
    Owned<TermSymTab> names_{static_cast<TermSymTab*>(TermSymTab::new_())};
};

// The best processor time of n calls, in ns a call, after one untimed run.
template <class Run>
double nsPerCall(Run run, std::int64_t n = calls) {
    run(n);
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const double start = cpuSeconds();
        run(n);
        best = std::min(best, cpuSeconds() - start);
    }
    return best * 1e9 / static_cast<double>(n);
}

double directNsPerCall(ToMillivolts f) {
    double out = 0;
    return nsPerCall([&](std::int64_t n) {
        double volts = 1.5;
        for (std::int64_t i = 0; i < n; ++i) {
            benchmark::DoNotOptimize(volts);
            benchmark::DoNotOptimize(f(1, volts, &out));
        }
    });
}

double libffiNsPerCall(ToMillivolts f) {
    ffi_type* types[] = {&ffi_type_uint32, &ffi_type_double, &ffi_type_pointer};
    ffi_cif cif{};
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, 3, &ffi_type_sint32, types) != FFI_OK) return 0;
    std::uint32_t session = 1;
    double volts = 1.5, out = 0;
    double* into = &out;
    void* arguments[] = {&session, &volts, &into};
    return nsPerCall([&](std::int64_t n) {
        for (std::int64_t i = 0; i < n; ++i) {
            ffi_arg status = 0;
            ffi_call(&cif, FFI_FN(f), &status, arguments);
            benchmark::DoNotOptimize(status);
        }
    });
}

void BM_PnpCallWarm(benchmark::State& state) {
    DirectDriver direct;
    if (!direct.function) {
        state.SkipWithError("no driver library");
        return;
    }
    const double directNs = directNsPerCall(direct.function);
    const double ffiNs = libffiNsPerCall(direct.function);
    TransactionCall transaction;
    bool ok = true;
    const LoopFigures f = timeLoop(state, calls, 1000, 10000, [&](std::int64_t n) {
        ok = ok && transaction.run(n, state);
        return 0.0;
    });
    if (!ok) return;
    countLoop(state, f);
    countPeer(state, f, "direct", directNs);
    countPeer(state, f, "libffi", ffiNs);
}
BENCHMARK(BM_PnpCallWarm)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PnpCallCold(benchmark::State& state) {
    double best = 1e9, bestDirect = 1e9;
    for (auto _ : state) {
        double start = cpuSeconds();
        {
            DirectDriver direct;
            double out = 0;
            if (direct.function) benchmark::DoNotOptimize(direct.function(1, 1.5, &out));
        }
        bestDirect = std::min(bestDirect, cpuSeconds() - start);
        start = cpuSeconds();
        {
            TransactionCall transaction;
            if (!transaction.run(1, state)) return;
        }
        best = std::min(best, cpuSeconds() - start);
    }
    state.counters["cold_us"] = best * 1e6;
    state.counters["direct_cold_us"] = bestDirect * 1e6;
    state.counters["x_direct"] = bestDirect > 0 ? best / bestDirect : 0;
}
BENCHMARK(BM_PnpCallCold)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace qel
