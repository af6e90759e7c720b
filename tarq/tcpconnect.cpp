#include "tarq/tcpconnect.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "tarq/tarq.h"
#include "tarq/waiting.h"

namespace qel::tq {

bool splitHostPort(const std::string& text, std::string& host, std::uint16_t& port, std::uint16_t defaultPort) {
    const std::size_t colon = text.rfind(':');
    host = text.substr(0, colon);
    port = defaultPort;
    if (colon == std::string::npos) return !host.empty();
    unsigned value = 0;
    const char* first = text.data() + colon + 1;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || first == last || value == 0 || value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
    return !host.empty();
}

int connectTcp(const std::string& host, std::uint16_t port, const Deadline& deadline, int& fd) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) return TQ_ENOTFOUND;
    int result = TQ_ECONNLOST;
    for (addrinfo* a = found; a; a = a->ai_next) {
        const int s = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0) continue;
        const int on = 1;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        int e = 0;
        if (::connect(s, a->ai_addr, a->ai_addrlen) < 0) {
            e = errno == EINPROGRESS ? waitReady(s, POLLOUT, deadline) : TQ_ECONNLOST;
            int error = 0;
            socklen_t size = sizeof error;
            if (e == 0 && (::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) < 0 || error != 0)) e = TQ_ECONNLOST;
        }
        if (e == 0) {
            fd = s;
            result = 0;
            break;
        }
        ::close(s);
        result = e;
        if (e == TQ_ETIMEOUT || e == TQ_EABORTED) break;
    }
    ::freeaddrinfo(found);
    return result;
}

}  // namespace qel::tq
