// The main program's part in running: what a context does around a run, carried on to
// the user functions of its libraries.

#include "model/editorlinks.h"
#include "model/locuflib.h"
#include "model/modelsession.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "values/compatmode.h"

namespace qel {

namespace {

// Tells the main window that compiling started and, on the way out, raise or not,
// that it ended.
class CompilingShown {
public:
    // The hook is fetched once, so the closing call goes to the same one even if the mode changes
    // meanwhile; with the compiler off or no hook set, both calls are skipped.
    CompilingShown() : shown_(isCompilerEnabled() ? editorLinks().programCompiling : nullptr) {
        if (shown_) shown_(true);
    }
    ~CompilingShown() {
        if (shown_) shown_(false);
    }
    CompilingShown(const CompilingShown&) = delete;
    CompilingShown& operator=(const CompilingShown&) = delete;

private:
    void (*shown_)(bool);
};

}  // namespace

// Visits the functions in list order and does nothing without a local library. The size is read
// afresh at each step, so a callback that removed the current function would make the walk skip
// the one after it.
void RootContext::eachLocalFunction(const std::function<void(NPortDevice*)>& each) const {
    if (!localFunctions_) return;
    for (int i = 0; i < localFunctions_->size(); ++i) each(localFunctions_->at(i));
}

void RootContext::compile() {
    // Declared first so that the end is told only after the user functions have compiled too.
    CompilingShown shown;
    Context::compile();
    userFunctionsCompile();
}

bool RootContext::isCompiled() const {
    if (!Context::isCompiled()) return false;
    // With the compiler on, the context's own answer stands for the functions as well; otherwise
    // the local library and each imported one must be compiled too.
    if (isCompilerEnabled()) return true;
    for (Library* library : librariesOfType(Library::importedUserFunctions))
        if (!static_cast<LocUFLib*>(library)->isCompiled()) return false;
    return !localFunctions_ || localFunctions_->isCompiled();
}

void RootContext::userFunctionsCompile() {
    if (localFunctions_) localFunctions_->compile();
    eachImportedLibrary([](Library* library) { library->compile(); });
}

void RootContext::userFunctionsInitPrerun() {
    if (localFunctions_) localFunctions_->initPreRun();
    eachImportedLibrary([](Library* library) { library->initPreRun(); });
}

void RootContext::userFunctionsPrerun() {
    if (localFunctions_) localFunctions_->preRun();
    eachImportedLibrary([](Library* library) { library->preRun(); });
}

NPortDevice* RootContext::preRun() {
    // The program prepares itself before its libraries; postRun keeps the same order, while abort
    // takes the functions first.
    Context::preRun();
    userFunctionsPrerun();
    return this;
}

NPortDevice* RootContext::postRun(bool endedInError) {
    Context::postRun(endedInError);
    if (localFunctions_) localFunctions_->postRun(endedInError);
    eachImportedLibrary([&](Library* library) { library->postRun(endedInError); });
    return this;
}

NPortDevice* RootContext::abort() {
    eachLocalFunction([](NPortDevice* f) { f->abort(); });
    return Context::abort();
}

void RootContext::suspendInitiators() {
    Context::suspendInitiators();
    if (localFunctions_) localFunctions_->suspendInitiators();
}

NPortDevice* RootContext::switchExecuteEngine() {
    Context::switchExecuteEngine();
    if (localFunctions_) localFunctions_->switchExecuteEngine();
    eachImportedLibrary([](Library* library) { library->switchExecuteEngine(); });
    return this;
}

void RootContext::uncompileAll() {
    // While the session is exiting nothing is uncompiled, neither the program nor its libraries.
    if (modelSession().exiting) return;
    Context::uncompileAll();
    if (localFunctions_) localFunctions_->uncompile();
    eachImportedLibrary([](Library* library) {
        // Only a LocUFLib is uncompiled here; another kind of imported library is passed over.
        if (auto* functions = dynamic_cast<LocUFLib*>(library)) functions->uncompile();
    });
}

void RootContext::inferAllContexts() {
    inferTypes();
    if (localFunctions_) localFunctions_->inferTypes();
    eachImportedLibrary([](Library* library) { library->inferTypes(); });
}

void RootContext::inferFromTheLeaves() {
    // One walk infers every context that needs it, inside first: looking for the innermost
    // one left afresh after each made the work grow with the square of the nesting depth.
    // Another walk takes up what an inference left to do elsewhere.
    for (bool inferred = true; inferred;) {
        // The loop ends with a walk that infers nothing. With two contexts left, the first walk
        // infers both and the second finds none; had the second inference undone the first, the
        // next walk would take that one up again.
        inferred = false;
        auto inferIfNeeded = [&](Context* c) {
            if (c->isTypeInferred()) return false;
            c->inferTypes();
            // Else it would be asked for ever: that is a fault here.
            if (!c->isTypeInferred()) errNamed(NamedError::contextStaysUninferred);
            inferred = true;
            return false;
        };
        // The main program's own tree is walked before its functions; both share the flag, so one
        // inference in either brings another round.
        anyContextInsideFirst(inferIfNeeded);
        eachLocalFunction([&](NPortDevice* f) {
            if (auto* function = dynamic_cast<Context*>(f)) function->anyContextInsideFirst(inferIfNeeded);
        });
    }
}

void RootContext::createCallGraph() {
    findAndBindToSymFunc();
    eachLocalFunction([](NPortDevice* f) { f->findAndBindToSymFunc(); });
}

NPortDevice* RootContext::clearHilight() {
    eachLocalFunction([](NPortDevice* f) { f->clearHilight(); });
    return Context::clearHilight();
}

NPortDevice* RootContext::clearCurrentHilight() {
    // The callers up the chain from the pending device are marked as executed before highlights
    // are cleared; the pending device itself is not marked here. The engine is tested for first
    // because executeEngine reports an error when none is installed.
    if (hasExecuteEngine())
        if (NPortDevice* pending = executeEngine()->pendingDevice())
            for (NPortDevice* d = pending->callingDevice(); d; d = d->callingDevice()) d->setHasExecutedFlag(true);
    eachLocalFunction([](NPortDevice* f) { f->clearCurrentHilight(); });
    return Context::clearCurrentHilight();
}

NPortDevice* RootContext::updateAllExecutedHighlight() {
    Context::updateAllExecutedHighlight();
    eachLocalFunction([](NPortDevice* f) { f->updateAllExecutedHighlight(); });
    return this;
}

NPortDevice* RootContext::clearBreakpoints() {
    eachLocalFunction([](NPortDevice* f) { f->clearBreakpoints(); });
    return Context::clearBreakpoints();
}

bool RootContext::reparseAllExpressionsIntoCautionInfo() {
    bool any = Context::reparseAllExpressionsIntoCautionInfo();
    // The call stands left of the ||, so each function is reparsed even when an earlier one
    // already answered true.
    eachLocalFunction([&](NPortDevice* f) { any = f->reparseAllExpressionsIntoCautionInfo() || any; });
    return any;
}

void RootContext::clearProfilerStats() {
    Context::clearProfilerStats();
    if (localFunctions_) localFunctions_->clearProfilerStats();
}

}  // namespace qel
