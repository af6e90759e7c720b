#pragma once

// The third phase of a compile: orders the split graph the way values flow at run time.
// Junction inputs get a pusher node each, the graph falls into its independent threads,
// and a sweep from each thread's head makes the blobs of its nodes in execution order,
// deferring what must wait (loops, asynchronous objects, junction inputs, joins) and
// sweeping the body of a loop or asynchronous object into a blob of its own.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "runtime/object.h"

namespace qel {

class Blob;
class ContextBlob;
class NPortDevice;
struct ConsCell;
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
    // Points errorSource at the object of every node the sweep left unfinished; answers
    // the last of them, nil when the sweep finished every node.
    static NPortDevice* checkForUnsortedDevices(const NodeList& nodes);
    // Fails the compile (938) on the last object the sweep left unfinished, whose code
    // would otherwise be missing.
    static void failOnUnsortedDevices(const NodeList& nodes);

    // The root blob: one thread blob per group, each holding its sweep's blobs.
    static ContextBlob* sortDevices(NodeList& nodes);
    // A new blob for the node, linked to the blobs that delivered into its inputs.
    static Blob* blobify(GraphNode* node, GraphNode* loopingSweeper, GraphNode* asyncSweeper);
    // Replaces every junction blob by a start blob per input reached.
    static ContextBlob* expandJunctions(Blob* root);
    // The start blobs that replace one junction blob, one per input that reached it, in
    // pin order. The first start blob of the expansion that makes the junction's
    // subroutine holds it; every start blob calls it. Any other blob fails the compile.
    static ConsCell* expandJunctionBlob(Blob* blob);
    // Tells every blob of the tree its parent.
    static Blob* finalTreeModifications(Blob* root);

    SortGraph* sortSweepStartingAt(GraphNode* start, GraphNode* asyncSweeper, GraphNode* loopingSweeper);
    // The sweep's blobs in order, its loops and asynchronous parts inlined or forked.
    ConsCell* body();

private:
    void step(GraphNode* asyncSweeper, GraphNode* loopingSweeper);
    bool takeFromQueues();
    void fireImmediateDataouts(GraphNode* caller);
    void visitNextDataout(GraphNode* asyncSweeper);
    void fireSeqout();
    void returnWithAck(GraphNode* caller);
    void undeferLooper(GraphNode* node, GraphNode* asyncSweeper, GraphNode* loopingSweeper);
    void undeferPusher(GraphNode* pusher, GraphNode* asyncSweeper, GraphNode* loopingSweeper);

    GraphNode* current_ = nullptr;
    std::deque<GraphNode*> normalDeferred_;
    std::deque<GraphNode*> seqOutDeferred_;
    std::deque<GraphNode*> junctionDeferred_;
    std::deque<GraphNode*> iteratorDeferred_;
    std::vector<GraphNode*> undeferredIterators_;
    std::deque<GraphNode*> asyncDeferred_;
    std::deque<GraphNode*> joinDeferred_;
    ConsCell* body_ = nullptr;
    ConsCell* threadBlobs_ = nullptr;
};

}  // namespace qel
