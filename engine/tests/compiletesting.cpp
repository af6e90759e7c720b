/*
 * Compiles a list of objects through every phase and returns the text of the generated code.
 * PCode::generate drives the job through its overrides. The phases share one graph until the sort
 * turns it into a tree of blobs, and guards, junction expansion and generation then work on that
 * tree through its root.
 */
#include "engine/tests/compiletesting.h"

#include "engine/assignguards.h"
#include "engine/blob.h"
#include "engine/blobkinds.h"
#include "engine/buildgraph.h"
#include "engine/codelister.h"
#include "engine/compilejob.h"
#include "engine/enginesession.h"
#include "engine/pcode.h"
#include "engine/sortgraph.h"
#include "engine/split.h"
#include "runtime/owned.h"

namespace qel {

namespace {

class TestJob : public CompileJob {
public:
    explicit TestJob(const std::vector<NPortDevice*>& objects) : objects_(objects) {}
    void buildGraph() override { graph_->buildGraph(objects_); }
    void splitGraph(bool fromStart) override { split_->transformGraph(*graph_, fromStart); }
    void sortGraph() override {
        SortGraph::addJctPushersTo(graph_->deviceList());
        root_ = SortGraph::sortDevices(graph_->deviceList());
        SortGraph::checkForUnsortedDevices(graph_->deviceList());
    }
    void assignGuards(PCode& code) override { guards_->assignGuardsForContext(root_, &code); }
    void expandJunctions() override {
        // The expansion answers the root to go on with, so it is stored before guarded blobs are
        // made under it.
        root_ = SortGraph::expandJunctions(root_);
        guards_->createGuardedBlobs(root_);
        guards_->coalesceGuards(root_);
        SortGraph::finalTreeModifications(root_);
    }
    void generate(PCode& code) override {
        root_->genContextActivatePCodeInto(code, objects_);
        root_->genPCodeInto(code);
    }

private:
    std::vector<NPortDevice*> objects_;
    Owned<BuildGraph> graph_{BuildGraph::new_()};
    Owned<Split> split_{Split::new_()};
    Owned<AssignGuards> guards_{AssignGuards::new_()};
    // Null until sortGraph sets it, so the guard, junction and generation phases can't run before
    // the sort.
    ContextBlob* root_ = nullptr;
};

}  // namespace

std::string compiledListing(const std::vector<NPortDevice*>& objects, bool debugging) {
    engineSession().debuggingEnabledForCompiler = debugging;
    TestJob job(objects);
    Owned<PCode> code(PCode::generate(job, static_cast<std::int32_t>(objects.size()), false));
    // The listing needs only the code's words and references, so the blobs can go first; the job's
    // root must not be used after this.
    Blob::freeAllBlobs();
    return listCode(code->words(), code->refs());
}

}  // namespace qel
