/*
 * Works on a copy of one slot and keeps its select code on one that the table reports free for the
 * chosen kind and host. Typed values go through checkValue, which remembers the last code it took
 * and whether the value was in range; a new kind or host runs the same search again. accept hands
 * the result back as a new slot. The table is only read here, by reference, so it must outlive the
 * editor.
 */
#include "instio/interfaceeditor.h"

#include <cmath>

#include "instio/sysconfig.h"
#include "runtime/namederrors.h"
#include "runtime/object.h"

namespace qel {

InterfaceEditor::InterfaceEditor(const InterfaceSlots& slots, int index)
    : slots_(slots),
      slot_(slots.at(index)),
      busKind_(slot_.busKind),
      field_(slot_.selectCode),
      lastAccepted_(slot_.selectCode),
      gateway_(slot_.host.empty() ? InterfaceSlots::thisHost : slot_.host) {}

std::vector<std::pair<int, std::string>> InterfaceEditor::offeredKinds() const {
    std::vector<std::pair<int, std::string>> kinds;
    // The slot's first kind decides, not busKind_, so the choice stays the same after the user has
    // switched.
    if (slot_.busKind == 1 || slot_.busKind == 4) {
        if (SysConfig::haveXoib()) kinds.emplace_back(1, "Xo-IB");
        if (SysConfig::haveVxi()) kinds.emplace_back(4, "VXI");
    } else {
        if (SysConfig::haveSerial()) kinds.emplace_back(3, "Serial");
        if (SysConfig::haveGpio()) kinds.emplace_back(2, "GPIO");
    }
    return kinds;
}

bool InterfaceEditor::isRemoteHost() const { return qel::isRemoteHost(gateway_); }

int InterfaceEditor::checkValue(double value) {
    valueValid_ = true;
    const double n = std::trunc(value);
    // Written as a negation so that a NaN is refused as well.
    if (!(n >= 0 && n <= highestSelectCode)) {
        valueValid_ = false;
        return static_cast<int>(lastAccepted_);
    }
    const int from = static_cast<int>(n);
    // With 7 accepted and another kind holding 9 and 10, a typed 9 ends at 11; a 10 typed after
    // that goes down to 8. The downward search always ends, as 0 is free; an upward one that finds
    // nothing keeps the last code.
    if (n < lastAccepted_) {
        for (int code = from; code >= 0; --code)
            if (valid(code)) {
                lastAccepted_ = code;
                break;
            }
    } else {
        for (int code = from; code <= highestSelectCode; ++code)
            if (valid(code)) {
                lastAccepted_ = code;
                break;
            }
    }
    return static_cast<int>(lastAccepted_);
}

void InterfaceEditor::addressChanged(double value) {
    field_ = value;
    const int code = checkValue(value);
    if (code != field_) field_ = code;
}

void InterfaceEditor::busTypeChanged(const Object& who, int kind) {
    // Back at its own kind the interface gets its first select code again, without a search.
    if (kind == slot_.busKind) {
        busKind_ = kind;
        lastAccepted_ = field_ = slot_.selectCode;
        return;
    }
    if (kind < 1 || kind > 4) raiseNamed(&who, NamedError::invalidDeviceType, kind);
    busKind_ = kind;
    setNewSelectCode();
}

void InterfaceEditor::gatewayChosen(const std::string& host) {
    gateway_ = host.empty() ? InterfaceSlots::thisHost : host;
    setNewSelectCode();
}

void InterfaceEditor::setNewSelectCode() {
    // field_ normally equals lastAccepted_ here, so the search starts upwards and turns down only
    // when no higher code is free. The table still lists the slot under its old kind: a GPIB
    // interface at 7 made VXI moves to 8 if that is free.
    int code = checkValue(field_);
    if (!valid(code)) {
        const double before = lastAccepted_;
        code = checkValue(code - 1);
        if (!valid(code)) {
            lastAccepted_ = before;
            code = checkValue(before + 1);
        }
    }
    if (code != field_) field_ = code;
}

std::optional<InterfaceSlot> InterfaceEditor::accept() {
    // addressChanged has already put the old code back, so this OK just clears the mark and the
    // next one succeeds.
    if (!valueValid_) {
        field_ = lastAccepted_;
        valueValid_ = true;
        return std::nullopt;
    }
    const bool remote = isRemoteHost();
    return InterfaceSlot{busKind_, static_cast<int>(field_), remote, remote ? gateway_ : InterfaceSlots::thisHost};
}

}  // namespace qel
