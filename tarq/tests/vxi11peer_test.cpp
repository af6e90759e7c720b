// The VXI-11 back end against a peer the test plays, which answers what no sound device
// would: lengths beyond what was asked for. The library must refuse them, write nothing
// past its buffers, and give the link up.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "runtime/testsupport/tempfolder.h"
#include "tarq/tarq.h"

namespace qel {
namespace {

void putWord(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift);
}

std::uint32_t word(const std::string& in, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(in[at + k]);
    return v;
}

// A one-connection peer: answers each call with the words the test gives for it, in
// turn, as an accepted RPC reply to that call.
class RpcPeer {
public:
    explicit RpcPeer(std::vector<std::vector<std::uint32_t>> replies) : replies_(std::move(replies)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 1);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~RpcPeer() {
        thread_.join();
        ::close(listener_);
    }
    RpcPeer(const RpcPeer&) = delete;
    RpcPeer& operator=(const RpcPeer&) = delete;
    int port() const { return port_; }

private:
    void serve() {
        const int s = ::accept(listener_, nullptr, nullptr);
        for (const auto& words : replies_) {
            std::string call(4, '\0');
            if (::recv(s, call.data(), 4, MSG_WAITALL) != 4) break;
            call.resize(4 + (word(call, 0) & 0x7fffffffu));
            if (::recv(s, call.data() + 4, call.size() - 4, MSG_WAITALL) != static_cast<ssize_t>(call.size() - 4)) break;
            std::string body;
            for (std::uint32_t w : {word(call, 4), 1u, 0u, 0u, 0u, 0u}) putWord(body, w);  // xid, reply, accepted, verifier, success
            for (std::uint32_t w : words) putWord(body, w);
            std::string record;
            putWord(record, 0x80000000u | static_cast<std::uint32_t>(body.size()));
            record += body;
            ::send(s, record.data(), record.size(), MSG_NOSIGNAL);
        }
        ::close(s);
    }

    std::vector<std::vector<std::uint32_t>> replies_;
    int listener_ = -1, port_ = 0;
    std::thread thread_;
};

const std::vector<std::uint32_t> linkCreated = {0, 1, 0, 4096};  // error, link id, abort port, largest write

TEST(Vxi11Peer, ReadDataLongerThanAskedForIsRefused) {
    // A read of 16 bytes answered with 4096 (and nothing behind the length).
    RpcPeer peer({linkCreated, {0, 4, 4096}});
    TempFolder folder;
    ScopedEnv units("QEL_TARQ_UNITS",
                    folder.write("tarq.units", "21 dev vxi11 127.0.0.1:" + std::to_string(peer.port()) + " inst0\n").c_str());
    const std::int32_t id = tq_open("dev");
    ASSERT_GT(id, 0) << tq_geterrstr(tq_geterrno());
    char buffer[16];
    std::int32_t reason = 0, actual = 0;
    EXPECT_EQ(tq_read(id, buffer, sizeof buffer, &reason, &actual), TQ_EIO);
    EXPECT_EQ(actual, 0);
    tq_close(id);
}

TEST(Vxi11Peer, ARecordLargerThanAnyReplyEndsTheLink) {
    RpcPeer peer({linkCreated, std::vector<std::uint32_t>(100000, 0)});
    TempFolder folder;
    ScopedEnv units("QEL_TARQ_UNITS",
                    folder.write("tarq.units", "21 dev vxi11 127.0.0.1:" + std::to_string(peer.port()) + " inst0\n").c_str());
    const std::int32_t id = tq_open("dev");
    ASSERT_GT(id, 0) << tq_geterrstr(tq_geterrno());
    std::uint8_t status = 0;
    EXPECT_EQ(tq_readstb(id, &status), TQ_EIO);
    EXPECT_EQ(tq_readstb(id, &status), TQ_ECONNLOST);
    tq_close(id);
}

// A device that answers every read at once with no byte, no reason and no error.
TEST(Vxi11Peer, ReadsThatBringNothingEndInTime) {
    for (const std::int32_t timeout : {0, 200}) {
        SCOPED_TRACE(timeout);
        std::vector<std::vector<std::uint32_t>> replies(200000, {0, 0, 0});
        replies.front() = linkCreated;
        RpcPeer peer(std::move(replies));
        TempFolder folder;
        ScopedEnv units("QEL_TARQ_UNITS",
                        folder.write("tarq.units", "21 dev vxi11 127.0.0.1:" + std::to_string(peer.port()) + " inst0\n").c_str());
        const std::int32_t id = tq_open("dev");
        ASSERT_GT(id, 0) << tq_geterrstr(tq_geterrno());
        tq_timeout(id, timeout);
        char buffer[16];
        std::int32_t reason = 0, actual = 0;
        EXPECT_EQ(tq_read(id, buffer, sizeof buffer, &reason, &actual), timeout ? TQ_ETIMEOUT : TQ_EIO);
        EXPECT_EQ(actual, 0);
        tq_close(id);
    }
}

}  // namespace
}  // namespace qel
