/*
 * Drives the C calls of client/qapi.h from outside, mostly against a real manager process on a
 * loopback port. Each test that calls a remote function starts a manager of its own and goes
 * through one order: create the service, load the library, find the function, call, receive, then
 * unload the library before the service is deleted. A failed call shows as a null pointer or a
 * nonzero number, and the tests then read the recorded number and text with qelGetErrorNumber and
 * qelGetErrorString. The last two tests need no manager, since they look at calls that fail before
 * any service exists.
 */
#include "client/qapi.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/testsupport/cputime.h"
#include "runtime/testsupport/managerprocess.h"
#include "runtime/testsupport/withoutdescriptors.h"

// POSIX leaves it to the program to declare this. The Python test passes it to posix_spawn, so the
// child sees the variables that ScopedEnv has set by then.
extern char** environ;

namespace qel {
// These stand outside the unnamed namespace because they are defined in another source; inside it
// they would be local to this one and fail to link.
const char* qelsmPath();
const char* qelrunPath();
const char* exampleFolder();
const char* qapiPath();
const char* pythonPreload();

namespace {

// qelsm on a free loopback port, starting qelrun from an install folder of its own.
class ManagerOnLoopback {
public:
    // The manager's address for qrpcCreateService, once it takes connections.
    std::string host() const {
        // The address is given out only after this wait; a client that connected to a manager
        // still starting up would be refused.
        process_.awaitListening();
        return "127.0.0.1:" + std::to_string(process_.port());
    }

private:
    ManagerProcess process_{qelsmPath(), {}, qelrunPath()};
};

// Built during static initialization, so exampleFolder() runs before main. The Python test has a
// local of the same name that hides this one.
const std::string library = std::string(exampleFolder()) + "/remotelib.qel";

// The -1 remains if the read does not fill v, and no test here expects a negative value, so a
// failed read cannot pass for a result.
double realOf(QDC* qdc) {
    double v = -1;
    qdcGetDoubleScalarValue(qdc, &v);
    return v;
}

// The arguments are chosen so that the results are exact in binary (1.5 squared is 2.25, sides 3
// and 4 give 5), which allows comparison without a tolerance.
TEST(Qapi, CallsARemoteFunctionWithExactResults) {
    ManagerOnLoopback manager;
    QrpcService* service = qrpcCreateService(manager.host().c_str(), nullptr, nullptr, 60, 0);
    ASSERT_NE(service, nullptr) << qelGetErrorString();
    EXPECT_EQ(qrpcGetServerVersion(service), 32);
    QrpcLibrary* lib = qrpcLoadLibrary(service, library.c_str());
    ASSERT_NE(lib, nullptr) << qelGetErrorString();
    // Loading the same path again gives back the first handle, and the single unload at the end is
    // enough for both loads.
    EXPECT_EQ(qrpcLoadLibrary(service, library.c_str()), lib);

    long count = 0;
    char** names = qrpcGetFunctionNames(lib, &count);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(names[0], "Square");
    EXPECT_STREQ(names[1], "Hypot");
    EXPECT_EQ(qrpcFreeFunctionNames(lib, names), nullptr);

    // Names are found without regard to case, though the list above gives them as the library
    // spells them.
    QrpcFunction* square = qrpcFindFunction(lib, "sQUARE");
    ASSERT_NE(square, nullptr);
    QrpcFunctionInfo* info = qrpcFunctionInfo(square);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->numArgs, 1);
    EXPECT_STREQ(info->argNames[0], "A");
    EXPECT_EQ(info->argTypes[0], 4);  // Real64
    EXPECT_EQ(info->argShapes[0], 0);
    EXPECT_EQ(info->numResults, 1);
    EXPECT_EQ(info->description[0], nullptr);
    qrpcFreeFunctionInfo(info);

    QDC* in = qdcCreateDoubleScalar(1.5);
    // The caller owns what comes back in two layers: each result is freed with qdcFree, then the
    // array with qelFree. The argument stays the caller's as well and is freed separately.
    QDC** out = qrpcCallAndReceive(square, &in);
    ASSERT_NE(out, nullptr) << qelGetErrorString();
    EXPECT_EQ(realOf(out[0]), 2.25);
    qdcFree(out[0]);
    qelFree(out);
    qdcFree(in);

