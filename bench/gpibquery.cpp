// A GPIB "*IDN?" through the environment's GPIB device beside the same bus work done with
// bare instrument-library calls, against the simulator's GPIB bus behind its VXI-11
// gateway (select code 7). Both address the instrument with command bytes on the board's
// session (its listen address, the message, its talk address, the answer), so the ratio is
// the device layer's cost over the library. Cold: a fresh device and interface, or a
// fresh session, each time (the session's set-up counted); warm: the same again. The ways
// take turns so that the machine's load falls on both alike; medians of wall time. The
// library's own device session, which leaves the addressing to the gateway, is printed
// beside them. Goal: at most 10% over.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "instio/gpibdevice.h"
#include "instio/iodevcreat.h"
#include "instio/iodriver.h"
#include "instio/sysconfig.h"
#include "runtime/classregistry.h"
#include "runtime/msgruntime.h"
#include "runtime/testsupport/simprocess.h"
#include "tarq/tarq.h"

namespace qel {
const char* qelsimPath();
const char* tarqLibraryPath();
}  // namespace qel

namespace {

using Clock = std::chrono::steady_clock;

const std::string script = "(instrument \"dvm\" (idn \"Sim,DVM,1,1.0\") (gpib 5) (delay answer 0 byte 0 command 0))\n";
constexpr char answer[] = "Sim,DVM,1,1.0";

std::string folder() { return std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp"; }

std::string scriptFile() {
    const std::string path = folder() + "/gpibquery_bench.qelsim";
    std::ofstream(path) << script;
    return path;
}

double median(std::vector<double> samples) {
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

// The bus work of the device, in bare library calls on the board's session.
class BareBoard {
public:
    BareBoard() : id_(tq_open("gpib1")) {
        tq_timeout(id_, 5000);
        std::int32_t address = 0;
        tq_gpibbusstatus(id_, 8, &address);
        own_ = static_cast<char>(address);
    }
    ~BareBoard() { tq_close(id_); }
    bool query() {
        const char listen[] = {static_cast<char>(64 + own_), 63, 32 + 5};
        const char talk[] = {63, static_cast<char>(32 + own_), 64 + 5};
        std::int32_t n = 0, reason = 0;
        char buffer[256];
        return tq_gpibsendcmd(id_, listen, 3) == 0 && tq_write(id_, "*IDN?\n", 6, 1, &n) == 0 &&
               tq_gpibsendcmd(id_, talk, 3) == 0 && tq_termchr(id_, '\n') == 0 &&
               tq_read(id_, buffer, sizeof buffer, &reason, &n) == 0 && n > 0 &&
               std::strncmp(buffer, answer, sizeof answer - 1) == 0;
    }

private:
    std::int32_t id_;
    char own_ = 0;
};

// The library's device session: the gateway addresses the instrument itself.
class BareDevice {
public:
    BareDevice() : id_(tq_open("gpib1,5")) { tq_timeout(id_, 5000); }
    ~BareDevice() { tq_close(id_); }
    bool query() {
        std::int32_t n = 0, reason = 0;
        char buffer[256];
        return tq_write(id_, "*IDN?\n", 6, 1, &n) == 0 && tq_read(id_, buffer, sizeof buffer, &reason, &n) == 0 &&
               n > 0 && std::strncmp(buffer, answer, sizeof answer - 1) == 0;
    }

private:
    std::int32_t id_;
};

class Environment {
public:
    Environment() {
        device_ = qel::GpibDevice::new_();
        device_->deviceAddress(5);
        qel::IODevCreat::manager()->addDeviceNamedAt(device_, "dvm", 7);
        device_->timeout(5);
        device_->activate();
    }
    ~Environment() {
        release();
        qel::IOPath::clearConfigList();
        qel::IODriver::removeAll();
    }
    // A run holds the interface (the library's lock) from start to end; the bare ways
    // between two runs find it free.
    void take() { device_->activate(); }
    void release() { device_->deactivate(); }
    bool query() {
        device_->writeStrBytes("*IDN?");
        device_->writeBufferContents(true);
        return std::strcmp(device_->nextString(false), answer) == 0;
    }

private:
    qel::GpibDevice* device_ = nullptr;
};

template <class Way>
bool timed(std::vector<double>& samples, Way& way) {
    const auto start = Clock::now();
    const bool ok = way.query();
    samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    return ok;
}

template <class Way>
bool timedCold(std::vector<double>& samples) {
    const auto start = Clock::now();
    Way way;
    const bool ok = way.query();
    samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    return ok;
}

void BM_GpibIdnQuery(benchmark::State& state) {
    qel::SimProcess sim(qel::qelsimPath(), {scriptFile()});
    if (!sim.ready()) return state.SkipWithError("the simulator did not start");
    const std::string units = folder() + "/gpibquery_bench.units";
    std::ofstream(units) << "7 gpib1 vxi11 127.0.0.1:" << sim.value("vxi11") << " gpib0\n";
    ::setenv("QEL_TARQ_UNITS", units.c_str(), 1);
    qel::registerProgramClasses();
    qel::msgStartRuntime(0, 0);
    qel::SysConfig::tarqLibraryName(qel::tarqLibraryPath());
    qel::SysConfig::initTarq();

    std::vector<double> coldDevice, coldBoard, warmDevice, warmBoard, warmLibraryDevice;
    bool ok = true;
    for (int i = 0; i < 40 && ok; ++i)
        ok = i % 2 ? timedCold<Environment>(coldDevice) && timedCold<BareBoard>(coldBoard)
                   : timedCold<BareBoard>(coldBoard) && timedCold<Environment>(coldDevice);
    {
        Environment device;
        device.release();
        BareBoard board;
        BareDevice libraryDevice;
        const auto deviceTurn = [&](std::vector<double>* samples) {
            device.take();
            std::vector<double> ignored;
            const bool done = timed(samples ? *samples : ignored, device);
            device.release();
            return done;
        };
        for (int i = 0; i < 50 && ok; ++i) ok = deviceTurn(nullptr) && board.query() && libraryDevice.query();
        for (auto _ : state) {
            if (!ok) break;
            ok = deviceTurn(&warmDevice) && timed(warmBoard, board) && timed(warmLibraryDevice, libraryDevice) &&
                 timed(warmBoard, board) && deviceTurn(&warmDevice);
        }
    }
    qel::SysConfig::dropTarq();
    ::unsetenv("QEL_TARQ_UNITS");
    std::remove(units.c_str());
    if (!ok) return state.SkipWithError("a query failed");
    const double cold = median(coldDevice) / median(coldBoard), warm = median(warmDevice) / median(warmBoard);
    state.counters["cold_device_us"] = median(coldDevice);
    state.counters["cold_bare_us"] = median(coldBoard);
    state.counters["cold_ratio"] = cold;
    state.counters["warm_device_us"] = median(warmDevice);
    state.counters["warm_bare_us"] = median(warmBoard);
    state.counters["warm_ratio"] = warm;
    std::printf("GPIB *IDN? (median wall time): cold %.0f us vs bare %.0f us (%.2fx); warm %.0f us vs bare %.0f us "
                "(%.2fx); goal at most 1.10x. The library's device session (addressing in the gateway): %.0f us\n",
                median(coldDevice), median(coldBoard), cold, median(warmDevice), median(warmBoard), warm,
                median(warmLibraryDevice));
}
BENCHMARK(BM_GpibIdnQuery)->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace
