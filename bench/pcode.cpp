// The compiled engine's inner loop: a For Count feeding a Formula x = x*0.5 + i, x a
// Real declared in the enclosing context, as the compiler emits it, run 10,000,000
// times; against the same loop in a CPython function and, fused, in Lua 5.4, both
// spawned in the same run. A second form keeps x in a register. A third loop runs a
// triadic formula, x = x > 100 ? x - 100 : x*1.5 + i, its code from the formula code
// generator, whose turns take one path or the other. The loop is also started the way
// the environment starts a program, through the main context's run entry; and the
// fixed cost of that entry (the start-of-run resets, pre-run and post-run) is timed for
// contexts of 1, 100 and 1,000 objects. The same program runs in the 3.x mode on the interpretive engine,
// object by object; and a chain of 1,000, 10,000 and 100,000 objects runs there in time per
// object that does not grow with the chain, as does the time to split it into threads.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/enginestart.h"
#include "bench/kinds/benchkinds.h"
#include "bench/looptiming.h"
#include "bench/pythonfigure.h"
#include "bench/quiethost.h"
#include "engine/codelinker.h"
#include "engine/exprgen.h"
#include "engine/opcodetable.h"
#include "engine/pcode.h"
#include "engine/pcodeengine.h"
#include "engine/pcodeenginehost.h"
#include "engine/qcontext.h"
#include "engine/registertable.h"
#include "engine/tascor.h"
#include "engine/task.h"
#include "expr/exprnode.h"
#include "expr/symbolicexpr.h"
#include "model/context.h"
#include "model/inputterm.h"
#include "model/interpsession.h"
#include "model/modelsession.h"
#include "model/nportdev.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "runtime/scfile.h"
#include "runtime/scmemory.h"
#include "values/compatmode.h"
#include "values/inferredtype.h"
#include "values/real.h"
#include "values/runsession.h"
#include "values/termsymtab.h"

extern char** environ;

