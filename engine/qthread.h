#pragma once

// The thread an iterator runs its loop body on. It remembers the inputs through which
// objects were queued, and each new turn makes them wait for fresh values again.

#include <cstdint>
#include <vector>

#include "engine/thread.h"

namespace qel {

class InputTerm;
class OutputTerm;

class QThread : public Thread {
    QEL_CLASS(QThread, Thread)
public:
    Object* copy() const override;
    void addPingedInput(NPortDevice* device, std::int16_t input) override { takePinged(device, input); }
    // Queues the object and records its input.
    void takePinged(NPortDevice* device, std::int16_t input);
    Thread* clearWorkInProgress() override;
    // The last turn's pinged inputs are invalidated and the objects that ran are
    // deactivated before the thread starts afresh.
    Thread* activate(Task* task) override;
    // The last turn ran only the one object the loop's output feeds, through the input
    // it was pinged on: the thread is activated on top of the task at the priority given
    // and the output delivers to that object, as a new activation and the delivery
    // would, without emptying and refilling the thread's records. False, having changed
    // nothing, where the last turn was otherwise.
    bool rearm(Task* task, std::int32_t priority, OutputTerm* feed, int mode);

private:
    std::vector<InputTerm*> pingedInputs_;
};

}  // namespace qel
