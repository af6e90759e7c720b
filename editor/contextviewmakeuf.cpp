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
#include "runtime/collection.h"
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
    Owned<NPortDevice> held(newStandInOfKind("CALL"));
    auto* call = dynamic_cast<Call*>(held.get());
    if (!call) errNumberWithStr(999, "Can't make a Call object");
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

// Asks until the name is a valid one that no function of the program has; false after
// Cancel.
bool askFunctionName(RootContext* root, const char* title, const char* label, std::string& name) {
    while (askLine(title, label, name)) {
        if (!SymbolicExpr::isValidNameIsIO(name.c_str(), false))
            reportNow([&] { errNumberWithStrStr(629, name.c_str(), ""); });
        else if (root->functionExists(name.c_str()))
            reportNow([&] { errNumberWithStrStr(621, name.c_str(), " (function name)"); });
        else
            return true;
    }
    return false;
}

}  // namespace

bool ContextView::createSubAllowed() const { return notRunning() && notImported(); }

// An invalid or taken name is reported and asked for again.
ContextView* ContextView::createUserFunction() {
    Context* ctx = contextModel();
    auto* root = ctx ? dynamic_cast<RootContext*>(ctx->rootContext()) : nullptr;
    if (!root) return this;
    std::string name = root->uniqueUFName();
    if (askFunctionName(root, "Create UserFunction", "Function Name:", name)) makeUserFunctionNamed(name.c_str());
    return this;
}

// The user object's own name serves unless it is the default, taken or no valid name.
ContextView* ContextView::userObjectToFunction(Context* object) {
    Context* ctx = contextModel();
    auto* root = ctx ? dynamic_cast<RootContext*>(ctx->rootContext()) : nullptr;
    if (!root || !object) return this;
    if (!notRunning()) errNumber(900);
    std::string name = object->name();
    const bool ask = name == "UserObject" || root->functionExists(name.c_str()) ||
                     !SymbolicExpr::isValidNameIsIO(name.c_str(), false);
    if (ask && !askFunctionName(root, "Make UserFunction", "Function Name", name)) return this;
    makeUserFunctionOf(object, name.c_str());
    return this;
}

// The user object's objects come out where they stand and go at once into the function,
// whose Call object then takes the user object's place and its sequence lines (which
// unpacking drops).
UserFunc* ContextView::makeUserFunctionOf(Context* object, const char* name) {
    if (!notRunning()) errNumber(900);
    Context* ctx = contextModel();
    auto* root = ctx ? dynamic_cast<RootContext*>(ctx->rootContext()) : nullptr;
    if (!root || !object || object->context() != ctx || object->isUserFunction() || object->isImported()) return nullptr;
    if (root->functionExists(name)) errNumberWithStrStr(621, name, " (function name)");
    DevCarrier* frame = presentationViewFor(object);
    const PackedPoint place = frame ? frame->outsideOrigin() : origin();
    NPortDevice* runBy = object->inputAt(0) ? object->inputAt(0)->sourceDevice() : nullptr;
    const std::int16_t runByPin = runBy ? object->inputAt(0)->sourcePin() : 0;
    std::vector<std::pair<NPortDevice*, std::int16_t>> runs;
    if (const OutputTerm* done = object->outputAt(0))
        for (int k = 0; k < done->numConnections(); ++k) runs.emplace_back(done->destDeviceAt(k), done->destPinAt(k));

    unpackUserObjectAt(object, place);
    UserFunc* function = makeUserFunctionNamed(name);
    Owned<Collection> selected(localSelectList());
    auto* call = selected->size() == 1 ? dynamic_cast<DevCarrier*>(selected->at(0)) : nullptr;
    if (!function || !call) return function;
    call->erase();
    call->outsideOrigin(place);
    call->snapToGrid();
    NPortDevice* caller = call->device();
    if (runBy && caller->sequenceInput() && !caller->inputAt(0)->sourceDevice())
        caller->connectInputTo(0, runBy, runByPin);
    for (const auto& [destination, pin] : runs)
        if (caller->sequenceOutput() && !destination->inputAt(pin)->sourceDevice())
            destination->connectInputTo(pin, caller, 0);
    drawUnshownLines(framesByModel());
    call->updateLines(true);
    call->show();
    computeBounds();
    display();
    return function;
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
