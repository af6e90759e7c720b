/*
 * Moves bytes between a non-blocking descriptor and the caller under deadlines, and polls the
 * status byte in place of real service requests. receive serves input_ between begin_ and end_
 * first and goes to the descriptor through take when that range is empty; giveBack puts surplus
 * bytes at its front. An error that means the peer is gone passes through lost, which sets lost_
 * for good, and receive and write then fail at once. serviceRequest is itself built on write and
 * receive, so it holds back while bytes wait in input_.
 */
#include "tarq/streamlink.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tarq/tarq.h"
#include "tarq/waiting.h"

namespace qel::tq {

namespace {
constexpr std::size_t inputSize = 64 * 1024;
constexpr std::size_t smallRead = 64;
constexpr std::int32_t requestBytesWaiting = 14;
constexpr std::int32_t flushInput = 1;
constexpr std::int32_t flushOutput = 2;
}  // namespace

StreamLink::StreamLink(int fd) : fd_(fd), input_(inputSize) {
    struct stat about {};
    // Decides in write between sendmsg and writev; when fstat fails the descriptor counts as no
    // socket.
    socket_ = ::fstat(fd, &about) == 0 && S_ISSOCK(about.st_mode);
}

StreamLink::~StreamLink() { ::close(fd_); }

void StreamLink::dropInput() { begin_ = end_ = 0; }

int StreamLink::lost(int error) {
    if (error == TQ_ECONNLOST) lost_ = true;
    return error;
}

int StreamLink::take(char* bytes, std::size_t room, std::size_t& got) {
    got = 0;
    for (;;) {
        const ssize_t n = ::read(fd_, bytes, room);
        if (n > 0) {
            got = static_cast<std::size_t>(n);
            return 0;
        }
        if (n == 0) return lost(TQ_ECONNLOST);
        if (errno == EINTR) continue;
        // Success with got 0 tells the caller that nothing has arrived yet.
        if (errno == EAGAIN) return 0;
        // A pseudo-terminal whose other side closed answers EIO.
        return lost(errno == EIO || errno == ECONNRESET ? TQ_ECONNLOST : TQ_EIO);
    }
}

int StreamLink::receive(char* buffer, std::int32_t count, int term, const Deadline& deadline, std::int32_t& got,
                        bool& end) {
    got = 0;
    end = false;
    if (lost_) return TQ_ECONNLOST;
    for (;;) {
        if (begin_ < end_) {
            const char* from = input_.data() + begin_;
            // With 8 bytes buffered, count 16 and the terminator at index 3, n becomes 4,
            // terminator included; the other 4 bytes stay.
            std::size_t n = std::min(end_ - begin_, static_cast<std::size_t>(count));
            if (term >= 0)
                if (const void* at = std::memchr(from, term, n)) n = static_cast<std::size_t>(static_cast<const char*>(at) - from) + 1;
            std::memcpy(buffer, from, n);
            begin_ += n;
            got = static_cast<std::int32_t>(n);
            return 0;
        }
        // A read that found less than room left nothing behind: wait before the next.
        if (drained_)
            if (const int e = waitReady(fd_, POLLIN, deadline)) return lost(e);
        // A small read (a driver reads byte by byte) fills the link's own buffer, so that a
        // message costs one system call, not one a byte; the rest stays for the next reads.
        if (static_cast<std::size_t>(count) < smallRead) {
            std::size_t n = 0;
            if (const int e = take(input_.data(), input_.size(), n)) return e;
            drained_ = n < input_.size();
            begin_ = 0;
            end_ = n;
            continue;
        }
        // Straight into the caller's buffer: what lies past the message's end comes back
        // through giveBack, which only a device that sends ahead of the reads makes happen.
        std::size_t n = 0;
        if (const int e = take(buffer, static_cast<std::size_t>(count), n)) return e;
        // A full buffer may mean that more is there, so the next read is tried without waiting:
        // 100 of 100 bytes leaves drained_ false, 40 of 100 sets it.
        drained_ = n < static_cast<std::size_t>(count);
        if (n > 0) {
            got = static_cast<std::int32_t>(n);
            return 0;
        }
    }
}

void StreamLink::giveBack(const char* bytes, std::size_t size) {
    // A separate vector, since the returned bytes go before the unread ones in the same buffer:
    // "AB" given back before an unread "CD" makes "ABCD". The buffer grows when both do not fit.
    std::vector<char> rest(bytes, bytes + size);
    rest.insert(rest.end(), input_.begin() + static_cast<long>(begin_), input_.begin() + static_cast<long>(end_));
    if (rest.size() > input_.size()) input_.resize(rest.size());
    std::copy(rest.begin(), rest.end(), input_.begin());
    begin_ = 0;
    end_ = rest.size();
}

int StreamLink::write(const char* buffer, std::int32_t count, bool, std::int32_t& actual) {
    actual = 0;
    if (count < 0) return TQ_EPARAM;
    if (lost_) return TQ_ECONNLOST;
    // Any '?' may be a query: the library asks nothing of its own until its answer is read.
    if (std::memchr(buffer, '?', static_cast<std::size_t>(count))) expectAnswer();
    // One deadline covers the whole write. On an error actual still tells how many bytes went out.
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
        if (n < 0 && errno != EAGAIN) return lost(errno == EPIPE || errno == EIO || errno == ECONNRESET ? TQ_ECONNLOST : TQ_EIO);
        if (const int e = waitReady(fd_, POLLOUT, deadline)) return lost(e);
    }
    return 0;
}

