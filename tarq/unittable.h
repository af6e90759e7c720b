#pragma once

// The units sessions open, one a line of the unit table:
//   <number> <name> <kind> <arguments>
//   9  COM1   serial /dev/ttyS0           a serial port or pseudo-terminal
//   20 scope  tcp    10.0.0.5:5025        a raw TCP socket
//   21 dmm    vxi11  10.0.0.6 inst0       a VXI-11 device (host[:port], device name)
//   7  gpib1  vxi11  10.0.0.7:1024 gpib0  a VXI-11 gateway's GPIB interface
//   14 gpib0  gpib   0                    a GPIB board of the bus library
//   15 gpib2  map    5=scope 7=dmm        a GPIB whose devices are other units
//   30 lan    lan                         "lan[host[:port]]:device" opens VXI-11 devices
//   12 gpio0  gpio   127.0.0.1:4000       a GPIO card in the simulator's line protocol
//   16 vxi0   vxi    127.0.0.1:4001       a VXI mainframe in the simulator's line protocol
//   17 scpi0  scpi   vxi0                 the SCPI driver of that mainframe's register-based
//                                         instruments ("17,24": the one at 24)
// '#' starts a comment. A line that does not check is skipped with a message.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qel::tq {

enum class Backend { serial, tcp, vxi11, gpib, map, lan, gpio, vxi, scpi };

// The kind word of the table ("serial", "vxi11" ...).
const char* backendWord(Backend backend);

struct Unit {
    std::int32_t number = 0;
    std::string name;
    Backend backend = Backend::serial;
    std::int32_t kind = 0;  // TQ_KIND_...
    std::vector<std::string> arguments;
};

class UnitTable {
public:
    // Reads the table's text; messages get one line per skipped line ("file:line: why").
    static UnitTable parse(std::string_view text, std::string_view fileName);

    // The unit named, or numbered, so; null when none is.
    const Unit* find(std::string_view nameOrNumber) const;
    const Unit* byNumber(std::int32_t number) const;
    // The unit numbers in table order, ended by -1.
    const std::vector<std::int32_t>& numbers() const { return numbers_; }
    const std::vector<std::string>& messages() const { return messages_; }

private:
    std::vector<Unit> units_;
    std::vector<std::int32_t> numbers_;
    std::vector<std::string> messages_;
};

// The table of the file $QEL_TARQ_UNITS, else <config folder>/tarq.units, read again when
// the file changes. A table lasts while it is held: the library keeps only the newest.
std::shared_ptr<const UnitTable> currentUnits();

}  // namespace qel::tq
