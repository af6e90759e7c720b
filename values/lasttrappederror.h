#pragma once

// The record of the last error caught during a run: set by the engine when it traps
// an error, freed when a run starts; nil when there is none.

namespace qel {

class Container;

extern Container* lastTrappedErrorRecord;

}  // namespace qel
