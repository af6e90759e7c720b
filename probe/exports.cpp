// The library's five exports over the one discovery state.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "probe/busprobe.h"
#include "probe/discovery.h"
#include "probe/identify.h"

using qel::probe::copyField;
using qel::probe::Discovery;
using qel::probe::FoundInstrument;
using qel::probe::KnownInterface;

namespace {

// Held by each export that touches the discovery state, for its whole run, as pointers into that
// state are used throughout.
std::mutex turns;

// The model key's whole room: its field and the two continuations after it.
constexpr std::size_t modelRoom = sizeof ProbeInstrRecord::model + sizeof ProbeInstrRecord::model2
                                  + sizeof ProbeInstrRecord::model3;

// Starts from the record's address because the text runs past the end of model. The field lies at
// offset 136, and its 96 bytes of room end exactly at the record's 232.
char* modelText(ProbeInstrRecord& record) { return reinterpret_cast<char*>(&record) + offsetof(ProbeInstrRecord, model); }

void fillInstrument(ProbeInstrRecord& record, const KnownInterface& bus, const FoundInstrument& found) {
    record.unit = bus.unit;
    record.busKind = bus.kind;
    record.primary = found.primary;
    record.secondary = found.secondary;
    copyField(record.idn, sizeof record.idn, found.idn);
    record.remote = bus.remote ? 1 : 0;
    copyField(record.host, sizeof record.host, bus.host);
    // The key runs on through the two continuation fields.
    copyField(modelText(record), modelRoom, found.model);
}

// Every known instrument, in the order of their interfaces; nil when there is none.
ProbeInstrRecord* instrumentArray(const Discovery& discovery, int total) {
    if (total <= 0) return nullptr;
    // Zeroed memory leaves no stray bytes behind the texts, which are copied without padding. The
    // caller releases the block with freeHeapMem.
    auto* records = static_cast<ProbeInstrRecord*>(std::calloc(static_cast<std::size_t>(total), sizeof(ProbeInstrRecord)));
    if (!records) return nullptr;
    // The total bounds the writes, so the block cannot be overrun even if the lists held more.
    int k = 0;
    for (const KnownInterface& bus : discovery.interfaces())
        for (const FoundInstrument& found : bus.instruments)
            if (k < total) fillInstrument(records[k++], bus, found);
    return records;
}

// Record fields come from the caller and may lack a terminator.
std::string hostOf(const char* field, std::size_t size) { return {field, strnlen(field, size)}; }

}  // namespace

extern "C" {

// The count is stored before the array is allocated, so a null result can come with a count above
// zero when memory runs out.
__attribute__((visibility("default"))) ProbeIntfRecord* findAllInterfaces(int32_t, int32_t* count, uint8_t rescan) {
    const std::lock_guard hold(turns);
    Discovery& discovery = Discovery::instance();
    if (rescan) discovery.forget();
    discovery.discoverWhenEmpty();
    const auto known = static_cast<int32_t>(discovery.interfaces().size());
    if (count) *count = known;
    if (known == 0) return nullptr;
    auto* records = static_cast<ProbeIntfRecord*>(std::calloc(static_cast<std::size_t>(known), sizeof(ProbeIntfRecord)));
    if (!records) return nullptr;
    for (int32_t k = 0; k < known; ++k) {
        records[k].busKind = discovery.interfaces()[static_cast<std::size_t>(k)].kind;
        records[k].unit = discovery.interfaces()[static_cast<std::size_t>(k)].unit;
    }
    return records;
}

// The unit argument works both ways: it is read as the unit to scan when PROBE_ONE_UNIT is set,
// and on return holds the number of interfaces. Flags of 6 with unit 7 scan and identify unit 7,
// while the array still lists every instrument known.
__attribute__((visibility("default"))) ProbeInstrRecord* findAllInstr(int32_t, int32_t* unitOrCount, int32_t* count,
                                                                      uint32_t flags) {
    const std::lock_guard hold(turns);
    Discovery& discovery = Discovery::instance();
    if (flags & PROBE_FORGET) discovery.forget();
    discovery.discoverWhenEmpty();
    // A negative unit means all interfaces, so a null pointer or an unset flag scans everything.
    const int unit = flags & PROBE_ONE_UNIT && unitOrCount ? *unitOrCount : -1;
    int total = discovery.cachedTotal();
    // A known total is reused unless identification is asked for. Zero stands both for not yet
    // scanned and for nothing found, so an empty result is scanned for again on the next call.
    if (total == 0 || flags & PROBE_IDENTIFY) {
        // No interface has this unit, so the answer is empty, though instruments already cached
        // stay known.
        if (unit >= 0 && !std::any_of(discovery.interfaces().begin(), discovery.interfaces().end(),
                                      [&](const KnownInterface& bus) { return bus.unit == unit; }))
            total = 0;
        else
            total = discovery.scan(unit, (flags & PROBE_IDENTIFY) != 0);
    }
    if (unitOrCount) *unitOrCount = static_cast<int32_t>(discovery.interfaces().size());
    if (count) *count = total;
    return instrumentArray(discovery, total);
}

// Fills in the identification and model of the one instrument that the record addresses. The
// record is changed only on success.
__attribute__((visibility("default"))) int32_t queryInstrument(int32_t, ProbeInstrRecord* record) {
    if (!record) return 0;
    const std::lock_guard hold(turns);
    Discovery& discovery = Discovery::instance();
    const std::string host = hostOf(record->host, sizeof record->host);
    // Local interfaces are stored with an empty host, so whatever a local record holds in that
    // field must not take part in the match.
    KnownInterface* bus = discovery.find(record->unit, record->busKind, record->remote != 0, record->remote ? host : "");
    if (!bus) {
        ProbeIntfRecord wanted{};
        wanted.busKind = record->busKind;
        wanted.unit = record->unit;
        wanted.remote = record->remote;
        copyField(wanted.host, sizeof wanted.host, host);
        if (!discovery.establish(wanted)) return 0;
        // establish reports success but not the entry, so it is looked up again with the same
        // values.
        bus = discovery.find(record->unit, record->busKind, record->remote != 0, record->remote ? host : "");
        if (!bus) return 0;
    }
    FoundInstrument found{record->primary, record->secondary, {}, {}};
    if (!qel::probe::identify(*bus, found)) return 0;
    copyField(record->idn, sizeof record->idn, found.idn);
    // A shorter key would otherwise leave the tail of an older one in the continuation fields.
    std::memset(modelText(*record), 0, modelRoom);
    copyField(modelText(*record), modelRoom, found.model);
    return 1;
}

__attribute__((visibility("default"))) ProbeInstrRecord* findInstrOnThisIntf(int32_t, ProbeIntfRecord* interfaceRecord,
                                                                             int32_t* count) {
    const std::lock_guard hold(turns);
    Discovery& discovery = Discovery::instance();
    // Starting from an empty list makes the scan below cover the requested interface alone. That
    // interface then stays the only one known, so a later search of the whole machine has to ask
    // for a rescan.
    discovery.forget();
    if (!interfaceRecord || !discovery.establish(*interfaceRecord)) {
        // Tells an interface that cannot be reached, -1, from one without instruments, 0.
        if (count) *count = -1;
        return nullptr;
    }
    const int total = discovery.scan(-1, false);
    if (count) *count = total;
    return instrumentArray(discovery, total);
}

// Takes no turn, as it touches no shared state. It must stay the counterpart of the calloc calls
// above.
__attribute__((visibility("default"))) uint8_t freeHeapMem(void* block) {
    if (!block) return 0;
    std::free(block);
    return 1;
}

}  // extern "C"
