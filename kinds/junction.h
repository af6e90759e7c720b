#pragma once

// Junction: merges lines. Every value that arrives on any data input goes out of its
// one output, and the objects after it run once per arrival, never for two at once.

#include <cstdint>
#include <deque>

#include "model/nportdev.h"

namespace qel {

class QThread;

class Junction : public NPortDevice {
    QEL_CLASS(Junction, NPortDevice)
public:
    Object* initialize() override;
    Object* free() override;
    bool isJunction() const override { return true; }
    bool hostsSubthread() const override { return true; }
    bool hasImplementation() const override { return false; }
    bool canWireSequenceOutToDataIn() const override { return true; }
    // An error pin on a junction cannot compile (347).
    bool exceptionHandlerAllowed() const override { return false; }
    StrArray* controlInputNames() const override { return nullptr; }

    // Past two data inputs every one is optional; with two or fewer, each is required.
    Object* awake() override;
    InputTerm* addInputAt(std::int16_t n) override;
    NPortDevice* deleteInput(std::int16_t n) override;

    NPortDevice* preRun() override;
    // The output carries what any input may bring.
    NPortDevice* inferTypes() override;
    bool isTypeNotInferredAndIsJunction() const override;

    // The compiled engines run one arrival at a time: a second one waits (3) until the
    // first is done.
    int executeAsyncStart() override;
    void executeAsyncStop() override;

    // The 3.x mode: each arrival waits in a queue, also one that comes while the
    // objects after the Junction run, and they run on its subthread once per queued
    // value. A Break, Next or Exit Thread among
    // them is answered again in the Junction's own thread, so that it reaches the loop
    // or thread that holds the Junction.
    bool pingWithMode(std::int16_t n, Container* value, int mode) override;
    bool isReady() override;
    ControlCode executeWith(InterpThread* thread) override;
    void unblock() override;
    NPortDevice* activate() override;
    NPortDevice* deactivate() override;
    NPortDevice* abort() override;

private:
    void settleInputs(bool unlock);
    void dropQueue();

    std::int32_t arrivals_ = 0;
    QThread* subthread_ = nullptr;
    std::deque<Container*> queue_;  // owned copies
    int pending_ = 0;
};

}  // namespace qel
