#pragma once

// Registers the program's classes and starts the message runtime once, with no
// reporter: for fuzz targets, whose bad input makes errors and cautions by the thousand,
// and for a library whose errors are recorded for its callers rather than shown.

#include "runtime/classregistry.h"
#include "runtime/errors.h"
#include "runtime/msgruntime.h"

namespace qel {

inline void startQuietRuntime() {
    static const bool started = [] {
        registerProgramClasses();
        msgStartRuntime(0, 0);
        errorState.errorReporter = nullptr;
        return true;
    }();
    (void)started;
}

}  // namespace qel
