/*
 * Turns an address text into an open link. openLink() splits the text at the first comma or
 * bracket, finds the unit by the part before it, and lets the unit's backend decide how the rest
 * is read and which link class is made. The rest is checked here before a connection is tried, and
 * the TCP connections made here are bounded by connectTimeout.
 */
#include "tarq/opening.h"

#include <charconv>
#include <string>

#include "tarq/gpiblink.h"
#include "tarq/gpiolink.h"
#include "tarq/link.h"
#include "tarq/maplink.h"
#include "tarq/portmapper.h"
#include "tarq/seriallink.h"
#include "tarq/streamlink.h"
#include "tarq/tarq.h"
#include "tarq/tcpconnect.h"
#include "tarq/unittable.h"
#include "tarq/vxi11link.h"
#include "tarq/vxilink.h"
#include "tarq/waiting.h"

namespace qel::tq {

namespace {

// The whole text must be the number: "7x", "+7" and an empty text are refused. value may have
// changed even when the answer is false.
bool readNumber(std::string_view text, int low, int high, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() && value >= low && value <= high;
}

// "<primary>[,<secondary>]": GPIB addresses 0-30, secondaries 0-30 (-1 none).
bool readDeviceAddress(std::string_view text, int& primary, int& secondary) {
    const std::size_t comma = text.find(',');
    secondary = -1;
    // Without a comma, substr() takes the whole text. "7,3" gives 7 and 3, "7" gives 7 and -1, and
    // "7," is refused because an empty secondary is no number.
    if (!readNumber(text.substr(0, comma), 0, 30, primary)) return false;
    return comma == std::string_view::npos || readNumber(text.substr(comma + 1), 0, 30, secondary);
}

// A VXI-11 device at host; without a port its host's port mapper gives it.
int openVxi11(const std::string& host, std::uint16_t port, const std::string& device, std::unique_ptr<Link>& link) {
    if (port == 0)
        if (const int e = askCorePort(host, Deadline::after(connectTimeout), port)) return e;
    return Vxi11Link::open(host, port, device, link);
}

int openLan(const Unit& unit, std::string_view rest, std::unique_ptr<Link>& link) {
    const std::size_t close = rest.find(']');
    // In "[h]:inst0" close is 2, the host is the text between the brackets and the device starts
    // at close + 2. The size has to be tested before rest[close + 1] is read.
    if (rest.empty() || rest[0] != '[' || close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
        return TQ_EADDRESS;
    std::string host;
    std::uint16_t port = 0;
    if (!splitHostPort(std::string(rest.substr(1, close - 1)), host, port, 0)) return TQ_EADDRESS;
    const std::string_view device = rest.substr(close + 2);
    if (device.empty()) return TQ_EADDRESS;
    return openVxi11(host, port, std::string(device), link);
}

}  // namespace

int openLink(std::string_view address, std::unique_ptr<Link>& link) {
    const std::size_t split = address.find_first_of(",[");
    // Held to the end of the open: the table may be read again meanwhile.
    const std::shared_ptr<const UnitTable> units = currentUnits();
    const Unit* unit = units->find(address.substr(0, split));
    if (!unit) return TQ_ENOTFOUND;
    const std::string_view rest = split == std::string_view::npos ? std::string_view() : address.substr(split);
    if (unit->backend == Backend::lan) return openLan(*unit, rest, link);
    if (!rest.empty() && rest[0] != ',') return TQ_EADDRESS;
    const std::string_view device = rest.empty() ? rest : rest.substr(1);
    int primary = -1, secondary = -1;
    // primary stays -1 when the unit itself is meant; MapLink::open() tells a unit session from a
    // device session by it.
    if (!rest.empty() && unit->kind == TQ_KIND_GPIB && !readDeviceAddress(device, primary, secondary)) return TQ_EADDRESS;
    switch (unit->backend) {
    case Backend::serial:
        if (!rest.empty()) return TQ_EADDRESS;
        return SerialLink::open(unit->arguments[0], link);
    case Backend::tcp:
    case Backend::gpio: {
        if (!rest.empty()) return TQ_EADDRESS;
        std::string host;
        std::uint16_t port = 0;
        splitHostPort(unit->arguments[0], host, port, 0);
        int fd = -1;
        if (const int e = connectTcp(host, port, Deadline::after(connectTimeout), fd)) return e;
        if (unit->backend == Backend::gpio)
            link = std::make_unique<GpioLink>(fd);
        else
            link = std::make_unique<StreamLink>(fd);
        return 0;
    }
    case Backend::vxi11: {
        std::string host;
        std::uint16_t port = 0;
        splitHostPort(unit->arguments[0], host, port, 0);
        if (!rest.empty() && unit->kind != TQ_KIND_GPIB) return TQ_EADDRESS;
        // rest still begins with its comma, so a device name "gpib0" and the address 5 join to
        // "gpib0,5".
        return openVxi11(host, port, unit->arguments[1] + std::string(rest), link);
    }
    case Backend::vxi:
    case Backend::scpi: {
        // A vxi unit alone is the mainframe's interface (logical address 0); a SCPI driver
        // speaks only for an instrument of its mainframe.
        const bool driver = unit->backend == Backend::scpi;
        int la = 0;
        // A driver needs an address from 1 to 255, so leaving it out is refused; a vxi unit may
        // leave it out and keeps 0.
        if (driver ? !readNumber(device, 1, 255, la) : !rest.empty() && !readNumber(device, 0, 255, la)) return TQ_EADDRESS;
        // The first argument of a scpi unit names the vxi unit of its mainframe, and the
        // connection goes to that unit's host.
        const Unit* frame = driver ? units->find(unit->arguments[0]) : unit;
        if (!frame || frame->backend != Backend::vxi) return TQ_ENOTFOUND;
        std::string host;
        std::uint16_t port = 0;
        splitHostPort(frame->arguments[0], host, port, 0);
        int fd = -1;
        if (const int e = connectTcp(host, port, Deadline::after(connectTimeout), fd)) return e;
        return VxiLink::open(fd, la, driver, link);
    }
    case Backend::gpib: return GpibLink::open(std::stoi(unit->arguments[0]), primary, secondary, link);
    case Backend::map: return MapLink::open(*unit, primary, secondary, link);
    // Lan units have already gone to openLan() above.
    case Backend::lan: break;
    }
    return TQ_EADDRESS;
}

}  // namespace qel::tq
