// A VXI mainframe of the simulator through the library: the resource manager's records,
// maps of the registers and the memory with peeks, pokes and block moves, word-serial
// messages and interrupts.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "runtime/testsupport/simprocess.h"
#include "runtime/testsupport/tempfolder.h"
#include "tarq/tarq.h"
#include "tarq/tests/simulatedunits.h"

namespace qel {
namespace {

using tarqtest::readFrom;
using tarqtest::send;

class Mainframe : public ::testing::Test {
protected:
    Mainframe()
        : sim_(qelsimPath(), {"--time-limit", "60", std::string(testDataDir()) + "/mainframe.qelsim"}),
          units_("QEL_TARQ_UNITS", folder_.write("tarq.units", "16 vxi0 vxi 127.0.0.1:" + sim_.value("vxi.vxi0") +
                                                                   "\n17 scpi0 scpi vxi0\n18 scpi9 scpi vxi9\n")
                                       .c_str()) {}
    ~Mainframe() override { tq_cleanup(); }

    // The transcript lines of the mainframe's slot la.
    std::vector<std::string> lines(int la) {
        std::vector<std::string> out;
        const std::string text = sim_.control("transcript");
        const std::string who = " vxi vxi0/" + std::to_string(la) + " ";
        for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
            const std::string line = text.substr(at, end - at);
            if (line.find(who) != std::string::npos) out.push_back(line.substr(line.find(who) + 5));
        }
        return out;
    }

    TempFolder folder_;
    SimProcess sim_;
    ScopedEnv units_;
};

TEST_F(Mainframe, TheResourceManagerDescribesEachSlot) {
    const std::int32_t frame = tq_open("vxi0");
    ASSERT_GT(frame, 0);
    struct Row {
        std::int32_t la, status;
        std::uint16_t deviceClass, space, base, size;
        std::int16_t commander;
        const char* model;
    };
    // A24 memory in 256-byte units: 2 MB at 2 MB. The resource manager commands the
    // register-based slot.
    const Row rows[] = {{24, 0, 0xC000, 24, 0x2000, 0x2000, 0, "Counter Card 2"},
                        {25, 0, 0x8000, 0, 0, 0, TQ_NO_COMMANDER, ""},
                        {0, 0, 0xC000, 0, 0, 0, TQ_NO_COMMANDER, ""},
                        {30, TQ_ENOTFOUND, 0, 0, 0, 0, 0, ""},
                        {256, TQ_EPARAM, 0, 0, 0, 0, 0, ""}};
    for (const Row& r : rows) {
        tq_rminfo info{};
        EXPECT_EQ(tq_vxirminfo(frame, r.la, &info), r.status) << r.la;
        if (r.status) continue;
        EXPECT_EQ(info.device_class, r.deviceClass) << r.la;
        EXPECT_EQ(info.address_space, r.space) << r.la;
        EXPECT_EQ(info.memory_base, r.base) << r.la;
        EXPECT_EQ(info.memory_size, r.size) << r.la;
        EXPECT_EQ(info.commander, r.commander) << r.la;
        EXPECT_STREQ(info.model, r.model) << r.la;
    }
    EXPECT_EQ(tq_open("vxi0,30"), 0);
    EXPECT_EQ(tq_geterrno(), TQ_ENOTFOUND);
    EXPECT_EQ(tq_open("vxi0,x"), 0);
    EXPECT_EQ(tq_geterrno(), TQ_EADDRESS);
}

// The resource manager's servants are the slots with an instrument, as many as asked,
// the list ended by -1 where there is room.
TEST_F(Mainframe, TheServantsAreTheSlotsWithAnInstrument) {
    const std::int32_t frame = tq_open("vxi0");
    ASSERT_GT(frame, 0);
    std::int32_t servants[4] = {7, 7, 7, 7};
    ASSERT_EQ(tq_vxiservants(frame, 4, servants), 0);
    EXPECT_EQ(std::vector<std::int32_t>(servants, servants + 4), (std::vector<std::int32_t>{24, 25, -1, 7}));
    std::int32_t one[1] = {7};
    ASSERT_EQ(tq_vxiservants(frame, 1, one), 0);
    EXPECT_EQ(one[0], 24);
    EXPECT_EQ(tq_vxiservants(frame, 0, servants), TQ_EPARAM);
    tq_close(frame);
}

TEST_F(Mainframe, RegistersAreReachedThroughEitherMap) {
    const std::int32_t id = tq_open("vxi0,24");
    ASSERT_GT(id, 0);
    auto* a16 = static_cast<unsigned char*>(tq_map(id, 3, 0, 0, nullptr));
    ASSERT_NE(a16, nullptr);
    EXPECT_EQ(tq_wpeek(a16), 0xCFFF);  // the ID register: a register-based instrument
    EXPECT_EQ(tq_wpoke(a16 + 6, 0x1234), 0);
    EXPECT_EQ(tq_bpeek(a16 + 6), 0x12);  // the bus is big-endian
    EXPECT_EQ(tq_bpoke(a16 + 9, 0xAB), 0);
    EXPECT_EQ(tq_lpeek(a16 + 6), 0x123400ABu);
    // Past the 64 register bytes: refused, read as all ones.
    EXPECT_EQ(tq_wpeek(a16 + 63), 0xFFFF);
    EXPECT_EQ(tq_geterrno(), TQ_EPARAM);

    void* mapped = tq_mapx(id, 3, 0, 0);
    ASSERT_NE(mapped, nullptr);
    std::int32_t direct = -1;
    EXPECT_EQ(tq_derefptr(id, mapped, &direct), 0);
    EXPECT_EQ(direct, 0);
    std::uint16_t word = 0;
    EXPECT_EQ(tq_peekx16(id, mapped, 6, &word), 0);
    EXPECT_EQ(word, 0x1234);
    EXPECT_EQ(tq_pokex8(id, mapped, 7, 0x56), 0);
    EXPECT_EQ(tq_peekx16(id, mapped, 6, &word), 0);
    EXPECT_EQ(word, 0x1256);
    // Another session's map, and a map given back, are no longer this session's.
    const std::int32_t other = tq_open("vxi0,24");
    EXPECT_EQ(tq_peekx16(other, mapped, 6, &word), TQ_EPARAM);
    EXPECT_EQ(tq_unmapx(other, mapped, 3, 0, 0), TQ_EPARAM);
    EXPECT_EQ(tq_unmapx(id, mapped, 3, 0, 0), 0);
    EXPECT_EQ(tq_peekx16(id, mapped, 6, &word), TQ_EPARAM);
    EXPECT_EQ(tq_unmap(id, a16, 3, 0, 0), 0);

    const std::vector<std::string> seen = lines(24);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[1], "vxi0/24 in A16+6,D16 \"\\x124\"");
}

