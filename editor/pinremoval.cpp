#include "editor/pinremoval.h"

#include "model/nportdev.h"

namespace qel {

void deletePinAnnounced(NPortDevice* object, bool input, std::int16_t n) {
    object->stopProgram();
    object->changedAt(input ? 30 : 31, n);
    if (input)
        object->deleteInput(n);
    else
        object->deleteOutput(n);
    object->changedAt(input ? 6 : 7, n);
    object->uncompile();
}

}  // namespace qel
