#pragma once

// Where a search goes: the scope its request names, from the main program down. The
// main program first, then the local user functions, then the imported ones; compiled
// and remote functions hold no objects and are never searched.

namespace qel {

class FindEngine;
class RootContext;
struct FindCondition;

// Searches the scope of the engine's request (FindSpec::scopeLevel and scope) in the
// program, with up to three conditions (nil: absent).
void findInScope(RootContext* program, FindEngine& engine, const FindCondition* c1 = nullptr,
                 const FindCondition* c2 = nullptr, const FindCondition* c3 = nullptr);

}  // namespace qel
