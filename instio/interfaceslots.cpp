/*
 * Searches a fixed table of interfaces by linear scans, in which a slot with bus kind -1 counts as
 * free. Host names are compared without regard to case. find and checkConflict tell local from
 * remote by the slot's flag, while matching and selectCodeFree compare the host texts, so a slot's
 * flag and host must agree. A caller takes a slot from firstEmpty and fills it in itself.
 */
#include "instio/interfaceslots.h"

#include <strings.h>

#include <climits>
#include <cstdio>

#include "instio/sysconfig.h"
#include "runtime/object.h"

namespace qel {

namespace {

bool sameHost(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

// For a local request the host argument is ignored; for a remote one both the flag and the name
// must fit.
bool sameLocality(const InterfaceSlot& slot, bool remote, const std::string& host) {
    return remote ? slot.remote && sameHost(slot.host, host) : !slot.remote;
}

}  // namespace

bool isRemoteHost(const std::string& gateway) {
    return !gateway.empty() && !sameHost(gateway, InterfaceSlots::thisHost);
}

void InterfaceSlots::freeAll() { slots_.fill(InterfaceSlot{}); }

int InterfaceSlots::find(int busKind, int selectCode, bool remote, const std::string& host) const {
    for (int i = 0; i < count; ++i) {
        const InterfaceSlot& s = at(i);
        if (s.inUse() && s.busKind == busKind && s.selectCode == selectCode && sameLocality(s, remote, host)) return i;
    }
    return -1;
}

int InterfaceSlots::firstEmpty() {
    for (int i = 0; i < count; ++i)
        if (!at(i).inUse()) {
            // The slot still counts as free until the caller sets its bus kind, so a second call
            // before that answers the same index.
            at(i).host = thisHost;
            return i;
        }
    return -1;
}

int InterfaceSlots::matching(const InterfaceSlot& record) const {
    for (int i = 0; i < count; ++i) {
        const InterfaceSlot& s = at(i);
        // Free slots are not skipped, so the record should carry a real bus kind.
        if (s.busKind == record.busKind && s.selectCode == record.selectCode && sameHost(s.host, record.host)) return i;
    }
    return -1;
}

std::string InterfaceSlots::interfaceName(int busKind, int selectCode) {
    // Kind 5 is kept from the lookup and gets no name, like a kind without a text.
    const char* kind = busKind == 5 ? nullptr : SysConfig::textForBusType(busKind);
    if (!kind) return {};
    return kind + std::to_string(selectCode);
}

int InterfaceSlots::checkConflict(const Object& who, int busKind, int selectCode, bool remote, const std::string& host,
                                  bool inSearch, void (*repaint)(void*), void* context) const {
    for (int i = 0; i < count; ++i) {
        const InterfaceSlot& s = at(i);
        if (!s.inUse() || s.selectCode != selectCode || !sameLocality(s, remote, host)) continue;
        // Interfaces of one kind at the same code are one interface, so this is a hit and no
        // conflict.
        if (s.busKind == busKind) return i;
        // Different kinds may share code 0, so the scan goes on for one of the wanted kind.
        if (selectCode == 0) continue;
        const std::string existing = interfaceName(s.busKind, s.selectCode);
        const std::string wanted = interfaceName(busKind, selectCode);
        char info[160], text[160];
        if (inSearch) {
            // The repaint has to come first, because the error does not return here.
            if (repaint) repaint(context);
            std::snprintf(info, sizeof info, "In order to add new hardware %s, please remove or reassign %s", wanted.c_str(),
                          existing.c_str());
            std::snprintf(text, sizeof text, "I/O channel %s conflicts with interface hardware %s ", existing.c_str(),
                          wanted.c_str());
        } else {
            // Outside a search the wanted interface is the one to change: GPIB asked for at 9,
            // where Serial9 exists, reports Xo-IB9 as conflicting with Serial9. In a search the
            // two names swap roles.
            std::snprintf(info, sizeof info, "Please choose a different select code for %s", wanted.c_str());
            std::snprintf(text, sizeof text, "I/O channel %s conflicts with interface hardware %s ", wanted.c_str(),
                          existing.c_str());
        }
        who.addErrorInfo(info);
        who.errorNumberWithStr(801, text);
    }
    return -1;
}

int InterfaceSlots::defaultGpibSelectCode() const {
    int smallestGpib = INT_MAX;
    bool used[9] = {};
    for (const InterfaceSlot& s : slots_) {
        if (!s.inUse() || s.remote) continue;
        // A GPIB interface at code 0 is passed over. With local ones at 14 and 8 the answer is 8,
        // whatever the other kinds use.
        if (s.busKind == 1 && s.selectCode > 0 && s.selectCode < smallestGpib) smallestGpib = s.selectCode;
        if (s.selectCode >= 1 && s.selectCode <= 8) used[s.selectCode] = true;
    }
    if (smallestGpib != INT_MAX) return smallestGpib;
    if (!used[7]) return 7;
    // Without a GPIB interface, and with 7 and 1 taken by others, this answers 2. If 1 to 8 are
    // all taken the proposal is still 7.
    for (int code = 1; code <= 8; ++code)
        if (!used[code]) return code;
    return 7;
}

bool InterfaceSlots::selectCodeFree(int selectCode, int busKind, const std::string& gateway) const {
    if (selectCode == 0) return true;
    // An interface of the same kind does not block the code, since both then name the same
    // interface.
    for (const InterfaceSlot& s : slots_)
        if (s.inUse() && s.busKind != busKind && s.selectCode == selectCode && sameHost(s.host, gateway)) return false;
    return true;
}

}  // namespace qel
