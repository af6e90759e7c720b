#pragma once

// A VXI mainframe: instruments at logical addresses with their 64-byte A16 register space
// and A24/A32 memory (big-endian, as the bus has it), word-serial messages to the
// instruments of message-based slots, interrupts and service requests. Served on loopback
// TCP, one request a line, one answer line each (numbers decimal, data hex):
//   I LA                       -> I CLASS SPACE BASE SIZE CMDR [MODEL]   resource-manager
//                                 record: class 0x8000 message-based, 0xC000 register-based;
//                                 base and size in 256-byte units for A24, 64 KB units for
//                                 A32; the commander's address or -32768; the model text
//   R LA SPACE OFF WIDTH STEP N -> D HEX   N elements of WIDTH bits (8, 16, 32) from
//                                 SPACE 16, 24 or 32 at OFF, consecutive when STEP is 1
//   W LA SPACE OFF WIDTH STEP HEX -> OK    the same, written
//   M LA END HEX               -> OK       word-serial bytes; END 1, or a line feed last,
//                                 ends the message
//   Q LA N                     -> D END HEX, or N when no answer is ready yet
//   S LA                       -> S BYTE   serial poll (word-serial READ STATUS)
//   C LA / T LA / G LA 1|0     -> OK       clear, trigger, remote (1) or local (0); C 0
//                                 resets the system: every slot cleared, interrupt 17
//   E LA KIND VALUE            -> OK       interrupt KIND of LA (0: the mainframe's
//                                 triggers, reset ...) to this connection on (VALUE != 0)
//   Y LA 1|0                   -> OK       service requests of LA to this connection
//   X LA MODE MASK             -> OK       trigger lines: MODE pulse, on or off
//   K LA CMD A B               -> OK       a command of the interface (latches)
//   D LA                       -> OK       this connection is the SCPI driver of LA, a
//                                 register-based slot that has one: M, Q, S, C, T and G
//                                 then reach the driver's instrument
// A bad request or an access past a space's end answers "E <why>". Events go out
// unasked on the connections that turned them on: "! I KIND VALUE" and "! S LA".
// Requests and events are in the transcript ("vxi", instrument NAME/LA).

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/qelsim/eventloop.h"
#include "tools/qelsim/script.h"

namespace qel::qelsim {

class Instrument;
class Transcript;

class VxiMainframe : public Source {
public:
    // Listens on 127.0.0.1 at an ephemeral port; raises std::system_error. The
    // instruments the slots name must be among those given.
    VxiMainframe(VxiMainframeSpec spec, std::vector<std::unique_ptr<Instrument>>& instruments,
                 Transcript& transcript);
    ~VxiMainframe() override;
    int port() const { return port_; }
    const std::string& name() const { return spec_.name; }

    void watch(std::vector<pollfd>& fds) override;
    void ready(const pollfd& fd) override;

    // The answer line to one request line of a connection (without its line feed).
    std::string request(const std::string& line, int connection);
    // An interrupt of the device at la (0: the mainframe) to every connection that turned
    // KIND on for it; a trigger (kind 3) goes where the enabled mask meets its lines.
    // False when no device is at la.
    bool interrupt(int la, int kind, std::int32_t value);
    // The instrument of a message-based slot requests service.
    void serviceRequest(const Instrument& instrument);

private:
    struct Slot {
        VxiDeviceSpec spec;
        Instrument* instrument = nullptr;
        std::vector<std::uint8_t> registers, memory;
        std::string message;  // word-serial bytes before END
    };
    struct Connection {
        int fd;
        std::string in;
        std::map<std::pair<int, int>, std::int32_t> interrupts;  // (la, kind) -> value
        std::set<int> srq;
        std::set<int> drivers;  // register-based slots this connection is the SCPI driver of
    };

    Slot* slot(const std::string& la);
    std::string transfer(Slot& s, bool write, std::istringstream& words);
    // C 0: every slot cleared, then the reset interrupt to the connections that want it.
    std::string systemReset();
    void send(int fd, const std::string& text);
    std::string who(int la) const;

    VxiMainframeSpec spec_;
    Transcript& transcript_;
    int port_ = 0;  // set by the listener's initialiser, so declared before it
    int listener_ = -1;
    std::map<int, Slot> slots_;
    std::vector<Connection> connections_;
};

}  // namespace qel::qelsim