namespace qel {

// The 3.x mode's For Count: each turn puts i on output 1, a Real changed in place, and
// hands the turn to the subthread.
class CompatForCount : public QContext {
    QEL_CLASS(CompatForCount, QContext)
public:
    ControlCode executeWith(InterpThread* thread) override {
        if (!isActive()) {
            (void)QContext::executeWith(thread);
            index = 0;
        } else {
            ++index;
        }
        if (index >= count) return ControlCode::Done;
        static_cast<Real*>(outputAt(1)->signal())->realValue(index);
        return postSubThread();
    }
    double count = 0;
    double index = 0;
};
QEL_DEFINE_CLASS(CompatForCount, nullptr);

// The 3.x mode's Formula: its expression evaluated over input i, as the Formula kind
// evaluates it (the expression keeps the answer); x is found in its context.
class CompatFormula : public NPortDevice {
    QEL_CLASS(CompatFormula, NPortDevice)
public:
    void execute() override {
        names->atNamePutValueOwnedDirty("i", inputAt(1)->signal(), 0, 0);
        (void)expression->evalWith(names.get());
    }
    Owned<SymbolicExpr> expression{static_cast<SymbolicExpr*>(SymbolicExpr::new_())};
    Owned<TermSymTab> names{TermSymTab::new_()};
};
QEL_DEFINE_CLASS(CompatFormula, nullptr);

// One link of a chain: what comes in goes out (the first holds its value).
class Link : public NPortDevice {
    QEL_CLASS(Link, NPortDevice)
public:
    void execute() override {
        if (numInputs() > 0) outputAt(1)->sharedSignal(inputAt(1)->signal());
    }
};
QEL_DEFINE_CLASS(Link, nullptr);

namespace {

constexpr std::int64_t iterations = 10'000'000;

// The compiler's listing of the program (For Count as reference 0, the Formula 1, the
// enclosing Context 2, which declares x): the loop runs in a child thread while the
// main thread waits for it, and reads and stores x by name.
//     000: clear_all_executed
//     001: create_thread br:5 id:2 (dest:6)
//     004: branch br:56 (dest:60)
//     006: create_real_scalar qdc:1
//     008: for_range_init <For Count> index_real:0 thru_real:1 step_real:2 bool:0
//     014: for_test <For Count> index_real:0 thru_real:1 step_real:2 qdc:1 br:45 (dest:59)
//     021: set_current_device <Formula>
//     023: xfer_declVar to qdc 2 <Context> len:1 x
//     028: create_real_scalar qdc:3
//     030: xfer_real_lit_to_qdc qdc:3 #0.5
//     034: create_real_scalar qdc:4
//     036: math3_real_scalar op#3 qdc:4 qdc:2 qdc:3
//     041: create_real_scalar qdc:5
//     043: math3_real_scalar op#1 qdc:5 qdc:4 qdc:1
//     048: eval_assign_global qdc:6 rhs:5 len:1 x
//     053: for_range_step <For Count> index_real:0 step_real:2
//     057: branch br:-43 (dest:14)
//     059: exit_thread
//     060: wait_for_child_threads
//     061: free_large_qdcs
//     062: call_return
constexpr PCodeWord x = 'x';
const std::vector<PCodeWord> compiledWords = [] {
    using enum PCodeOp;
    return std::vector<PCodeWord>{
        opWord(clear_all_executed), opWord(create_thread), 5, 2, opWord(branch), 56,
        opWord(create_real_scalar), 1, opWord(for_range_init), 0, 0, 1, 2, 0,
        opWord(for_test), 0, 0, 1, 2, 1, 45, opWord(set_current_device), 1, opWord(xfer_declVar), 2, 2, 1, x,
        opWord(create_real_scalar), 3, opWord(xfer_real_lit_to_qdc), 3, 0, 1071644672,
        opWord(create_real_scalar), 4, opWord(math3_real_scalar), 3, 4, 2, 3,
        opWord(create_real_scalar), 5, opWord(math3_real_scalar), 1, 5, 4, 1, opWord(eval_assign_global), 6, 5, 1, x,
        opWord(for_range_step), 0, 0, 2, opWord(branch), -43,
        opWord(exit_thread), opWord(wait_for_child_threads), opWord(free_large_qdcs), opWord(call_return),
        opWord(end_of_code)};
}();
const RegisterCounts compiledCounts{3, 1, 7};

// The same loop as the generators emit it with x in a register (qdc 2), which no
// compiled context has yet: registers reals 0-2 the loop, qdc 1 i, 3 the product, 4
// the literal 0.5.
//     000: xfer_real_lit_to_qdc qdc:4 #0.5
//     004: for_range_init <For Count> index_real:0 thru_real:1 step_real:2 bool:1
//     010: branch_if_false br:33 bool:1 (dest:43)
//     013: for_test <For Count> index_real:0 thru_real:1 step_real:2 qdc:1 br:30 (dest:43)
//     020: set_current_device <Formula>
//     022: create_real_scalar qdc:3
//     024: math3_real_scalar op#3 qdc:3 qdc:2 qdc:4
//     029: math3_real_scalar op#1 qdc:3 qdc:3 qdc:1
//     034: assign real l <- r qdc:2 qdc:3
//     037: for_range_step <For Count> index_real:0 step_real:2
//     041: branch br:-28 (dest:13)
//     043: call_return
const std::vector<PCodeWord> registerWords = [] {
    using enum PCodeOp;
    return std::vector<PCodeWord>{
        opWord(xfer_real_lit_to_qdc), 4, 0, 1071644672,  // 0.5: low word, high word
        opWord(for_range_init), 0, 0, 1, 2, 1, opWord(branch_if_false), 33, 1,
        opWord(for_test), 0, 0, 1, 2, 1, 30, opWord(set_current_device), 1, opWord(create_real_scalar), 3,
        opWord(math3_real_scalar), 3, 3, 2, 4, opWord(math3_real_scalar), 1, 3, 3, 1, opWord(assign_real), 2, 3,
        opWord(for_range_step), 0, 0, 2, opWord(branch), -28, opWord(call_return), opWord(end_of_code)};
}();
const RegisterCounts registerCounts{3, 2, 5};

// The code of a form: its registers and words, after the references (For Count 0,
// Formula 1, Context 2).
using Emitter = std::function<void(PCode& code, NPortDevice* formula)>;

Emitter fromWords(const std::vector<PCodeWord>& words, RegisterCounts counts) {
    return [words, counts](PCode& code, NPortDevice*) {
        for (int i = 0; i < counts.numReals; ++i) code.nextRealVar();
        for (int i = 1; i < counts.numBytes; ++i) code.nextByteVar();
        for (int i = 1; i < counts.numQDCs; ++i) code.nextQDCVar();
        code.emit(words);
    };
}

// The loop around a formula the generator compiles, i (the loop value) in qdc 1 and x
// the Real the Context declares:
//     000: create_real_scalar qdc:1
//     002: for_range_init <For Count> index_real:0 thru_real:1 step_real:2 bool:1
//     008: branch_if_false (past the loop) bool:1
//     011: for_test <For Count> index_real:0 thru_real:1 step_real:2 qdc:1 (past the loop)
//     018: set_current_device <Formula>
//          the formula's code
//          for_range_step <For Count> index_real:0 step_real:2
//          branch (to 011)
//          call_return
Emitter generatedLoop(const char* formula) {
    return [formula](PCode& code, NPortDevice* device) {
        using enum PCodeOp;
        for (int k = 0; k < 3; ++k) code.nextRealVar();
        const PCodeWord flag = code.nextByteVar();
        const PCodeWord i = code.nextQDCVar();
        const auto here = [&] { return *code.curSizePtr(); };
        code.emit({opWord(create_real_scalar), i, opWord(for_range_init), 0, 0, 1, 2, flag});
        const PCodeWord skip = here();
        code.emit({opWord(branch_if_false), 0, flag});
        const PCodeWord test = here();
        code.emit({opWord(for_test), 0, 0, 1, 2, i, 0, opWord(set_current_device), 1});
        const std::int16_t mode = currentCompatMode();
        setCompatMode(COMPAT_50);
        Owned<Object> tree(SymbolicExpr::parseIsIOAllowGuzinta(formula, false, true));
        auto* root = static_cast<ExprNode*>(tree.get());
        root->owningNPort(device);
        Owned<TermSymTab> types(TermSymTab::new_());
        types->atNamePutValueOwnedDirty("i", InferredType::newRealScalar(), 1, 0);
        root->inferTypesWith(types.get());
        RegisterTable names;
        names.atNamePutValue("i", i);
        ExprGen(code, names).genPCodeInto(root);
        setCompatMode(mode);
        const PCodeWord step = here();
        code.emit({opWord(for_range_step), 0, 0, 2, opWord(branch), test - (step + 4)});
        const PCodeWord out = here();
        code.emit({opWord(call_return), opWord(end_of_code)});
        code.firstInstr()[skip + 1] = out - skip;
        code.firstInstr()[test + 6] = out - test;
    };
}

class LoopHost : public QuietHost {
public:
    NPortDevice* executeCallStart(NPortDevice* caller, QDC**) override { return caller == main ? main : nullptr; }
    PCode* pCodeOf(NPortDevice* context) override { return context == main ? code : nullptr; }
    NPortDevice* main = nullptr;
    PCode* code = nullptr;
};

// One form of the program, assembled from its words, with its objects.
class Loop {
public:
    Loop(const Emitter& emit, bool compiled) : compiled_(compiled) {
        startEngineBenchmark();
        main_ = Context::new_();
        main_->name("Main");
        counter_ = BenchForCount::new_();
        counter_->name("For Count");
        context_ = Context::new_();
        context_->name("Context");
        formula_ = NPortDevice::new_();
        formula_->name("Formula");
        formula_->context(context_);
        auto* declared = static_cast<Real*>(Real::new_());
        declared->name("x");
        context_->declareVariableScope(declared, 1);
        code_ = PCode::new_();
        code_->refer(counter_);
        code_->refer(formula_);
        code_->refer(context_);
        emit(*code_, formula_);
        words_.assign(code_->words().begin(), code_->words().end());
        counts_ = {code_->numReals(), code_->numBytes(), code_->numQDCs()};
        code_->allocLocalStorage();
        host_.main = main_;
        host_.code = code_;
        engine_ = PCodeEngine::new_();
        engine_->host(&host_);
    }
    ~Loop() {
        engine_->free();
        code_->free();
        formula_->context(nullptr);
        formula_->free();
        context_->free();
        counter_->free();
        main_->free();
    }
    // Runs the loop n times from x = 0 and answers x; throughEntry: started by the
    // main context's run entry on the installed engine, as a program's run is.
    double run(std::int64_t n, bool bySwitch, bool fused, bool throughEntry = false) {
        counter_->count = static_cast<double>(n);
        RegisterFiles files = code_->setStoragePtrsRealLongQdcByte();
        if (compiled_) {
            Owned<Container> zero(static_cast<Real*>(Real::new_())->realValue(0));
            context_->setDeclaredVariableValue("x", zero.release());
        } else {
            for (int r : {1, 2, 4})
                if (!files.qdcs[r]) files.qdcs[r] = qdcCreateDoubleScalar(0);
            // The product's register starts empty, as compiled code leaves it: the
            // first turn makes it.
            if (QDC* product = std::exchange(files.qdcs[3], nullptr)) qdcFree(product);
            std::memset(files.qdcs[2]->data, 0, sizeof(double));
        }
        engine_->dispatchBySwitch(bySwitch);
        engine_->fuseInstructions(fused);
        engine_->initStartupThreadContext(nullptr, main_);
        if (throughEntry) {
            installExecuteEngine(engine_);
            (void)main_->executeMode(0);
            installExecuteEngine(nullptr);
        } else {
            engine_->continueTasks(runSession());
        }
        double x = 0;
        bool notSetYet = false, found = false;
        if (compiled_)
            x = context_->declaredVariableWithNameNotSetYetFound("x", &notSetYet, &found)->realValue();
        else
            qdcGetDoubleScalarValue(files.qdcs[2], &x);
        return x;
    }
    // What the slice counts of one turn of the loop: from its for_test to its branch
    // back; 0 when the turn branches inside.
    int countedPerIteration() const {
        const LinkedCode linked = linkCode(words_, counts_, code_->refs());
        int n = 0;
        bool inLoop = false;
        for (const LinkedInstr& i : linked.instrs()) {
            if (inLoop && i.target >= 0 && i.op != opWord(PCodeOp::for_range_step)) {
                const bool back = i.op == opWord(PCodeOp::branch) && linked.instrs()[i.target].op == opWord(PCodeOp::for_test);
                if (!back) return 0;
            }
            inLoop = inLoop || i.op == opWord(PCodeOp::for_test);
            if (inLoop) n += opInfo(i.op)->counted;
            if (inLoop && i.op == opWord(PCodeOp::branch)) break;
        }
        return n;
    }

private:
    std::vector<PCodeWord> words_;
    RegisterCounts counts_;
    bool compiled_;
    Context* main_;
    BenchForCount* counter_;
    Context* context_;
    NPortDevice* formula_;
    PCode* code_;
    PCodeEngine* engine_;
    LoopHost host_;
};

Loop& registerLoop() {
    static Loop l(fromWords(registerWords, registerCounts), false);
    return l;
}

Loop& compiledLoop() {
    static Loop l(fromWords(compiledWords, compiledCounts), true);
    return l;
}

Loop& triadicLoop() {
    static Loop l(generatedLoop("x = (x > 100 ? x - 100 : x*1.5 + i)"), true);
    return l;
}

// A loop in a CPython function: ns per iteration (the best of five runs, as ours, in
// thread CPU time on both sides so that a busy machine skews neither) and the bits of
// the final x. body is the statement the loop runs on x and i.
struct Python {
    explicit Python(const std::string& body) {
        const std::string script =
            "import struct, sys, time\n"
            "def f(n):\n"
            "    x = 0.0\n"
            "    for i in range(n):\n"
            "        " + body + "\n"
            "    return x\n"
            "n = int(sys.argv[1])\n"
            "seconds = 1e9\n"
            "for _ in range(5):\n"
            "    start = time.thread_time()\n"
            "    x = f(n)\n"
            "    seconds = min(seconds, time.thread_time() - start)\n"
            "bits = struct.unpack('<Q', struct.pack('<d', x))[0]\n"
            "open(sys.argv[2], 'w').write(repr(seconds / n * 1e9) + ' ' + str(bits))\n";
        char* out = sc_tempfilename();
        std::string count = std::to_string(iterations);
        char* argv[] = {const_cast<char*>("python3"), const_cast<char*>("-c"), const_cast<char*>(script.c_str()),
                        count.data(), out, nullptr};
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "python3", nullptr, nullptr, argv, environ) == 0 && waitpid(pid, &status, 0) == pid &&
            WIFEXITED(status) && WEXITSTATUS(status) == 0)
            std::ifstream(out) >> nsPerIteration >> xBits;
        std::remove(out);
        sc_free(out);
    }
    double nsPerIteration = 0;
    std::uint64_t xBits = 0;
};