int StreamLink::clear() {
    // Whatever arrived before the clear belongs to an earlier message.
    dropInput();
    newMessage();
    // Reads and discards until nothing is left; each pass overwrites the last.
    for (;;) {
        std::size_t n = 0;
        if (const int e = take(input_.data(), input_.size(), n)) return e;
        if (n == 0) return 0;
    }
}

int StreamLink::flush(std::int32_t mask) {
    if (mask & ~(flushInput | flushOutput)) return TQ_EPARAM;
    if (mask & flushInput) return clear();
    // The output bit needs nothing here: write keeps no bytes back in the link.
    return 0;
}

int StreamLink::serialStatus(std::int32_t request, std::int32_t& value) {
    if (request != requestBytesWaiting) return Link::serialStatus(request, value);
    int waiting = 0;
    if (::ioctl(fd_, FIONREAD, &waiting) < 0) return TQ_EIO;
    // Bytes already in input_ have left the system's count, so both are added: 5 here and 3 there
    // give 8.
    value = static_cast<std::int32_t>(end_ - begin_) + waiting;
    return 0;
}

int StreamLink::enableServiceRequests(bool on) {
    srqEnabled_ = on;
    // A bit 6 already set when polling starts then counts as a rise.
    requestBit_ = false;
    return 0;
}

void StreamLink::srqWaits(std::vector<int>&, std::int32_t& period) const {
    constexpr std::int32_t statusPeriod = 2;
    period = srqEnabled_ ? statusPeriod : -1;
}

int StreamLink::serviceRequest(bool& requested) {
    requested = false;
    // The reply to a query sent now could be mixed up with bytes the caller still expects.
    if (!srqEnabled_ || answerOutstanding() || begin_ < end_) return 0;
    constexpr char query[] = "*STB?\n";
    constexpr std::int32_t statusTimeout = 1000;
    std::int32_t written = 0;
    if (const int e = write(query, sizeof query - 1, true, written)) return e;
    // At most statusTimeout: a session timeout of 300 gives 300, 5000 gives 1000, and 0 gives
    // 1000.
    const Deadline deadline = Deadline::after(std::min(timeout() > 0 ? timeout() : statusTimeout, statusTimeout));
    char answer[16];
    std::int32_t size = 0;
    const char* line = nullptr;
    while (!line) {
        if (size == static_cast<std::int32_t>(sizeof answer)) return TQ_EIO;
        std::int32_t got = 0;
        bool end = false;
        if (const int e = receive(answer + size, static_cast<std::int32_t>(sizeof answer) - size, '\n', deadline, got, end))
            return e;
        line = static_cast<const char*>(std::memchr(answer + size, '\n', static_cast<std::size_t>(got)));
        size += got;
    }
    const auto after = static_cast<std::int32_t>(line - answer) + 1;
    if (after < size) giveBack(answer + after, static_cast<std::size_t>(size - after));
    size = after;
    // Counterpart of the expectAnswer that the '?' in the query set off in write.
    answered();
    // The newline gives way to the terminator atoi needs. "80" is 0x50, which has 0x40 set, so a
    // request is reported unless the previous poll saw the bit too.
    answer[size - 1] = '\0';
    const bool bit = (std::atoi(answer) & 0x40) != 0;
    requested = bit && !requestBit_;
    requestBit_ = bit;
    return 0;
}

}  // namespace qel::tq
