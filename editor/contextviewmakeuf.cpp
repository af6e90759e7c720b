// ContextView: turning the selected objects into a local user function of the program.
// The objects move into the function; each join that crossed the selection's border is
// cut at a new pin of the function, and a Formula that calls the function takes the
// selection's place with the outer halves of those joins, so the program computes the
// same. The objects keep their places in the function's work area; the work area draws
// the caller and its lines as it draws objects that have no frame yet.

#include <functional>
#include <string>
#include <vector>

#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/linedialog.h"
#include "editor/selectionsplit.h"
#include "kinds/formula.h"
#include "model/context.h"
#include "model/inputterm.h"
#include "model/ipfiler.h"
#include "model/nportdev.h"
#include "model/rootcontext.h"
#include "model/userfunc.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "expr/symbolicexpr.h"
#include "runtime/escapeframe.h"
#include "toolkit/dispdriver.h"

namespace qel {

namespace {

// The caller: a Formula whose inputs carry the function's input names and whose text
// calls it with them.
NPortDevice* makeCaller(UserFunc* function) {
    NPortDevice* caller = IPFiler::newDeviceOfKind(IPFiler::indexOfDeviceName("FORMULA"));
    Owned<NPortDevice> held(caller);
    while (caller->numInputs() > 0) caller->deleteInput(caller->numInputs());
    while (caller->numOutputs() > 0) caller->deleteOutput(caller->numOutputs());
    if (!caller->sequenceInput()) caller->addSequencePins();
    std::string args;
    for (std::int16_t i = 1; i <= function->numInputs(); ++i) {
        const char* n = function->inputAt(i)->name();
        caller->addDataInputAt(n, i);
        args += (i > 1 ? ", " : "") + std::string(n);
    }
    caller->addDataOutputAt("Result", 1);
    const std::string text = std::string(function->name()) + "(" + args + ")";
    if (auto* formula = dynamic_cast<Formula*>(caller))
        formula->function(text.c_str());
    else
        caller->name(text.c_str());
    return held.release();
}

void reportNow(const std::function<void()>& raise) {
    escGuard(raise, [](int) {
        if (errorState.errorReporter) errorState.errorReporter->reportError();
        errClear();
    });
}

}  // namespace

bool ContextView::createSubAllowed() const { return notRunning() && notImported(); }

// An invalid or taken name is reported and asked for again.
ContextView* ContextView::createUserFunction() {
    Context* ctx = contextModel();
    auto* root = ctx ? dynamic_cast<RootContext*>(ctx->rootContext()) : nullptr;
    if (!root) return this;
    std::string name = root->uniqueUFName();
    while (askLine("Create UserFunction", "Function Name:", name)) {
        if (!SymbolicExpr::isValidNameIsIO(name.c_str(), false)) {
            reportNow([&] { errNumberWithStrStr(629, name.c_str(), ""); });
        } else if (root->functionExists(name.c_str())) {
            reportNow([&] { errNumberWithStrStr(621, name.c_str(), " (function name)"); });
        } else {
            makeUserFunctionNamed(name.c_str());
            break;
        }
    }
    return this;
}

UserFunc* ContextView::makeUserFunctionNamed(const char* name) {
    if (!notRunning()) errNumber(900);
    Context* ctx = contextModel();
    auto* root = ctx ? dynamic_cast<RootContext*>(ctx->rootContext()) : nullptr;
    if (!root) return nullptr;
    if (root->functionExists(name)) errNumberWithStrStr(621, name, " (function name)");

    std::vector<NPortDevice*> objects;
    PackedPoint low, high;
    const std::vector<DevCarrier*> frames = selectedFramesInOrder(objects, low, high);
    const SelectionSplit split = SelectionSplit::of(ctx, objects);
    // A Formula hands back one value.
    if (split.numOutputs() > 1) notImplementedYet("a call of a user function with two or more outputs");

    ctx->stopProgram();
    auto* function = static_cast<UserFunc*>(UserFunc::new_());
    function->devTypeIndex(IPFiler::indexOfDeviceName("USERFUNCTION"));
    function->name(name);
    function->IDNumber(-1);
    root->addLocalUFCheckForDups(function, true);
    moveFramesInto(function, split, frames);

    placeStandIn(makeCaller(function), function, split, low, high, !frames.empty());
    return function;
}

}  // namespace qel
