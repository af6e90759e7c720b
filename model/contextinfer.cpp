// Type inference over a context: a work-list pass from the context's inputs and the
// objects whose inputs are all reached, junctions taken up when the list runs dry,
// then a pass that revisits loops until their types stop changing.

#include <vector>

#include "model/context.h"
#include "model/devicein.h"
#include "model/inbuffer.h"
#include "model/inferredtype.h"
#include "model/inputterm.h"
#include "model/outbuffer.h"
#include "model/outputterm.h"
#include "runtime/collection.h"
#include "runtime/idqueue.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"

namespace qel {

namespace {

bool holdsPair(const InferredType* t, std::int16_t type, std::int16_t shape) {
    for (int i = 0; i < t->count(); ++i)
        if (t->typeAt(i) == type && t->shapeAt(i) == shape) return true;
    return false;
}

// The same (type, shape) pairs, in any order; nil equals only nil. Identity says
// nothing: a shared type is copied when a pin widens it.
bool sameTypes(const InferredType* a, const InferredType* b) {
    if (!a || !b) return a == b;
    if (a == b) return true;
    if (a->count() != b->count()) return false;
    for (int i = 0; i < a->count(); ++i)
        if (!holdsPair(b, a->typeAt(i), a->shapeAt(i))) return false;
    return true;
}

InferredType* keep(InferredType* type) { return type ? type->addRef() : nullptr; }

// While an inference runs: a raise leaves the context to be inferred again.
class InferenceRun {
public:
    explicit InferenceRun(Context* context) : context_(context) {}
    ~InferenceRun() {
        if (!done_) context_->inferredState(1);
    }
    void done() { done_ = true; }
    InferenceRun(const InferenceRun&) = delete;
    InferenceRun& operator=(const InferenceRun&) = delete;

private:
    Context* context_;
    bool done_ = false;
};

}  // namespace

bool Context::isTypeInferred() const { return NPortDevice::isTypeInferred() && inferredState() == 3; }

Context* Context::clearInferredTypes(IdQueue* starts, std::vector<NPortDevice*>* junctions) {
    inferredState_ = 1;
    initInference();
    if (starts)
        for (InBuffer* buffer : inputBuffers_)
            if (buffer) starts->add(buffer);
    for (int i = 0; i < numDevices(); ++i) {
        NPortDevice* d = deviceAt(i);
        d->initInference();
        // Only an object's own pins say whether it is unconstrained, and they are clear now.
        if (starts && d->isUnconstrained()) starts->add(d);
        if (junctions && d->isJunction()) junctions->push_back(d);
    }
    for (InBuffer* buffer : inputBuffers_)
        if (buffer) buffer->initInference();
    for (OutBuffer* buffer : outputBuffers_)
        if (buffer) buffer->initInference();
    return this;
}

bool Context::anyContextInsideFirst(const std::function<bool(Context*)>& visit) {
    struct Level {
        Context* context;
        int next;
    };
    std::vector<Level> levels{{this, 0}};
    while (!levels.empty()) {
        Level& top = levels.back();
        if (top.context->holdsContexts_ && top.next < top.context->numDevices()) {
            NPortDevice* d = top.context->deviceAt(top.next++);
            if (d->isUserObject() && d->isKindOf(Context::classRecord())) levels.push_back({static_cast<Context*>(d), 0});
            continue;
        }
        Context* done = top.context;
        levels.pop_back();
        if (visit(done)) return true;
    }
    return false;
}

Context* Context::findAContextNeedingInferring() {
    Context* found = nullptr;
    anyContextInsideFirst([&](Context* c) {
        if (!c->isTypeInferred()) found = c;
        return found != nullptr;
    });
    return found;
}

NPortDevice* Context::inferTypes() {
    if (inferredState_ == 2 || inferredState_ == inferenceSuspended) return nullptr;
    // What arrives from outside changed: infer the inside again.
    for (std::int16_t i = 1; i <= numInputs(); ++i) {
        const InBuffer* buffer = inputBufferAt(i);
        if (!buffer) continue;
        const InferredTypeRef inside(buffer->inferredType());
        const InferredTypeRef outside(inputAt(i)->inferredType());
        if (inside && outside && !sameTypes(inside.get(), outside.get())) {
            inferredState_ = 1;
            break;
        }
    }
    inferContext();
    for (std::int16_t n = 1; n <= numOutputs(); ++n) {
        OutBuffer* buffer = outputBufferAt(n);
        if (!buffer || !buffer->isDataPin()) continue;
        buffer->initInference();
        buffer->inferTypes();
    }
    return NPortDevice::inferTypes();
}

bool Context::inferContext() {
    if (inferredState_ == 3 || inferredState_ == inferenceSuspended) {
        NPortDevice::isTypeInferred(true);
        return false;
    }
    InferenceRun run(this);
    inferredState_ = 2;
    std::vector<InferredTypeRef> before;
    for (std::int16_t n = 1; n <= numOutputs(); ++n) {
        const OutBuffer* buffer = outputBufferAt(n);
        before.emplace_back(buffer ? keep(buffer->inferredType()) : nullptr);
    }
    Owned<IdQueue> work(IdQueue::new_(16));
    Owned<IdQueue> again(IdQueue::new_(16));
    Owned<Collection> reached(Collection::new_());
    std::vector<NPortDevice*> junctions;
    clearInferredTypes(work.get(), &junctions);
    inferredState_ = 2;

    // Both passes are bounded: a kind whose types keep changing, or that never
    // reports itself inferred, would otherwise loop for ever.
    const long limit = static_cast<long>(maxInferenceVisits) *
                       (numDevices() + static_cast<long>(inputBuffers_.size() + outputBuffers_.size()));
    long visits = 0;
    auto visit = [&] {
        if (++visits > limit)
            raiseNamed(this, NamedError::inferenceDoesNotSettle, name() ? name() : "");
    };

    // First pass: each object once its inputs are reached; an object already
    // inferred that is reached again closes a loop and is revisited later.
    for (;;) {
        auto* d = static_cast<NPortDevice*>(work->nextElement());
        if (!d) {
            for (std::size_t i = 0; i < junctions.size() && !d; ++i)
                if (junctions[i]->isTypeNotInferredAndIsJunction()) d = junctions[i];
            if (!d) break;
        }
        visit();
        d->inferTypes();
        d->propagateTypesAndAddToList(reached.get());
        for (int i = 0; i < reached->size(); ++i) {
            NPortDevice* next = deviceIn(reached.get(), i);
            if (!next->isUnconstrained()) continue;
            if (next->isTypeInferred())
                again->addIfAbsent(next);
            else
                work->addIfAbsent(next);
        }
        reached->clear();
    }

    // Second pass: revisit until no output type changes.
    for (;;) {
        auto* d = static_cast<NPortDevice*>(again->nextElement());
        if (!d) break;
        visit();
        std::vector<InferredTypeRef> kept;
        for (std::int16_t n = 0; n <= d->numOutputs(); ++n) kept.emplace_back(keep(d->outputInferredTypeAt(n)));
        d->inferTypes();
        for (std::int16_t n = 0; n <= d->numOutputs(); ++n) {
            const InferredType* old = static_cast<std::size_t>(n) < kept.size() ? kept[n].get() : nullptr;
            if (sameTypes(old, d->outputInferredTypeAt(n))) continue;
            d->propagateTypesOnPinAndAddToList(n, reached.get());
            for (int i = 0; i < reached->size(); ++i)
                if (deviceIn(reached.get(), i)->isUnconstrained()) again->addIfAbsent(deviceIn(reached.get(), i));
            reached->clear();
        }
    }
    changed(Change::lineColors);

    bool outputsChanged = false;
    for (std::int16_t n = 1; n <= numOutputs(); ++n) {
        const OutBuffer* buffer = outputBufferAt(n);
        const InferredType* now = buffer ? buffer->inferredType() : nullptr;
        if (!sameTypes(before[static_cast<std::size_t>(n - 1)].get(), now)) outputsChanged = true;
    }
    inferredState_ = 3;
    NPortDevice::isTypeInferred(true);
    run.done();
    return outputsChanged;
}

}  // namespace qel
