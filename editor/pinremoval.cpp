/*
 * Announces the same position twice, first while the pin still exists and again once it is gone,
 * with the program stopped beforehand.
 */
#include "editor/pinremoval.h"

#include "model/nportdev.h"

namespace qel {

void deletePinAnnounced(NPortDevice* object, bool input, std::int16_t n) {
    object->stopProgram();
    object->changedAt(input ? Change::inputDeleting : Change::outputDeleting, n);
    if (input)
        object->deleteInput(n);
    else
        object->deleteOutput(n);
    object->changedAt(input ? Change::inputDeleted : Change::outputDeleted, n);
    object->uncompile();
}

}  // namespace qel
