#pragma once

// A thread of the 3.x mode: the objects of one part of a context, in the order they
// were reached, and the object that owns the thread (the context whose part it is).
// The interpretive engine runs it; compiling a context only partitions its objects.

#include "runtime/queue.h"

namespace qel {

class NPortDevice;

class Thread : public Queue {
    QEL_CLASS(Thread, Queue)
public:
    NPortDevice* host() const { return host_; }
    Thread* host(NPortDevice* owner);

private:
    NPortDevice* host_ = nullptr;  // not owned
};

}  // namespace qel
