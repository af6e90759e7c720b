#pragma once

// Who hears of each assignment to a global variable: the Watch window while it is up,
// nobody otherwise.

namespace qel {

using GlobalAssigned = void (*)(const char* name);

// Nil: nobody hears.
void watchGlobalAssignments(GlobalAssigned hearer);
// The hearer, told the name of a global just stored.
void globalAssigned(const char* name);

}  // namespace qel
