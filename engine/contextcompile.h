#pragma once

// The compile of one context: its objects go through graph building, splitting and
// sorting into blobs, guard assignment, junction expansion and code generation, driven
// by the pipeline (PCode::generate). Blobs live as long as the compile.

#include <vector>

#include "engine/compilejob.h"
#include "runtime/owned.h"

namespace qel {

class BuildGraph;
class ContextBlob;
class NPortDevice;
class PCode;

class ContextCompile : public CompileJob {
public:
    ContextCompile(NPortDevice* context, std::vector<NPortDevice*> objects);
    ~ContextCompile() override;
    ContextCompile(const ContextCompile&) = delete;
    ContextCompile& operator=(const ContextCompile&) = delete;

    void buildGraph() override;
    void splitGraph(bool fromStart) override;
    void sortGraph() override;
    void assignGuards(PCode& code) override;
    void expandJunctions() override;
    void generate(PCode& code) override;

    ContextBlob* root() const { return root_; }

private:
    NPortDevice* context_;
    std::vector<NPortDevice*> objects_;
    Owned<BuildGraph> graph_;
    ContextBlob* root_ = nullptr;
    PCode* code_ = nullptr;
};

// The code of the context's objects; fromStart compiles only the first object's group.
PCode* compileContext(NPortDevice* context, const std::vector<NPortDevice*>& objects, bool fromStart);

}  // namespace qel
