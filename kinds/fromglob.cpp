/*
 * Looks up a variable by name during the run and puts a copy of its value on the output. Before
 * the run, inferTypes looks the same name up among the declarations to give the output a type. A
 * changed name uncompiles the context, since that type may no longer fit.
 */
#include "kinds/fromglob.h"

#include <string>

#include "expr/namescope.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/cstring.h"
#include "values/inferredtype.h"

namespace qel {

QEL_DEFINE_CLASS(FromGlob, nullptr);

Object* FromGlob::initialize() {
    Globals::initialize();
    maxNumInputs(0);
    maxNumOutputs(1);
    return this;
}

void FromGlob::execute() {
    OutputTerm* out = nullptr;
    // The loop stops at the first data pin, so other kinds of output pin may come before it.
    for (std::int16_t n = 1; n <= numOutputs() && !out; ++n)
        if (outputAt(n)->isDataPin()) out = outputAt(n);
    if (!out) raiseNamed(this, NamedError::requiredOutputNotFound, "'Data'");
    const std::string name = globalNameStr();
    NameScope* names = scope();
    Container* value = nullptr;
    if (is50CompatMode()) {
        NsItem item;
        if (!names->findClosestItemNamedInto(name.c_str(), &item)) errorNumberWithStr(603, name.c_str());
        // The type is checked before isSet, so a name that is no variable gives 440 even when it
        // holds nothing.
        if (!isVariableNameSpaceType(item.type))
            errorNumberWithStrWithStrWithStr(440, nameSpaceTypeName(item.type),
                                             ", expected type Container for Get Variable: ", name.c_str());
        if (!item.isSet) errorNumberWithStr(445, name.c_str());
        value = dynamic_cast<Container*>(item.value);
    } else {
        bool notSetYet = false, found = false;
        value = names->findClosestVariableWithNameNotSetYetFound(name.c_str(), &notSetYet, &found);
        // notSetYet separates a declared variable without a value (445) from an unknown name
        // (603).
        if (!value) errorNumberWithStr(notSetYet ? 445 : 603, name.c_str());
    }
    // The copy keeps later changes to the output's value away from the stored variable.
    out->replaceSignal(value ? static_cast<Container*>(value->copy()) : nullptr);
}

NPortDevice* FromGlob::inferTypes() {
    auto* names = dynamic_cast<NameScope*>(context());
    // With a name input the name can change during the run, so no type is promised.
    const Container* declared = names && !globalNameInput() ? names->declaredValueOf(globalNameStr()) : nullptr;
    if (declared && numOutputs() > 0 && outputAt(1)->isDataPin())
        setOutputInferredTypeAtTo(1, InferredType::newTypeShape(declared->evaltype(), declared->shape()));
    return Globals::inferTypes();
}

void FromGlob::updateBecauseChangedAt(Object* sender, Change change, int index) {
    Globals::updateBecauseChangedAt(sender, change, index);
    if (sender == globalName() && isCompilerEnabled() && !isRunning() && context()) context()->uncompile();
}

}  // namespace qel
