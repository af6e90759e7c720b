#pragma once

// Small contexts that the split, sort and compile tests share: each makes its objects
// through the test's maker and joins them, so every phase is checked on the same graphs.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/tests/graphtesting.h"
#include "engine/tests/kindoptions.h"

namespace qel::graphfixture {

using Obj = std::function<GraphKind*(const char*, int, int, std::uint32_t)>;
using Fixture = std::function<std::vector<NPortDevice*>(Obj)>;

// A feeds B feeds C.
std::vector<NPortDevice*> chain(Obj o);
// One output feeding three inputs.
std::vector<NPortDevice*> fanOut(Obj o);
// One output feeding an input that demands a scalar of a type.
std::vector<NPortDevice*> fanOutWithType(Obj o);
std::vector<NPortDevice*> errorPin(Obj o);
std::vector<NPortDevice*> timer(Obj o);
std::vector<NPortDevice*> confirm(Obj o);
std::vector<NPortDevice*> collector(Obj o);
// A junction with two inputs.
std::vector<NPortDevice*> junction(Obj o);

// A feeds a Junction J; X takes J's value, its first output goes back into J and its
// second to E.
std::vector<NPortDevice*> feedback(Obj o);

}  // namespace qel::graphfixture
