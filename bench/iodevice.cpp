// An instrument device beside the same bytes over a raw pseudo-terminal, to the same
// simulated serial instrument with no delays: an "*IDN?" query, and an 8 MB binary block
// (1 Mi 64-bit reals) read into a real array. The device goes through the I/O
// configuration's serial driver and the instrument I/O library loaded at run time. The
// ways take turns in every round, so that the machine's load and the simulator's work
// fall on all alike; the medians give the device's overhead with the bus log off, and
// its figures with the log on.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/rawterminal.h"
#include "instio/iodevcreat.h"
#include "instio/iodriver.h"
#include "instio/rsdevice.h"
#include "instio/sysconfig.h"
#include "runtime/classregistry.h"
#include "runtime/errors.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/testsupport/simprocess.h"
#include "textio/iotranscodes.h"
#include "values/container.h"

namespace qel {
const char* qelsimPath();
const char* tarqLibraryPath();
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr int blockPoints = 1024 * 1024;
// The block holds 8 * 1,048,576 = 8,388,608 bytes, a length of seven digits, so its
// definite-length header reads #78388608.
const std::string script = "(instrument \"dvm\" (idn \"Sim,DVM,1,1.0\") (serial) (delay answer 0 byte 0 command 0)"
                           " (block \"CURV?\" real64 big definite " +
                           std::to_string(blockPoints) + "))\n";

// Reads exactly n bytes; false on failure.
bool readExactly(int fd, char* out, std::size_t n) {
    // A terminal may hand over fewer bytes than asked for, hence the loop. The 10 seconds limit
    // each wait, not the whole transfer, so a slow but steady sender does not time out.
    std::size_t got = 0;
    pollfd p{fd, POLLIN, 0};
    while (got < n) {
        if (::poll(&p, 1, 10000) <= 0) return false;
        const ssize_t more = ::read(fd, out + got, n - got);
        if (more <= 0) return false;
        got += static_cast<std::size_t>(more);
    }
    return true;
}

// Owns the descriptor and closes it. Both buffers get their full size in the constructor, so the
// timed rounds do no allocation here.
class RawPty {
public:
    explicit RawPty(const std::string& path) : fd_(openRawTerminal(path)) {
        block_.resize(8 * blockPoints);
        points_.resize(blockPoints);
    }
    ~RawPty() { ::close(fd_); }
    bool query() {
        static constexpr char ask[] = "*IDN?\n";
        if (::write(fd_, ask, sizeof ask - 1) != sizeof ask - 1) return false;
        char answer[64];
        std::size_t got = 0;
        pollfd p{fd_, POLLIN, 0};
        // The got == 0 test must come first, as it keeps the index from going below the array. An
        // answer that fills all 64 bytes without a newline leaves no room to read into, so the
        // query fails instead of overrunning.
        while (got == 0 || answer[got - 1] != '\n') {
            if (::poll(&p, 1, 5000) <= 0) return false;
            const ssize_t n = ::read(fd_, answer + got, sizeof answer - got);
            if (n <= 0) return false;
            got += static_cast<std::size_t>(n);
        }
        return true;
    }
    bool block() {
        static constexpr char ask[] = "CURV?\n";
        if (::write(fd_, ask, sizeof ask - 1) != sizeof ask - 1) return false;
        char header[2];
        if (!readExactly(fd_, header, 2) || header[0] != '#') return false;
        char digits[10] = {};
        const int n = header[1] - '0';
        // The character after '#' says how many length digits follow. Only 1 to 9 are accepted, so
        // the zeroed ten-byte array keeps a terminating null for strtoul.
        if (n < 1 || n > 9 || !readExactly(fd_, digits, static_cast<std::size_t>(n))) return false;
        const std::size_t bytes = std::strtoul(digits, nullptr, 10);
        if (bytes != block_.size() || !readExactly(fd_, block_.data(), bytes + 1)) return false;
        for (std::size_t i = 0; i < points_.size(); ++i) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, block_.data() + 8 * i, 8);
            // The instrument sends big-endian reals and the swap suits a little-endian host: 1.0
            // arrives as 3F F0 and six zero bytes, loads as 0x000000000000F03F and becomes
            // 0x3FF0000000000000. Going through memcpy avoids aliasing trouble.
            bits = __builtin_bswap64(bits);
            std::memcpy(&points_[i], &bits, 8);
        }
        return true;
    }

private:
    int fd_;
    std::vector<char> block_;
    std::vector<double> points_;
};

