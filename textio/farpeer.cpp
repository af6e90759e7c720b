#include "textio/farpeer.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "textio/pollwait.h"

namespace qel {

QEL_DEFINE_CLASS(FarPeer, nullptr);

namespace {

constexpr double forever = 1e300;

double deadlineAfter(double timeout) { return timeout > 0 ? clockUnixSeconds() + timeout : forever; }

[[noreturn]] void connectFailed(int error, const char* host) {
    switch (error) {
    case ECONNREFUSED: errNumberWithStr(866, host);
    case ETIMEDOUT: errNumberWithStr(860, host);
    case ENETUNREACH: case EHOSTUNREACH: case ENETDOWN: errNumber(857);
    case ENOBUFS: errNumber(856);
    case EINTR: errNumberWithStr(858, host);
    default: {
        const std::string text = "Connect() failed " + std::to_string(error);
        errNumberWithStr(999, text.c_str());
    }
    }
}

// A connected descriptor, or -1 with the reason in error.
int connectOne(const addrinfo* at, double deadline, int& error) {
    const int fd = ::socket(at->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = ENOBUFS;
        return -1;
    }
    error = ::connect(fd, at->ai_addr, at->ai_addrlen) == 0 ? 0 : errno;
    if (error == EINPROGRESS) {
        bool ready = false;
        try {
            ready = pollWait(fd, POLLOUT, deadline);
        } catch (...) {
            ::close(fd);
            throw;
        }
        error = ETIMEDOUT;
        if (ready) {
            socklen_t len = sizeof error;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
        }
    }
    if (error == 0) return fd;
    ::close(fd);
    return -1;
}

}  // namespace

void FarPeer::adopt(int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    descriptors(fd, ::dup(fd));
}

FarPeer* FarPeer::connectToFarAt(const char* host, int port, double timeout) {
    close();
    descriptors(-1, -1);  // no SIGPIPE from here on
    const char* name = host ? host : "";
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (!*name || ::getaddrinfo(name, service.c_str(), &hints, &found) != 0 || !found) errNumberWithStr(850, name);
    // Each address the name has, in turn, until one takes the connection.
    const double end = deadlineAfter(timeout);
    int fd = -1, error = EHOSTUNREACH;
    for (const addrinfo* at = found; at && fd < 0; at = at->ai_next) {
        try {
            fd = connectOne(at, end, error);
        } catch (...) {
            ::freeaddrinfo(found);
            throw;
        }
        if (error == ETIMEDOUT) break;
    }
    ::freeaddrinfo(found);
    if (fd < 0) connectFailed(error, name);
    adopt(fd);
    connected_ = true;
    return this;
}

FarPeer* FarPeer::listenOn(int port) {
    close();
    descriptors(-1, -1);
    const std::string text = std::to_string(port);
    listenFd_ = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const bool six = listenFd_ >= 0;
    if (!six) listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0) errNumber(856);
    const int one = 1, zero = 0;
    if (::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0)
        errNumberWithStr(801, "SO_REUSEADDR");
    int rc;
    if (six) {
        // One socket for both address families.
        ::setsockopt(listenFd_, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
        sockaddr_in6 at{};
        at.sin6_family = AF_INET6;
        at.sin6_addr = in6addr_any;
        at.sin6_port = htons(static_cast<std::uint16_t>(port));
        rc = ::bind(listenFd_, reinterpret_cast<sockaddr*>(&at), sizeof at);
    } else {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_ANY);
        at.sin_port = htons(static_cast<std::uint16_t>(port));
        rc = ::bind(listenFd_, reinterpret_cast<sockaddr*>(&at), sizeof at);
    }
    if (rc != 0) {
        const int error = errno;
        close();
        if (error == EADDRINUSE) errNumberWithStr(859, text.c_str());
        errNumberWithStr(999, "Bind() failed");
    }
    if (::listen(listenFd_, 1) != 0) {
        close();
        errNumberWithStr(999, "Listen() failed");
    }
    sockaddr_in6 bound{};
    socklen_t len = sizeof bound;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bound), &len);
    listenPort_ = ntohs(bound.sin6_port);  // sin_port sits at the same place in both families
    return this;
}

bool FarPeer::awaitConnection(double timeout) {
    if (listenFd_ < 0) return false;
    return pollWait(listenFd_, POLLIN, deadlineAfter(timeout));
}

FarPeer* FarPeer::acceptConnection() {
    int fd;
    while ((fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) < 0 && errno == EINTR) {
    }
    const int error = errno;
    ::close(listenFd_);
    listenFd_ = -1;
    if (fd < 0) {
        if (error == ENOBUFS || error == ENOMEM) errNumber(856);
        if (error == ECONNABORTED) errNumber(854);
        errNumberWithStr(999, "Accept() failed");
    }
    adopt(fd);
    accepted_ = true;
    return this;
}

int FarPeer::getTextIntoCountTermChar(char* into, int room, int term) {
    if (!connected_ && !accepted_) return 0;
    const int n = super::getTextIntoCountTermChar(into, room, term);
    if (n <= 0 && room > 0) errNumber(855);
    return n;
}

int FarPeer::getBytesIntoCount(void* into, int count) {
    if (!connected_ && !accepted_) return 0;
    const int n = super::getBytesIntoCount(into, count);
    if (n <= 0 && count > 0) errNumber(855);
    return n;
}

void FarPeer::close() {
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    connected_ = accepted_ = false;
    super::close();
}

}  // namespace qel
