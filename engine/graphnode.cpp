/*
 * Allocates graph nodes together with their slots and links slots into lines. make lays out the
 * block, the constructor numbers the slots and marks the two sequence slots, and joinSlots then
 * connects finished nodes.
 */
#include "engine/graphnode.h"

#include <new>
#include <type_traits>

namespace qel {

namespace {
// Indexed by the value of NodeKind, so a new kind needs its name at the same position.
const char* const kindNames[] = {
    "zero is an error",   "normalDevice",      "controlPinDevice",     "xeqPinDevice",
    "confirmDevice",      "confirmXeqDevice",  "interactiveConfirm",   "xeqDataDevice",
    "contextTermDevice",  "contextInputTerm",  "contextOutputTerm",    "fanOutDevice",
    "timerDevice",        "timerStartDevice",  "timerStopDevice",      "onCycleDevice",
    "junctionDevice",     "syntheticUntilBreak", "syntheticDelay",     "startDevice",
    "conditionalDevice",  "contextDevice",     "nextDevice",           "breakDevice",
    "exitContextDevice",  "exitThreadDevice",  "exitProcessDevice",    "typeConstraintFanOut",
    "xeqConfirmDevice",   "threadHead",        "jctPusherDevice",      "genericSyntheticDevice",
};
}  // namespace

const char* nodeKindName(NodeKind kind) {
    // A negative kind turns into a huge unsigned index and so also gets the unknown text.
    const auto i = static_cast<std::size_t>(kind);
    return i < std::size(kindNames) ? kindNames[i] : "unknown node kind";
}

static_assert(std::is_trivially_destructible_v<NodeSlot>, "a node's slots are freed with its block");
static_assert(sizeof(GraphNode) % alignof(NodeSlot) == 0, "the slots follow the node aligned");

std::unique_ptr<GraphNode> GraphNode::make(NodeKind kind, std::int16_t inputs, std::int16_t outputs) {
    const auto count = static_cast<std::size_t>(inputs + outputs);
    void* block = ::operator new(sizeof(GraphNode) + count * sizeof(NodeSlot));
    auto* storage = reinterpret_cast<NodeSlot*>(static_cast<char*>(block) + sizeof(GraphNode));
    // The slots must exist before the node is constructed, because its constructor writes into
    // them.
    for (std::size_t i = 0; i < count; ++i) new (storage + i) NodeSlot{};
    return std::unique_ptr<GraphNode>(new (block) GraphNode(kind, inputs, outputs, storage));
}

GraphNode::GraphNode(NodeKind kind, std::int16_t inputs, std::int16_t outputs, NodeSlot* storage)
    : slots(storage, static_cast<std::size_t>(inputs + outputs)), inputCnt(inputs), outputCnt(outputs), devType(kind) {
    // With 3 inputs and 2 outputs, slots 0 to 2 are inputs and 3 to 4 outputs; slot 0 becomes
    // seqIn and slot 3 seqOut. Both counts must be at least 1.
    for (std::size_t i = 0; i < slots.size(); ++i) slots[i].pinNumber = static_cast<std::int16_t>(i);
    slots[0].kind = SlotKind::seqIn;
    slots[static_cast<std::size_t>(inputs)].kind = SlotKind::seqOut;
}

// Both indexes count from the node's first slot, so output 0 of a node with 3 inputs is fromSlot
// 3. Earlier peers of the two slots are not updated.
void joinSlots(GraphNode* from, int fromSlot, GraphNode* to, int toSlot) {
    NodeSlot& out = from->slots[static_cast<std::size_t>(fromSlot)];
    NodeSlot& in = to->slots[static_cast<std::size_t>(toSlot)];
    out.peer = to;
    out.peerSlot = static_cast<std::int16_t>(toSlot);
    in.peer = from;
    in.peerSlot = static_cast<std::int16_t>(fromSlot);
}

}  // namespace qel