    QDC* sides[] = {qdcCreateDoubleScalar(3), qdcCreateDoubleScalar(4)};
    QrpcFunction* hypot = qrpcFindFunction(lib, "Hypot");
    EXPECT_EQ(qrpcCall(hypot, sides), 0);
    QDC** result = qrpcReceive(hypot, 0);
    ASSERT_NE(result, nullptr) << qelGetErrorString();
    EXPECT_EQ(realOf(result[0]), 5.0);
    qdcFree(result[0]);
    qelFree(result);
    for (QDC* s : sides) qdcFree(s);

    // The one result was already taken, so a poll finds no call outstanding and records 870
    // without waiting.
    EXPECT_EQ(qrpcReceive(hypot, QRPC_POLL), nullptr);
    EXPECT_EQ(qelGetErrorNumber(), 870);
    EXPECT_EQ(qrpcUnLoadLibrary(lib), nullptr) << qelGetErrorString();
    EXPECT_EQ(qrpcDeleteService(service), nullptr);
}

// The example of examples/: Python calls the remote function through ctypes.
TEST(Qapi, ThePythonExampleCallsTheRemoteFunction) {
    ManagerOnLoopback manager;
    // The leak check would count memory the interpreter itself still holds at exit and could turn
    // a good run into a failing exit status.
    const ScopedEnv leaks("ASAN_OPTIONS", "detect_leaks=0");
    const ScopedEnv preload("LD_PRELOAD", *pythonPreload() ? pythonPreload() : nullptr);
    // These strings are not const because argv needs pointers to writable characters, and they
    // must live until posix_spawn has returned.
    std::string python = "/usr/bin/python3", script = std::string(exampleFolder()) + "/qapi_square.py",
                library = qapiPath(), host = manager.host(), value = "1.1";
    char* argv[] = {python.data(), script.data(), library.data(), host.data(), value.data(), nullptr};
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
    // The parent's write end is closed before the loop below; while it stayed open, read would
    // never report the end and the test would hang.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string printed;
    char buffer[256];
    // The pipe is emptied before waitpid, so a child that prints more than the pipe holds cannot
    // block while the parent waits for it.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The product of 1.1 and 1.1 as doubles, printed in full: the last digit shows that nothing
    // was rounded on the way.
    EXPECT_EQ(printed, "Square(1.1) = 1.2100000000000002\n");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The behaviour flags reach the service's connection: a spinning wait for a reply holds
// the processor until the time-out, a sleeping one leaves it; grown buffers carry calls.
TEST(Qapi, BehaviourFlagsChangeHowRepliesAreAwaited) {
    ManagerOnLoopback manager;
    QrpcService* service =
        qrpcCreateService(manager.host().c_str(), nullptr, nullptr, 60, QRPC_SPINNING_WAIT | QRPC_GROW_BUFFERS);
    ASSERT_NE(service, nullptr) << qelGetErrorString();
    QrpcLibrary* lib = qrpcLoadLibrary(service, library.c_str());
    ASSERT_NE(lib, nullptr) << qelGetErrorString();
    QrpcFunction* square = qrpcFindFunction(lib, "Square");
    ASSERT_NE(square, nullptr);
    QDC* in = qdcCreateDoubleScalar(3);
    QDC** out = qrpcCallAndReceive(square, &in);
    ASSERT_NE(out, nullptr) << qelGetErrorString();
    EXPECT_EQ(realOf(out[0]), 9.0);
    qdcFree(out[0]);
    qelFree(out);
    qdcFree(in);

    // The last row shows that no flags at all means a sleeping wait.
    const struct {
        long flags;
        bool busy;
    } waits[] = {{QRPC_SPINNING_WAIT | QRPC_GROW_BUFFERS, true}, {QRPC_SLEEPING_WAIT, false}, {0, false}};
    for (const auto& w : waits) {
        SCOPED_TRACE(w.flags);
        ASSERT_EQ(qrpcSetBehavior(service, w.flags), 0);
        qrpcSetTimeout(service, 0.3);
        // Nothing was called, so each receive runs to its 0.3 second limit. A spinning wait spends
        // most of that on the processor, a sleeping one hardly any, and 0.05 lies well between.
        // Only this thread's time is measured, so other work does not count.
        const double before = threadCpuSeconds();
        EXPECT_EQ(qrpcReceive(square, 0), nullptr);  // nothing was called
        EXPECT_EQ(qelGetErrorNumber(), 862);
        const double cpu = threadCpuSeconds() - before;
        EXPECT_EQ(cpu > 0.05, w.busy) << cpu << " s of processor time";
    }

    // The third row breaks both rules at once and gets 630, so the check for a poll flag wins over
    // the one for two kinds of wait.
    const struct {
        long flags;
        long error;
        const char* text;
    } refused[] = {{QRPC_SLEEPING_WAIT | QRPC_SPINNING_WAIT, 801, "Cannot both set spinning and sleeping wait"},
                   {QRPC_POLL, 630, "Invalid combination of flags"},
                   {QRPC_POLL | QRPC_SLEEPING_WAIT | QRPC_SPINNING_WAIT, 630, "Invalid combination of flags"}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.flags);
        EXPECT_EQ(qrpcSetBehavior(service, r.flags), r.error);
        EXPECT_EQ(qelGetErrorNumber(), r.error);
        EXPECT_NE(std::string(qelGetErrorString()).find(r.text), std::string::npos) << qelGetErrorString();
    }
    EXPECT_EQ(qrpcUnLoadLibrary(lib), nullptr) << qelGetErrorString();
    EXPECT_EQ(qrpcDeleteService(service), nullptr);
}

// A wait for a reply that the system refuses is recorded as 999, not taken for a time-out
// (862), whichever way the service waits.
TEST(Qapi, AFailedWaitForAReplyIs999SelectFailed) {
    ManagerOnLoopback manager;
    QrpcService* service = qrpcCreateService(manager.host().c_str(), nullptr, nullptr, 60, 0);
    ASSERT_NE(service, nullptr) << qelGetErrorString();
    QrpcLibrary* lib = qrpcLoadLibrary(service, library.c_str());
    ASSERT_NE(lib, nullptr) << qelGetErrorString();
    QrpcFunction* square = qrpcFindFunction(lib, "Square");
    ASSERT_NE(square, nullptr);
    for (long flags : {QRPC_SLEEPING_WAIT, QRPC_SPINNING_WAIT}) {
        SCOPED_TRACE(flags);
        ASSERT_EQ(qrpcSetBehavior(service, flags), 0);
        qrpcSetTimeout(service, 1);
        // The outcome comes back as one string: 1 when the receive gave null, then the error
        // number, then its text.
        const std::string got = inChild([&] {
            qrpcReceive(square, QRPC_POLL);  // a raise before the limit (870: nothing was called)
            allowOneDescriptor();
            const bool none = qrpcReceive(square, 0) == nullptr;
            return std::to_string(none) + " " + std::to_string(qelGetErrorNumber()) + " " + qelGetErrorString();
        });
        EXPECT_EQ(got, "1 999 Internal Error:  Select failed");
    }
    EXPECT_EQ(qrpcUnLoadLibrary(lib), nullptr) << qelGetErrorString();
    EXPECT_EQ(qrpcDeleteService(service), nullptr);
}

// A null host, function or service is answered with 630 instead of being followed.
TEST(Qapi, BadArgumentsAreRecordedErrors) {
    EXPECT_EQ(qrpcCreateService(nullptr, nullptr, nullptr, 1, 0), nullptr);
    EXPECT_EQ(qelGetErrorNumber(), 630);
    EXPECT_NE(std::string(qelGetErrorString()).find("No host name given"), std::string::npos);
    EXPECT_EQ(qrpcCall(nullptr, nullptr), 630);
    EXPECT_EQ(qrpcSetTimeout(nullptr, 1), 630);
    EXPECT_STREQ(qdcStrForShape(3), "3d Arrary");
    EXPECT_STREQ(qdcStrForType(15), "Spectrum");
    EXPECT_EQ(qrpcGetVersion()[0], 1);
}

// No manager is started here, so the connection is refused and recorded as 866, not as the 862 of
// a time-out.
TEST(Qapi, NoManagerOnThePortIsRefused) {
    const int port = freePort();
    EXPECT_EQ(qrpcCreateService(("127.0.0.1:" + std::to_string(port)).c_str(), nullptr, nullptr, 5, 0), nullptr);
    EXPECT_EQ(qelGetErrorNumber(), 866);
}

}  // namespace
}  // namespace qel
