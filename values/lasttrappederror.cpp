/*
 * Holds the program-wide last trapped error record, initially null.
 */
#include "values/lasttrappederror.h"

namespace qel {

Container* lastTrappedErrorRecord = nullptr;

}  // namespace qel
