#pragma once

// An engine host for the benchmarks: its heartbeat never moves and it services no user
// interface, so a timed run does nothing but run.

#include <atomic>
#include <cstdint>

#include "engine/pcodeenginehost.h"

namespace qel {

class QuietHost : public PCodeEngineHost {
public:
    const std::atomic<std::uint32_t>* heartBeatCounter() override { return &beat; }
    void serviceUserNoTimeCheck() override {}
    std::atomic<std::uint32_t> beat{0};
};

}  // namespace qel
