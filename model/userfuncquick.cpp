// A 3.x formula's call of a user function whose body is one object, run without the
// engine once a whole call has left the body as every later call leaves it: the same
// objects ran, their pins share the same containers, the same marks are set. A later
// call differs from it only in the values those containers hold, so the values are
// written into them and the object runs again in place.

#include <vector>

#include "model/deviceenvironment.h"
#include "model/editcount.h"
#include "model/inbuffer.h"
#include "model/inputterm.h"
#include "model/interpsession.h"
#include "model/modelsession.h"
#include "model/nportsym.h"
#include "model/outbuffer.h"
#include "model/outputterm.h"
#include "model/profiler.h"
#include "model/userfunc.h"
#include "runtime/inlinescalar.h"
#include "runtime/sctext.h"
#include "values/container.h"
#include "values/runsession.h"

namespace qel {

namespace {

// The value an input accepted, as the whole call would leave it where the last call
// left held: a scalar of the same class and name with no conversions of its own.
bool takesPlace(const Container* value, const Container* held) {
    if (!value || !held || value->class_() != held->class_() || value->alternates() || held->alternates() ||
        held->isAlternate())
        return false;
    const QDC* v = value->qdp();
    const QDC* h = held->qdp();
    if (!v || !h || v->vs != h->vs || !isInlineScalar(v) || !isSpareScalar(h)) return false;
    // Two of one class without names of their own answer the class's, one text.
    return value->ownName() == held->ownName() || sc_strcmp(value->name(), held->name()) == 0;
}

// Whether the pin holds a scalar of held's kind as it comes: unbuffered, a scalar
// allowed, and of the type it requires (verify would convert and refuse nothing).
bool takenAsIs(const InputTerm* pin, Container* held) {
    const std::int16_t shape = pin->requiredShape();
    const std::int16_t type = pin->requiredType();
    if (pin->isBuffered() || !held->qdp() || !isInlineScalar(held->qdp()) ||
        (shape > SHAPE_SCALAR && shape <= SHAPE_ARRAY))
        return false;
    return type == EVAL_ANY || (held->class_() == Container::classForType(type) && held->asType(type) == held);
}

// Nothing watches the run: no animation, profile, special breakpoint or panel.
bool unobserved(const Context* function) {
    const ModelSession& session = modelSession();
    return !session.execFlowEnabled && !session.dataFlowEnabled && !profilerEnabled() &&
           !interpSession().specialBreakpoints && !function->showOnExec();
}

}  // namespace

bool UserFunc::bindQuickBody() {
    quickInputs_.clear();
    if (numDevices() != 1 || numOutputs() != 1 || !outputAt(1)->isDataPin() || !outputBufferAt(1)->wasPinged() ||
        numInputs() > 64)
        return false;
    NPortDevice* body = deviceAt(0);
    OutBuffer* out = outputBufferAt(1);
    if (!body->isKindOf(NPortSym::classRecord()) || !static_cast<NPortSym*>(body)->canRerunInPlace() ||
        body->inputAt(0)->hasConnection() || body->sequenceOutput()->hasSuccessors() || body->exceptionHandler() ||
        body->numOutputs() != 1 ||
        body->outputAt(1)->signal() != out->inputAt(1)->signal())
        return false;
    OutputTerm* result = body->outputAt(1);
    for (int k = 0; k < result->numConnections(); ++k)
        if (result->destDeviceAt(k) != out) return false;
    // Every input of the function feeds the body alone, and every input of the body
    // shares the value one of them carries.
    for (std::int16_t n = 1; n <= numInputs(); ++n) {
        const OutputTerm* carried = inputBufferAt(n)->outputAt(1);
        if (!inputAt(n)->isDataPin() || !carried->signal()) return false;
        for (int k = 0; k < carried->numConnections(); ++k)
            if (carried->destDeviceAt(k) != body) return false;
    }
    for (std::int16_t k = 1; k <= body->numInputs(); ++k) {
        const Container* value = body->inputAt(k)->signal();
        bool fed = false;
        for (std::int16_t n = 1; n <= numInputs() && !fed; ++n) fed = value == inputBufferAt(n)->outputAt(1)->signal();
        if (!fed) return false;
    }
    for (std::int16_t n = 1; n <= numInputs(); ++n) {
        InputTerm* pin = inputAt(n);
        Container* held = inputBufferAt(n)->outputAt(1)->signal();
        quickInputs_.push_back({pin, inputBufferAt(n), held, pin->requiredType(),
                                pin->requiredShape(), takenAsIs(pin, held)});
    }
    quickBody_ = static_cast<NPortSym*>(body);
    quickResult_ = result;
    quickOut_ = out;
    quickOutPin_ = out->inputAt(1);
    quickEdits_ = editCount;
    return true;
}

Container* UserFunc::quickCall(Container** area, int count, Container* spare, bool lent) {
    if (!quickReady_ || isExecuting() || count != static_cast<int>(quickInputs_.size()) || !unobserved(this))
        return nullptr;
    // What was found holds while nothing was edited; a whole call finds it again.
    if (quickEdits_ != editCount) {
        quickReady_ = false;
        return nullptr;
    }
    const Container* answer = quickOutPin_->signal();
    if (answer != quickResult_->signal()) return nullptr;
    // A lent value an input would convert would carry the conversion away with it.
    if (lent)
        for (int i = 0; i < count; ++i)
            if (!takesPlace(area[i], quickInputs_[static_cast<std::size_t>(i)].held)) return nullptr;
    Container* taken[64];
    bool runs = true;
    {
        // As the whole call checks them: every argument before any is taken, the pins
        // forgetting them whatever the outcome.
        struct Forget {
            std::vector<QuickInput>& inputs;
            bool checked = false;
            ~Forget() {
                if (checked)
                    for (QuickInput& in : inputs) in.pin->signal(nullptr)->rawSignal(nullptr);
            }
        } forget{quickInputs_};
        for (int i = 0; i < count && runs; ++i) {
            const QuickInput& in = quickInputs_[static_cast<std::size_t>(i)];
            InputTerm* pin = in.pin;
            // A lent value of the held kind the pin takes as it is: checking it would only
            // mark the pin pinged, which it is.
            if (lent && in.asIs && pin->wasPinged() && pin->requiredType() == in.type &&
                pin->requiredShape() == in.shape && !pin->isBuffered()) {
                taken[i] = area[i];
                continue;
            }
            forget.checked = true;
            pin->verify(area[i]);
            taken[i] = pin->signal();
            // A lent value the input took as it is was checked against the same container.
            runs = (lent && taken[i] == area[i]) || takesPlace(taken[i], in.held);
        }
        // Each took its place above: one descriptor, held alone, the value inline.
        if (runs)
            for (int i = 0; i < count; ++i)
                const_cast<QDC*>(quickInputs_[static_cast<std::size_t>(i)].held->qdp())->value = taken[i]->qdp()->value;
    }
    // A value left in place on a refusal is replaced by the whole call's own. A body
    // that declined once is not tried again before the next pre-run: a refusal costs
    // the checks twice.
    if (!runs || !quickBody_->rerunInPlace()) {
        quickReady_ = false;
        quickDeclined_ = true;
        return nullptr;
    }
    // The function owns its arguments; their values stay in the containers it keeps.
    for (int i = 0; i < count && !lent; ++i) {
        area[i]->free();
        area[i] = nullptr;
    }
    for (QuickInput& in : quickInputs_)
        in.buffer->setHasExecutedFlag(true);
    quickBody_->setHasExecutedFlag(true);
    quickOut_->setHasExecutedFlag(true);
    quickOut_->setEnvironment(runSession());
    if (spare && takesPlace(answer, spare)) {
        spare->writableQdp()->value = answer->qdp()->value;
        return spare;
    }
    return static_cast<Container*>(answer->copy());
}

}  // namespace qel
