// The VXI-11 server through raw libtirpc client calls (rpcgen's stubs).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <rpc/rpc.h>
#include <sys/socket.h>

#include <future>
#include <string>

#include "runtime/testsupport/tempfolder.h"
#include "tools/qelsim/status.h"
#include "tools/qelsim/tests/simfixture.h"
#include "vxi11.h"

namespace qel::qelsim {
namespace {

// Opens a client on a known port. With RPC_ANYSOCK the library makes and owns the socket, and the
// nonzero port spares a query to the port mapper. The zeros choose default buffer sizes; a failed
// connection gives null.
CLIENT* connectRpc(int port, u_long program, u_long version) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int socket = RPC_ANYSOCK;
    return clnttcp_create(&address, program, version, &socket, 0, 0);
}

// The initial error of -1 is what a caller sees when the RPC call itself failed; a reply
// overwrites it with the device's own code, 0 for success.
struct ReadResult {
    long error = -1;
    long reason = 0;
    std::string data;
};

// One client connection to the core channel, with the links it made.
class Core {
public:
    explicit Core(int port) : client_(connectRpc(port, DEVICE_CORE, DEVICE_CORE_VERSION)) {}
    // Closes the connection too, upon which the simulator gives up the locks of its links.
    ~Core() {
        if (client_) clnt_destroy(client_);
    }
    bool connected() const { return client_ != nullptr; }
    CLIENT* client() const { return client_; }

    // The new link's id, or minus the error.
    long link(const char* device, bool lock = false, unsigned long lockTimeout = 0) {
        // The generated structures take plain char pointers even for input, hence the const_cast
        // here and in the other calls.
        Create_LinkParms parms{1, lock, lockTimeout, const_cast<char*>(device)};
        Create_LinkResp resp{};
        // -1000 marks a failed call, apart from the small error codes that a device returns.
        if (create_link_1(&parms, &resp, client_) != RPC_SUCCESS) return -1000;
        abortPort = resp.abortPort;
        return resp.error ? -resp.error : resp.lid;
    }
    // With the END flag the data closes a message by itself; tests pass 0 to send one in parts. A
    // lock timeout counts only along with the flag that asks to wait.
    long write(long lid, const std::string& data, long flags = VXI11_FLAG_END, unsigned long lockTimeout = 0) {
        Device_WriteParms parms{lid, 1000, lockTimeout, flags, {static_cast<u_int>(data.size()), const_cast<char*>(data.data())}};
        Device_WriteResp resp{};
        if (device_write_1(&parms, &resp, client_) != RPC_SUCCESS) return -1000;
        return resp.error;
    }
    // The reason tells why the read stopped: the count was reached, the character term was met, or
    // the message ended. term has a meaning only when flags says it is set.
    ReadResult read(long lid, unsigned long size = 4096, unsigned long ioTimeout = 10000, long flags = 0, char term = 0) {
        Device_ReadParms parms{lid, size, ioTimeout, 0, flags, term};
        Device_ReadResp resp{};
        ReadResult out;
        if (device_read_1(&parms, &resp, client_) != RPC_SUCCESS) return out;
        out = {resp.error, resp.reason, std::string(resp.data.data_val, resp.data.data_len)};
        // The library allocated the data while decoding the reply; it is freed after the copy
        // above has been made.
        clnt_freeres(client_, reinterpret_cast<xdrproc_t>(reinterpret_cast<void (*)()>(xdr_Device_ReadResp)),
                     reinterpret_cast<caddr_t>(&resp));
        return out;
    }
    // Flags and timeout are zero, so a lock held elsewhere is refused at once.
    long lock(long lid) {
        Device_LockParms parms{lid, 0, 0};
        Device_Error resp{};
        return device_lock_1(&parms, &resp, client_) == RPC_SUCCESS ? resp.error : -1000;
    }
    long unlock(long lid) {
        Device_Error resp{};
        return device_unlock_1(&lid, &resp, client_) == RPC_SUCCESS ? resp.error : -1000;
    }
    // The status byte, or minus the error.
    long readStatus(long lid) {
        Device_GenericParms parms{lid, 0, 0, 1000};
        Device_ReadStbResp resp{};
        if (device_readstb_1(&parms, &resp, client_) != RPC_SUCCESS) return -1000;
        return resp.error ? -resp.error : resp.stb;
    }
    // data_out, or "error N".
    std::string docmd(long lid, long command, const std::string& data, long dataSize) {
        // The flag true asks for network byte order, which matches shortValue(). dataSize is the
        // size of one element, not of the whole data: 1 for command bytes, 2 for shorts, 4 for a
        // long.
        Device_DocmdParms parms{lid, 0, 1000, 0, command, true, dataSize,
                                {static_cast<u_int>(data.size()), const_cast<char*>(data.data())}};
        Device_DocmdResp resp{};
        if (device_docmd_1(&parms, &resp, client_) != RPC_SUCCESS) return "rpc failed";
        std::string out = resp.error ? "error " + std::to_string(resp.error) : std::string(resp.data_out.data_out_val, resp.data_out.data_out_len);
        clnt_freeres(client_, reinterpret_cast<xdrproc_t>(reinterpret_cast<void (*)()>(xdr_Device_DocmdResp)),
                     reinterpret_cast<caddr_t>(&resp));
        return out;
    }

