#pragma once

// A task of the 3.x mode: what the interpretive engine serves in turn. It owns its
// base thread, whose host is the context the task runs a part of.

#include "runtime/depobject.h"

namespace qel {

class NPortDevice;
class Thread;

class Task : public DepObject {
    QEL_CLASS(Task, DepObject)
public:
    Object* initialize() override;
    Object* free() override;

    Thread* baseThread() const { return baseThread_; }
    NPortDevice* host() const;
    Task* host(NPortDevice* owner);

private:
    Thread* baseThread_ = nullptr;
};

}  // namespace qel
