/*
 * Ties a task's life to one base thread: initialize makes it, free releases it, and both host
 * calls go straight to it, so they need an initialized task.
 */
#include "model/task.h"

#include "model/thread.h"
#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(Task, nullptr);

Object* Task::initialize() {
    DepObject::initialize();
    baseThread_ = Thread::new_();
    return this;
}

Object* Task::free() {
    if (baseThread_) baseThread_->free();
    baseThread_ = nullptr;
    return DepObject::free();
}

NPortDevice* Task::host() const { return baseThread_->host(); }

Task* Task::host(NPortDevice* owner) {
    baseThread_->host(owner);
    return this;
}

}  // namespace qel
