#include "model/modelsession.h"

#include "runtime/errors.h"

namespace qel {

ModelSession& modelSession() {
    static ModelSession session;
    return session;
}

void ModelSession::reset() {
    const KindTableHooks kinds = kindTable;
    const auto registers = compiledRegisterValue;
    const auto origin = frameOrigin;
    const ContextCompilerHooks compiler = contextCompiler;
    *this = ModelSession{};
    contextCompiler = compiler;
    kindTable = kinds;
    compiledRegisterValue = registers;
    frameOrigin = origin;
    errorState.errorSource = nullptr;
}

}  // namespace qel
