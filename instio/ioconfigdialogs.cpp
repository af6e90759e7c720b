/*
 * Holds the process-wide dialog hooks; asking needs both of them and an interactive error
 * reporter, so setting just one hook changes nothing.
 */
#include "instio/ioconfigdialogs.h"

#include "runtime/classrecord.h"
#include "runtime/errors.h"

namespace qel {

IOConfigDialogs& ioConfigDialogs() {
    static IOConfigDialogs hooks;
    return hooks;
}

bool ioConfigCanAsk() {
    const IOConfigDialogs& hooks = ioConfigDialogs();
    ClassRecord* reporter = errorState.errorReporter;
    return hooks.listBox && hooks.deviceDialog && reporter && reporter->isInteractive();
}

}  // namespace qel