TEST_F(Mainframe, BlockMovesKeepTheBusOrderAndStayInsideTheMap) {
    const std::int32_t id = tq_open("vxi0,24");
    ASSERT_GT(id, 0);
    EXPECT_EQ(tq_map(id, 4, 0, 300, nullptr), nullptr);  // more pages than any window
    void* window = tq_mapx(id, 4, 16, 16);  // the second megabyte
    ASSERT_NE(window, nullptr);
    // With the swap flag a 32-bit element lies as the bus has it, more significant half first.
    const std::uint32_t values[2] = {0x11223344, 0xA0B0C0D0};
    EXPECT_EQ(tq_blockmovex(id, nullptr, reinterpret_cast<uintptr_t>(values), 32, 1, window, 8, 32, 1, 2, 1), 0);
    std::uint16_t halves[4] = {};
    EXPECT_EQ(tq_blockmovex(id, window, 8, 16, 1, nullptr, reinterpret_cast<uintptr_t>(halves), 16, 1, 4, 0), 0);
    EXPECT_EQ(halves[0], 0x1122);
    EXPECT_EQ(halves[1], 0x3344);
    EXPECT_EQ(halves[3], 0xC0D0);
    std::uint32_t read[2] = {};
    EXPECT_EQ(tq_blockmovex(id, window, 8, 32, 1, nullptr, reinterpret_cast<uintptr_t>(read), 32, 1, 2, 1), 0);
    EXPECT_EQ(read[1], 0xA0B0C0D0u);
    EXPECT_EQ(tq_lpeek(static_cast<unsigned char*>(tq_map(id, 4, 16, 16, nullptr)) + 8), 0x11223344u);
    // Without it the less significant half comes first, as in this machine's memory.
    EXPECT_EQ(tq_blockmovex(id, nullptr, reinterpret_cast<uintptr_t>(values), 32, 1, window, 8, 32, 1, 1, 0), 0);
    EXPECT_EQ(tq_blockmovex(id, window, 8, 16, 1, nullptr, reinterpret_cast<uintptr_t>(halves), 16, 1, 2, 0), 0);
    EXPECT_EQ(halves[0], 0x3344);
    EXPECT_EQ(halves[1], 0x1122);
    // Without a step every element comes from one place (a FIFO).
    std::uint8_t bytes[3] = {};
    EXPECT_EQ(tq_blockmovex(id, window, 9, 8, 0, nullptr, reinterpret_cast<uintptr_t>(bytes), 8, 1, 3, 0), 0);
    EXPECT_EQ(bytes[2], 0x44);
    // Refused before the bus: past the window, two maps, widths that differ.
    const std::uint32_t far = 16 * 65536 - 4;
    EXPECT_EQ(tq_blockmovex(id, window, far, 32, 1, nullptr, reinterpret_cast<uintptr_t>(halves), 32, 1, 2, 0), TQ_EPARAM);
    EXPECT_EQ(tq_blockmovex(id, window, far, 32, 0, nullptr, reinterpret_cast<uintptr_t>(halves), 32, 1, 2, 0), 0);
    EXPECT_EQ(tq_blockmovex(id, window, 0, 16, 1, window, 0, 16, 1, 1, 0), TQ_EPARAM);
    EXPECT_EQ(tq_blockmovex(id, window, 0, 16, 1, nullptr, reinterpret_cast<uintptr_t>(halves), 32, 1, 1, 0), TQ_EPARAM);
    // A window past the instrument's memory maps, but the bus answers there with an error.
    void* beyond = tq_mapx(id, 4, 32, 1);
    ASSERT_NE(beyond, nullptr);
    EXPECT_EQ(tq_pokex16(id, beyond, 0, 1), TQ_EIO);
    // An instrument without memory has no window at all.
    const std::int32_t message = tq_open("vxi0,25");
    EXPECT_EQ(tq_mapx(message, 4, 0, 1), nullptr);
    EXPECT_EQ(tq_geterrno(), TQ_EIO);
}