    // Set by link() from the latest reply, so it is 0 until a link has been asked for.
    int abortPort = 0;

private:
    CLIENT* client_;
};

// High byte first, as network order wants: 1 gives the bytes 00 01. The braces build the string
// from two characters, so a zero byte counts like any other.
std::string shortValue(int value) { return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)}; }

class QelsimVxi11 : public SimTest {
protected:
    // The simulator must be running before its port can be asked for.
    void SetUp() override {
        SimTest::SetUp();
        core_ = std::make_unique<Core>(sim_->port("vxi11"));
        ASSERT_TRUE(core_->connected());
    }
    std::string transcript() { return sim_->control("transcript"); }

    // Declared in the derived class, so it is destroyed before the simulator it is connected to.
    std::unique_ptr<Core> core_;
};

// Goes through the ways a read can end, then the ways a message can be completed, with a look at
// the error that an unread rest leaves behind.
TEST_F(QelsimVxi11, QueryRoundTripWithTheReasonsAReadEndsFor) {
    const long lid = core_->link("inst0");
    ASSERT_GT(lid, 0);
    EXPECT_GT(core_->abortPort, 0);
    EXPECT_EQ(core_->write(lid, "*IDN?\n"), 0);
    const ReadResult whole = core_->read(lid);
    EXPECT_EQ(whole.error, 0);
    EXPECT_EQ(whole.reason, VXI11_REASON_END);
    EXPECT_EQ(whole.data, dvmIdn);

    // A read stops at its size, then at the terminating character.
    EXPECT_EQ(core_->write(lid, "*IDN?\n"), 0);
    // The 9 bytes asked for are exactly "Simulated"; the comma stays for the next read.
    const ReadResult first = core_->read(lid, 9);
    EXPECT_EQ(first.reason, VXI11_REASON_REQCNT);
    EXPECT_EQ(first.data, "Simulated");
    // The very next byte is the terminating character, so the read ends after one byte although it
    // allows 4096.
    const ReadResult rest = core_->read(lid, 4096, 10000, VXI11_FLAG_TERMCHRSET, ',');
    EXPECT_EQ(rest.reason, VXI11_REASON_CHR);
    EXPECT_EQ(rest.data, ",");

    // A message is whole with END or a closing line feed; it interrupts what was left unread.
    EXPECT_EQ(core_->write(lid, "*IDN", 0), 0);
    EXPECT_EQ(core_->write(lid, "?\n"), 0);
    EXPECT_EQ(core_->read(lid).data, dvmIdn);
    EXPECT_EQ(core_->write(lid, "*ID", 0), 0);
    EXPECT_EQ(core_->write(lid, "N?", 0), 0);
    EXPECT_EQ(core_->write(lid, "\n", 0), 0);
    EXPECT_EQ(core_->read(lid).data, dvmIdn);
    EXPECT_EQ(core_->write(lid, "SYST:ERR?\n"), 0);
    EXPECT_EQ(core_->read(lid).data, "-410,\"Query INTERRUPTED\"\n");
    // The mark tells how a message was closed: END when the flag came with it, "-" when only the
    // line feed did.
    EXPECT_NE(transcript().find(" vxi11 dvm in END \"*IDN?\\n\"\n"), std::string::npos);
    EXPECT_NE(transcript().find(" vxi11 dvm in - \"*IDN?\\n\"\n"), std::string::npos);
}

