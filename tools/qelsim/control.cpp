/*
 * Serves a line-based control connection from within an event loop. watch lists the descriptors to
 * poll, and ready then accepts a client or moves bytes for one connection. Complete lines go to
 * answer, which acts on the transcript, an instrument or a callback, and returns the reply to be
 * queued in the connection's out buffer. Sockets do not block, so partial requests and unsent
 * replies stay in their buffers between calls.
 */
#include "tools/qelsim/control.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "tools/qelsim/fault.h"
#include "tools/qelsim/instrument.h"
#include "tools/qelsim/ports.h"
#include "tools/qelsim/transcript.h"

namespace qel::qelsim {

Control::Control(std::vector<std::unique_ptr<Instrument>>& instruments, Transcript& transcript,
                 std::function<void(Instrument&, bool)> lock)
    : instruments_(instruments), transcript_(transcript), lock_(std::move(lock)), listener_(listenLoopback(port_)) {}

Control::~Control() {
    ::close(listener_);
    for (const Connection& connection : connections_) ::close(connection.fd);
}

void Control::watch(std::vector<pollfd>& fds) {
    // Connections closed by ready are only marked with -1 and are removed here, so that ready
    // never erases from the list it is looping over.
    std::erase_if(connections_, [](const Connection& c) { return c.fd < 0; });
    fds.push_back({listener_, POLLIN, 0});
    // Asks for POLLOUT only while a reply is waiting; an idle socket is nearly always writable and
    // would wake the loop constantly.
    for (const Connection& c : connections_)
        fds.push_back({c.fd, static_cast<short>(POLLIN | (c.out.empty() ? 0 : POLLOUT)), 0});
}

void Control::ready(const pollfd& fd) {
    if (fd.fd == listener_) {
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection >= 0) connections_.push_back({connection, {}, {}});
        return;
    }
    for (Connection& c : connections_) {
        if (c.fd != fd.fd) continue;
        // Hang-ups and errors are read as well, since it is the read that reports the end and gets
        // the descriptor closed.
        if (fd.revents & (POLLIN | POLLHUP | POLLERR)) {
            char bytes[1024];
            const ssize_t n = ::read(c.fd, bytes, sizeof bytes);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                ::close(c.fd);
                c.fd = -1;
                return;
            }
            if (n > 0) c.in.append(bytes, static_cast<std::size_t>(n));
            // One read may bring several requests or part of one. From "srq a\nsrq b\nfau" two
            // lines are answered and fau waits for its remainder.
            for (std::size_t end; (end = c.in.find('\n')) != std::string::npos;) {
                std::string line = c.in.substr(0, end);
                c.in.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                c.out += answer(line);
            }
        }
        while (!c.out.empty()) {
            const ssize_t n = ::write(c.fd, c.out.data(), c.out.size());
            // When the socket takes no more, the rest stays in out and watch asks for POLLOUT.
            if (n <= 0) break;
            c.out.erase(0, static_cast<std::size_t>(n));
        }
        return;
    }
}

Instrument* Control::find(const std::string& name) const {
    for (const auto& instrument : instruments_)
        if (instrument->name() == name) return instrument.get();
    return nullptr;
}

// Words missing from the line leave their strings empty, so the emptiness tests below check for
// missing or surplus arguments. In "fault dmm truncate 10", what is truncate and extra is 10.
std::string Control::answer(const std::string& line) {
    std::istringstream words(line);
    std::string verb, name, what, extra;
    words >> verb >> name >> what >> extra;
    if (verb == "transcript" && name.empty()) return transcript_.text() + "OK\n";
    if (verb == "transcript" && name == "clear" && what.empty()) {
        transcript_.clear();
        return "OK\n";
    }
    if (verb == "transcript" && name == "limit") {
        char* end = nullptr;
        const unsigned long long bytes = std::strtoull(what.c_str(), &end, 10);
        // The minus sign is tested separately because strtoull accepts -1 and turns it into a huge
        // limit.
        if (what.empty() || *end || what[0] == '-' || !extra.empty()) return "ERROR transcript limit BYTES\n";
        transcript_.setLimit(static_cast<std::size_t>(bytes));
        return "OK\n";
    }
    if (verb == "vxi") {
        std::string value;
        words >> value;
        char* end = nullptr;
        const long la = std::strtol(what.c_str(), &end, 10);
        // Recorded at once, because end is reused by the next conversion.
        const bool laRead = !what.empty() && !*end;
        const long kind = std::strtol(extra.c_str(), &end, 10);
        const bool kindRead = !extra.empty() && !*end;
        const long long v = std::strtoll(value.c_str(), &end, 0);
        // The range admits a 32-bit value written signed or unsigned: 0xFFFFFFFF passes and
        // reaches the callback as -1.
        if (!laRead || !kindRead || value.empty() || *end || v < INT32_MIN || v > UINT32_MAX)
            return "ERROR vxi MAINFRAME LA KIND VALUE\n";
        // Until onVxiInterrupt has set a callback, each device counts as absent.
        if (!vxi_ || !vxi_(name, static_cast<int>(la), static_cast<int>(kind), static_cast<std::int32_t>(v)))
            return "ERROR no VXI device " + name + "/" + what + "\n";
        return "OK\n";
    }
    if (verb != "fault" && verb != "delay" && verb != "srq") return "ERROR unknown request \"" + verb + "\"\n";
    Instrument* instrument = find(name);
    if (!instrument) return "ERROR no instrument \"" + name + "\"\n";
    if (verb == "srq") {
        instrument->status().requestService();
        return "OK\n";
    }
    if (verb == "delay") {
        char* end = nullptr;
        const double seconds = std::strtod(extra.c_str(), &end);
        Delays& delays = instrument->delays();
        double* delay = what == "answer" ? &delays.answer : what == "byte" ? &delays.perByte : what == "command" ? &delays.perCommand : nullptr;
        // strtod also accepts inf and nan, hence the isfinite test. An unknown delay word leaves
        // the pointer null and gets the same usage error.
        if (!delay || extra.empty() || *end || !std::isfinite(seconds) || seconds < 0 || seconds > 3600)
            return "ERROR delay NAME answer|byte|command SECONDS\n";
        *delay = seconds;
        return "OK\n";
    }
    const auto fault = faultNamed(what);
    if (!fault) return "ERROR unknown fault \"" + what + "\"\n";
    // Locking goes to the callback given at construction rather than to the instrument's own
    // faults.
    if (*fault == Fault::Lock || *fault == Fault::Unlock) {
        lock_(*instrument, *fault == Fault::Lock);
        return "OK\n";
    }
    char* end = nullptr;
    const long keep = std::strtol(extra.c_str(), &end, 10);
    // Only truncate needs a byte count; its upper bound also keeps the cast to int below from
    // overflowing. For other faults the extra word is ignored and 0 is passed.
    if (*fault == Fault::Truncate && (extra.empty() || *end || keep < 0 || keep > 1000000000))
        return "ERROR fault NAME truncate BYTES\n";
    instrument->spoil(*fault, static_cast<int>(*fault == Fault::Truncate ? keep : 0));
    return "OK\n";
}

}  // namespace qel::qelsim
