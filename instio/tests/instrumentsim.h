#pragma once

// Test fixture part: the instrument simulator on a script, the instrument I/O library
// attached, and its unit table naming the simulator's serial line and VXI-11 device.

#include <string>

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
    explicit InstrumentSim(const std::string& script)
        : sim_(qelsimPath(), {folder_.write("script.qelsim", script)}),
          units_("QEL_TARQ_UNITS", folder_.write("tarq.units", (sim_.value("pty.dvm").empty() ? "" : "9 COM1 serial " + sim_.value("pty.dvm") + "\n") +
                                                                    "21 dvmlan vxi11 127.0.0.1:" +
                                                                    sim_.value("vxi11") + " inst0\n")
                                       .c_str()) {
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

private:
    TempFolder folder_;
    SimProcess sim_;
    ScopedEnv units_;
};

}  // namespace qel
