// ContextCarrier: the Generate sub-menu of a user function's window, which places a
// ready-made object calling the function: a Call, a Formula or an If/Then/Else call,
// and the formulas that show and hide its panel.

#include <string>

#include "editor/callgenerator.h"
#include "editor/contextcarrier.h"
#include "model/context.h"
#include "model/inputterm.h"
#include "model/runcontrol.h"
#include "model/userfunc.h"

namespace qel {

namespace {

// The kinds of Call the main window makes for a user function (its browser's kinds).
constexpr int localCall = 1, importedCall = 2;

}  // namespace

bool ContextCarrier::genCallBoxAllowed() const { return notRunning() && !qel::isPaused(); }

// An imported function is called through its library.
std::string ContextCarrier::nameString() const {
    const Context* m = contextModel();
    if (!m || !m->name()) return {};
    const auto* function = dynamic_cast<const UserFunc*>(m);
    const char* library = function && m->isImported() ? function->libraryName() : nullptr;
    return library ? std::string(library) + "." + m->name() : std::string(m->name());
}

std::string ContextCarrier::inputTermList() const {
    const Context* m = contextModel();
    std::string list;
    for (std::int16_t i = 1; m && i <= m->numInputs(); ++i) {
        if (i > 1) list += ", ";
        list += m->inputAt(i)->name();
    }
    return list;
}

CallGenerator ContextCarrier::callGenerator() const {
    return {nameString(), inputTermList(), notImported() ? localCall : importedCall};
}

ContextCarrier* ContextCarrier::genCallBox() {
    callGenerator().callBox();
    return this;
}

ContextCarrier* ContextCarrier::genFormulaCallBox() {
    callGenerator().formulaCallBox();
    return this;
}

ContextCarrier* ContextCarrier::genIfThenElseBox() {
    callGenerator().ifThenElseBox();
    return this;
}

ContextCarrier* ContextCarrier::genShowPanel() {
    callGenerator().showPanel();
    return this;
}

ContextCarrier* ContextCarrier::genHidePanel() {
    callGenerator().hidePanel();
    return this;
}

}  // namespace qel
