#pragma once

// Stop: ends the whole run and sets the code the program reports, from its "Exit Code"
// input when it has one, else from its setting.

#include <cstdint>

#include "kinds/componentset.h"
#include "kinds/flowmark.h"

namespace qel {

class Int;

class Stop : public WithComponents<FlowMark> {
    QEL_CLASS(Stop, FlowMark)
public:
    Object* initialize() override;
    PropertyList* createPropertyList() override;

    std::int32_t exitCode() const;
    Stop* exitCode(std::int32_t code);

    // The compiled code halts the run after it.
    NPortDevice* executeFromPCode() override;
    // The 3.x mode: records the exit code and ends the run (951).
    ControlCode executeWith(InterpThread* thread) override;

private:
    Int* code_ = nullptr;
};

}  // namespace qel
