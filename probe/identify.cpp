#include "probe/identify.h"

#include <algorithm>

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

// The query and its answer at the address, through the library of the interface.
bool ask(const KnownInterface& bus, int primary, int secondary, const std::string& query, int limit,
         std::string& answer) {
    if (bus.kind == PROBE_KIND_NI_GPIB) return niAsk(bus.unit, primary, secondary, query, limit, answer);
    const TarqEntries* tq = tarqEntries();
    const bool gpib = isGpib(bus.kind);
    if (!tq || (!gpib && bus.kind != PROBE_KIND_VXI)) return false;
    return tarqAsk(*tq, deviceAddress(bus, primary, gpib ? secondary : -1), gpib ? 1500 : 5000, query, limit, answer);
}

}  // namespace

bool identify(const KnownInterface& bus, FoundInstrument& instrument) {
    std::string reply;
    if (!ask(bus, instrument.primary, instrument.secondary, "*IDN?\n", idnLimit, reply)) return false;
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
