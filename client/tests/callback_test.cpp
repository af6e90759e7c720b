// Who may answer a service start: the client's call-back port listens on the address of
// its link to the manager only and takes only a connection from the manager's host. A
// manager played by the test over raw sockets decides who connects, and in which order.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "client/qapi.h"

namespace qel {
namespace {

constexpr int headerSize = 32;
constexpr std::int32_t success = 257;

std::int32_t wordAt(const std::vector<unsigned char>& bytes, int at) {
    std::int32_t v = 0;
    std::memcpy(&v, bytes.data() + at, sizeof v);  // the client writes little-endian, as this host
    return v;
}

bool readAll(int fd, unsigned char* into, std::size_t n) {
    while (n > 0) {
        const ssize_t got = ::read(fd, into, n);
        if (got <= 0) return false;
        into += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

// One whole message, header first; empty when the connection ended.
std::vector<unsigned char> readMessage(int fd) {
    std::vector<unsigned char> message(headerSize);
    if (!readAll(fd, message.data(), headerSize)) return {};
    const std::int32_t length = wordAt(message, 4);
    message.resize(headerSize + static_cast<std::size_t>(length));
    if (length > 0 && !readAll(fd, message.data() + headerSize, static_cast<std::size_t>(length))) return {};
    return message;
}

// A reply of success to a request: its header with the code given and no payload.
void answer(int fd, std::vector<unsigned char> header, std::int32_t code) {
    header.resize(headerSize);
    const std::int32_t zero = 0;
    std::memcpy(header.data() + 4, &zero, 4);
    std::memcpy(header.data() + 8, &code, 4);
    std::memcpy(header.data() + 12, &success, 4);
    ASSERT_EQ(::write(fd, header.data(), header.size()), headerSize);
}

sockaddr_in loopback(const char* address, int port) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, address, &at.sin_addr);
    return at;
}

// A connection from the given local address to 127.0.0.1:port, or -1 with errno set.
int connectFrom(const char* from, const char* to, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in self = loopback(from, 0), far = loopback(to, port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&self), sizeof self) == 0 &&
        ::connect(fd, reinterpret_cast<const sockaddr*>(&far), sizeof far) == 0)
        return fd;
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
}

TEST(QapiCallBack, OnlyTheManagersHostGetsThroughTheCallBackPort) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at = loopback("127.0.0.1", 0);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t len = sizeof at;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &len);
    const std::string host = "127.0.0.1:" + std::to_string(ntohs(at.sin_port));

    int otherAddressError = 0, stranger = -1, service = -1;
    std::vector<unsigned char> stop;
    std::thread manager([&] {
        const int link = ::accept(listener, nullptr, nullptr);
        std::vector<unsigned char> hello = readMessage(link);
        answer(link, hello, wordAt(hello, 8));
        const std::vector<unsigned char> start = readMessage(link);
        if (start.size() < headerSize + 2) {
            ::close(link);
            return;
        }
        std::uint16_t port = 0;
        std::memcpy(&port, start.data() + headerSize, sizeof port);
        // Another address of this computer does not reach the port at all; a stranger
        // on one does connect, first, and must not be taken for the service.
        if (connectFrom("127.0.0.2", "127.0.0.2", port) < 0) otherAddressError = errno;
        stranger = connectFrom("127.0.0.2", "127.0.0.1", port);
        answer(link, start, wordAt(start, 8));
        service = connectFrom("127.0.0.1", "127.0.0.1", port);
        answer(service, start, 0);  // an older service: no display exchange follows
        stop = readMessage(link);
        ::close(link);
    });
    QrpcService* started = qrpcCreateService(host.c_str(), nullptr, nullptr, 10, 0);
    manager.join();
    ::close(listener);

    EXPECT_EQ(otherAddressError, ECONNREFUSED);
    ASSERT_GE(stranger, 0);
    ASSERT_NE(started, nullptr) << qelGetErrorString();
    EXPECT_EQ(qrpcGetServerVersion(started), 31);
    ASSERT_FALSE(stop.empty());
    EXPECT_EQ(wordAt(stop, 8), -22);  // the manager is told the start is over
    char byte = 0;
    EXPECT_EQ(::read(stranger, &byte, 1), 0);  // dropped unread
    EXPECT_EQ(qrpcDeleteService(started), nullptr);
    ::close(stranger);
    ::close(service);
}

}  // namespace
}  // namespace qel
