/*
 * Carries one compile through its phases, each leaving its result for the next. buildGraph makes
 * the graph that splitting and sorting work on, and sortGraph sets the root blob that guards,
 * junctions and code generation need. The phases therefore depend on being called in pipeline
 * order.
 */
#include "engine/contextcompile.h"

#include <utility>

#include "engine/assignguards.h"
#include "engine/blob.h"
#include "engine/blobkinds.h"
#include "engine/buildgraph.h"
#include "engine/pcode.h"
#include "engine/sortgraph.h"
#include "engine/split.h"
#include "model/context.h"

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
    // A reference, so the added junction pushers are in the graph's own list when it is sorted.
    SortGraph::NodeList& nodes = graph_->deviceList();
    SortGraph::addJctPushersTo(nodes);
    root_ = SortGraph::sortDevices(nodes);
    SortGraph::failOnUnsortedDevices(nodes);
}

void ContextCompile::assignGuards(PCode& code) {
    // Kept for expandJunctions, which gets no code argument and skips its guard phase without one.
    code_ = &code;
    AssignGuards::assignPhase(root_, &code);
}

void ContextCompile::expandJunctions() {
    SortGraph::expandJunctions(root_);
    if (code_) AssignGuards::guardedBlobsPhase(root_, code_);
    SortGraph::finalTreeModifications(root_);
}

void ContextCompile::generate(PCode& code) {
    root_->genContextActivatePCodeInto(code, graph_->contextEntrants());
    root_->genPCodeInto(code);
}

PCode* compileContext(NPortDevice* context, const std::vector<NPortDevice*>& objects, bool fromStart) {
    // The job is local, so its blobs are freed on return and also when a phase raises.
    ContextCompile job(context, objects);
    return PCode::generate(job, static_cast<std::int32_t>(objects.size()), fromStart);
}

}  // namespace qel
