/*
 * Plugs the engine into the hooks of the model layer below it, so that the model can compile a
 * context, run its code and make tasks and threads without knowing the engine's types. Code
 * crosses that border as a plain Object: compile hands out what prepareRun and outputProduced
 * later cast back to PCode. installLayersToEngine fills the layers in turn, the engine last.
 */
#include "engine/engineinstall.h"

#include <cstdio>
#include <vector>

#include "engine/contextcompile.h"
#include "engine/enginesession.h"
#include "engine/parmlist.h"
#include "engine/pcode.h"
#include "engine/task.h"
#include "engine/thread.h"
#include "engine/valueinstr.h"
#include "expr/exprinstall.h"
#include "model/context.h"
#include "model/modelhooks.h"
#include "model/modelinstall.h"
#include "model/library.h"
#include "model/rootcontext.h"
#include "runtime/collection.h"
#include "textio/textioinstall.h"

namespace qel {

namespace {

// Keeps the collection's order, which matters because fromStart compiles only the group of the
// first object. The elements are cast unchecked, so each must be an NPortDevice.
Object* compile(Context* context, Collection* devices, bool fromStart) {
    std::vector<NPortDevice*> objects;
    objects.reserve(static_cast<std::size_t>(devices->size()));
    for (int i = 0; i < devices->size(); ++i) objects.push_back(static_cast<NPortDevice*>(devices->at(i)));
    return compileContext(context, objects, fromStart);
}

void traceHeading(const char* heading) {
    EngineSession& session = engineSession();
    for (Trace t : {Trace::Split, Trace::Blobs, Trace::Guard, Trace::PCode, Trace::Stats})
        if (std::FILE* f = session.traces.file(t)) {
            std::fputs(heading, f);
            std::fflush(f);
        }
    // The statistics start from zero with each heading, so a later printRunStats totals only the
    // compiles made since.
    session.initRunStats();
}

void prepareRun(Context* context, Object* code) {
    auto* pcode = static_cast<PCode*>(code);
    pcode->allocParms(context->numInputs(), context->numOutputs());
    pcode->allocLocalStorage();
}

// Missing output parameters and an absent slot both count as not produced, so the caller need not
// test for them first.
bool outputProduced(Object* code, std::int16_t n) {
    ParmList* outputs = static_cast<PCode*>(code)->actualOutputParms();
    const ParmSlot* slot = outputs ? outputs->at(n) : nullptr;
    return slot && !slot->hasNoValue();
}

// What a pin of the context last held, kept in its register between runs.
QDC* registerValue(NPortDevice* context, std::int32_t reg) {
    // Both casts are checked: a device that is no Context, or a Context without a PCode, answers
    // null.
    auto* owner = dynamic_cast<Context*>(context);
    auto* code = owner ? dynamic_cast<PCode*>(owner->pCode()) : nullptr;
    return code ? code->getQdcFromRegister(reg) : nullptr;
}

}  // namespace

void installEngine() {
    ModelHooks& hooks = modelHooks();
    hooks.contextCompiler.compile = compile;
    hooks.contextCompiler.traceHeading = traceHeading;
    hooks.contextCompiler.printRunStats = [] { engineSession().printRunStats(); };
    hooks.contextCompiler.prepareRun = prepareRun;
    hooks.contextCompiler.outputProduced = outputProduced;
    hooks.compiledRegisterValue = registerValue;
    hooks.interp.newTask = [](NPortDevice* host) -> InterpTask* { return Task::new_()->host(host); };
    hooks.interp.newCallThread = []() -> InterpThread* { return Thread::new_(); };
    hooks.interp.freeCallThread = [](InterpThread* thread) { static_cast<Thread*>(thread)->free(); };
    // The link's owner is taken to be a Thread, so the device must stand in a thread's execution
    // order when this is called.
    hooks.interp.leaveExecutionOrder = [](NPortDevice* device) {
        static_cast<Thread*>(device->orderLink().owner)->forget(device);
    };
    // With no current program there is nowhere to look, and the finder answers null.
    setLibraryFinder([](const char* name) -> Object* {
        RootContext* program = RootContext::current();
        return program ? program->getLibraryNamed(name) : nullptr;
    });
}

void installLayersToEngine() {
    installExpr();
    installTextio();
    installModel();
    installEngine();
}

}  // namespace qel
