#pragma once

// Who hears of each assignment to a variable a program could watch: the undeclared
// globals and every declared variable, by name with the value the variable now holds
// (stores in place keep the same value object). The Watch window hears while it is
// up, nobody otherwise; code that stores without a look-up asks assignmentsHeard and
// takes the slower path that tells.

namespace qel {

class Container;

using GlobalAssigned = void (*)(const char* name, const Container* value);

namespace detail {
extern GlobalAssigned globalHearer;
}

// Nil: nobody hears.
void watchGlobalAssignments(GlobalAssigned hearer);
inline bool assignmentsHeard() { return detail::globalHearer != nullptr; }
// The hearer, told of a variable just stored.
inline void globalAssigned(const char* name, const Container* value) {
    if (detail::globalHearer) detail::globalHearer(name, value);
}

}  // namespace qel
