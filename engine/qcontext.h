#pragma once

// Base of the loop kinds (For Count, For Range, For Log Range, Until Break, On Cycle): an
// object that runs the part of the program behind its data output 1 again and again. In
// the 3.x mode it owns the subthread that runs that loop body: each turn the kind puts a
// value on output 1 and hands the turn to the subthread (postSubThread), which blocks
// the iterator until the body has run dry; then the iterator is ready again, reads the
// subthread's return code and decides on the next turn. In the compiled modes the kinds
// are compiled and only the run notifications of this class take part.
//
// A kind's executeWith: on its first run (not active) it calls QContext::executeWith,
// computes its first value and answers postSubThread(); on later runs it reads
// returnCode(): 954 (ran dry) and 960 (next) go on, 952 (exit) is answered again as
// Exit, 953 (break) and the end of its values end the loop (Done).

#include "model/nportdev.h"

namespace qel {

class QThread;

class QContext : public NPortDevice {
    QEL_CLASS(QContext, NPortDevice)
public:
    Object* initialize() override;
    Object* free() override;

    bool hostsSubthread() const override { return true; }
    bool exceptionHandlerAllowed() const override { return false; }
    NPortDevice* activate() override;
    // Remembers the thread and activates the iterator.
    ControlCode executeWith(InterpThread* thread) override;
    // Hands one turn to the subthread: Blocked, or Done when output 1 feeds nothing.
    ControlCode postSubThread();
    int returnCode() const;
    QThread* subthread() const { return subthread_; }
    bool terminated() const { return terminated_; }
    NPortDevice* terminate() override;
    void unblock() override;
    bool isReady() override;
    NPortDevice* abort() override;
    NPortDevice* preRun() override;
    NPortDevice* postRun(bool endedInError) override;

private:
    QThread* subthread_ = nullptr;
    OutputTerm* output1_ = nullptr;  // not owned
    bool terminated_ = false;
};

}  // namespace qel
