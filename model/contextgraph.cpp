// A context's graph checks before compiling: feedback loops, loops that no value
// enters, and single objects fed from the context's inputs.

#include "model/context.h"
#include "model/inbuffer.h"
#include "model/inputterm.h"
#include "model/outbuffer.h"
#include "runtime/collection.h"
#include "runtime/list.h"
#include "runtime/owned.h"

namespace qel {

namespace {

NPortDevice* deviceIn(const Collection* list, int i) { return static_cast<NPortDevice*>(list->at(i)); }

NPortDevice* deviceIn(const List* list, int i) { return static_cast<NPortDevice*>(list->at(i)); }

template <class L>
void initTraverseAll(const L* list) {
    for (int i = 0; i < list->size(); ++i) deviceIn(list, i)->initTraverse();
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
        for (int i = 0; i < thread->size(); ++i)
            if (!deviceIn(thread, i)->isConstrained()) work->add(deviceIn(thread, i));
        for (int k = 0; k < work->size(); ++k) {
            NPortDevice* o = deviceIn(work.get(), k);
            initTraverseAll(thread);
            if (o->chaseFeedback(o)) errorNumber(906);
            o->addSuccessorsTo(work.get());
        }
    }
    return this;
}

Context* Context::checkForUninitializedFeedback(Collection* list) {
    // Each object raises in its own name, so it becomes the source; none is left as
    // the source when all pass (a source refuses to be freed).
    for (int i = 0; i < list->size(); ++i) deviceIn(list, i)->verifyInputConnections();
    for (int i = 0; i < list->size(); ++i) {
        if (deviceIn(list, i)->isTypeInferred()) continue;
        // Upstream along sources not yet inferred; each step marks, so the walk ends.
        NPortDevice* current = deviceIn(list, i);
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
    return this;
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
