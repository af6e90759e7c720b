#pragma once

// The recursive sort shared by the identifier collections: the comparison selector
// is sent to one element with another as argument; an answer below 0 puts the
// receiver first. Not stable.

#include "runtime/selector.h"

namespace qel {

class Object;

// Recursion depth of the running sort, shared by every sort of the process:
// -1 while none runs, 0 in the outermost call.
extern int idSortDepth;

// Sorts n consecutive elements; the selector is given by id or by name.
void idSort(Object** elements, int n, Selector comparator);

}  // namespace qel
