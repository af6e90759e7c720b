/*
 * Starts a simulator process, asks it which ports it took, and writes them into a unit table that
 * the library is pointed to through an environment variable. A test keeps one SimulatedUnits
 * alive, opens a unit by an address from backends, and exchanges messages through send and
 * readFrom, which fold the library's output parameters into one value. The table can only be
 * written once the simulator has told its ports, so the fixture is built in that order.
 */
#pragma once

// The simulator the back-end tests run against, with the unit table of every way in, and
// the helpers those tests share.

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>

#include "runtime/testsupport/simprocess.h"
#include "runtime/testsupport/tempfolder.h"
#include "tarq/tarq.h"

namespace qel {
const char* testDataDir();
const char* gpibStandinPath();
const char* qelsimPath();

namespace tarqtest {

// One simulator is listed under several routes. A map line names other units of this table:
// "gpib2,5" leads to dvm and so to the VXI-11 device inst0, while "gpib1,5" goes through the
// gateway's bus.
inline std::string unitTable(const SimProcess& sim) {
    const std::string vxi11 = "127.0.0.1:" + sim.value("vxi11");
    return "9 COM1 serial " + sim.value("pty.dvm") + "\n"
           "20 dvmtcp tcp 127.0.0.1:" + sim.value("tcp.dvm") + "\n"
           "21 dvm vxi11 " + vxi11 + " inst0\n"
           "22 scope vxi11 " + vxi11 + " inst1\n"
           "7 gpib1 vxi11 " + vxi11 + " gpib0\n"
           "15 gpib2 map 5=dvm 7=scope\n"
           "16 gpib3 map 5=dvmtcp\n"
           "14 gpib0 gpib 0\n"
           "30 lan lan\n";
}

// A simulator with the unit table of all its ways in, and the GPIB stand-in bound to it.
class SimulatedUnits {
public:
    SimulatedUnits()
        : sim_(qelsimPath(), {"--time-limit", "120", "--portmapper", "0", std::string(testDataDir()) + "/instruments.qelsim"}),
          units_("QEL_TARQ_UNITS", folder_.write("tarq.units", unitTable(sim_)).c_str()),
          library_("QEL_TARQ_GPIB_LIBRARY", gpibStandinPath()),
          gateway_("QEL_GPIB_STANDIN", ("127.0.0.1:" + sim_.value("vxi11")).c_str()),
          portmapper_("QEL_TARQ_PORTMAPPER", sim_.value("portmap").c_str()) {
        if (!sim_.ready()) throw std::runtime_error("qelsim did not start: " + sim_.readyLine());
    }

    SimProcess& sim() { return sim_; }
    // Ends the simulator at once, as a crash would.
    void killSimulator() {
        ::kill(sim_.pid(), SIGKILL);
        sim_.wait();
    }

private:
    // Members are built in this order and destroyed in reverse. units_ needs the folder for its
    // file and the ports from sim_, so both must stay declared above the environment variables.
    TempFolder folder_;
    SimProcess sim_;
    ScopedEnv units_, library_, gateway_, portmapper_;
};

struct Result {
    std::int32_t status, reason;
    std::string bytes;
};

inline Result readFrom(std::int32_t id, std::int32_t count = 200) {
    std::string buffer(static_cast<std::size_t>(count), '\0');
    std::int32_t reason = -1, actual = 0;
    const std::int32_t status = tq_read(id, buffer.data(), count, &reason, &actual);
    // Cuts the buffer to what arrived; a count of 0 or below gives an empty string, not a run of
    // zero bytes.
    buffer.resize(static_cast<std::size_t>(std::max(actual, 0)));
    return {status, reason, buffer};
}

inline std::int32_t send(std::int32_t id, const std::string& message) {
    std::int32_t written = 0;
    const std::int32_t status = tq_write(id, message.data(), static_cast<std::int32_t>(message.size()), 1, &written);
    // -1 marks a short write that the library itself reported as a success.
    return status ? status : written == static_cast<std::int32_t>(message.size()) ? 0 : -1;
}

inline double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

enum class Locking { otherSession, simulatorFault, none };

struct Backend {
    const char* name;
    const char* address;
    std::int32_t idnReason;
    Locking locking;
    bool carriesEnd;  // messages end with END, so an indefinite block may hold line feeds
};

inline const Backend backends[] = {
    {"serial", "COM1", TQ_REASON_TERM, Locking::otherSession, false},
    {"tcp", "dvmtcp", TQ_REASON_TERM, Locking::none, false},
    {"vxi11", "dvm", TQ_REASON_TERM | TQ_REASON_END, Locking::simulatorFault, true},
    {"gateway", "gpib1,5", TQ_REASON_TERM | TQ_REASON_END, Locking::simulatorFault, true},
    {"map", "gpib2,5", TQ_REASON_TERM | TQ_REASON_END, Locking::simulatorFault, true},
    {"gpiblibrary", "gpib0,5", TQ_REASON_TERM, Locking::simulatorFault, true},
};

}  // namespace tarqtest
}  // namespace qel
