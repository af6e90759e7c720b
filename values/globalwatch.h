#pragma once

// Who hears of each assignment to a variable a program could watch: the undeclared
// globals and every declared variable, by name with the value the variable now holds
// (stores in place keep the same value object). The hearer is the session's in force:
// the Watch window hears the process's own session while it is up, nobody otherwise;
// code that stores without a look-up asks assignmentsHeard and takes the slower path
// that tells.

#include "values/runsession.h"

namespace qel {

// Nil: nobody hears that session's runs.
inline void watchGlobalAssignments(RunSession& session, GlobalAssigned hearer) { session.assignmentHearer = hearer; }
inline bool assignmentsHeard() { return runSession().assignmentHearer != nullptr; }
// The hearer, told of a variable just stored.
inline void globalAssigned(const char* name, const Container* value) {
    if (const GlobalAssigned hearer = runSession().assignmentHearer) hearer(name, value);
}

}  // namespace qel
