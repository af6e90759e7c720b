/*
 * Writes a node graph as readable text, one block per node with its flags first and its slots
 * after them. traceSplitGraph decides whether there is a file to write to, printSplitGraph walks
 * the nodes in graph order, and splittracePrintNode prints a single one. The small text functions
 * turn codes into words and fall back to an unknown text for values outside their lists, so an
 * unexpected code still gives a complete line.
 */
#include "engine/splittrace.h"

#include <cinttypes>

#include "engine/enginesession.h"
#include "engine/graphnode.h"
#include "model/nportdev.h"
#include "runtime/errors.h"

namespace qel {

namespace {

const char* yesNo(bool b) { return b ? "YES" : "NO"; }

const char* typeName(int type) {
    switch (type) {
    case 0: return "any";
    case 1: return "text";
    case 2: return "enum";
    case 14: return "int16";
    case 15: return "int32";
    case 21: return "real64";
    case 22: return "real32";
    case 31: return "complex";
    case 33: return "polar complex";
    case 40: return "coord";
    case 50: return "waveform";
    case 51: return "spectrum";
    case 60: return "record";
    case 100: return "object";
    case 997: return "qdc";
    case 998: return "dtqel";
    case 999: return "void";
    default: return "unknown";
    }
}

// The range test guards the table lookup: shape 5 gives "any", while 6 or -1 gives "unknown". Its
// bound must grow with the table.
const char* shapeName(int shape) {
    static const char* const names[] = {"scalar", "1d array", "2d array", "3d array", "array", "any"};
    return shape >= 0 && shape < 6 ? names[shape] : "unknown";
}

const char* slotKindText(SlotKind kind) {
    switch (kind) {
    case SlotKind::data: return " (data) ";
    case SlotKind::seqIn: return " (seq in) ";
    case SlotKind::seqOut: return " (seq out) ";
    case SlotKind::control: return " (control) ";
    case SlotKind::xeq: return " (xeq) ";
    case SlotKind::error: return " (error) ";
    }
    // Reached only by a value outside the listed kinds. Without a default label the compiler can
    // point out a kind added later.
    return " (unknown) ";
}

void splittracePrintNode(std::FILE* out, const GraphNode& n) {
    std::fprintf(out, "Device: %ld, devType: %d (%s)", static_cast<long>(n.number), static_cast<int>(n.devType),
                 nodeKindName(n.devType));
    if (n.device)
        std::fprintf(out, " nport:\"%s\"\n", n.device->name());
    else
        std::fputs(" <no nport>\n", out);
    // On a 64-bit build the cast keeps only the low 32 bits of the address, so self is a label
    // within the dump and not a full pointer.
    std::fprintf(out, "  self:   %x,  setid: %ld,  iThreadId: %ld,  blobs: []\n",
                 static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&n)), static_cast<long>(n.setid),
                 static_cast<long>(n.iThreadId));
    std::fprintf(out, "  isConstrained: %3s  isIterator:    %3s  isSynthetic: %3s  isSorted:  %3s\n",
                 yesNo(n.has(nodeflag::isConstrained)), yesNo(n.has(nodeflag::isIterator)),
                 yesNo(n.has(nodeflag::isSynthetic)), yesNo(n.has(nodeflag::isSorted)));
    std::fprintf(out, "  ignoreFlag:    %3s  isConditional: %3s  hasErrorPin: %3s  isAsync:   %3s\n",
                 yesNo(n.has(nodeflag::ignore)), yesNo(n.has(nodeflag::isConditional)),
                 yesNo(n.has(nodeflag::hasErrorPin)), yesNo(n.has(nodeflag::isAsync)));
    std::fprintf(out, "  isContext:     %3s\n", yesNo(n.has(nodeflag::isContext)));
    std::fprintf(out, " inputCnt %2d, outputCnt %2d\n", n.inputCnt, n.outputCnt);
    for (std::size_t s = 0; s < n.slots.size(); ++s) {
        const NodeSlot& slot = n.slots[s];
        const bool input = static_cast<int>(s) < n.inputCnt;
        // Slots hold the inputs first and the outputs after them, each side counted from 0: with
        // inputCnt 2, slot 1 is input pin 1 and slot 3 is output pin 1.
        const int index = input ? static_cast<int>(s) : static_cast<int>(s) - n.inputCnt;
        std::fprintf(out, "   %s pin %d pinNumber %d", input ? "input " : "output", index, slot.pinNumber);
        std::fputs(slotKindText(slot.kind), out);
        if (slot.peer) {
            std::fprintf(out, "connected to device %ld pin %d\n", static_cast<long>(slot.peer->number), slot.peerSlot);
            if (slot.slotFlags & slotflag::isPinged) std::fputs("     isPinged: YES\n", out);
        } else {
            std::fputs("not connected\n", out);
        }
        if (slot.slotFlags & slotflag::connectionReplaced) std::fputs("     connection was replaced\n", out);
        // Output pin 0 has no type requirement, so output pin 1 reads requirements[0]. The list
        // may be shorter than the outputs: with two entries, pins 1 and 2 are described and pin 3
        // is skipped.
        if (!input && index > 0 && slot.kind == SlotKind::data &&
            static_cast<std::size_t>(index) <= n.requirements.size()) {
            const TypeRequirement& r = n.requirements[static_cast<std::size_t>(index - 1)];
            std::fprintf(out, "     required type: %s,\trequired shape: %s\n", typeName(r.type), shapeName(r.shape));
        }
    }
    std::fputs("\n", out);
}

}  // namespace

void printSplitGraph(std::FILE* out, const std::vector<std::unique_ptr<GraphNode>>& nodes) {
    for (const auto& n : nodes) splittracePrintNode(out, *n);
    std::fputs("\n", out);
    // Flushed at once, so the dump has left the buffer if a later step ends the process.
    std::fflush(out);
}

void traceSplitGraph(const std::vector<std::unique_ptr<GraphNode>>& nodes) {
    if (errorState.debugLevel <= 0) return;
    if (std::FILE* out = engineSession().traces.file(Trace::Split)) printSplitGraph(out, nodes);
}

}  // namespace qel
