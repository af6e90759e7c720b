// Call Function's pins made to follow the called function's parameters.

#include <algorithm>
#include <string>
#include <vector>

#include "extcall/dllfunc.h"
#include "extcall/rpcfunc.h"
#include "kinds/callfunc.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "model/userfunc.h"
#include "runtime/change.h"
#include "values/container.h"

namespace qel {
namespace {

struct Param {
    std::string name;
    std::int16_t type = 0;
    std::int16_t shape = SHAPE_ANY;
};

struct Signature {
    std::vector<Param> inputs;
    std::vector<std::string> outputs;
};

// Reduces the three kinds of function to one list of input parameters and one of output names, in
// order. Names are copied, so the result does not depend on the function's own strings. An object
// of another kind gives empty lists, which would make matchPins remove the data pins.
Signature signatureOf(Object* f, bool charStarOutputs) {
    Signature s;
    if (auto* c = dynamic_cast<DLLFunc*>(f)) {
        // Set on the function object itself, and ahead of the loops, because it decides whether a
        // char * parameter counts as an output too.
        c->charStarIsValidOutput(charStarOutputs);
        for (int n = 1; n <= c->numInputs(); ++n) {
            const CParam* p = c->inputAt(n);
            const bool scalar = (p->passBy & passLevelMask) == 0;
            s.inputs.push_back({p->name, pinTypeOf(p->type), scalar ? SHAPE_SCALAR : SHAPE_ANY});
        }
        for (int n = 1; n <= c->numOutputs(); ++n) s.outputs.push_back(c->outputNameAt(n));
    } else if (auto* r = dynamic_cast<RPCFunc*>(f)) {
        for (const RemotePin& p : r->inputs())
            s.inputs.push_back({p.name, static_cast<std::int16_t>(p.type), static_cast<std::int16_t>(p.shape)});
        for (const RemotePin& p : r->outputs()) s.outputs.push_back(p.name);
    } else if (auto* u = dynamic_cast<UserFunc*>(f)) {
        // Control pins are not parameters, so a place in s.inputs can be lower than the pin's
        // number.
        for (std::int16_t n = 1; n <= u->numInputs(); ++n)
            if (InputTerm* pin = u->inputAt(n); pin->isDataPin())
                s.inputs.push_back({pin->name(), pin->requiredType(), pin->requiredShape()});
        for (std::int16_t n = 1; n <= u->numOutputs(); ++n)
            if (OutputTerm* pin = u->outputAt(n); pin && pin->isDataPin()) s.outputs.push_back(pin->name());
    }
    return s;
}

Terminal* pinAt(Call* c, bool input, std::int16_t n) {
    // The cast gives both arms one type, since InputTerm* and OutputTerm* do not convert to each
    // other.
    return input ? static_cast<Terminal*>(c->inputAt(n)) : c->outputAt(n);
}
std::int16_t pinCount(Call* c, bool input) { return input ? c->numInputs() : c->numOutputs(); }
int dataCount(Call* c, bool input) { return input ? c->numDataInputs() : c->numDataOutputs(); }

// The pin number of data pin j (from 1), or one past the last data pin.
std::int16_t dataPinNumber(Call* c, bool input, int j) {
    // With pins data, control, data, j = 2 gives 3 and j = 3 gives 4. With data, control, j = 2
    // gives 2, so a new data pin goes in ahead of the trailing control pin. Without data pins the
    // answer is 1.
    std::int16_t after = 1;
    for (std::int16_t n = 1; n <= pinCount(c, input); ++n) {
        if (!pinAt(c, input, n)->isDataPin()) continue;
        if (--j == 0) return n;
        after = static_cast<std::int16_t>(n + 1);
    }
    return after;
}

// Removes the data pins the names do not hold, last first, until there are as many as
// names, then makes the pins missing at their places.
void matchPins(Call* c, bool input, const std::vector<std::string>& names) {
    const auto wanted = static_cast<int>(names.size());
    auto named = [&](const char* name) { return std::find(names.begin(), names.end(), name) != names.end(); };
    // Going downwards keeps the numbers of the pins still to be visited valid after a deletion.
    // Pins A, X, C against names A, C lose X; pins X, Y against the name A lose only Y, and X
    // stays for configurePinout to rename.
    for (std::int16_t n = pinCount(c, input); n >= 1 && dataCount(c, input) > wanted; --n) {
        Terminal* pin = pinAt(c, input, n);
        if (!pin->isDataPin() || named(pin->name())) continue;
        c->changedAt(input ? Change::inputDeleting : Change::outputDeleting, n);
        input ? c->deleteInput(n) : c->deleteOutput(n);
        c->changedAt(input ? Change::inputDeleted : Change::outputDeleted, n);
    }
    // Each step leaves at least j data pins, so j stays within names while pins are short. Pins A,
    // C against A, B, C: A matches, C differs from B, B goes in at C's number and the loop ends.
    for (int j = 1; dataCount(c, input) < wanted; ++j) {
        const std::int16_t n = dataPinNumber(c, input, j);
        const std::string& name = names[std::size_t(j - 1)];
        // The count is tested first because n may be one past the last pin.
        if (j <= dataCount(c, input) && name == pinAt(c, input, n)->name()) continue;
        if (input) {
            c->addDataInputAt(name.c_str(), n);
        } else {
            c->addDataOutputAt(name.c_str(), n);
        }
        c->changedAt(input ? Change::inputAdded : Change::outputAdded, n);
    }
}

}  // namespace

void Call::configurePinout() {
    Object* f = boundFunction();
    if (f) {
        const Signature s = signatureOf(f, parmMode_ != rev2x22);
        std::vector<std::string> inputNames;
        for (const Param& p : s.inputs) inputNames.push_back(p.name);
        matchPins(this, true, inputNames);
        matchPins(this, false, s.outputs);
        const int inputs = std::min<int>(numDataInputs(), static_cast<int>(s.inputs.size()));
        // Names are set by place even where matchPins changed nothing, since it stops once the
        // count is right. An unnamed parameter gets a generated name.
        for (int j = 1; j <= inputs; ++j) {
            InputTerm* pin = inputAt(dataPinNumber(this, true, j));
            const Param& p = s.inputs[std::size_t(j - 1)];
            pin->unlock();
            pin->name(p.name.empty() ? nextInputName() : p.name.c_str());
            pin->requireType(p.type);
            pin->requireShape(p.shape);
            pin->changed(Change::title);
        }
        const int outputs = std::min<int>(numDataOutputs(), static_cast<int>(s.outputs.size()));
        for (int j = 1; j <= outputs; ++j) {
            OutputTerm* pin = outputAt(dataPinNumber(this, false, j));
            const std::string& name = s.outputs[std::size_t(j - 1)];
            pin->unlock();
            pin->name(name.empty() ? nextOutputName() : name.c_str());
            pin->optional(true);
            pin->lock();
            pin->changed(Change::title);
        }
    }
    // Reached without a function too.
    setModified();
    // The next call looks the name up again, as the editor's pins now follow it.
    if (symFunc_) unbind();
    uncompile();
}

}  // namespace qel
