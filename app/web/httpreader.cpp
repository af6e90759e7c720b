/*
 * Takes bytes from a socket in blocks of up to 4096 and hands them out as head lines or as counted
 * body bytes. Both readLine and read draw on the same buffer, which may already hold the start of
 * the body when the head ends, so one object must read the whole request. Every wait in fill
 * counts against the deadline fixed at construction.
 */
#include "app/web/httpreader.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

namespace qel {
namespace {

// A steady clock, so setting the system time does not move a deadline.
double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

HttpReader::HttpReader(int socket, double seconds) : socket_(socket), deadline_(now() + seconds) {}

bool HttpReader::fill() {
    for (;;) {
        const double left = deadline_ - now();
        if (left <= 0) {
            timedOut_ = true;
            return false;
        }
        pollfd p{socket_, POLLIN, 0};
        // Rounded up: 0.4 ms left must not become a wait of 0.
        const int ready = ::poll(&p, 1, static_cast<int>(std::ceil(left * 1000.0)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            timedOut_ = true;
            return false;
        }
        if (ready < 0) return false;
        const ssize_t got = ::recv(socket_, buffer_, sizeof buffer_, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        pos_ = 0;
        end_ = static_cast<std::size_t>(got);
        return true;
    }
}

HttpReader::Result HttpReader::readLine(std::string& out) {
    out.clear();
    bool any = false;
    for (;;) {
        if (pos_ == end_ && !fill()) {
            if (timedOut_) return timedOut;
            return any ? line : closed;
        }
        const char c = buffer_[pos_++];
        any = true;
        if (c == '\n') return line;
        if (c == '\r') continue;
        // An overlong line's remainder stays unread.
        if (out.size() == maxLine) return tooLong;
        out.push_back(c);
    }
}

std::size_t HttpReader::read(char* into, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        if (pos_ == end_ && !fill()) break;
        const std::size_t take = std::min(n - got, end_ - pos_);
        std::memcpy(into + got, buffer_ + pos_, take);
        pos_ += take;
        got += take;
    }
    return got;
}

}  // namespace qel
