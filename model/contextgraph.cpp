// A context's graph checks before compiling: feedback loops, loops that no value
// enters, and single objects fed from the context's inputs.

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/context.h"
#include "model/devicein.h"
#include "model/inbuffer.h"
#include "model/inputterm.h"
#include "model/outbuffer.h"
#include "runtime/collection.h"
#include "runtime/list.h"
#include "runtime/owned.h"

namespace qel {

namespace {

template <class L>
void initTraverseAll(const L* list) {
    for (int i = 0; i < list->size(); ++i) deviceIn(list, i)->initTraverse();
}

// The objects of a thread that lie on a feedback loop, all found in one pass over the
// lines (strongly connected parts, walked without recursion): chasing from every
// object in turn would be quadratic.
std::unordered_set<const NPortDevice*> objectsOnLoops(const List* thread) {
    struct Mark {
        int index;
        int low;
        bool onStack;
    };
    std::unordered_map<const NPortDevice*, Mark> marks;
    std::vector<const NPortDevice*> stack;
    std::unordered_set<const NPortDevice*> onLoops;
    struct Frame {
        const NPortDevice* device;
        Owned<Collection> next;
        int at;
    };
    std::vector<Frame> walk;
    int counter = 0;
    auto enter = [&](const NPortDevice* d) {
        marks[d] = {counter, counter, true};
        ++counter;
        stack.push_back(d);
        Owned<Collection> next(Collection::new_());
        d->addFeedbackSuccessorsTo(next.get());
        walk.push_back({d, std::move(next), 0});
    };
    for (int i = 0; i < thread->size(); ++i) {
        if (marks.count(deviceIn(thread, i))) continue;
        enter(deviceIn(thread, i));
        while (!walk.empty()) {
            Frame& f = walk.back();
            if (f.at < f.next->size()) {
                const NPortDevice* s = deviceIn(f.next.get(), f.at++);
                if (s == f.device) onLoops.insert(s);  // a line from an object to itself
                const auto seen = marks.find(s);
                if (seen == marks.end()) enter(s);
                else if (seen->second.onStack) marks[f.device].low = std::min(marks[f.device].low, seen->second.index);
                continue;
            }
            const NPortDevice* d = f.device;
            walk.pop_back();
            const Mark m = marks[d];
            if (!walk.empty()) {
                Mark& parent = marks[walk.back().device];
                parent.low = std::min(parent.low, m.low);
            }
            if (m.low != m.index) continue;
            // d heads a part: more than one object in it makes a loop.
            std::size_t from = stack.size();
            while (stack[from - 1] != d) --from;
            --from;
            const bool loop = stack.size() - from > 1;
            for (std::size_t k = from; k < stack.size(); ++k) {
                marks[stack[k]].onStack = false;
                if (loop) onLoops.insert(stack[k]);
            }
            stack.resize(from);
        }
    }
    return onLoops;
}

// Appends the successors of d that the list does not hold yet, as addIfAbsent would,
// in constant time each.
void addNewSuccessors(const NPortDevice* d, Collection* list, Collection* scratch,
                      std::unordered_set<const Object*>& held) {
    scratch->clear();
    d->addSuccessorsTo(scratch);
    for (int i = 0; i < scratch->size(); ++i)
        if (held.insert(scratch->at(i)).second) list->add(scratch->at(i));
}

}  // namespace

Context* Context::resolveFeedback() {
    if (!threads_) return this;
    Owned<Collection> work(Collection::new_());
    for (int t = 0; t < threads_->size(); ++t) {
        const auto* thread = static_cast<const List*>(threads_->at(t));
        work->clear();
        for (int i = 0; i < thread->size(); ++i) {
            NPortDevice* device = deviceIn(thread, i);
            device->initCycleCheck();
            if (device->isStartDevice()) work->add(device);
        }
        if (!work->isEmpty()) {
            // Breadth first from the starts: each input that closes a loop is marked.
            for (int k = 0; k < work->size(); ++k) {
                NPortDevice* g = deviceIn(work.get(), k);
                for (std::int16_t j = 0; j <= g->numInputs(); ++j) {
                    InputTerm* input = g->inputAt(j);
                    if (!input->isBound() || input->cycleCheck()) continue;
                    initTraverseAll(thread);
                    g->atInputIsCyclic(j, g->chaseFeedbackPin(g, j));
                }
                g->addSuccessorsTo(work.get());
            }
            continue;
        }
        std::unordered_set<const Object*> held;
        for (int i = 0; i < thread->size(); ++i)
            if (!deviceIn(thread, i)->isConstrained() && held.insert(thread->at(i)).second) work->add(thread->at(i));
        const std::unordered_set<const NPortDevice*> onLoops = objectsOnLoops(thread);
        Owned<Collection> scratch(Collection::new_());
        for (int k = 0; k < work->size(); ++k) {
            NPortDevice* o = deviceIn(work.get(), k);
            // Only an object on a loop is chased, to mark the input that closes it.
            if (onLoops.count(o)) {
                initTraverseAll(thread);
                if (o->chaseFeedback(o)) errorNumber(906);
            }
            addNewSuccessors(o, work.get(), scratch.get(), held);
        }
    }
    return this;
}

Context* Context::checkForUninitializedFeedback(Collection* list) {
    // Each object raises in its own name, so it becomes the source; none is left as
    // the source when all pass (a source refuses to be freed). Every unbound input is
    // reported before any loop: one walk checks the inputs and notes the first object
    // not inferred.
    NPortDevice* current = nullptr;
    for (int i = 0; i < list->size(); ++i) {
        NPortDevice* d = deviceIn(list, i);
        d->verifyInputConnections();
        if (!current && !d->isTypeInferred()) current = d;
    }
    if (!current) return this;
    // Upstream along sources not yet inferred; each step marks, so the walk ends.
    for (;;) {
        current->isTypeInferred(true);
        NPortDevice* next = nullptr;
        for (std::int16_t j = 0; j <= current->numInputs() && !next; ++j) {
            NPortDevice* source = current->inputAt(j)->sourceDevice();
            if (source && !source->gropeIsTypeInferred()) next = source;
        }
        if (!next) break;
        current = next;
    }
    current->isTypeInferred(false);
    current->errorNumber(935);
}

Context* Context::checkForConnectedInputBuffers(Collection* list) {
    for (int i = 0; i < list->size(); ++i)
        if (list->at(i)->class_() == InBuffer::classRecord()) {
            list->at(0)->errorNumber(939);
        }
    return this;
}

std::int16_t Context::numUnboundOutputs() const {
    std::int16_t count = 0;
    for (std::int16_t n = 1; n <= numOutputs(); ++n) {
        const OutBuffer* buffer = outputBufferAt(n);
        if (buffer && !buffer->inputTerminal()->isBound()) ++count;
    }
    return count;
}

}  // namespace qel
