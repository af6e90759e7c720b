#pragma once

// The object kinds of the generated programs that the program-file benchmarks read and
// write (every object is of one plain kind), and the engine benchmarks' loop. Each source
// that includes it has a copy of its own, so that the benchmarks still link as one program.

#include <string_view>

#include "model/ipfiler.h"
#include "model/nportdev.h"
#include "model/rootcontext.h"
#include "runtime/classrecord.h"
#include "runtime/classregistry.h"
#include "runtime/msgruntime.h"

namespace qel {
namespace {

class BenchKind : public NPortDevice {
    QEL_CLASS(BenchKind, NPortDevice)
};
QEL_DEFINE_CLASS(BenchKind, nullptr);

// The iterator of the engine benchmarks: i from 0 to count - 1.
class ForCount : public NPortDevice {
    QEL_CLASS(ForCount, NPortDevice)
public:
    double startValue() override { return 0; }
    double thruValue() override { return count - 1; }
    double stepValue() override { return 1; }
    double count = 0;
};
QEL_DEFINE_CLASS(ForCount, "");

// Starts the runtime with the kind table bound to the main program and BenchKind.
inline void startBenchKinds() {
    registerProgramClasses();
    msgStartRuntime(0, 0);
    IPFiler::bindClasses([](const char* name) -> ClassRecord* {
        const std::string_view n = name;
        if (n == "RootContext") return RootContext::classRecord();
        if (n == "Formula") return BenchKind::classRecord();
        return nullptr;
    });
}

}  // namespace
}  // namespace qel
