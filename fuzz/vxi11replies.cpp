// Fuzz target of the instrument library's VXI-11 client: the input is what a device
// answers. It is cut into replies (a length byte, then that many bytes, each the reply's
// body after its transaction id), which a server on the loopback sends, one per call, with
// the call's own transaction id, so the replies reach the decoding of every call: the link
// is made, written, read, polled, locked and cleared. A first byte with bit 0 set sends the
// rest as it is instead, record marks and all. Nothing may crash, hang or read beyond what
// arrived; every call answers 0 or an error number.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tarq/link.h"
#include "tarq/vxi11link.h"

namespace {

int listener(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        std::abort();
    port = ntohs(address.sin_port);
    return fd;
}

bool readAll(int fd, char* into, std::size_t size) {
    std::size_t got = 0;
    pollfd p{fd, POLLIN, 0};
    while (got < size) {
        if (::poll(&p, 1, 2000) <= 0) return false;
        const ssize_t n = ::read(fd, into + got, size - got);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

void sendAll(int fd, const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

std::string word(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8), static_cast<char>(value)};
}

// Takes one connection and answers its calls with the replies, then closes it.
void serve(int listening, const std::vector<std::string>& replies, const std::string* raw) {
    pollfd p{listening, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) return;
    const int fd = ::accept(listening, nullptr, nullptr);
    if (fd < 0) return;
    if (raw) {
        char mark[4];
        if (readAll(fd, mark, 4)) sendAll(fd, *raw);
    }
    for (std::size_t k = 0; !raw && k < replies.size(); ++k) {
        char mark[4];
        if (!readAll(fd, mark, 4)) break;
        const std::uint32_t length = (static_cast<std::uint32_t>(static_cast<unsigned char>(mark[0]) & 0x7f) << 24)
                                     | static_cast<std::uint32_t>(static_cast<unsigned char>(mark[1])) << 16
                                     | static_cast<std::uint32_t>(static_cast<unsigned char>(mark[2])) << 8
                                     | static_cast<unsigned char>(mark[3]);
        if (length < 4 || length > (1u << 20)) break;
        std::string call(length, '\0');
        if (!readAll(fd, call.data(), length)) break;
        const std::string body = call.substr(0, 4) + replies[k];
        sendAll(fd, word(0x80000000u | static_cast<std::uint32_t>(body.size())) + body);
    }
    ::close(fd);
}

void exercise(qel::tq::Link& link) {
    link.setTimeout(200);
    std::int32_t actual = 0, reason = 0, value = 0;
    link.write("*IDN?\n", 6, true, actual);
    char answer[64];
    link.read(answer, sizeof answer, reason, actual);
    if (actual < 0 || actual > static_cast<std::int32_t>(sizeof answer)) std::abort();
    std::uint8_t status = 0;
    link.readStb(status);
    link.lock();
    link.unlock();
    link.clear();
    link.busStatus(2, value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int port = 0;
    static const int listening = listener(port);
    if (size == 0) return 0;
    std::vector<std::string> replies;
    for (std::size_t at = 1; at < size;) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        replies.emplace_back(reinterpret_cast<const char*>(data + at + 1), length);
        at += 1 + length;
    }
    const std::string raw(reinterpret_cast<const char*>(data + 1), size - 1);
    std::thread server(serve, listening, std::cref(replies), data[0] & 1 ? &raw : nullptr);
    {
        std::unique_ptr<qel::tq::Link> link;
        if (qel::tq::Vxi11Link::open("127.0.0.1", static_cast<std::uint16_t>(port), data[0] & 2 ? "gpib0" : "inst0", link) == 0)
            exercise(*link);
    }
    server.join();
    return 0;
}
