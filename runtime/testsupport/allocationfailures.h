#pragma once

// Test helper: an operation run with each of its allocations failing in turn must
// raise 910 each time and leave nothing behind (LeakSanitizer checks the leaks).

#include <gtest/gtest.h>

#include "runtime/errors.h"
#include "runtime/scmemory.h"
#include "runtime/testsupport/raised.h"

namespace qel {

// Runs body once per allocation it makes, that allocation failing, then once with
// none failing, which must raise finalCode (0: nothing). body frees what it makes when
// it completes. Answers the number of runs that failed.
template <class Body>
long expectEachAllocationFailureRaises(Body&& body, int finalCode = 0) {
    for (long n = 0;; ++n) {
        sc_failallocationafter(n);
        const Raised r = raised(body);
        const bool failed = sc_failallocationafter(-1) < 0;
        errClear();
        if (!failed) {
            EXPECT_EQ(r.code, finalCode) << r.message;
            return n;
        }
        EXPECT_EQ(r.code, 910) << "allocation " << n << ": " << r.message;
    }
}

}  // namespace qel
