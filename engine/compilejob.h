#pragma once

// The phases of one compile as the pipeline (PCode::generate) drives them: it times
// each, owns the code buffer they write into, and frees the compiled code when one of
// them raises. The graph, sorting, guard and blob stages fill them in.

namespace qel {

class PCode;

class CompileJob {
public:
    virtual ~CompileJob() = default;
    // The graph of the objects, with a node per object and slot per pin.
    virtual void buildGraph() = 0;
    // Independent threads; fromStart keeps only the first object's group.
    virtual void splitGraph(bool fromStart) = 0;
    // Blobs in execution order.
    virtual void sortGraph() = 0;
    virtual void assignGuards(PCode& code) = 0;
    // Junctions expanded, guarded blobs made and coalesced.
    virtual void expandJunctions() = 0;
    // The context's activation code, then every blob's code.
    virtual void generate(PCode& code) = 0;
};

}  // namespace qel
