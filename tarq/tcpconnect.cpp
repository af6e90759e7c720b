/*
 * Turns a host and port text into a connected, non-blocking socket. splitHostPort takes the text
 * apart; connectTcp resolves the host and tries its addresses in turn, all against one deadline,
 * until one connects.
 */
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

namespace {
// Nobody listening is no device at that address; a connection made and lost is another thing.
int refusal(int error) { return error == ECONNREFUSED || error == EHOSTUNREACH || error == ENETUNREACH ? TQ_ENOTFOUND : TQ_ECONNLOST; }
}  // namespace

// Without a colon, substr gets npos and takes the whole text as host. After a colon the digits
// must fill the rest: "h:", "h:80x", "h:0" and "h:70000" all fail.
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
    int result = TQ_ENOTFOUND;
    for (addrinfo* a = found; a; a = a->ai_next) {
        const int s = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0) continue;
        const int on = 1;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        int e = 0;
        if (::connect(s, a->ai_addr, a->ai_addrlen) < 0) {
            int error = errno;
            // Non-blocking, so EINPROGRESS is the usual answer and the outcome shows once the
            // socket is writable.
            e = error == EINPROGRESS ? waitReady(s, POLLOUT, deadline) : refusal(error);
            socklen_t size = sizeof error;
            // A refusal shows as a hang-up while waiting: the socket's error tells it.
            if ((e == 0 || e == TQ_ECONNLOST) && error == EINPROGRESS) {
                error = 0;
                // A pending error replaces what the wait said: ECONNREFUSED turns TQ_ECONNLOST
                // into TQ_ENOTFOUND. With none, e stands.
                e = ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) < 0 ? TQ_EIO : error ? refusal(error) : e;
            }
        }
        if (e == 0) {
            fd = s;
            result = 0;
            break;
        }
        ::close(s);
        result = e;
        // A spent deadline or a wake-up would end the next attempt too. Other failures go on, and
        // the last one is answered.
        if (e == TQ_ETIMEOUT || e == TQ_EABORTED) break;
    }
    ::freeaddrinfo(found);
    return result;
}

}  // namespace qel::tq
