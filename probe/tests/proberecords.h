#pragma once

// The discovery tests' view of the library's answers.

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "probe/busprobe.h"

namespace qel::probetest {

struct Freed {
    void operator()(void* records) const { freeHeapMem(records); }
};
template <typename Record>
using Records = std::unique_ptr<Record, Freed>;

// "unit:primary[,secondary]" -> the identification and model key found there.
inline std::map<std::string, std::pair<std::string, std::string>> found(const ProbeInstrRecord* records, int count) {
    std::map<std::string, std::pair<std::string, std::string>> byAddress;
    for (int k = 0; k < count; ++k) {
        const ProbeInstrRecord& r = records[k];
        std::string address = std::to_string(r.unit) + ":" + std::to_string(r.primary);
        if (r.secondary >= 0) address += "," + std::to_string(r.secondary);
        byAddress[address] = {r.idn, r.model};
    }
    return byAddress;
}

// Whether the interface the record would name cannot be established: no array and a
// count of -1.
inline bool unreachable(int kind, int unit, bool remote = false, const char* host = "") {
    ProbeIntfRecord wanted{};
    wanted.busKind = kind;
    wanted.unit = unit;
    wanted.remote = remote ? 1 : 0;
    std::strncpy(wanted.host, host, sizeof wanted.host - 1);
    int32_t count = 0;
    const Records<ProbeInstrRecord> instruments(findInstrOnThisIntf(0, &wanted, &count));
    return !instruments && count == -1;
}

// Whether both find exports find nothing (nil, counts 0) and the interface of that kind and
// unit cannot be established.
inline bool findsNothing(int kind, int unit) {
    int32_t count = 7, units = 7, instruments = 7;
    const Records<ProbeIntfRecord> interfaces(findAllInterfaces(0, &count, 1));
    const Records<ProbeInstrRecord> all(findAllInstr(0, &units, &instruments, PROBE_IDENTIFY));
    return !interfaces && count == 0 && !all && units == 0 && instruments == 0 && unreachable(kind, unit);
}

}  // namespace qel::probetest
