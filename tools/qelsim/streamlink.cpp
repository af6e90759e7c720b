/*
 * Moves bytes between one descriptor and an instrument that other links may share. Input gathers
 * in in_ until a line feed completes a message, which goes to the instrument with this link as its
 * origin. due() then tells when the next part of the answer may leave, tick() moves that part to
 * out_, and flush() writes what the descriptor accepts. The instrument holds the answer, so its
 * origin is compared with this link before any part of it is taken. A negative fd_ marks a closed
 * link, which watches nothing and is never due.
 */
#include "tools/qelsim/streamlink.h"

#include <unistd.h>

#include <cerrno>

#include "tools/qelsim/instrument.h"
#include "tools/qelsim/transcript.h"

namespace qel::qelsim {

StreamLink::StreamLink(int fd, Instrument& instrument, Transcript& transcript, const char* transport)
    : fd_(fd), instrument_(instrument), transcript_(transcript), transport_(transport) {}

StreamLink::~StreamLink() { close(); }

// Runs again from the destructor after an earlier close: fd_ is negative by then, so the
// descriptor is closed once.
void StreamLink::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // An answer to this stream has no one else to go to.
    if (const Answer* answer = instrument_.answer(); answer && answer->origin == this) instrument_.take(answer->left());
}

void StreamLink::watch(std::vector<pollfd>& fds) const {
    // POLLOUT is asked for only while bytes wait; a writable descriptor would otherwise end every
    // poll at once.
    if (fd_ >= 0) fds.push_back({fd_, static_cast<short>(POLLIN | (out_.empty() ? 0 : POLLOUT)), 0});
}

void StreamLink::ready(const pollfd& fd) {
    if (fd.fd != fd_) return;
    if (fd.revents & POLLOUT) flush();
    // flush() may just have closed the link, so fd_ is tested again before the read.
    if (!(fd.revents & (POLLIN | POLLHUP | POLLERR)) || fd_ < 0) return;
    char bytes[4096];
    const ssize_t n = ::read(fd_, bytes, sizeof bytes);
    // Zero is the peer's end of stream. EAGAIN and EINTR only mean nothing was read this time, so
    // the link stays open.
    if (n <= 0) {
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        close();
        return;
    }
    in_.append(bytes, static_cast<std::size_t>(n));
    takeMessages();
}

void StreamLink::takeMessages() {
    // One message at a time: the next waits until the answer to this one has gone out.
    for (std::size_t end; fd_ >= 0 && (end = in_.find('\n')) != std::string::npos;) {
        const Answer* answer = instrument_.answer();
        if (answer && answer->origin == this) return;
        const std::string message = in_.substr(0, end + 1);
        in_.erase(0, end + 1);
        transcript_.add(transport_, instrument_.name(), "in", "", message);
        instrument_.receive(message, this, Clock::now());
    }
}

Clock::time_point StreamLink::due() const {
    const Answer* answer = instrument_.answer();
    // The latest time point stands for no deadline, so it drops out when an owner takes the
    // minimum.
    if (fd_ < 0 || !answer || answer->origin != this) return Clock::time_point::max();
    return std::max(answer->readyAt, nextByte_);
}

void StreamLink::tick(Clock::time_point now) {
    Answer* answer = instrument_.answer();
    if (fd_ < 0 || !answer || answer->origin != this || now < due()) return;
    // Half is rounded down: of 25 bytes, 12 go out, and the tick after them lands here and closes.
    if (answer->disconnect && answer->taken >= answer->bytes.size() / 2) {
        flush();
        transcript_.add(transport_, instrument_.name(), "out", "DISCONNECT", sent_);
        sent_.clear();
        instrument_.clear();
        close();
        return;
    }
    const double perByte = instrument_.delays().perByte;
    // Copied before take(), which may use up the answer that the pointer refers to.
    const bool ends = answer->ends;
    std::size_t count = perByte > 0 ? 1 : answer->left();
    // Keeps a whole-answer take from running past the halfway point where the stream is to close.
    if (answer->disconnect) count = std::min(count, answer->bytes.size() / 2 - answer->taken);
    const std::string bytes = instrument_.take(count);
    out_ += bytes;
    sent_ += bytes;
    // Without a delay per byte this is now itself, so the next part is not held back.
    nextByte_ = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(perByte));
    if (!instrument_.answer()) {
        transcript_.add(transport_, instrument_.name(), "out", ends ? "END" : "", sent_);
        sent_.clear();
    }
    flush();
    // Messages that arrived during the answer are still in in_, and no new input may come to start
    // them.
    takeMessages();
}

void StreamLink::flush() {
    while (fd_ >= 0 && !out_.empty()) {
        const ssize_t n = ::write(fd_, out_.data(), out_.size());
        if (n < 0 && errno == EINTR) continue;
        // The rest stays in out_, and watch() asks for POLLOUT until it is gone.
        if (n < 0 && errno == EAGAIN) return;
        if (n <= 0) {
            close();
            return;
        }
        out_.erase(0, static_cast<std::size_t>(n));
    }
}

}  // namespace qel::qelsim
