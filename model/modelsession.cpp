#include "model/modelsession.h"

#include "runtime/errors.h"

namespace qel {

ModelSession& modelSession() {
    static ModelSession session;
    return session;
}

void ModelSession::reset() {
    *this = ModelSession{};
    errorState.errorSource = nullptr;
}

}  // namespace qel
