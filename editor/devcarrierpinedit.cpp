// DevCarrier: adding and deleting the object's pins from its menu and its pin strips.
// Every change stops the program, goes through the model, which tells its views (the
// frame follows in devcarrierlines.cpp), marks the program modified and uncompiles.

#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/pinedits.h"
#include "editor/pinremoval.h"
#include "model/inputterm.h"
#include "model/nportdev.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "toolkit/dispdriver.h"

namespace qel {

namespace {

bool refused(const DevCarrier* f) {
    if (!f->notRunning()) errNumber(900);
    return !f->device();
}

}  // namespace

bool DevCarrier::moreDataInputsAllowed() const {
    const NPortDevice* m = device();
    return notRunning() && m && m->moreDataInputsAllowed() && notImported() && !m->isLocked();
}

bool DevCarrier::moreDataOutputsAllowed() const {
    const NPortDevice* m = device();
    return notRunning() && m && m->moreDataOutputsAllowed() && notImported() && !m->isLocked();
}

bool DevCarrier::moreControlInputsAllowed() const {
    const NPortDevice* m = device();
    return notRunning() && m && m->moreControlInputsAllowed() && notImported();
}

bool DevCarrier::exceptionHandlerAllowed() const {
    const NPortDevice* m = device();
    return notRunning() && m && m->exceptionHandlerAllowed() && notImported();
}

bool DevCarrier::deleteInputsAllowed() const {
    const NPortDevice* m = device();
    return notRunning() && notImported() && m && !m->isLocked() && m->hasOptionalInputs();
}

bool DevCarrier::deleteOutputsAllowed() const {
    const NPortDevice* m = device();
    return notRunning() && notImported() && m && !m->isLocked() && m->hasOptionalOutputs();
}

DevCarrier* DevCarrier::addDataInputAt(std::int16_t p) {
    if (!refused(this)) pinedits::addDataInputAt(device(), p, [this] { openView(); });
    return this;
}

DevCarrier* DevCarrier::addDataOutputAt(std::int16_t p) {
    if (!refused(this)) pinedits::addDataOutputAt(device(), p, [this] { openView(); });
    return this;
}

DevCarrier* DevCarrier::addControlInput() {
    if (!refused(this)) pinedits::addControlInput(device(), [this] { openView(); });
    return this;
}

DevCarrier* DevCarrier::addExceptionHandler() {
    if (!refused(this)) pinedits::addExceptionHandler(device());
    return this;
}

DevCarrier* DevCarrier::deletePinChosen(bool input) {
    if (refused(this)) return this;
    const int found = pinedits::chooseOptionalPin(device(), input, bottomCenter());
    if (found < 0) return this;
    return input ? deleteInputPin(static_cast<std::int16_t>(found)) : deleteOutputPin(static_cast<std::int16_t>(found));
}

DevCarrier* DevCarrier::deletePin(bool input, std::int16_t n) {
    if (refused(this)) return this;
    NPortDevice* m = device();
    const int count = input ? m->numInputs() : m->numOutputs();
    const Terminal* pin = n >= 0 && n <= count ? (input ? static_cast<Terminal*>(m->inputAt(n)) : m->outputAt(n)) : nullptr;
    if (!pin || !pin->isOptional()) {
        if (errorState.errorReporter) errorState.errorReporter->errorBeep();
        return this;
    }
    m->stopProgram();
    openView();
    deletePinAnnounced(m, input, n);
    return setModified();
}

}  // namespace qel
