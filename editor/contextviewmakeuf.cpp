// ContextView: turning the selected objects into a local user function of the program.
// The objects move into the function; each join that crossed the selection's border is
// cut at a new pin of the function, and a Formula that calls the function takes the
// selection's place with the outer halves of those joins, so the program computes the
// same. The joins are remade in the model first; the work area then draws the caller
// and its lines as it draws objects that have no frame yet.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/linedialog.h"
#include "kinds/formula.h"
#include "model/context.h"
#include "model/inbuffer.h"
#include "model/inputterm.h"
#include "model/ipfiler.h"
#include "model/nportdev.h"
#include "model/outbuffer.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"
#include "model/userfunc.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "expr/symbolicexpr.h"
#include "runtime/escapeframe.h"
#include "toolkit/dispdriver.h"

namespace qel {

namespace {

struct Join {
    NPortDevice* source;
    std::int16_t sourcePin;
    NPortDevice* destination;
    std::int16_t destinationPin;
};

using PinKey = std::pair<NPortDevice*, std::int16_t>;

bool isIn(const std::vector<NPortDevice*>& list, const NPortDevice* d) {
    for (const NPortDevice* x : list)
        if (x == d) return true;
    return false;
}

// Every join into an input of the objects, with the joins into the context's outputs.
std::vector<Join> joinsInto(const std::vector<NPortDevice*>& objects, Context* ctx) {
    std::vector<Join> joins;
    auto collect = [&](NPortDevice* d) {
        for (std::int16_t i = 0; i <= d->numInputs(); ++i)
            if (InputTerm* in = d->inputAt(i); in && in->sourceDevice())
                joins.push_back({in->sourceDevice(), in->sourcePin(), d, i});
    };
    for (NPortDevice* d : objects) collect(d);
    for (std::int16_t n = 1; n <= ctx->numOutputs(); ++n)
        if (OutBuffer* b = ctx->outputBufferAt(n)) collect(b);
    return joins;
}

// A pin name the function has not used yet: the inside pin's own, else a free default.
std::string freshName(const NPortDevice* f, const char* wanted, bool input) {
    const bool taken = !wanted || !*wanted || (input ? f->inputNamed(wanted) != nullptr : f->outputNamed(wanted) != nullptr) ||
                       (input ? f->outputNamed(wanted) != nullptr : f->inputNamed(wanted) != nullptr);
    if (!taken) return wanted;
    return input ? f->nextInputName() : f->nextOutputName();
}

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

    Owned<Collection> frames(localSelectList());
    std::vector<DevCarrier*> selected;
    std::vector<NPortDevice*> objects;
    PackedPoint low(32767, 32767), high(-32768, -32768);
    for (int i = 0; frames && i < frames->size(); ++i) {
        auto* f = static_cast<DevCarrier*>(frames->at(i));
        if (!f->device()) continue;
        selected.push_back(f);
        objects.push_back(f->device());
        const PackedPoint o = f->outsideOrigin(), c = f->outsideCorner();
        low = {std::min(low.x(), o.x()), std::min(low.y(), o.y())};
        high = {std::max(high.x(), c.x()), std::max(high.y(), c.y())};
    }
    std::vector<NPortDevice*> outside;
    for (int i = 0; i < ctx->numDevices(); ++i)
        if (!isIn(objects, ctx->deviceAt(i))) outside.push_back(ctx->deviceAt(i));
    std::vector<Join> joins = joinsInto(objects, ctx);
    for (const Join& j : joinsInto(outside, ctx))
        if (isIn(objects, j.source)) joins.push_back(j);
    // A Formula hands back one value.
    std::map<PinKey, int> leaving;
    for (const Join& j : joins)
        if (isIn(objects, j.source) && !isIn(objects, j.destination) && j.sourcePin > 0) leaving[{j.source, j.sourcePin}];
    if (leaving.size() > 1) notImplementedYet("a call of a user function with two or more outputs");

    ctx->stopProgram();
    auto* function = static_cast<UserFunc*>(UserFunc::new_());
    function->devTypeIndex(IPFiler::indexOfDeviceName("USERFUNCTION"));
    function->name(name);
    function->IDNumber(-1);
    root->addLocalUFCheckForDups(function, true);

    for (DevCarrier* f : selected) {
        unSelectDevice(f);
        f->freeConnections();
        removeDevice(f);
        f->free();
    }
    for (NPortDevice* d : objects) function->addDevice(d);

    std::map<PinKey, std::int16_t> inputs, outputs;
    std::vector<Join> outer;
    for (const Join& j : joins) {
        const bool fromInside = isIn(objects, j.source), toInside = isIn(objects, j.destination);
        if (fromInside && toInside) {
            j.destination->connectInputTo(j.destinationPin, j.source, j.sourcePin);
        } else if (toInside && j.destinationPin == 0) {
            outer.push_back({j.source, j.sourcePin, nullptr, 0});
        } else if (toInside) {
            auto [at, added] = inputs.try_emplace({j.source, j.sourcePin}, 0);
            if (added) {
                at->second = static_cast<std::int16_t>(function->numInputs() + 1);
                const std::string pin = freshName(function, j.destination->inputAt(j.destinationPin)->name(), true);
                InputTerm* made = function->addDataInputAt(pin.c_str(), at->second);
                made->requireType(j.destination->inputAt(j.destinationPin)->requiredType());
                made->requireShape(j.destination->inputAt(j.destinationPin)->requiredShape());
                outer.push_back({j.source, j.sourcePin, nullptr, at->second});
            }
            j.destination->connectInputTo(j.destinationPin, function->inputBufferAt(at->second), 1);
        } else if (j.sourcePin == 0) {
            outer.push_back({nullptr, 0, j.destination, j.destinationPin});
        } else {
            auto [at, added] = outputs.try_emplace({j.source, j.sourcePin}, 0);
            if (added) {
                at->second = static_cast<std::int16_t>(function->numOutputs() + 1);
                const std::string pin = freshName(function, j.source->outputAt(j.sourcePin)->name(), false);
                function->addDataOutputAt(pin.c_str(), at->second);
                function->outputBufferAt(at->second)->connectInputTo(1, j.source, j.sourcePin);
            }
            outer.push_back({nullptr, 1, j.destination, j.destinationPin});
        }
    }

    NPortDevice* caller = makeCaller(function);
    ctx->addDevice(caller);
    for (const Join& j : outer) {
        // The sequence input takes the first of several sequence lines that entered.
        if (j.source && !caller->inputAt(j.destinationPin)->sourceDevice())
            caller->connectInputTo(j.destinationPin, j.source, j.sourcePin);
        else if (!j.source)
            j.destination->connectInputTo(j.destinationPin, caller, j.sourcePin);
    }
    function->uncompile();
    ctx->uncompile();

    placeUnplacedObjects();
    if (DevCarrier* frame = presentationViewFor(caller)) {
        if (!selected.empty()) {
            const PackedPoint middle((low.x() + high.x()) / 2, (low.y() + high.y()) / 2);
            frame->outsideOrigin(middle - PackedPoint(frame->outsideWidth() / 2, frame->outsideHeight() / 2));
            frame->snapToGrid();
            frame->updateLines(true);
        }
        selectDevice(frame);
    }
    computeBounds();
    display();
    setModified();
    return function;
}

}  // namespace qel
