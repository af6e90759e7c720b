/*
 * Runs qelrun on small programs written by the tests and checks what they exchange over a TCP
 * socket by the text they print. Each program has one socket device whose two outputs feed a
 * printing device. The fixture writes it to a temporary folder, starts it with its output and
 * errors in files there, and reads those files once the process has ended. One test has a second
 * qelrun as the peer, the other a Python script.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/testsupport/simprocess.h"
#include "runtime/testsupport/tempfolder.h"

extern char** environ;

namespace qel {
const char* qelrunPath();
}  // namespace qel

namespace {

namespace fs = std::filesystem;
using qel::freePort;

// A socket object with the transactions given, whose outputs X and S a To StdOut prints
// as "X | S".
std::string socketProgram(const std::string& target, const std::vector<std::string>& transactions) {
    // The number of transactions stands before their texts and is taken from the list, so the two
    // agree. The texts go between quotes as they are: a quote inside one must already be escaped,
    // as in \"two words\".
    std::ostringstream text;
    text << "(execMode ole)(device 0 ROOTCONTEXT (deviceList\n"
         << " (device 1 TOFROMSOCKET (properties (transactions " << transactions.size();
    for (const std::string& t : transactions) text << " \"" << t << "\"";
    // The connections count devices from 0: D0 is the socket, device 1, and D1 the printer, device
    // 2.
    text << ")) (interface (output 1 (name \"X\")) (output 2 (name \"S\")))\n"
         << "  (implementation (attr iopath socket " << target << " (timeout 20))))\n"
         << " (device 2 TOSTDOUT (properties (transactions 1 \"WRITE TEXT a, \\\" | \\\", b EOL\"))\n"
         << "  (interface (input 1 (name \"A\")) (input 2 (name \"B\")))\n"
         << "  (implementation (attr iopath pipe write \"stdout\" (fs \" \") (eol \"\\n\"))))\n"
         << " (configuration (connect D0:1 D1:1) (connect D0:2 D1:2))))\n";
    return text.str();
}

// The peer must take these in the same order, two lines read and then two written; if both sides
// read first, each would wait for the other.
const std::vector<std::string> clientTransactions = {
    "WRITE TEXT [1.5, 2.25, 1000] EOL", "WRITE TEXT \\\"two words\\\" EOL", "READ TEXT x REAL ARRAY:3",
    "READ TEXT s STR"};

class SocketRuns : public ::testing::Test {
protected:
    fs::path file(const std::string& name) const { return fs::path(folder_.path()) / name; }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a process is started on it.
    void write(const std::string& name, const std::string& text) const { std::ofstream(file(name)) << text; }
    // A file that cannot be opened reads as an empty text.
    std::string read(const std::string& name) const {
        std::ifstream in(file(name));
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // qelrun on the program, its streams in files named after it; answers its pid.
    pid_t start(const std::string& program) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // With an empty standard input the program cannot wait for the terminal.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // Truncated at each start, so after several tries the files hold only the last one's
        // output.
        posix_spawn_file_actions_addopen(&actions, 1, file(program + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, file(program + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Relative paths the program uses then fall in the temporary folder.
        posix_spawn_file_actions_addchdir_np(&actions, folder_.path().c_str());
        const std::string path = file(program).string();
        char* argv[] = {const_cast<char*>(qel::qelrunPath()), const_cast<char*>(path.c_str()), nullptr};
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, qel::qelrunPath(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    // Blocks until the process ends. A process ended by a signal gives -1, which no exit status
    // can equal.
    static int finish(pid_t pid) {
        int status = 0;
        return waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Runs the client until its server listens: a refused connection is tried again.
    int runClient(const std::string& program) {
        for (int tries = 0; tries < 200; ++tries) {
            const int status = finish(start(program));
            // Only a refused connection is worth another try. Any other result, success or
            // failure, is answered at once, so a real error is not buried under repeats.
            if (status != 255 || read(program + ".err").find("refused") == std::string::npos) return status;
            ::usleep(50000);
        }
        // Still refused after 200 tries; the caller's comparison with 0 then fails.
        return -1;
    }

    qel::TempFolder folder_;
    // Declared after folder_, whose path it needs, and so destroyed before it.
    qel::ScopedEnv config_{"XDG_CONFIG_HOME", folder_.path().c_str()};
};

// One qelrun serves, another connects: reals and a text go across and come back
// changed by the server.
TEST_F(SocketRuns, TwoProgramsExchangeRealsAndTexts) {
    const std::string port = std::to_string(freePort());
    write("server.qel", socketProgram("\"bind\" " + port,
                                      {"READ TEXT x REAL ARRAY:3", "READ TEXT s STR", "WRITE TEXT x*2 EOL",
                                       "WRITE TEXT \\\"got \\\", s EOL"}));
    write("client.qel", socketProgram("\"connect\" \"127.0.0.1\" " + port, clientTransactions));
    // Not waited for here, as the server cannot finish before a client has come.
    const pid_t server = start("server.qel");
    EXPECT_EQ(runClient("client.qel"), 0) << read("client.qel.err");
    EXPECT_EQ(finish(server), 0) << read("server.qel.err");
    // The server prints what it received, since x*2 is worked out only for the writing. The client
    // prints the answer: 1.5, 2.25 and 1000 come back as 3, 4.5 and 2000.
    EXPECT_EQ(read("server.qel.out"), "1.5 2.25 1000 | two words\n");
    EXPECT_EQ(read("client.qel.out"), "3 4.5 2000 | got two words\n");
}

// The peer is a Python program with its own socket: it doubles the reals and capitals
// the text.
TEST_F(SocketRuns, AProgramTalksToAPythonPeer) {
    // The script listens before it prints its port and flushes the line at once, so whoever has
    // read the port can connect without retrying.
    write("peer.py",
          "import socket, sys\n"
          "s = socket.socket()\n"
          "s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
          "s.bind(('127.0.0.1', 0))\n"
          "s.listen(1)\n"
          "print(s.getsockname()[1], flush=True)\n"
          "c, _ = s.accept()\n"
          "f = c.makefile('rwb')\n"
          "reals = [float(v) * 2 for v in f.readline().split()]\n"
          "text = f.readline().decode().strip().upper()\n"
          "f.write((' '.join('%g' % v for v in reals) + '\\n' + text + '\\n').encode())\n"
          "f.flush()\n"
          "print('closed' if f.read() == b'' else 'more', flush=True)\n");
    const std::string command = "python3 " + file("peer.py").string();
    FILE* peer = ::popen(command.c_str(), "r");
    ASSERT_NE(peer, nullptr);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, peer), nullptr);
    // strtok cuts the newline that fgets leaves after the port.
    write("client.qel", socketProgram("\"connect\" \"localhost\" " + std::string(std::strtok(line, "\n")),
                                      clientTransactions));
    EXPECT_EQ(finish(start("client.qel")), 0) << read("client.qel.err");
    EXPECT_EQ(read("client.qel.out"), "3 4.5 2000 | TWO WORDS\n");
    // The run's end closed the connection.
    ASSERT_NE(std::fgets(line, sizeof line, peer), nullptr);
    // The script prints this only when its last read meets the end of the stream with no further
    // bytes. A connection left open would keep the fgets above waiting.
    EXPECT_STREQ(line, "closed\n");
    ::pclose(peer);
}

}  // namespace
