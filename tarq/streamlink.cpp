#include "tarq/streamlink.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include "tarq/tarq.h"
#include "tarq/waiting.h"

namespace qel::tq {

namespace {
constexpr std::size_t inputSize = 64 * 1024;
constexpr std::int32_t requestBytesWaiting = 14;
constexpr std::int32_t flushInput = 1;
constexpr std::int32_t flushOutput = 2;
}  // namespace

StreamLink::StreamLink(int fd) : fd_(fd), input_(inputSize) {
    struct stat about {};
    socket_ = ::fstat(fd, &about) == 0 && S_ISSOCK(about.st_mode);
}

StreamLink::~StreamLink() { ::close(fd_); }

void StreamLink::dropInput() {
    begin_ = end_ = 0;
    scan_.reset();
}

int StreamLink::fill() {
    for (;;) {
        const ssize_t n = ::read(fd_, input_.data(), input_.size());
        if (n > 0) {
            begin_ = 0;
            end_ = static_cast<std::size_t>(n);
            return 0;
        }
        if (n == 0) return TQ_ECONNLOST;
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return 0;
        // A pseudo-terminal whose other side closed answers EIO.
        return errno == EIO || errno == ECONNRESET ? TQ_ECONNLOST : TQ_EIO;
    }
}

int StreamLink::read(char* buffer, std::int32_t count, std::int32_t& reason, std::int32_t& actual) {
    reason = 0;
    actual = 0;
    if (count < 0) return TQ_EPARAM;
    if (count == 0) {
        reason = TQ_REASON_COUNT;
        return 0;
    }
    const Deadline deadline = Deadline::after(timeout());
    const int term = this->term();
    for (;;) {
        while (begin_ < end_) {
            const auto c = static_cast<unsigned char>(input_[begin_++]);
            buffer[actual++] = static_cast<char>(c);
            if (scan_.outside(c) && c == term) {
                reason |= TQ_REASON_TERM;
                scan_.reset();
            }
            if (actual == count) reason |= TQ_REASON_COUNT;
            if (reason) return 0;
        }
        if (const int e = waitReady(fd_, POLLIN, deadline)) return e;
        if (const int e = fill()) return e;
    }
}

int StreamLink::write(const char* buffer, std::int32_t count, bool, std::int32_t& actual) {
    actual = 0;
    if (count < 0) return TQ_EPARAM;
    const Deadline deadline = Deadline::after(timeout());
    iovec piece{const_cast<char*>(buffer), static_cast<std::size_t>(count)};
    while (piece.iov_len > 0) {
        // A socket whose peer is gone must answer EPIPE, not raise SIGPIPE.
        msghdr message{};
        message.msg_iov = &piece;
        message.msg_iovlen = 1;
        const ssize_t n = socket_ ? ::sendmsg(fd_, &message, MSG_NOSIGNAL) : ::writev(fd_, &piece, 1);
        if (n > 0) {
            actual += static_cast<std::int32_t>(n);
            piece.iov_base = static_cast<char*>(piece.iov_base) + n;
            piece.iov_len -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return errno == EPIPE || errno == EIO || errno == ECONNRESET ? TQ_ECONNLOST : TQ_EIO;
        if (const int e = waitReady(fd_, POLLOUT, deadline)) return e;
    }
    return 0;
}

int StreamLink::clear() {
    // Whatever arrived before the clear belongs to an earlier message.
    dropInput();
    for (;;) {
        const int e = fill();
        if (e) return e;
        if (end_ == 0) return 0;
        end_ = 0;
    }
}

int StreamLink::flush(std::int32_t mask) {
    if (mask & ~(flushInput | flushOutput)) return TQ_EPARAM;
    if (mask & flushInput) return clear();
    return 0;
}

int StreamLink::serialStatus(std::int32_t request, std::int32_t& value) {
    if (request != requestBytesWaiting) return Link::serialStatus(request, value);
    int waiting = 0;
    if (::ioctl(fd_, FIONREAD, &waiting) < 0) return TQ_EIO;
    value = static_cast<std::int32_t>(end_ - begin_) + waiting;
    return 0;
}

}  // namespace qel::tq
