#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/testsupport/simprocess.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel {
const char* exampleScriptPath();
const char* exampleFolder();
const char* qelrunPath();
const char* qelsimPath();
const char* tarqFolder();
const char* waitProgramPath();
}  // namespace qel

namespace {

// The leak check's walk of thread-local blocks crashes the checker now and then at the
// exit of a run that loaded the instrument library (as it did at qel's exit): left out.
const char* const leakOptions = "use_tls=0:print_suppressions=0";

// The example that queries an instrument, run as its README says: the script starts the
// simulator and qelrun on the build the tests use, with the instrument on its serial line
// and on its GPIB bus.
TEST(InstrumentExample, QueriesTheSimulatorAndReadsItsBlock) {
    const qel::ScopedEnv leaks("LSAN_OPTIONS", leakOptions);
    const std::string build = std::string(qel::qelrunPath()) + "/../..";
    for (const char* bus : {"serial", "gpib"}) {
        SCOPED_TRACE(bus);
        const std::string command = std::string(qel::exampleScriptPath()) + " " + build + " " + bus + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
        const int status = ::pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status)) << out;
        EXPECT_EQ(WEXITSTATUS(status), 0) << out;
        // The block's points are sin(2*pi*i/N) as big-endian reals: the first five, exactly.
        EXPECT_EQ(out,
                  "Simulated,DVM-1,0001,1.0\n"
                  "100000 points\n"
                  "0 6.283185303045416E-005 0.0001256637058128581 0.0001884955580991616 0.0002513274096413145\n");
    }
}

// An interrupt ends a run waiting for data on a serial interface: the wait itself
// notices it, since a run without a window has no event loop that would.
TEST(InstrumentExample, AnInterruptEndsAWaitForData) {
    qel::TempFolder folder;
    qel::SimProcess sim(qel::qelsimPath(), {std::string(qel::exampleFolder()) + "/idnquery.qelsim"});
    ASSERT_TRUE(sim.ready()) << sim.readyLine();
    const std::string units = folder.write("tarq.units", "9 COM1 serial " + sim.value("pty.dvm") + "\n");
    const std::vector<std::string> env = {"QEL_TARQ_UNITS=" + units, std::string("LD_LIBRARY_PATH=") + qel::tarqFolder(),
                                          "XDG_CONFIG_HOME=" + folder.path(), std::string("LSAN_OPTIONS=") + leakOptions};
    const std::vector<std::string> args = {qel::qelrunPath(), std::string("-qelio") + qel::exampleFolder() + "/idnquery.io",
                                           qel::waitProgramPath()};
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const std::string errFile = folder.path() + "/err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The run waits once its "*CLS" is through, which no answer follows.
    bool waiting = false;
    for (int i = 0; i < 2000 && !waiting; ++i) {
        waiting = sim.control("transcript").find("*CLS") != std::string::npos;
        if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(waiting) << "the run never wrote its command";
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the run ended before it was interrupted";
    ::kill(pid, SIGINT);
    // Bounded, so that a run the interrupt does not end fails here instead of hanging.
    bool ended = false;
    for (int i = 0; i < 1000 && !ended; ++i) {
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended) << "the interrupt did not end the wait";
    std::ostringstream err;
    err << std::ifstream(errFile).rdbuf();
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status) << "\n" << err.str();
    // An interrupt is the user's stop: the run ends quietly.
    EXPECT_EQ(WEXITSTATUS(status), 0) << err.str();
    EXPECT_EQ(err.str(), "");
}

}  // namespace
