#include "app/web/tests/httpclient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "app/web/httpdaemon.h"

namespace qel {

namespace {

int connectLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<std::uint16_t>(port));
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int tries = 0; tries < 200; ++tries) {
        if (::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0) return fd;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(fd);
    return -1;
}

}  // namespace

DaemonThread::DaemonThread(int port) : port_(port), thread_([port] { httpDaemon(port); }) {
    const int fd = connectLoopback(port);
    // The probe is a request of its own: closed at once, it is served as an empty one.
    if (fd >= 0) ::close(fd);
}

DaemonThread::~DaemonThread() {
    httpShutdownSocket();
    thread_.join();
}

std::string RawReply::header(const std::string& name) const {
    const std::size_t end = text.find("\r\n\r\n");
    std::size_t at = 0;
    while (at < end) {
        const std::size_t eol = text.find("\r\n", at);
        const std::string line = text.substr(at, eol - at);
        if (line.size() > name.size() && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0 &&
            line[name.size()] == ':')
            return line.substr(name.size() + 2);
        at = eol + 2;
    }
    return {};
}

std::string RawReply::body() const {
    if (status == 0) return text;
    const std::size_t end = text.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : text.substr(end + 4);
}

RawReply exchange(int port, const std::string& request, std::size_t split, double pauseSeconds) {
    RawReply reply;
    const int fd = connectLoopback(port);
    if (fd < 0) return reply;
    const std::string first = request.substr(0, split);
    ::send(fd, first.data(), first.size(), MSG_NOSIGNAL);
    if (pauseSeconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(pauseSeconds));
    if (split < request.size()) ::send(fd, request.data() + split, request.size() - split, MSG_NOSIGNAL);
    char buffer[4096];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    if (reply.text.starts_with("HTTP/1.0 ")) std::sscanf(reply.text.c_str() + 9, "%d", &reply.status);
    return reply;
}

}  // namespace qel
