/*
 * Drives an iterator that owns the subthread running its loop body. The subthread is created in
 * initialize and freed in free; preRun clears its work and looks up output 1, without which
 * postSubThread answers Done. Between turns isReady holds the iterator back while the subthread is
 * active.
 */
#include "engine/qcontext.h"

#include "engine/qthread.h"
#include "model/interpthread.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "values/compatmode.h"

namespace qel {

QEL_DEFINE_CLASS(QContext, nullptr);

Object* QContext::initialize() {
    NPortDevice::initialize();
    subthread_ = QThread::new_();
    subthread_->host(this);
    terminated_ = false;
    return this;
}

Object* QContext::free() {
    if (subthread_) subthread_->free();
    subthread_ = nullptr;
    return NPortDevice::free();
}

NPortDevice* QContext::activate() {
    NPortDevice::activate();
    terminated_ = false;
    return this;
}

ControlCode QContext::executeWith(InterpThread* t) {
    thread(t);
    activate();
    return ControlCode::Done;
}

ControlCode QContext::postSubThread() {
    if (!output1_ || !output1_->hasSuccessors()) return ControlCode::Done;
    InterpThread* below = thread();
    // The full hand-over below runs only when rearming is refused; doing both would hand out the
    // same turn twice.
    if (below->rearmSubThread(subthread_, output1_, propMode())) return ControlCode::Blocked;
    below->addSubThread(subthread_);
    output1_->propagateMode(subthread_, propMode());
    return ControlCode::Blocked;
}

int QContext::returnCode() const { return subthread_->returnCode(); }

NPortDevice* QContext::terminate() {
    terminated_ = true;
    return this;
}

void QContext::unblock() {
    if (thread()) thread()->reactivate(this);
}

bool QContext::isReady() {
    if (!isActive()) return NPortDevice::isReady();
    if (subthread_->isActive()) return false;
    // The body has run dry. An unfinished loop is ready for its next turn, but a terminated one
    // waits for a new trigger.
    if (!terminated_) return true;
    if (!triggered()) return false;
    // Its trigger fired after the loop ended: a new run starts.
    deactivate();
    return true;
}

NPortDevice* QContext::abort() {
    // The body is ended first, with the Exit code, so it does not run on after its iterator.
    if (subthread_->isActive()) subthread_->abort(static_cast<int>(ControlCode::Exit));
    return NPortDevice::abort();
}

NPortDevice* QContext::preRun() {
    NPortDevice::preRun();
    subthread_->clearWorkInProgress();
    output1_ = outputAt(1);
    if (isCompilerEnabled()) changed(Change::preRun);
    subthread_->host(this);
    return this;
}

NPortDevice* QContext::postRun(bool endedInError) {
    if (isCompilerEnabled()) changed(Change::postRun);
    return NPortDevice::postRun(endedInError);
}

}  // namespace qel
