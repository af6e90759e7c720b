#include <gtest/gtest.h>

#include <csignal>

#include <poll.h>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"

namespace qel {
namespace {

TEST(EscapeFrame, NestedBlocksAndPropagate) {
    std::vector<std::string> trail;
    escGuard(
        [&] {
            escGuard([&] { errNumber(401); },
                     [&](int code) {
                         trail.push_back("inner " + std::to_string(code));
                         Object::classRecord()->propagateError();
                     });
            trail.push_back("not reached");
        },
        [&](int code) { trail.push_back("outer " + std::to_string(code)); });
    EXPECT_EQ(trail, (std::vector<std::string>{"inner 401", "outer 401"}));
    EXPECT_EQ(escTop, nullptr);
    errClear();
}

TEST(EscapeFrame, LeavingEarlyUnlinksEveryInnerFrame) {
    EscapeFrame outer;
    auto leaveFromTwoBlocks = [] {
        EscapeFrame a;
        EscapeFrame b;
        return escTop == &b;
    };
    EXPECT_TRUE(leaveFromTwoBlocks());
    EXPECT_EQ(escTop, &outer);
}

TEST(EscapeFrame, RaiseInsideAHandlerGoesToTheNextOuterBlock) {
    int outerCode = 0;
    escGuard([&] { escGuard([] { errNumber(401); }, [](int) { errNumber(700); }); },
             [&](int code) { outerCode = code; });
    EXPECT_EQ(outerCode, 700);
    errClear();
}

TEST(EscapeFrame, SignalsBecomeErrorsAtThePollPoint) {
    ASSERT_EQ(escSetSignalAction(SIGINT, 1), SIGINT);
    std::raise(SIGINT);
    EXPECT_TRUE(escSignalPending());
    int code = 0;
    escGuard([] { escPollSignals(); }, [&](int c) { code = c; });
    EXPECT_EQ(code, 913);
    EXPECT_STREQ(errorMessageBuffer, "Reset or Break encountered");
    EXPECT_FALSE(escSignalPending());
    escGuard([] { escPollSignals(); }, [&](int c) { code = c; });  // nothing pending: no raise
    EXPECT_EQ(code, 913);

    ASSERT_EQ(escSetSignalAction(SIGUSR1, 1), SIGUSR1);
    escSetCode(0);
    std::raise(SIGUSR1);
    EXPECT_FALSE(escSignalPending());
    EXPECT_EQ(escGetCode(), 0);

    EXPECT_EQ(escSetSignalAction(SIGSEGV, 1), 0);  // faults keep their default handling
    EXPECT_EQ(escSetSignalAction(SIGINT, 7), 0);
    escSetSignalAction(SIGINT, 0);
    escSetSignalAction(SIGUSR1, 0);
    errClear();
}

// A noted signal wakes a loop blocked in poll(); the flag, not the descriptor, raises.
TEST(EscapeFrame, ANotedSignalMakesTheWakeUpReadable) {
    ASSERT_EQ(escSetSignalAction(SIGINT, 1), SIGINT);
    pollfd wake{escSignalWakeFd(), POLLIN, 0};
    escDrainSignalWakeFd();
    EXPECT_EQ(poll(&wake, 1, 0), 0);
    raise(SIGINT);
    EXPECT_EQ(poll(&wake, 1, 0), 1);
    escDrainSignalWakeFd();
    EXPECT_EQ(poll(&wake, 1, 0), 0);
    int code = 0;
    escGuard([] { escPollSignals(); }, [&](int c) { code = c; });
    EXPECT_EQ(code, 913);
    escSetSignalAction(SIGINT, 0);
    errClear();
}

TEST(EscapeFrame, SignalNumbers) {
    const std::pair<int, int> table[] = {{SIGINT, 913}, {SIGILL, 974}, {SIGABRT, 976}, {SIGFPE, 911},
                                         {SIGSEGV, 979}, {SIGTERM, 982}, {SIGUSR1, 921}, {SIGUSR2, 922},
                                         {SIGHUP, 972}, {SIGQUIT, 973}, {SIGPIPE, SIGPIPE}};
    for (auto [signal, number] : table) EXPECT_EQ(errSignalToNumber(signal), number) << signal;
}

}  // namespace
}  // namespace qel