// The two devices are no part of the sample script, and 77 was never handed out as a link.
TEST_F(QelsimVxi11, RefusesUnknownDevicesAndLinks) {
    EXPECT_EQ(core_->link("inst9"), -VXI11_ERR_NOT_ACCESSIBLE);
    EXPECT_EQ(core_->link("gpib0,3"), -VXI11_ERR_NOT_ACCESSIBLE);
    EXPECT_EQ(core_->write(77, "*IDN?\n"), VXI11_ERR_INVALID_LINK);
    EXPECT_EQ(core_->read(77).error, VXI11_ERR_INVALID_LINK);
}

// Locks belong to links, so a second connection with its own link to the same device plays the
// other client.
TEST_F(QelsimVxi11, LocksKeepOtherLinksOut) {
    const long mine = core_->link("inst0");
    Core other(sim_->port("vxi11"));
    const long theirs = other.link("inst0");
    EXPECT_EQ(core_->lock(mine), 0);
    EXPECT_EQ(other.write(theirs, "*IDN?\n"), VXI11_ERR_LOCKED);
    // Asks to wait, but only for 50 ms; the lock is still held, so the answer is the same as
    // without waiting.
    EXPECT_EQ(other.write(theirs, "*IDN?\n", VXI11_FLAG_END | VXI11_FLAG_WAITLOCK, 50), VXI11_ERR_LOCKED);
    // The device is locked, but not by this link, so there is no lock of its own to release.
    EXPECT_EQ(other.unlock(theirs), VXI11_ERR_NO_LOCK);
    EXPECT_EQ(other.link("inst0", true), -VXI11_ERR_LOCKED);
    EXPECT_EQ(core_->unlock(mine), 0);
    EXPECT_EQ(other.write(theirs, "*IDN?\n"), 0);

    // A lock held by a link of no client, on request.
    EXPECT_EQ(sim_->control("fault dvm lock"), "OK\n");
    EXPECT_EQ(core_->write(mine, "*IDN?\n"), VXI11_ERR_LOCKED);
    EXPECT_EQ(core_->lock(mine), VXI11_ERR_LOCKED);
    EXPECT_EQ(sim_->control("fault dvm unlock"), "OK\n");
    EXPECT_EQ(core_->lock(mine), 0);

    // A link that goes with its connection gives its lock up.
    auto third = std::make_unique<Core>(sim_->port("vxi11"));
    EXPECT_GT(third->link("inst1", true), 0);
    EXPECT_EQ(core_->link("inst1", true), -VXI11_ERR_LOCKED);
    third.reset();
    // The simulator may notice the closed connection a little later, so this link may wait up to
    // 10 s for the lock.
    EXPECT_GT(core_->link("inst1", true, 10000), 0);
}

