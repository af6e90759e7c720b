/*
 * Asks the operator in a pop-up and steers the flow by the answer. A kind can build its request
 * from place() and hand the result to answered(), which records the fired output and loads its
 * signal; propagate() and queryOutputPinsState() then work from that record. The recorded number
 * counts from 0 while outputs count from 1, and negative codes mean a time-out or no output. The
 * "Timeout" output sits right after the answers, so its place follows from their number.
 */
#include "kinds/dialog.h"

#include <cstring>

#include "kinds/operatordialogs.h"
#include "model/outputterm.h"
#include "runtime/change.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/stream.h"
#include "runtime/typedprops.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/longint.h"

namespace qel {

QEL_DEFINE_CLASS(Dialog, "iisCdC*ss");

Object* Dialog::initialize() {
    NPortDevice::initialize();
    popupTitle_ = defaultPopupTitle();
    return this;
}

PropertyList* Dialog::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    // autoTimeout is bound to the plain setter, so setting the property neither adds nor removes
    // the "Timeout" output; autoTimeoutTimeout does that.
    TypedProps<Dialog>(list.get())
        .add<propBoolean, &Dialog::autoTimeout, &Dialog::autoTimeout, false>("autoTimeout", "Dialog Auto Timeout")
        .real<&Dialog::timeout, &Dialog::timeout, &Dialog::defaultTimeout>("timeout", "Dialog Timeout")
        .add<propText, &Dialog::popupTitle, &Dialog::popupTitle, &Dialog::defaultPopupTitle>("popupTitle",
                                                                                           "Dialog Popup Title")
        .add<propBoolean, &Dialog::showTitle, &Dialog::showTitle, true>("showTitle", "Dialog Show Popup Title")
        .intPair<&Dialog::getPosition, &Dialog::setPosition, &Dialog::defaultPosition>(
            "position", "Dialog Popup Position", PROP_NOFIND)
        .intPair<&Dialog::getSize, &Dialog::setSize, &Dialog::defaultSize>("size", "Dialog Popup Size",
                                                                            PROP_HIDDEN | PROP_NOSAVE);
    return list.release();
}

Dialog* Dialog::showTitle(bool flag) {
    showTitle_ = flag;
    return this;
}

Dialog* Dialog::popupTitle(const char* text) {
    popupTitle_ = text ? text : "";
    return this;
}

void Dialog::getPosition(std::int32_t* x, std::int32_t* y) const {
    // Kept as a packed point: each half is 16 bits.
    *x = static_cast<std::int16_t>(x_);
    *y = static_cast<std::int16_t>(y_);
}

// Both values are stored unchanged, but getPosition narrows them to signed 16 bits: 65535 set here
// reads back, and reaches the pop-up through place(), as -1.
Dialog* Dialog::setPosition(std::int32_t x, std::int32_t y) {
    x_ = x;
    y_ = y;
    return this;
}

void Dialog::defaultPosition(std::int32_t* x, std::int32_t* y) const { *x = *y = 200; }

void Dialog::getSize(std::int32_t* width, std::int32_t* height) const {
    *width = width_;
    *height = height_;
}

void Dialog::defaultSize(std::int32_t* width, std::int32_t* height) const { *width = *height = 100; }

Dialog* Dialog::autoTimeout(bool flag) {
    autoTimeout_ = flag;
    return this;
}

Dialog* Dialog::timeout(const double* seconds) {
    timeout_ = *seconds;
    return this;
}

Dialog* Dialog::autoTimeoutTimeout(bool flag, double seconds) {
    timeout_ = seconds;
    if (flag == autoTimeout_) return this;
    autoTimeout_ = flag;
    // Outputs count from 1 and the answers come first: with two answers the "Timeout" output is
    // number 3.
    const auto at = static_cast<std::int16_t>(numButtons_ + 1);
    if (flag) {
        addOutputTermAt(at, "Timeout");
    } else {
        // Listeners are told while the output still exists, and again once it is gone.
        changedAt(Change::outputDeleting, at);
        deleteOutput(at);
        changedAt(Change::outputDeleted, at);
    }
    setModified();
    // The set of outputs has changed, so what was compiled for the old set no longer holds.
    uncompile();
    return this;
}

