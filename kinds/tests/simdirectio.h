#pragma once

// Direct I/O against the simulator's instrument "dvm" (an identity, a range setting, a block
// of four reals) reached over one transport and configured as "dvm" at that transport's
// select code, and the checks every transport passes alike.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "instio/iodevcreat.h"
#include "instio/tests/instrumentsim.h"
#include "kinds/tests/kindrun.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"

namespace qel {

// The simulator's script: "dvm" reached by the transport's word (serial, tcp).
inline std::string simDvmScript(const char* transport) {
    return std::string("(instrument \"dvm\" (idn \"Sim,DVM,7,1.0\") (") + transport +
           ")\n"
           " (setting \"VOLT:RANG\" \"10\" (allowed \"10\" \"100\"))\n"
           " (block \"CURV?\" real64 big definite 4))\n";
}

template <class Device>
class SimDirectIOTest : public KindRunTest {
protected:
    using Log = std::vector<std::string>;

    // serial: the simulator's serial instruments the unit table names (InstrumentSim).
    SimDirectIOTest(const char* transport, int selectCode, std::vector<std::string> serial)
        : sim_(simDvmScript(transport), std::move(serial)), selectCode_(selectCode) {}

    void SetUp() override {
        KindRunTest::SetUp();
        ASSERT_TRUE(sim_.sim().ready()) << sim_.sim().readyLine();
        device_ = Device::new_();
        device_->timeout(2.0);
        IODevCreat::manager()->addDeviceNamedAt(device_, "dvm", selectCode_);
    }
    void TearDown() override {
        // The programs leave the manager's dependents before the configuration goes.
        dropPrograms();
        KindRunTest::TearDown();
    }
    std::string sent() { return sim_.received(); }

    // The identity and the block come back; the instrument got the three messages.
    void queriesTheInstrumentAndReadsABlock() {
        RootContext* program = load("devicequery.qel");
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(run(program), (Log{"Id \"Sim,DVM,7,1.0\"", "Curve [0, 1, 1.22464679914735e-16, -1]", "-> stop"}));
        EXPECT_EQ(sent(), "\"*IDN?\\n\"\n\"VOLT:RANG 100\\n\"\n\"CURV?\\n\"\n");
    }

    // The instrument never answers: the read ends at the time-out the object's Timeout
    // input gave the device, the error goes out of the object's error pin, and the
    // interface was reset and released, so the next run talks again.
    void aTimeOutLeavesThroughTheErrorPin() {
        sim_.sim().control("fault dvm noanswer");
        RootContext* program = load("devicetimeout.qel");
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(run(program), (Log{"Caught 811", "-> stop"}));
        EXPECT_EQ(device_->timeout(), 0.2);
        errClear();
        EXPECT_EQ(run(program), (Log{"Id \"Sim,DVM,7,1.0\"", "-> stop"}));
    }

    InstrumentSim sim_;
    int selectCode_;
    Device* device_ = nullptr;
};

}  // namespace qel
