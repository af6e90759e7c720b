/*
 * Gives an instrument a pseudo-terminal: the master side goes to a StreamLink, while the slave
 * side is set to raw mode and its path kept for clients.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "tools/qelsim/ports.h"

namespace qel::qelsim {

PtyPort::PtyPort(Instrument& instrument, Transcript& transcript) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0) throw std::system_error(errno, std::generic_category(), "posix_openpt");
    link_ = std::make_unique<StreamLink>(master, instrument, transcript, "serial");
    const char* name = ::grantpt(master) == 0 && ::unlockpt(master) == 0 ? ::ptsname(master) : nullptr;
    if (!name) throw std::system_error(errno, std::generic_category(), "pseudo-terminal");
    path_ = name;
    // Holding a slave descriptor until destruction keeps the master from seeing a hangup when a
    // client closes the path, and lets the raw mode set below last from one client to the next.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios mode{};
    if (slave_ < 0 || ::tcgetattr(slave_, &mode) != 0) throw std::system_error(errno, std::generic_category(), path_);
    // Bytes pass as they are, binary blocks too.
    ::cfmakeraw(&mode);
    if (::tcsetattr(slave_, TCSANOW, &mode) != 0) throw std::system_error(errno, std::generic_category(), path_);
}

PtyPort::~PtyPort() {
    if (slave_ >= 0) ::close(slave_);
}

}  // namespace qel::qelsim