TEST_F(Mainframe, AMessageBasedInstrumentTalksWordSerial) {
    const std::int32_t id = tq_open("vxi0,25");
    ASSERT_GT(id, 0);
    ASSERT_EQ(send(id, "*IDN?\n"), 0);
    const auto idn = readFrom(id);
    EXPECT_EQ(idn.status, 0);
    EXPECT_EQ(idn.bytes, "Sim,DVM,1,1.0\n");
    EXPECT_EQ(idn.reason, TQ_REASON_TERM | TQ_REASON_END);
    std::uint8_t status = 0xFF;
    EXPECT_EQ(tq_readstb(id, &status), 0);
    EXPECT_EQ(status & 0x10, 0);
    EXPECT_EQ(tq_clear(id), 0);
    EXPECT_EQ(tq_trigger(id), 0);
    EXPECT_EQ(tq_timeout(id, 50), 0);
    EXPECT_EQ(readFrom(id).status, TQ_ETIMEOUT);  // nothing asked, nothing to read
    const std::int32_t registers = tq_open("vxi0,24");
    EXPECT_EQ(send(registers, "*IDN?\n"), TQ_ENOTSUPPORTED);
    const std::vector<std::string> seen = lines(25);
    ASSERT_GE(seen.size(), 5u);
    EXPECT_EQ(seen[0], "vxi0/25 in END \"*IDN?\\n\"");
    EXPECT_EQ(seen[2], "vxi0/25 cmd READ STATUS \"\"");
    EXPECT_EQ(seen[3], "vxi0/25 cmd CLEAR \"\"");
}

