/*
 * Defines the Thread class record and the chainable setter for its host.
 */
#include "model/thread.h"

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(Thread, nullptr);

Thread* Thread::host(NPortDevice* owner) {
    host_ = owner;
    return this;
}

}  // namespace qel
