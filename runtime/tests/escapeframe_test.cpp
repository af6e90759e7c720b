/*
 * Checks guarded blocks: escGuard() runs its first function and, when an error is raised in it,
 * calls the second with the code. escTop points to the innermost open frame and must be back at
 * its former value however a block ends. Signals take a second path: a handler only notes them,
 * and escPollSignals() later raises them as ordinary errors inside whatever block is open. Signal
 * actions belong to the whole process, so tests that change them set them back at the end.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include <poll.h>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"

namespace qel {
namespace {

// A compile-time check: a public default constructor on EscapeFrame stops the build here.
static_assert(!std::is_default_constructible_v<EscapeFrame>, "a frame opened outside escGuard may lack its try");

TEST(EscapeFrame, NestedBlocksAndPropagate) {
    std::vector<std::string> trail;
    escGuard(
        [&] {
            escGuard([&] { errNumber(401); },
                     [&](int code) {
                         trail.push_back("inner " + std::to_string(code));
                         // Raises the same 401 again. The inner frame is already closed while its
                         // handler runs, so the error reaches the outer handler and the push after
                         // the inner guard is skipped.
                         Object::classRecord()->propagateError();
                     });
            trail.push_back("not reached");
        },
        [&](int code) { trail.push_back("outer " + std::to_string(code)); });
    EXPECT_EQ(trail, (std::vector<std::string>{"inner 401", "outer 401"}));
    EXPECT_EQ(escTop, nullptr);
    errClear();
}

TEST(EscapeFrame, LeavingABlockWithoutARaiseRestoresTheOuterFrame) {
    const EscapeFrame* outer = nullptr;
    const EscapeFrame* afterReturn = nullptr;
    escGuard(
        [&] {
            outer = escTop;
            escGuard([] { return; }, [](int) {});
            afterReturn = escTop;
            // An exception that is not a raise passes through two blocks.
            try {
                // Both frames must come off while the exception unwinds, or escTop would point to
                // a frame whose block has ended.
                escGuard([] { escGuard([] { throw std::runtime_error("foreign"); }, [](int) {}); }, [](int) {});
            } catch (const std::runtime_error&) {
            }
            EXPECT_EQ(escTop, outer);
        },
        [](int) { ADD_FAILURE() << "nothing raised"; });
    // Shows that a frame really was open, so the comparison below is not null against null.
    EXPECT_NE(outer, nullptr);
    EXPECT_EQ(afterReturn, outer);
    EXPECT_EQ(escTop, nullptr);
}

TEST(EscapeFrame, RaiseInsideAHandlerGoesToTheNextOuterBlock) {
    int outerCode = 0;
    // If the handler still ran under its own frame, 700 would come back to it instead of going
    // outward.
    escGuard([&] { escGuard([] { errNumber(401); }, [](int) { errNumber(700); }); },
             [&](int code) { outerCode = code; });
    EXPECT_EQ(outerCode, 700);
    errClear();
}

TEST(EscapeFrame, SignalsBecomeErrorsAtThePollPoint) {
    // The call returns the signal number when it accepts the request and 0 when it refuses, as
    // further down for SIGSEGV and for action 7.
    ASSERT_EQ(escSetSignalAction(SIGINT, 1), SIGINT);
    std::raise(SIGINT);
    EXPECT_TRUE(escSignalPending());
    int code = 0;
    escGuard([] { escPollSignals(); }, [&](int c) { code = c; });
    EXPECT_EQ(code, 913);
    EXPECT_STREQ(errorState.errorMessageBuffer, "Reset or Break encountered");
    EXPECT_FALSE(escSignalPending());
    // The handler does not run, so code keeps the 913 from the poll before.
    escGuard([] { escPollSignals(); }, [&](int c) { code = c; });  // nothing pending: no raise
    EXPECT_EQ(code, 913);

    // SIGUSR1 would end the process by default. With action 1 it is swallowed: nothing pending and
    // no code set.
    ASSERT_EQ(escSetSignalAction(SIGUSR1, 1), SIGUSR1);
    // The code still holds 913 from the poll above and has to be 0 for the check to mean anything.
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

// Signals noted before a poll all come out, lowest number first, one per poll; a signal
// noted twice comes out once.
TEST(EscapeFrame, SignalsNotedBeforeAPollAllComeOut) {
    const std::vector<int> raisedOrder[] = {{SIGTERM, SIGINT}, {SIGINT, SIGTERM}, {SIGTERM, SIGHUP, SIGTERM}};
    // The order follows the signal numbers, not arrival: SIGINT (2) gives 913 before SIGTERM (15)
    // gives 982, and SIGHUP (1) gives 972 first.
    const std::vector<int> expected[] = {{913, 982}, {913, 982}, {972, 982}};
    for (int s : {SIGINT, SIGTERM, SIGHUP}) ASSERT_EQ(escSetSignalAction(s, 1), s);
    for (std::size_t k = 0; k < std::size(raisedOrder); ++k) {
        for (int s : raisedOrder[k]) std::raise(s);
        std::vector<int> codes;
        while (escSignalPending()) escGuard([] { escPollSignals(); }, [&](int c) { codes.push_back(c); });
        EXPECT_EQ(codes, expected[k]) << k;
    }
    for (int s : {SIGINT, SIGTERM, SIGHUP}) escSetSignalAction(s, 0);
    // The signals also made the wake-up descriptor readable; emptying it keeps that from reaching
    // the next test.
    escDrainSignalWakeFd();
    errClear();
}

// A noted signal wakes a loop blocked in poll(); the flag, not the descriptor, raises.
TEST(EscapeFrame, ANotedSignalMakesTheWakeUpReadable) {
    ASSERT_EQ(escSetSignalAction(SIGINT, 1), SIGINT);
    pollfd wake{escSignalWakeFd(), POLLIN, 0};
    escDrainSignalWakeFd();
    // With a timeout of 0, poll() returns at once with the number of ready descriptors, here 0 or
    // 1.
    EXPECT_EQ(poll(&wake, 1, 0), 0);
    raise(SIGINT);
    EXPECT_EQ(poll(&wake, 1, 0), 1);
    // Draining empties the descriptor but leaves the signal pending, so the poll below still
    // raises 913.
    escDrainSignalWakeFd();
    EXPECT_EQ(poll(&wake, 1, 0), 0);
    int code = 0;
    escGuard([] { escPollSignals(); }, [&](int c) { code = c; });
    EXPECT_EQ(code, 913);
    escSetSignalAction(SIGINT, 0);
    errClear();
}

TEST(EscapeFrame, SignalNumbers) {
    // SIGPIPE has no error number of its own and comes back unchanged.
    const std::pair<int, int> table[] = {{SIGINT, 913}, {SIGILL, 974}, {SIGABRT, 976}, {SIGFPE, 911},
                                         {SIGSEGV, 979}, {SIGTERM, 982}, {SIGUSR1, 921}, {SIGUSR2, 922},
                                         {SIGHUP, 972}, {SIGQUIT, 973}, {SIGPIPE, SIGPIPE}};
    for (auto [signal, number] : table) EXPECT_EQ(errSignalToNumber(signal), number) << signal;
}

}  // namespace
}  // namespace qel
