// DevCarrier: adding and deleting the object's pins from its menu and its pin strips.
// Every change stops the program, goes through the model, which tells its views (the
// frame follows in devcarrierlines.cpp), marks the program modified and uncompiles.

#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/listdlg.h"
#include "editor/pinremoval.h"
#include "model/context.h"
#include "model/inputterm.h"
#include "model/nportdev.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "toolkit/dispdriver.h"

#include <string>

namespace qel {

namespace {

// The offered names the object does not use yet, as the list dialog shows them; the
// first is the dialog's current text.
int offerUnused(ListDlg* dialog, const StrArray* names, const NPortDevice* m, bool inputs) {
    // Counts only the names put into the dialog. Offered A, B and C with B in use, the dialog
    // lists A and C, shows A as its text, and the result is 2. A null list gives 0.
    int count = 0;
    for (int i = 0; names && i < names->size(); ++i) {
        const char* name = names->strAt(i);
        if (inputs ? m->inputNamed(name) != nullptr : m->outputNamed(name) != nullptr) continue;
        dialog->addStr(name);
        if (count++ == 0) dialog->str(name);
    }
    return count;
}

void runCentred(ListDlg* dialog, bool& accepted) {
    // The extent is set before centring, since the centred position depends on the size. A
    // cancelled dialog returns null from edit(), which leaves accepted false.
    dialog->setDefaultExtent();
    if (currentDispDriver) dialog->centerWithin(currentDispDriver);
    accepted = dialog->edit() != nullptr;
}

// With no name offered, the default one; taken already, the next free default name.
std::string defaultPinName(const NPortDevice* m, bool input) {
    const char* name = input ? "DataInput" : "DataOutput";
    if (!(input ? static_cast<Terminal*>(m->inputNamed(name)) : m->outputNamed(name))) return name;
    return input ? m->nextInputName() : m->nextOutputName();
}

// The name to add: none offered gives the default, one is taken at once, several are
// chosen in the dialog; an empty answer is a cancel.
std::string chooseName(NPortDevice* m, bool input) {
    Owned<StrArray> names(input ? m->dataInputNames() : m->dataOutputNames());
    // The dialog is made even when it will not be shown, because offerUnused() collects the names
    // in it and the single-name case reads its answer back from there.
    Owned<ListDlg> dialog(ListDlg::new_());
    dialog->title(input ? "Select input to add" : "Select output to add");
    const int count = offerUnused(dialog.get(), names.get(), m, input);
    if (count == 0) return defaultPinName(m, input);
    if (count == 1) return dialog->strAt(0);
    bool accepted = false;
    runCentred(dialog.get(), accepted);
    return accepted && dialog->str() ? dialog->str() : "";
}

// The result tells only whether the model is absent; a running program is dealt with by
// errNumber(900). Every method here that changes pins calls this before it touches the model.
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

// Unlike the data pins, control inputs are not held back by isLocked(), and neither is the
// exception handler below.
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
    if (refused(this)) return this;
    NPortDevice* m = device();
    const std::string name = chooseName(m, true);
    // A cancel leaves before stopProgram(), so nothing has been touched yet.
    if (name.empty()) return this;
    m->stopProgram();
    openView();
    // A negative position means after the last data input: with two data inputs the new one
    // becomes number 3.
    if (p < 0) p = static_cast<std::int16_t>(m->numDataInputs() + 1);
    m->addDataInputAt(name.c_str(), p);
    // Announced only once the model holds the pin, because the frame's addInputAt() takes
    // numInputs() as already counting the new one when it shifts its line records.
    m->changedAt(Change::inputAdded, p);
    setModified();
    m->uncompile();
    return this;
}

DevCarrier* DevCarrier::addDataOutputAt(std::int16_t p) {
    if (refused(this)) return this;
    NPortDevice* m = device();
    const std::string name = chooseName(m, false);
    if (name.empty()) return this;
    m->stopProgram();
    openView();
    if (p < 0) p = static_cast<std::int16_t>(m->numDataOutputs() + 1);
    Owned<StrArray> added(m->outputsToAddForName(name.c_str()));
    // One name can stand for several outputs. Each is announced right after it is added, as the
    // frame makes room for one slot per announcement. With two data outputs, p of -1 and two
    // names, the pins become 3 and 4.
    for (int i = 0; added && i < added->size(); ++i, ++p) {
        m->addDataOutputAt(added->strAt(i), p);
        m->changedAt(Change::outputAdded, p);
    }
    setModified();
    m->uncompile();
    // A user object's callers read its outputs when they compile.
    if (auto* c = dynamic_cast<Context*>(m); c && (c->isUserObject() || c->isUserFunction())) c->uncompileCallers();
    return this;
}

// A trigger input stays the last input.
DevCarrier* DevCarrier::addControlInput() {
    if (refused(this)) return this;
    NPortDevice* m = device();
    Owned<StrArray> names(m->controlInputNames());
    Owned<ListDlg> dialog(ListDlg::new_());
    dialog->title("Select input to add");
    // There is no default name for a control input, so an empty offer is an error here, where
    // chooseName() would fall back to one.
    if (offerUnused(dialog.get(), names.get(), m, true) == 0) raiseNamed(this, NamedError::noControlInputLeft);
    bool accepted = false;
    runCentred(dialog.get(), accepted);
    if (!accepted) return this;
    // The name is taken by its place in the list, not from the dialog's text, so accepting without
    // a selected entry raises error 303.
    const int k = dialog->selectedStrOffset();
    if (k < 0) classRecord()->errorNumberWithStr(303, "name from list");
    const std::string name = dialog->strAt(k);
    m->stopProgram();
    openView();
    const std::int16_t n = m->numInputs();
    // With three inputs of which the last is a trigger, the new pin takes 3 and the trigger moves
    // up to 4; without a trigger the new pin is 4. The test for n >= 1 keeps pin 0 from being
    // taken for the trigger, so an object with no numbered inputs gets pin 1.
    const auto p = static_cast<std::int16_t>(n >= 1 && m->inputAt(n)->isTriggerPin() ? n : n + 1);
    m->addControlInputNamedAt(name.c_str(), p);
    m->changedAt(Change::inputAdded, p);
    setModified();
    m->uncompile();
    return this;
}

DevCarrier* DevCarrier::addExceptionHandler() {
    if (refused(this)) return this;
    NPortDevice* m = device();
    m->stopProgram();
    m->addExceptionHandler();
    // numOutputs() is read after the addition, so it gives the number of the new pin, which is
    // announced as the last output.
    m->changedAt(Change::outputAdded, m->numOutputs());
    setModified();
    m->uncompile();
    return this;
}

// Only optional pins are listed; the choice is found again by its place among them.
DevCarrier* DevCarrier::deletePinChosen(bool input) {
    if (refused(this)) return this;
    NPortDevice* m = device();
    if (input && currentDispDriver) currentDispDriver->setFocus(static_cast<View*>(nullptr));
    Owned<ListDlg> dialog(ListDlg::new_());
    dialog->title(input ? "Choose an input to delete" : "Choose an output to delete");
    // The count is itself a valid index and pin 0 exists beside the numbered ones, so both loops
    // below run from 0 to count inclusive.
    const int count = input ? m->numInputs() : m->numOutputs();
    auto pinAt = [&](int i) -> Terminal* {
        const auto n = static_cast<std::int16_t>(i);
        return input ? static_cast<Terminal*>(m->inputAt(n)) : m->outputAt(n);
    };
    bool first = true;
    for (int i = 0; i <= count; ++i)
        if (Terminal* pin = pinAt(i); pin && pin->isOptional()) {
            dialog->addStr(pin->name());
            if (first) dialog->str(pin->name()), first = false;
        }
    dialog->setDefaultExtent();
    dialog->outsideOrigin(bottomCenter());
    if (!dialog->edit()) return this;
    const std::string chosen = dialog->str() ? dialog->str() : "";
    const int k = dialog->selectedStrOffset();
    // This loop must use the same test and order as the one that filled the list. If pins 1 and 3
    // are optional, the list holds those two; choosing entry 1 takes seen from -1 to 0 at pin 1
    // and to 1 at pin 3, so found is 3. With no entry selected k is negative, nothing matches, and
    // error 405 follows.
    int seen = -1, found = -1;
    for (int i = 0; i <= count && found < 0; ++i)
        if (Terminal* pin = pinAt(i); pin && pin->isOptional() && ++seen == k) found = i;
    const char* what = input ? "as an input terminal name to delete" : "as an output terminal name to delete";
    if (found < 0) errorNumberWithStrWithStr(405, chosen.c_str(), what);
    // The dialog's text can differ from the selected entry, so the pin found by place must also
    // carry the chosen name before it is deleted.
    if (!sc_strieq(pinAt(found)->name(), chosen.c_str())) raiseNamed(this, NamedError::deletedPinNameMismatch);
    return input ? deleteInputPin(static_cast<std::int16_t>(found)) : deleteOutputPin(static_cast<std::int16_t>(found));
}

DevCarrier* DevCarrier::deletePin(bool input, std::int16_t n) {
    if (refused(this)) return this;
    NPortDevice* m = device();
    const int count = input ? m->numInputs() : m->numOutputs();
    // The range is tested before the model is asked, so a number outside 0 to count gives null and
    // ends, like a pin that is not optional, in a beep with nothing changed.
    const Terminal* pin = n >= 0 && n <= count ? (input ? static_cast<Terminal*>(m->inputAt(n)) : m->outputAt(n)) : nullptr;
    if (!pin || !pin->isOptional()) {
        if (errorState.errorReporter) errorState.errorReporter->errorBeep();
        return this;
    }
    m->stopProgram();
    openView();
    // No changedAt() is sent from here, unlike in the add methods; the announcing is left to this
    // call.
    deletePinAnnounced(m, input, n);
    return setModified();
}

}  // namespace qel