OutputTerm* Dialog::addOutputTermAt(std::int16_t n, const char* name) {
    OutputTerm* pin = addOutputAt(n);
    // The name is locked, so it is unlocked for the rename and locked again. Listeners hear of the
    // output after this, when it has its final name.
    if (pin->isDataPin() && n > 0) {
        pin->lockName(false);
        pin->name(name);
        pin->lockName(true);
    }
    changedAt(Change::outputAdded, n);
    return pin;
}

void Dialog::getComponentFrom(const char* name, Stream* reader) {
    // An older form of the time-out, read and dropped.
    if (std::strcmp(name, "timeoutValue") == 0) {
        // The number must still be consumed, or the next component would be read from the wrong
        // place.
        reader->nextReal();
        return;
    }
    if (look_.read(this, name, reader)) return;
    NPortDevice::getComponentFrom(name, reader);
}

// fired needs room for numOutputs() bytes; slot n - 1 stands for output n.
void Dialog::queryOutputPinsState(std::uint8_t* fired) const {
    for (std::int16_t n = 1; n <= numOutputs(); ++n) fired[n - 1] = 0;
    if (firedOutput_ == firedTimeout && numButtons_ < numOutputs()) fired[numButtons_] = 1;
    if (firedOutput_ >= 0 && firedOutput_ < numOutputs()) fired[firedOutput_] = 1;
}

OutputTerm* Dialog::firedPin() const {
    if (firedOutput_ == firedTimeout) return numButtons_ < numOutputs() ? outputAt(numButtons_ + 1) : nullptr;
    if (firedOutput_ >= 0 && firedOutput_ < numOutputs()) return outputAt(firedOutput_ + 1);
    return nullptr;
}

NPortDevice* Dialog::propagate(InterpThread* thread) {
    if (OutputTerm* pin = firedPin()) propagateOutputThread(pin, thread);
    return this;
}

PopupPlace Dialog::place() const {
    PopupPlace p;
    p.title = popupTitle_;
    p.showTitle = showTitle_;
    getPosition(&p.x, &p.y);
    // 0 while the automatic time-out is off, whatever seconds are kept.
    p.timeout = autoTimeout_ ? timeout_ : 0;
    look_.fill(p.look);
    return p;
}

void Dialog::keepPlace(const PopupAnswer& answer) {
    x_ = answer.x;
    y_ = answer.y;
    width_ = answer.width;
    height_ = answer.height;
}

void Dialog::answered(const PopupAnswer& answer, Container* value) {
    Owned<Container> taken(value);
    keepPlace(answer);
    // Stop outranks a time-out, and both outrank the chosen answer.
    firedOutput_ = answer.stopped ? firedNone : answer.timedOut ? firedTimeout : static_cast<std::int16_t>(answer.chosen);
    OutputTerm* pin = firedPin();
    if (!pin) return;
    // With a value given and answer 1 chosen, firedOutput_ is 1, so the value is dropped and the
    // output carries 1 instead.
    if (!taken || firedOutput_ != 0) {
        auto* one = static_cast<LongInt*>(LongInt::new_());
        one->longValue(1);
        taken.reset(one);
    }
    pin->replaceSignal(taken.release());
}

void Dialog::cannotAsk() const { cannotAskOperator(this); }

NPortDevice* Dialog::preRun() {
    NPortDevice::preRun();
    if (isCompilerEnabled()) changed(Change::preRun);
    return this;
}

NPortDevice* Dialog::postRun(bool endedInError) {
    // Announced before the base ends the run, the mirror of preRun, which announces after the base
    // has started it.
    if (isCompilerEnabled()) changed(Change::postRun);
    return NPortDevice::postRun(endedInError);
}

}  // namespace qel
