// One "*IDN?" query through libtarq beside the same bytes sent and received directly: a
// raw pseudo-terminal, a raw TCP socket and raw libtirpc calls, to the same simulated
// instrument with no delays. The six ways take turns in every round, in a shuffled
// order, so that the machine's load and the simulator's work fall on all alike; the medians give the library's overhead over each
// raw way, and the allocations of the library's warm queries are counted.

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <rpc/rpc.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/countedmalloc.h"
#include "bench/rawterminal.h"
#include "runtime/testsupport/simprocess.h"
#include "tarq/tarq.h"
#include "vxi11.h"

namespace qel {
const char* qelsimPath();
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* script =
    "(instrument \"dvm\" (idn \"Sim,DVM,1,1.0\") (serial) (tcp) (vxi11 \"inst0\")"
    " (delay answer 0 byte 0 command 0))\n";
constexpr const char query[] = "*IDN?\n";
// Leaves out the terminating null: the array has 7 bytes, of which 6 go to the instrument.
constexpr std::size_t querySize = sizeof query - 1;
constexpr std::size_t answerSize = 14;  // "Sim,DVM,1,1.0\n"
// Untimed rounds before measuring, 1,200 queries over the six ways, so that first-use costs stay
// out of the times and the allocation count.
constexpr int warmRounds = 200;

// Reads from fd until a line feed; false on failure.
bool readLine(int fd, char* buffer, std::size_t room) {
    // Counts the bytes so far. An answer may arrive in pieces, so reading goes on until the last
    // byte received is the line feed.
    std::size_t got = 0;
    pollfd p{fd, POLLIN, 0};
    while (got == 0 || buffer[got - 1] != '\n') {
        // The 5 seconds apply to each wait, not to the whole line. A timeout (0) and an error
        // (negative) both end the query as failed.
        if (::poll(&p, 1, 5000) <= 0) return false;
        // When the buffer is full without a line feed, the room left is 0, read returns 0 and the
        // next test fails the query, so nothing is written past the end.
        const ssize_t n = ::read(fd, buffer + got, room - got);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    // A complete line of the wrong length is a failure too, which catches leftovers of an earlier
    // answer.
    return got == answerSize;
}

class RawPty {
public:
    explicit RawPty(const std::string& path) : fd_(openRawTerminal(path)) {}
    ~RawPty() { ::close(fd_); }
    bool query() {
        char answer[256];
        // A short write counts as failure; the rest is not sent again.
        return ::write(fd_, ::query, querySize) == static_cast<ssize_t>(querySize) && readLine(fd_, answer, sizeof answer);
    }

private:
    int fd_;
};

class RawSocket {
public:
    explicit RawSocket(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Turns off Nagle's algorithm, so that a small query is not held back waiting for an
        // acknowledgement, which would swamp the times compared here.
        const int on = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    ~RawSocket() { ::close(fd_); }
    bool query() {
        char answer[256];
        // With MSG_NOSIGNAL a closed connection shows up as a failed send, not as a SIGPIPE that
        // would end the process.
        return ::send(fd_, ::query, querySize, MSG_NOSIGNAL) == static_cast<ssize_t>(querySize)
               && readLine(fd_, answer, sizeof answer);
    }

private:
    int fd_;
};

// Speaks VXI-11 through the generated client stubs. The constructor makes the connection and the
// link once, so a query costs two calls: a write and a read.
class RawRpc {
public:
    explicit RawRpc(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int socket = RPC_ANYSOCK;
        // RPC_ANYSOCK lets the library open and connect its own socket, and since the port is
        // already set it does not ask the port mapper. The two zeros choose default buffer sizes.
        client_ = clnttcp_create(&address, DEVICE_CORE, DEVICE_CORE_VERSION, &socket, 0, 0);
        Create_LinkParms parms{0, 0, 0, const_cast<char*>("inst0")};
        Create_LinkResp answer{};
        if (client_ && create_link_1(&parms, &answer, client_) == RPC_SUCCESS) lid_ = answer.lid;
    }
    ~RawRpc() {
        if (client_) clnt_destroy(client_);
    }
    bool query() {
        // The END flag marks the last byte as the end of the message. The length is querySize, so
        // no null is sent.
        Device_WriteParms write{lid_, 5000, 0, VXI11_FLAG_END, {querySize, const_cast<char*>(::query)}};
        Device_WriteResp written{};
        // There are two ways to fail: the call itself, or an error the device reports inside a
        // successful reply.
        if (device_write_1(&write, &written, client_) != RPC_SUCCESS || written.error) return false;
        // TERMCHRSET makes the line feed count as the end of the read, as the terminator set in
        // TarqSession does.
        Device_ReadParms read{lid_, sizeof answer_, 5000, 0, VXI11_FLAG_TERMCHRSET, '\n'};
        Device_ReadResp got{};
        got.data.data_val = answer_;  // decoded in place: no allocation
        return device_read_1(&read, &got, client_) == RPC_SUCCESS && !got.error && got.data.data_len == answerSize;
    }

private:
    CLIENT* client_ = nullptr;
    long lid_ = 0;
    char answer_[256];
};

class TarqSession {
public:
    explicit TarqSession(const char* unit) : id_(tq_open(unit)) {
        // Terminator and timeout are set once for the session, so the timed queries do not include
        // them.
        tq_termchr(id_, '\n');
        tq_timeout(id_, 5000);
    }
    ~TarqSession() { tq_close(id_); }
    bool query() {
        std::int32_t written = 0, reason = 0, actual = 0;
        return tq_write(id_, ::query, querySize, 1, &written) == 0 && tq_read(id_, answer_, sizeof answer_, &reason, &actual) == 0
               && actual == static_cast<std::int32_t>(answerSize);
    }
    bool opened() const { return id_ > 0; }

private:
    std::int32_t id_;
    char answer_[256];
};

// Reorders the samples it is given and needs at least one. For an even count it takes the upper of
// the two middle values: index 1500 of 3000.
double median(std::vector<double>& samples) {
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

void BM_IdnQuery(benchmark::State& state) {
    const std::string folder = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    const std::string scriptPath = folder + "/instio_bench.qelsim", units = folder + "/instio_bench.units";
    std::ofstream(scriptPath) << script;
    qel::SimProcess sim(qel::qelsimPath(), {scriptPath});
    if (!sim.ready()) {
        state.SkipWithError("qelsim did not start");
        return;
    }
    // Written only once the simulator is ready, because the terminal's path and the ports are read
    // from it. The file and the variable naming it must both be in place before the sessions below
    // open their units by name.
    std::ofstream(units) << "9 COM1 serial " << sim.value("pty.dvm") << "\n20 dvmtcp tcp 127.0.0.1:" << sim.value("tcp.dvm")
                         << "\n21 dvm vxi11 127.0.0.1:" << sim.value("vxi11") << " inst0\n";
    ::setenv("QEL_TARQ_UNITS", units.c_str(), 1);
    TarqSession tarqPty("COM1"), tarqTcp("dvmtcp"), tarqRpc("dvm");
    RawPty rawPty(sim.value("pty.dvm"));
    RawSocket rawTcp(sim.port("tcp.dvm"));
    RawRpc rawRpc(sim.port("vxi11"));
    if (!tarqPty.opened() || !tarqTcp.opened() || !tarqRpc.opened()) {
        state.SkipWithError("a session did not open");
        return;
    }
    // Order matters: library ways are even and each raw rival is the odd number after it. The
    // parity test in the loop and the 2 * t indexing of the results rely on this, and the last
    // entry is the number of ways.
    enum Way { ptyTarq, ptyRaw, tcpTarq, tcpRaw, rpcTarq, rpcRaw, ways };
    const auto run = [&](int way) {
        switch (way) {
        case ptyTarq: return tarqPty.query();
        case ptyRaw: return rawPty.query();
        case tcpTarq: return tarqTcp.query();
        case tcpRaw: return rawTcp.query();
        case rpcTarq: return tarqRpc.query();
        default: return rawRpc.query();
        }
    };
    for (int round = 0; round < warmRounds; ++round)
        for (int way = 0; way < ways; ++way)
            if (!run(way)) {
                state.SkipWithError("a query failed");
                return;
            }
    std::array<std::vector<double>, ways> samples;
    // Room for all samples up front, so that the vectors do not grow and copy between queries.
    for (auto& s : samples) s.reserve(static_cast<std::size_t>(state.max_iterations));
    std::uint64_t tarqAllocations = 0, tarqQueries = 0;
    // A new order every round, so that no way always follows the same other way.
    std::array<int, ways> order{ptyTarq, ptyRaw, tcpTarq, tcpRaw, rpcTarq, rpcRaw};
    // A fixed seed, so every run goes through the same sequence of orders.
    std::minstd_rand shuffler(7);
    for (auto _ : state) {
        std::shuffle(order.begin(), order.end(), shuffler);
        for (const int way : order) {
            const bool tarq = way % 2 == 0;
            // Read just before and after the query, so that the benchmark's own allocations, such
            // as those of shuffling or storing samples, are not charged to the library.
            const std::uint64_t before = allocations.load();
            const auto start = Clock::now();
            const bool ok = run(way);
            const double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            if (tarq) {
                tarqAllocations += allocations.load() - before;
                ++tarqQueries;
            }
            if (!ok) {
                state.SkipWithError("a query failed");
                return;
            }
            samples[static_cast<std::size_t>(way)].push_back(micros);
        }
    }
    // Must follow the order of the pairs in Way: t = 1 is tcp, whose samples are at 2 (library)
    // and 3 (raw).
    const char* names[] = {"pty", "tcp", "rpc"};
    for (int t = 0; t < 3; ++t) {
        const double tarq = median(samples[static_cast<std::size_t>(2 * t)]);
        const double raw = median(samples[static_cast<std::size_t>(2 * t + 1)]);
        state.counters[std::string(names[t]) + "_tarq_us"] = tarq;
        state.counters[std::string(names[t]) + "_raw_us"] = raw;
        // Extra time of the library as a percentage of the raw way: 110 us against 100 us gives
        // 10, and a negative value means the library was faster.
        state.counters[std::string(names[t]) + "_overhead_pct"] = 100 * (tarq / raw - 1);
    }
    // One average over all three kinds of connection: 3 library queries a round make 9,000 over
    // 3,000 rounds.
    state.counters["tarq_allocs_per_query"] = static_cast<double>(tarqAllocations) / static_cast<double>(tarqQueries);
    ::unsetenv("QEL_TARQ_UNITS");
    std::remove(units.c_str());
    std::remove(scriptPath.c_str());
}
// The fixed iteration count gives each way 3,000 samples and lets the function run its set-up
// without the repeated trial runs used to find a count.
BENCHMARK(BM_IdnQuery)->Iterations(3000)->Unit(benchmark::kMillisecond);

}  // namespace