TEST_F(QelsimVxi11, ReadTimesOutOrIsAbortedWhenNoAnswerComes) {
    const long lid = core_->link("inst0");
    EXPECT_EQ(sim_->control("fault dvm noanswer"), "OK\n");
    EXPECT_EQ(core_->write(lid, "*IDN?\n"), 0);
    // No answer is coming, so the short timeout of 20 ms only shortens the test.
    EXPECT_EQ(core_->read(lid, 4096, 20).error, VXI11_ERR_IO_TIMEOUT);
    EXPECT_NE(transcript().find(" vxi11 dvm out TIMEOUT \"\"\n"), std::string::npos);

    // The read blocks its thread for up to a minute and keeps the core connection busy, so the
    // abort travels over a connection of its own to the port that link() stored.
    auto waiting = std::async(std::launch::async, [&] { return core_->read(lid, 4096, 60000); });
    CLIENT* abort = connectRpc(core_->abortPort, DEVICE_ASYNC, DEVICE_ASYNC_VERSION);
    ASSERT_NE(abort, nullptr);
    // The abort may come before the read is in: repeat it until the read ends.
    while (waiting.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        Device_Link target = lid;
        Device_Error resp{};
        ASSERT_EQ(device_abort_1(&target, &resp, abort), RPC_SUCCESS);
        EXPECT_EQ(resp.error, 0);
    }
    clnt_destroy(abort);
    // The abort ended the read, not its timeout, as the code shows.
    EXPECT_EQ(waiting.get().error, VXI11_ERR_ABORT);
}

// A block larger than one read must arrive in pieces without loss, and only the last piece may
// carry the END reason.
TEST_F(QelsimVxi11, BlocksArriveWholeAcrossReadsAndFaultsReachThem) {
    const long lid = core_->link("inst0");
    EXPECT_EQ(core_->write(lid, "CURV?\n"), 0);
    std::string block;
    // part starts with reason 0, so at least one read is made. The 2007 bytes take four reads of
    // 500 and one of 7. The reason is a set of bits, hence the mask.
    for (ReadResult part; !(part.reason & VXI11_REASON_END);) {
        part = core_->read(lid, 500);
        ASSERT_EQ(part.error, 0);
        block += part.data;
    }
    EXPECT_EQ(block.size(), 2007u);

    EXPECT_EQ(sim_->control("fault dvm truncate 4"), "OK\n");
    EXPECT_EQ(core_->write(lid, "*IDN?\n"), 0);
    const ReadResult cut = core_->read(lid, 4096, 20);
    // The four bytes that exist are delivered along with the timeout: nothing marks them as the
    // end, so the read went on waiting for more.
    EXPECT_EQ(cut.error, VXI11_ERR_IO_TIMEOUT);
    EXPECT_EQ(cut.data, "Simu");

    EXPECT_EQ(sim_->control("fault dvm disconnect"), "OK\n");
    EXPECT_EQ(core_->write(lid, "*IDN?\n"), 0);
    EXPECT_EQ(core_->read(lid).error, -1);  // the call fails: the connection is gone
    Core again(sim_->port("vxi11"));
    // The link went with the connection it was made on; its number means nothing to a new one.
    EXPECT_EQ(again.write(lid, "*IDN?\n"), VXI11_ERR_INVALID_LINK);
}