const Python& python() {
    static Python p("x = x*0.5 + i");
    return p;
}

const Python& triadicPython() {
    static Python p("x = x - 100 if x > 100 else x*1.5 + i");
    return p;
}

// The loop x = x*0.5 + i in Lua 5.4, timed as the others in processor time: ns per
// iteration, 0 when lua5.4 cannot be run.
double luaNsPerIteration() {
    static const double ns = [] {
        TempFile script;
        std::ofstream(script.path) << "local n = tonumber(arg[1])\n"
                                      "local function f(n)\n"
                                      "  local x = 0.0\n"
                                      "  for i = 0, n - 1 do x = x*0.5 + i end\n"
                                      "  return x\n"
                                      "end\n"
                                      "local best = 1e9\n"
                                      "for _ = 1, 5 do\n"
                                      "  local start = os.clock()\n"
                                      "  f(n)\n"
                                      "  best = math.min(best, os.clock() - start)\n"
                                      "end\n"
                                      "local out = io.open(arg[2], 'w')\n"
                                      "out:write(string.format('%.17g', best / n * 1e9))\n"
                                      "out:close()\n";
        const std::string count = std::to_string(iterations);
        return spawnForNumber({"lua5.4", script.path, count.c_str()});
    }();
    return ns;
}

std::uint64_t bitsOf(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

void loopBench(benchmark::State& state, Loop& l, bool bySwitch, bool fused = true, bool throughEntry = false,
               const Python& py = python()) {
    // Python first: the processor is at speed when timing starts.
    const LoopFigures f = timeLoop(state, iterations, 1000, 100000,
                                   [&](std::int64_t n) { return l.run(n, bySwitch, fused, throughEntry); });
    state.counters["ns_iter"] = f.nsPerTurn;
    if (const int counted = l.countedPerIteration()) state.counters["instr_iter"] = counted;
    state.counters["allocs_iter"] = f.allocsPerTurn;
    state.counters["python_ns_iter"] = py.nsPerIteration;
    state.counters["ratio"] = f.nsPerTurn > 0 ? py.nsPerIteration / f.nsPerTurn : 0;
    state.counters["x_matches_python"] = bitsOf(f.x) == py.xBits ? 1 : 0;
    state.SetLabel("x=" + std::to_string(f.x));
}

// A main program in the 3.x mode on the interpretive engine: its objects are compiled
// into threads once; each run enters it afresh.
class CompatProgram {
public:
    CompatProgram() {
        startEngineBenchmark();
        setCompatMode(COMPAT_3X);
        main_ = RootContext::new_();
        engine_ = Tascor::new_();
        engine_->host(&host_);
        task_ = Task::new_();
    }
    ~CompatProgram() {
        engine_->free();
        task_->free();
        main_->free();
        setCompatMode(COMPAT_50);
    }
    RootContext* main() const { return main_; }
    void compile() {
        main_->compile();
        for (int i = 0; i < main_->numDevices(); ++i) main_->deviceAt(i)->preRun();
        errorState.errorSource = nullptr;
    }
    void run() {
        interpSession().reset();
        engine_->flush();
        task_->flush();
        task_->addDevice(main_);
        main_->trigger();
        engine_->addTask(task_);
        engine_->continueTasks(runSession());
    }

private:
    RootContext* main_;
    Tascor* engine_;
    Task* task_;
    QuietHost host_;
};

// The loop's body is the Formula, or (to show the engine's own share) a Link.
class CompatLoop : public CompatProgram {
public:
    explicit CompatLoop(bool formulaBody) {
        counter_ = CompatForCount::new_();
        counter_->name("For Count");
        counter_->addOutput()->name("X");
        counter_->outputAt(1)->signal(static_cast<Real*>(Real::new_())->realValue(0));
        NPortDevice* body = nullptr;
        if (formulaBody) {
            auto* formula = CompatFormula::new_();
            SymbolicExpr* expression = formula->expression.get();
            expression->owningNPort(formula);
            expression->allowGuzinta(true);
            expression->storeTextAt("x = x*0.5 + i", 0);
            expression->parseFullLine();
            body = formula;
        } else {
            body = Link::new_();
            body->addOutput()->name("X");
        }
        body->name("Formula");
        body->addInput()->name("i");
        body->connectInputTo(1, counter_, 1);
        main()->addDevice(counter_);
        main()->addDevice(body);
        auto* declared = static_cast<Real*>(Real::new_());
        declared->name("x");
        main()->declareVariableScope(declared, 1);
        compile();
    }
    double run(std::int64_t n) {
        counter_->count = static_cast<double>(n);
        main()->setDeclaredVariableValue("x", static_cast<Real*>(Real::new_())->realValue(0));
        CompatProgram::run();
        bool notSetYet = false, found = false;
        return main()->declaredVariableWithNameNotSetYetFound("x", &notSetYet, &found)->realValue();
    }

private:
    CompatForCount* counter_;
};

void tascorLoopBench(benchmark::State& state, CompatLoop& l) {
    const Python& py = python();
    const LoopFigures f = timeLoop(state, iterations / 10, 1000, 10000, [&](std::int64_t n) { return l.run(n); });
    state.counters["ns_iter"] = f.nsPerTurn;
    state.counters["allocs_iter"] = f.allocsPerTurn;
    state.counters["python_ns_iter"] = py.nsPerIteration;
    state.counters["ratio"] = f.nsPerTurn > 0 ? py.nsPerIteration / f.nsPerTurn : 0;
    state.counters["pcode_ns_iter"] = [] {
        // The compiled form of the same program, timed here beside it.
        double fastest = 1e9;
        for (int k = 0; k < 3; ++k) {
            const double start = cpuSeconds();
            compiledLoop().run(iterations / 10, false, true);
            fastest = std::min(fastest, cpuSeconds() - start);
        }
        return fastest * 1e9 / static_cast<double>(iterations / 10);
    }();
    state.SetLabel("x=" + std::to_string(f.x));
}

class CompatChain : public CompatProgram {
public:
    explicit CompatChain(int length) {
        NPortDevice* previous = nullptr;
        for (int k = 0; k < length; ++k) {
            auto* link = Link::new_();
            link->addOutput()->name("X");
            if (previous) {
                link->addInput()->name("A");
                link->connectInputTo(1, previous, 1);
            } else {
                link->outputAt(1)->signal(static_cast<Real*>(Real::new_())->realValue(1));
            }
            main()->addDevice(link);
            previous = link;
        }
        const double start = cpuSeconds();
        compile();
        compileSeconds = cpuSeconds() - start;
    }
    double compileSeconds = 0;
};

void BM_TascorChain(benchmark::State& state) {
    const int length = static_cast<int>(state.range(0));
    CompatChain chain(length);
    chain.run();
    double best = 1e9;
    for (auto _ : state) {
        const double start = cpuSeconds();
        chain.run();
        best = std::min(best, cpuSeconds() - start);
    }
    state.counters["ns_object"] = best * 1e9 / length;
    state.counters["compile_ns_object"] = chain.compileSeconds * 1e9 / length;
}

void BM_TascorLoop(benchmark::State& state) {
    static CompatLoop l(true);
    tascorLoopBench(state, l);
}
void BM_TascorLoopLinkBody(benchmark::State& state) {
    static CompatLoop l(false);
    tascorLoopBench(state, l);
}

BENCHMARK(BM_TascorLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TascorLoopLinkBody)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TascorChain)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Fused, also against Lua 5.4's interpreter on the same loop.
void BM_PCodeCompiledLoopGoto(benchmark::State& state) {
    const double lua = luaNsPerIteration();
    loopBench(state, compiledLoop(), false);
    state.counters["lua_ns_iter"] = lua;
    state.counters["lua_ratio"] = lua > 0 ? lua / state.counters["ns_iter"] : 0;
}
void BM_PCodeCompiledLoopSwitch(benchmark::State& state) { loopBench(state, compiledLoop(), true); }
// Every instruction dispatched on its own: what fusion buys.
void BM_PCodeCompiledLoopGotoUnfused(benchmark::State& state) { loopBench(state, compiledLoop(), false, false); }
// Started as a program's run is: at the engine's own figure.
void BM_PCodeCompiledLoopThroughRunEntry(benchmark::State& state) {
    loopBench(state, compiledLoop(), false, true, true);
}
void BM_PCodeRegisterLoopGoto(benchmark::State& state) { loopBench(state, registerLoop(), false); }
void BM_PCodeRegisterLoopSwitch(benchmark::State& state) { loopBench(state, registerLoop(), true); }

