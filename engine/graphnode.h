#pragma once

// The compiler's graph: one node per object that takes part in execution, one slot per
// pin, and every line as a pair of slots naming each other. Graph building makes the
// nodes; splitting, sorting, guard assignment and blob generation read and rewrite them.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "runtime/selector.h"

namespace qel {

class Blob;
class NPortDevice;
class Terminal;
struct ConsCell;

// The names are those the trace dumps print (nodeKindName).
enum class NodeKind : std::int32_t {
    zeroIsAnError = 0,
    normalDevice = 1,
    controlPinDevice = 2,
    xeqPinDevice = 3,
    confirmDevice = 4,
    confirmXeqDevice = 5,
    interactiveConfirm = 6,
    xeqDataDevice = 7,
    contextTermDevice = 8,
    contextInputTerm = 9,
    contextOutputTerm = 10,
    fanOutDevice = 11,
    timerDevice = 12,
    timerStartDevice = 13,
    timerStopDevice = 14,
    onCycleDevice = 15,
    junctionDevice = 16,
    syntheticUntilBreak = 17,
    syntheticDelay = 18,
    startDevice = 19,
    conditionalDevice = 20,
    contextDevice = 21,
    nextDevice = 22,
    breakDevice = 23,
    exitContextDevice = 24,
    exitThreadDevice = 25,
    exitProcessDevice = 26,
    typeConstraintFanOut = 27,
    xeqConfirmDevice = 28,
    threadHead = 29,
    jctPusherDevice = 30,
    genericSyntheticDevice = 31,
};

const char* nodeKindName(NodeKind kind);

enum class SlotKind : std::int8_t { data = 1, seqIn = 2, seqOut = 3, control = 4, xeq = 5, error = 6 };

namespace nodeflag {
inline constexpr std::uint16_t isConstrained = 1 << 0;
inline constexpr std::uint16_t isIterator = 1 << 1;
inline constexpr std::uint16_t isAsync = 1 << 2;
inline constexpr std::uint16_t isSynthetic = 1 << 3;
inline constexpr std::uint16_t isSorted = 1 << 4;
inline constexpr std::uint16_t ignore = 1 << 5;
inline constexpr std::uint16_t isConditional = 1 << 6;
inline constexpr std::uint16_t hasErrorPin = 1 << 7;
inline constexpr std::uint16_t isContext = 1 << 8;
inline constexpr std::uint16_t carriedToSplits = 1 << 9;
inline constexpr std::uint16_t collector = 1 << 10;
inline constexpr std::uint16_t userFunctionInput = 1 << 11;
}  // namespace nodeflag

namespace slotflag {
inline constexpr std::int16_t isPinged = 1 << 0;
inline constexpr std::int16_t connectionReplaced = 1 << 1;
inline constexpr std::int16_t returnPassed = 1 << 2;
inline constexpr std::int16_t readBySort = 1 << 3;
}  // namespace slotflag

struct GraphNode;

// Pointers first and the small fields packed behind them: 48 bytes, so a node's slots
// take fewer lines in a large compile.
struct NodeSlot {
    GraphNode* peer = nullptr;    // the node at the line's other end; nil when unconnected
    Terminal* pin = nullptr;      // nil for both sequence slots and in inserted nodes
    Blob* sourceBlob = nullptr;   // input: the blob that delivered into it
    Blob* pingBlob = nullptr;     // printed by the blob dump only
    std::int32_t qdcRegister = 0;
    std::int16_t peerSlot = 0;
    std::int16_t pinNumber = 0;   // the slot's own index
    std::int16_t slotFlags = 0;
    SlotKind kind = SlotKind::data;
};

// A node's slots, kept right behind the node in the same allocation.
class NodeSlots {
public:
    NodeSlot& operator[](std::size_t i) { return data_[i]; }
    const NodeSlot& operator[](std::size_t i) const { return data_[i]; }
    std::size_t size() const { return count_; }
    NodeSlot* begin() { return data_; }
    NodeSlot* end() { return data_ + count_; }
    const NodeSlot* begin() const { return data_; }
    const NodeSlot* end() const { return data_ + count_; }
    std::reverse_iterator<NodeSlot*> rbegin() { return std::reverse_iterator<NodeSlot*>(end()); }
    std::reverse_iterator<NodeSlot*> rend() { return std::reverse_iterator<NodeSlot*>(begin()); }

private:
    friend struct GraphNode;
    NodeSlots(NodeSlot* data, std::size_t count) : data_(data), count_(count) {}
    NodeSlot* data_;
    std::size_t count_;
};

// Type 0 with shape 5 demands nothing.
struct TypeRequirement {
    std::int16_t type = 0;
    std::int16_t shape = 5;
    bool demands() const { return type != 0 || shape != 5; }
};

struct GraphNode {
    // One allocation for the node and its slots: a large compile makes and frees half as
    // many blocks, and a pass reads a node's slots next to the node.
    static std::unique_ptr<GraphNode> make(NodeKind kind, std::int16_t inputs, std::int16_t outputs);
    GraphNode(const GraphNode&) = delete;
    GraphNode& operator=(const GraphNode&) = delete;
    ~GraphNode() = default;
    // Frees the whole block: a sized delete would name the node's size alone.
    static void operator delete(void* block) { ::operator delete(block); }

    // What every pass over the nodes reads comes first, in one line where the block allows.
    // inputCnt input slots, then outputCnt output slots.
    NodeSlots slots;
    NPortDevice* device = nullptr;
    std::int32_t setid = -1;
    std::int32_t number = 0;
    std::int16_t inputCnt;
    std::int16_t outputCnt;
    std::uint16_t flags = 0;
    std::uint8_t sweepState = 0;
    std::int16_t returnSlot = -1;
    NodeKind devType;
    std::int32_t devTypeIndex = -1;
    ConsCell* blobs = nullptr;
    Blob* subroutineBlob = nullptr;
    SelectorId message = 0;
    std::int32_t iThreadId = 0;
    std::vector<GraphNode*> asyncReturns;
    GraphNode* asyncSweeper = nullptr;
    GraphNode* loopingSweeper = nullptr;
    ConsCell* pinGuards = nullptr;
    // For a type node: output n demands entry n - 1.
    std::vector<TypeRequirement> requirements;

    bool has(std::uint16_t flag) const { return flags & flag; }
    NodeSlot& inputSlot(int i) { return slots[static_cast<std::size_t>(i)]; }
    NodeSlot& outputSlot(int j) { return slots[static_cast<std::size_t>(inputCnt + j)]; }

private:
    GraphNode(NodeKind kind, std::int16_t inputs, std::int16_t outputs, NodeSlot* storage);
};

// Joins an output slot of one node to an input slot of another; each names the other.
void joinSlots(GraphNode* from, int fromSlot, GraphNode* to, int toSlot);

}  // namespace qel
