/*
 * Keeps the one table of dialog hooks, raises the error for a missing screen and reads settings
 * that an input may override.
 */
#include "kinds/operatordialogs.h"

#include <cstdlib>

#include "model/inputterm.h"
#include "model/nportdev.h"
#include "runtime/object.h"
#include "values/container.h"

namespace qel {

OperatorDialogs& operatorDialogs() {
    static OperatorDialogs hooks;
    return hooks;
}

void cannotAskOperator(const Object* source) {
    const char* display = std::getenv("DISPLAY");
    source->errorNumberWithStr(914, display && *display ? display : "(no DISPLAY is set)");
}

}  // namespace qel

namespace qel {

std::string inputTextOr(const NPortDevice* device, const char* name, const std::string& fallback) {
    const InputTerm* in = device->inputNamed(name);
    Container* value = in ? in->signal() : nullptr;
    if (!value) return fallback;
    // A value without elements gives an empty text, not the fallback, which stands in for a
    // missing input or value.
    if (value->curNumElements() < 1) return "";
    return value->convertToStr(value->scalarValueAtOffset(0));
}

}  // namespace qel
