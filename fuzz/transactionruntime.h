#pragma once

// Fuzz targets of transactions start the quiet runtime once and read transaction lines
// into IOTrans objects.

#include "fuzz/quietruntime.h"
#include "textio/textioinstall.h"

namespace qel {

inline void startTransactionRuntime() {
    static const bool started = [] {
        startQuietRuntime();
        installTextio();
        return true;
    }();
    (void)started;
}

}  // namespace qel
