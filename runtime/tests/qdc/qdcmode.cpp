// The part of the core's tests compiled for each build: how a failure shows in it.

#include <gtest/gtest.h>

#include <string>

#include "runtime/errors.h"
#include "runtime/qdc.h"
#include "runtime/qdcerrorstate.h"
#include "runtime/testsupport/raised.h"
#include "runtime/tests/qdc/qdcexpect.h"

namespace qel {

#ifdef QDC_RECORD_ERRORS

bool recordMode() { return true; }

QdcFailure failureOfCall(const std::function<void()>& call) {
    // A known error first, so that what is read afterwards can only be this call's.
    qdcCoordSetNumCoordDims(nullptr, -7);
    const std::string baseline = qelGetErrorString();
    call();
    QdcFailure failure{qelGetErrorNumber(), qelGetErrorString()};
    if (failure.message == baseline) ADD_FAILURE() << "the call recorded no error";
    return failure;
}

#else

bool recordMode() { return false; }

QdcFailure failureOfCall(const std::function<void()>& call) {
    const Raised r = raised(call);
    errClear();
    return {r.code, r.message};
}

#endif

}  // namespace qel
