/*
 * Holds the shared session and resets it by assigning a fresh one, which restores the header's
 * defaults.
 */
#include "model/modelsession.h"

#include "runtime/errors.h"

namespace qel {

constinit ModelSession theModelSession;

void ModelSession::reset() {
    *this = ModelSession{};
    // Lies outside the struct, so the assignment misses it.
    errorState.errorSource = nullptr;
}

}  // namespace qel
