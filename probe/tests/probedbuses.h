#pragma once

// The simulator the discovery tests and benchmarks probe, with a unit table that reaches
// its instruments every way: the GPIB gateway's bus (instruments at 3, 5 and 22), a map
// unit whose devices are its LAN and serial instruments (at 4, 6 and 8), those units
// themselves, and a LAN unit.

#include <stdexcept>
#include <string>

#include "runtime/testsupport/simprocess.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel::probetest {

inline std::string unitTable(const SimProcess& sim) {
    const std::string vxi11 = "127.0.0.1:" + sim.value("vxi11");
    return "7 gpib1 vxi11 " + vxi11 + " gpib0\n"
           "9 COM1 serial " + sim.value("pty.serialsource") + "\n"
           "8 gpib2 map 4=lantcp 6=lanvxi 8=COM1\n"
           "20 lantcp tcp 127.0.0.1:" + sim.value("tcp.lanmeter") + "\n"
           "21 lanvxi vxi11 " + vxi11 + " inst0\n"
           "30 lan lan\n";
}

class ProbedBuses {
public:
    // script: the simulator's script; tarqLibrary: the instrument I/O library's file.
    ProbedBuses(const std::string& qelsim, const std::string& script, const char* tarqLibrary)
        : sim_(qelsim, {"--time-limit", "300", script}),
          units_("QEL_TARQ_UNITS", folder_.write("tarq.units", unitTable(sim_)).c_str()),
          library_("QEL_TARQ_LIBRARY", tarqLibrary) {
        if (!sim_.ready()) throw std::runtime_error("qelsim did not start: " + sim_.readyLine());
    }

    SimProcess& sim() { return sim_; }
    const TempFolder& folder() const { return folder_; }

private:
    TempFolder folder_;
    SimProcess sim_;
    ScopedEnv units_, library_;
};

}  // namespace qel::probetest
