// A descriptor channel over a TCP socket: how its waits pass the time and how it grows
// the socket's buffers.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/testsupport/cputime.h"
#include "runtime/testsupport/loopback.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/withoutdescriptors.h"
#include "textio/comlink.h"
#include "textio/fdchannel.h"
#include "values/netmsg.h"

namespace qel {
namespace {

// Both ends of a loopback connection, closed at the end.
struct TcpPair {
    // One thread can connect before it accepts, because the kernel completes the connection in the
    // listener's queue. The listener is needed only until the accept.
    TcpPair() {
        int port = 0;
        const int listener = listenOnLoopback(port);
        EXPECT_GE(listener, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = htons(static_cast<std::uint16_t>(port));
        near = ::socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_EQ(::connect(near, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
        far = ::accept(listener, nullptr, nullptr);
        ::close(listener);
    }
    ~TcpPair() {
        ::close(near);
        ::close(far);
    }
    int near = -1;
    int far = -1;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A channel over the near end that does not close it (the pair does).
Owned<FdChannel> channelOn(int fd) {
    Owned<FdChannel> channel(FdChannel::new_()->descriptors(fd, -1));
    // Whoever opened the descriptor closes it. A second close from the channel could hit a number
    // that has been given out again.
    channel->closeAllowed(false);
    return channel;
}

TEST(SocketChannel, AWaitWithNothingToReadAnswersFalseAtItsTimeOut) {
    // The spinning wait holds the processor all along; the sleeping one leaves it.
    const struct {
        bool spinning;
        bool busy;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spinning ? "spinning" : "sleeping");
        TcpPair pair;
        Owned<FdChannel> channel = channelOn(pair.near);
        channel->spinningWait(c.spinning);
        const auto start = std::chrono::steady_clock::now();
        // Processor time is taken for this thread alone, so that work elsewhere in the process
        // does not make a sleeping wait look busy.
        const double cpuBefore = threadCpuSeconds();
        EXPECT_FALSE(channel->readableWithin(0.3));
        const double cpu = threadCpuSeconds() - cpuBefore;
        const double elapsed = secondsSince(start);
        // The lower bound leaves 10 ms for clock rounding; the upper one is wide so that a loaded
        // machine still passes.
        EXPECT_GE(elapsed, 0.29);
        EXPECT_LT(elapsed, 5.0);
        // A spin of 0.3 s uses far more than 0.05 s of processor time even when it shares the
        // processor, while a sleeping wait uses almost none.
        EXPECT_EQ(cpu > 0.05, c.busy) << cpu << " s of processor time";

        // With one byte waiting the same call must answer true, which shows that the false above
        // came from the time-out and not from a dead channel.
        ASSERT_EQ(::write(pair.far, "x", 1), 1);
        EXPECT_TRUE(channel->readableWithin(0.3));
    }
}

TEST(SocketChannel, ASpinningWaitWithoutTimeOutLastsUntilDataComes) {
    TcpPair pair;
    Owned<FdChannel> channel = channelOn(pair.near);
    channel->spinningWait(true);
    // The byte has to come from another thread, since this one is held in the wait.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        (void)::write(pair.far, "x", 1);
    });
    const auto start = std::chrono::steady_clock::now();
    // A time-out of 0 means no limit here, not an immediate answer. The byte comes after about 0.3
    // s, so a return before 0.2 s would mean that the wait gave up early.
    EXPECT_TRUE(channel->readableWithin(0));
    EXPECT_GE(secondsSince(start), 0.2);
    writer.join();
}

// A wait the system refuses is an error, never a time-out: the link raises it instead of
// answering that nothing came.
TEST(SocketChannel, AFailedWaitRaisesSelectFailed) {
    const struct {
        bool spinning;
        WaitFailure failure;
        const char* expected;
    } cases[] = {
        {false, WaitFailure::configurationError, "801 Configuration error:  Select failed"},
        {true, WaitFailure::configurationError, "801 Configuration error:  Select failed"},
        {false, WaitFailure::internalError, "999 Internal Error:  Select failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        TcpPair pair;
        // The link takes over the channel, hence the release; the descriptor itself stays with the
        // pair.
        Owned<ComLink> link(ComLink::new_()->peer(channelOn(pair.near).release()));
        link->peer()->spinningWait(c.spinning);
        link->peer()->waitFailure(c.failure);
        link->setTimeOut(1);
        // The lowered descriptor limit would upset the tests that follow, so the wait runs in a
        // child process. Its result comes back as one text, the code followed by the message.
        const std::string got = inChild([&] {
            raised([] { errNumber(853); });
            errClear();
            allowOneDescriptor();
            const Raised r = raised([&] { link->receive(); });
            return std::to_string(r.code) + " " + r.message;
        });
        EXPECT_EQ(got, c.expected);
    }
}

int reportedOf(int fd, int option) {
    int reported = 0;
    socklen_t len = sizeof reported;
    ::getsockopt(fd, SOL_SOCKET, option, &reported, &len);
    return reported;
}

// The size the kernel reports for a socket whose buffer was set to `bytes` directly.
int reportedFor(int option, int bytes) {
    // The kernel may report another size than the one set: Linux doubles it, so 18192 reads back
    // as 36384. Setting a fresh socket to the expected size and comparing the two reports keeps
    // that rule out of the tests.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ::setsockopt(fd, SOL_SOCKET, option, &bytes, sizeof bytes);
    const int reported = reportedOf(fd, option);
    ::close(fd);
    return reported;
}

TEST(SocketChannel, BuffersGrowByTheTransferUpTo65535AndNeverShrink) {
    // A buffer smaller than the transfer grows by the transfer's size, up to the cap: 8192 + 10000
    // gives 18192, while 60000 + 70000 stops at 65535. One that already holds the transfer stays
    // at 60000, and one above the cap stays at 100000 even for a larger transfer.
    const struct {
        const char* what;
        bool receiving;
        int start;
        int transfer;
        int expected;
    } cases[] = {
        {"room enough", true, 60000, 10000, 60000},
        {"capped", true, 60000, 70000, 65535},
        {"grown by the transfer", true, 8192, 10000, 18192},
        {"send side capped", false, 60000, 70000, 65535},
        {"send side grown", false, 8192, 10000, 18192},
        {"already above the cap", true, 100000, 200000, 100000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int option = c.receiving ? SO_RCVBUF : SO_SNDBUF;
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_EQ(::setsockopt(fd, SOL_SOCKET, option, &c.start, sizeof c.start), 0);
        Owned<FdChannel> channel = channelOn(fd);
        // A code of 0 means that no error was raised.
        EXPECT_EQ(raisedCode([&] {
                      if (c.receiving) channel->growReceiveBuffer(c.transfer);
                      else channel->growSendBuffer(c.transfer);
                  }),
                  0);
        EXPECT_EQ(reportedOf(fd, option), reportedFor(option, c.expected));
        ::close(fd);
    }
}

// A link whose channel grows its buffers does so for each message it receives and sends.
TEST(SocketChannel, ALinkGrowsItsBuffersForTheMessage) {
    TcpPair pair;
    const int small = 4096;
    // Both buffers start smaller than the message, so that each direction has to grow.
    for (int option : {SO_RCVBUF, SO_SNDBUF}) ASSERT_EQ(::setsockopt(pair.near, SOL_SOCKET, option, &small, sizeof small), 0);
    Owned<ComLink> link(ComLink::new_()->peer(channelOn(pair.near).release()));
    link->peer()->growingBuffers(true);
    link->setTimeOut(5);

    const int payload = 6000;
    std::vector<unsigned char> bytes(NetMsg::headerSize + payload, 0);
    // The payload length follows the first four bytes, low byte first: 6000 is 112 + 23 * 256.
    const unsigned char head[] = {1, 0, 0, 0, payload & 255, payload >> 8, 0, 0};
    std::copy(std::begin(head), std::end(head), bytes.begin());
    bytes[20] = NetMsg::currentVersion & 255;
    bytes[21] = NetMsg::currentVersion >> 8;
    ASSERT_EQ(::write(pair.far, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    Owned<NetMsg> got(link->receive());
    ASSERT_TRUE(got);
    // On receipt the buffer grows by the payload alone, 4096 + 6000 = 10096.
    EXPECT_EQ(reportedOf(pair.near, SO_RCVBUF), reportedFor(SO_RCVBUF, small + payload));

    Owned<NetMsg> sent(NetMsg::new_());
    // 1500 integers of 4 bytes make the same 6000-byte payload; on sending, the header counts
    // towards the growth too.
    for (int i = 0; i < payload / 4; ++i) sent->appendInt32(i);
    link->sendAMessage(sent.get());
    EXPECT_EQ(reportedOf(pair.near, SO_SNDBUF), reportedFor(SO_SNDBUF, small + NetMsg::headerSize + payload));
}

// A pipe has no socket options, so the size query fails, and the channel must raise that instead
// of passing over it.
TEST(SocketChannel, GrowingTheBufferOfAPipeIsRefused) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    Owned<FdChannel> channel(FdChannel::new_()->descriptors(ends[0], ends[1]));
    const Raised r = raised([&] { channel->growReceiveBuffer(100000); });
    errClear();
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("Cannot get socket option"), std::string::npos) << r.message;
}

}  // namespace
}  // namespace qel
