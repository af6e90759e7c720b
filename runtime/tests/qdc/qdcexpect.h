#pragma once

// The core's failures seen the same way in both builds: inside the environment a
// failing function raises; in the record build it answers its error result and
// leaves the error readable through qelGetErrorNumber and qelGetErrorString.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "runtime/errors.h"
#include "runtime/qdc.h"
#include "runtime/qdcerrorstate.h"
#include "runtime/testsupport/raised.h"

namespace qel {

#ifdef QDC_RECORD_ERRORS
inline constexpr bool recordMode = true;
#else
inline constexpr bool recordMode = false;
#endif

// What a failing call did: its error number and message.
struct QdcFailure {
    int code = 0;
    std::string message;
};

inline void PrintTo(const QdcFailure& failure, std::ostream* os) {
    *os << failure.code << " \"" << failure.message << "\"";
}

// Runs body, which must fail; in the record build it must answer `answer`.
template <class R, class Body>
QdcFailure failureOf(R answer, Body body) {
    QdcFailure failure;
#ifdef QDC_RECORD_ERRORS
    // A known error first, so that what is read afterwards can only be this call's.
    qdcCoordSetNumCoordDims(nullptr, -7);
    const std::string baseline = qelGetErrorString();
    EXPECT_EQ(body(), answer);
    failure.code = qelGetErrorNumber();
    failure.message = qelGetErrorString();
    if (failure.message == baseline) ADD_FAILURE() << "the call recorded no error";
#else
    (void)answer;
    const Raised r = raised([&] { body(); });
    failure = {r.code, r.message};
    errClear();
#endif
    return failure;
}

// The number and part of the message of a failure.
MATCHER_P2(Fails, code, text, "") {
    if (arg.code == code && arg.message.find(text) != std::string::npos) return true;
    *result_listener << "failed with " << arg.code << " \"" << arg.message << "\"";
    return false;
}

}  // namespace qel
