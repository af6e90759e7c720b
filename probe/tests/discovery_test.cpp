/*
 * Runs the exported discovery functions against a simulated set of buses and compares the returned
 * records with the instruments the simulator plays. One simulator with its unit table serves the
 * whole suite, so the library's cached scans and the simulator's transcript carry over from test
 * to test. Scans that must reach the bus therefore pass PROBE_FORGET, and tests that read the
 * transcript clear it first. Returned arrays are held in Records, which gives them back to the
 * library.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "probe/busprobe.h"
#include "probe/tests/probedbuses.h"
#include "probe/tests/proberecords.h"

// The leak check's walk of thread-local blocks crashes the checker now and then at the exit
// of a process that loaded the instrument I/O library: left out.
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }

namespace qel {
const char* testDataDir();
const char* qelsimPath();
const char* tarqLibraryPath();

namespace {

using probetest::found;
using probetest::Records;

class BusDiscovery : public ::testing::Test {
protected:
    // ProbedBuses sets the environment that names the unit table and the library, so it has to
    // exist before the first probe of the process binds the library.
    static void SetUpTestSuite() {
        buses = new probetest::ProbedBuses(qelsimPath(), std::string(testDataDir()) + "/buses.qelsim", tarqLibraryPath());
    }
    static void TearDownTestSuite() {
        delete buses;
        buses = nullptr;
    }
    static probetest::ProbedBuses* buses;
};
probetest::ProbedBuses* BusDiscovery::buses = nullptr;

TEST_F(BusDiscovery, ListsEveryUnitItCanOpenWithItsKind) {
    int32_t count = -1;
    const Records<ProbeIntfRecord> interfaces(findAllInterfaces(0, &count, 1));
    // The LAN unit opens nothing by itself: it only reaches other hosts.
    ASSERT_EQ(count, 5);
    // Keyed by unit, so the comparison does not depend on order. Two records of one unit would
    // share a key and leave fewer than the five entries expected.
    std::map<int, int> kinds;
    for (int k = 0; k < count; ++k) {
        const ProbeIntfRecord& r = interfaces.get()[k];
        kinds[r.unit] = r.busKind;
        EXPECT_STREQ(r.name, "");
        EXPECT_EQ(r.remote, 0);
    }
    const std::map<int, int> expected{{7, PROBE_KIND_GPIB}, {9, PROBE_KIND_SERIAL}, {8, PROBE_KIND_GPIB},
                                      {20, PROBE_KIND_LAN}, {21, PROBE_KIND_LAN}};
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(interfaces.get()[0].unit, 7) << "interfaces come in the unit table's order";
}

TEST_F(BusDiscovery, FindsTheInstrumentsOfEveryBusWithTheirIdentities) {
    int32_t units = 0, count = 0;
    const Records<ProbeInstrRecord> instruments(findAllInstr(0, &units, &count, PROBE_FORGET | PROBE_IDENTIFY));
    EXPECT_EQ(units, 5);
    ASSERT_EQ(count, 6);
    using Found = std::pair<std::string, std::string>;
    // The model key joins the initials of the maker with the model: ACME-TRONICS and X100 give
    // ATX100, and the quotes around Bay Works are dropped to give BW. Unit 8's addresses are the
    // map unit's devices.
    const std::map<std::string, Found> expected{
        {"7:3", {"ACME-TRONICS,X100,0001,1.0", "ATX100"}},
        {"7:5", {"Simulated,SCOPE-2,0002,2.0", "SSCOPE-2"}},
        {"7:22", {"\"Bay Works\",CT-9,0003,1.1", "BWCT-9"}},
        {"8:4", {"Simulated,LM-1,0004,1.0", "SLM-1"}},
        {"8:6", {"Simulated,LS-2,0005,1.0", "SLS-2"}},
        {"8:8", {"Simulated,SS-3,0006,1.0", "SSS-3"}},
    };
    EXPECT_EQ(found(instruments.get(), count), expected);
    // In bus order, addresses rising, and none at a secondary address.
    EXPECT_EQ(instruments.get()[0].primary, 3);
    // Index 2 is the last of unit 7's three instruments and index 3 the first of unit 8's. Serial
    // unit 9 stands between them in the table and adds no record.
    EXPECT_EQ(instruments.get()[2].primary, 22);
    EXPECT_EQ(instruments.get()[3].unit, 8);
    for (int k = 0; k < count; ++k) EXPECT_EQ(instruments.get()[k].secondary, -1);
}

TEST_F(BusDiscovery, ACachedScanIsAnsweredWithoutTouchingTheBus) {
    int32_t units = 0, first = 0, again = 0;
    // The temporary frees its array at the end of this statement, so the second call has to answer
    // without it.
    Records<ProbeInstrRecord>(findAllInstr(0, &units, &first, PROBE_FORGET));
    ASSERT_EQ(first, 6);
    buses->sim().control("transcript clear");
    const Records<ProbeInstrRecord> cached(findAllInstr(0, &units, &again, 0));
    EXPECT_EQ(again, 6);
    // A bare OK means an empty transcript: nothing went over the bus since it was cleared after
    // the first scan.
    EXPECT_EQ(buses->sim().control("transcript"), "OK\n");
    EXPECT_STREQ(cached.get()[0].idn, "") << "found without identification";
}

TEST_F(BusDiscovery, ScansOneUnitOrNothingForAnUnknownOne) {
    // With PROBE_ONE_UNIT the second argument is an input, the unit to scan; without it the call
    // stores the number of units there.
    int32_t unit = 7, count = 0;
    const Records<ProbeInstrRecord> one(findAllInstr(0, &unit, &count, PROBE_FORGET | PROBE_IDENTIFY | PROBE_ONE_UNIT));
    ASSERT_EQ(count, 3);
    for (int k = 0; k < count; ++k) EXPECT_EQ(one.get()[k].unit, 7);
    unit = 99;
    const Records<ProbeInstrRecord> none(findAllInstr(0, &unit, &count, PROBE_FORGET | PROBE_IDENTIFY | PROBE_ONE_UNIT));
    EXPECT_EQ(none.get(), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(BusDiscovery, TheBusOwnAddressIsNeverAddressed) {
    buses->sim().control("transcript clear");
    int32_t unit = 7, count = 0;
    Records<ProbeInstrRecord>(findAllInstr(0, &unit, &count, PROBE_FORGET | PROBE_ONE_UNIT));
    const std::string transcript = buses->sim().control("transcript");
    // This check keeps the next one from passing on an empty transcript. The comma ends the
    // address, so LAD10 does not count as LAD1.
    EXPECT_NE(transcript.find("LAD1,"), std::string::npos);
    EXPECT_EQ(transcript.find("LAD0,"), std::string::npos) << "the gateway sits at address 0";
}

TEST_F(BusDiscovery, QueriesOneInstrumentInPlace) {
    ProbeInstrRecord record{};
    record.unit = 8;
    record.busKind = PROBE_KIND_GPIB;
    record.primary = 6;
    record.secondary = -1;
    std::strcpy(record.model3, "stale");
    ASSERT_EQ(queryInstrument(0, &record), 1);
    EXPECT_STREQ(record.idn, "Simulated,LS-2,0005,1.0");
    EXPECT_STREQ(record.model, "SLS-2");
    EXPECT_STREQ(record.model3, "") << "the whole key is renewed";
    EXPECT_EQ(record.primary, 6);

    // A failed query must leave the record as the caller filled it.
    record.primary = 11;
    std::strcpy(record.idn, "kept");
    EXPECT_EQ(queryInstrument(0, &record), 0) << "nobody at 11";
    EXPECT_STREQ(record.idn, "kept");
}

TEST_F(BusDiscovery, ScansTheOneInterfaceARecordNames) {
    ProbeIntfRecord local{};
    local.busKind = PROBE_KIND_GPIB;
    local.unit = 8;
    int32_t count = 0;
    const Records<ProbeInstrRecord> instruments(findInstrOnThisIntf(0, &local, &count));
    ASSERT_EQ(count, 3);
    EXPECT_EQ(instruments.get()[0].primary, 4);

    // Each row must give no array and a count of -1, unlike the unknown unit of findAllInstr,
    // which gives 0. Names under .invalid are reserved and never resolve.
    const struct {
        int kind, unit;
        bool remote;
        const char* host;
    } cases[] = {{PROBE_KIND_GPIB, 99, false, ""}, {PROBE_KIND_GPIB, 7, true, "nohost.invalid"}, {12, 7, true, "lab"},
                 {PROBE_KIND_NI_GPIB, 7, false, ""}};
    for (const auto& c : cases)
        EXPECT_TRUE(probetest::unreachable(c.kind, c.unit, c.remote, c.host)) << c.unit << " " << c.host;
}

// Run in a process of its own: the libraries are bound once per process.
void probeWithoutLibrary() {
    ::setenv("QEL_TARQ_LIBRARY", "/nonexistent/libtarq.so.1", 1);
    ::setenv("QEL_TARQ_GPIB_LIBRARY", "/nonexistent/libgpib.so.0", 1);
    // The exit code carries the verdict to the parent, which sees nothing else of the child's
    // result.
    std::exit(probetest::findsNothing(PROBE_KIND_GPIB, 7) ? 0 : 1);
}

TEST(BusDiscoveryWithoutLibrary, FindsNothing) {
    // The threadsafe style starts the test program afresh for the child. A plain fork would
    // inherit the libraries that earlier tests have already bound.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(probeWithoutLibrary(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qel
