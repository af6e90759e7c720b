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
    *this = ModelSession{};
    kindTable = kinds;
    compiledRegisterValue = registers;
    errorState.errorSource = nullptr;
}

}  // namespace qel
