// Calls of a plug-and-play driver function with three arguments (session, a real in, a
// real out: qsdvm_toMillivolts of the example driver): through a To/From VXIplug&play
// transaction (arguments evaluated from the object's names, the session passed, the
// call through libffi, the status and the output taken), beside the same function
// called from C through its address and through libffi alone (the call path every
// compiled function shares, which no transaction can undercut). Warm figures are per
// call; the cold row times a fresh load of the driver (library, header, panel file) and
// its first call beside dlopen, dlsym and a first direct call.
//
// The same with a function that talks to an instrument: 100,000 calls of the driver's
// qsdvm_configure (session, range, trigger text: a command and an error query each) to
// one simulated voltmeter over VXI-11 with no delays (as the example's users reach it),
// from a program file (a For Count feeding a To/From VXIplug&play object) beside a C loop
// calling the function through its address.
// cold: the qelrun process from start to exit against dlopen, init, the loop and close in
// C; warm: the program loaded in this process and run again and again as qelrun runs it
// against the C loop with the object's own open session. The sides take turns; the
// figures are wall times (both wait on the instrument) and the ratios to C (goal: at most
// 1.2 times the C call, plus the function's own time).

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <ffi.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bench/countloopprogram.h"
#include "bench/looptiming.h"
#include "bench/runonlyprogram.h"
#include "bench/runquietly.h"
#include "bench/timedrun.h"
#include "extcall/plugdvr.h"
#include "extcall/pplib.h"
#include "instio/ppdevice.h"
#include "kinds/plug.h"
#include "kinds/plugtrans.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/testsupport/simprocess.h"
#include "runtime/testsupport/tempfolder.h"
#include "values/real.h"
#include "values/termsymtab.h"

