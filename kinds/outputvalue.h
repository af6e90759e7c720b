#pragma once

// The value an output of a kind carries from run to run: reused while it is of the class
// wanted, else replaced.

#include "model/outputterm.h"
#include "values/container.h"

namespace qel {

// The output's value when it is of exactly that class (a Waveform is no Real here),
// else a new one put on the output.
template <class Value>
Value* valueOn(OutputTerm* out) {
    if (Container* value = out->signal(); value && value->class_() == Value::classRecord())
        return static_cast<Value*>(value);
    auto* made = static_cast<Value*>(Value::new_());
    out->replaceSignal(made);
    return made;
}

// The output's value takes a copy of the value: copied into when of its class, else a
// copy replaces it.
inline Container* copyOnto(OutputTerm* out, const Container* value) {
    Container* held = out->signal();
    if (held && held->class_() == value->class_()) {
        held->copyFrom(value);
        return held;
    }
    auto* copy = static_cast<Container*>(value->copy());
    out->replaceSignal(copy);
    return copy;
}

}  // namespace qel
