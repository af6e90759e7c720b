#pragma once

// Fuzz targets register their classes and start the message runtime once, with no
// reporter: bad input makes errors and cautions by the thousand.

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