namespace qel {

const char* vxipnpFolder();
const char* qelrunPath();
const char* qelsimPath();
const char* tarqFolder();

namespace {

constexpr std::int64_t calls = 100'000;

using ToMillivolts = std::int32_t (*)(std::uint32_t, double, double*);

std::string driverPath() { return std::string(vxipnpFolder()) + "/linux/bin/qsdvm_64.so"; }

// The driver's shared library opened as C opens it.
class DirectDriver {
public:
    DirectDriver() : handle_(::dlopen(driverPath().c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~DirectDriver() {
        if (handle_) ::dlclose(handle_);
    }
    DirectDriver(const DirectDriver&) = delete;
    DirectDriver& operator=(const DirectDriver&) = delete;

    // The function of that name, nil when the library or the function is missing.
    template <class F>
    F function(const char* name) const {
        return handle_ ? reinterpret_cast<F>(::dlsym(handle_, name)) : nullptr;
    }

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
    const auto function = direct.function<ToMillivolts>("qsdvm_toMillivolts");
    if (!function) {
        state.SkipWithError("no driver library");
        return;
    }
    const double directNs = directNsPerCall(function);
    const double ffiNs = libffiNsPerCall(function);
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
            if (const auto function = direct.function<ToMillivolts>("qsdvm_toMillivolts"))
                benchmark::DoNotOptimize(function(1, 1.5, &out));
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

constexpr int instrumentCalls = 100'000;

using Init = std::int32_t (*)(const char*, std::uint16_t, std::uint16_t, std::uint32_t*);
using Configure = std::int32_t (*)(std::uint32_t, double, const char*);
using Close = std::int32_t (*)(std::uint32_t);

// The loop in C: answers whether every call returned success.
bool configureLoop(Configure configure, std::uint32_t session) {
    for (int i = 0; i < instrumentCalls; ++i)
        if (configure(session, 10, "BUS") != 0) return false;
    return true;
}

// The C side from nothing: the library opened, a session made, the loop, the session closed.
bool coldConfigureLoop() {
    const DirectDriver library;
    const auto init = library.function<Init>("qsdvm_init");
    const auto configure = library.function<Configure>("qsdvm_configure");
    const auto close = library.function<Close>("qsdvm_close");
    std::uint32_t session = 0;
    return init && configure && close && init("dvmlan", 1, 1, &session) == 0 && configureLoop(configure, session) &&
           close(session) == 0;
}

// The voltmeter the example driver configures, answering at once.
const char* const simulatorScript =
    "(instrument \"dvm\" (idn \"Simulated,DVM-1,0001,1.0\") (vxi11 \"inst0\")\n"
    " (setting \"VOLT:RANG\" \"10\" (allowed \"0.1\" \"1\" \"10\" \"100\"))\n"
    " (setting \"TRIG:SOUR\" \"IMM\" (allowed \"IMM\" \"BUS\" \"EXT\"))\n"
    " (delay answer 0 byte 0 command 0))\n";

std::string configureProgram() {
    return countLoopProgram("ole", instrumentCalls,
                            "  (device 2 PNPTRANS\n"
                            "   (properties (name \"To/From dvmsim\")\n"
                            "    (transactions 1 \"qsdvm_configure(instrHandle, 10, QSDVM_TRIG_BUS)\")\n"
                            "    (parmInfo 4 \"3\" \"T 0\" \"T 0\" \"T 0\"))\n"
                            "   (interface (input 1 (name \"n\")))\n"
                            "   (implementation (prefix \"qsdvm\") (ioDev \"dvmsim\")))\n");
}

// The object of the loaded program, nil when it has none.
Plug* plugOf(RootContext* program) {
    for (int i = 0; program && i < program->numDevices(); ++i)
        if (auto* object = dynamic_cast<Plug*>(program->deviceAt(i))) return object;
    return nullptr;
}

void BM_PnpInstrumentCalls(benchmark::State& state) {
    TempFolder folder;
    SimProcess sim(qelsimPath(), {folder.write("dvm.qelsim", simulatorScript)});
    if (!sim.ready()) return state.SkipWithError("the simulator did not start");
    const std::string unit = "21 dvmlan vxi11 127.0.0.1:" + sim.value("vxi11") + " inst0\n";
    const ScopedEnv units("QEL_TARQ_UNITS", folder.write("tarq.units", unit).c_str());
    const ScopedEnv libraries("LD_LIBRARY_PATH", tarqFolder());
    const ScopedEnv config("XDG_CONFIG_HOME", folder.path().c_str());
    const ScopedEnv drivers("VXIPNPPATH", vxipnpFolder());
    const std::string ioFile = "-qelio" + folder.write("qel.io", "(sysconfig\n (iodevice \"dvmsim\"\n  (type VXIpp)\n"
                                                                  "  (ppFile \"qsdvm\")\n  (ppAddr \"dvmlan\")))\n");
    const std::string programFile = folder.write("configure.qel", configureProgram());

    bool ok = true;
    const double qelCold = seconds([&] { ok = runQuietly({qelrunPath(), ioFile.c_str(), programFile.c_str()}); });
    if (!ok) return state.SkipWithError("qelrun did not run the calls to a 0 exit");
    const double cCold = seconds([&] { ok = coldConfigureLoop(); });
    if (!ok) return state.SkipWithError("the C loop failed");

    auto* entry = static_cast<PPDevice*>(PPDevice::new_());
    entry->vxippPrefix("qsdvm")->vxippAddrString("dvmlan");
    IOPath::atNamePut("dvmsim", entry);
    RunOnlyProgram program(programFile);
    Plug* object = plugOf(program.program());
    // The first run loads the driver and opens the session, which stays open.
    if (!object || program.run() != 0) return state.SkipWithError("the program did not run");
    // The library the object loaded, opened again: the same functions.
    const DirectDriver direct;
    const auto configure = direct.function<Configure>("qsdvm_configure");
    if (!configure) return state.SkipWithError("no driver library");
    double qelWarm = 1e9, cWarm = 1e9;
    for (auto _ : state) {
        int status = 0;
        qelWarm = std::min(qelWarm, seconds([&] { status = program.run(); }));
        if (status != 0) return state.SkipWithError("the program failed");
        const auto session = static_cast<std::uint32_t>(object->viSession());
        cWarm = std::min(cWarm, seconds([&] { ok = configureLoop(configure, session); }));
        if (!ok) return state.SkipWithError("the C loop failed");
    }
    const double perCall = 1e6 / instrumentCalls;
    state.counters["cold_us_call"] = qelCold * perCall;
    state.counters["c_cold_us_call"] = cCold * perCall;
    state.counters["cold_x_c"] = qelCold / cCold;
    state.counters["us_call"] = qelWarm * perCall;
    state.counters["c_us_call"] = cWarm * perCall;
    state.counters["x_c"] = qelWarm / cWarm;
}
BENCHMARK(BM_PnpInstrumentCalls)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace qel
