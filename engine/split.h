#pragma once

// The second phase of a compile: cuts the nodes of objects whose parts run at different
// moments (control pins, an execute pin, timers, cycles, confirms, collectors) into
// nodes the sorter can take one by one, rejoins their error outputs through junctions,
// and gives every connected group of nodes one thread head that starts it.

#include <memory>
#include <vector>

#include "engine/graphnode.h"
#include "runtime/object.h"

namespace qel {

class BuildGraph;

using NodeList = std::vector<std::unique_ptr<GraphNode>>;

class Split : public Object {
    QEL_CLASS(Split, Object)
public:
    Split() = default;
    Split(const Split&) = delete;
    Split& operator=(const Split&) = delete;

    // Rewrites the graph's nodes; fromStart keeps only the group of the first object.
    // Raises 340, 341 or 342 on an object whose execute pin cannot compile, keeping the
    // nodes split so far. The heads stay owned by the graph.
    const std::vector<GraphNode*>& transformGraph(BuildGraph& graph, bool fromStart);
    const std::vector<GraphNode*>& threadHeads() const { return threadHeads_; }

private:
    GraphNode* add(std::unique_ptr<GraphNode> node);
    // True when the node was replaced by the nodes made from it.
    bool splitNode(GraphNode* node);
    bool splitExecute(GraphNode* node);
    void splitTimer(GraphNode* node);
    void splitOnCycle(GraphNode* node);
    void splitConfirm(GraphNode* node);
    void splitCollector(GraphNode* node);
    void splitControlPins(GraphNode* node);
    GraphNode* splitControlPin(GraphNode* node, int slot, bool confirm);
    GraphNode* junctionFor(GraphNode* node, int slot);
    void makeThreadHeads();
    void keepStartGroup();

    NodeList* nodes_ = nullptr;
    std::vector<GraphNode*> threadHeads_;
};

}  // namespace qel
