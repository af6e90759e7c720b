#pragma once

// The device at place i of a list of devices (a context's, a thread's, a traversal's).

#include "model/nportdev.h"
#include "runtime/collection.h"
#include "runtime/list.h"

namespace qel {

inline NPortDevice* deviceIn(const Collection* list, int i) { return static_cast<NPortDevice*>(list->at(i)); }
inline NPortDevice* deviceIn(const List* list, int i) { return static_cast<NPortDevice*>(list->at(i)); }

}  // namespace qel
