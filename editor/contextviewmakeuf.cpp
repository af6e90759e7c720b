// ContextView: turning the selected objects into a local user function of the program.
// The objects move into the function; each join that crossed the selection's border is
// cut at a new pin of the function, and a Call object that calls the function takes the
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
#include "kinds/callfunc.h"
#include "model/context.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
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

// The caller: a Call object named after the function, whose pins are the function's:
// inputs unlocked and optional with the function's requirements, outputs locked.
NPortDevice* makeCaller(UserFunc* function) {
    Owned<NPortDevice> held(IPFiler::newDeviceOfKind(IPFiler::indexOfDeviceName("CALL")));
    auto* call = dynamic_cast<Call*>(held.get());
    if (!call) errNumberWithStr(999, "Can't make a Call object");
    while (call->numInputs() > 0) call->deleteInput(call->numInputs());
    while (call->numOutputs() > 0) call->deleteOutput(call->numOutputs());
    if (!call->sequenceInput()) call->addSequencePins();
    for (std::int16_t i = 1; i <= function->numInputs(); ++i) {
        const InputTerm* from = function->inputAt(i);
        InputTerm* pin = call->addDataInputAt(from->name(), i);
        pin->unlock();
        pin->optional(true);
        pin->requireType(from->requiredType());
        pin->requireShape(from->requiredShape());
    }
    for (std::int16_t i = 1; i <= function->numOutputs(); ++i) {
        OutputTerm* pin = call->addDataOutputAt(function->outputAt(i)->name(), i);
        pin->optional(true);
        pin->lock();
    }
    call->function(function->name());
    call->parmModeStr("rev30");
    call->name(("Call " + std::string(function->name())).c_str());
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
