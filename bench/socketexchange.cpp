// A round trip of 1,000,000 reals over a loopback socket between two qelrun processes
// (a server that binds the port and a client that connects), beside the same exchange
// between two python3 processes using socket and struct: the client sends the reals as
// big-endian 64-bit values, the server decodes them, encodes them again and sends them
// back, the client decodes what came back. Cold: one exchange per pair of processes,
// start-up included, from the server's spawn to both exits. Warm: the extra time of
// nine more exchanges on the same connection, per exchange. The best of the iterations
// on each side.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "bench/pythonfigure.h"
#include "bench/timedrun.h"
#include "runtime/testsupport/simprocess.h"

namespace qel {

const char* qelrunPath();

namespace {

constexpr int reals = 1000000;

// A For Count of `rounds` around a socket object with these transactions.
std::string program(int rounds, const std::string& target, const std::string& first, const std::string& second) {
    return "(execMode ole)(device 0 ROOTCONTEXT (deviceList\n"
           " (device 1 FORCOUNT (properties (count " + std::to_string(rounds) + "))"
           " (interface (output 1 (name \"Count\"))))\n"
           " (device 2 TOFROMSOCKET (properties (transactions 2 \"" + first + "\" \"" + second + "\"))"
           " (interface (output 1 (name \"X\")))\n"
           "  (implementation (attr iopath socket " + target + " (timeout 60))))\n"
           " (configuration (connect D0:1 D1:0))))\n";
}

pid_t spawn(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    // A client started before its server listens says so: nobody needs to read it.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    return failed ? -1 : pid;
}

bool exitedZero(pid_t pid) {
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Starts the server, then the client until it reaches the server (a client that
// exits non-zero is started again); answers whether both ended well.
bool exchange(const std::vector<std::string>& server, const std::vector<std::string>& client) {
    const pid_t s = spawn(server);
    bool ok = false;
    for (int tries = 0; tries < 2000 && !ok; ++tries) {
        ok = exitedZero(spawn(client));
        if (!ok) ::usleep(2000);
    }
    return exitedZero(s) && ok;
}

constexpr const char* pythonServer =
    "import socket, struct, sys\n"
    "rounds, port, n = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])\n"
    "s = socket.socket()\n"
    "s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
    "s.bind(('127.0.0.1', port))\n"
    "s.listen(1)\n"
    "c, _ = s.accept()\n"
    "f = c.makefile('rb')\n"
    "for _ in range(rounds):\n"
    "    values = struct.unpack('>%dd' % n, f.read(8 * n))\n"
    "    c.sendall(struct.pack('>%dd' % n, *values))\n";

constexpr const char* pythonClient =
    "import socket, struct, sys\n"
    "rounds, port, n = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])\n"
    "c = socket.create_connection(('127.0.0.1', port))\n"
    "f = c.makefile('rb')\n"
    "data = struct.pack('>%dd' % n, *map(float, range(n)))\n"
    "for _ in range(rounds):\n"
    "    c.sendall(data)\n"
    "    values = struct.unpack('>%dd' % n, f.read(8 * n))\n"
    "assert values[-1] == n - 1\n";

struct Side {
    double one = 1e9;
    double ten = 1e9;
};

void BM_SocketRoundTripOfAMillionReals(benchmark::State& state) {
    TempFile serverOne, serverTen, clientOne, clientTen;
    const std::string n = std::to_string(reals);
    Side qel, python;
    for (auto _ : state) {
        for (const int rounds : {1, 10}) {
            const std::string port = std::to_string(freePort());
            const std::string serverFile = rounds == 1 ? serverOne.path : serverTen.path;
            const std::string clientFile = rounds == 1 ? clientOne.path : clientTen.path;
            std::ofstream(serverFile) << program(rounds, "\"bind\" " + port,
                                                 "READ BINARY x REAL64 ARRAY:" + n, "WRITE BINARY x REAL64");
            std::ofstream(clientFile) << program(rounds, "\"connect\" \"127.0.0.1\" " + port,
                                                 "WRITE BINARY ramp(" + n + ", 0, " + n + " - 1) REAL64",
                                                 "READ BINARY x REAL64 ARRAY:" + n);
            bool ok = true;
            const double q = seconds([&] {
                ok = exchange({qelrunPath(), serverFile}, {qelrunPath(), clientFile});
            });
            const std::string pyPort = std::to_string(freePort()), r = std::to_string(rounds);
            const double p = seconds([&] {
                ok = ok && exchange({"python3", "-c", pythonServer, r, pyPort, n},
                                    {"python3", "-c", pythonClient, r, pyPort, n});
            });
            if (!ok) {
                state.SkipWithError("an exchange did not end well");
                return;
            }
            double& qBest = rounds == 1 ? qel.one : qel.ten;
            double& pBest = rounds == 1 ? python.one : python.ten;
            qBest = std::min(qBest, q);
            pBest = std::min(pBest, p);
        }
    }
    const double qWarm = (qel.ten - qel.one) / 9, pWarm = (python.ten - python.one) / 9;
    state.counters["qelrun_cold_ms"] = qel.one * 1e3;
    state.counters["python_cold_ms"] = python.one * 1e3;
    state.counters["cold_times_python"] = qel.one / python.one;
    state.counters["qelrun_warm_ms"] = qWarm * 1e3;
    state.counters["python_warm_ms"] = pWarm * 1e3;
    state.counters["warm_times_python"] = qWarm / pWarm;
}
BENCHMARK(BM_SocketRoundTripOfAMillionReals)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace qel
