// The main program's profile: its own rows, then those of its user functions.

#include <vector>

#include "model/locuflib.h"
#include "model/profiledata.h"
#include "model/rootcontext.h"

namespace qel {

// Counts the children of the user functions alone; the program's own are not added, and an entry
// that is no Context adds nothing.
int RootContext::numLocDevices() const {
    int n = 0;
    eachLocalFunction([&](NPortDevice* f) {
        if (auto* function = dynamic_cast<Context*>(f)) n += function->numChildDevices();
    });
    return n;
}

// Sums in microseconds and scales once at the end: 1,500,000 in the program and 500,000 in one
// function give 2.0 seconds.
double RootContext::totalExecTime() {
    double microseconds = getTotalExecTime();
    eachLocalFunction([&](NPortDevice* f) {
        if (auto* function = dynamic_cast<Context*>(f)) microseconds += function->getTotalExecTime();
    });
    return microseconds * 1e-6;
}

std::vector<ProfileRow> RootContext::profileRows(bool addZeroExecs) {
    std::vector<ProfileRow> rows;
    // Taken before any row is made, so the program and its functions all get the same total.
    const double total = totalExecTime();
    addProfileDataTo(rows, total, addZeroExecs);
    eachLocalFunction([&](NPortDevice* f) {
        if (auto* function = dynamic_cast<Context*>(f)) function->addProfileDataTo(rows, total, addZeroExecs);
    });
    return rows;
}

Container* RootContext::getProfileData(bool addZeroExecs) { return profileRecordArray(profileRows(addZeroExecs)); }

}  // namespace qel
