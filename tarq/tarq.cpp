// The library's entry points: each finds its session, runs the link's operation under
// the session's call lock and records the answer for tq_geterrno.

#include "tarq/tarq.h"

#include <cstring>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tarq/handlers.h"
#include "tarq/link.h"
#include "tarq/maps.h"
#include "tarq/opening.h"
#include "tarq/sessions.h"
#include "tarq/unittable.h"
#include "tarq/waiting.h"

namespace qel::tq {
namespace {

// One value per thread: a call on one thread does not disturb the error another is about to read.
// Success stores 0 too, so an earlier error lasts only until the thread's next call that ends in
// answer.
thread_local std::int32_t lastError = 0;

// Stores and returns in one step, so an entry can end with it. Functions that return something
// else use the comma form: answer(e), 0 records e and returns 0.
std::int32_t answer(int error) {
    lastError = error;
    return error;
}

// The operation gets the Link with its call mutex held and returns 0 or an error number. It must
// not come back here for the same session: std::mutex is not recursive, so the thread would block
// on itself.
template <class Operation>
std::int32_t onSession(std::int32_t id, Operation operation) {
    // This reference keeps the Link alive to the end of the operation, even if another thread
    // removes the id meanwhile. Declared before the guard, it is released after it, so the mutex
    // is unlocked while its Link still exists.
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
    // A std::set never moves its elements when others are inserted, and insert answers the present
    // one for a duplicate. As nothing is erased, every pointer handed out stays good.
    return names.insert(name).first->c_str();
}

template <class Out>
bool missing(Out* out) {
    return out == nullptr;
}

// Returns null on failure with the error already recorded: by onSession if the link refuses the
// space, by the answer below if addMap gives no map.
void* mapSpace(std::int32_t id, std::int32_t space, std::uint32_t page, std::uint32_t pages) {
    // The instrument must have the space: a transfer of nothing asks its link.
    const int busSpace = space == mapRegisters ? 16 : 0;
    // The count of 0 is why a null value pointer will do. The call lock is released again before
    // the map is added.
    if (onSession(id, [&](Link& l) { return l.busMove(false, busSpace, 0, 8, false, 0, nullptr); })) return nullptr;
    void* map = addMap(id, space, page, pages);
    answer(map ? 0 : TQ_EPARAM);
    return map;
}

// Any failure gives all ones, which a register may also hold, so only tq_geterrno tells the two
// apart.
std::uint32_t peekPlace(const BusPlace& place, int width, bool found) {
    std::uint32_t value = UINT32_MAX;
    // found is tested first, as place means nothing without it. The room left must hold the whole
    // element: a 16-bit peek with 1 byte left is refused, with 2 it goes through.
    if (!found || place.room < static_cast<std::uint32_t>(width / 8)) return answer(TQ_EPARAM), value;
    if (onSession(place.id, [&](Link& l) { return l.busMove(false, place.space, place.offset, width, false, 1, &value); }))
        value = UINT32_MAX;
    return value;
}

// Same checks as peekPlace, but the status itself is returned. The value travels in a 32-bit word
// whatever the width, and width tells the link how much of it counts.
std::int32_t pokePlace(const BusPlace& place, int width, std::uint32_t value, bool found) {
    if (!found || place.room < static_cast<std::uint32_t>(width / 8)) return answer(TQ_EPARAM);
    return onSession(place.id, [&](Link& l) { return l.busMove(true, place.space, place.offset, width, false, 1, &value); });
}

// The address is only looked up, not dereferenced. The place found also names the session, which
// is why the plain peeks and pokes take no id.
std::uint32_t peekAt(const void* address, int width) {
    BusPlace place;
    const bool found = placeOfAddress(address, place);
    return peekPlace(place, width, found);
}

std::int32_t pokeAt(const void* address, int width, std::uint32_t value) {
    BusPlace place;
    const bool found = placeOfAddress(address, place);
    return pokePlace(place, width, value, found);
}

// peekPlace returns the value, so the status is taken from lastError. That works because each path
// through peekPlace ends in answer on this same thread; a new path that skipped it would return a
// stale error here.
std::int32_t peekIn(std::int32_t id, const void* map, std::uint32_t offset, int width, std::uint32_t& value) {
    BusPlace place;
    const bool found = placeInMap(id, map, offset, place);
    value = peekPlace(place, width, found);
    return lastError;
}

std::int32_t pokeIn(std::int32_t id, const void* map, std::uint32_t offset, int width, std::uint32_t value) {
    BusPlace place;
    const bool found = placeInMap(id, map, offset, place);
    return pokePlace(place, width, value, found);
}

// Widens one buffer element to 32 bits with zeros above it. memcpy is used because the caller's
// buffer may not be aligned for the type. A width other than 8 or 16 counts as 32, so the caller
// must have checked it.
std::uint32_t elementAt(const unsigned char* at, int width) {
    if (width == 8) return *at;
    if (width == 16) {
        std::uint16_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    std::uint32_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// The reverse of elementAt: keeps the low 8 or 16 bits, or all 32, and writes exactly width / 8
// bytes, again without needing alignment.
void storeElement(unsigned char* at, int width, std::uint32_t value) {
    if (width == 8) {
        *at = static_cast<unsigned char>(value);
    } else if (width == 16) {
        const auto v = static_cast<std::uint16_t>(value);
        std::memcpy(at, &v, sizeof v);
    } else {
        std::memcpy(at, &value, sizeof value);
    }
}

// A 32-bit element of a block move goes as two 16-bit words in this (little-endian)
// machine's order, the less significant first, unless the swap flag puts the more
// significant first, as the big-endian bus has it.
void swapHalves(std::vector<std::uint32_t>& values) {
    // 0x11223344 becomes 0x33441122. Doing it twice restores the value, so one function serves
    // both directions of a block move.
    for (std::uint32_t& v : values) v = v << 16 | v >> 16;
}

}  // namespace
}  // namespace qel::tq

using namespace qel::tq;

extern "C" {

// 0 is no session id, so it marks failure and the reason is left to tq_geterrno. Success records
// 0, which clears an older error.
int32_t tq_open(const char* address) {
    if (!address) return answer(TQ_EADDRESS), 0;
    std::unique_ptr<Link> link;
    if (const int e = openLink(address, link)) return answer(e), 0;
    // Ownership of the link passes to the session table here; from now on it is reached by id
    // through findSession.
    const std::int32_t id = addSession(std::move(link));
    answer(id ? 0 : TQ_ERESOURCES);
    return id;
}

// Handlers and maps go before the session, so neither is left behind under an id that no longer
// stands for one. An id that is not open runs through the first two steps as well, and only
// removeSession decides the answer.
int32_t tq_close(int32_t id) {
    forgetHandlers(id);
    removeMaps(id);
    return answer(removeSession(id) ? 0 : TQ_EBADID);
}

int32_t tq_cleanup(void) {
    // Walks the list of ids as it was on entry. What each tq_close answers is dropped, so a
    // session that another thread closed first does not turn the result into an error.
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
    // Both steps run under one hold of the call lock, so no other call on the session can come
    // between them.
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
        // Only a mask with bit 0 set starts a new message: 1 and 3 do, 2 does not. The link gets
        // the whole mask either way.
        if (mask & 1) l.newMessage();
        return l.flush(mask);
    });
}

int32_t tq_getlulist(const int32_t** list) {
    if (missing(list)) return answer(TQ_EPARAM);
    // A copy of the caller's own: the table may be read again before the list is walked.
    thread_local std::vector<std::int32_t> numbers;
    // Refilling the vector may move it, which ends the life of the list this thread was given
    // before; lists of other threads stay. No end mark is added here, so numbers() has to supply
    // the -1 the header promises.
    numbers = currentUnits()->numbers();
    *list = numbers.data();
    return answer(0);
}

int32_t tq_getluinfo(int32_t number, struct tq_luinfo* info) {
    if (missing(info)) return answer(TQ_EPARAM);
    // Held until the return, because unit is a plain pointer obtained from this table and
    // currentUnits may answer a newer one at any time.
    const std::shared_ptr<const UnitTable> units = currentUnits();
    const Unit* unit = units->byNumber(number);
    if (!unit) return answer(TQ_ENOTFOUND);
    // Done only once the unit is found, so an unknown number leaves the caller's struct as it was.
    // The zeros also end the strings: strncpy fills at most 31 of the 32 bytes of name, and a
    // longer name is cut.
    std::memset(info, 0, sizeof *info);
    info->unit = unit->number;
    std::strncpy(info->name, unit->name.c_str(), sizeof info->name - 1);
    std::strncpy(info->card, backendWord(unit->backend), sizeof info->card - 1);
    info->kind = unit->kind;
    // The unit's own strings may go with the table, hence the lasting copy. A SCPI unit must have
    // at least one argument, as the first is taken without a check.
    info->interface_name = lastingName(unit->backend == Backend::scpi ? unit->arguments[0] : unit->name);
    return answer(0);
}

int32_t tq_read(int32_t id, char* buffer, int32_t count, int32_t* reason, int32_t* actual) {
    // reason and actual are dereferenced for the link's references, so they must be there. A null
    // buffer passes when count is 0 or less; on TQ_EPARAM nothing is written to the caller.
    if (missing(reason) || missing(actual) || (count > 0 && !buffer)) return answer(TQ_EPARAM);
    return onSession(id, [&](Link& l) { return l.read(buffer, count, *reason, *actual); });
}

int32_t tq_write(int32_t id, const char* buffer, int32_t count, int32_t end, int32_t* actual) {
    if (missing(actual) || (count > 0 && !buffer)) return answer(TQ_EPARAM);
    return onSession(id, [&](Link& l) { return l.write(buffer, count, end != 0, *actual); });
}

int32_t tq_gpibsendcmd(int32_t id, const char* bytes, int32_t count) {
    // Unlike tq_read and tq_write, a negative count is refused here and does not reach the link.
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
    // Checked before the session is looked up, so a bad width answers TQ_EPARAM even when the id
    // is bad too.
    if (width != 8 && width != 16) return answer(TQ_EPARAM);
    return onSession(id, [&](Link& l) { return l.gpioWidth(width); });
}
int32_t tq_gpiostat(int32_t id, int32_t request, int32_t* value) {
    if (missing(value)) return answer(TQ_EPARAM);
    return onSession(id, [&](Link& l) { return l.gpioStatus(request, *value); });
}

// The hold takes no session id, so it is not tied to one session; tq_intron ends it.
int32_t tq_introff(void) {
    holdHandlers();
    return answer(0);
}
int32_t tq_intron(void) {
    releaseHandlers();
    return answer(0);
}
int32_t tq_onintr(int32_t id, tq_intr_handler handler) {
    // Only asks whether the session exists. The call lock is not taken, so a handler can be set
    // while another thread is in a long call on the session.
    if (!findSession(id)) return answer(TQ_EBADID);
    setInterruptHandler(id, handler);
    return answer(0);
}
int32_t tq_onsrq(int32_t id, tq_srq_handler handler) {
    // The link is switched first and the handler stored only if that worked, so a link that
    // refuses leaves the earlier handler in place. A null handler switches service requests off.
    const std::int32_t status = onSession(id, [&](Link& l) { return l.enableServiceRequests(handler != nullptr); });
    if (status == 0) setSrqHandler(id, handler);
    return status;
}
int32_t tq_setintr(int32_t id, int32_t kind, int32_t value) {
    return onSession(id, [&](Link& l) { return l.setInterrupt(kind, value); });
}

int32_t tq_vxirminfo(int32_t id, int32_t logical_address, struct tq_rminfo* info) {
    if (missing(info)) return answer(TQ_EPARAM);
    return onSession(id, [&](Link& l) {
        // The link fills a local record, so a failed query leaves the caller's struct untouched.
        tq_rminfo record{};
        if (const int e = l.rmInfo(logical_address, record)) return e;
        *info = record;
        return 0;
    });
}
int32_t tq_vxiservants(int32_t id, int32_t count, int32_t* servants) {
    if (missing(servants) || count <= 0) return answer(TQ_EPARAM);
    // Written before the session is looked up, so a bad id still leaves an empty list behind.
    servants[0] = -1;
    return onSession(id, [&](Link& l) {
        // The resource manager's servants: every logical address with an instrument.
        std::int32_t n = 0;
        for (std::int32_t la = 1; la <= 255 && n < count; ++la) {
            tq_rminfo record{};
            const int e = l.rmInfo(la, record);
            // An address without an instrument is a gap in the list, not an error; any other error
            // ends the scan.
            if (e == TQ_ENOTFOUND) continue;
            if (e) return e;
            servants[n++] = la;
        }
        // The end mark needs a free place. With instruments at 4, 9 and 12, a count of 4 gives 4,
        // 9, 12, -1, while a count of 3 gives the three addresses and no mark.
        if (n < count) servants[n] = -1;
        return 0;
    });
}
// The three line entries share triggerLines and differ only in its first argument: 3 here, 4 in
// tq_vxitrigoff, 2 in tq_xtrig. The links must agree on these numbers.
int32_t tq_vxitrigon(int32_t id, int32_t lines) {
    return onSession(id, [&](Link& l) { return l.triggerLines(3, lines); });
}
int32_t tq_vxitrigoff(int32_t id, int32_t lines) {
    return onSession(id, [&](Link& l) { return l.triggerLines(4, lines); });
}
int32_t tq_xtrig(int32_t id, int32_t lines) {
    return onSession(id, [&](Link& l) { return l.triggerLines(2, lines); });
}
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
int32_t tq_cmd(int32_t id, int32_t command, int32_t in_size, int32_t, void* block) {
    // The interface's commands take two 32-bit words.
    if (in_size != 8 || !block) return answer(TQ_EPARAM);
    // Copied because block is a void pointer with no promised alignment. Nothing is written back
    // to it.
    std::int32_t words[2];
    std::memcpy(words, block, sizeof words);
    return onSession(id, [&](Link& l) { return l.command(command, words[0], words[1]); });
}

void* tq_map(int32_t id, int32_t space, uint32_t page, uint32_t pages, void*) { return mapSpace(id, space, page, pages); }
int32_t tq_unmap(int32_t id, void* map, int32_t space, uint32_t page, uint32_t pages) {
    // When no such map is removed, the session decides the error: TQ_EPARAM if the id is open, so
    // the map arguments were wrong, TQ_EBADID if it is not.
    return answer(removeMap(id, map, space, page, pages) ? 0 : findSession(id) ? TQ_EPARAM : TQ_EBADID);
}
void* tq_mapx(int32_t id, int32_t space, uint32_t page, uint32_t pages) { return mapSpace(id, space, page, pages); }
int32_t tq_unmapx(int32_t id, void* map, int32_t space, uint32_t page, uint32_t pages) {
    return tq_unmap(id, map, space, page, pages);
}
int32_t tq_derefptr(int32_t id, void* map, int32_t* direct) {
    BusPlace place;
    // Offset 0 is looked up only to learn whether the map belongs to this session; the place
    // itself is not used.
    if (missing(direct) || !placeInMap(id, map, 0, place)) return answer(TQ_EPARAM);
    // The bus lies behind a connection: only the peeks and pokes reach it.
    *direct = 0;
    return answer(0);
}
// An address in no map reads as all ones, as a bus error does.
uint8_t tq_bpeek(const void* address) { return static_cast<uint8_t>(peekAt(address, 8)); }
int32_t tq_bpoke(void* address, uint8_t value) { return pokeAt(address, 8, value); }
// The cast keeps the low 16 bits, so the failure value 0xFFFFFFFF arrives as 0xFFFF, and as 0xFF
// from tq_bpeek.
uint16_t tq_wpeek(const void* address) { return static_cast<uint16_t>(peekAt(address, 16)); }
int32_t tq_wpoke(void* address, uint16_t value) { return pokeAt(address, 16, value); }
uint32_t tq_lpeek(const void* address) { return peekAt(address, 32); }
int32_t tq_lpoke(void* address, uint32_t value) { return pokeAt(address, 32, value); }
int32_t tq_peekx8(int32_t id, void* map, uint32_t offset, uint8_t* value) {
    std::uint32_t v = 0;
    const std::int32_t e = peekIn(id, map, offset, 8, v);
    // value may be null, and the bus is read all the same. On failure it receives all ones, cut to
    // its width.
    if (value) *value = static_cast<uint8_t>(v);
    return e;
}
int32_t tq_peekx16(int32_t id, void* map, uint32_t offset, uint16_t* value) {
    std::uint32_t v = 0;
    const std::int32_t e = peekIn(id, map, offset, 16, v);
    if (value) *value = static_cast<uint16_t>(v);
    return e;
}
int32_t tq_peekx32(int32_t id, void* map, uint32_t offset, uint32_t* value) {
    std::uint32_t v = 0;
    const std::int32_t e = peekIn(id, map, offset, 32, v);
    if (value) *value = v;
    return e;
}
int32_t tq_pokex8(int32_t id, void* map, uint32_t offset, uint8_t value) { return pokeIn(id, map, offset, 8, value); }
int32_t tq_pokex16(int32_t id, void* map, uint32_t offset, uint16_t value) { return pokeIn(id, map, offset, 16, value); }
int32_t tq_pokex32(int32_t id, void* map, uint32_t offset, uint32_t value) { return pokeIn(id, map, offset, 32, value); }
// Checks everything first, gathers the elements in a vector of 32-bit words, and moves them in one
// busMove under one hold of the call lock. Which map is given sets the direction: destination_map
// writes to the bus, source_map reads from it.
int32_t tq_blockmovex(int32_t id, void* source_map, uintptr_t source, int32_t source_width, int32_t source_step,
                      void* destination_map, uintptr_t destination, int32_t destination_width, int32_t destination_step,
                      uint32_t count, int32_t swap) {
    // One side is a map of the bus, the other the caller's buffer, element by element.
    const bool write = destination_map != nullptr;
    // Exactly one map must be given: with none the comparison is false == false, with both true ==
    // true, and either is refused.
    if ((source_map != nullptr) == write || source_width != destination_width) return answer(TQ_EPARAM);
    const int width = source_width;
    const std::int32_t busStep = write ? destination_step : source_step;
    const std::int32_t bufferStep = write ? source_step : destination_step;
    const uintptr_t buffer = write ? source : destination;
    BusPlace place;
    // A bus step of 0 moves every element through the same place, 1 goes on to the next. The
    // buffer is always walked element by element. The bound on count also limits the vector below.
    if ((width != 8 && width != 16 && width != 32) || busStep < 0 || busStep > 1 || bufferStep != 1 || !buffer ||
        count == 0 || count > maxMapPages * pageBytes)
        return answer(TQ_EPARAM);
    // 64 bits wide, so that count * size cannot wrap.
    const std::uint64_t size = static_cast<std::uint64_t>(width / 8);
    const std::uint64_t uintOffset = write ? destination : source;
    // The offset is compared before the cast, or 0x100000004 would pass as 4. For 100 elements of
    // 16 bits the map must have 200 bytes left with step 1, but only 2 with step 0.
    if (uintOffset > UINT32_MAX || !placeInMap(id, write ? destination_map : source_map, static_cast<std::uint32_t>(uintOffset), place) ||
        (busStep ? count * size : size) > place.room)
        return answer(TQ_EPARAM);
    std::vector<std::uint32_t> values(count);
    auto* bytes = reinterpret_cast<unsigned char*>(buffer);
    if (write) {
        for (std::uint32_t i = 0; i < count; ++i) values[i] = elementAt(bytes + i * size, width);
        // The exchange happens after gathering for a write and before storing for a read, so the
        // values are in bus order during busMove. Narrower elements have no halves to exchange.
        if (!swap && width == 32) swapHalves(values);
    }
    const std::int32_t e = onSession(id, [&](Link& l) {
        return l.busMove(write, place.space, place.offset, width, busStep != 0, count, values.data());
    });
    // A failed read returns before the storing loop, so the caller's buffer keeps its contents.
    if (e || write) return e;
    if (!swap && width == 32) swapHalves(values);
    for (std::uint32_t i = 0; i < count; ++i) storeElement(bytes + i * size, width, values[i]);
    return e;
}

// Does not go through answer, so asking leaves the error in place and it can be read again.
int32_t tq_geterrno(void) { return lastError; }

// The cases come from the same list the header turns into the enum, so a new entry there gets its
// text here. The texts are literals and need no freeing.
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
    // -1 means no descriptor and is let through; anything lower is refused and leaves the current
    // one set.
    if (fd < -1) return answer(TQ_EPARAM);
    setWakeFd(fd);
    return answer(0);
}

}  // extern "C"
