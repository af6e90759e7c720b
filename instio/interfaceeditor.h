#pragma once

// The interface configuration dialog without its window: edits one interface of the
// manager's slot table (bus kind, select code, gateway host). A select code that an
// interface of another bus kind uses on the same host is never taken: the code moves to
// the nearest free one, upwards from a raised value and downwards from a lowered one
// (select code 0 is always free). An out-of-range code keeps the last accepted one.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "instio/interfaceslots.h"

namespace qel {

class Object;

class InterfaceEditor {
public:
    static constexpr int highestSelectCode = 32768;

    InterfaceEditor(const InterfaceSlots& slots, int index);

    // The bus kinds the interface may become, with their texts: GPIB and VXI ones become
    // GPIB or VXI, serial and GPIO ones serial or GPIO, each when that kind is available.
    std::vector<std::pair<int, std::string>> offeredKinds() const;

    int busKind() const { return busKind_; }
    int selectCode() const { return static_cast<int>(field_); }
    const std::string& gateway() const { return gateway_; }
    bool isRemoteHost() const;

    // The select-code field was changed (typed or stepped).
    void addressChanged(double value);
    // The bus-kind field was changed; a kind outside 1..4 raises 999 in who's name.
    void busTypeChanged(const Object& who, int kind);
    // A gateway was chosen in its list; empty means this host.
    void gatewayChosen(const std::string& host);

    // OK: the edited interface, or nothing when the typed code was out of range (the
    // field then shows the last accepted code again and the dialog stays open).
    std::optional<InterfaceSlot> accept();

private:
    bool valid(int code) const { return slots_.selectCodeFree(code, busKind_, gateway_); }
    int checkValue(double value);
    void setNewSelectCode();

    const InterfaceSlots& slots_;
    InterfaceSlot slot_;
    int busKind_;
    double field_;
    double lastAccepted_;
    std::string gateway_;
    bool valueValid_ = true;
};

}  // namespace qel
