#pragma once

// The engine benchmarks start as a program that stops at the engine does, once: their
// classes registered, the runtime started and every layer's hooks up to the engine filled.

#include "engine/engineinstall.h"
#include "runtime/classregistry.h"
#include "runtime/msgruntime.h"

namespace qel {

inline void startEngineBenchmark() {
    static const bool started = (registerProgramClasses(), msgStartRuntime(0, 0), installLayersToEngine(), true);
    (void)started;
}

}  // namespace qel
