#pragma once

// Test fixture part: the instrument simulator on a script, the instrument I/O library
// attached, and its unit table naming the simulator's serial line, VXI-11 device, GPIB
// gateway, GPIO port, VXI mainframe and instrument socket.

#include <string>
#include <vector>

#include "instio/iodevcreat.h"
#include "instio/iodriver.h"
#include "instio/sysconfig.h"
#include "runtime/errors.h"
#include "runtime/testsupport/simprocess.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel {
const char* qelsimPath();
const char* tarqLibraryPath();

class InstrumentSim {
public:
    // serial: the simulator's serial instruments that become the ports COM1, COM2 ... of
    // select codes 9, 10 ...; tcp: the one whose socket is select code 20.
    explicit InstrumentSim(const std::string& script, const std::vector<std::string>& serial = {"dvm"},
                           const std::string& tcp = "dvm")
        : sim_(qelsimPath(), {folder_.write("script.qelsim", script)}),
          units_("QEL_TARQ_UNITS", folder_.write("tarq.units", unitLines(serial, tcp)).c_str()) {
        SysConfig::tarqLibraryName(tarqLibraryPath());
        SysConfig::initTarq();
    }
    ~InstrumentSim() {
        IOPath::clearConfigList();
        IODriver::removeAll();
        IODevCreat::dropManager();
        SysConfig::tarqLibraryName("libtarq.so.1");
        errClear();
    }
    SimProcess& sim() { return sim_; }
    // The messages the instruments received, as the transcript quotes them, one a line.
    std::string received() {
        std::string lines;
        const std::string transcript = sim_.control("transcript");
        for (std::size_t at = 0, end; (end = transcript.find('\n', at)) != std::string::npos; at = end + 1) {
            const std::string line = transcript.substr(at, end - at);
            if (line.find(" in ") != std::string::npos) lines += line.substr(line.rfind(" \"") + 1) + "\n";
        }
        return lines;
    }

private:
    std::string unitLines(const std::vector<std::string>& serial, const std::string& tcpName) const {
        std::string lines;
        for (std::size_t i = 0; i < serial.size(); ++i)
            if (const std::string pty = sim_.value("pty." + serial[i]); !pty.empty())
                lines += std::to_string(9 + i) + " COM" + std::to_string(i + 1) + " serial " + pty + "\n";
        // Select code 7: the simulator's GPIB bus through its gateway; 12: its GPIO port
        // "port", when the script has one.
        if (const std::string gpio = sim_.value("gpio.port"); !gpio.empty())
            lines += "12 gpio0 gpio 127.0.0.1:" + gpio + "\n";
        // 16: its VXI mainframe "vxi0", when the script has one, and 17 the SCPI driver of
        // its register-based instruments.
        if (const std::string vxi = sim_.value("vxi.vxi0"); !vxi.empty())
            lines += "16 vxi0 vxi 127.0.0.1:" + vxi + "\n17 scpi0 scpi vxi0\n";
        // 20: the socket of its instrument tcpName, when the script gives it one.
        if (const std::string tcp = sim_.value("tcp." + tcpName); !tcp.empty()) lines += "20 dvmtcp tcp 127.0.0.1:" + tcp + "\n";
        return lines + "21 dvmlan vxi11 127.0.0.1:" + sim_.value("vxi11") + " inst0\n" +
               "7 gpib1 vxi11 127.0.0.1:" + sim_.value("vxi11") + " gpib0\n";
    }

    TempFolder folder_;
    SimProcess sim_;
    ScopedEnv units_;
};

}  // namespace qel
