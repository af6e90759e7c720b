/*
 * Holds a history of input copies directly on the data outputs: a run moves each pointer one pin
 * further, puts a fresh copy on output 1 and frees the value that falls off the end. A value
 * marked shared on its pin is owned by this object, so clearing, deleting and freeing must settle
 * ownership before a pin goes.
 */
#include "kinds/shiftreg.h"

#include <string>

#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(ShiftReg, nullptr);

Object* ShiftReg::initialize() {
    Clearable::initialize();
    maxNumOutputs(unlimitedPins);
    return this;
}

Object* ShiftReg::free() {
    for (std::int16_t k = 1; k <= depth(); ++k) {
        OutputTerm* out = outputAt(k);
        // Only a shared value is taken for freeing; the pin lets go of it before held is destroyed
        // at the end of the pass.
        Owned<Container> held(out->isShared() ? out->signal() : nullptr);
        out->sharedSignal(nullptr);
    }
    return Clearable::free();
}

StrArray* ShiftReg::dataOutputNames() const {
    Owned<StrArray> names(StrArray::new_());
    names->addStr((std::to_string(depth()) + " Prev").c_str());
    return names.release();
}

Object* ShiftReg::awake() {
    Clearable::awake();
    markOptionalLast();
    return this;
}

void ShiftReg::markOptionalLast() {
    const std::int16_t n = depth();
    // Starts at 2, leaving output 1 as it is, and also clears the mark on a pin that is no longer
    // last.
    for (std::int16_t k = 2; k <= n; ++k) outputAt(k)->optional(k == n);
}

NPortDevice* ShiftReg::deleteOutput(std::int16_t n) {
    const std::int16_t last = depth();
    if (n < 1 || n >= last) {
        Clearable::deleteOutput(n);
        if (n >= 1 && n <= last) markOptionalLast();
        return this;
    }
    OutputTerm* lastPin = outputAt(last);
    Owned<Container> dropped(lastPin->isShared() ? lastPin->signal() : nullptr);
    // Runs downward so each pin reads its neighbour before that one is overwritten. Deleting
    // output 1 of Current, 1 Prev, 2 Prev leaves Current and 1 Prev, with the two newest values.
    for (std::int16_t k = last; k > n; --k) {
        OutputTerm* pin = outputAt(k);
        const OutputTerm* before = outputAt(static_cast<std::int16_t>(k - 1));
        const bool locked = pin->nameLocked();
        pin->lockName(false);
        pin->name(before->Terminal::name());
        pin->lockName(locked);
        pin->sharedSignal(before->signal());
    }
    // Output n + 1 now carries this value, so the pin must drop it before being deleted.
    outputAt(n)->sharedSignal(nullptr);
    Clearable::deleteOutput(n);
    markOptionalLast();
    return this;
}

void ShiftReg::clear() {
    for (std::int16_t k = 1; k <= depth(); ++k) {
        OutputTerm* out = outputAt(k);
        if (!out->signal() || !out->isShared()) continue;
        out->signal(out->signal());
        out->replaceSignal(nullptr);
    }
}

void ShiftReg::execute() {
    const std::int16_t n = depth();
    if (n < 1) raiseNamed(this, NamedError::shiftRegisterWithoutOutput);
    Container* in = inputAt(1)->signal();
    // A copy keeps the history unchanged when the input's value is later altered; a null input is
    // passed on as null.
    Owned<Container> latest(in ? static_cast<Container*>(in->copy()) : nullptr);
    OutputTerm* last = outputAt(n);
    Owned<Container> oldest(last->isShared() ? last->signal() : nullptr);
    // From the end back, so no value is lost: with three outputs holding c, b, a and input d, they
    // become d, c, b, and a is freed on return.
    for (std::int16_t k = n; k >= 2; --k) outputAt(k)->sharedSignal(outputAt(k - 1)->signal());
    outputAt(1)->sharedSignal(latest.release());
}

}  // namespace qel
