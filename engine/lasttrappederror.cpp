/*
 * Defines the one shared container pointer, null at program start.
 */
#include "engine/lasttrappederror.h"

namespace qel {

Container* lastTrappedErrorRecord = nullptr;

}  // namespace qel
