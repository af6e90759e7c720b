/*
 * Keeps the one installed engine, unowned; executeEngine reports an error when there is none, so
 * callers that can do without ask hasExecuteEngine first.
 */
#include "model/runengine.h"

#include "runtime/namederrors.h"

namespace qel {

namespace {

RunEngine* engine_ = nullptr;

}  // namespace

RunEngine* executeEngine() {
    if (!engine_) errNamed(NamedError::noEngineInstalled);
    return engine_;
}

bool hasExecuteEngine() { return engine_ != nullptr; }

void installExecuteEngine(RunEngine* engine) { engine_ = engine; }

}  // namespace qel
