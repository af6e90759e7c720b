/*
 * Sets up TCP connections for a descriptor channel, by connecting out or by listening for one
 * peer. Both ways end in adopt(), which notes the two addresses and hands the descriptors to the
 * base class. The sockets are non-blocking, so waiting is done by poll helpers against a fixed
 * deadline. A listener is made by bindAndListen(), waited on, and closed as soon as a peer is
 * accepted; close() returns the object to its unconnected state, and each new connect or listen
 * begins with it.
 */
#include "runtime/namederrors.h"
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
#include "runtime/escapeframe.h"
#include "textio/pollwait.h"

namespace qel {

QEL_DEFINE_CLASS(FarPeer, nullptr);

namespace {

constexpr double neverDue = 1e300;

// A time-out of 0 or less gives a moment so far off that it does not come, which spares the
// callers a separate case for waiting without limit.
double deadlineAfter(double timeout) { return timeout > 0 ? clockUnixSeconds() + timeout : neverDue; }

[[noreturn]] void connectFailed(int error, const char* host) {
    // The cases need no break, because each ends by raising.
    switch (error) {
    case ECONNREFUSED: errNumberWithStr(866, host);
    case ETIMEDOUT: errNumberWithStr(860, host);
    case ENETUNREACH: case EHOSTUNREACH: case ENETDOWN: errNumber(857);
    case ENOBUFS: errNumber(856);
    case EINTR: errNumberWithStr(858, host);
    default: {
        errNamed(NamedError::connectFailed, error);
    }
    }
}

// A connected descriptor, or -1 with the reason in error.
int connectOne(const addrinfo* at, double deadline, WaitFailure failure, int& error) {
    // Non-blocking, so connect() answers EINPROGRESS at once and the wait can be held to the
    // deadline.
    const int fd = ::socket(at->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = ENOBUFS;
        return -1;
    }
    error = ::connect(fd, at->ai_addr, at->ai_addrlen) == 0 ? 0 : errno;
    if (error == EINPROGRESS) {
        bool ready = false;
        try {
            ready = pollWait(fd, POLLOUT, deadline, failure);
        } catch (...) {
            ::close(fd);
            throw;
        }
        // Assumes a time-out until the socket turns ready. SO_ERROR then replaces it with the
        // outcome of the connect, 0 for success; a writable socket alone does not prove one.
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

[[noreturn]] void acceptFailed(int error) {
    if (error == ENOBUFS || error == ENOMEM) errNumber(856);
    if (error == ECONNABORTED) errNumber(854);
    errNamed(NamedError::acceptFailed);
}

int portOf(const sockaddr* at) {
    if (at->sa_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(at)->sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in*>(at)->sin_port);
}

// The bytes that name the host of an address; an IPv4 peer seen by an IPv6 socket is
// its IPv4 address.
std::string hostBytes(const sockaddr_storage& at) {
    if (at.ss_family == AF_INET) {
        const auto& four = reinterpret_cast<const sockaddr_in&>(at).sin_addr;
        return {reinterpret_cast<const char*>(&four), sizeof four};
    }
    if (at.ss_family != AF_INET6) return {};
    const auto& six = reinterpret_cast<const sockaddr_in6&>(at).sin6_addr;
    const char* bytes = reinterpret_cast<const char*>(&six);
    // The IPv4 address sits in the last four of the sixteen bytes, so it compares equal to the
    // four taken from an AF_INET address.
    if (IN6_IS_ADDR_V4MAPPED(&six)) return {bytes + 12, 4};
    return {bytes, sizeof six};
}

bool sameHost(const sockaddr_storage& a, const sockaddr_storage& b) {
    const std::string host = hostBytes(a);
    // An address of neither family gives no bytes and matches nothing, so a link whose far_ was
    // zeroed by close() accepts no host.
    return !host.empty() && host == hostBytes(b);
}

}  // namespace

// listenBeside() later binds to the local_ noted here, and acceptFromHostOf() compares callers
// with far_.
void FarPeer::adopt(int fd) {
    socklen_t len = sizeof local_;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local_), &len);
    len = sizeof far_;
    ::getpeername(fd, reinterpret_cast<sockaddr*>(&far_), &len);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Both descriptors refer to one socket, so the connection is released only when both are
    // closed.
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
            fd = connectOne(at, end, waitFailure(), error);
        } catch (...) {
            ::freeaddrinfo(found);
            throw;
        }
        // The other addresses share the deadline, so after a time-out they are not tried.
        if (error == ETIMEDOUT) break;
    }
    ::freeaddrinfo(found);
    if (fd < 0) connectFailed(error, name);
    adopt(fd);
    connected_ = true;
    return this;
}

FarPeer* FarPeer::listenOn(int port) {
    sockaddr_in6 six{};
    six.sin6_family = AF_INET6;
    six.sin6_addr = in6addr_any;
    six.sin6_port = htons(static_cast<std::uint16_t>(port));
    // False means that no IPv6 socket could be made, and only then is IPv4 tried. A failed bind or
    // listen raises instead, so a port in use is not tried again over IPv4.
    if (bindAndListen(reinterpret_cast<sockaddr*>(&six), sizeof six)) return this;
    sockaddr_in four{};
    four.sin_family = AF_INET;
    four.sin_addr.s_addr = htonl(INADDR_ANY);
    four.sin_port = six.sin6_port;
    if (!bindAndListen(reinterpret_cast<sockaddr*>(&four), sizeof four)) errNumber(856);
    return this;
}

