#pragma once

// The thread an iterator runs its loop body on. It remembers the inputs through which
// objects were queued, and each new turn makes them wait for fresh values again.

#include <vector>

#include "model/thread.h"

namespace qel {

class InputTerm;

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

private:
    std::vector<InputTerm*> pingedInputs_;
};

}  // namespace qel
