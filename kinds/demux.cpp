/*
 * Routes a copy of the data input to one output chosen by number. Addresses count from 0 and pins
 * from 1, so address k means pin k + 1 throughout. preRun caches the pins and the output count,
 * execute stores the chosen address, and propagate and queryOutputPinsState read that address to
 * fire or report one output.
 */
#include "kinds/demux.h"

#include <string>

#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "runtime/change.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(DeMux, "ss@@");

Object* DeMux::initialize() {
    NPortDevice::initialize();
    maxNumInputs(2);
    // -1 means no output has been chosen, so execute has no earlier value to drop and propagate
    // fires nothing.
    address_ = -1;
    return this;
}

Object* DeMux::awake() {
    NPortDevice::awake();
    markOptionalLast();
    return this;
}

void DeMux::markOptionalLast() {
    const int n = numDataOutputs();
    for (std::int16_t k = 1; k <= n; ++k) outputAt(k)->optional(k == n);
}

StrArray* DeMux::dataOutputNames() const {
    Owned<StrArray> names(NPortDevice::dataOutputNames());
    // The count before adding is also the next address: with "Addr 0" and "Addr 1" present, the
    // new name is "Addr 2".
    names->addStr(("Addr " + std::to_string(numDataOutputs())).c_str());
    return names.release();
}

OutputTerm* DeMux::addOutputAt(std::int16_t n) {
    OutputTerm* pin = NPortDevice::addOutputAt(n);
    if (n <= 0) return pin;
    pin->lockName(true);
    if (n > 1) outputAt(static_cast<std::int16_t>(n - 1))->optional(false);
    return pin;
}

NPortDevice* DeMux::deleteOutput(std::int16_t n) {
    const int last = numDataOutputs();
    if (n < 1 || n > last) return NPortDevice::deleteOutput(n);
    if (last > 2) outputAt(static_cast<std::int16_t>(last - 1))->optional(true);
    // Works from the last pin down so that each takes its neighbour's name before that name is
    // overwritten. Deleting pin 2 of 4: pin 4 becomes "Addr 2", pin 3 becomes "Addr 1", then pin 2
    // goes and "Addr 0" to "Addr 2" remain.
    for (auto k = static_cast<std::int16_t>(last); k > n; --k) {
        OutputTerm* pin = outputAt(k);
        pin->lockName(false);
        pin->name(outputAt(static_cast<std::int16_t>(k - 1))->Terminal::name());
        pin->lockName(true);
        pin->changed(Change::title);
    }
    return NPortDevice::deleteOutput(n);
}

NPortDevice* DeMux::preRun() {
    NPortDevice::preRun();
    dataPin_ = inputAt(1);
    addrPin_ = inputAt(2);
    numAddrOutputs_ = static_cast<std::int16_t>(numDataOutputs());
    if (numAddrOutputs_ < 1) errNamed(NamedError::dataOutputMissing);
    return this;
}

void DeMux::execute() {
    // Done before the new address is read, so a failing address leaves no old value on the output.
    // The range test is needed because address_ may still hold a number refused last time.
    if (address_ >= 0 && address_ < numAddrOutputs_) invalidateOutputAt(static_cast<std::int16_t>(address_ + 1));
    Container* addr = addrPin_->signal();
    // Kept in 16 bits: a larger number wraps before the range check.
    address_ = addr ? static_cast<std::int16_t>(addr->longValue()) : -1;
    if (address_ < 0 || address_ >= numAddrOutputs_) errorNumberWithIntWithIntWithInt(310, address_, 0, numAddrOutputs_ - 1);
    Container* value = dataPin_->signal();
    // The output gets its own copy, so the value on the data input is left as it was.
    outputAt(static_cast<std::int16_t>(address_ + 1))
        ->replaceSignal(value ? static_cast<Container*>(value->copy()) : nullptr);
}

void DeMux::queryOutputPinsState(std::uint8_t* fired) const {
    // The array needs room for numOutputs() entries. Address 2 with four outputs gives 0, 0, 1, 0.
    for (std::int16_t n = 1; n <= numOutputs(); ++n) fired[n - 1] = n == address_ + 1;
}

NPortDevice* DeMux::propagate(InterpThread* thread) {
    if (address_ >= 0 && address_ < numAddrOutputs_) propagateOutputAtThread(static_cast<std::int16_t>(address_ + 1), thread);
    return this;
}

NPortDevice* DeMux::inferTypes() {
    const int n = numDataOutputs();
    // Every data output takes the data input's type, as the address that picks one is known only
    // at run time.
    for (std::int16_t k = 1; k <= n && numInputs() >= 1; ++k) setOutputInferredTypeAtTo(k, inputInferredTypeAt(1));
    return NPortDevice::inferTypes();
}

}  // namespace qel
