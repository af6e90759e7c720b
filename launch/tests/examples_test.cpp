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
const char* srqProgramPath();
const char* kindsDataPath();
}  // namespace qel

namespace {

// The leak check's walk of thread-local blocks crashes the checker now and then at the
// exit of a run that loaded the instrument library (as it did at qel's exit): left out.
const char* const leakOptions = "use_tls=0:print_suppressions=0";

// The example that queries an instrument, run as its README says: the script starts the
// simulator and qelrun on the build the tests use, with the instrument on its serial line,
// on its GPIB bus and on its own socket.
TEST(InstrumentExample, QueriesTheSimulatorAndReadsItsBlock) {
    const qel::ScopedEnv leaks("LSAN_OPTIONS", leakOptions);
    const std::string build = std::string(qel::qelrunPath()) + "/../..";
    for (const char* bus : {"serial", "gpib", "tcp"}) {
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

// qelrun on a program against the simulator's instrument (its serial line as select code
// 9, its GPIB bus through the gateway as select code 7) with the configuration config;
// its output and errors go to files of the folder.
class SimulatedRun {
public:
    SimulatedRun(const char* program, const char* config)
        : units_(folder_.write("tarq.units", "9 COM1 serial " + sim_.value("pty.dvm") + "\n7 gpib1 vxi11 127.0.0.1:" +
                                                 sim_.value("vxi11") + " gpib0\n")) {
        const std::vector<std::string> env = {"QEL_TARQ_UNITS=" + units_,
                                              std::string("LD_LIBRARY_PATH=") + qel::tarqFolder(),
                                              "XDG_CONFIG_HOME=" + folder_.path(),
                                              std::string("LSAN_OPTIONS=") + leakOptions};
        const std::vector<std::string> args = {qel::qelrunPath(),
                                               std::string("-qelio") + qel::exampleFolder() + "/" + config, program};
        std::vector<char*> argv, envp;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (folder_.path() + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, (folder_.path() + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        spawned_ = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~SimulatedRun() {
        if (spawned_ && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status_, 0);
        }
    }
    bool started() { return sim_.ready() && spawned_; }
    qel::SimProcess& sim() { return sim_; }
    pid_t pid() const { return pid_; }
    // Polls the transcript until it holds text (bounded).
    bool sawInTranscript(const char* text) {
        for (int i = 0; i < 2000; ++i) {
            if (sim_.control("transcript").find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool running() { return ::waitpid(pid_, &status_, WNOHANG) == 0; }
    // Bounded, so that a run that does not end fails instead of hanging; by the clock and
    // generously, since a sanitizer build's exit on a busy machine can take many seconds.
    bool ended() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!ended_) {
            ended_ = ::waitpid(pid_, &status_, WNOHANG) == pid_;
            if (ended_ || std::chrono::steady_clock::now() > deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ended_;
    }
    int status() const { return status_; }
    std::string file(const char* name) const {
        std::ostringstream text;
        text << std::ifstream(folder_.path() + "/" + name).rdbuf();
        return text.str();
    }

private:
    qel::TempFolder folder_;
    qel::SimProcess sim_{qel::qelsimPath(), {std::string(qel::exampleFolder()) + "/idnquery.qelsim"}};
    std::string units_;
    pid_t pid_ = 0;
    int status_ = 0;
    bool spawned_ = false, ended_ = false;
};

// An interrupt ends a run waiting for data on a serial interface: the wait itself
// notices it, since a run without a window has no event loop that would.
TEST(InstrumentExample, AnInterruptEndsAWaitForData) {
    SimulatedRun run(qel::waitProgramPath(), "idnquery.io");
    ASSERT_TRUE(run.started()) << run.sim().readyLine();
    // The run waits once its "*CLS" is through, which no answer follows.
    ASSERT_TRUE(run.sawInTranscript("*CLS")) << "the run never wrote its command";
    ASSERT_TRUE(run.running()) << "the run ended before it was interrupted";
    ::kill(run.pid(), SIGINT);
    ASSERT_TRUE(run.ended()) << "the interrupt did not end the wait";
    ASSERT_TRUE(WIFEXITED(run.status())) << "signal " << WTERMSIG(run.status()) << "\n" << run.file("err");
    // An interrupt is the user's stop: the run ends quietly.
    EXPECT_EQ(WEXITSTATUS(run.status()), 0) << run.file("err");
    EXPECT_EQ(run.file("err"), "");
}

// A program waiting for a GPIB instrument's service request: it serially polls until the
// instrument asks for service, then prints the status byte (the request bit and the
// instrument's own) and ends.
TEST(InstrumentExample, AServiceRequestWakesADeviceEvent) {
    SimulatedRun run(qel::srqProgramPath(), "idnquery-gpib.io");
    ASSERT_TRUE(run.started()) << run.sim().readyLine();
    ASSERT_TRUE(run.sawInTranscript(",SPE")) << "the run never polled";
    ASSERT_TRUE(run.running()) << "the run ended before the request\n" << run.file("err");
    run.sim().control("srq dvm");
    ASSERT_TRUE(run.ended()) << "the request did not end the wait";
    ASSERT_TRUE(WIFEXITED(run.status())) << "signal " << WTERMSIG(run.status()) << "\n" << run.file("err");
    EXPECT_EQ(WEXITSTATUS(run.status()), 0) << run.file("err");
    EXPECT_EQ(run.file("out"), "65\n") << run.file("err");
}

// A program's interface operations reach the simulator's GPIB bus: the instrument is
// put in remote, addressed, sent a message, triggered and put back in local.
TEST(InstrumentExample, InterfaceOperationsDriveTheBus) {
    const std::string program = std::string(qel::kindsDataPath()) + "/intfops.qel";
    SimulatedRun run(program.c_str(), "idnquery-gpib.io");
    ASSERT_TRUE(run.started()) << run.sim().readyLine();
    ASSERT_TRUE(run.ended()) << "the run did not end";
    ASSERT_TRUE(WIFEXITED(run.status())) << "signal " << WTERMSIG(run.status()) << "\n" << run.file("err");
    EXPECT_EQ(WEXITSTATUS(run.status()), 0) << run.file("err");
    const std::string bus = run.sim().control("transcript");
    std::size_t at = 0;
    for (const char* step : {" cmd REN ", " cmd ATN,LAD5 ", "gpib dvm in END \"*RST\\n\"", " cmd ATN,GET ", " cmd REN,off "}) {
        at = bus.find(step, at);
        EXPECT_NE(at, std::string::npos) << step << " in order in\n" << bus;
        if (at == std::string::npos) break;
    }
}

}  // namespace
