// Discovery through the 488.2 bus library alone, in a program of its own: both bus
// libraries are bound once per process, and here the instrument I/O library is missing.
// The library's stand-in reaches the simulator's GPIB gateway as board "GPIB0" (unit 14);
// the gateway's own address is 0. On its bus: instruments at 3 and 22, one at 9 with the
// secondary address 2 only, a GPIB-VXI command module at 12 with the secondary 0 that
// names the secondaries 1, 2 and 3 behind it, and another instrument at 15 with the
// secondary 0.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "probe/busprobe.h"
#include "probe/tests/probedbuses.h"
#include "probe/tests/proberecords.h"

// The leak check's walk of thread-local blocks crashes the checker now and then at the exit
// of a process that loaded a bus library: left out.
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }

namespace qel {
const char* testDataDir();
const char* qelsimPath();
const char* gpibStandinPath();

namespace {

using probetest::Records;

constexpr int board0 = 14;

// The simulator's bus, with the 488.2 bus library (the stand-in, or the file given) on it.
struct NiBus {
    explicit NiBus(const char* library)
        : buses(qelsimPath(), std::string(testDataDir()) + "/nibus.qelsim", "/nonexistent/libtarq.so.1"),
          library_("QEL_TARQ_GPIB_LIBRARY", library),
          gateway_("QEL_GPIB_STANDIN", ("127.0.0.1:" + buses.sim().value("vxi11")).c_str()) {}

    probetest::ProbedBuses buses;
    ScopedEnv library_, gateway_;
};

class NiBoards : public ::testing::Test {
protected:
    static void SetUpTestSuite() { bus = new NiBus(gpibStandinPath()); }
    static void TearDownTestSuite() {
        delete bus;
        bus = nullptr;
    }
    static SimProcess& sim() { return bus->buses.sim(); }
    static NiBus* bus;
};
NiBus* NiBoards::bus = nullptr;

// What the records hold, all found on a board.
std::map<std::string, std::pair<std::string, std::string>> found(const ProbeInstrRecord* records, int count) {
    for (int k = 0; k < count; ++k) EXPECT_EQ(records[k].busKind, PROBE_KIND_NI_GPIB) << records[k].primary;
    return probetest::found(records, count);
}

TEST_F(NiBoards, ListsTheBoardsThatOpenAndPreparesThem) {
    sim().control("transcript clear");
    int32_t count = -1;
    const Records<ProbeIntfRecord> interfaces(findAllInterfaces(0, &count, 1));
    ASSERT_EQ(count, 1) << "only GPIB0 is there";
    EXPECT_EQ(interfaces.get()[0].busKind, PROBE_KIND_NI_GPIB);
    EXPECT_EQ(interfaces.get()[0].unit, board0);
    EXPECT_STREQ(interfaces.get()[0].name, "");
    EXPECT_NE(sim().control("transcript").find("IFC"), std::string::npos) << "the board clears the bus";
}

TEST_F(NiBoards, FindsTheListenersAtTheirAddresses) {
    sim().control("transcript clear");
    int32_t units = 0, count = 0;
    const Records<ProbeInstrRecord> instruments(findAllInstr(0, &units, &count, PROBE_FORGET));
    EXPECT_EQ(units, 1);
    ASSERT_EQ(count, 8);
    using Found = std::pair<std::string, std::string>;
    const std::map<std::string, Found> expected{{"14:3", {}},    {"14:22", {}},   {"14:9,2", {}},  {"14:12,0", {}},
                                                {"14:12,1", {}}, {"14:12,2", {}}, {"14:12,3", {}}, {"14:15,0", {}}};
    EXPECT_EQ(found(instruments.get(), count), expected);
    EXPECT_EQ(instruments.get()[0].primary, 3) << "addresses rising";
    EXPECT_EQ(instruments.get()[0].secondary, -1);

    // A silent address is tried at every secondary address, even after a listener at the
    // secondary 0 that is no command module, but not the command module's, which names its
    // own; a listener and the board's own address at none.
    const std::string transcript = sim().control("transcript");
    for (const char* sent :
         {"TAD0,LAD1 ", "LAD1,SAD0 ", "LAD1,SAD30 ", "LAD9,SAD3 ", "LAD3 ", "LAD12,SAD0 ", "LAD15,SAD1 ", "LAD15,SAD30 "})
        EXPECT_NE(transcript.find(sent), std::string::npos) << sent;
    for (const char* unsent : {"TAD0,LAD0", "LAD3,SAD", "LAD12,SAD1 ", "LAD12,SAD4 "})
        EXPECT_EQ(transcript.find(unsent), std::string::npos) << unsent;
}

TEST_F(NiBoards, IdentifiesWhatItFinds) {
    int32_t units = 0, count = 0;
    const Records<ProbeInstrRecord> instruments(findAllInstr(0, &units, &count, PROBE_FORGET | PROBE_IDENTIFY));
    using Found = std::pair<std::string, std::string>;
    const std::map<std::string, Found> expected{
        {"14:3", {"ACME-TRONICS,X100,0001,1.0", "ATX100"}},
        {"14:22", {"\"Bay Works\",CT-9,0003,1.1", "BWCT-9"}},
        {"14:9,2", {"Simulated,MX-4,0007,1.0", "SMX-4"}},
        {"14:12,0", {"Simulated,GPIB-VXI,0008,1.0", "SGPIB-VXI"}},
        // Named by the command module, not on the bus themselves.
        {"14:12,1", {}},
        {"14:12,2", {}},
        {"14:12,3", {}},
        {"14:15,0", {"Simulated,SW-5,0009,1.0", "SSW-5"}},
    };
    EXPECT_EQ(found(instruments.get(), count), expected);

    ProbeInstrRecord record{};
    record.unit = board0;
    record.busKind = PROBE_KIND_NI_GPIB;
    record.primary = 9;
    record.secondary = 2;
    ASSERT_EQ(queryInstrument(0, &record), 1);
    EXPECT_STREQ(record.idn, "Simulated,MX-4,0007,1.0");
    EXPECT_STREQ(record.model, "SMX-4");
    record.secondary = -1;
    EXPECT_EQ(queryInstrument(0, &record), 0) << "nobody at 9 without a secondary address";
    EXPECT_STREQ(record.idn, "Simulated,MX-4,0007,1.0") << "a failed query changes nothing";
}

TEST_F(NiBoards, ScansTheBoardARecordNames) {
    ProbeIntfRecord local{};
    local.busKind = PROBE_KIND_NI_GPIB;
    local.unit = board0;
    int32_t count = 0;
    const Records<ProbeInstrRecord> instruments(findInstrOnThisIntf(0, &local, &count));
    EXPECT_EQ(count, 8);

    const struct {
        int unit;
        bool remote;
        const char* host;
        const char* why;
    } cases[] = {{15, false, "", "no board GPIB1"}, {16, false, "", "16 names no board"},
                 {board0, true, "lab", "boards of other hosts are not reached"}};
    for (const auto& c : cases) EXPECT_TRUE(probetest::unreachable(PROBE_KIND_NI_GPIB, c.unit, c.remote, c.host)) << c.why;
}

// Run in a process of its own, with the gateway there but no library to reach it.
void probeWithoutLibrary() {
    bool none = false;
    {
        NiBus bus("/nonexistent/libgpib.so.0");
        none = probetest::findsNothing(PROBE_KIND_NI_GPIB, board0);
    }
    std::exit(none ? 0 : 1);
}

TEST(NiBoardsWithoutLibrary, FindNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(probeWithoutLibrary(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qel
