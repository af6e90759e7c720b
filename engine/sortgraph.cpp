#include "engine/sortgraph.h"

#include "engine/enginesession.h"
#include "engine/graphnode.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"

namespace qel {

QEL_DEFINE_CLASS(SortGraph, nullptr);

const char* sweepStateName(std::uint8_t state) {
    switch (static_cast<SweepState>(state)) {
    case SweepState::Unvisited: return "Unvisited";
    case SweepState::Firing_Dataouts: return "Firing_Dataouts";
    case SweepState::Firing_Seqout: return "Firing_Seqout";
    case SweepState::Return_With_Ack: return "Return_With_Ack";
    case SweepState::Return_Without_Ack: return "Return_Without_Ack";
    case SweepState::Deferred: return "Deferred";
    case SweepState::Undeferred: return "Undeferred";
    case SweepState::Done: return "Done";
    case SweepState::Firing_Immediate_Dataouts: return "Firing_Immediate_Dataouts";
    case SweepState::Visiting_Next_Dataout: return "Visiting_Next_Dataout";
    }
    return "unknown sweep state";
}

void SortGraph::addJctPushersTo(NodeList& nodes) {
    const std::size_t given = nodes.size();
    for (std::size_t k = 0; k < given; ++k) {
        GraphNode* junction = nodes[k].get();
        if (junction->devType != NodeKind::junctionDevice) continue;
        for (int j = 1; j < junction->inputCnt; ++j) {
            const NodeSlot line = junction->inputSlot(j);
            if (!line.peer) continue;
            auto pusher = std::make_unique<GraphNode>(NodeKind::jctPusherDevice, 2, 2);
            pusher->number = --engineSession().nextPusherNumber;
            pusher->flags = nodeflag::isConstrained | nodeflag::isSynthetic;
            pusher->returnSlot = 1;
            joinSlots(line.peer, line.peerSlot, pusher.get(), 1);
            joinSlots(pusher.get(), 3, junction, j);
            nodes.push_back(std::move(pusher));
        }
    }
}

std::vector<SortGraph::Group> SortGraph::generateIndependentThreads(NodeList& nodes) {
    for (auto& n : nodes) {
        n->setid = -1;
        n->sweepState = static_cast<std::uint8_t>(SweepState::Unvisited);
        n->returnSlot = -1;
        for (int i = 0; i < n->inputCnt; ++i) n->inputSlot(i).slotFlags &= static_cast<std::int16_t>(~slotflag::isPinged);
    }
    std::vector<Group> groups;
    for (auto& first : nodes) {
        if (first->setid != -1) continue;
        const auto id = static_cast<std::int32_t>(groups.size());
        std::vector<GraphNode*> stack{first.get()};
        first->setid = id;
        while (!stack.empty()) {
            GraphNode* n = stack.back();
            stack.pop_back();
            for (const NodeSlot& slot : n->slots)
                if (slot.peer && slot.peer->setid == -1) {
                    slot.peer->setid = id;
                    stack.push_back(slot.peer);
                }
        }
        groups.emplace_back();
    }
    for (auto& n : nodes) groups[static_cast<std::size_t>(n->setid)].push_back(n.get());
    return groups;
}

GraphNode* SortGraph::findUnconstrainedDevices(const Group& group) {
    for (GraphNode* n : group) {
        bool fed = false;
        for (int i = 0; i < n->inputCnt && !fed; ++i) fed = n->inputSlot(i).peer != nullptr;
        if (!fed) return n;
    }
    return nullptr;
}

void SortGraph::checkForUnsortedDevices(const NodeList& nodes) {
    // Nodes the compiler made for no object have nothing to point at.
    for (const auto& n : nodes)
        if (n->sweepState != static_cast<std::uint8_t>(SweepState::Done) && n->device)
            errorState.errorSource = n->device;
}

}  // namespace qel
