// Compiling a context: in the compiled modes the session's compiler makes the code of
// its objects and pin objects; in the 3.x mode the objects are split into threads,
// each with its start objects and one task. Uncompiling infers the context again and
// tells its callers only when its output types changed.

#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "model/context.h"
#include "model/devicein.h"
#include "model/inbuffer.h"
#include "model/inputterm.h"
#include "model/interptask.h"
#include "model/modelhooks.h"
#include "model/modelsession.h"
#include "model/outbuffer.h"
#include "model/outputterm.h"
#include "model/runcontrol.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/list.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "values/compatmode.h"

namespace qel {

namespace {

// The runs numbered in the trace files, for the whole process.
long traceRunCount = 0;

// The pointer is taken by reference so that the member itself becomes null: a second call finds
// nothing to free, and a later test of the member sees that the list is gone. The contents go
// before the collection, because freeing the collection alone is a separate step.
void freeList(Collection*& list) {
    if (!list) return;
    list->freeContents();
    list->free();
    list = nullptr;
}

}  // namespace

// While this is set, compile() makes no code for the context and does not go down into its
// objects; it only marks it compiled.
Context* Context::soloRun(bool flag) {
    soloRun_ = flag;
    return this;
}

// The entry flag is cleared with the code even when there is no code to free, and the pointer is
// set to null so that another call does nothing more.
void Context::freePCode() {
    insideAtEntry_ = false;
    if (pCode_) pCode_->free();
    pCode_ = nullptr;
}

void Context::freeThreadStarts() { freeList(threadStarts_); }

// The context's own flag is not enough: one object inside that is not compiled makes the whole
// context count as uncompiled, so compile() makes its code again.
bool Context::isCompiled() const {
    if (!compiled_) return false;
    for (int i = numDevices() - 1; i >= 0; --i)
        if (!deviceAt(i)->isCompiled()) return false;
    return true;
}

void Context::uncompile() {
    // Objects freed while the context is cleared or freed ask for nothing.
    if (inferredState_ == inferenceSuspended) return;
    // The order of the tests matters. The flags are cleared even while a program is loading, but
    // inference and the check for a running context come after that test. In the 3.x mode the
    // start objects are dropped and the callers are not told.
    const ModelSession& session = modelSession();
    if (session.exiting) return;
    compiled_ = false;
    insideAtEntry_ = false;
    inferredState_ = 1;
    if (!isCompilerEnabled()) {
        freeThreadStarts();
        return;
    }
    // A program read while another runs (a library imported by the run) is no part of
    // the running one.
    if (session.loadingProgram) return;
    if (isRunning() || isPaused())
        raiseNamed(this, NamedError::uncompileWhileRunning);
    // The parent's uncompile() infers in its turn, so the change climbs one level at a time and
    // stops at the first context whose output types stay the same.
    if (inferContext()) uncompileCallers();
}

void Context::uncompileCallers() {
    const ModelSession& session = modelSession();
    if (session.exiting || session.loadingProgram) return;
    if (NPortDevice* parent = context()) parent->uncompile();
}

// Goes downwards, where uncompile() goes up: only user objects are entered, and each of them
// uncompiles itself before its own objects.
void Context::uncompileAll() {
    if (modelSession().exiting) return;
    uncompile();
    for (int i = 0; i < numDevices(); ++i)
        if (deviceAt(i)->isUserObject()) deviceAt(i)->uncompileAll();
}

// What either engine made is dropped, the thread starts of the 3.x mode and the code of the
// compiled modes, together with the inferred types, so that nothing made for one engine is met by
// the other. The objects inside follow.
NPortDevice* Context::switchExecuteEngine() {
    compiled_ = false;
    freeThreadStarts();
    freePCode();
    clearInferredTypes();
    for (int i = 0; i < numDevices(); ++i) deviceAt(i)->switchExecuteEngine();
    if (!isCompilerEnabled()) changed(Change::lineColors);
    return this;
}

// Pins are numbered from 1 with the last one included, hence the <= in both loops. Objects in the
// collection keep their registers.
Context* Context::zeroTerminalsNotIn(Collection* devices) {
    for (int i = 0; i < numDevices(); ++i) {
        NPortDevice* d = deviceAt(i);
        if (devices->contains(d)) continue;
        for (std::int16_t n = 1; n <= d->numInputs(); ++n) d->inputAt(n)->qdcReg(0);
        for (std::int16_t n = 1; n <= d->numOutputs(); ++n) d->outputAt(n)->qdcReg(0);
    }
    return this;
}

Context* Context::initDebugFilesForContext(bool newRun) {
    if (errorState.debugLevel <= 0) return this;
    std::string heading;
    if (newRun) {
        char run[96];
        // The count is raised after it is read, so the first run is #0. The number is padded on
        // the right to three places, which keeps the heading's width the same up to run 999.
        std::snprintf(run, sizeof run, "++++++++++++++++++++++++++++++ Run: #%-3ld ++++++++++++++++++++++++++++++\n",
                      traceRunCount++);
        heading = run;
    }
    const char* what = isRootContext() ? "Root" : isUserFunction() ? "UF" : "UO";
    heading += std::string("  ***************** ") + what + ": \"" + (name() ? name() : "") +
               "\" *****************\n";
    if (auto write = modelHooks().contextCompiler.traceHeading) write(heading.c_str());
    return this;
}

// Every object, then the pin objects; an exception output's buffer has no code.
Collection* Context::compileList() const {
    // The caller owns the returned list, but not the objects in it. Both buffer loops start at 1
    // because pins count from 1 and slot 0 belongs to none.
    Owned<Collection> list(Collection::new_());
    for (int i = 0; i < numDevices(); ++i) list->add(deviceAt(i));
    for (std::size_t k = 1; k < inputBuffers_.size(); ++k) list->add(inputBuffers_[k]);
    for (std::size_t k = 1; k < outputBuffers_.size(); ++k)
        if (!outputBuffers_[k]->isExceptionPin()) list->add(outputBuffers_[k]);
    return list.release();
}

void Context::compile() {
    if (!isCompilerEnabled()) {
        compileThreads();
        return;
    }
    if (!isCompiled() && !soloRun_) {
        initDebugFilesForContext(false);
        freePCode();
        // The list must outlive the guarded call, and the failure branch frees it before raising
        // the same code again, once the function's name has been added to the error.
        Owned<Collection> list(compileList());
        escGuard(
            [&] {
                // Level -1 asks for this line alone: initDebugFilesForContext() writes nothing for
                // levels of 0 or below.
                if (errorState.debugLevel == -1) {
                    OwnedBlock<char> where(objectLocation());
                    std::fprintf(stderr, "Compiling context: '%s'\n", where.get() ? where.get() : "");
                }
                checkForUninitializedFeedback(list.get());
                auto compiler = modelHooks().contextCompiler.compile;
                if (!compiler) raiseNamed(this, NamedError::noContextCompiler);
                pCode_ = compiler(this, list.get(), false);
            },
            [&](int code) {
                addErrorInfo((std::string("Compile failed on User Function: '") + (name() ? name() : "") + "'").c_str());
                list.reset();
                escRaise(code);
            });
    }
    // The objects inside are compiled after the context's own code, and even when that code was
    // still good. The loop is skipped when no object here is a context.
    if (!soloRun_ && holdsContexts_)
        for (int i = 0; i < numDevices(); ++i) deviceAt(i)->compile();
    compiled_ = true;
}

// Compiles just the given objects, as one numbered run. Both checks come before the old code is
// freed, so an error raised by them leaves that code in place.
void Context::compile(Collection* devices) {
    const ContextCompilerHooks& hooks = modelHooks().contextCompiler;
    initDebugFilesForContext(true);
    checkForConnectedInputBuffers(devices);
    checkForUninitializedFeedback(devices);
    freePCode();
    zeroTerminalsNotIn(devices);
    if (!hooks.compile) raiseNamed(this, NamedError::noContextCompiler);
    pCode_ = hooks.compile(this, devices, true);
    if (hooks.printRunStats) hooks.printRunStats();
    for (int i = 0; i < devices->size(); ++i) deviceIn(devices, i)->compile();
}

void Context::compileThreads() {
    resolveThreads();
    resolveFeedback();
    // The collection is kept from one compile to the next and only emptied, so its old start lists
    // must be freed before it is cleared.
    if (!threadStarts_) threadStarts_ = Collection::new_();
    threadStarts_->freeContents();
    threadStarts_->clear();
    for (int t = 0; threads_ && t < threads_->size(); ++t) {
        const auto* thread = static_cast<const List*>(threads_->at(t));
        Owned<Collection> starts(Collection::new_());
        // Two passes give the order: start objects come first, then the other unconstrained ones.
        // addIfAbsent keeps an object that is both from being listed twice.
        for (int i = 0; i < thread->size(); ++i)
            if (static_cast<NPortDevice*>(thread->at(i))->isStartDevice()) starts->add(thread->at(i));
        for (int i = 0; i < thread->size(); ++i)
            if (!static_cast<NPortDevice*>(thread->at(i))->isConstrained()) starts->addIfAbsent(thread->at(i));
        threadStarts_->add(starts.release());
    }
    if (!tasks_) tasks_ = Collection::new_();
    tasks_->freeContents();
    tasks_->clear();
    const auto newTask = modelHooks().interp.newTask;
    // A missing hook matters only when there is a thread to make a task for; an empty context
    // compiles without it.
    if (!newTask && threads_ && threads_->size() > 0) raiseNamed(this, NamedError::noContextCompiler);
    for (int t = 0; threads_ && t < threads_->size(); ++t) tasks_->add(newTask(this));
    for (int i = 0; holdsContexts_ && i < numDevices(); ++i) deviceAt(i)->compile();
    compiled_ = true;
}

// Each root grows a thread by following successors. With roots A and B both leading to C, A gives
// thread 0 = {A, C}; B then meets C, whose first holder is 0, so B's thread is dissolved and
// thread 0 becomes {A, C, B}.
Context* Context::resolveThreads() {
    // Input pins come before the objects, so the threads they start get the lower numbers and take
    // over later ones.
    Owned<Collection> roots(Collection::new_());
    for (std::int16_t n = 1; n <= numInputs(); ++n)
        if (inputAt(n)->isDataPin() && inputBufferAt(n)) roots->add(inputBufferAt(n));
    for (int i = 0; i < numDevices(); ++i)
        if (!deviceAt(i)->isConstrained()) roots->add(deviceAt(i));
    // The threads stay null until a root finishes one, which is why the loops over them test the
    // pointer first.
    threads(nullptr);

    Owned<Collection> successors(Collection::new_());
    // Kept beside the threads so that no thread is searched by hand: which threads hold
    // an object, and the first finished thread holding it.
    struct PairHash {
        std::size_t operator()(const std::pair<const List*, const Object*>& p) const {
            return std::hash<const void*>()(p.first) * 31 ^ std::hash<const void*>()(p.second);
        }
    };
    std::unordered_set<std::pair<const List*, const Object*>, PairHash> holds;
    std::unordered_map<const Object*, int> firstHolder;
    // An object can be in several threads, and the lowest number wins. Say thread 0 holds A and
    // thread 1 holds X: a new root leading to A and then X merges into 0, X is added to 0 as well,
    // and its first holder drops from 1 to 0.
    auto heldBy = [&](int t, Object* d) {
        auto [at, added] = firstHolder.try_emplace(d, t);
        if (!added && t < at->second) at->second = t;
    };
    // The emplace is both the test and the record, so an object enters a thread once; this also
    // ends the walk on a loop of lines.
    auto addIfAbsent = [&](List* thread, int t, Object* d) {
        if (d && holds.emplace(thread, d).second) {
            thread->add(d);
            heldBy(t, d);
        }
    };
    for (int r = 0; r < roots->size(); ++r) {
        Owned<List> thread(List::new_());
        thread->add(roots->at(r));
        holds.emplace(thread.get(), roots->at(r));
        // The walk starts at the root and reads the list while it grows: objects added below are
        // reached by later calls of next().
        thread->reset();
        List* merged = nullptr;
        int mergedAt = -1;
        while (!merged) {
            auto* d = static_cast<NPortDevice*>(thread->next());
            if (!d) break;
            successors->clear();
            d->addSuccessorsTo(successors.get());
            for (int k = 0; k < successors->size() && !merged; ++k) {
                Object* s = successors->at(k);
                if (holds.count({thread.get(), s})) continue;
                const auto first = firstHolder.find(s);
                if (first == firstHolder.end()) {
                    thread->add(s);
                    holds.emplace(thread.get(), s);
                    continue;
                }
                // Two roots meet: the earlier thread takes this one over.
                mergedAt = first->second;
                merged = static_cast<List*>(threads_->at(mergedAt));
                merged->concat(thread.get());
                for (int i = 0; i < thread->size(); ++i) {
                    holds.emplace(merged, thread->at(i));
                    heldBy(mergedAt, thread->at(i));
                }
                for (int rest = k + 1; rest < successors->size(); ++rest)
                    addIfAbsent(merged, mergedAt, successors->at(rest));
            }
        }
        if (!merged) {
            if (!threads_) threads_ = Collection::new_();
            const int t = threads_->size();
            for (int i = 0; i < thread->size(); ++i) heldBy(t, thread->at(i));
            threads_->add(thread.release());
            continue;
        }
        // The merged list is freed at the end of this turn, and a later list may get the same
        // address. Pairs left behind would make that new thread seem to hold these objects
        // already.
        for (int i = 0; i < thread->size(); ++i) holds.erase({thread.get(), thread->at(i)});
        // The earlier thread's walk goes on over what it took over.
        while (auto* d = static_cast<NPortDevice*>(merged->next())) {
            successors->clear();
            d->addSuccessorsTo(successors.get());
            for (int k = 0; k < successors->size(); ++k) addIfAbsent(merged, mergedAt, successors->at(k));
        }
    }

    long held = 0;
    for (int t = 0; threads_ && t < threads_->size(); ++t) held += static_cast<List*>(threads_->at(t))->size();
    long required = numDevices();
    for (const InBuffer* buffer : inputBuffers_)
        if (buffer && buffer->isDataPin()) ++required;
    for (const OutBuffer* buffer : outputBuffers_)
        if (buffer && buffer->isDataPin()) ++required;
    // Objects no root reaches lie on loops nothing starts; only an output with no
    // line in is excused.
    if (required - held > numUnboundOutputs()) {
        errorState.errorSource = this;
        errorNumber(906);
    }
    return this;
}

}  // namespace qel
