// A program in qelrun calls the user functions of a library that a second process,
// started through the service manager, serves: from formulas, with exact results.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/testsupport/managerprocess.h"
#include "runtime/testsupport/tempfolder.h"

extern char** environ;

namespace qel {
const char* qelrunPath();
const char* qelsmPath();
const char* launchDataPath();

namespace {

using ::testing::HasSubstr;

// Imports the remote library as rl from host, shown on the default display (this
// machine's name, which names the loopback host's machine too), then runs the devices
// given, the first after the import; the last device, a To StdOut, prints its input.
std::string importingProgram(const std::string& host, const std::string& library, const std::string& devices,
                             const std::string& connections) {
    std::ostringstream text;
    text << "(execMode ole)(device 0 ROOTCONTEXT (deviceList\n"
         << " (device 1 IMPORT (properties (name \"Import Library\") (libType RPC) (libName \"rl\")\n"
         << "  (hostName \"" << host << "\") (remoteLib \"" << library << "\") (remoteTimeout 60)))\n"
         << devices
         << " (device 9 TOSTDOUT (properties (transactions 1 \"WRITE TEXT a EOL\"))\n"
         << "  (interface (input 1 (name \"A\")))\n"
         << "  (implementation (attr iopath pipe write \"stdout\" (fs \" \") (eol \"\\n\"))))\n"
         << " (configuration (connect D0:0 D1:0) " << connections << ")))\n";
    return text.str();
}

// A formula calling the remote library, printed.
std::string callingProgram(const std::string& host, const std::string& library, const std::string& formula) {
    return importingProgram(host, library,
                            " (device 2 FORMULA (properties (name \"F\") (expr 1 \"" + formula +
                                "\"))\n  (interface (output 1 (name \"Result\"))))\n",
                            "(connect D1:1 D2:1)");
}

class RemoteCalls : public ::testing::Test {
protected:
    // Runs the program in qelrun: its exit status, its output and its errors.
    int run(const std::string& program, std::string& out, std::string& err) {
        const std::string path = folder_.file("p.qel"), outPath = folder_.file("p.out"), errPath = folder_.file("p.err");
        std::ofstream(path) << program;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        char* argv[] = {const_cast<char*>(qelrunPath()), const_cast<char*>(path.c_str()), nullptr};
        pid_t pid = -1;
        EXPECT_EQ(::posix_spawn(&pid, qelrunPath(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        ::waitpid(pid, &status, 0);
        out = slurp(outPath);
        err = slurp(errPath);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string slurp(const std::string& path) {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // What the manager said, for a failure's message.
    std::string managerState() {
        return "manager status " + std::to_string(manager_.exitStatus(std::chrono::milliseconds(0))) + ", log:\n" +
               slurp(manager_.logPath());
    }
    std::string host() const {
        manager_.awaitListening();
        return "127.0.0.1:" + std::to_string(manager_.port());
    }

    const std::string library_ = std::string(launchDataPath()) + "/remotelib.qel";
    TempFolder folder_;
    ManagerProcess manager_{qelsmPath(), {}, qelrunPath()};
};

TEST_F(RemoteCalls, AFormulaCallsARemoteFunctionWithExactResults) {
    const struct {
        const char* formula;
        const char* printed;
    } cases[] = {
        {"rl.Square(1.1) == 1.1 * 1.1", "1\n"},
        {"rl.Hypot(3, 4)", "5\n"},
        {"Square(0.5)", "0.25\n"},
    };
    for (const auto& c : cases) {
        std::string out, err;
        EXPECT_EQ(run(callingProgram(host(), library_, c.formula), out, err), 0) << c.formula << ": " << err << managerState();
        EXPECT_EQ(out, c.printed) << c.formula;
    }
}

TEST_F(RemoteCalls, TheCallObjectCallsARemoteFunction) {
    const std::string devices =
        " (device 2 FORMULA (properties (name \"F\") (expr 1 \"1.5\")) (interface (output 1 (name \"Result\"))))\n"
        " (device 3 CALL (properties (name \"Square\") (callFunc \"rl.Square\"))\n"
        "  (interface (input 1 (name \"A\")) (output 1 (name \"X\"))))\n";
    std::string out, err;
    EXPECT_EQ(run(importingProgram(host(), library_, devices, "(connect D1:1 D2:1) (connect D2:1 D3:1)"), out, err), 0)
        << err;
    EXPECT_EQ(out, "2.25\n");
}

TEST_F(RemoteCalls, ARemoteFailureIsReportedWithTheServicesText) {
    std::string out, err;
    EXPECT_NE(run(callingProgram(host(), library_, "rl.Broken(1)"), out, err), 0);
    EXPECT_THAT(err, HasSubstr("Error in service, rl, on host"));
    EXPECT_THAT(err, HasSubstr("Remote User Function, Broken, reports error:"));
}

}  // namespace
}  // namespace qel
