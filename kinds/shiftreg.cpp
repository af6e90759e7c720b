#include "kinds/shiftreg.h"

#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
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
        Owned<Container> held(out->isShared() ? out->signal() : nullptr);
        out->sharedSignal(nullptr);
    }
    return Clearable::free();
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
    if (n < 1) errorNumberWithStr(999, "Must have at least one output");
    Container* in = inputAt(1)->signal();
    Owned<Container> latest(in ? static_cast<Container*>(in->copy()) : nullptr);
    OutputTerm* last = outputAt(n);
    Owned<Container> oldest(last->isShared() ? last->signal() : nullptr);
    for (std::int16_t k = n; k >= 2; --k) outputAt(k)->sharedSignal(outputAt(k - 1)->signal());
    outputAt(1)->sharedSignal(latest.release());
}

}  // namespace qel
