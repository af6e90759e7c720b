#pragma once

// Runs a command of a window; an error it raises is reported and the window stays open.

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"

namespace qel {

// Answers whether the command ran to its end.
template <typename Command>
bool reported(Command&& command) {
    bool done = false;
    escGuard([&] { command(), done = true; },
             [](int) {
                 if (errorState.errorReporter) errorState.errorReporter->reportError();
                 errClear();
             });
    return done;
}

}  // namespace qel
