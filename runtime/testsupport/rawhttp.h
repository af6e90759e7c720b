#pragma once

// Test and benchmark helper: raw HTTP/1.0 requests to a server on this machine, the
// reply read to its end as bytes.

#include <strings.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "runtime/testsupport/simprocess.h"

namespace qel {

// A connection to a server that may be a moment from listening; -1 after two seconds.
inline int connectWhenListening(int port) {
    for (int tries = 0; tries < 200; ++tries) {
        if (const int fd = connectLoopback(port); fd >= 0) return fd;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

struct RawReply {
    std::string text;  // everything the server sent
    int status = 0;    // from the status line; 0 without one

    std::string header(const std::string& name) const {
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
    std::string body() const {
        if (status == 0) return text;
        const std::size_t end = text.find("\r\n\r\n");
        return end == std::string::npos ? std::string() : text.substr(end + 4);
    }
};

// Sends the bytes (after pauseSeconds, the rest of them only after the first part when
// split is not npos) and reads to the end.
inline RawReply exchange(int port, const std::string& request, std::size_t split = std::string::npos,
                         double pauseSeconds = 0) {
    RawReply reply;
    const int fd = connectWhenListening(port);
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
