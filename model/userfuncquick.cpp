// A 3.x formula's call of a user function whose body is one object, run without the
// engine once a whole call has left the body as every later call leaves it: the same
// objects ran, their pins share the same containers, the same marks are set. A later
// call differs from it only in the values those containers hold, so the values are
// written into them and the object runs again in place.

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
    return v && h && v->vs == h->vs && isInlineScalar(v) && isSpareScalar(h) &&
           sc_strcmp(value->name(), held->name()) == 0;
}

// Nothing watches the run: no animation, profile, special breakpoint or panel.
bool unobserved(const Context* function) {
    const ModelSession& session = modelSession();
    return !session.execFlowEnabled && !session.dataFlowEnabled && !profilerEnabled() &&
           !interpSession().specialBreakpoints && !function->showOnExec();
}

}  // namespace

bool UserFunc::bodyRunsAlone() const {
    if (numDevices() != 1 || numOutputs() != 1 || !outputAt(1)->isDataPin() ||
        !outputBufferAt(1)->wasPinged())
        return false;
    NPortDevice* body = deviceAt(0);
    OutBuffer* out = outputBufferAt(1);
    if (!body->isKindOf(NPortSym::classRecord()) || !static_cast<NPortSym*>(body)->canRerunInPlace() ||
        body->inputAt(0)->hasConnection() || body->sequenceOutput()->hasSuccessors() || body->exceptionHandler() ||
        body->numOutputs() != 1 ||
        body->outputAt(1)->signal() != out->inputAt(1)->signal())
        return false;
    const OutputTerm* result = body->outputAt(1);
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
    return true;
}

Container* UserFunc::quickCall(Container** area, int count, Container* spare, bool lent) {
    if (!quickReady_ || isExecuting() || count != numInputs() || count > 64 || numDevices() != 1 || !unobserved(this))
        return nullptr;
    OutBuffer* out = outputBufferAt(1);
    NPortDevice* body = deviceAt(0);
    if (!body->isKindOf(NPortSym::classRecord()) || out->inputAt(1)->signal() != body->outputAt(1)->signal())
        return nullptr;
    // A lent value an input would convert would carry the conversion away with it.
    if (lent)
        for (std::int16_t n = 1; n <= count; ++n)
            if (!takesPlace(area[n - 1], inputBufferAt(n)->outputAt(1)->signal())) return nullptr;
    Container* held[64];
    bool runs = true;
    {
        // As the whole call checks them: every argument before any is taken, the pins
        // forgetting them whatever the outcome.
        struct Forget {
            UserFunc* f;
            ~Forget() {
                for (std::int16_t n = 1; n <= f->numInputs(); ++n) f->inputAt(n)->signal(nullptr)->rawSignal(nullptr);
            }
        } forget{this};
        for (std::int16_t n = 1; n <= count && runs; ++n) {
            InputTerm* pin = inputAt(n);
            pin->verify(area[n - 1]);
            held[n - 1] = inputBufferAt(n)->outputAt(1)->signal();
            // A lent value the input took as it is was checked against the same container.
            runs = (lent && pin->signal() == area[n - 1]) || takesPlace(pin->signal(), held[n - 1]);
        }
        if (runs)
            for (std::int16_t n = 1; n <= count; ++n)
                assignScalarInPlace(const_cast<QDC*>(held[n - 1]->qdp()), inputAt(n)->signal()->qdp());
    }
    // A value left in place on a refusal is replaced by the whole call's own. A body
    // that declined once is not tried again before the next pre-run: a refusal costs
    // the checks twice.
    if (!runs || !static_cast<NPortSym*>(body)->rerunInPlace()) {
        quickReady_ = false;
        quickDeclined_ = true;
        return nullptr;
    }
    // The function owns its arguments; their values stay in the containers it keeps.
    for (int i = 0; i < count && !lent; ++i) {
        area[i]->free();
        area[i] = nullptr;
    }
    for (std::int16_t n = 1; n <= count; ++n)
        if (!inputBufferAt(n)->hasExecutedFlag()) inputBufferAt(n)->setHasExecutedFlag(true);
    if (!body->hasExecutedFlag()) body->setHasExecutedFlag(true);
    if (!out->hasExecutedFlag()) out->setHasExecutedFlag(true);
    out->setEnvironment(runSession());
    const Container* answer = out->inputAt(1)->signal();
    if (spare && takesPlace(answer, spare)) {
        assignScalarInPlace(spare->writableQdp(), answer->qdp());
        return spare;
    }
    return static_cast<Container*>(answer->copy());
}

}  // namespace qel
