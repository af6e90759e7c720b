/*
 * Runs the built simulator as a separate process and talks to it over TCP, its pseudo-terminal and
 * its control channel. The fixture starts one simulator per test with the sample script, and tcp()
 * opens connections that TearDown() closes. Faults and transcript limits are set through
 * control(), whose "OK" is awaited before the query that should feel them. The last tests start
 * the program themselves to check its options, its end and its exit codes.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/qelsim/tests/simfixture.h"
#include "tools/qelsim/waveform.h"
#include "tools/testsupport/scratchdir.h"

namespace qel::qelsim {
namespace {

class QelsimStreams : public SimTest {
protected:
    // A TCP connection to the instrument, closed at the end of the test.
    int tcp(const char* instrument = "dvm") {
        // The simulator announces its ports by name, such as "tcp.dvm", so no fixed number is
        // needed.
        const int fd = connectLoopback(sim_->port(std::string("tcp.") + instrument));
        EXPECT_GE(fd, 0);
        fds_.push_back(fd);
        return fd;
    }
    void TearDown() override {
        for (int fd : fds_) ::close(fd);
    }

    std::vector<int> fds_;
};

// The same instrument is reached by two transports, and the transcript must tell them apart. Its
// lines show control characters escaped, hence the doubled backslashes, and a "-" where an entry
// has no mark.
TEST_F(QelsimStreams, AnswersOverTcpAndThePseudoTerminalAndKeepsATranscript) {
    const int lan = tcp();
    send(lan, "*IDN?\n");
    EXPECT_EQ(readLines(lan), dvmIdn);

    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test.
    const int serial = ::open(sim_->value("pty.dvm").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(serial, 0);
    fds_.push_back(serial);
    // The simulator's folder holds a link, named after the instrument, to the changing device
    // path.
    EXPECT_EQ(std::filesystem::read_symlink(std::filesystem::path(sim_->value("dir")) / "dvm"), sim_->value("pty.dvm"));
    send(serial, "VOLT:RANG 1;CONF?\n");
    EXPECT_EQ(readLines(serial), "VOLT 1\n");

    const std::string transcript = sim_->control("transcript");
    EXPECT_NE(transcript.find(" tcp dvm in - \"*IDN?\\n\"\n"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find(" tcp dvm out END \"Simulated,DVM-1,0001,1.0\\n\"\n"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find(" serial dvm out END \"VOLT 1\\n\"\n"), std::string::npos) << transcript;
    EXPECT_EQ(transcript.substr(transcript.size() - 3), "OK\n");
    EXPECT_EQ(sim_->control("transcript clear"), "OK\n");
    // With the entries gone, only the closing line of the reply is left.
    EXPECT_EQ(sim_->control("transcript"), "OK\n");
}

// 1000 points of 2 bytes make 2000 data bytes; with 6 of header and the final line feed that is
// 2007.
TEST_F(QelsimStreams, BinaryBlockCarriesTheWaveform) {
    const int lan = tcp();
    send(lan, "CURV?\n");
    // The samples may contain the byte of a line feed, so readLines() can return early; the size
    // decides when the block is complete.
    std::string answer;
    while (answer.size() < 2007) answer += readLines(lan);
    ASSERT_EQ(answer.size(), 2007u);
    ASSERT_EQ(answer.substr(0, 6), "#42000");
    EXPECT_EQ(answer.back(), '\n');
    for (int i : {0, 250, 999}) {
        const auto high = static_cast<unsigned char>(answer[6 + 2 * i]), low = static_cast<unsigned char>(answer[7 + 2 * i]);
        // The block holds the wave scaled by 16000 and rounded, high byte first; the cast to int16
        // brings negative samples back.
        EXPECT_EQ(static_cast<std::int16_t>(high << 8 | low), std::lround(wavePoint(i, 1000) * 16000)) << i;
    }
}

// Every case sends the spoiled query and a clean *IDN? together. The second answer must follow
// directly, which shows both how many bytes the fault let through and that it hit one answer only.
TEST_F(QelsimStreams, FaultsSpoilTheNextAnswer) {
    struct Case {
        const char* fault;
        const char* query;
        std::size_t size;  // of what arrives, up to the following *IDN? answer
        // Worked sizes: the short block has 6 bytes of header, 1000 of its 2000 data bytes and the
        // line feed; the huge header is 11 bytes long before all 2000. Junk adds 5 bytes in front
        // of a normal block.
        const char* starts;
    } cases[] = {
        {"truncate 5", "*IDN?", 5, "Simul"},
        {"noanswer", "*IDN?", 0, ""},
        {"junk", "CURV?", 2007 + 5, "\x01junk#42000"},
        {"shortblock", "CURV?", 6 + 1000 + 1, "#42000"},
        {"hugeheader", "CURV?", 11 + 2000 + 1, "#9999999999"},
    };
    for (const Case& c : cases) {
        const int lan = tcp();
        EXPECT_EQ(sim_->control(std::string("fault dvm ") + c.fault), "OK\n");
        send(lan, std::string(c.query) + "\n*IDN?\n");
        std::string answer;
        // The size alone is not enough as a line may still be under way, and a line feed alone may
        // be a data byte.
        while (answer.size() < c.size + dvmIdn.size() || answer.back() != '\n') {
            const std::string more = readLines(lan);
            // Nothing came before the peer closed or the wait ran out; the size check then reports
            // it.
            if (more.empty()) break;
            answer += more;
        }
        ASSERT_EQ(answer.size(), c.size + dvmIdn.size()) << c.fault;
        EXPECT_EQ(answer.substr(0, std::strlen(c.starts)), c.starts) << c.fault;
        EXPECT_EQ(answer.substr(c.size), dvmIdn) << c.fault;
    }
}

// The identity has 25 bytes, so 12 arrive, "Simulated,DV". No line feed comes, and readLines()
// returns because the stream closes.
TEST_F(QelsimStreams, DisconnectClosesHalfwayThroughTheAnswer) {
    const int lan = tcp();
    EXPECT_EQ(sim_->control("fault dvm disconnect"), "OK\n");
    send(lan, "*IDN?\n");
    EXPECT_EQ(readLines(lan), dvmIdn.substr(0, dvmIdn.size() / 2));
    // The instrument itself goes on answering.
    const int again = tcp();
    send(again, "*IDN?\n");
    EXPECT_EQ(readLines(again), dvmIdn);
}

// Twenty answers of 25 bytes are 500 bytes even without the rest of each entry, so the limit of
// 400 must drop old ones.
TEST_F(QelsimStreams, TheTranscriptKeepsOnlyItsNewestBytes) {
    const int lan = tcp();
    ASSERT_EQ(sim_->control("transcript limit 400"), "OK\n");
    for (int k = 0; k < 20; ++k) {
        send(lan, "*IDN?\n");
        EXPECT_EQ(readLines(lan), dvmIdn);
    }
    send(lan, "*OPC?\n");
    EXPECT_EQ(readLines(lan), "1\n");
    std::string transcript = sim_->control("transcript");
    // The 3 bytes on top are the "OK\n" that ends the reply and does not count towards the limit.
    EXPECT_LE(transcript.size(), 400u + 3);
    EXPECT_NE(transcript.find(" tcp dvm out END \"1\\n\"\n"), std::string::npos) << transcript;
    // No limit at all keeps nothing.
    ASSERT_EQ(sim_->control("transcript limit 0"), "OK\n");
    send(lan, "*IDN?\n");
    EXPECT_EQ(readLines(lan), dvmIdn);
    EXPECT_EQ(sim_->control("transcript"), "OK\n");
}

// Covers unknown names, faults and commands, missing values, negative numbers and trailing
// letters. Only the start of the reply is compared, so the wording may change.
TEST_F(QelsimStreams, ControlRefusesWhatItDoesNotKnow) {
    for (const char* request : {"fault nobody junk", "fault dvm sideways", "fault dvm truncate", "delay dvm answer -1",
                                "delay dvm later 1", "launch", "srq nobody", "transcript limit", "transcript limit -5",
                                "transcript limit 5x"})
        EXPECT_EQ(sim_->control(request).rfind("ERROR ", 0), 0u) << request;
}

// The folder name is fetched first, while the control channel is still there to use.
TEST_F(QelsimStreams, EndsWhenItsInputClosesAndRemovesItsFolder) {
    const std::string folder = sim_->value("dir");
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    sim_->closeInput();
    EXPECT_EQ(sim_->wait(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder));
}

class QelsimProgram : public ScratchDirTest {};

// Both ways of ending are orderly: the exit code is 0, and after SIGTERM the folder is gone as
// well.
TEST_F(QelsimProgram, EndsAtItsTimeLimitOrOnTermination) {
    SimProcess limited(qelsimPath(), {"--time-limit", "0.2", qelsimSampleScript()});
    ASSERT_TRUE(limited.ready());
    EXPECT_EQ(limited.wait(), 0);

    SimProcess terminated(qelsimPath(), {qelsimSampleScript()});
    ASSERT_TRUE(terminated.ready());
    ::kill(terminated.pid(), SIGTERM);
    EXPECT_EQ(terminated.wait(), 0);
    EXPECT_FALSE(std::filesystem::exists(terminated.value("dir")));
}

// A bad address, a missing file, no arguments, a zero time limit, a port above 65535 and a
// negative transcript limit must each end the program with 1 before it reports that it is ready.
TEST_F(QelsimProgram, RefusesABadScriptOrCommandLine) {
    std::ofstream(dir_ / "bad.qelsim") << "(instrument \"a\"\n  (gpib 99))\n";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {(dir_ / "bad.qelsim").string()}, {(dir_ / "missing.qelsim").string()}, {}, {"--time-limit", "0", qelsimSampleScript()},
             {"--portmapper", "70000", qelsimSampleScript()}, {"--transcript-limit", "-1", qelsimSampleScript()}}) {
        SimProcess sim(qelsimPath(), args);
        EXPECT_FALSE(sim.ready());
        EXPECT_EQ(sim.wait(), 1);
    }
}

}  // namespace
}  // namespace qel::qelsim
