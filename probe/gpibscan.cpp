/*
 * Finds which addresses on an interface hold an instrument and records them with empty
 * identification fields. A GPIB scan gets the board's own address first, probes the plain
 * primaries, then tries secondary addresses on those that stayed silent, and records its findings
 * once all probing is over. Both bus libraries share that path through a base class and supply
 * their own address query and group test. A VXI interface is simply asked for its servants.
 */
#include "probe/gpibscan.h"

#include <algorithm>
#include <map>

#include "probe/gpibaddresses.h"
#include "probe/identify.h"
#include "probe/niboard.h"
#include "probe/tarqbinding.h"
#include "probe/waiting.h"

namespace qel::probe {

namespace {

constexpr int lastPrimary = 30;
constexpr int lastSecondary = 31;
constexpr int servantLimit = 42;
// Command bytes count up from these bases: primary 5 listens at 32 + 5 = 37. Primary 30 gives 62,
// the last value below unlisten.
constexpr char unlisten = 63, talkBase = 64, listenBase = 32;
constexpr std::int32_t statusNdac = 3, statusAddress = 8;

struct Probe {
    int primary;
    int secondary;  // -1: none
};

enum class Heard { nobody, listener, undecided, busFailure };

// One GPIB bus, probed for listeners. Several addresses may be tested at once: a group
// nobody listens in is silent as a whole, so only the groups that hear a listener are
// split, and an empty bus costs one test per secondary address instead of one per
// address and secondary.
class Bus {
public:
    virtual ~Bus() = default;
    virtual int ownAddress() = 0;

    // The probes of group that hold a listener; false after a bus failure.
    bool listeners(const std::vector<Probe>& group, std::vector<Probe>& heard) {
        if (group.empty()) return true;
        const Heard answer = test(group);
        if (answer == Heard::busFailure) return false;
        if (answer == Heard::nobody) return true;
        if (group.size() == 1) {
            if (answer == Heard::listener) heard.push_back(group.front());
            return true;
        }
        // The left half goes first, and a failure there skips the right half. With one listener at
        // 5 among 30 addresses, the groups that hear it shrink 30, 15, 7, 4, 2, 1, and 11 tests
        // settle it.
        const auto half = group.begin() + static_cast<std::ptrdiff_t>(group.size() / 2);
        return listeners({group.begin(), half}, heard) && listeners({half, group.end()}, heard);
    }

private:
    virtual Heard test(const std::vector<Probe>& group) = 0;
};

// A unit of the instrument I/O library: addresses the group and watches NDAC.
class TarqBus : public Bus {
public:
    TarqBus(const TarqEntries& tq, const KnownInterface& bus) : tq_(tq), bus_(bus) {}

    int ownAddress() override {
        std::int32_t address = defaultOwnAddress;
        if (const std::int32_t id = tq_.tq_open(bus_.name.c_str())) {
            if (tq_.tq_gpibbusstatus(id, statusAddress, &address)) address = defaultOwnAddress;
            tq_.tq_close(id);
            settled();
        }
        // Kept to five bits and stored, because each group test names it as the talker; this must
        // run before the first test.
        own_ = address & 0x1f;
        return own_;
    }

private:
    Heard test(const std::vector<Probe>& group) override {
        const std::int32_t id = tq_.tq_open(bus_.name.c_str());
        if (!id) return Heard::busFailure;
        tq_.tq_timeout(id, 10);
        // Unlisten drops earlier listeners, then the board becomes talker and the group listeners.
        // With own address 21, primary 5 and secondary 2 the bytes are 63, 85, 37, 98.
        std::string bytes{unlisten, static_cast<char>(talkBase + own_)};
        for (const Probe& p : group) {
            bytes += static_cast<char>(listenBase + p.primary);
            if (p.secondary >= 0) bytes += static_cast<char>(secondaryBase + p.secondary);
        }
        if (tq_.tq_gpibsendcmd(id, bytes.data(), static_cast<std::int32_t>(bytes.size()))) {
            tq_.tq_close(id);
            settled();
            // A refused command does not tell which member of a group is at fault, so the group is
            // split. Primary 0 refused on its own is taken as a bus failure, which ends the scan;
            // another address counts as empty.
            if (group.size() > 1) return Heard::undecided;
            return group.front().primary == 0 ? Heard::busFailure : Heard::nobody;
        }
        // While ATN is asserted every device joins the handshake, listener or not. Once it is
        // released only addressed listeners hold NDAC, so this and the wait must come before the
        // status is read.
        tq_.tq_gpibatnctl(id, 0);
        waitSettle();
        std::int32_t ndac = 0;
        if (tq_.tq_gpibbusstatus(id, statusNdac, &ndac)) ndac = 0;
        tq_.tq_close(id);
        settled();
        return ndac ? Heard::listener : Heard::nobody;
    }

