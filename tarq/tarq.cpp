// The library's entry points: each finds its session, runs the link's operation under
// the session's call lock and records the answer for tq_geterrno.

#include "tarq/tarq.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tarq/handlers.h"
#include "tarq/link.h"
#include "tarq/opening.h"
#include "tarq/sessions.h"
#include "tarq/unittable.h"
#include "tarq/waiting.h"

namespace qel::tq {
namespace {

thread_local std::int32_t lastError = 0;

std::int32_t answer(int error) {
    lastError = error;
    return error;
}

template <class Operation>
std::int32_t onSession(std::int32_t id, Operation operation) {
    const std::shared_ptr<Link> link = findSession(id);
    if (!link) return answer(TQ_EBADID);
    const std::lock_guard<std::mutex> hold(link->calls());
    return answer(operation(*link));
}

// Unit names handed out last for the process: a table read again with the same names
// adds none.
const char* lastingName(const std::string& name) {
    static std::mutex lock;
    static std::set<std::string> names;
    const std::lock_guard<std::mutex> hold(lock);
    return names.insert(name).first->c_str();
}

template <class Out>
bool missing(Out* out) {
    return out == nullptr;
}

// The memory-mapping and VXI register entries: no such bus on this machine.
std::int32_t noBus() { return answer(TQ_ENOTSUPPORTED); }

}  // namespace
}  // namespace qel::tq

using namespace qel::tq;

