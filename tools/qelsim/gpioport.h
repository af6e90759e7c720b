#pragma once

// A GPIO card whose cable ends in a loopback plug: the data lines read back what was
// written (oldest first), the two control lines are wired to the two status lines and
// PCTL to PFLG. Served on loopback TCP, one request a line, one answer line each:
//   W <hex>   data out                       -> OK
//   R <n>     up to n bytes of data in       -> D <hex> (nothing waiting: "D")
//   C <v>     control lines CTL0, CTL1 (0-3) -> OK
//   P <v>     PCTL                           -> OK
//   S         status lines                   -> S <v>: STI0, STI1 in bits 0-1, PFLG in bit 2
//   N <w>     data width, 8 or 16            -> OK
//   X         interface clear                -> OK (data dropped, lines low)
//   L <v>     lock (1) or unlock (0) the port -> OK, or "E locked" while another
//             connection holds it ("E not locked" to unlock a lock not held)
// Anything else answers "E <why>". Every request is in the transcript ("gpio").

#include <memory>
#include <string>
#include <vector>

#include "tools/qelsim/eventloop.h"

namespace qel::qelsim {

class Transcript;

class GpioPort : public Source {
public:
    // Listens on 127.0.0.1 at an ephemeral port; raises std::system_error.
    GpioPort(std::string name, Transcript& transcript);
    ~GpioPort() override;
    int port() const { return port_; }
    const std::string& name() const { return name_; }

    void watch(std::vector<pollfd>& fds) override;
    void ready(const pollfd& fd) override;

    // The answer line to one request line of a connection (without its line feed).
    std::string request(const std::string& line, int connection);

private:
    struct Connection {
        int fd;
        std::string in;
    };

    std::string name_;
    Transcript& transcript_;
    int port_ = 0;  // set by the listener's initialiser, so declared before it
    int listener_ = -1;
    std::vector<Connection> connections_;
    std::string data_;
    int control_ = 0, pctl_ = 0, width_ = 8;
    int owner_ = -1;  // the connection holding the lock
};

}  // namespace qel::qelsim
