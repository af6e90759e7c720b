// ContextView: turning the selected objects, or a user object, into a local user
// function of the program.
// The objects move into the function; each join that crossed the selection's border is
// cut at a new pin of the function, and a Call object that calls the function takes the
// selection's place with the outer halves of those joins, so the program computes the
// same. The objects keep their places in the function's work area; the work area draws
// the caller and its lines as it draws objects that have no frame yet, and a user
// object's lines keep their paths to the Call.

#include <functional>
#include <string>
#include <vector>

#include "editor/connection.h"
#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/iconview.h"
#include "editor/pinremoval.h"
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
#include "runtime/namederrors.h"
#include "toolkit/dispdriver.h"
#include "toolkit/mdiframe.h"
#include "toolkit/pixmapview.h"

namespace qel {

namespace {

// The caller: a Call object named after the function, whose pins are the function's:
// data inputs unlocked and optional with the function's requirements, data outputs
// locked; a control pin, trigger or exception pin gives the Call its own of that kind.
// A control pin the Call cannot take is left out. inputPins and outputPins, when given,
// receive the Call's pin for each of the function's (0 for none).
NPortDevice* makeCaller(UserFunc* function, std::vector<std::int16_t>* inputPins = nullptr,
                        std::vector<std::int16_t>* outputPins = nullptr) {
    Owned<NPortDevice> held(newStandInOfKind("CALL"));
    auto* call = dynamic_cast<Call*>(held.get());
    if (!call) errNamed(NamedError::cannotMakeCall);
    std::vector<std::int16_t> ins(function->numInputs() + 1, 0), outs(function->numOutputs() + 1, 0);
    for (std::int16_t i = 1; i <= function->numInputs(); ++i) {
        const InputTerm* from = function->inputAt(i);
        const auto next = static_cast<std::int16_t>(call->numInputs() + 1);
        if (from->isControlPin()) {
            escGuard([&] { call->addControlInputNamedAt(from->name(), next); },
                     [&](int) {
                         errClear();
                         if (call->numInputs() == next) call->deleteInput(next);
                     });
        } else if (from->isTriggerPin()) {
            call->addExternalTrigger();
        } else if (from->isDataPin()) {
            InputTerm* pin = call->addDataInputAt(from->name(), next);
            pin->unlock();
            pin->optional(true);
            pin->requireType(from->requiredType());
            pin->requireShape(from->requiredShape());
        }
        if (call->numInputs() == next) ins[i] = next;
    }
    for (std::int16_t i = 1; i <= function->numOutputs(); ++i) {
        const OutputTerm* from = function->outputAt(i);
        const auto next = static_cast<std::int16_t>(call->numOutputs() + 1);
        if (from->isExceptionPin()) {
            call->addExceptionHandler();
        } else if (from->isDataPin()) {
            OutputTerm* pin = call->addDataOutputAt(from->name(), next);
            pin->optional(true);
            pin->lock();
        }
        if (call->numOutputs() == next) outs[i] = next;
    }
    call->function(function->name());
    call->parmModeStr("rev30");
    call->name(("Call " + std::string(function->name())).c_str());
    if (inputPins) *inputPins = std::move(ins);
    if (outputPins) *outputPins = std::move(outs);
    return held.release();
}

// A join at one of the object's pins: the pin, and the other end (the object itself for
// a join from its output back into its input).
struct OuterJoin {
    bool input;
    std::int16_t pin;
    NPortDevice* other;
    std::int16_t otherPin;
};

// Every join at the object's pins, taken apart; a join into itself is kept once.
std::vector<OuterJoin> cutOuterJoins(NPortDevice* object) {
    std::vector<OuterJoin> joins;
    for (std::int16_t n = 0; n <= object->numInputs(); ++n)
        if (NPortDevice* source = object->inputAt(n)->sourceDevice()) {
            joins.push_back({true, n, source, object->inputAt(n)->sourcePin()});
            object->disconnectInput(n);
        }
    for (std::int16_t n = 0; n <= object->numOutputs(); ++n) {
        const OutputTerm* out = object->outputAt(n);
        while (out->numConnections() > 0) {
            const int last = out->numConnections() - 1;
            NPortDevice* destination = out->destDeviceAt(last);
            const std::int16_t pin = out->destPinAt(last);
            joins.push_back({false, n, destination, pin});
            destination->disconnectInput(pin);
        }
    }
    return joins;
}

struct IconPicture {
    std::string file;
    std::uint8_t mode = IconView::modeCentered;
};

IconPicture pictureOf(DevCarrier* frame) {
    auto* face = frame ? dynamic_cast<IconView*>(frame->iconViewIfExists()) : nullptr;
    const PixmapView* shown = face ? face->pixmapView() : nullptr;
    if (!shown || !shown->fileName()) return {};
    return {shown->fileName(), face->pictureMode()};
}

void showPicture(DevCarrier* frame, const IconPicture& picture) {
    if (picture.file.empty()) return;
    auto* face = dynamic_cast<IconView*>(frame->iconView());
    if (!face) return;
    face->removeCurrentImage();
    face->pictureMode(picture.mode);
    face->attachImage(picture.file.c_str());
    frame->clientViewExtent(face->defaultExtent());
}

// A line at the user object's icon: the icon's pin, the other end and the path.
struct KeptLine {
    bool atInput;
    std::int16_t pin;
    LineEnd* other;
    std::int16_t otherPin;
    std::vector<PackedPoint> points;
};

std::vector<KeptLine> keepLinesAt(DevCarrier* icon) {
    std::vector<KeptLine> kept;
    if (!icon) return kept;
    Owned<Collection> lines(Collection::new_());
    ContextView::collectLinesAt(icon, lines.get());
    for (int i = 0; i < lines->size(); ++i) {
        const auto* line = static_cast<Connection*>(lines->at(i));
        const bool atInput = line->destDevice() == icon;
        if (atInput && line->sourceDevice() == icon) continue;
        KeptLine k{atInput, atInput ? line->destPin() : line->sourcePin(),
                   atInput ? line->sourceDevice() : line->destDevice(), atInput ? line->sourcePin() : line->destPin(),
                   {line->pointList(), line->pointList() + line->numPoints()}};
        kept.push_back(std::move(k));
    }
    return kept;
}

// A line at the Call that joins what a kept line joined takes the kept path, its end
// moved onto the Call's pin along the last segment's direction, so every segment stays
// level or upright. A straight line whose end moved keeps its new path.
void restoreKeptShapes(DevCarrier* call, const std::vector<KeptLine>& kept,
                       const std::function<std::int16_t(bool, std::int16_t)>& callPin) {
    Owned<Collection> lines(Collection::new_());
    ContextView::collectLinesAt(call, lines.get());
    for (int i = 0; i < lines->size(); ++i) {
        auto* line = static_cast<Connection*>(lines->at(i));
        const bool atInput = line->destDevice() == call;
        const std::int16_t pin = atInput ? line->destPin() : line->sourcePin();
        LineEnd* other = atInput ? line->sourceDevice() : line->destDevice();
        const std::int16_t otherPin = atInput ? line->sourcePin() : line->destPin();
        for (const KeptLine& k : kept) {
            if (k.atInput != atInput || callPin(atInput, k.pin) != pin || k.other != other || k.otherPin != otherPin)
                continue;
            std::vector<PackedPoint> path = k.points;
            if (path.size() < 2) break;
            const PackedPoint end = atInput ? line->endPt() : line->startPt();
            const PackedPoint far = atInput ? line->startPt() : line->endPt();
            if ((atInput ? path.front() : path.back()) != far) break;
            const std::size_t e = atInput ? path.size() - 1 : 0, next = atInput ? e - 1 : 1;
            if (path[e] != end) {
                if (path.size() < 3) break;
                if (path[next].y() == path[e].y())
                    path[next] = {path[next].x(), end.y()};
                else
                    path[next] = {end.x(), path[next].y()};
                path[e] = end;
            }
            line->reset();
            for (const PackedPoint p : path) line->addPoint(p);
            line->resetBounds();
            break;
        }
    }
}

// Where the edit window was: out of the main window, open, or open as an icon.
struct WindowPlace {
    enum { closed, open, minimized } state = closed;
    PackedPoint origin;
};

WindowPlace takeWindowOut(ContextCarrier* window) {
    MDIFrame* main = mainMDIFrame();
    if (!window || !main || !main->isInMDIWindowList(window)) return {};
    WindowPlace place;
    place.state = window->isMinimized() ? WindowPlace::minimized : WindowPlace::open;
    place.origin = window->outsideOrigin();
    main->detachWindow(window);
    return place;
}

void bringWindowBack(ContextCarrier* window, const WindowPlace& place) {
    MDIFrame* main = mainMDIFrame();
    if (!window || !main || place.state == WindowPlace::closed) return;
    window->prepareToOpen();
    if (place.state == WindowPlace::minimized) window->setMinimizedState();
    main->attachWindowAt(window, place.origin);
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
    while (askName(title, label, name)) {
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

// The user object itself becomes the function, so its pins keep their names and its
// objects their lines; the Call object takes the user object's place and its outer
// joins pin for pin, control and trigger pins included, which a function cannot have.
UserFunc* ContextView::makeUserFunctionOf(Context* object, const char* name) {
    if (!notRunning()) errNumber(900);
    Context* ctx = contextModel();
    auto* root = ctx ? dynamic_cast<RootContext*>(ctx->rootContext()) : nullptr;
    if (!root || !object || object->context() != ctx || object->isUserFunction() || object->isImported()) return nullptr;
    if (root->functionExists(name)) errNumberWithStrStr(621, name, " (function name)");
    ctx->stopProgram();
    DevCarrier* icon = presentationViewFor(object);
    // Built now, from its saved text when it was never opened, so that the function keeps
    // the user object's layout.
    ContextCarrier* window = ContextCarrier::forContext(object);
    if (icon) unSelectDevice(icon);
    if (window && window->detailViewIfExists()) window->detailView()->unSelectAll();
    object->unpingInputs();
    WindowPlace windowPlace = takeWindowOut(window);
    if (window) {
        // Its views must be built while they can still read their context.
        if (window->detailViewAvailable()) window->detailView();
        if (window->hasPanelView()) window->panelView();
        window->model(nullptr);
    }
    object->name(name);
    const std::vector<KeptLine> keptLines = keepLinesAt(icon);
    const std::vector<OuterJoin> joins = cutOuterJoins(object);
    const IconPicture picture = pictureOf(icon);
    const PackedPoint place = icon ? icon->outsideOrigin() : origin();
    if (icon) {
        icon->freeConnections();
        icon->erase();
        removeDevice(icon);
        icon->free();
    } else {
        ctx->removeDevice(object);
    }

    auto* function = static_cast<UserFunc*>(object->transformIntoKind(UserFunc::classRecord()));
    function->devTypeIndex(IPFiler::indexOfDeviceName("USERFUNCTION"));
    function->contextCarrier(nullptr);
    function->IDNumber(-1);
    root->addLocalUFCheckForDups(function, true);

    std::vector<std::int16_t> inputPins, outputPins;
    NPortDevice* call = makeCaller(function, &inputPins, &outputPins);
    ctx->addDevice(call);
    // A join whose pin the Call lacks, or that the Call's pin refuses, is dropped.
    auto callPin = [&](bool input, std::int16_t n) -> std::int16_t {
        if (n == 0) return 0;
        const auto& pins = input ? inputPins : outputPins;
        return n < static_cast<int>(pins.size()) ? pins[n] : 0;
    };
    for (const OuterJoin& j : joins) {
        const std::int16_t pin = callPin(j.input, j.pin);
        if (j.pin > 0 && pin == 0) continue;
        NPortDevice* other = j.other == object ? call : j.other;
        const std::int16_t otherPin = j.other == object ? callPin(!j.input, j.otherPin) : j.otherPin;
        if (j.other == object && j.otherPin > 0 && otherPin == 0) continue;
        escGuard(
            [&] {
                if (j.input)
                    call->connectInputTo(pin, other, otherPin);
                else
                    other->connectInputTo(otherPin, call, pin);
            },
            [](int) { errClear(); });
    }
    placeUnplacedObjects(EmptyArea::keep);
    if (DevCarrier* frame = presentationViewFor(call)) {
        frame->erase();
        showPicture(frame, picture);
        frame->outsideOrigin(place);
        frame->snapToGrid();
        frame->updateLines(true);
        restoreKeptShapes(frame, keptLines, callPin);
        frame->show();
    }

    if (window) window->model(function);
    for (std::int16_t i = function->numInputs(); i >= 1; --i)
        if (!function->inputAt(i)->isDataPin()) deletePinAnnounced(function, true, i);
    for (std::int16_t i = function->numOutputs(); i >= 1; --i)
        if (function->outputAt(i)->isExceptionPin()) deletePinAnnounced(function, false, i);
    function->uncompile();
    function->changedAt(Change::title, 0);
    ctx->uncompile();
    bringWindowBack(window, windowPlace);
    computeBounds();
    display();
    setModified();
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
