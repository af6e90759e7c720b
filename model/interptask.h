#pragma once

// A task of the 3.x mode as the context whose part it runs sees it: the context keeps
// one per thread of its partition and hands them to the interpretive engine when it
// runs. The engine's task class implements it and makes them (modelHooks().interp).

#include <cstdint>

#include "runtime/depobject.h"

namespace qel {

class Collection;
class NPortDevice;

class InterpTask : public DepObject {
public:
    // Emptied, then given the part's start objects (nil elements skipped) to run for the
    // host at the priority.
    virtual void restart(const Collection* starts, NPortDevice* host, std::int32_t priority) = 0;
    virtual NPortDevice* host() const = 0;
    virtual bool isActive() const = 0;
    // Ends every thread of the task with the code.
    virtual InterpTask* abort(int code) = 0;
    // No thread of the task tells a host when it ends.
    virtual InterpTask* nilAllHosts() = 0;
};

}  // namespace qel
