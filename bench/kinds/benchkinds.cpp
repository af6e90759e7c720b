/*
 * Defines the benchmark classes and starts the runtime, registering the program's classes before
 * binding the model's kind lookup. That lookup resolves just RootContext and Formula, the latter
 * to BenchKind; other names get null.
 */
#include "bench/kinds/benchkinds.h"

#include <string_view>

#include "model/ipfiler.h"
#include "model/rootcontext.h"
#include "runtime/classrecord.h"
#include "runtime/classregistry.h"
#include "runtime/msgruntime.h"

namespace qel {

QEL_DEFINE_CLASS(BenchKind, nullptr);
QEL_DEFINE_CLASS(BenchForCount, nullptr);

void startBenchKinds() {
    registerProgramClasses();
    msgStartRuntime(0, 0);
    IPFiler::bindClasses([](const char* name) -> ClassRecord* {
        const std::string_view n = name;
        if (n == "RootContext") return RootContext::classRecord();
        if (n == "Formula") return BenchKind::classRecord();
        return nullptr;
    });
}

}  // namespace qel
