#pragma once

// Test helper: a listening socket on a free loopback port, for a test that plays the
// far end of a connection itself.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace qel {

// The listening descriptor (-1 when none could be made); its port goes to `port`.
inline int listenOnLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof at;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, 1) != 0) return -1;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &len);
    port = ntohs(at.sin_port);
    return fd;
}

}  // namespace qel
