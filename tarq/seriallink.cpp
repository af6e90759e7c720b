/*
 * Runs a terminal device as a link: open puts the port in raw mode, and the control methods then
 * change its settings, modem lines and lock through the one descriptor. Reading and writing come
 * from StreamLink. A setting travels from serialControl to setAttributes, which reads the current
 * termios, alters one part and writes it back, so that settings made earlier are kept. A refused
 * value returns before anything is written to the port.
 */
#include "tarq/seriallink.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <poll.h>

#include "tarq/tarq.h"
#include "tarq/waiting.h"

namespace qel::tq {

namespace {

enum SerialRequest : std::int32_t {
    baud = 1, parity = 2, stopBits = 3, width = 4, handshake = 5, reset = 9,
    readBufferSize = 10, writeBufferSize = 11, receiveBufferSize = 13, lines = 6
};
constexpr std::int32_t lineRts = 4096;
constexpr std::int32_t lineDtr = 8192;
constexpr std::int32_t maxBufferSize = 1 << 24;
constexpr std::int32_t drainOutput = 2;

struct Speed {
    std::int32_t rate;
    speed_t code;
};
constexpr Speed speeds[] = {{50, B50},       {75, B75},         {110, B110},       {134, B134},
                            {150, B150},     {200, B200},       {300, B300},       {600, B600},
                            {1200, B1200},   {1800, B1800},     {2400, B2400},     {4800, B4800},
                            {9600, B9600},   {19200, B19200},   {38400, B38400},   {57600, B57600},
                            {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600}};

// 0 stands for an unknown line, which lineControl and lineStatus turn into TQ_EPARAM.
int modemBit(std::int32_t line) {
    return line == lineRts ? TIOCM_RTS : line == lineDtr ? TIOCM_DTR : 0;
}

}  // namespace

int SerialLink::open(const std::string& path, std::unique_ptr<Link>& link) {
    // O_NONBLOCK keeps the open from waiting for a carrier and gives StreamLink the non-blocking
    // descriptor it needs; O_NOCTTY keeps the port from becoming the process's controlling
    // terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? TQ_ENOTFOUND : TQ_EIO;
    // From here the object owns fd, so the error returns below close it through ~StreamLink.
    std::unique_ptr<SerialLink> serial(new SerialLink(fd));
    if (!::isatty(fd)) return TQ_ENOTFOUND;
    if (const int e = serial->rawMode()) return e;
    link = std::move(serial);
    return 0;
}

int SerialLink::rawMode() {
    termios t{};
    if (::tcgetattr(fd(), &t) < 0) return TQ_EIO;
    ::cfmakeraw(&t);
    // CLOCAL ignores the modem's carrier line and CREAD turns the receiver on; cfmakeraw has
    // already chosen 8 bits.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS);
    ::cfsetispeed(&t, B9600);
    ::cfsetospeed(&t, B9600);
    return ::tcsetattr(fd(), TCSANOW, &t) < 0 ? TQ_EIO : 0;
}

int SerialLink::setAttributes(std::int32_t request, std::int32_t value) {
    termios t{};
    if (::tcgetattr(fd(), &t) < 0) return TQ_EIO;
    switch (request) {
    case baud: {
        const Speed* s = nullptr;
        for (const Speed& candidate : speeds)
            if (candidate.rate == value) s = &candidate;
        if (!s) return TQ_EPARAM;
        ::cfsetispeed(&t, s->code);
        ::cfsetospeed(&t, s->code);
        break;
    }
    case parity: {
        const tcflag_t all = PARENB | PARODD | CMSPAR;
        // Indexed by value: none, even, odd, mark, space. With CMSPAR the parity bit is fixed, and
        // PARODD makes it 1, so value 3 is mark.
        const tcflag_t bits[] = {0, PARENB, PARENB | PARODD, PARENB | PARODD | CMSPAR, PARENB | CMSPAR};
        if (value < 0 || value > 4) return TQ_EPARAM;
        t.c_cflag = (t.c_cflag & ~all) | bits[value];
        break;
    }
    case stopBits:
        if (value != 1 && value != 2) return TQ_EPARAM;
        t.c_cflag = value == 2 ? t.c_cflag | CSTOPB : t.c_cflag & ~static_cast<tcflag_t>(CSTOPB);
        break;
    case width: {
        const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
        if (value < 5 || value > 8) return TQ_EPARAM;
        // CSIZE is a field of several bits, so it is cleared before the new size goes in; value 7
        // picks sizes[2], CS7.
        t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | sizes[value - 5];
        break;
    }
    case handshake:
        // 0 none, 1 XON/XOFF, 2 RTS/CTS; the terminal layer has no DTR/DSR handshake.
        if (value == 3) return TQ_ENOTSUPPORTED;
        if (value < 0 || value > 3) return TQ_EPARAM;
        t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
        t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
        if (value == 1) t.c_iflag |= IXON | IXOFF;
        if (value == 2) t.c_cflag |= CRTSCTS;
        break;
    default: return TQ_EPARAM;
    }
    return ::tcsetattr(fd(), TCSANOW, &t) < 0 ? TQ_EIO : 0;
}

int SerialLink::serialControl(std::int32_t request, std::int32_t value) {
    switch (request) {
    case reset:
        ::tcflush(fd(), TCIOFLUSH);
        // tcflush empties the system's queues and dropInput the link's own buffer; either alone
        // could leave old bytes for the next read. rawMode then goes back to 9600 baud.
        dropInput();
        return rawMode();
    case readBufferSize:
    case writeBufferSize:
    case receiveBufferSize:
        // The terminal layer keeps its own buffers; the sizes are checked, not used.
        return value > 0 && value <= maxBufferSize ? 0 : TQ_EPARAM;
    default: return setAttributes(request, value);
    }
}

int SerialLink::serialStatus(std::int32_t request, std::int32_t& value) {
    if (request != lines) return StreamLink::serialStatus(request, value);
    int bits = 0;
    if (::ioctl(fd(), TIOCMGET, &bits) < 0) return TQ_ENOTSUPPORTED;
    value = (bits & TIOCM_DSR ? TQ_LINE_DSR : 0) | (bits & TIOCM_CTS ? TQ_LINE_CTS : 0);
    return 0;
}

int SerialLink::lineControl(std::int32_t line, bool on) {
    int bit = modemBit(line);
    if (!bit) return TQ_EPARAM;
    // TIOCMBIS and TIOCMBIC touch just the bits in the mask, so the other line keeps its state.
    return ::ioctl(fd(), on ? TIOCMBIS : TIOCMBIC, &bit) < 0 ? TQ_ENOTSUPPORTED : 0;
}

int SerialLink::lineStatus(std::int32_t line, std::int32_t& value) {
    const int bit = modemBit(line);
    if (!bit) return TQ_EPARAM;
    int bits = 0;
    if (::ioctl(fd(), TIOCMGET, &bits) < 0) return TQ_ENOTSUPPORTED;
    value = bits & bit ? 1 : 0;
    return 0;
}

int SerialLink::sendBreak() { return ::tcsendbreak(fd(), 0) < 0 ? TQ_EIO : 0; }

int SerialLink::flush(std::int32_t mask) {
    // The base checks the mask first, so a bad one does not get as far as tcdrain, which waits
    // until the output has left.
    if (const int e = StreamLink::flush(mask)) return e;
    return mask & drainOutput && ::tcdrain(fd()) < 0 ? TQ_EIO : 0;
}

int SerialLink::lock() {
    const Deadline deadline = Deadline::after(timeout());
    for (;;) {
        // Tried without blocking, so that the deadline and the wake-up are noticed between tries,
        // about 10 ms apart. The lock belongs to the open file: a second lock by the same session
        // succeeds at once, and one unlock releases both.
        if (::flock(fd(), LOCK_EX | LOCK_NB) == 0) {
            locked_ = true;
            return 0;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) return TQ_EIO;
        if (deadline.passed()) return TQ_ELOCKED;
        if (wakeFired()) return TQ_EABORTED;
        ::poll(nullptr, 0, 10);
    }
}

int SerialLink::unlock() {
    if (!locked_) return TQ_ENOTLOCKED;
    locked_ = false;
    return ::flock(fd(), LOCK_UN) < 0 ? TQ_EIO : 0;
}

}  // namespace qel::tq
