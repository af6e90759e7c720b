// A compiled loop calling a user function: a For Count of 1,000,000 feeding a Formula
// `Half(i)`, where Half is a user function of one Real input and one Real output
// computing A*0.5 + 1. A body of Real arithmetic runs whole in the caller's step; the
// second row runs the same calls instruction by instruction (no fused instructions),
// entering the function as a nested frame on the loop's green thread. Beside each, in
// the same run, CPython calls a def in a loop; and the allocations of a warm call are
// counted.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "bench/enginestart.h"
#include "bench/kinds/benchkinds.h"
#include "bench/kinds/realformula.h"
#include "bench/quiethost.h"
#include "bench/looptiming.h"
#include "bench/pythonfigure.h"
#include "engine/exprgen.h"
#include "engine/pcode.h"
#include "engine/pcodeengine.h"
#include "engine/pcodeenginehost.h"
#include "engine/registertable.h"
#include "expr/exprnode.h"
#include "expr/symbolicexpr.h"
#include "model/inbuffer.h"
#include "model/inputterm.h"
#include "model/ipfiler.h"
#include "model/outbuffer.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "model/userfunc.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "values/compatmode.h"
#include "values/inferredtype.h"
#include "values/runsession.h"
#include "values/termsymtab.h"

namespace qel {


namespace {

constexpr std::int64_t calls = 1'000'000;

// The program: Half inside, the loop and its Formula in the main context.
class CallingLoop {
public:
    explicit CallingLoop(bool fused) {
        startEngineBenchmark();
        // The loop compiles by its row in the kind table.
        IPFiler::bindClasses([](const char* name) -> ClassRecord* {
            const std::string_view n = name;
            if (n == "RootContext") return RootContext::classRecord();
            if (n == "ForCount") return BenchForCount::classRecord();
            return nullptr;
        });
        setCompatMode(COMPAT_4X);
        main_ = RootContext::new_();
        main_->name("Main");
        processSession().program = main_;
        UserFunc* half = UserFunc::new_();
        half->name("Half");
        half->addInput()->name("A");
        half->addOutput()->name("X");
        main_->addLocalUF(half);
        RealFormula* body = formula(half, "A*0.5 + 1", "A");
        body->connectInputTo(1, half->inputBufferAt(1), 1);
        half->outputBufferAt(1)->connectInputTo(1, body, 1);
        loop_ = BenchForCount::new_();
        loop_->name("For Count");
        loop_->optMask(0x20);
        loop_->addOutput()->name("X");
        main_->addDevice(loop_);
        RealFormula* call = formula(main_, "Half(i)", "i");
        call->connectInputTo(1, loop_, 1);
        engine_ = PCodeEngine::new_();
        engine_->host(&host_);
        engine_->fuseInstructions(fused);
        installExecuteEngine(engine_);
        main_->compile();
    }
    ~CallingLoop() {
        installExecuteEngine(nullptr);
        engine_->free();
        main_->free();
        processSession().program = nullptr;
        IPFiler::unbindClasses();
    }
    void run(std::int64_t n) {
        loop_->count = static_cast<double>(n);
        main_->preRun();
        engine_->initStartupThreadContext(nullptr, main_);
        (void)engine_->continueTasks(runSession());
    }

private:
    static RealFormula* formula(Context* holder, const char* text, const char* input) {
        RealFormula* f = RealFormula::new_();
        f->name("Formula");
        f->text = text;
        f->addInput()->name(input);
        f->addOutput()->name("X");
        holder->addDevice(f);
        return f;
    }

    RootContext* main_ = nullptr;
    BenchForCount* loop_ = nullptr;
    PCodeEngine* engine_ = nullptr;
    QuietHost host_;
};

// CPython calling a def in a loop: ns per call, the best processor time of five runs.
double pythonNsPerCall() {
    static const double ns = pythonNsPerTurn(
        "def half(a):\n"
        "    return a*0.5 + 1\n"
        "def run(n):\n"
        "    for i in range(n):\n"
        "        half(i)\n",
        calls);
    return ns;
}

void BM_UserFunctionCall(benchmark::State& state, bool fused) {
    const double py = pythonNsPerCall();
    CallingLoop program(fused);
    const LoopFigures f = timeLoop(state, calls, 1000, 100000, [&](std::int64_t n) {
        program.run(n);
        return 0.0;
    });
    state.counters["ns_call"] = f.nsPerTurn;
    state.counters["allocs_call"] = f.allocsPerTurn;
    state.counters["python_ns_call"] = py;
    state.counters["ratio"] = f.nsPerTurn > 0 ? py / f.nsPerTurn : 0;
}

BENCHMARK_CAPTURE(BM_UserFunctionCall, whole, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_UserFunctionCall, instructions, false)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace qel
