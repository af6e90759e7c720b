/*
 * Builds and keeps the list of known interfaces and the instruments on them. Interfaces enter
 * through discovery of the whole machine or through a request for a single one, and both go
 * through record, which keeps duplicates out. A scan then fills in the instruments bus by bus and
 * refreshes the cached total. There is no locking here: callers must take turns.
 */
#include "probe/discovery.h"

#include <cstring>
#include <strings.h>
#include <thread>

#include "probe/gpibscan.h"
#include "probe/identify.h"
#include "probe/niboard.h"
#include "probe/tarqbinding.h"
#include "probe/waiting.h"

namespace qel::probe {

namespace {

// Kinds the remote-interface request accepts but cannot establish.
bool unreachableKind(int kind) { return kind >= 11 && kind <= 14; }

bool sameHost(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

// Runs on the bus's own thread and changes that bus alone. Identification follows the complete
// scan.
void scanOne(KnownInterface& bus, bool identifyFound) {
    scanInterface(bus);
    if (!identifyFound) return;
    for (FoundInstrument& found : bus.instruments) identify(bus, found);
}

}  // namespace

void copyField(char* field, std::size_t size, const std::string& text) {
    // Leaves a byte for the terminator, so size must be at least 1: a field of 32 takes up to 31
    // bytes. Bytes after the terminator keep their old content.
    const std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

Discovery& Discovery::instance() {
    static Discovery discovery;
    return discovery;
}

void Discovery::forget() {
    interfaces_.clear();
    cachedTotal_ = 0;
}

// The pointer leads into the vector, so it holds only until an interface is added or the list is
// cleared.
KnownInterface* Discovery::find(int unit, int kind, bool remote, const std::string& host) {
    for (KnownInterface& known : interfaces_)
        if (known.unit == unit && known.kind == kind && known.remote == remote && sameHost(known.host, host)) return &known;
    return nullptr;
}

bool Discovery::record(KnownInterface found) {
    if (find(found.unit, found.kind, found.remote, found.host)) return false;
    interfaces_.push_back(std::move(found));
    return true;
}

void Discovery::discoverWhenEmpty() {
    if (!interfaces_.empty()) return;
    discoverTarqUnits();
    for (const int unit : niUnits)
        if (openNiBoard(unit)) record({PROBE_KIND_NI_GPIB, unit, niBoardName(unit), false, "", {}});
}

void Discovery::discoverTarqUnits() {
    const TarqEntries* tq = tarqEntries();
    if (!tq) return;
    const std::int32_t* units = nullptr;
    if (tq->tq_getlulist(&units) || !units) return;
    std::vector<std::int32_t> numbers;
    // A negative number ends the list. The numbers are copied first, so the calls below do not
    // depend on the library's array.
    for (const std::int32_t* u = units; *u >= 0; ++u) numbers.push_back(*u);
    for (const std::int32_t unit : numbers) {
        tq_luinfo info{};
        if (tq->tq_getluinfo(unit, &info)) continue;
        // Opened merely to see whether the unit responds, and closed again once recorded.
        const std::int32_t id = tq->tq_open(info.name);
        if (!id) continue;
        record({busKindOfUnit(info.kind, info.card), unit, info.name, false, "", {}});
        tq->tq_close(id);
    }
}

bool Discovery::establish(const ProbeIntfRecord& wanted) {
    if (wanted.busKind == PROBE_KIND_NI_GPIB) {
        // Boards of this machine only.
        if (wanted.remote || !openNiBoard(wanted.unit)) return false;
        // The result is ignored because an interface that is already known is just as good.
        record({PROBE_KIND_NI_GPIB, wanted.unit, niBoardName(wanted.unit), false, "", {}});
        return true;
    }
    const TarqEntries* tq = tarqEntries();
    if (!tq || unreachableKind(wanted.busKind)) return false;
    const std::int32_t* units = nullptr;
    if (tq->tq_getlulist(&units) || !units) return false;
    std::vector<std::int32_t> numbers;
    for (const std::int32_t* u = units; *u >= 0; ++u) numbers.push_back(*u);
    // The field may be filled to its last byte without a terminator, so the length is bounded.
    const std::string host(wanted.host, strnlen(wanted.host, sizeof wanted.host));
    for (const std::int32_t unit : numbers) {
        tq_luinfo info{};
        if (tq->tq_getluinfo(unit, &info)) continue;
        if (!wanted.remote) {
            if (unit != wanted.unit) continue;
            // The kind is the caller's, not one derived from the unit, so that a later find with
            // the same request matches.
            record({wanted.busKind, unit, info.name, false, "", {}});
            return true;
        }
        // A remote interface is reached through a LAN unit of this machine, so each is tried until
        // one opens.
        if (info.kind != TQ_KIND_LAN) continue;
        // For unit 7 on host h through a unit named lan, this gives "lan[h]:7".
        const std::string name = std::string(info.name) + "[" + host + "]:" + std::to_string(wanted.unit);
        const std::int32_t id = tq->tq_open(name.c_str());
        if (!id) {
            tq->tq_geterrstr(tq->tq_geterrno());
            continue;
        }
        record({wanted.busKind, wanted.unit, name, true, host, {}});
        tq->tq_close(id);
        waitRemote();
        return true;
    }
    return false;
}

// The threads hold references into the interface list, so it must not grow or shrink until all are
// joined.
int Discovery::scan(int unit, bool identifyFound) {
    // Each bus is probed address by address; separate buses are probed side by side.
    std::vector<std::thread> buses;
    for (KnownInterface& bus : interfaces_)
        if (unit < 0 || bus.unit == unit) buses.emplace_back(scanOne, std::ref(bus), identifyFound);
    for (std::thread& bus : buses) bus.join();
    cachedTotal_ = 0;
    // Counts every interface, not just those scanned: with 3 instruments known on one bus and 2
    // found on the other by this scan, the total is 5.
    for (const KnownInterface& bus : interfaces_) cachedTotal_ += static_cast<int>(bus.instruments.size());
    return cachedTotal_;
}

}  // namespace qel::probe
