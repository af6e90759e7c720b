// Calls of a plug-and-play driver function with three arguments (session, a real in, a
// real out: qsdvm_toMillivolts of the example driver): through a To/From VXIplug&play
// transaction (arguments evaluated from the object's names, the session passed, the
// call through libffi, the status and the output taken), beside the same function
// called from C through its address. Goal: at most 1.2x the direct call plus the
// function's own time.

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <string>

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

void BM_DirectCall(benchmark::State& state) {
    const std::string path = std::string(vxipnpFolder()) + "/linux/bin/qsdvm_64.so";
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        state.SkipWithError("no driver library");
        return;
    }
    auto f = reinterpret_cast<ToMillivolts>(::dlsym(handle, "qsdvm_toMillivolts"));
    double volts = 1.5, out = 0;
    for (auto _ : state) {
        for (std::int64_t i = 0; i < calls; ++i) {
            benchmark::DoNotOptimize(volts);
            benchmark::DoNotOptimize(f(1, volts, &out));
        }
    }
    state.SetItemsProcessed(state.iterations() * calls);
    ::dlclose(handle);
}
BENCHMARK(BM_DirectCall)->Unit(benchmark::kMillisecond);

void BM_TransactionCall(benchmark::State& state) {
    ::setenv("VXIPNPPATH", vxipnpFolder(), 1);
    auto* entry = static_cast<PPDevice*>(PPDevice::new_());
    entry->vxippPrefix("qsdvm")->vxippAddrString("none");
    IOPath::atNamePut("dvm", entry);
    Owned<Plug> object(static_cast<Plug*>(Plug::new_()));
    object->ioDeviceName("dvm");
    Owned<PlugTrans> call(PlugTrans::parse("qsdvm_toMillivolts(instrHandle, volts, millivolts)"));
    Owned<TermSymTab> names(static_cast<TermSymTab*>(TermSymTab::new_()));
    names->addNameValueOwnedDirtyRemove("volts", Real::new_()->realValue(1.5), 1, 0, 0);
    bool ready = true;
    escGuard([&] { object->driver(); },
             [&](int) {
                 ready = false;
                 state.SkipWithError(errorState.errorMessageBuffer);
                 errClear();
             });
    for (auto _ : state)
        for (std::int64_t i = 0; ready && i < calls; ++i)
            benchmark::DoNotOptimize(call->evalWith(names.get(), object.get()));
    state.SetItemsProcessed(state.iterations() * calls);
    object.reset();
    PlugDvr::freeAll();
    PPLib::freeAll();
}
BENCHMARK(BM_TransactionCall)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qel
