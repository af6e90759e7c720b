/*
 * Holds a thread at an object until a confirmation arrives, under two ways of running. In the
 * asynchronous one executeAsyncStart() reports itself blocked and confirm() unblocks it; in the
 * other executeWith() puts the thread to sleep and isReady() lets it go on once triggered. Both
 * share executing_, set when the wait begins and cleared when it ends, which also decides whether
 * a function key press counts.
 */
#include "kinds/confirm.h"

#include <string>

#include "model/outputterm.h"
#include "runtime/change.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/typedprops.h"
#include "values/enum.h"
#include "values/inferredtype.h"

namespace qel {

QEL_DEFINE_CLASS(Confirm, "CCCC@",
                 QEL_METHOD("controlPinConfirm", &Confirm::controlPinConfirm));

namespace {

// The row of nulls closes the table; initialize() skips it when it fills the enumeration.
constexpr PropEnumEntry functionKeys[] = {
    {"F1", "Function Key 1", 1},   {"F2", "Function Key 2", 2},   {"F3", "Function Key 3", 3},
    {"F4", "Function Key 4", 4},   {"F5", "Function Key 5", 5},   {"F6", "Function Key 6", 6},
    {"F7", "Function Key 7", 7},   {"F8", "Function Key 8", 8},   {"F9", "Function Key 9", 9},
    {"F10", "Function Key 10", 10}, {"F11", "Function Key 11", 11}, {"F12", "Function Key 12", 12},
    {nullptr, nullptr, 0},
};

}  // namespace

Object* Confirm::initialize() {
    NPortDevice::initialize();
    maxNumInputs(0);
    maxNumOutputs(1);
    fKeys_ = Enum::new_();
    for (const PropEnumEntry& key : functionKeys)
        if (key.internalName) fKeys_->addEnumStrValue(key.internalName, key.value);
    // F1 is just the preselected key: it confirms nothing until fKeyAssigned_ is set.
    fKeys_->enumValue(1);
    return this;
}

Object* Confirm::free() {
    // The keys are withdrawn while the object is still whole, so that the hooks are not left with
    // a pointer to a freed one.
    receiveFunctionKeys(false);
    if (fKeys_) fKeys_->free();
    fKeys_ = nullptr;
    return NPortDevice::free();
}

PropertyList* Confirm::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    TypedProps<Confirm>(list.get())
        .add<propBoolean, &Confirm::isEnterButton, &Confirm::isEnterButton, true>("enterButton",
                                                                                  "Assign to Enter Button")
        .add<propBoolean, &Confirm::isEscapeButton, &Confirm::isEscapeButton, true>("escapeButton",
                                                                                    "Assign to Escape Button")
        .enumerationWhen<&Confirm::assignedToFKey, &Confirm::assignToFKey, &Confirm::isAssigned2FKey>(
            "isAssigned2FKey", "Assign to Function Key", functionKeys);
    return list.release();
}

Confirm* Confirm::isEnterButton(bool flag) {
    enterButton_ = flag;
    return this;
}

Confirm* Confirm::isEscapeButton(bool flag) {
    escapeButton_ = flag;
    return this;
}

Confirm* Confirm::isAssigned2FKey(bool flag) {
    fKeyAssigned_ = flag;
    receiveFunctionKeys(flag);
    return this;
}

Confirm::FunctionKeyHooks& Confirm::functionKeyHooks() {
    static FunctionKeyHooks hooks;
    return hooks;
}

// offeredKeys_ remembers what the hooks were last told, so setting the same flag twice makes one
// offer. Unless both hooks are there nothing is recorded, and a later call can still make the
// offer.
void Confirm::receiveFunctionKeys(bool flag) {
    const FunctionKeyHooks& hooks = functionKeyHooks();
    if (flag == offeredKeys_ || !hooks.offer || !hooks.withdraw) return;
    flag ? hooks.offer(this) : hooks.withdraw(this);
    offeredKeys_ = flag;
}

std::int32_t Confirm::assignedToFKey() const { return fKeys_->enumValue(); }

Confirm* Confirm::assignToFKey(std::int32_t key) {
    // The range is checked before the enumeration changes: 12 is accepted, 0 and 13 raise error
    // 301.
    if (key < 1 || key > 12) errorNumberWithIntWithIntWithInt(301, key, 1, 12);
    fKeys_->enumValue(key);
    return isAssigned2FKey(true);
}

bool Confirm::takesFunctionKey(std::int32_t key) const { return fKeyAssigned_ && executing_ && key == assignedToFKey(); }

bool Confirm::functionKey(std::int32_t key) {
    if (takesFunctionKey(key)) confirm();
    return false;
}

Confirm* Confirm::confirm() {
    // The trigger serves the sleeping mode, where isReady() and executeWith() look for it;
    // unblockAsync() serves the asynchronous one.
    trigger();
    unblockAsync();
    return this;
}

Confirm* Confirm::controlPinConfirm() {
    trigger();
    return this;
}

Confirm* Confirm::waitBegins() {
    executing_ = true;
    changed(Change::waitBegins);
    return this;
}

Confirm* Confirm::waitEnds() {
    executing_ = false;
    changed(Change::waitEnds);
    return this;
}

int Confirm::executeAsyncStart() {
    // Only a confirmation given while the object waits releases it.
    terminate();
    waitBegins();
    return asyncBlocked;
}

void Confirm::executeAsyncStop() { waitEnds(); }

// Usually visited twice. The first visit finds no trigger, activates the object and answers
// Asleep; the visit after the confirmation ends the wait and lets the base class finish.
ControlCode Confirm::executeWith(InterpThread* thread) {
    if (triggered()) {
        waitEnds();
        return NPortDevice::executeWith(thread);
    }
    this->thread(thread);
    activate();
    // A repeated visit during the wait does not announce it again.
    if (!executing_) waitBegins();
    return ControlCode::Asleep;
}

// Once the object is active, a trigger during the wait is what makes it ready; before that the
// base class's rule applies.
bool Confirm::isReady() {
    if (isActive()) return executing_ && triggered();
    return NPortDevice::isReady();
}

NPortDevice* Confirm::deactivate() {
    executing_ = false;
    return NPortDevice::deactivate();
}

NPortDevice* Confirm::postRun(bool endedInError) {
    NPortDevice::postRun(endedInError);
    // Sent whether or not a wait was in progress, so that views also leave the waiting state after
    // a run that stopped in the middle of one.
    changed(Change::waitEnds);
    return this;
}

NPortDevice* Confirm::inferTypes() {
    if (numOutputs() >= 1) outputAt(1)->inferredType(InferredType::newNilNil());
    return NPortDevice::inferTypes();
}

}  // namespace qel
