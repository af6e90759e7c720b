// The daemon's client side: the port test, the shutdown request and the peer lookup.

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "app/web/httpdaemon.h"
#include "app/web/httpstate.h"

namespace qel {
namespace {

// The listen address as one a client can reach: every interface is reached on loopback.
std::string reachableAddress() {
    const std::string address = httpState().copy().listenAddress;
    return address == "0.0.0.0" ? "127.0.0.1" : address;
}

// Resolves host to IPv4 and connects to the first address found; later ones are not tried. The
// caller owns the returned descriptor and must close it. On failure the result is -1 and the last
// message starts with function, the name of the calling routine.
int connectTo(const char* function, const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int e = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); e != 0) {
        httpSetLastMessage("%s: gethostbyname failed: %d", function, e);
        return -1;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        httpSetLastMessage("%s: Could not alocate socket: %d\n", function, errno);
    } else if (::connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
        httpSetLastMessage("%s: connect failed to %s: %d", function, host.c_str(), errno);
        ::close(fd);
        ::freeaddrinfo(found);
        return -1;
    }
    ::freeaddrinfo(found);
    return fd;
}

}  // namespace

// The flag is set before connecting, because the connection carries no request and just wakes the
// accept: a loop woken earlier would find the flag still clear. When the connection fails the
// result is 1, but the flag stays set.
int httpShutdownSocket() {
    HttpState& s = httpState();
    s.shutdownRequested = true;
    // A waiting accept returns for this connection; the loop then sees the flag.
    const int port = s.port;
    if (port <= 0) return 0;
    const int fd = connectTo("httpShutdownSocket", reachableAddress(), port);
    if (fd < 0) {
        httpLog(httpLogError, nullptr, "Unable to create shutdown socket:%s\n", std::strerror(errno));
        return 1;
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    return 0;
}

// Tries a port by binding a throwaway socket to the configured listen address: 0 when the bind
// works, 1 otherwise. The socket is closed at once and reserves nothing, so another process may
// still take the port afterwards.
int httpCheck(int port) {
    if (port <= 0) port = 80;
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<std::uint16_t>(port));
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        httpSetLastMessage("%s: Could not alocate socket: %d\n", "httpCheck", errno);
        return 1;
    }
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const std::string address = httpState().copy().listenAddress;
    // The range is tested before the bind because the cast above wraps: 70000 would become port
    // 4464 and the wrong port would be tried. inet_pton takes dotted addresses only, so a host
    // name as listen address gives 1.
    const bool bound = port <= 65535 && ::inet_pton(AF_INET, address.c_str(), &where.sin_addr) == 1 &&
                       ::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
    if (!bound) httpSetLastMessage("%s: bind failed on port %d: %d", "httpCheck", port, errno);
    ::close(fd);
    return bound ? 0 : 1;
}

// Returns 0 once the whole request has been sent; the reply is read but its status is not
// examined. A null host means the daemon's own listen address.
int httpSendShutdown(const char* host, int port, const char* path) {
    if (!path) {
        httpSetLastMessage("%s: Must specify url argument", "httpSendShutdown");
        return 1;
    }
    if (port <= 0) port = 80;
    const int fd = connectTo("httpSendShutdown", host ? host : reachableAddress(), port);
    if (fd < 0) return 1;
    const std::string request = std::string("GET ") + path + " HTTP/1.0\r\n\n";
    // The terminating NUL goes too, as the request was always sent.
    const ssize_t sent = ::send(fd, request.c_str(), request.size() + 1, MSG_NOSIGNAL);
    // For the path "/x" the request has 18 characters, so 19 bytes must go out; a short send
    // counts as failure.
    if (sent != static_cast<ssize_t>(request.size() + 1))
        httpSetLastMessage("%s: %s Request send failed: %d", "httpSendShutdown", "GET", errno);
    ::shutdown(fd, SHUT_WR);
    // The reply, read to its end, tells that the request was taken.
    char sink[512];
    while (::recv(fd, sink, sizeof sink, 0) > 0) {
    }
    ::close(fd);
    return sent == static_cast<ssize_t>(request.size() + 1) ? 0 : 1;
}

int httpGetClientInfo(int socket, const char** name, const char** address) {
    // The buffers belong to the thread, so the pointers handed out stay valid after the return,
    // but the next call on the same thread overwrites what they point to.
    thread_local char host[62];
    thread_local char dotted[26];
    host[0] = '\0';
    // Both results get their fallback before any lookup, so a caller that ignores the return value
    // still reads terminated strings.
    std::strcpy(dotted, "?");
    if (name) *name = host;
    if (address) *address = dotted;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
        httpSetLastMessage("%s: getpeername() failed: %d", "httpGetClientInfo", errno);
        return 1;
    }
    ::inet_ntop(AF_INET, &peer.sin_addr, dotted, sizeof dotted);
    // NI_NAMEREQD makes a peer without a name an error instead of giving its number as the name.
    // The result is then 1 with an empty name, yet the dotted address is already filled in.
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&peer), length, host, sizeof host, nullptr, 0, NI_NAMEREQD) != 0) {
        host[0] = '\0';
        httpSetLastMessage("%s: gethostbyaddr failed: %d", "httpGetClientInfo", errno);
        return 1;
    }
    return 0;
}

}  // namespace qel