// Looks at the GPIB gateway from both sides: device links, for which it addresses the bus itself,
// and the interface link, over which the client sends the command bytes.
TEST_F(QelsimVxi11, GatewayAddressesBusInstruments) {
    const long dvm = core_->link("gpib0,5");
    ASSERT_GT(dvm, 0);
    EXPECT_EQ(core_->write(dvm, "*IDN?\n"), 0);
    EXPECT_EQ(core_->read(dvm).data, dvmIdn);
    std::string text = transcript();
    // For a write the gateway at address 0 talks and the instrument at 5 listens; for the read
    // below the roles are exchanged.
    EXPECT_NE(text.find(" gpib - cmd ATN,UNL,TAD0,LAD5 "), std::string::npos) << text;
    EXPECT_NE(text.find(" gpib dvm in END \"*IDN?\\n\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" gpib - cmd ATN,UNL,LAD0,TAD5 "), std::string::npos) << text;
    Device_GenericParms clear{dvm, 0, 0, 1000};
    Device_Error cleared{};
    ASSERT_EQ(device_clear_1(&clear, &cleared, core_->client()), RPC_SUCCESS);
    EXPECT_EQ(cleared.error, 0);
    // A clear on a device link reaches that one instrument, as a selected device clear.
    EXPECT_NE(transcript().find(" gpib - cmd ATN,SDC "), std::string::npos);

    // The interface link carries the bus calls one for one.
    const long bus = core_->link("gpib0");
    ASSERT_GT(bus, 0);
    // 0x3F is unlisten, 0x40 the talk address 0 (0x40 + 0) and 0x27 the listen address 7 (0x20 +
    // 7). The reply repeats the bytes sent. The write that follows goes to whoever listens now.
    EXPECT_EQ(core_->docmd(bus, VXI11_CMD_SEND_COMMAND, "\x3F\x40\x27", 1), "\x3F\x40\x27");
    EXPECT_EQ(core_->write(bus, "*IDN?\n"), 0);
    // The other way round: the gateway listens with 0x20 and instrument 7 talks with 0x47.
    EXPECT_EQ(core_->docmd(bus, VXI11_CMD_SEND_COMMAND, "\x3F\x20\x47", 1), "\x3F\x20\x47");
    EXPECT_EQ(core_->read(bus).data, "Simulated,Scope-2,0002,2.1\n");
    // The remote line is off at first; the next two calls switch it on and read it back.
    EXPECT_EQ(core_->docmd(bus, VXI11_CMD_BUS_STATUS, shortValue(VXI11_BUS_REMOTE), 2), shortValue(0));
    EXPECT_EQ(core_->docmd(bus, VXI11_CMD_REN_CONTROL, shortValue(1), 2), shortValue(1));
    EXPECT_EQ(core_->docmd(bus, VXI11_CMD_BUS_STATUS, shortValue(VXI11_BUS_REMOTE), 2), shortValue(1));
    EXPECT_EQ(core_->docmd(bus, VXI11_CMD_BUS_STATUS, shortValue(VXI11_BUS_CONTROLLER_IN_CHARGE), 2), shortValue(1));
    // The address 7 is sent as a four-byte number. The length is given because the text starts
    // with zero bytes.
    EXPECT_EQ(core_->docmd(bus, VXI11_CMD_PASS_CONTROL, std::string("\0\0\0\x07", 4), 4), std::string("\0\0\0\x07", 4));
    EXPECT_EQ(core_->docmd(bus, VXI11_CMD_BUS_STATUS, shortValue(VXI11_BUS_CONTROLLER_IN_CHARGE), 2), shortValue(0));
    // Clearing the interface takes control back after it was passed away, as the next status
    // shows.
    EXPECT_EQ(core_->docmd(bus, VXI11_CMD_IFC_CONTROL, "", 0), "");
    EXPECT_EQ(core_->docmd(bus, VXI11_CMD_BUS_STATUS, shortValue(VXI11_BUS_CONTROLLER_IN_CHARGE), 2), shortValue(1));
    EXPECT_EQ(core_->docmd(bus, VXI11_CMD_ATN_CONTROL, shortValue(1), 2), shortValue(1));
    EXPECT_EQ(core_->docmd(bus, 0x2FFFF, "", 0), "error 8");
    // Bus commands belong to the interface link, so a device link gets the same error as an
    // unknown command.
    EXPECT_EQ(core_->docmd(dvm, VXI11_CMD_SEND_COMMAND, "\x3F", 1), "error 8");
    text = transcript();
    EXPECT_NE(text.find(" gpib - cmd ATN,UNL,TAD0,LAD7 "), std::string::npos) << text;
    EXPECT_NE(text.find(" gpib - cmd ATN,TCT "), std::string::npos) << text;
    EXPECT_NE(text.find(" gpib - cmd IFC "), std::string::npos) << text;

    // A serial poll through the gateway answers the bus instrument's status byte.
    const long psu = core_->link("gpib0,9");
    // The mask 16 enables the message bit. The identity is left unread, so the status is 16 + 64
    // once the service request is latched.
    EXPECT_EQ(core_->write(psu, "*SRE 16;*IDN?\n"), 0);
    EXPECT_EQ(core_->readStatus(psu), Status::messageBit | Status::serviceBit);
    EXPECT_NE(transcript().find(" gpib - cmd ATN,SPE "), std::string::npos);
    // The interface link stands for the bus, which has no status byte of its own.
    EXPECT_EQ(core_->readStatus(bus), -VXI11_ERR_NOT_SUPPORTED);
    // The same poll made of bus commands on the interface link.
    EXPECT_EQ(core_->read(psu).data, "Simulated,PSU-3,0003,0.9\n");
    EXPECT_EQ(core_->write(psu, "*IDN?\n"), 0);
    // 0x20 makes the gateway listen, 0x49 makes address 9 talk (0x40 + 9), and 0x18 enables the
    // serial poll. The talker then sends its status byte in place of its answer.
    EXPECT_EQ(core_->docmd(bus, VXI11_CMD_SEND_COMMAND, "\x3F\x20\x49\x18", 1), "\x3F\x20\x49\x18");
    const ReadResult poll = core_->read(bus);
    EXPECT_EQ(poll.reason, VXI11_REASON_END);
    EXPECT_EQ(poll.data, std::string(1, static_cast<char>(Status::messageBit | Status::serviceBit)));
    // Leaves the poll mode with 0x19 and unaddresses the talker with 0x5F, so the bus is back to
    // normal.
    EXPECT_EQ(core_->docmd(bus, VXI11_CMD_SEND_COMMAND, "\x19\x5F", 1), "\x19\x5F");
}

// An instrument with a secondary address listens and talks only when its secondary follows
// its primary; one without ignores a secondary after its primary.
TEST(QelsimGateway, AddressesInstrumentsBySecondaryAddress) {
    TempFolder folder;
    // Two instruments tell the cases apart: one with primary address 4 alone, and one with 9 and
    // secondary 2.
    const std::string script = folder.write("bus.qelsim", "(instrument \"plain\" (idn \"Sim,P,1,1\") (gpib 4))\n"
                                                          "(instrument \"extended\" (idn \"Sim,E,2,1\") (gpib 9 2))\n");
    SimProcess sim(qelsimPath(), {script});
    ASSERT_TRUE(sim.ready()) << sim.readyLine();
    Core core(sim.port("vxi11"));
    const long bus = core.link("gpib0");
    ASSERT_GT(bus, 0);
    // 0x29 is the listen address 9, 0x24 is 4 and 0x25 is 5; a secondary n is sent as 0x60 + n, so
    // 0x62 is 2. The last row sends primary 5, which nobody has, then secondary 4, which must not
    // wake the instrument with primary address 4.
    const struct {
        const char* commands;  // UNL, the gateway's talk address, then the listener's
        int listening;
    } cases[] = {{"\x3F\x40\x29", 0}, {"\x3F\x40\x29\x62", 1}, {"\x3F\x40\x29\x63", 0}, {"\x3F\x40\x24", 1},
                 {"\x3F\x40\x24\x65", 1}, {"\x3F\x40\x25\x64", 0}};
    for (const auto& c : cases) {
        core.docmd(bus, VXI11_CMD_SEND_COMMAND, c.commands, 1);
        // A listener holds NDAC, so the line reads 1 exactly when someone has been addressed to
        // listen.
        EXPECT_EQ(core.docmd(bus, VXI11_CMD_BUS_STATUS, shortValue(VXI11_BUS_NDAC), 2), shortValue(c.listening))
            << sim.control("transcript");
    }
    // The last case left no listener, so the instrument is addressed anew before the write.
    core.docmd(bus, VXI11_CMD_SEND_COMMAND, "\x3F\x40\x29\x62", 1);
    EXPECT_EQ(core.write(bus, "*IDN?\n"), 0);
    core.docmd(bus, VXI11_CMD_SEND_COMMAND, "\x3F\x20\x49\x62", 1);
    EXPECT_EQ(core.read(bus).data, "Sim,E,2,1\n");

    // Device links: "gpib0,primary,secondary" addresses the secondary after the primary.
    const struct {
        const char* device;
        const char* idn;  // null: refused
        const char* addressed;
    } links[] = {{"gpib0,9,2", "Sim,E,2,1\n", "ATN,UNL,LAD0,TAD9,SAD2 "},
                 {"gpib0,4,5", "Sim,P,1,1\n", "ATN,UNL,TAD0,LAD4,SAD5 "},
                 {"gpib0,9", nullptr, nullptr},
                 {"gpib0,9,3", nullptr, nullptr},
                 {"gpib0,9,2,1", nullptr, nullptr},
                 {"gpib0,9,", nullptr, nullptr},
                 {"gpib0,9,31", nullptr, nullptr},
                 {"gpib0,-9,2", nullptr, nullptr}};
    // "gpib0,9" is refused although 9 is in use, because that instrument answers to its secondary
    // only, while the plain one takes any valid secondary. An empty part, a third number, 31 and a
    // negative primary are refused as well.
    for (const auto& l : links) {
        const long lid = core.link(l.device);
        if (!l.idn) {
            EXPECT_EQ(lid, -VXI11_ERR_NOT_ACCESSIBLE) << l.device;
            continue;
        }
        ASSERT_GT(lid, 0) << l.device;
        EXPECT_EQ(core.write(lid, "*IDN?\n"), 0);
        EXPECT_EQ(core.read(lid).data, l.idn) << l.device;
        // Taken after both calls, so the transcript holds the addressing of the write and of the
        // read; the table names one of them.
        EXPECT_NE(sim.control("transcript").find(l.addressed), std::string::npos) << l.device;
    }
    const long extended = core.link("gpib0,9,2");
    EXPECT_EQ(core.write(extended, "*SRE 16;*IDN?\n"), 0);
    EXPECT_EQ(core.readStatus(extended), Status::messageBit | Status::serviceBit) << "polled at its secondary address";
}

// The test is the server here: it listens, tells the simulator where, and waits for the call that
// a service request sends.
TEST_F(QelsimVxi11, ServiceRequestGoesOutOnTheInterruptChannel) {
    int port = 0;
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port in the cleared structure is 0, so the system picks a free one, which getsockname()
    // then reports.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    port = ntohs(address.sin_port);

    // The address goes as a plain number in host order, without htonl(), because the RPC encoding
    // does the conversion.
    Device_RemoteFunc channel{INADDR_LOOPBACK, static_cast<u_short>(port), DEVICE_INTR, DEVICE_INTR_VERSION, DEVICE_TCP};
    Device_Error resp{};
    ASSERT_EQ(create_intr_chan_1(&channel, &resp, core_->client()), RPC_SUCCESS);
    EXPECT_EQ(resp.error, 0);
    // The simulator's connection may already be waiting in the listen queue, so accepting after
    // the call has returned is early enough.
    const int interrupts = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(interrupts, 0);
    const long lid = core_->link("inst0");
    char handle[] = "h42";
    // The handle is the client's own mark, which comes back with each request; its length of 3
    // leaves out the final zero.
    Device_EnableSrqParms enable{lid, true, {3, handle}};
    ASSERT_EQ(device_enable_srq_1(&enable, &resp, core_->client()), RPC_SUCCESS);
    EXPECT_EQ(sim_->control("srq dvm"), "OK\n");

    // One RPC call record: program 0x0607B1, procedure 30, the handle.
    std::string call;
    // TCP may deliver the record in pieces. The handle is the argument of the call and follows the
    // header, so once it has come the header is complete too.
    while (call.find("h42") == std::string::npos) {
        char bytes[512];
        const ssize_t n = ::read(interrupts, bytes, sizeof bytes);
        ASSERT_GT(n, 0);
        call.append(bytes, static_cast<std::size_t>(n));
    }
    // Three big-endian words of 4 bytes: the program, version 1 and procedure 0x1E, which is 30.
    // The length of 12 keeps the zero bytes in the search.
    EXPECT_NE(call.find(std::string("\x00\x06\x07\xB1\x00\x00\x00\x01\x00\x00\x00\x1E", 12)), std::string::npos);
    ::close(interrupts);
    ::close(listener);
}

}  // namespace
}  // namespace qel::qelsim
