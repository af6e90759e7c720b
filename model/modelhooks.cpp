/*
 * Answers one shared table of hooks, made with all of them unset on the first call.
 */
#include "model/modelhooks.h"

namespace qel {

ModelHooks& modelHooks() {
    static ModelHooks hooks;
    return hooks;
}

}  // namespace qel
