#pragma once

// The program of the call benchmarks: a compiled For Count feeding one Formula that calls
// a function, which the benchmark adds to the main context (a user function or a library)
// before the compile.

#include <cstdint>
#include <functional>
#include <string_view>

#include "bench/enginestart.h"
#include "bench/kinds/benchkinds.h"
#include "bench/kinds/realformula.h"
#include "bench/quiethost.h"
#include "engine/pcodeengine.h"
#include "model/inbuffer.h"
#include "model/inputterm.h"
#include "model/ipfiler.h"
#include "model/outbuffer.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "model/userfunc.h"
#include "values/compatmode.h"
#include "values/runsession.h"

namespace qel {

class CallingLoop {
public:
    // A Formula of one input named `input` computing `text`, placed in `holder`.
    static RealFormula* formula(Context* holder, const char* text, const char* input) {
        RealFormula* f = RealFormula::new_();
        f->name("Formula");
        f->text = text;
        f->addInput()->name(input);
        f->addOutput()->name("X");
        holder->addDevice(f);
        return f;
    }

    CallingLoop(const char* call, const std::function<void(RootContext*)>& addCallee, bool fused = true) {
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
        addCallee(main_);
        loop_ = BenchForCount::new_();
        loop_->name("For Count");
        loop_->optMask(0x20);
        loop_->addOutput()->name("X");
        main_->addDevice(loop_);
        formula(main_, call, "i")->connectInputTo(1, loop_, 1);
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
    CallingLoop(const CallingLoop&) = delete;
    CallingLoop& operator=(const CallingLoop&) = delete;

    void run(std::int64_t n) {
        loop_->count = static_cast<double>(n);
        main_->preRun();
        engine_->initStartupThreadContext(nullptr, main_);
        (void)engine_->continueTasks(runSession());
    }

private:
    RootContext* main_ = nullptr;
    BenchForCount* loop_ = nullptr;
    PCodeEngine* engine_ = nullptr;
    QuietHost host_;
};

// A user function of one input A and one output X computing `body`.
inline void addUserFunction(RootContext* main, const char* name, const char* body) {
    UserFunc* f = UserFunc::new_();
    f->name(name);
    f->addInput()->name("A");
    f->addOutput()->name("X");
    main->addLocalUF(f);
    RealFormula* formula = CallingLoop::formula(f, body, "A");
    formula->connectInputTo(1, f->inputBufferAt(1), 1);
    f->outputBufferAt(1)->connectInputTo(1, formula, 1);
}

}  // namespace qel