extern "C" {

int32_t tq_open(const char* address) {
    if (!address) return answer(TQ_EADDRESS), 0;
    std::unique_ptr<Link> link;
    if (const int e = openLink(address, link)) return answer(e), 0;
    const std::int32_t id = addSession(std::move(link));
    answer(id ? 0 : TQ_ERESOURCES);
    return id;
}

int32_t tq_close(int32_t id) {
    forgetHandlers(id);
    return answer(removeSession(id) ? 0 : TQ_EBADID);
}

int32_t tq_cleanup(void) {
    for (const std::int32_t id : sessionIds()) tq_close(id);
    return answer(0);
}

int32_t tq_timeout(int32_t id, int32_t milliseconds) {
    return onSession(id, [&](Link& l) { return l.setTimeout(milliseconds); });
}
int32_t tq_lock(int32_t id) {
    return onSession(id, [](Link& l) { return l.lock(); });
}
int32_t tq_unlock(int32_t id) {
    return onSession(id, [](Link& l) { return l.unlock(); });
}
int32_t tq_clear(int32_t id) {
    return onSession(id, [](Link& l) {
        l.newMessage();
        return l.clear();
    });
}
int32_t tq_termchr(int32_t id, int32_t term) {
    return onSession(id, [&](Link& l) { return l.setTerm(term); });
}
int32_t tq_flush(int32_t id, int32_t mask) {
    return onSession(id, [&](Link& l) {
        if (mask & 1) l.newMessage();
        return l.flush(mask);
    });
}

int32_t tq_getlulist(const int32_t** list) {
    if (missing(list)) return answer(TQ_EPARAM);
    // A copy of the caller's own: the table may be read again before the list is walked.
    thread_local std::vector<std::int32_t> numbers;
    numbers = currentUnits()->numbers();
    *list = numbers.data();
    return answer(0);
}

int32_t tq_getluinfo(int32_t number, struct tq_luinfo* info) {
    if (missing(info)) return answer(TQ_EPARAM);
    const std::shared_ptr<const UnitTable> units = currentUnits();
    const Unit* unit = units->byNumber(number);
    if (!unit) return answer(TQ_ENOTFOUND);
    std::memset(info, 0, sizeof *info);
    info->unit = unit->number;
    std::strncpy(info->name, unit->name.c_str(), sizeof info->name - 1);
    std::strncpy(info->card, backendWord(unit->backend), sizeof info->card - 1);
    info->kind = unit->kind;
    info->interface_name = lastingName(unit->name);
    return answer(0);
}

int32_t tq_read(int32_t id, char* buffer, int32_t count, int32_t* reason, int32_t* actual) {
    if (missing(reason) || missing(actual) || (count > 0 && !buffer)) return answer(TQ_EPARAM);
    return onSession(id, [&](Link& l) { return l.read(buffer, count, *reason, *actual); });
}

int32_t tq_write(int32_t id, const char* buffer, int32_t count, int32_t end, int32_t* actual) {
    if (missing(actual) || (count > 0 && !buffer)) return answer(TQ_EPARAM);
    return onSession(id, [&](Link& l) { return l.write(buffer, count, end != 0, *actual); });
}

int32_t tq_gpibsendcmd(int32_t id, const char* bytes, int32_t count) {
    if (count < 0 || (count > 0 && !bytes)) return answer(TQ_EPARAM);
    return onSession(id, [&](Link& l) { return l.sendCommand(reinterpret_cast<const uint8_t*>(bytes), count); });
}
int32_t tq_gpibatnctl(int32_t id, int32_t on) {
    return onSession(id, [&](Link& l) { return l.atn(on != 0); });
}
int32_t tq_gpibrenctl(int32_t id, int32_t on) {
    return onSession(id, [&](Link& l) { return l.ren(on != 0); });
}
int32_t tq_gpibpassctl(int32_t id, int32_t address) {
    return onSession(id, [&](Link& l) { return l.passControl(address); });
}
int32_t tq_gpibbusstatus(int32_t id, int32_t request, int32_t* value) {
    if (missing(value)) return answer(TQ_EPARAM);
    return onSession(id, [&](Link& l) { return l.busStatus(request, *value); });
}

int32_t tq_serialctrl(int32_t id, int32_t request, int32_t value) {
    return onSession(id, [&](Link& l) { return l.serialControl(request, value); });
}
int32_t tq_serialstat(int32_t id, int32_t request, int32_t* value) {
    if (missing(value)) return answer(TQ_EPARAM);
    return onSession(id, [&](Link& l) { return l.serialStatus(request, *value); });
}
int32_t tq_serialmclctrl(int32_t id, int32_t line, int32_t on) {
    return onSession(id, [&](Link& l) { return l.lineControl(line, on != 0); });
}
int32_t tq_serialmclstat(int32_t id, int32_t line, int32_t* value) {
    if (missing(value)) return answer(TQ_EPARAM);
    return onSession(id, [&](Link& l) { return l.lineStatus(line, *value); });
}
int32_t tq_serialbreak(int32_t id) {
    return onSession(id, [](Link& l) { return l.sendBreak(); });
}

int32_t tq_gpioctrl(int32_t id, int32_t request, int32_t value) {
    return onSession(id, [&](Link& l) { return l.gpioControl(request, value); });
}
int32_t tq_gpiosetwidth(int32_t id, int32_t width) {
    if (width != 8 && width != 16) return answer(TQ_EPARAM);
    return onSession(id, [&](Link& l) { return l.gpioWidth(width); });
}
int32_t tq_gpiostat(int32_t id, int32_t request, int32_t* value) {
    if (missing(value)) return answer(TQ_EPARAM);
    return onSession(id, [&](Link& l) { return l.gpioStatus(request, *value); });
}

int32_t tq_introff(void) {
    holdHandlers();
    return answer(0);
}
int32_t tq_intron(void) {
    releaseHandlers();
    return answer(0);
}
int32_t tq_onintr(int32_t id, tq_intr_handler handler) {
    if (!findSession(id)) return answer(TQ_EBADID);
    setInterruptHandler(id, handler);
    return answer(0);
}
int32_t tq_onsrq(int32_t id, tq_srq_handler handler) {
    const std::int32_t status = onSession(id, [&](Link& l) { return l.enableServiceRequests(handler != nullptr); });
    if (status == 0) setSrqHandler(id, handler);
    return status;
}
int32_t tq_setintr(int32_t id, int32_t, int32_t) {
    return onSession(id, [](Link&) { return TQ_ENOTSUPPORTED; });
}

int32_t tq_vxirminfo(int32_t, int32_t, struct tq_rminfo*) { return noBus(); }
int32_t tq_vxiservants(int32_t, int32_t count, int32_t* servants) {
    if (servants && count > 0) servants[0] = -1;
    return noBus();
}
int32_t tq_vxitrigon(int32_t, int32_t) { return noBus(); }
int32_t tq_vxitrigoff(int32_t, int32_t) { return noBus(); }
int32_t tq_xtrig(int32_t, int32_t) { return noBus(); }
int32_t tq_trigger(int32_t id) {
    return onSession(id, [](Link& l) { return l.trigger(); });
}
int32_t tq_remote(int32_t id) {
    return onSession(id, [](Link& l) { return l.remote(); });
}
int32_t tq_local(int32_t id) {
    return onSession(id, [](Link& l) { return l.local(); });
}
int32_t tq_readstb(int32_t id, uint8_t* status) {
    if (missing(status)) return answer(TQ_EPARAM);
    return onSession(id, [&](Link& l) { return l.readStb(*status); });
}
int32_t tq_cmd(int32_t, int32_t, int32_t, int32_t, void*) { return noBus(); }

void* tq_map(int32_t, int32_t, uint32_t, uint32_t, void*) { return noBus(), nullptr; }
int32_t tq_unmap(int32_t, void*, int32_t, uint32_t, uint32_t) { return noBus(); }
void* tq_mapx(int32_t, int32_t, uint32_t, uint32_t) { return noBus(), nullptr; }
int32_t tq_unmapx(int32_t, void*, int32_t, uint32_t, uint32_t) { return noBus(); }
int32_t tq_derefptr(int32_t, void*, int32_t*) { return noBus(); }
// No map is ever given out, so no address can be a mapped one: peeks answer all ones.
uint8_t tq_bpeek(const void*) { return noBus(), UINT8_MAX; }
int32_t tq_bpoke(void*, uint8_t) { return noBus(); }
uint16_t tq_wpeek(const void*) { return noBus(), UINT16_MAX; }
int32_t tq_wpoke(void*, uint16_t) { return noBus(); }
uint32_t tq_lpeek(const void*) { return noBus(), UINT32_MAX; }
int32_t tq_lpoke(void*, uint32_t) { return noBus(); }
int32_t tq_peekx8(int32_t, void*, uint32_t, uint8_t*) { return noBus(); }
int32_t tq_peekx16(int32_t, void*, uint32_t, uint16_t*) { return noBus(); }
int32_t tq_peekx32(int32_t, void*, uint32_t, uint32_t*) { return noBus(); }
int32_t tq_pokex8(int32_t, void*, uint32_t, uint8_t) { return noBus(); }
int32_t tq_pokex16(int32_t, void*, uint32_t, uint16_t) { return noBus(); }
int32_t tq_pokex32(int32_t, void*, uint32_t, uint32_t) { return noBus(); }
int32_t tq_blockmovex(int32_t, void*, uintptr_t, int32_t, int32_t, void*, uintptr_t, int32_t, int32_t, uint32_t, int32_t) {
    return noBus();
}

int32_t tq_geterrno(void) { return lastError; }

const char* tq_geterrstr(int32_t number) {
    switch (number) {
    case 0: return "No error";
#define TQ_ERROR(name, value, text) \
    case value: return text;
#include "tarq/tqerrors.def"
#undef TQ_ERROR
    }
    return "Unknown error";
}

int32_t tq_wakefd(int32_t fd) {
    if (fd < -1) return answer(TQ_EPARAM);
    setWakeFd(fd);
    return answer(0);
}

}  // extern "C"
