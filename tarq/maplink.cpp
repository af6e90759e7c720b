/*
 * Routes the operations of one session to the links of other units, the way a GPIB interface
 * routes them to the instruments on its bus. A session stands either for one mapped device, which
 * every read and write goes to, or for the whole unit, where command bytes first set the
 * listeners, the talker and the serial poll mode that later reads and writes follow. Links are
 * opened through endpoint(), and operations reach them through onListeners() or onDevices(), which
 * both stop at the first error.
 */
#include "tarq/maplink.h"

#include <algorithm>

#include "tarq/buscommands.h"
#include "tarq/busrequests.h"
#include "tarq/opening.h"
#include "tarq/tarq.h"
#include "tarq/unittable.h"

namespace qel::tq {

namespace {

constexpr int ownAddress = 0;

}  // namespace

// Each argument of the unit reads "address=unit", so "5=dmm" puts unit dmm at address 5. A device
// session opens its device here, so that an unknown or unreachable one fails the open and not the
// first read.
int MapLink::open(const Unit& unit, int primary, int secondary, std::unique_ptr<Link>& link) {
    std::unique_ptr<MapLink> map(new MapLink());
    for (const std::string& entry : unit.arguments) {
        const std::size_t equals = entry.find('=');
        map->endpoints_[std::stoi(entry.substr(0, equals))].unit = entry.substr(equals + 1);
    }
    if (primary >= 0) {
        if (secondary >= 0) return TQ_EADDRESS;
        int error = 0;
        if (!map->endpoint(primary, error)) return error;
        map->device_ = primary;
    }
    link = std::move(map);
    return 0;
}

Link* MapLink::endpoint(int address, int& error) {
    Endpoint& e = endpoints_[static_cast<std::size_t>(address)];
    if (e.link) return e.link.get();
    if (e.unit.empty()) {
        error = TQ_ENOLISTENER;
        return nullptr;
    }
    // A map of maps could name itself; only units with their own transport are devices.
    const std::shared_ptr<const UnitTable> units = currentUnits();
    const Unit* unit = units->find(e.unit);
    if (!unit) {
        error = TQ_ENOTFOUND;
        return nullptr;
    }
    if (unit->backend == Backend::map || unit->backend == Backend::lan) {
        error = TQ_EADDRESS;
        return nullptr;
    }
    std::unique_ptr<Link> link;
    if ((error = openLink(e.unit, link)) || (error = link->setTimeout(timeout()))) return nullptr;
    // The link is stored only once it is open and has taken the time-out; after a failure the slot
    // stays empty and the next use tries again.
    e.link = std::move(link);
    return e.link.get();
}

int MapLink::setTimeout(std::int32_t milliseconds) {
    // The base class takes the value first, so a refused one reaches no device. Links not open yet
    // get it from endpoint() later.
    if (const int error = Link::setTimeout(milliseconds)) return error;
    for (Endpoint& e : endpoints_)
        if (e.link) e.link->setTimeout(milliseconds);
    return 0;
}

// In a unit session, unmapped listener addresses and the unit's own are passed over; when nothing
// is left the answer is TQ_ENOLISTENER. An error ends the walk, but listeners at lower addresses
// have by then carried the operation out.
template <class Operation>
int MapLink::onListeners(Operation operation) {
    if (device_ >= 0) {
        int error = 0;
        Link* link = endpoint(device_, error);
        return link ? operation(*link) : error;
    }
    bool any = false;
    for (int a = 0; a < addresses; ++a) {
        if (a == ownAddress || !(listeners_ & (1u << a)) || endpoints_[static_cast<std::size_t>(a)].unit.empty()) continue;
        int error = 0;
        Link* link = endpoint(a, error);
        if (!link) return error;
        if ((error = operation(*link))) return error;
        any = true;
    }
    return any ? 0 : TQ_ENOLISTENER;
}

// Unlike onListeners(), a unit session here ignores who is addressed, opens the mapped devices as
// it comes to them, and answers 0 when none is mapped.
template <class Operation>
int MapLink::onDevices(Operation operation) {
    if (device_ >= 0) return onListeners(operation);
    for (int a = 1; a < addresses; ++a) {
        if (endpoints_[static_cast<std::size_t>(a)].unit.empty()) continue;
        int error = 0;
        Link* link = endpoint(a, error);
        if (!link) return error;
        if ((error = operation(*link))) return error;
    }
    return 0;
}

int MapLink::enableServiceRequests(bool on) {
    return onDevices([&](Link& l) { return l.enableServiceRequests(on); });
}

int MapLink::serviceRequest(bool& requested) {
    requested = false;
    return onDevices([&](Link& l) {
        bool one = false;
        const int error = l.serviceRequest(one);
        // One device's request does not end the walk: the answers are joined, so one call can take
        // up requests from several devices.
        requested = requested || one;
        return error;
    });
}

// The shortest period wins and -1 counts as no period: links answering -1, 200 and 50 give 50.
// Devices not opened yet are left out.
void MapLink::srqWaits(std::vector<int>& descriptors, std::int32_t& period) const {
    period = -1;
    for (const Endpoint& e : endpoints_) {
        if (!e.link) continue;
        std::int32_t each = -1;
        e.link->srqWaits(descriptors, each);
        if (each >= 0 && (period < 0 || each < period)) period = each;
    }
}

int MapLink::receive(char* buffer, std::int32_t count, int term, const Deadline& deadline, std::int32_t& got,
                     bool& end) {
    got = 0;
    end = false;
    const int from = source();
    if (from < 0 || from == ownAddress) return TQ_ENOLISTENER;
    int error = 0;
    Link* link = endpoint(from, error);
    if (!link) return error;
    if (!serialPoll_ || device_ >= 0) return link->receive(buffer, count, term, deadline, got, end);
    // A serial poll: the talker's status byte, sent with END.
    std::uint8_t status = 0;
    if ((error = link->readStb(status))) return error;
    buffer[0] = static_cast<char>(status);
    got = 1;
    end = true;
    return 0;
}

void MapLink::giveBack(const char* bytes, std::size_t size) {
    const int from = source();
    if (from < 0 || from == ownAddress) return;
    if (Link* link = endpoints_[static_cast<std::size_t>(from)].link.get()) link->giveBack(bytes, size);
}

void MapLink::answered() {
    Link::answered();
    const int from = source();
    if (from < 0 || from == ownAddress) return;
    if (Link* link = endpoints_[static_cast<std::size_t>(from)].link.get()) link->answered();
}

// With no talker, or before the talker's link is open, the answer is true, as this const method
// does not open a link to ask.
bool MapLink::carriesEnd() const {
    const int from = source();
    if (from < 0 || from == ownAddress) return true;
    const Endpoint& e = endpoints_[static_cast<std::size_t>(from)];
    return !e.link || e.link->carriesEnd();
}

// Listeners may take different amounts, and the smallest is reported: if 10 bytes are sent and two
// listeners take 10 and 6, actual is 6. On an error actual stays 0, even if some listeners took
// data.
int MapLink::write(const char* buffer, std::int32_t count, bool end, std::int32_t& actual) {
    actual = 0;
    std::int32_t written = count;
    const int error = onListeners([&](Link& l) {
        std::int32_t n = 0;
        const int e = l.write(buffer, count, end, n);
        written = std::min(written, n);
        return e;
    });
    if (!error) actual = written;
    return error;
}

int MapLink::command(std::uint8_t byte) {
    // The top bit is dropped before decoding. Listen addresses add up in a bit mask until
    // unlisten, while a new talk address replaces the old one: 0x25 sets bit 5 of listeners_, 0x45
    // makes 5 the talker. Bytes below the listen range fail every comparison and end in the
    // switch.
    const std::uint8_t c = byte & 0x7f;
    if (c >= listenBase && c < unlisten) {
        listeners_ |= 1u << (c - listenBase);
    } else if (c == unlisten) {
        listeners_ = 0;
    } else if (c >= talkBase && c < untalk) {
        talker_ = c - talkBase;
    } else if (c == untalk) {
        talker_ = -1;
    } else if (c >= secondaryBase) {
        // Each mapped device is a whole unit: secondary addresses select nothing more.
    } else {
        switch (c) {
        case goToLocal: return onListeners([](Link& l) { return l.local(); });
        case selectedClear: newMessage(); return onListeners([](Link& l) { return l.clear(); });
        case groupTrigger: return onListeners([](Link& l) { return l.trigger(); });
        case deviceClear: newMessage(); return onDevices([](Link& l) { return l.clear(); });
        case serialPollEnable: serialPoll_ = true; return 0;
        case serialPollDisable: serialPoll_ = false; return 0;
        case takeControl: return TQ_ENOTSUPPORTED;
        default: return 0;  // the universal commands with nothing to route
        }
    }
    return 0;
}

int MapLink::sendCommand(const std::uint8_t* bytes, std::int32_t count) {
    if (device_ >= 0) return TQ_ENOTSUPPORTED;
    for (std::int32_t k = 0; k < count; ++k)
        if (const int error = command(bytes[k])) return error;
    return 0;
}

// A unit session drops only its own message, addressing and poll state; the mapped devices
// themselves are not cleared.
int MapLink::clear() {
    newMessage();
    if (device_ >= 0) return onListeners([](Link& l) { return l.clear(); });
    // Interface clear: nobody addressed any more.
    talker_ = -1;
    listeners_ = 0;
    serialPoll_ = false;
    return 0;
}

// A device session locks its device; the map unit itself is held by this session alone
// (an interface a program captures for its transactions).
int MapLink::lock() {
    if (device_ >= 0) return onListeners([](Link& l) { return l.lock(); });
    if (unitLocked_) return TQ_ELOCKED;
    unitLocked_ = true;
    return 0;
}

int MapLink::unlock() {
    if (device_ >= 0) return onListeners([](Link& l) { return l.unlock(); });
    if (!unitLocked_) return TQ_ENOTLOCKED;
    unitLocked_ = false;
    return 0;
}

int MapLink::trigger() { return device_ >= 0 ? onListeners([](Link& l) { return l.trigger(); }) : TQ_ENOTSUPPORTED; }
int MapLink::remote() { return device_ >= 0 ? onListeners([](Link& l) { return l.remote(); }) : 0; }
int MapLink::local() { return device_ >= 0 ? onListeners([](Link& l) { return l.local(); }) : 0; }

// A unit session gets a status byte by sending serial poll enable and a talk address, then
// reading.
int MapLink::readStb(std::uint8_t& status) {
    return device_ >= 0 ? onListeners([&](Link& l) { return l.readStb(status); }) : TQ_ENOTSUPPORTED;
}

int MapLink::atn(bool) { return device_ >= 0 ? TQ_ENOTSUPPORTED : 0; }
int MapLink::ren(bool) { return device_ >= 0 ? TQ_ENOTSUPPORTED : 0; }

int MapLink::busStatus(std::int32_t request, std::int32_t& value) {
    switch (request) {
    case requestSrq: value = 0; return 0;  // no service requests reach a map unit
    case requestListener: {
        value = 0;
        // The answer is 1 if at least one listener is mapped, found without opening its link;
        // listeners at unmapped addresses do not count.
        for (int a = 1; a < addresses; ++a)
            if (listeners_ & (1u << a) && !endpoints_[static_cast<std::size_t>(a)].unit.empty()) value = 1;
        return 0;
    }
    case requestSystemController:
    case requestController: value = 1; return 0;
    case requestAddress: value = ownAddress; return 0;
    default: return TQ_EPARAM;
    }
}

}  // namespace qel::tq
