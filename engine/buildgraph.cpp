/*
 * Turns a list of objects into graph nodes in two passes. The first makes a node per object
 * through nodeFor, and joins at once the simple lines whose source already has a node. The second
 * visits nodes that still have open lines or are a user function's input, and adds fan-out and
 * type nodes behind the object nodes. Both passes find an object's node through the deviceNo
 * stored in the object, an index into nodes_, so nodes must not be reordered or removed while a
 * build runs.
 */
#include "engine/buildgraph.h"

#include <string>

#include "model/inbuffer.h"
#include "model/inputterm.h"
#include "model/ipfiler.h"
#include "model/nportdev.h"
#include "model/outbuffer.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"

namespace qel {

QEL_DEFINE_CLASS(BuildGraph, "@@");

namespace {

// The node kind an object's option word names (bits 8 to 15).
constexpr std::uint32_t kindNormal = 0x00;
constexpr std::uint32_t kindOnCycle = 0x01;
constexpr std::uint32_t kindConfirm = 0x02;
constexpr std::uint32_t kindContext = 0x03;
constexpr std::uint32_t kindTimer = 0x04;
constexpr std::uint32_t kindStart = 0x05;
constexpr std::uint32_t kindJunction = 0x06;
constexpr std::uint32_t kindInBuffer = 0x07;
constexpr std::uint32_t kindOutBuffer = 0x08;
constexpr std::uint32_t kindNext = 0x09;
constexpr std::uint32_t kindBreak = 0x0A;
constexpr std::uint32_t kindExitContext = 0x0B;
constexpr std::uint32_t kindExitThread = 0x0C;
constexpr std::uint32_t kindExitProcess = 0x0D;
constexpr std::uint32_t kindNoNode = 0x0E;
constexpr std::uint32_t kindCollector = 0x0F;
// Lies just above the kind byte, so it can be combined with any kind.
constexpr std::uint32_t optAsync = 0x10000;

// Pin types without a case of their own count as data.
SlotKind slotKindOf(const Terminal* pin) {
    switch (pin->pinType()) {
    case PIN_CONTROL: return SlotKind::control;
    case PIN_TRIGGER: return SlotKind::xeq;
    case PIN_EXCEPTION: return SlotKind::error;
    default: return SlotKind::data;
    }
}

bool hasExceptionOutput(const NPortDevice* object) {
    // Pin 0 is not part of what numOutputs counts, so the search runs from 1 up to and including
    // that number.
    for (std::int16_t j = 1; j <= object->numOutputs(); ++j)
        if (object->outputAt(j)->isExceptionPin()) return true;
    return false;
}

TypeRequirement requirementOf(const Terminal* pin) { return {pin->requiredType(), pin->requiredShape()}; }

// Whether the context pin an object inside stands for carries data.
bool standsForDataPin(const NPortDevice* object) {
    if (const auto* in = dynamic_cast<const InBuffer*>(object)) return in->isDataPin();
    if (const auto* out = dynamic_cast<const OutBuffer*>(object)) return out->isDataPin();
    return false;
}

// Kinds without a case, the collector among them, give zeroIsAnError; nodeFor marks a collector by
// a flag instead.
NodeKind nodeKindFor(std::uint32_t kind) {
    switch (kind) {
    case kindNormal: return NodeKind::normalDevice;
    case kindOnCycle: return NodeKind::onCycleDevice;
    case kindConfirm: return NodeKind::confirmDevice;
    case kindContext: return NodeKind::contextDevice;
    case kindTimer: return NodeKind::timerDevice;
    case kindStart: return NodeKind::startDevice;
    case kindJunction: return NodeKind::junctionDevice;
    case kindInBuffer: return NodeKind::contextInputTerm;
    case kindOutBuffer: return NodeKind::contextOutputTerm;
    case kindNext: return NodeKind::nextDevice;
    case kindBreak: return NodeKind::breakDevice;
    case kindExitContext: return NodeKind::exitContextDevice;
    case kindExitThread: return NodeKind::exitThreadDevice;
    case kindExitProcess: return NodeKind::exitProcessDevice;
    default: return NodeKind::zeroIsAnError;
    }
}

}  // namespace

// The returned pointer stays good while nodes_ grows, because growth moves only the owning
// pointers and not the nodes.
GraphNode* BuildGraph::add(std::unique_ptr<GraphNode> node) {
    nodes_.push_back(std::move(node));
    return nodes_.back().get();
}

BuildGraph* BuildGraph::buildGraph(const std::vector<NPortDevice*>& objects) {
    // Nodes of an earlier call were joined by it; this call's are counted from here.
    const std::size_t first = nodes_.size();
    std::vector<Pending> pending;
    pending.reserve(objects.size());
    for (NPortDevice* object : objects) {
        // The number is set before the node exists and is the index the node will get. An object
        // that gets no node shares its number with the next node made, which is why each lookup
        // also checks that the node's device is the object.
        object->deviceNo(static_cast<std::int32_t>(nodes_.size()));
        if (object->wantContextEntryMessage()) entrants_.push_back(object);
        if (std::unique_ptr<GraphNode> node = nodeFor(object)) {
            GraphNode* made = add(std::move(node));
            // pending runs parallel to nodes_ from first on: entry i - first belongs to node i.
            // This holds because nothing in this loop adds a node without also adding an entry.
            pending.push_back({linesOutOf(made), made->has(nodeflag::userFunctionInput)});
            joinFromEarlierSources(made, first, pending);
        }
    }
    // The count is fixed before the joining pass, since that pass appends nodes of its own; those
    // have no entry in pending and are fully joined when made.
    const std::size_t made = nodes_.size();
    for (std::size_t i = first; i < made; ++i) {
        const Pending& p = pending[i - first];
        if (p.lines == 0 && !p.functionInput) continue;
        GraphNode* node = nodes_[i].get();
        for (int j = 0; j < node->outputCnt; ++j) joinOutput(node, j);
        // Must follow the joins, as it takes the line already on the node's first output and puts
        // a type node in between.
        if (p.functionInput) constrainFunctionInput(node);
    }
    return this;
}

std::int32_t BuildGraph::linesOutOf(const GraphNode* node) {
    std::int32_t lines = 0;
    // Counts from output 0, which outputCnt includes; a pin that does not exist adds nothing.
    for (int j = 0; j < node->outputCnt; ++j)
        if (const OutputTerm* pin = node->device->outputAt(static_cast<std::int16_t>(j)))
            lines += pin->numConnections();
    return lines;
}

// A line is joined here, while both its objects are at hand (a chain's source was made
// just before), when it is the only one out of its output and its input demands nothing:
// the lines that need nodes of their own wait for the joining pass, so those nodes are
// made in the order that pass makes them.
void BuildGraph::joinFromEarlierSources(GraphNode* to, std::size_t first, std::vector<Pending>& pending) {
    NPortDevice* object = to->device;
    for (int i = 0; i < to->inputCnt; ++i) {
        const InputTerm* pin = object->inputAt(static_cast<std::int16_t>(i));
        NPortDevice* source = pin ? pin->sourceDevice() : nullptr;
        if (!source || requirementOf(pin).demands()) continue;
        const std::int32_t at = source->deviceNo();
        // The source's node must come from this call, because pending has no entry for earlier
        // ones, and must not be the newest. With six nodes, at = 5 is the node being joined
        // itself, so an object's line to itself waits for the second pass.
        if (at < 0 || static_cast<std::size_t>(at) < first || static_cast<std::size_t>(at) + 1 >= nodes_.size() ||
            nodes_[at]->device != source)
            continue;
        GraphNode* from = nodes_[at].get();
        const std::int16_t out = pin->sourcePin();
        // The line is checked from the source's end too: it must be the output's only one and lead
        // back to this very pin.
        const OutputTerm* line = out < from->outputCnt ? source->outputAt(out) : nullptr;
        if (!line || line->numConnections() != 1 || line->destDeviceAt(0) != object || line->destPinAt(0) != i)
            continue;
        // A node's slots hold its inputs first and its outputs after them, so output 2 of a node
        // with inputCnt 4 is slot 6.
        joinSlots(from, from->inputCnt + out, to, i);
        // Once a node's count reaches 0, the second pass skips it unless it is a function's input.
        --pending[static_cast<std::size_t>(at) - first].lines;
    }
}

void BuildGraph::constrainFunctionInput(GraphNode* node) {
    const auto* buffer = dynamic_cast<const InBuffer*>(node->device);
    // An outputCnt below 2 means that there is no output 1, only output 0.
    if (!buffer || node->outputCnt < 2) return;
    const TypeRequirement required{buffer->requiredType(), buffer->requiredShape()};
    if (!required.demands()) return;
    GraphNode* type = typeNode(node, required);
    NodeSlot& out = node->outputSlot(1);
    // The old peer is handed to the type node's output before the next join gives this output a
    // new peer; the other way round, the destination would be lost. Without a peer, the type
    // node's output stays open.
    if (out.peer) joinSlots(type, 3, out.peer, out.peerSlot);
    joinSlots(node, node->inputCnt + 1, type, 1);
}

std::unique_ptr<GraphNode> BuildGraph::nodeFor(NPortDevice* object) {
    const std::uint32_t opt = object->optMask();
    const std::uint32_t kind = (opt >> 8) & 0xff;
    if (kind == kindNoNode) return nullptr;
    const std::int16_t numInputs = object->numInputs();
    const std::int16_t numOutputs = object->numOutputs();
    // Each side gets one slot more than its pin count, so that a pin's number is also its slot's
    // index and pin 0 has a place.
    auto node = GraphNode::make(nodeKindFor(kind), static_cast<std::int16_t>(numInputs + 1),
                                static_cast<std::int16_t>(numOutputs + 1));
    if (kind == kindContext || object->calledFunction()) node->flags |= nodeflag::isContext;
    if (kind == kindCollector) node->flags |= nodeflag::collector;
    if (kind == kindInBuffer && object->context() && object->context()->isUserFunction())
        node->flags |= nodeflag::userFunctionInput;
    // An object can be an iterator whatever its kind is; like a junction, it may have no exception
    // output.
    const bool iterator = opt & optIterator;
    if ((kind == kindJunction || iterator) && hasExceptionOutput(object)) object->errorNumber(347);
    if (iterator) node->flags |= nodeflag::isIterator;
    if (object->isAsync() || (opt & optAsync)) node->flags |= nodeflag::isAsync;
    if (object->hasConditionalOutputs()) {
        node->flags |= nodeflag::isConditional;
        // A context keeps its own node kind and shows its conditional outputs by the flag alone.
        if (node->devType != NodeKind::contextDevice) node->devType = NodeKind::conditionalDevice;
    }
    node->device = object;
    node->devTypeIndex = object->devTypeIndex();
    // Matches the index the node gets only if it is the next one added.
    node->number = static_cast<std::int32_t>(nodes_.size());

    // A node counts as constrained when something feeds its sequence input or an input that is not
    // a control pin; a connected control pin alone does not make it so.
    if (const InputTerm* seq = object->sequenceInput(); seq && seq->sourceDevice())
        node->flags |= nodeflag::isConstrained;
    for (std::int16_t i = 1; i <= numInputs; ++i) {
        InputTerm* pin = object->inputAt(i);
        NodeSlot& slot = node->inputSlot(i);
        slot.pin = pin;
        slot.kind = slotKindOf(pin);
        if (slot.kind == SlotKind::error) node->flags |= nodeflag::hasErrorPin;
        if (pin->sourceDevice() && slot.kind != SlotKind::control) node->flags |= nodeflag::isConstrained;
    }
    const bool terminal =
        node->devType == NodeKind::contextInputTerm || node->devType == NodeKind::contextOutputTerm;
    for (std::int16_t i = 1; i <= numInputs; ++i) {
        const NodeSlot& slot = node->inputSlot(i);
        // Control pins may stay unconnected. The cast is sound because the loop before stored an
        // input pin in each of these slots.
        if (slot.kind == SlotKind::control || static_cast<const InputTerm*>(slot.pin)->sourceDevice()) continue;
        if (!terminal) {
            const std::string where =
                "\"" + std::string(slot.pin->name()) + "\" (pin number " + std::to_string(i) + ")";
            object->errorNumberWithStr(300, where.c_str());
        } else if (standsForDataPin(object)) {
            // The context's output is what the user sees unconnected.
            const std::string where = "for output buffer \"" + std::string(object->name()) + "\"";
            // An object without a context reports the error itself.
            NPortDevice* owner = object->context();
            (owner ? static_cast<const Object*>(owner) : object)->errorNumberWithStr(300, where.c_str());
        }
    }
    for (std::int16_t j = 1; j <= numOutputs; ++j) {
        OutputTerm* pin = object->outputAt(j);
        NodeSlot& slot = node->outputSlot(j);
        slot.pin = pin;
        slot.kind = slotKindOf(pin);
        if (slot.kind == SlotKind::error) node->flags |= nodeflag::hasErrorPin;
    }
    return node;
}

// Makes a node with one input and one output besides the two at index 0: slots 0 and 1 are inputs,
// 2 and 3 outputs. Callers therefore join the source to slot 1 and the destination to slot 3.
GraphNode* BuildGraph::typeNode(GraphNode* source, TypeRequirement requirement) {
    auto node = GraphNode::make(NodeKind::typeConstraintFanOut, 2, 2);
    node->device = source->device;
    node->number = static_cast<std::int32_t>(nodes_.size());
    node->flags = nodeflag::isConstrained | nodeflag::isSynthetic;
    node->requirements = {requirement};
    return add(std::move(node));
}

// Joins the lines out of one output in one of three ways: straight to the input, through a type
// node if a single line's input demands something, or through one fan-out node when there are
// several lines.
void BuildGraph::joinOutput(GraphNode* node, int j) {
    const OutputTerm* pin = node->device->outputAt(static_cast<std::int16_t>(j));
    const int lines = pin ? pin->numConnections() : 0;
    // A single line may have been joined as its destination's node was made.
    if (lines == 0 || (lines == 1 && node->outputSlot(j).peer)) return;
    // The node of a line's destination, which must be one of this compile's.
    const auto destination = [&](int k) {
        // A stored deviceNo can be left from another compile, so it is trusted only if it lies in
        // range and the node there belongs to this very device. The input's number must fit that
        // node as well.
        NPortDevice* device = pin->destDeviceAt(k);
        const std::int32_t at = device->deviceNo();
        if (at < 0 || static_cast<std::size_t>(at) >= nodes_.size() || nodes_[at]->device != device ||
            pin->destPinAt(k) >= nodes_[at]->inputCnt)
            raiseNamed(node->device, NamedError::lineLeavesCompiledSet);
        return nodes_[at].get();
    };
    const auto demand = [&](int k) { return requirementOf(pin->destDeviceAt(k)->inputAt(pin->destPinAt(k))); };
    const int fromSlot = node->inputCnt + j;

    if (lines == 1) {
        GraphNode* to = destination(0);
        const TypeRequirement required = demand(0);
        if (required.demands()) {
            GraphNode* type = typeNode(node, required);
            joinSlots(node, fromSlot, type, 1);
            joinSlots(type, 3, to, pin->destPinAt(0));
        } else {
            joinSlots(node, fromSlot, to, pin->destPinAt(0));
        }
        return;
    }
    std::vector<TypeRequirement> requirements;
    bool demanding = false;
    for (int k = 0; k < lines; ++k) {
        // One requirement is kept per line, even where it demands nothing, so that requirement k
        // stays matched with output k + 1. A single demanding line turns the whole node into a
        // type-checking one.
        requirements.push_back(demand(k));
        demanding = demanding || requirements.back().demands();
    }
    // Three lines give inputCnt 2 and outputCnt 4: the lines leave from slots 3, 4 and 5, and slot
    // 2, output 0, stays unused.
    auto fanOut = GraphNode::make(demanding ? NodeKind::typeConstraintFanOut : NodeKind::fanOutDevice, 2,
                                  static_cast<std::int16_t>(lines + 1));
    fanOut->device = node->device;
    fanOut->devTypeIndex = node->device->devTypeIndex();
    fanOut->number = static_cast<std::int32_t>(nodes_.size());
    fanOut->flags = nodeflag::isConstrained | nodeflag::isSynthetic;
    // The list is moved away here and must not be read afterwards.
    if (demanding) fanOut->requirements = std::move(requirements);
    GraphNode* spread = add(std::move(fanOut));
    joinSlots(node, fromSlot, spread, 1);
    for (int k = 0; k < lines; ++k) joinSlots(spread, 3 + k, destination(k), pin->destPinAt(k));
}

}  // namespace qel
