/*
 * Steps a loop one pass per call of executeWith(). The first call stores start, end and step; a
 * later one looks at how the last pass ended before it moves the index. Both paths then meet in
 * the range test, so a range that is finished at its start runs no pass.
 */
#include "kinds/loopobject.h"

#include "engine/looprange.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "values/container.h"
#include "values/inferredtype.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(LoopObject, "C@@ddd");

NPortDevice* LoopObject::inferTypes() {
    if (OutputTerm* out = outputAt(1))
        out->inferredType(carriesIndex() ? InferredType::newRealScalar() : InferredType::newNilNil());
    return NPortDevice::inferTypes();
}

ControlCode LoopObject::executeWith(InterpThread* thread) {
    if (!isActive()) {
        (void)QContext::executeWith(thread);
        if (carriesIndex()) {
            index_ = startValue();
            thru_ = thruValue();
            step_ = stepValue();
        } else {
            execIteratorInit();
        }
    } else {
        // An Exit is handed on as it is, while a Break is answered with Done, the same code as a
        // range that has run out.
        switch (static_cast<ControlCode>(returnCode())) {
            case ControlCode::Exit:
                return ControlCode::Exit;
            case ControlCode::Break:
                return ControlCode::Done;
            default:
                // Only later runs step, so the first pass gets the start value itself.
                if (carriesIndex()) stepLoopIndex(index_, step_);
        }
    }
    if (carriesIndex()) {
        if (loopFinished(index_, thru_, step_)) return ControlCode::Done;
        putOnOutput(valueAt(index_));
    }
    return postSubThread();
}

void LoopObject::putOnOutput(double value) {
    OutputTerm* out = outputAt(1);
    if (!out) return;
    Container* held = out->signal();
    auto* real = held && held->isReal() ? static_cast<Real*>(held) : nullptr;
    // Mostly the double the last pass left, written in place.
    if (real && real->storeInPlace(value)) return;
    // A scalar Real that declined the store in place is set through its setter; anything else, or
    // an empty output, gives way to a new Real.
    if (real && real->isScalar())
        real->realValue(value);
    else
        out->replaceSignal(static_cast<Real*>(Real::new_())->realValue(value));
}

}  // namespace qel
