#pragma once

// The first phase of a compile: turns the objects of a context into graph nodes with a
// slot per pin, joins the slots along the lines, and inserts nodes of its own where an
// output feeds several inputs (fan-out) or an input demands a type or shape.

#include <memory>
#include <vector>

#include "engine/graphnode.h"
#include "runtime/object.h"

namespace qel {

class Collection;
class NPortDevice;

class BuildGraph : public Object {
    QEL_CLASS(BuildGraph, Object)
public:
    BuildGraph() = default;
    // Owns its nodes: never copied.
    BuildGraph(const BuildGraph&) = delete;
    BuildGraph& operator=(const BuildGraph&) = delete;

    // Nodes in the order made; raises 300 or 347 on the object at fault, keeping the
    // nodes made so far.
    BuildGraph* buildGraph(const std::vector<NPortDevice*>& objects);
    std::vector<std::unique_ptr<GraphNode>>& deviceList() { return nodes_; }
    // The objects told of each entry to the context, in the objects' order: found while
    // each object is at hand, so the code's first lines need no second walk over them all.
    const std::vector<NPortDevice*>& contextEntrants() const { return entrants_; }
    GraphNode* add(std::unique_ptr<GraphNode> node);
    NPortDevice* context() const { return context_; }
    BuildGraph* context(NPortDevice* c) {
        context_ = c;
        return this;
    }

private:
    // Per node made from an object: its lines not yet joined, and whether it is a user
    // function's input. The joining pass visits only the nodes that have either.
    struct Pending {
        std::int32_t lines;
        bool functionInput;
    };

    std::unique_ptr<GraphNode> nodeFor(NPortDevice* object);
    static std::int32_t linesOutOf(const GraphNode* node);
    void joinFromEarlierSources(GraphNode* to, std::size_t first, std::vector<Pending>& pending);
    void joinOutput(GraphNode* node, int j);
    // A user function's input that demands a type gets a type node behind it.
    void constrainFunctionInput(GraphNode* node);
    GraphNode* typeNode(GraphNode* source, TypeRequirement requirement);

    NPortDevice* context_ = nullptr;
    std::vector<std::unique_ptr<GraphNode>> nodes_;
    std::vector<NPortDevice*> entrants_;
};

}  // namespace qel
