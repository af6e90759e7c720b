#include "engine/contextcompile.h"

#include <cstdio>
#include <utility>

#include "engine/assignguards.h"
#include "engine/blob.h"
#include "engine/blobkinds.h"
#include "engine/buildgraph.h"
#include "engine/enginesession.h"
#include "engine/pcode.h"
#include "engine/sortgraph.h"
#include "engine/split.h"
#include "model/context.h"
#include "model/modelsession.h"
#include "runtime/collection.h"

namespace qel {

ContextCompile::ContextCompile(NPortDevice* context, std::vector<NPortDevice*> objects)
    : context_(context), objects_(std::move(objects)) {}

// The blobs name cells of the compile's pool and nodes of its graph; they go first.
ContextCompile::~ContextCompile() { Blob::freeAllBlobs(); }

void ContextCompile::buildGraph() {
    graph_ = Owned<BuildGraph>(BuildGraph::new_());
    if (context_) graph_->context(context_);
    graph_->buildGraph(objects_);
}

void ContextCompile::splitGraph(bool fromStart) {
    Owned<Split> splitter(Split::new_());
    splitter->transformGraph(*graph_, fromStart);
}

void ContextCompile::sortGraph() {
    SortGraph::NodeList& nodes = graph_->deviceList();
    SortGraph::addJctPushersTo(nodes);
    root_ = SortGraph::sortDevices(nodes);
    SortGraph::failOnUnsortedDevices(nodes);
}

void ContextCompile::assignGuards(PCode& code) {
    code_ = &code;
    AssignGuards::assignPhase(root_, &code);
}

void ContextCompile::expandJunctions() {
    SortGraph::expandJunctions(root_);
    if (code_) AssignGuards::guardedBlobsPhase(root_, code_);
    SortGraph::finalTreeModifications(root_);
}

void ContextCompile::generate(PCode& code) {
    root_->genContextActivatePCodeInto(code, objects_);
    root_->genPCodeInto(code);
}

PCode* compileContext(NPortDevice* context, const std::vector<NPortDevice*>& objects, bool fromStart) {
    ContextCompile job(context, objects);
    return PCode::generate(job, static_cast<std::int32_t>(objects.size()), fromStart);
}

namespace {

// Contexts sit below the engine: they reach their compiler through these.
const bool contextCompilerInstalled = [] {
    ContextCompilerHooks& hooks = modelSession().contextCompiler;
    hooks.compile = [](Context* context, Collection* devices, bool fromStart) -> Object* {
        std::vector<NPortDevice*> objects;
        objects.reserve(static_cast<std::size_t>(devices->size()));
        for (int i = 0; i < devices->size(); ++i) objects.push_back(static_cast<NPortDevice*>(devices->at(i)));
        return compileContext(context, objects, fromStart);
    };
    hooks.traceHeading = [](const char* heading) {
        EngineSession& session = engineSession();
        for (Trace t : {Trace::Split, Trace::Blobs, Trace::Guard, Trace::PCode, Trace::Stats})
            if (std::FILE* f = session.traces.file(t)) {
                std::fputs(heading, f);
                std::fflush(f);
            }
        session.initRunStats();
    };
    hooks.printRunStats = [] { engineSession().printRunStats(); };
    return true;
}();

}  // namespace

}  // namespace qel
