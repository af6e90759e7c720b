// Identifying the instruments of a VXI mainframe: a register-based one with a commander
// speaks through the SCPI interface serving its mainframe, a message-based one directly,
// and one that does not answer is named by the resource manager's model text.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "probe/busprobe.h"
#include "probe/tests/proberecords.h"
#include "runtime/testsupport/simprocess.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel {
const char* testDataDir();
const char* qelsimPath();
const char* tarqLibraryPath();

namespace {

using probetest::Records;

constexpr int mainframe = 16;

class VxiIdentification : public ::testing::Test {
protected:
    VxiIdentification()
        : sim_(qelsimPath(), {"--time-limit", "60", std::string(testDataDir()) + "/vxi.qelsim"}),
          units_("QEL_TARQ_UNITS", folder_.write("tarq.units", "16 vxi0 vxi 127.0.0.1:" + sim_.value("vxi.vxi0") +
                                                                   "\n17 scpi0 scpi vxi0\n18 scpi9 scpi vxi9\n")
                                       .c_str()),
          library_("QEL_TARQ_LIBRARY", tarqLibraryPath()) {}

    TempFolder folder_;
    SimProcess sim_;
    ScopedEnv units_, library_;
};

TEST_F(VxiIdentification, EachServantIsIdentifiedTheWayItCanAnswer) {
    ASSERT_TRUE(sim_.ready()) << sim_.readyLine();
    int32_t unit = mainframe, count = 0;
    const Records<ProbeInstrRecord> instruments(
        findAllInstr(0, &unit, &count, PROBE_FORGET | PROBE_IDENTIFY | PROBE_ONE_UNIT));
    using Found = std::pair<std::string, std::string>;
    const std::map<std::string, Found> expected{
        {"16:24", {"Sim,CT-3,0002,1.0", "SCT-3"}},
        {"16:25", {"Sim,DVM-1,0001,1.0", "SDVM-1"}},
        {"16:26", {"Relay Card 7", "RELAYCARD7"}},
    };
    EXPECT_EQ(probetest::found(instruments.get(), count), expected);
    // The register-based counter was reached through its SCPI driver.
    EXPECT_NE(sim_.control("transcript").find(" vxi vxi0/24 cmd SCPI"), std::string::npos);
}

TEST_F(VxiIdentification, ADeviceThatDoesNotAnswerInPlaceIsNamedByItsModelText) {
    ASSERT_TRUE(sim_.ready()) << sim_.readyLine();
    ProbeInstrRecord record{};
    record.unit = mainframe;
    record.busKind = PROBE_KIND_VXI;
    record.primary = 26;
    record.secondary = -1;
    ASSERT_EQ(queryInstrument(0, &record), 1);
    EXPECT_STREQ(record.idn, "Relay Card 7");
    EXPECT_STREQ(record.model, "RELAYCARD7");

    record.primary = 30;
    std::strcpy(record.idn, "kept");
    EXPECT_EQ(queryInstrument(0, &record), 0) << "nobody at 30";
    EXPECT_STREQ(record.idn, "kept");
}

}  // namespace
}  // namespace qel
