#include "engine/engineinstall.h"

#include <cstdio>
#include <span>
#include <vector>

#include "engine/contextcompile.h"
#include "engine/enginesession.h"
#include "engine/pcode.h"
#include "model/context.h"
#include "model/modelhooks.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"

namespace qel {

namespace {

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
    session.initRunStats();
}

PCode* asCode(Object* code) {
    if (!code || !code->isKindOf(PCode::classRecord())) errNumberWithStr(999, "no code buffer to write into");
    return static_cast<PCode*>(code);
}

}  // namespace

void installEngine() {
    ModelHooks& hooks = modelHooks();
    hooks.contextCompiler.compile = compile;
    hooks.contextCompiler.traceHeading = traceHeading;
    hooks.contextCompiler.printRunStats = [] { engineSession().printRunStats(); };
    // Objects below the engine that write their own instructions reach the code buffer
    // through these.
    hooks.codeBuffer.nextQDCVar = [](Object* code) { return asCode(code)->nextQDCVar(); };
    hooks.codeBuffer.emit = [](Object* code, const std::int32_t* words, int count) {
        asCode(code)->emit(std::span<const PCodeWord>(words, static_cast<std::size_t>(count > 0 ? count : 0)));
    };
}

}  // namespace qel
