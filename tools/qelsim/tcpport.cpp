/*
 * Offers one instrument on a TCP port of the loopback interface. The listener accepts connections,
 * and each becomes a StreamLink that shares the same instrument and transcript. The event calls
 * fan out to the links: watch() lists their descriptors, ready() either accepts or passes the
 * event on, and due() and tick() time their answers.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include "tools/qelsim/ports.h"

namespace qel::qelsim {

// Takes the wanted port, or 0 to let the system choose, and writes the bound port back. A failure
// throws and leaves port as it was.
int listenLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t size = sizeof address;
    const int on = 1;
    // A fixed port can then be bound again while old connections to it linger in TIME_WAIT; a port
    // chosen by the system has no need of it.
    if (fd >= 0 && port) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        // Saved first, since close() may overwrite errno.
        const int error = errno;
        if (fd >= 0) ::close(fd);
        throw std::system_error(error, std::generic_category(), "listening on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    return fd;
}

// listenLoopback() reads port_ and writes it, so port_ must be initialised before listener_.
TcpPort::TcpPort(Instrument& instrument, Transcript& transcript)
    : instrument_(instrument), transcript_(transcript), listener_(listenLoopback(port_)) {}

TcpPort::~TcpPort() { ::close(listener_); }

void TcpPort::watch(std::vector<pollfd>& fds) {
    // Closed links are dropped here, before their descriptors are listed, and not in ready() or
    // tick(), which may close a link while they walk links_.
    std::erase_if(links_, [](const auto& link) { return link->closed(); });
    fds.push_back({listener_, POLLIN, 0});
    for (const auto& link : links_) link->watch(fds);
}

void TcpPort::ready(const pollfd& fd) {
    if (fd.fd != listener_) {
        // Each link compares the descriptor with its own, so at most the matching one acts.
        for (const auto& link : links_) link->ready(fd);
        return;
    }
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    // The client may have gone before the accept; the listener simply waits for the next one.
    if (connection < 0) return;
    // Single bytes then leave at once; gathered into larger segments they would lose the delay
    // between them.
    const int on = 1;
    ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    links_.push_back(std::make_unique<StreamLink>(connection, instrument_, transcript_, "tcp"));
}

// Without links, or with none that has an answer to send, this stays at the latest time point.
Clock::time_point TcpPort::due() const {
    Clock::time_point due = Clock::time_point::max();
    for (const auto& link : links_) due = std::min(due, link->due());
    return due;
}

void TcpPort::tick(Clock::time_point now) {
    for (const auto& link : links_) link->tick(now);
}

}  // namespace qel::qelsim
