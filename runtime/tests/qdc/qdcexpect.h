#pragma once

// The core's failures seen the same way in both builds: inside the environment a
// failing function raises; in the record build it answers its error result and
// leaves the error readable through qelGetErrorNumber and qelGetErrorString.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "runtime/errors.h"
#include "runtime/qdc.h"
#include "runtime/testsupport/raised.h"

namespace qel {

// What a failing call did: its error number and message.
struct QdcFailure {
    int code = 0;
    std::string message;
};

inline void PrintTo(const QdcFailure& failure, std::ostream* os) {
    *os << failure.code << " \"" << failure.message << "\"";
}

// Whether the core these tests run against records its errors (else it raises them). The
// tests are compiled once for both builds; only qdcmode.cpp is compiled for each.
bool recordMode();

// Runs call, which must fail, and tells how.
QdcFailure failureOfCall(const std::function<void()>& call);

// Runs body, which must fail; in the record build it must answer `answer`.
template <class R, class Body>
QdcFailure failureOf(R answer, Body body) {
    return failureOfCall([&] {
        if (recordMode()) {
            EXPECT_EQ(body(), answer);
        } else {
            body();
        }
    });
}

// The number and part of the message of a failure.
MATCHER_P2(Fails, code, text, "") {
    if (arg.code == code && arg.message.find(text) != std::string::npos) return true;
    *result_listener << "failed with " << arg.code << " \"" << arg.message << "\"";
    return false;
}

}  // namespace qel
