/*
 * Serves a looped-back GPIO card over TCP line by line. ready() accepts connections, gathers their
 * bytes and passes each complete line to request(), whose answers go back in the same order. Data,
 * lines and width belong to the port, so all connections share them; only the input buffer is kept
 * per connection, and the lock remembers which connection took it.
 */
#include "tools/qelsim/gpioport.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "tools/qelsim/linetext.h"
#include "tools/qelsim/ports.h"
#include "tools/qelsim/transcript.h"

namespace qel::qelsim {

GpioPort::GpioPort(std::string name, Transcript& transcript)
    : name_(std::move(name)), transcript_(transcript), listener_(listenLoopback(port_)) {}

GpioPort::~GpioPort() {
    ::close(listener_);
    for (const Connection& c : connections_) ::close(c.fd);
}

void GpioPort::watch(std::vector<pollfd>& fds) {
    fds.push_back({listener_, POLLIN, 0});
    for (const Connection& c : connections_) fds.push_back({c.fd, POLLIN, 0});
}

void GpioPort::ready(const pollfd& fd) {
    if (fd.fd == listener_) {
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection >= 0) connections_.push_back({connection, {}});
        return;
    }
    const auto at = std::find_if(connections_.begin(), connections_.end(), [&](const Connection& c) { return c.fd == fd.fd; });
    // Another source may have closed the descriptor earlier in the round; one that matches no
    // connection is ignored.
    if (at == connections_.end()) return;
    char bytes[4096];
    const ssize_t n = ::read(at->fd, bytes, sizeof bytes);
    if (n <= 0) {
        // Nothing to read just now, or a signal, is no reason to drop the connection. End of input
        // (n of 0) and other errors fall through to the close.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        // A connection that ends gives its lock up.
        if (owner_ == at->fd) owner_ = -1;
        ::close(at->fd);
        connections_.erase(at);
        return;
    }
    at->in.append(bytes, static_cast<std::size_t>(n));
    std::string out;
    // One read may carry several requests or part of one. "S\nR 4" answers S at once and keeps "R
    // 4" in the buffer until its line feed arrives.
    for (std::size_t end; (end = at->in.find('\n')) != std::string::npos;) {
        out += request(at->in.substr(0, end), at->fd) + "\n";
        at->in.erase(0, end + 1);
    }
    // Answers are short and the client waits for each: one blocking write suffices.
    for (std::size_t sent = 0; sent < out.size();) {
        const ssize_t w = ::send(at->fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (w < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (w <= 0) break;
        sent += static_cast<std::size_t>(w);
    }
}

std::string GpioPort::request(const std::string& line, int connection) {
    const char verb = line.empty() ? '\0' : line[0];
    // The argument starts after the verb and one separator, so "C 3" gives "3". A bare "C" gives
    // an empty argument, which number() refuses.
    const std::string argument = line.size() > 2 ? line.substr(2) : "";
    long long value = 0;
    std::string bytes;
    switch (verb) {
    case 'W':
        // unhex() may have appended some bytes before it fails, so it fills a local string and
        // data_ stays untouched by a refused request.
        if (!unhex(argument, bytes)) return "E data must be hex digit pairs";
        transcript_.add("gpio", name_, "in", "", bytes);
        data_ += bytes;
        return "OK";
    case 'R': {
        if (!number(argument, 1, 1 << 20, value)) return "E a count of 1 or more";
        // substr() stops at the end of the data: "R 8" with 3 bytes waiting returns those 3, and
        // exactly as many are then removed.
        bytes = data_.substr(0, static_cast<std::size_t>(value));
        data_.erase(0, bytes.size());
        transcript_.add("gpio", name_, "out", "", bytes);
        return bytes.empty() ? "D" : "D " + hex(bytes);
    }
    case 'C':
        if (!number(argument, 0, 3, value)) return "E control lines are 0-3";
        control_ = static_cast<int>(value);
        transcript_.add("gpio", name_, "cmd", "CTL", argument);
        return "OK";
    case 'P':
        if (!number(argument, 0, 1, value)) return "E PCTL is 0 or 1";
        pctl_ = static_cast<int>(value);
        transcript_.add("gpio", name_, "cmd", "PCTL", argument);
        return "OK";
    case 'S': return "S " + std::to_string(control_ | pctl_ << 2);
    case 'N':
        // The range check alone would let 9 to 15 through.
        if (!number(argument, 8, 16, value) || (value != 8 && value != 16)) return "E the width is 8 or 16";
        width_ = static_cast<int>(value);
        transcript_.add("gpio", name_, "cmd", "WIDTH", argument);
        return "OK";
    case 'L':
        if (!number(argument, 0, 1, value)) return "E lock is 0 or 1";
        // Another holder is checked first, so both locking and unlocking answer "E locked" then.
        // With the lock free, only unlocking fails. The holder may lock again and gets OK.
        if (owner_ >= 0 && owner_ != connection) return "E locked";
        if (!value && owner_ != connection) return "E not locked";
        owner_ = value ? connection : -1;
        transcript_.add("gpio", name_, "cmd", value ? "LOCK" : "UNLOCK", "");
        return "OK";
    case 'X':
        // The width and the lock outlast an interface clear.
        data_.clear();
        control_ = pctl_ = 0;
        transcript_.add("gpio", name_, "cmd", "IFC", "");
        return "OK";
    default: return "E unknown request";
    }
}

}  // namespace qel::qelsim
