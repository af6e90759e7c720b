#pragma once

// What the interpretive engine's thread answers to the objects it runs: an output
// that pinged an object into readiness hands it over here. The engine's thread class
// implements it.

#include <cstdint>

namespace qel {

class NPortDevice;

class InterpThread {
public:
    virtual void addPingedInput(NPortDevice* device, std::int16_t input) = 0;

protected:
    ~InterpThread() = default;
};

}  // namespace qel