FarPeer* FarPeer::listenBeside(const FarPeer& link, int port) {
    // Takes the address on which the link was reached and changes only the port. The link must be
    // connected, since close() zeroes local_ and the family then matches neither branch.
    sockaddr_storage at = link.local_;
    const auto wire = htons(static_cast<std::uint16_t>(port));
    socklen_t length = 0;
    if (at.ss_family == AF_INET) {
        reinterpret_cast<sockaddr_in&>(at).sin_port = wire;
        length = sizeof(sockaddr_in);
    } else if (at.ss_family == AF_INET6) {
        reinterpret_cast<sockaddr_in6&>(at).sin6_port = wire;
        length = sizeof(sockaddr_in6);
    } else {
        errNamed(NamedError::listenFailed);
    }
    if (!bindAndListen(reinterpret_cast<sockaddr*>(&at), length)) errNumber(856);
    return this;
}

FarPeer* FarPeer::listenBesideFrom(const FarPeer& link, int first) {
    // Port 65535 itself is not tried, and a first port that high raises noMorePorts at once.
    for (int port = first; port < 65535; ++port) {
        int code = 0;
        escGuard([&] { listenBeside(link, port); },
                 [&](int raised) {
                     code = raised;
                     errClear();
                 });
        if (code == 0) return this;
        // 859 is what bindAndListen() raises for a port in use, and only that moves on to the next
        // port.
        if (code != 859) errNamed(NamedError::bindFailed);
    }
    errNamed(NamedError::noMorePorts);
}

bool FarPeer::bindAndListen(const sockaddr* at, socklen_t length) {
    close();
    descriptors(-1, -1);  // no SIGPIPE from here on
    listenFd_ = ::socket(at->sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0) return false;
    const int one = 1, zero = 0;
    // Lets the port be bound again while old connections on it are still in TIME_WAIT.
    if (::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0)
        errNumberWithStr(801, "SO_REUSEADDR");
    // An IPv6 socket on every address takes IPv4 peers as well.
    if (at->sa_family == AF_INET6) ::setsockopt(listenFd_, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
    if (::bind(listenFd_, at, length) != 0) {
        // Saved first, because close() may change errno.
        const int error = errno;
        close();
        if (error == EADDRINUSE) {
            const std::string text = std::to_string(portOf(at));
            errNumberWithStr(859, text.c_str());
        }
        errNamed(NamedError::bindFailed);
    }
    if (::listen(listenFd_, 1) != 0) {
        close();
        errNamed(NamedError::listenFailed);
    }
    // Reads the address back because for port 0 the system picks the port, and listenPort_ must
    // hold the real one.
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bound), &len);
    listenPort_ = portOf(reinterpret_cast<sockaddr*>(&bound));
    return true;
}

bool FarPeer::awaitConnection(double timeout) {
    if (listenFd_ < 0) return false;
    return readableBy(listenFd_, deadlineAfter(timeout));
}

FarPeer* FarPeer::acceptConnection() {
    int fd;
    // The listener does not block, so awaitConnection() should have answered true first. With
    // nobody waiting, accept4() fails, and the code below closes the listener and raises.
    while ((fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) < 0 && errno == EINTR) {
    }
    const int error = errno;
    if (fd < 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        acceptFailed(error);
    }
    accepted(fd);
    return this;
}

bool FarPeer::acceptFromHostOf(const FarPeer& link, double timeout) {
    // A caller from another host is closed and the wait goes on to this same moment, so strangers
    // cannot prolong it. When the time runs out the listener stays open.
    const double end = deadlineAfter(timeout);
    while (listenFd_ >= 0 && readableBy(listenFd_, end)) {
        sockaddr_storage from{};
        socklen_t len = sizeof from;
        const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&from), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // A peer that left before it was taken, or one another waiter took.
            if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED) continue;
            acceptFailed(errno);
        }
        if (sameHost(from, link.far_)) {
            accepted(fd);
            return true;
        }
        ::close(fd);
    }
    return false;
}

void FarPeer::accepted(int fd) {
    ::close(listenFd_);
    listenFd_ = -1;
    adopt(fd);
    accepted_ = true;
}

int FarPeer::getTextIntoCountTermChar(char* into, int room, int term) {
    if (!connected_ && !accepted_) return 0;
    const int n = super::getTextIntoCountTermChar(into, room, term);
    // Nothing read on a live connection is raised as 855, while an unconnected peer just answers
    // 0. A room of 0 asks for nothing and so raises nothing.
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
    // Forgets both addresses, so that a closed link cannot lend an old one to listenBeside() or
    // acceptFromHostOf().
    local_ = far_ = {};
    super::close();
}

}  // namespace qel
