/*
 * Exchanges text lines over a socket. readSome appends what comes to in_ and at once has
 * sortEvents move whole '!' lines to events_, so a line feed left in in_ ends an answer. ask and
 * drain both read through it, and events wait for takeEvents.
 */
#include "tarq/linechannel.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "tarq/tarq.h"
#include "tarq/waiting.h"

namespace qel::tq {

LineChannel::~LineChannel() { ::close(fd_); }

int LineChannel::readSome() {
    char bytes[65536];
    const ssize_t n = ::read(fd_, bytes, sizeof bytes);
    // Nothing was lost; the caller goes back to waiting.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
    if (n <= 0) {
        lost_ = true;
        return TQ_ECONNLOST;
    }
    in_.append(bytes, static_cast<std::size_t>(n));
    sortEvents();
    return 0;
}

void LineChannel::sortEvents() {
    // "!1\nOK\n!2" yields the event "!1" and leaves "OK\n!2"; the unfinished "!2" stays until its
    // line feed comes.
    for (std::size_t start = 0, end; (end = in_.find('\n', start)) != std::string::npos;) {
        if (in_[start] == '!') {
            events_.push_back(in_.substr(start, end - start));
            in_.erase(start, end + 1 - start);
        } else {
            start = end + 1;
        }
    }
}

int LineChannel::ask(const std::string& request, const Deadline& deadline, std::string& answer) {
    const std::string line = request + "\n";
    for (std::size_t sent = 0; sent < line.size();) {
        if (const int e = waitReady(fd_, POLLOUT, deadline)) return e;
        // MSG_NOSIGNAL makes a closed peer an error return rather than a SIGPIPE that could end
        // the process.
        const ssize_t n = ::send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return TQ_ECONNLOST;
        sent += static_cast<std::size_t>(n);
    }
    while (in_.find('\n') == std::string::npos) {
        if (const int e = waitReady(fd_, POLLIN, deadline)) return e;
        if (const int e = readSome()) return e;
    }
    const std::size_t end = in_.find('\n');
    answer = in_.substr(0, end);
    in_.erase(0, end + 1);
    return 0;
}

int LineChannel::drain() {
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        // A hang-up is read too, so that readSome meets the end of the stream and sets lost_.
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) return 0;
        if (const int e = readSome()) return e;
    }
}

std::vector<std::string> LineChannel::takeEvents() {
    std::vector<std::string> out;
    out.swap(events_);
    return out;
}

}  // namespace qel::tq
