#pragma once

// The third phase of a compile: orders the split graph the way values flow at run time.
// Here the graph side of it: junction inputs get a pusher node each, the graph falls
// into its independent threads, each with the node that starts it.

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/object.h"

namespace qel {

struct GraphNode;

// How far the sort got with a node; the names are those the blob trace writes.
enum class SweepState : std::uint8_t {
    Unvisited = 0,
    Firing_Dataouts = 1,
    Firing_Seqout = 2,
    Return_With_Ack = 3,
    Return_Without_Ack = 4,
    Deferred = 5,
    Undeferred = 6,
    Done = 7,
    Firing_Immediate_Dataouts = 20,
    Visiting_Next_Dataout = 21,
};

const char* sweepStateName(std::uint8_t state);

class SortGraph : public Object {
    QEL_CLASS(SortGraph, Object)
public:
    using NodeList = std::vector<std::unique_ptr<GraphNode>>;
    using Group = std::vector<GraphNode*>;

    // Puts a pusher node on every line into a junction's data inputs.
    static void addJctPushersTo(NodeList& nodes);
    // The connected groups in the order their first nodes stand, each in list order;
    // every node is made ready for a sweep on the way.
    static std::vector<Group> generateIndependentThreads(NodeList& nodes);
    // The group's first node with no input connected (its thread head), or nil.
    static GraphNode* findUnconstrainedDevices(const Group& group);
    // Points errorSource at the object of every node the sweep left unfinished.
    static void checkForUnsortedDevices(const NodeList& nodes);
};

}  // namespace qel
