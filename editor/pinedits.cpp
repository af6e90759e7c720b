/*
 * Settles which pin is meant before touching the object: the name comes from a default, from the
 * one candidate left or from a list dialog, and a cancel returns with program and model unchanged.
 * Once it is settled, the add functions run one fixed sequence: stop the program, let the caller
 * show the object, change the model, announce the position, mark modified, uncompile. The
 * exception handler needs no name and starts there directly. chooseOptionalPin deletes nothing; it
 * only returns a position for its caller to act on.
 */
#include "editor/pinedits.h"

#include <string>

#include "editor/listdlg.h"
#include "model/context.h"
#include "model/inputterm.h"
#include "model/nportdev.h"
#include "model/outputterm.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "toolkit/dispdriver.h"

namespace qel::pinedits {

namespace {

// The offered names the object does not use yet, as the list dialog shows them; the
// first is the dialog's current text.
int offerUnused(ListDlg* dialog, const StrArray* names, const NPortDevice* m, bool inputs) {
    // A null list counts as an empty one. Inputs are checked against inputs and outputs against
    // outputs, so one name may serve on both sides. The count equals the rows added here, which
    // lets chooseName take row 0 when the answer is 1.
    int count = 0;
    for (int i = 0; names && i < names->size(); ++i) {
        const char* name = names->strAt(i);
        if (inputs ? m->inputNamed(name) != nullptr : m->outputNamed(name) != nullptr) continue;
        dialog->addStr(name);
        if (count++ == 0) dialog->str(name);
    }
    return count;
}

bool runCentred(ListDlg* dialog) {
    // The dialog gets its size first, because centring depends on it.
    dialog->setDefaultExtent();
    if (currentDispDriver) dialog->centerWithin(currentDispDriver);
    return dialog->edit() != nullptr;
}

// With no name offered, the default one; taken already, the next free default name.
std::string defaultPinName(const NPortDevice* m, bool input) {
    const char* name = input ? "DataInput" : "DataOutput";
    // The first data input is called DataInput; while that name is in use, nextInputName()
    // supplies another.
    if (!(input ? static_cast<Terminal*>(m->inputNamed(name)) : m->outputNamed(name))) return name;
    return input ? m->nextInputName() : m->nextOutputName();
}

// The name to add: none offered gives the default, one is taken at once, several are
// chosen in the dialog; an empty answer is a cancel.
std::string chooseName(NPortDevice* m, bool input) {
    Owned<StrArray> names(input ? m->dataInputNames() : m->dataOutputNames());
    Owned<ListDlg> dialog(ListDlg::new_());
    dialog->title(input ? "Select input to add" : "Select output to add");
    const int count = offerUnused(dialog.get(), names.get(), m, input);
    // Returning a std::string copies the text before the dialog that holds it goes out of scope.
    if (count == 0) return defaultPinName(m, input);
    if (count == 1) return dialog->strAt(0);
    return runCentred(dialog.get()) && dialog->str() ? dialog->str() : "";
}

}  // namespace

bool addDataInputAt(NPortDevice* m, std::int16_t p, const std::function<void()>& showing) {
    const std::string name = chooseName(m, true);
    if (name.empty()) return false;
    m->stopProgram();
    showing();
    // Positions count from 1: with three data inputs, -1 becomes 4.
    if (p < 0) p = static_cast<std::int16_t>(m->numDataInputs() + 1);
    m->addDataInputAt(name.c_str(), p);
    m->changedAt(Change::inputAdded, p);
    m->setModified();
    m->uncompile();
    return true;
}

bool addDataOutputAt(NPortDevice* m, std::int16_t p, const std::function<void()>& showing) {
    const std::string name = chooseName(m, false);
    if (name.empty()) return false;
    m->stopProgram();
    showing();
    if (p < 0) p = static_cast<std::int16_t>(m->numDataOutputs() + 1);
    // One chosen name can stand for several outputs. Each is announced at its own position right
    // after it is added, so starting at 2 three names go to 2, 3 and 4. A null list adds no pin,
    // but the object is still marked modified and uncompiled.
    Owned<StrArray> added(m->outputsToAddForName(name.c_str()));
    for (int i = 0; added && i < added->size(); ++i, ++p) {
        m->addDataOutputAt(added->strAt(i), p);
        m->changedAt(Change::outputAdded, p);
    }
    m->setModified();
    m->uncompile();
    // A user object's callers read its outputs when they compile.
    if (auto* c = dynamic_cast<Context*>(m); c && (c->isUserObject() || c->isUserFunction())) c->uncompileCallers();
    return true;
}

bool addControlInput(NPortDevice* m, const std::function<void()>& showing) {
    Owned<StrArray> names(m->controlInputNames());
    Owned<ListDlg> dialog(ListDlg::new_());
    dialog->title("Select input to add");
    // Control inputs have no default name to fall back on, so an empty offer is an error. A single
    // name still goes through the dialog, unlike a data pin.
    if (offerUnused(dialog.get(), names.get(), m, true) == 0) raiseNamed(m, NamedError::noControlInputLeft);
    if (!runCentred(dialog.get())) return false;
    // The name is taken by its row, and a negative row, meaning no selection in the list, raises
    // error 303.
    const int k = dialog->selectedStrOffset();
    if (k < 0) m->errorNumberWithStr(303, "name from list");
    const std::string name = dialog->strAt(k);
    m->stopProgram();
    showing();
    const std::int16_t n = m->numInputs();
    // With four inputs of which the last is the trigger, the new pin takes position 4 and the
    // trigger moves to 5; without a trigger it takes 5. The test n >= 1 keeps inputAt from being
    // asked for an input when there are none.
    const auto p = static_cast<std::int16_t>(n >= 1 && m->inputAt(n)->isTriggerPin() ? n : n + 1);
    m->addControlInputNamedAt(name.c_str(), p);
    m->changedAt(Change::inputAdded, p);
    m->setModified();
    m->uncompile();
    return true;
}

void addExceptionHandler(NPortDevice* m) {
    m->stopProgram();
    m->addExceptionHandler();
    // numOutputs() is read after the add, so the announced position already counts the handler.
    m->changedAt(Change::outputAdded, m->numOutputs());
    m->setModified();
    m->uncompile();
}

// Only optional pins are listed; the choice is found again by its place among them.
int chooseOptionalPin(NPortDevice* m, bool input, PackedPoint at) {
    if (input && currentDispDriver) currentDispDriver->setFocus(static_cast<View*>(nullptr));
    Owned<ListDlg> dialog(ListDlg::new_());
    dialog->title(input ? "Choose an input to delete" : "Choose an output to delete");
    const int count = input ? m->numInputs() : m->numOutputs();
    auto pinAt = [&](int i) -> Terminal* {
        const auto n = static_cast<std::int16_t>(i);
        return input ? static_cast<Terminal*>(m->inputAt(n)) : m->outputAt(n);
    };
    bool first = true;
    // Position 0 is tried as well as 1 to count, and positions without a pin are skipped. The
    // second loop must walk the same range with the same test, or rows and pins would no longer
    // correspond.
    for (int i = 0; i <= count; ++i)
        if (Terminal* pin = pinAt(i); pin && pin->isOptional()) {
            dialog->addStr(pin->name());
            if (first) dialog->str(pin->name()), first = false;
        }
    dialog->setDefaultExtent();
    dialog->outsideOrigin(at);
    if (!dialog->edit()) return -1;
    const std::string chosen = dialog->str() ? dialog->str() : "";
    const int k = dialog->selectedStrOffset();
    // With optional pins at 2, 4 and 5, row 1 is found at position 4: seen becomes 0 at 2 and 1 at
    // 4. A row of -1 matches nothing, since seen is at least 0 when compared, and so ends in error
    // 405.
    int seen = -1, found = -1;
    for (int i = 0; i <= count && found < 0; ++i)
        if (Terminal* pin = pinAt(i); pin && pin->isOptional() && ++seen == k) found = i;
    const char* what = input ? "as an input terminal name to delete" : "as an output terminal name to delete";
    if (found < 0) m->errorNumberWithStrWithStr(405, chosen.c_str(), what);
    // A last check before the position is handed out for deletion: the pin found by place must
    // also bear the name the dialog shows.
    if (!sc_strieq(pinAt(found)->name(), chosen.c_str())) raiseNamed(m, NamedError::deletedPinNameMismatch);
    return found;
}

}  // namespace qel::pinedits