// The triadic formula: a comparison and two branches, fused as a loop of either path.
void BM_PCodeTriadicLoopGoto(benchmark::State& state) {
    loopBench(state, triadicLoop(), false, true, false, triadicPython());
}
void BM_PCodeTriadicLoopGotoUnfused(benchmark::State& state) {
    loopBench(state, triadicLoop(), false, false, false, triadicPython());
}

BENCHMARK(BM_PCodeCompiledLoopGoto)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PCodeTriadicLoopGoto)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PCodeTriadicLoopGotoUnfused)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PCodeCompiledLoopSwitch)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PCodeCompiledLoopGotoUnfused)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PCodeCompiledLoopThroughRunEntry)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PCodeRegisterLoopGoto)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PCodeRegisterLoopSwitch)->Unit(benchmark::kMillisecond)->Iterations(5);

// The fixed cost of a run of a main program of n objects with nothing to compute: the
// run entry's resets (error source, globals, the program's declared variables, the
// previous run's highlights, initiators), the program's pre-run, an engine that finds
// no thread, and the post-run of the stop. It grows with n alone.
void BM_RunEntryFixedCost(benchmark::State& state) {
    startEngineBenchmark();
    const auto n = static_cast<int>(state.range(0));
    ModelSession& session = modelSession();
    session.loadingProgram = true;  // no inference while the program is built
    Context* program = Context::new_();
    program->name("Main");
    for (int i = 0; i < n; ++i) {
        NPortDevice* d = NPortDevice::new_();
        d->addInput()->name(d->nextInputName());
        d->addOutput()->name(d->nextOutputName());
        program->addDevice(d);
    }
    session.loadingProgram = false;
    processSession().program = program;
    PCodeEngine* engine = PCodeEngine::new_();
    installExecuteEngine(engine);
    auto runOnce = [&] {
        program->preRun();
        (void)program->executeMode(0);
    };
    runOnce();
    double best = 1e9;
    for (auto _ : state) {
        const double start = cpuSeconds();
        runOnce();
        best = std::min(best, cpuSeconds() - start);
    }
    installExecuteEngine(nullptr);
    processSession().program = nullptr;
    engine->free();
    program->free();
    state.counters["us_run"] = best * 1e6;
    state.counters["ns_object"] = best * 1e9 / n;
}
BENCHMARK(BM_RunEntryFixedCost)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
}  // namespace qel