// A SCPI driver unit belongs to its mainframe's interface and speaks for the register-based
// instrument that has a driver; the instrument's own session still takes no messages.
TEST_F(Mainframe, ASCPIDriverUnitSpeaksForARegisterBasedInstrument) {
    tq_luinfo info{};
    ASSERT_EQ(tq_getluinfo(17, &info), 0);
    EXPECT_EQ(info.kind, TQ_KIND_SCPI);
    EXPECT_STREQ(info.card, "scpi");
    EXPECT_STREQ(info.interface_name, "vxi0");
    const std::int32_t id = tq_open("scpi0,24");
    ASSERT_GT(id, 0);
    ASSERT_EQ(send(id, "*IDN?\n"), 0);
    EXPECT_EQ(readFrom(id).bytes, "Sim,Counter,2,1.0\n");
    std::uint8_t status = 0xFF;
    EXPECT_EQ(tq_readstb(id, &status), 0);
    EXPECT_EQ(status & 0x10, 0);
    const std::int32_t own = tq_open("vxi0,24");
    ASSERT_GT(own, 0);
    EXPECT_EQ(send(own, "*IDN?\n"), TQ_ENOTSUPPORTED);
    // Where there is no driver, no instrument, or no mainframe of that name: no session.
    const struct {
        const char* address;
        int error;
    } refused[] = {{"scpi0,25", TQ_ENOTFOUND}, {"scpi0,40", TQ_ENOTFOUND}, {"scpi9,24", TQ_ENOTFOUND},
                   {"scpi0", TQ_EADDRESS},     {"scpi0,0", TQ_EADDRESS}};
    for (const auto& r : refused) {
        EXPECT_EQ(tq_open(r.address), 0) << r.address;
        EXPECT_EQ(tq_geterrno(), r.error) << r.address;
    }
    const std::vector<std::string> seen = lines(24);
    EXPECT_NE(std::find(seen.begin(), seen.end(), "vxi0/24 cmd SCPI \"\""), seen.end());
}

std::atomic<int> interrupts{0};
std::atomic<std::int32_t> lastKind{0}, lastValue{0}, lastId{0};

std::int32_t onInterrupt(std::int32_t id, std::int32_t kind, std::int32_t value) {
    lastId = id;
    lastKind = kind;
    lastValue = value;
    ++interrupts;
    return 0;
}

bool waitFor(int count) {
    for (int i = 0; i < 2000 && interrupts < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return interrupts >= count;
}

TEST_F(Mainframe, InterruptsReachTheHandlerOnlyWhileEnabled) {
    interrupts = 0;
    const std::int32_t device = tq_open("vxi0,24");
    const std::int32_t frame = tq_open("vxi0");
    ASSERT_EQ(tq_onintr(device, onInterrupt), 0);
    ASSERT_EQ(tq_onintr(frame, onInterrupt), 0);
    // Not enabled yet: dropped.
    EXPECT_EQ(sim_.control("vxi vxi0 24 16 7"), "OK\n");
    ASSERT_EQ(tq_setintr(device, 16, 1), 0);
    EXPECT_EQ(sim_.control("vxi vxi0 24 16 5"), "OK\n");
    ASSERT_TRUE(waitFor(1));
    EXPECT_EQ(lastId, device);
    EXPECT_EQ(lastKind, 16);
    EXPECT_EQ(lastValue, 5);
    // Triggers go to the interface where the enabled lines meet the fired ones.
    ASSERT_EQ(tq_setintr(frame, 3, 0xFF000), 0);
    EXPECT_EQ(sim_.control("vxi vxi0 0 3 0x300000"), "OK\n");  // ECL lines only
    EXPECT_EQ(sim_.control("vxi vxi0 0 3 0x303000"), "OK\n");
    ASSERT_TRUE(waitFor(2));
    EXPECT_EQ(lastId, frame);
    EXPECT_EQ(lastKind, 3);
    EXPECT_EQ(lastValue, 0x3000);
    // Held while off, delivered before the release returns.
    tq_introff();
    EXPECT_EQ(sim_.control("vxi vxi0 24 16 9"), "OK\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(interrupts, 2);
    tq_intron();
    EXPECT_EQ(interrupts, 3);
    EXPECT_EQ(lastValue, 9);
    ASSERT_EQ(tq_setintr(device, 16, 0), 0);
    EXPECT_EQ(sim_.control("vxi vxi0 24 16 4"), "OK\n");
    EXPECT_EQ(sim_.control("vxi vxi0 99 16 4").rfind("ERROR", 0), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(interrupts, 3);
    // Trigger lines and the interface's commands reach the mainframe.
    EXPECT_EQ(tq_xtrig(frame, 0x5000), 0);
    const std::int32_t block[2] = {0xFF000, 0};
    EXPECT_EQ(tq_cmd(frame, 0x40000003, 8, 4, const_cast<std::int32_t*>(block)), 0);
    const std::vector<std::string> seen = lines(0);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[seen.size() - 2], "vxi0/0 cmd TRIG \"pulse 20480\"");
    EXPECT_EQ(seen.back(), "vxi0/0 cmd CMD \"1073741827 1044480 0\"");
}

}  // namespace
}  // namespace qel