    void settled() const {
        if (bus_.remote) waitRemote();
    }

    const TarqEntries& tq_;
    const KnownInterface& bus_;
    int own_ = defaultOwnAddress;
};

// A board of the 488.2 bus library, which tests one address at a time.
class NiBus : public Bus {
public:
    explicit NiBus(int unit) : unit_(unit) {}
    int ownAddress() override { return niOwnAddress(unit_); }

private:
    Heard test(const std::vector<Probe>& group) override {
        // Answering undecided without touching the bus sends the recursion down to single
        // addresses. A failed test there reads as no listener, so this class never reports a bus
        // failure.
        if (group.size() > 1) return Heard::undecided;
        return niListener(unit_, group.front().primary, group.front().secondary) ? Heard::listener : Heard::nobody;
    }

    int unit_;
};

bool contains(const std::vector<Probe>& probes, int primary) {
    return std::any_of(probes.begin(), probes.end(), [&](const Probe& p) { return p.primary == primary; });
}

void addInstrument(KnownInterface& bus, int primary, int secondary) {
    for (const FoundInstrument& known : bus.instruments)
        if (known.primary == primary && known.secondary == secondary) return;
    bus.instruments.push_back({primary, secondary, {}, {}});
}

void scanGpib(Bus& bus, KnownInterface& found) {
    const int own = bus.ownAddress();
    std::vector<Probe> plain;
    for (int p = 0; p <= lastPrimary; ++p)
        if (p != own) plain.push_back({p, -1});
    std::vector<Probe> plainListeners;
    if (!bus.listeners(plain, plainListeners)) return;

    // Secondary addresses, for the primaries that nobody answered without one.
    std::map<int, std::vector<int>> extended;
    std::vector<Probe> silent;
    for (const Probe& p : plain)
        if (!contains(plainListeners, p.primary)) silent.push_back(p);
    for (int s = 0; s <= lastSecondary && !silent.empty(); ++s) {
        std::vector<Probe> group, heard;
        for (const Probe& p : silent) group.push_back({p.primary, s});
        if (!bus.listeners(group, heard)) return;
        for (const Probe& h : heard) extended[h.primary].push_back(s);
        if (s > 0) continue;
        // A command module at secondary 0 answers for the secondaries behind it.
        for (const Probe& h : heard) {
            // The module's own list replaces probing: its primary leaves the silent ones, so
            // secondaries 1 and up are not tried there. With an empty list the primary stays and
            // is probed like the others.
            const std::vector<int> behind = commandModuleAt(found, h.primary);
            if (behind.empty()) continue;
            extended[h.primary].insert(extended[h.primary].end(), behind.begin(), behind.end());
            std::erase_if(silent, [&](const Probe& p) { return p.primary == h.primary; });
        }
    }

    for (const Probe& p : plain) {
        if (contains(plainListeners, p.primary)) addInstrument(found, p.primary, -1);
        for (const int s : extended[p.primary]) addInstrument(found, p.primary, s);
    }
}

void scanVxi(const TarqEntries& tq, KnownInterface& found) {
    const std::int32_t id = tq.tq_open(found.name.c_str());
    if (!id) return;
    std::int32_t servants[servantLimit + 1];
    // Entries the library leaves unwritten stay -1 and end the list.
    std::fill(std::begin(servants), std::end(servants), -1);
    const bool listed = tq.tq_vxiservants(id, servantLimit, servants) == 0;
    tq.tq_close(id);
    if (!listed) return;
    for (int k = 0; k < servantLimit && servants[k] >= 0; ++k) addInstrument(found, servants[k], -1);
}

}  // namespace

void scanInterface(KnownInterface& bus) {
    // Handled before the other library is looked up, so these boards can be scanned without it.
    if (bus.kind == PROBE_KIND_NI_GPIB) {
        NiBus board(bus.unit);
        scanGpib(board, bus);
        return;
    }
    const TarqEntries* tq = tarqEntries();
    if (!tq) return;
    switch (bus.kind) {
    case PROBE_KIND_XOIB:
    case PROBE_KIND_GPIB: {
        TarqBus unit(*tq, bus);
        scanGpib(unit, bus);
        break;
    }
    case PROBE_KIND_VXI: scanVxi(*tq, bus); break;
    default: break;
    }
}

}  // namespace qel::probe
