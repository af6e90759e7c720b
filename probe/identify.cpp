#include "probe/identify.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "probe/niboard.h"
#include "probe/replies.h"
#include "probe/tarqbinding.h"

namespace qel::probe {

namespace {

constexpr int idnLimit = 80;
constexpr int listLimit = 256;

bool isGpib(int kind) { return kind == PROBE_KIND_XOIB || kind == PROBE_KIND_GPIB; }

std::string deviceAddress(const KnownInterface& bus, int primary, int secondary) {
    std::string address = bus.name + "," + std::to_string(primary);
    if (secondary >= 0) address += "," + std::to_string(secondary);
    return address;
}

// Sends the query with END through the instrument I/O library and reads the answer up to
// a line feed or limit bytes; false when any step fails.
bool tarqAsk(const TarqEntries& tq, const std::string& address, int timeout, const std::string& query, int limit,
             std::string& answer) {
    const std::int32_t id = tq.tq_open(address.c_str());
    if (!id) return false;
    std::int32_t written = 0, reason = 0, got = 0;
    std::string buffer(static_cast<std::size_t>(limit), '\0');
    const bool answered = tq.tq_timeout(id, timeout) == 0
                          && tq.tq_write(id, query.data(), static_cast<std::int32_t>(query.size()), 1, &written) == 0
                          && tq.tq_termchr(id, '\n') == 0 && tq.tq_read(id, buffer.data(), limit, &reason, &got) == 0;
    tq.tq_close(id);
    if (!answered) return false;
    buffer.resize(static_cast<std::size_t>(std::clamp(got, 0, limit)));
    answer = std::move(buffer);
    return true;
}

// The resource manager's record of the VXI device at the address; false when unreadable.
bool rmInfoAt(const TarqEntries& tq, const std::string& address, int logicalAddress, tq_rminfo& info) {
    const std::int32_t id = tq.tq_open(address.c_str());
    if (!id) return false;
    const bool read = tq.tq_vxirminfo(id, logicalAddress, &info) == 0;
    tq.tq_close(id);
    return read;
}

bool namesScpi(const char* card) {
    std::string upper;
    for (const char* c = card; *c; ++c) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    return upper.find("SCPI") != std::string::npos;
}

// The SCPI interface that serves the VXI interface; empty when there is none.
std::string scpiInterfaceOf(const TarqEntries& tq, const KnownInterface& bus) {
    const std::int32_t* units = nullptr;
    if (tq.tq_getlulist(&units) || !units) return {};
    std::vector<std::int32_t> numbers;
    for (const std::int32_t* u = units; *u >= 0; ++u) numbers.push_back(*u);
    std::string fallback;
    for (const std::int32_t unit : numbers) {
        tq_luinfo info{};
        if (tq.tq_getluinfo(unit, &info)) continue;
        const std::string name(info.name, strnlen(info.name, sizeof info.name));
        if (bus.remote) {
            if (name == "pscpi") return name;
            if (name == "iscpi") fallback = name;
        } else if (info.kind == TQ_KIND_SCPI && namesScpi(info.card) && info.interface_name &&
                   bus.name == info.interface_name) {
            return name;
        }
    }
    return fallback;
}

// A VXI device with a commander is spoken to through the SCPI interface serving its
// interface, when there is one.
std::string vxiAddress(const TarqEntries& tq, const KnownInterface& bus, int logicalAddress) {
    const std::string direct = deviceAddress(bus, logicalAddress, -1);
    tq_rminfo info{};
    if (!rmInfoAt(tq, direct, logicalAddress, info) || info.commander == TQ_NO_COMMANDER) return direct;
    const std::string scpi = scpiInterfaceOf(tq, bus);
    return scpi.empty() ? direct : scpi + "," + std::to_string(logicalAddress);
}

// The query and its answer at the address, through the library of the interface.
bool ask(const KnownInterface& bus, int primary, int secondary, const std::string& query, int limit,
         std::string& answer) {
    if (bus.kind == PROBE_KIND_NI_GPIB) return niAsk(bus.unit, primary, secondary, query, limit, answer);
    const TarqEntries* tq = tarqEntries();
    const bool gpib = isGpib(bus.kind);
    if (!tq || (!gpib && bus.kind != PROBE_KIND_VXI)) return false;
    if (!gpib) return tarqAsk(*tq, vxiAddress(*tq, bus, primary), 5000, query, limit, answer);
    return tarqAsk(*tq, deviceAddress(bus, primary, secondary), 1500, query, limit, answer);
}

// A VXI device that does not answer is named by its resource manager's model text.
bool identifyByModelText(const KnownInterface& bus, FoundInstrument& instrument) {
    const TarqEntries* tq = tarqEntries();
    if (!tq || (bus.kind != PROBE_KIND_VXI_LIKE && bus.kind != PROBE_KIND_VXI)) return false;
    tq_rminfo info{};
    if (!rmInfoAt(*tq, deviceAddress(bus, instrument.primary, -1), instrument.primary, info)) return false;
    instrument.idn.assign(info.model, strnlen(info.model, sizeof info.model));
    instrument.model = modelTextKey(instrument.idn);
    return true;
}

}  // namespace

bool identify(const KnownInterface& bus, FoundInstrument& instrument) {
    std::string reply;
    if (!ask(bus, instrument.primary, instrument.secondary, "*IDN?\n", idnLimit, reply))
        return identifyByModelText(bus, instrument);
    instrument.idn = std::string(trimReply(reply));
    instrument.model = modelKey(instrument.idn);
    return true;
}

std::vector<int> commandModuleAt(const KnownInterface& bus, int primary) {
    FoundInstrument module{primary, 0, {}, {}};
    if (!identify(bus, module) || module.model.find("GPIB-VXI") == std::string::npos) return {};
    std::string list;
    if (!ask(bus, primary, 0, "Laddrs?\n", listLimit, list)) return {};
    return commandModuleSecondaries(list);
}

}  // namespace qel::probe
