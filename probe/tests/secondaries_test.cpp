// Discovery through the instrument I/O library on a gateway bus whose instruments sit at
// secondary addresses: one at 9 with the secondary 2 only, a GPIB-VXI command module at 12
// with the secondary 0 whose logical addresses 8 and 24 name the instruments at 12,1 and
// 12,3, and another instrument at 15 with the secondary 0; a plain one at 3.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "probe/busprobe.h"
#include "probe/tests/probedbuses.h"
#include "probe/tests/proberecords.h"

namespace qel {
const char* testDataDir();
const char* qelsimPath();
const char* tarqLibraryPath();

namespace {

using probetest::Records;

constexpr int gateway = 7;

class SecondaryAddresses : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        buses = new probetest::ProbedBuses(qelsimPath(), std::string(testDataDir()) + "/secondaries.qelsim",
                                           tarqLibraryPath());
    }
    static void TearDownTestSuite() {
        delete buses;
        buses = nullptr;
    }
    static probetest::ProbedBuses* buses;
};
probetest::ProbedBuses* SecondaryAddresses::buses = nullptr;

TEST_F(SecondaryAddresses, FindsTheInstrumentsAtTheirAddressesWithTheirIdentities) {
    buses->sim().control("transcript clear");
    int32_t unit = gateway, count = 0;
    const Records<ProbeInstrRecord> instruments(
        findAllInstr(0, &unit, &count, PROBE_FORGET | PROBE_IDENTIFY | PROBE_ONE_UNIT));
    using Found = std::pair<std::string, std::string>;
    const std::map<std::string, Found> expected{
        {"7:3", {"ACME-TRONICS,X100,0001,1.0", "ATX100"}},
        {"7:9,2", {"Simulated,MX-4,0007,1.0", "SMX-4"}},
        {"7:12,0", {"Simulated,GPIB-VXI,0008,1.0", "SGPIB-VXI"}},
        {"7:12,1", {"Simulated,DG-6,0010,1.0", "SDG-6"}},
        {"7:12,3", {"Simulated,RL-7,0011,1.0", "SRL-7"}},
        {"7:15,0", {"Simulated,SW-5,0009,1.0", "SSW-5"}},
    };
    EXPECT_EQ(probetest::found(instruments.get(), count), expected);

    // The groups of silent primaries go on at every secondary address, without the command
    // module's primary once it has named its own.
    const std::string transcript = buses->sim().control("transcript");
    EXPECT_NE(transcript.find("\"Laddrs?\\n\""), std::string::npos) << transcript;
    for (const char* sent : {"LAD11,SAD0,LAD12,SAD0,", "LAD11,SAD1,LAD13,SAD1,", "LAD14,SAD0,LAD15,SAD0,",
                             "LAD14,SAD1,LAD15,SAD1,"})
        EXPECT_NE(transcript.find(sent), std::string::npos) << sent;
    for (const char* unsent : {"LAD12,SAD1,", "LAD12,SAD2", "LAD3,SAD"})
        EXPECT_EQ(transcript.find(unsent), std::string::npos) << unsent;
}

TEST_F(SecondaryAddresses, QueriesAnInstrumentAtItsSecondaryAddress) {
    const struct {
        int primary, secondary;
        const char* idn;  // null: nobody answers
    } cases[] = {{9, 2, "Simulated,MX-4,0007,1.0"}, {12, 3, "Simulated,RL-7,0011,1.0"},
                 {3, -1, "ACME-TRONICS,X100,0001,1.0"}, {9, -1, nullptr}, {9, 4, nullptr}, {12, 2, nullptr}};
    for (const auto& c : cases) {
        ProbeInstrRecord record{};
        record.unit = gateway;
        record.busKind = PROBE_KIND_GPIB;
        record.primary = c.primary;
        record.secondary = c.secondary;
        EXPECT_EQ(queryInstrument(0, &record), c.idn ? 1 : 0) << c.primary << "," << c.secondary;
        EXPECT_STREQ(record.idn, c.idn ? c.idn : "") << c.primary << "," << c.secondary;
    }
}

}  // namespace
}  // namespace qel
