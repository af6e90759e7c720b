/*
 * Runs a socket object against real loopback connections: an echoing peer on its own thread for
 * the successful exchange, and ports without a listener or without a client for the failures. The
 * peer picks its port first, the test hands that number to the loaded program, and postRun ends
 * the connection so that the peer can accept the next one. The last test checks the settings on a
 * bare object without running a program.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "kinds/tfsock.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "textio/sockstrm.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

// A loopback listener on a port the system chose.
int listenOnLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero initialisation leaves the port at 0, which asks bind for any free port; getsockname
    // below reads back the number it chose.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, 4) != 0) return -1;
    socklen_t len = sizeof at;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &len);
    port = ntohs(at.sin_port);
    return fd;
}

// A port nobody listens on (as far as anything can tell).
int closedPort() {
    // The listener is bound only to learn a free port number and is closed at once, so a
    // connection to that port is refused.
    int port = 0;
    ::close(listenOnLoopback(port));
    return port;
}

// A peer that accepts `connections` connections one after the other and sends back
// whatever each brings until its peer closes it.
class EchoPeer {
public:
    // port_ is declared before fd_ and so is initialised first; in the other order its initialiser
    // would overwrite the port that listenOnLoopback stores. The thread starts in the body, when
    // the members it uses are ready.
    explicit EchoPeer(int connections) : fd_(listenOnLoopback(port_)) {
        thread_ = std::thread([this, connections] {
            for (int i = 0; i < connections; ++i) {
                const int peer = ::accept(fd_, nullptr, nullptr);
                if (peer < 0) return;
                char bytes[4096];
                // read gives 0 once the program closes its end, which leaves the loop and lets the
                // connection be counted.
                ssize_t n;
                while ((n = ::read(peer, bytes, sizeof bytes)) > 0) (void)!::write(peer, bytes, static_cast<size_t>(n));
                ::close(peer);
                ++closedByProgram_;
            }
        });
    }
    // Shutting the listener down wakes a thread still blocked in accept, so the join can return
    // even when fewer connections came than were expected.
    ~EchoPeer() {
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }
    // Waits until the peer has seen every connection end.
    int finish() {
        thread_.join();
        // The destructor joins again, and joining a thread that is not joinable throws, so an
        // empty thread takes the finished one's place.
        thread_ = std::thread([] {});
        return closedByProgram_;
    }

private:
    int port_ = 0;
    int fd_;
    // A plain int is enough: the thread writes it and finish reads it only after the join.
    int closedByProgram_ = 0;
    std::thread thread_;
};

class Sockets : public KindRunTest {
protected:
    TFSock* socketOf(RootContext* program) { return static_cast<TFSock*>(program->deviceAt(0)); }
    void TearDown() override {
        SockStrm::closeAndRemovePaths();
        KindRunTest::TearDown();
    }
};

// Reals and a text go out and come back; the run's end closes the connection, which
// the peer sees, and the next run connects again.
TEST_P(Sockets, ExchangeWithAPeerAndConnectAgainNextRun) {
    EchoPeer peer(2);
    RootContext* program = load("socketpeer.qel");
    ASSERT_NE(program, nullptr);
    socketOf(program)->portNumber(peer.port());
    const Log once = {"Got [1.5, 2.25, 1000] \"two words\"", "-> stop"};
    EXPECT_EQ(run(program), once);
    // Without this the peer would stay in its read loop on the first connection and never accept
    // the second.
    program->postRun(false);
    EXPECT_EQ(run(program), once);
    program->postRun(false);
    EXPECT_EQ(peer.finish(), 2);
}

TEST_P(Sockets, FailuresToConnectNameTheirCause) {
    struct Case {
        const char* what;
        std::int32_t mode;
        const char* host;
        int port;
        double timeout;
        int error;
    };
    // The name under .invalid is reserved never to resolve. Port 1022 passes the setter and is
    // refused only when the run binds it, unlike 65536 in the settings test below. The last row
    // waits its time-out out in full, hence the short 0.2 s.
    const Case cases[] = {
        {"refused", TFSock::ConnectPort, "127.0.0.1", closedPort(), 5, 866},
        {"unknown host", TFSock::ConnectPort, "no-such-host.invalid", 5001, 5, 850},
        {"port below the servers' range", TFSock::BindPort, "", 1022, 5, 401},
        {"no client within the time-out", TFSock::BindPort, "", closedPort(), 0.2, 853},
    };
    for (const Case& c : cases) {
        RootContext* program = load("socketpeer.qel");
        ASSERT_NE(program, nullptr);
        TFSock* sock = socketOf(program);
        sock->connectMode(c.mode);
        // The bind rows carry an empty host, which is not passed on.
        if (c.mode == TFSock::ConnectPort) sock->hostName(c.host);
        sock->portNumber(c.port);
        sock->timeout(c.timeout);
        EXPECT_EQ(run(program), (Log{"-> error " + std::to_string(c.error)})) << c.what;
        errClear();
        program->postRun(true);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, Sockets, ::testing::Values(COMPAT_4X, COMPAT_50), modeName);

TEST(SocketSettings, OutOfRangePortsAndBindModeHostName) {
    TFSock* sock = TFSock::new_();
    EXPECT_EQ(sock->portNumber(), 5001);
    // 65536 is one more than a 16-bit port can hold; the refusal leaves the earlier 5001 in place.
    EXPECT_EQ(raisedCode([&] { sock->portNumber(65536); }), 401);
    errClear();
    EXPECT_EQ(sock->portNumber(), 5001);
    sock->connectMode(TFSock::BindPort);
    EXPECT_EQ(std::string(sock->hostName()), TFSock::thisHostName());
    EXPECT_EQ(TFSock::thisHostName().find('.'), std::string::npos);
    sock->free();
    SockStrm::closeAndRemovePaths();
}

}  // namespace
}  // namespace qel
