#pragma once

// What discovery knows: the interfaces found, in the order found, each with the
// instruments found on it. One instance serves the library's exports, which take turns.

#include <string>
#include <vector>

#include "probe/busprobe.h"

namespace qel::probe {

struct TarqEntries;

struct FoundInstrument {
    int primary = 0;
    int secondary = -1;
    std::string idn;
    std::string model;
};

struct KnownInterface {
    int kind = 0;
    int unit = 0;
    // The name sessions open it by ("gpib1", or "lan[host]:7" for a remote one).
    std::string name;
    bool remote = false;
    std::string host;
    std::vector<FoundInstrument> instruments;
};

class Discovery {
public:
    static Discovery& instance();

    const std::vector<KnownInterface>& interfaces() const { return interfaces_; }
    int cachedTotal() const { return cachedTotal_; }
    void forget();
    // Finds the interfaces of the machine when none is known: the units of the instrument
    // I/O library, then the boards of the 488.2 bus library.
    void discoverWhenEmpty();
    // Makes the one interface the record names known; false when it cannot be reached.
    bool establish(const ProbeIntfRecord& wanted);
    // Scans every interface (each bus on a thread of its own) or, with unit not negative,
    // only that unit's; identifies what it finds when asked. Answers the total of
    // instruments known, which becomes the cached total.
    int scan(int unit, bool identifyFound);
    // The known interface of that unit, kind and host; nil when none.
    KnownInterface* find(int unit, int kind, bool remote, const std::string& host);

private:
    // The units of the instrument I/O library that open.
    void discoverTarqUnits();
    // False when an interface of the same unit, kind and host is known already.
    bool record(KnownInterface found);

    std::vector<KnownInterface> interfaces_;
    int cachedTotal_ = 0;
};

// Copies a text into a record's field, cut to fit with its terminator.
void copyField(char* field, std::size_t size, const std::string& text);

}  // namespace qel::probe
