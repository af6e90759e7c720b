/*
 * Ends the holder's turn and unblocks the longest-waiting caller, if any.
 */
#include "model/callerturns.h"

#include "model/nportdev.h"

namespace qel {

void TurnTaker::unlockUF() {
    if (NPortDevice* next = turns_.release()) next->unblockAsync();
}

}  // namespace qel