class Bench {
public:
    Bench() : sim_(qel::qelsimPath(), {scriptFile()}) {
        qel::registerProgramClasses();
        qel::msgStartRuntime(0, 0);
        // Leaves device_ null, which is what ready() reports and the destructor tests; raw_ and
        // value_ stay empty too, so callers must check ready() first.
        if (!sim_.ready()) return;
        units_ = folder() + "/iodevice_bench.units";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the library starts. Its unit number 9 must match the one given to addDeviceNamedAt.
        std::ofstream(units_) << "9 COM1 serial " << sim_.value("pty.dvm") << "\n";
        ::setenv("QEL_TARQ_UNITS", units_.c_str(), 1);
        qel::SysConfig::tarqLibraryName(qel::tarqLibraryPath());
        qel::SysConfig::initTarq();
        device_ = qel::RSDevice::new_();
        qel::IODevCreat::manager()->addDeviceNamedAt(device_, "dvm", 9);
        device_->timeout(10);
        device_->activate();
        // Opens the same terminal that the device uses, so both ways talk to one instrument and
        // must take turns, each reading its whole answer.
        raw_ = std::make_unique<RawPty>(sim_.value("pty.dvm"));
        value_.reset(qel::Container::ofTypeStr("Real"));
    }
    ~Bench() {
        // The device is deactivated first, while its driver and the library are still there; the
        // library itself is dropped after everything that was set up on it.
        if (device_) device_->deactivate();
        qel::IOPath::clearConfigList();
        qel::IODriver::removeAll();
        qel::IODevCreat::dropManager();
        qel::SysConfig::dropTarq();
        ::unsetenv("QEL_TARQ_UNITS");
        std::remove(units_.c_str());
        std::remove(scriptFile().c_str());
    }
    bool ready() const { return device_ != nullptr; }
    void logging(bool on) {
        if (on)
            device_->driver()->enableLogging();
        else
            device_->driver()->disableLogging();
    }
    bool deviceQuery() {
        device_->writeStrBytes("*IDN?");
        device_->writeBufferContents(true);
        return std::strcmp(device_->nextString(false), "Sim,DVM,1,1.0") == 0;
    }
    // Success is judged by size, 8,388,608 bytes in the value; the points themselves are not
    // compared.
    bool deviceBlock() {
        device_->writeStrBytes("CURV?");
        device_->writeBufferContents(true);
        device_->readBinBlockEncodingNumFieldsAngleUnitsCountConsumeEOL(value_.get(), qel::ENCODING_REAL, 1, 0,
                                                                        nullptr, true);
        return value_->rawBitsSize() == 8 * blockPoints;
    }
    RawPty& raw() { return *raw_; }

private:
    static std::string folder() { return std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp"; }
    // Static because the constructor calls it to initialise sim_, before the other members exist.
    // Each call writes the script again, and the stream is closed before the path is returned.
    static std::string scriptFile() {
        const std::string path = folder() + "/iodevice_bench.qelsim";
        std::ofstream(path) << script;
        return path;
    }
    // Declared first so that it is destroyed last: the raw terminal is closed before the simulator
    // object goes.
    qel::SimProcess sim_;
    std::string units_;
    qel::RSDevice* device_ = nullptr;
    std::unique_ptr<RawPty> raw_;
    qel::Owned<qel::Container> value_;
};

// Reorders the caller's samples and needs at least one. For an even count it takes the upper of
// the two middle values: with 24 samples, index 12, the 13th smallest.
double median(std::vector<double>& samples) {
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

// Times the three ways of one operation in turn each iteration: the device with the log
// off, the raw way, the device with the log on.
template <class Device, class Raw>
void compare(benchmark::State& state, Bench& bench, Device device, Raw raw, int warm) {
    // The first three values also index samples, and ways, being 3, is their count.
    enum { logOff, rawWay, logOn, ways };
    const auto run = [&](int way) {
        if (way == rawWay) return raw();
        // Set on every device run because the previous one may have left the log the other way;
        // the switch falls inside the timed span.
        bench.logging(way == logOn);
        return device();
    };
    for (int round = 0; round < warm; ++round)
        for (int way = 0; way < ways; ++way)
            if (!run(way)) return state.SkipWithError("a warm-up round failed");
    std::array<std::vector<double>, ways> samples;
    std::array<int, ways> order{logOff, rawWay, logOn};
    for (auto _ : state) {
        // The order turns before use: raw, log on, log off in the first iteration, then log on,
        // log off, raw. Over three iterations each way goes first once.
        std::rotate(order.begin(), order.begin() + 1, order.end());
        for (const int way : order) {
            const auto start = Clock::now();
            const bool ok = run(way);
            samples[static_cast<std::size_t>(way)].push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            if (!ok) return state.SkipWithError("a round failed");
        }
    }
    bench.logging(false);
    const double off = median(samples[logOff]), rawMedian = median(samples[rawWay]), on = median(samples[logOn]);
    state.counters["device_us"] = off;
    state.counters["raw_us"] = rawMedian;
    state.counters["device_log_on_us"] = on;
    // A device median of 110 against a raw one of 100 gives 10 percent.
    state.counters["overhead_pct"] = 100 * (off / rawMedian - 1);
    state.counters["log_on_overhead_pct"] = 100 * (on / rawMedian - 1);
}

void BM_DeviceQuery(benchmark::State& state) {
    Bench bench;
    if (!bench.ready()) return state.SkipWithError("the simulator or the library did not start");
    compare(state, bench, [&] { return bench.deviceQuery(); }, [&] { return bench.raw().query(); }, 100);
}
// With a fixed count the library does not rerun the function to find one, so the simulator and
// device are set up once per run.
BENCHMARK(BM_DeviceQuery)->Iterations(2000)->Unit(benchmark::kMillisecond);

void BM_DeviceBlock8MB(benchmark::State& state) {
    Bench bench;
    if (!bench.ready()) return state.SkipWithError("the simulator or the library did not start");
    compare(state, bench, [&] { return bench.deviceBlock(); }, [&] { return bench.raw().block(); }, 2);
}
BENCHMARK(BM_DeviceBlock8MB)->Iterations(24)->Unit(benchmark::kMillisecond);

}  // namespace
