/*
 * Drives a board or one device through the bound bus library. open chooses the descriptor: ud_ is
 * the board itself or a device handle from ibdev, while board_ serves the calls that act on the
 * whole bus. Library calls hand their status word to failure, which turns it into a TQ_ error.
 * receive and the calls after it share the descriptor's time-out setting, so write, readStb and
 * commands set theirs before they start.
 */
#include "tarq/gpiblink.h"

#include <algorithm>
#include <chrono>

#include "tarq/buscommands.h"
#include "tarq/busrequests.h"
#include "tarq/gpiblibrary.h"
#include "tarq/tarq.h"
#include "tarq/waiting.h"

namespace qel::tq {

namespace {

// Status bits and error codes of the bus library.
constexpr int statusError = 0x8000;
constexpr int statusTimeout = 0x4000;
constexpr int statusEnd = 0x2000;
constexpr int statusController = 0x20;
// Same value as statusEnd, but a bit of the word iblines fills in, not of a status word.
constexpr int linesSrq = 0x2000;
constexpr int linesNdac = 0x200;
constexpr int askPrimary = 0x1;
constexpr int askSystemController = 0xa;
constexpr int eosRead = 0x400;

enum BusError { edvr = 0, ecic = 1, enol = 2, earg = 4, esac = 5, eabo = 6, eneb = 7, ecap = 11, elck = 21 };

// The library's time-out codes: code k waits codeMicroseconds[k].
constexpr long codeMicroseconds[] = {0,      10,      30,       100,      300,       1000,      3000,      10000,    30000,
                                     100000, 300000,  1000000,  3000000,  10000000,  30000000,  100000000, 300000000, 1000000000};
constexpr int sliceCode = 7;  // 10 ms

// The shortest code that waits at least milliseconds (0: never time out).
int codeFor(std::int32_t milliseconds) {
    // Zero maps to the code that never times out. Otherwise 25 ms gives wanted = 25000, the first
    // entry not below it is 30000, and the result is code 8.
    if (milliseconds <= 0) return 0;
    const long wanted = static_cast<long>(milliseconds) * 1000;
    for (int k = 1; k < 18; ++k)
        if (codeMicroseconds[k] >= wanted) return k;
    // A wait beyond 1000 s is cut to the longest code there is.
    return 17;
}

}  // namespace

int GpibLink::open(int board, int primary, int secondary, std::unique_ptr<Link>& link) {
    const GpibLibrary* gpib = gpibLibrary();
    if (!gpib) return TQ_ENOTFOUND;
    // The board number doubles as the descriptor here. device_ is false, so the destructor does
    // not take the board offline, which would disturb its other users.
    if (primary < 0) {
        link.reset(new GpibLink(*gpib, board, board, false));
        return 0;
    }
    // Secondary addresses are passed as 0x60 plus the number, so 5 becomes 0x65; a plain 0 means
    // none.
    const int ud = gpib->ibdev(board, primary, secondary < 0 ? 0 : 0x60 + secondary, codeFor(10000), 1, 0);
    if (ud < 0) return gpib->ThreadIberr() == edvr ? TQ_ENOTFOUND : TQ_EADDRESS;
    link.reset(new GpibLink(*gpib, board, ud, true));
    return 0;
}

GpibLink::~GpibLink() {
    // The lock goes first, while ud_ is still a valid descriptor.
    if (locked_ && gpib_.iblck) gpib_.iblck(ud_, 0, 0, nullptr);
    if (device_) gpib_.ibonl(ud_, 0);
}

// ThreadIberr holds the error of the calling thread's latest library call, so this must run on the
// same thread and before another call replaces it.
int GpibLink::failure(int status) const {
    if (!(status & statusError)) return 0;
    switch (gpib_.ThreadIberr()) {
    case edvr: return TQ_ECONNLOST;
    case ecic:
    case esac: return TQ_ENOTACTIVE;
    case enol: return TQ_ENOLISTENER;
    case earg: return TQ_EPARAM;
    // An aborted operation counts as a time-out only when the status word has the time-out bit as
    // well.
    case eabo: return status & statusTimeout ? TQ_ETIMEOUT : TQ_EABORTED;
    case eneb: return TQ_ENOTFOUND;
    case ecap: return TQ_ENOTSUPPORTED;
    case elck: return TQ_ELOCKED;
    default: return TQ_EIO;
    }
}

int GpibLink::receive(char* buffer, std::int32_t count, int term, const Deadline& deadline, std::int32_t& got,
                      bool& end) {
    got = 0;
    end = false;
    // ibeos is called only when the terminator changes. eos_ is updated after success, so a failed
    // change is tried again by the next read.
    if (term != eos_) {
        if (const int e = failure(gpib_.ibeos(ud_, term >= 0 ? eosRead | term : 0))) return e;
        eos_ = term;
    }
    // Slices, so that the time-out and the wake-up descriptor are looked at every 10 ms.
    if (const int e = failure(gpib_.ibtmo(ud_, sliceCode))) return e;
    // Each pass waits one slice at most. A slice that runs out empty leads to the deadline and
    // wake-up checks and then another pass.
    for (;;) {
        const int status = gpib_.ibrd(ud_, buffer, count);
        got = std::clamp(gpib_.ThreadIbcnt(), 0, count);
        const int e = failure(status);
        if (e == TQ_ETIMEOUT) {
            // Bytes that came before the slice ran out are a success without END; Link::read asks
            // again for the rest.
            if (got > 0) return 0;
            if (deadline.passed()) return e;
            if (wakeFired()) return TQ_EABORTED;
            continue;
        }
        // got keeps the bytes that came before the error, and Link::read counts them before it
        // returns the error.
        if (e) return e;
        // The library ends a read at the end-of-string byte with the END status too.
        if (status & statusEnd) end = !(term >= 0 && got > 0 && static_cast<unsigned char>(buffer[got - 1]) == term);
        return 0;
    }
}

int GpibLink::write(const char* buffer, std::int32_t count, bool end, std::int32_t& actual) {
    actual = 0;
    if (count < 0) return TQ_EPARAM;
    // A read leaves the 10 ms slice set on ud_; without this line a slow device would cut the
    // write short.
    if (const int e = failure(gpib_.ibtmo(ud_, codeFor(timeout())))) return e;
    if (const int e = failure(gpib_.ibeot(ud_, end ? 1 : 0))) return e;
    const int status = gpib_.ibwrt(ud_, buffer, count);
    // Set before the status is judged, so the caller learns how much went out even when the write
    // fails.
    actual = std::clamp(gpib_.ThreadIbcnt(), 0, count);
    return failure(status);
}

// Command bytes belong to the bus, not to one device, so both the time-out and the transfer use
// board_.
int GpibLink::commands(const std::uint8_t* bytes, long count) {
    if (const int e = failure(gpib_.ibtmo(board_, codeFor(timeout())))) return e;
    return failure(gpib_.ibcmd(board_, bytes, count));
}

// A device gets a clear of its own; a board pulses interface clear, which reaches the whole bus.
int GpibLink::clear() { return failure(device_ ? gpib_.ibclr(ud_) : gpib_.ibsic(board_)); }

int GpibLink::lock() {
    if (!gpib_.iblck) return TQ_ENOTSUPPORTED;
    if (const int e = failure(gpib_.iblck(ud_, 1, static_cast<unsigned>(timeout()), nullptr))) return e;
    locked_ = true;
    return 0;
}

int GpibLink::unlock() {
    if (!gpib_.iblck) return TQ_ENOTSUPPORTED;
    if (!locked_) return TQ_ENOTLOCKED;
    // Cleared before the call, so the destructor does not unlock again even if the library reports
    // an error.
    locked_ = false;
    return failure(gpib_.iblck(ud_, 0, 0, nullptr));
}

int GpibLink::trigger() { return device_ ? failure(gpib_.ibtrg(ud_)) : TQ_ENOTSUPPORTED; }
int GpibLink::remote() { return failure(gpib_.ibsre(board_, 1)); }
int GpibLink::local() { return failure(device_ ? gpib_.ibloc(ud_) : gpib_.ibsre(board_, 0)); }

int GpibLink::readStb(std::uint8_t& status) {
    if (!device_) return TQ_ENOTSUPPORTED;
    if (const int e = failure(gpib_.ibtmo(ud_, codeFor(timeout())))) return e;
    char byte = 0;
    if (const int e = failure(gpib_.ibrsp(ud_, &byte))) return e;
    status = static_cast<std::uint8_t>(byte);
    return 0;
}

int GpibLink::sendCommand(const std::uint8_t* bytes, std::int32_t count) { return commands(bytes, count); }
int GpibLink::atn(bool on) { return failure(on ? gpib_.ibcac(board_, 0) : gpib_.ibgts(board_, 0)); }
int GpibLink::ren(bool on) { return failure(gpib_.ibsre(board_, on ? 1 : 0)); }

int GpibLink::passControl(std::int32_t address) {
    // Address 31 is excluded because in a talk command it means untalk.
    if (address < 0 || address > 30) return TQ_EPARAM;
    // The order matters: take control is obeyed by the device addressed to talk, so the talk
    // address must come before it.
    const std::uint8_t bytes[] = {unlisten, static_cast<std::uint8_t>(talkBase + address), takeControl};
    return commands(bytes, sizeof bytes);
}

int GpibLink::busStatus(std::int32_t request, std::int32_t& value) {
    short lines = 0;
    int answer = 0;
    switch (request) {
    case requestSrq:
    case requestListener:
        if (const int e = failure(gpib_.iblines(board_, &lines))) return e;
        // Listeners hold NDAC asserted, so that line shows whether one is present.
        value = lines & (request == requestSrq ? linesSrq : linesNdac) ? 1 : 0;
        return 0;
    case requestSystemController:
    case requestAddress:
        if (const int e = failure(gpib_.ibask(board_, request == requestAddress ? askPrimary : askSystemController, &answer)))
            return e;
        value = request == requestAddress ? answer : answer != 0;
        return 0;
    case requestController: {
        // The controller bit is in the status word that ibask returns; the address it puts in
        // answer is not used.
        const int status = gpib_.ibask(board_, askPrimary, &answer);
        if (const int e = failure(status)) return e;
        value = status & statusController ? 1 : 0;
        return 0;
    }
    default: return TQ_EPARAM;
    }
}

}  // namespace qel::tq
