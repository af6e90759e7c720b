/*
 * Opens, prepares and queries the GPIB boards of the 488.2 library. Opening a unit stores its
 * descriptor in a table by board number, and the address, listener and query functions look it up
 * there, so they give their default or failure answer until the unit has been opened.
 */
#include "probe/niboard.h"

#include <algorithm>

#include "probe/gpibaddresses.h"
#include "probe/gpibbinding.h"

namespace qel::probe {

namespace {

constexpr int statusFailed = 0xC000;  // ERR or TIMO
constexpr int statusError = 0x8000;
constexpr int noSuchBoard = 7;
// The configuration options a board is prepared with.
constexpr int optionIrq = 9, optionDma = 18, optionSystemController = 10, optionRequestEnable = 11,
              optionAutopoll = 7, optionCicProtocol = 8, optionTiming = 17;
constexpr int askPrimaryAddress = 1;
constexpr int timeout3s = 12;
constexpr int endWithLastByte = 2;

// The descriptors of the boards opened, by board number; -1 for none.
int descriptors[] = {-1, -1, -1, -1};

bool failed(int status) { return (status & statusFailed) != 0; }

// Unit 16 names no board, hence the two offsets: 15 gives board 1 and 17 gives board 2.
int boardNumber(int unit) {
    if (unit == 14 || unit == 15) return unit - 14;
    if (unit == 17 || unit == 18) return unit - 15;
    return -1;
}

// The descriptor of the unit's open board, -1 when it has none.
int descriptorOf(int unit) {
    const int board = boardNumber(unit);
    return board < 0 ? -1 : descriptors[board];
}

void prepare(const GpibEntries& ib, int bd) {
    ib.ibconfig(bd, optionIrq, 0);
    ib.ibconfig(bd, optionDma, 0);
    ib.ibonl(bd, 1);
    // Going online resets the board to its configured defaults, so interrupt and DMA are switched
    // off again.
    ib.ibconfig(bd, optionIrq, 0);
    ib.ibconfig(bd, optionDma, 0);
    ib.ibconfig(bd, optionSystemController, 1);
    ib.ibconfig(bd, optionRequestEnable, 1);
    // Interface clear needs the system controller role set above; it also makes the board
    // controller in charge.
    ib.ibsic(bd);
    ib.ibconfig(bd, optionAutopoll, 0);
    ib.ibconfig(bd, optionCicProtocol, 0);
    ib.ibconfig(bd, optionTiming, 3);
}

unsigned short boardAddress(int primary, int secondary) {
    // The primary fills the low byte and the secondary, with its base, the high one: 5 and 2 give
    // 98 * 256 + 5 = 25093.
    return static_cast<unsigned short>(primary | (secondary >= 0 ? (secondary + secondaryBase) << 8 : 0));
}

}  // namespace

std::string niBoardName(int unit) {
    const int board = boardNumber(unit);
    return board < 0 ? std::string() : "GPIB" + std::to_string(board);
}

bool openNiBoard(int unit) {
    const GpibEntries* ib = gpibEntries();
    const int board = boardNumber(unit);
    if (!ib || board < 0) return false;
    const int bd = ib->ibfind(niBoardName(unit).c_str());
    // The error word tells of a missing board only when the call failed.
    if (bd < 0 || (ib->ThreadIbsta() & statusError && ib->ThreadIberr() == noSuchBoard)) return false;
    descriptors[board] = bd;
    prepare(*ib, bd);
    return true;
}

int niOwnAddress(int unit) {
    const GpibEntries* ib = gpibEntries();
    const int bd = descriptorOf(unit);
    int address = defaultOwnAddress;
    if (!ib || bd < 0 || failed(ib->ibask(bd, askPrimaryAddress, &address))) address = defaultOwnAddress;
    return address & 0x1f;
}

bool niListener(int unit, int primary, int secondary) {
    const GpibEntries* ib = gpibEntries();
    const int bd = descriptorOf(unit);
    if (!ib || bd < 0) return false;
    short listening = 0;
    // A secondary argument of 0 tells the library there is none, so secondary 0 itself goes out as
    // 96. A failed test reads as no listener.
    if (failed(ib->ibln(bd, primary, secondary >= 0 ? secondary + secondaryBase : 0, &listening))) return false;
    return listening != 0;
}

bool niAsk(int unit, int primary, int secondary, const std::string& query, int limit, std::string& answer) {
    const GpibEntries* ib = gpibEntries();
    const int bd = descriptorOf(unit);
    if (!ib || bd < 0 || failed(ib->ibtmo(bd, timeout3s))) return false;
    const unsigned short address = boardAddress(primary, secondary);
    ib->Send(bd, address, query.data(), static_cast<long>(query.size()), endWithLastByte);
    // Send's outcome is read from the thread's status, which must happen before the next call
    // replaces it. A timeout counts as failure too.
    if (failed(ib->ThreadIbsta())) return false;
    std::string buffer(static_cast<std::size_t>(limit), '\0');
    ib->Receive(bd, address, buffer.data(), limit, '\n');
    if (failed(ib->ThreadIbsta())) return false;
    // Cut to the bytes received; the caller's answer changes only now, after every step has
    // worked.
    buffer.resize(static_cast<std::size_t>(std::clamp(ib->ThreadIbcnt(), 0, limit)));
    answer = std::move(buffer);
    return true;
}

}  // namespace qel::probe
