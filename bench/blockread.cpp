// A 100,000-point binary block (200,000 data bytes) read over TCP through libtarq beside a
// raw read of the same bytes, from a server thread that answers each request at once with
// a message built beforehand. Only the client's own CPU time (its thread's clock) is
// counted, from the moment the request has gone out to the last byte: cold (a new
// session and a new buffer, so page faults and first fills count) and warm (the same
// session and buffer again). The ratios tarq/raw are printed; the goal is at most 1.5.

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/testsupport/simprocess.h"
#include "tarq/tarq.h"

namespace {

// Two bytes a sample make 200,000 data bytes. With "#6", the six digits and the closing line feed
// the message is 200,009 bytes.
constexpr int points = 100000;

// The block answer: "#6200000", big-endian 16-bit samples of one sine period, a line feed.
std::string blockMessage() {
    std::string data;
    for (int i = 0; i < points; ++i) {
        // The samples run from -16000 to 16000, and the cast keeps the two's complement bits: at i
        // = 75,000 the value -16000 becomes 0xC180, sent as C1 80. Data bytes can equal a line
        // feed: i = 10 gives the value 10, sent as 00 0A. A reader must therefore go by the count
        // in the header and not stop at the first line feed.
        const auto v = static_cast<std::uint16_t>(std::lround(std::sin(2 * M_PI * i / points) * 16000));
        data += static_cast<char>(v >> 8);
        data += static_cast<char>(v & 0xff);
    }
    const std::string count = std::to_string(data.size());
    return "#" + std::to_string(count.size()) + count + data + "\n";
}

// Processor time of the calling thread alone, so neither the server thread's work nor time spent
// blocked waiting for data is counted.
double threadCpuMicros() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Answers every line it receives with the whole message, on each connection it takes.
class BlockServer {
public:
    // The port is left at zero, so the system picks a free one and getsockname tells which. The
    // socket listens before the thread starts, so a client can connect as soon as the constructor
    // returns.
    explicit BlockServer(std::string message) : message_(std::move(message)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(listener_, 64);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // The shutdown wakes the poll, whose 100 ms limit bounds the wait otherwise. The listener is
    // closed after the join, since the thread still uses the descriptor until then.
    ~BlockServer() {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    int port() const { return port_; }

private:
    void serve() {
        std::vector<int> connections;
        while (!stop_) {
            // Rebuilt each round with the listener at index 0 and the connections from 1 on. A
            // connection accepted in this round is first polled in the next, and erasing one from
            // connections does not disturb the loop over fds.
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            for (int fd : connections) fds.push_back({fd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 100) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) connections.push_back(fd);
            }
            for (std::size_t k = 1; k < fds.size(); ++k) {
                if (!(fds[k].revents & (POLLIN | POLLHUP))) continue;
                char request[256];
                // One read is taken as one request. That holds because a client here sends five
                // bytes and waits for the answer before it asks again.
                const ssize_t n = ::read(fds[k].fd, request, sizeof request);
                if (n <= 0) {
                    ::close(fds[k].fd);
                    std::erase(connections, fds[k].fd);
                    continue;
                }
                // A send may take just part of the message, so it goes on from where the last one
                // ended. MSG_NOSIGNAL turns a closed connection into an error instead of a signal
                // that would end the process.
                for (std::size_t sent = 0; sent < message_.size();) {
                    const ssize_t w = ::send(fds[k].fd, message_.data() + sent, message_.size() - sent, MSG_NOSIGNAL);
                    if (w <= 0) break;
                    sent += static_cast<std::size_t>(w);
                }
            }
        }
        for (int fd : connections) ::close(fd);
    }

    std::string message_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class RawSession {
public:
    explicit RawSession(int port) : fd_(qel::connectLoopback(port)) {
        const int on = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    ~RawSession() { ::close(fd_); }
    bool ask() { return ::send(fd_, "WAV?\n", 5, MSG_NOSIGNAL) == 5; }
    // The whole message of size bytes into buffer.
    bool read(char* buffer, std::size_t size) {
        std::size_t got = 0;
        pollfd p{fd_, POLLIN, 0};
        // TCP delivers the message in pieces of any length, so reading goes on to the exact size.
        // Each wait is limited to five seconds; a timeout, an error or an early close fails the
        // read.
        while (got < size) {
            if (::poll(&p, 1, 5000) <= 0) return false;
            const ssize_t n = ::read(fd_, buffer + got, size - got);
            if (n <= 0) return false;
            got += static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int fd_;
};

class TarqSession {
public:
    // The name is looked up in the units file, so the file and its environment variable must be in
    // place before a session is made.
    TarqSession() : id_(tq_open("blocks")) {}
    ~TarqSession() { tq_close(id_); }
    bool opened() const { return id_ > 0; }
    bool ask() {
        std::int32_t written = 0;
        return tq_write(id_, "WAV?\n", 5, 1, &written) == 0;
    }
    bool read(char* buffer, std::size_t size) {
        std::int32_t reason = 0, actual = 0;
        // The 16 spare bytes keep a full buffer from being what ends the read. It must end at the
        // terminator with the exact size, so stopping at a line feed inside the data counts as a
        // failure.
        return tq_read(id_, buffer, static_cast<std::int32_t>(size) + 16, &reason, &actual) == 0
               && actual == static_cast<std::int32_t>(size) && reason == TQ_REASON_TERM;
    }

private:
    std::int32_t id_;
};

// Takes a copy because nth_element reorders it. The samples must not be empty; of an even number
// the upper middle one is taken, index 30 of 60.
double median(std::vector<double> samples) {
    std::nth_element(samples.begin(), samples.begin() + static_cast<long>(samples.size() / 2), samples.end());
    return samples[samples.size() / 2];
}

// The client CPU of one read of the message, the request sent first; -1 on failure.
template <class Session>
double timedRead(Session& session, char* buffer, std::size_t size) {
    if (!session.ask()) return -1;
    const double start = threadCpuMicros();
    const bool ok = session.read(buffer, size);
    const double cpu = threadCpuMicros() - start;
    return ok ? cpu : -1;
}

void BM_BlockRead(benchmark::State& state) {
    const std::string message = blockMessage();
    const std::size_t size = message.size();
    BlockServer server(message);
    const std::string folder = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    const std::string units = folder + "/blockread_bench.units";
    // The temporary stream closes at the end of this statement, so the line is in the file before
    // the first session opens.
    std::ofstream(units) << "20 blocks tcp 127.0.0.1:" << server.port() << "\n";
    ::setenv("QEL_TARQ_UNITS", units.c_str(), 1);
    std::vector<double> coldTarq, coldRaw, warmTarq, warmRaw;
    TarqSession tarq;
    RawSession raw(server.port());
    std::vector<char> tarqBuffer(size + 16), rawBuffer(size + 16);
    bool ok = tarq.opened();
    for (auto _ : state) {
        if (!ok) break;
        // Cold: a new session and a new buffer each time.
        {
            TarqSession fresh;
            // A plain new[] leaves the bytes untouched, so the page faults fall inside the timed
            // read; make_unique would fill them with zeros beforehand.
            std::unique_ptr<char[]> buffer(new char[size + 16]);
            const double cpu = timedRead(fresh, buffer.get(), size);
            ok = ok && fresh.opened() && cpu >= 0;
            coldTarq.push_back(cpu);
        }
        {
            RawSession fresh(server.port());
            std::unique_ptr<char[]> buffer(new char[size + 16]);
            const double cpu = timedRead(fresh, buffer.get(), size);
            ok = ok && cpu >= 0;
            coldRaw.push_back(cpu);
        }
        // The two sides alternate, so a change in the machine's load meets both alike.
        for (int k = 0; k < 10; ++k) {
            const double t = timedRead(tarq, tarqBuffer.data(), size);
            const double r = timedRead(raw, rawBuffer.data(), size);
            ok = ok && t >= 0 && r >= 0;
            warmTarq.push_back(t);
            warmRaw.push_back(r);
        }
    }
    ::unsetenv("QEL_TARQ_UNITS");
    std::remove(units.c_str());
    // Checked before the medians, so the -1 of a failed read never enters a result. The bytes
    // compared are those of the last warm read through libtarq.
    if (!ok || !std::equal(tarqBuffer.begin(), tarqBuffer.begin() + static_cast<long>(size), message.begin())) {
        state.SkipWithError("a block read failed or brought other bytes");
        return;
    }
    state.counters["cold_tarq_us"] = median(coldTarq);
    state.counters["cold_raw_us"] = median(coldRaw);
    state.counters["cold_ratio"] = median(coldTarq) / median(coldRaw);
    state.counters["warm_tarq_us"] = median(warmTarq);
    state.counters["warm_raw_us"] = median(warmRaw);
    state.counters["warm_ratio"] = median(warmTarq) / median(warmRaw);
    std::printf("block read of %zu bytes, client CPU (median): cold %.1f us vs raw %.1f us (%.2fx); warm %.1f us vs raw %.1f us (%.2fx); goal at most 1.5x\n",
                size, median(coldTarq), median(coldRaw), median(coldTarq) / median(coldRaw), median(warmTarq), median(warmRaw),
                median(warmTarq) / median(warmRaw));
}
// The fixed count gives 60 cold and 600 warm samples a side. The library's own time covers the
// whole loop body; the counters hold the figures to compare.
BENCHMARK(BM_BlockRead)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
