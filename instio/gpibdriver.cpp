/*
 * Builds the GPIB command sequences shared by the kinds of interface, which supply the actual
 * transfer through commandBytes, pollByte and the other methods at the end. busState_ and
 * addressedDevice_ remember who was last addressed and in which direction, so repeated reads or
 * writes to one device skip the addressing. Whatever sends other commands must leave busState_
 * different from BusTalk and BusListen, or the next transfer would go out unaddressed. A device
 * code is a primary address, or primary * 100 + secondary.
 */
#include "instio/gpibdriver.h"

#include <cstdio>
#include <vector>

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(GpibDriver, nullptr, QEL_METHOD("clear", &GpibDriver::clear),
                 QEL_METHOD("trigger", &GpibDriver::trigger), QEL_METHOD("localLockout", &GpibDriver::localLockout));

namespace {

// Code 23 is primary 23 with no secondary, given as -1; code 901 is primary 9, secondary 1.
int primaryOf(int code) { return code < 100 ? code : code / 100; }
int secondaryOf(int code) { return code < 100 ? -1 : code % 100; }

// The mnemonic of a universal or addressed command byte, or nil.
const char* commandMnemonic(int c) {
    switch (c) {
    case GpibDriver::GTL: return "GTL";
    case GpibDriver::SDC: return "SDC";
    case GpibDriver::PPC: return "PPC";
    case GpibDriver::GET: return "GET";
    case GpibDriver::TCT: return "TCT";
    case GpibDriver::LLO: return "LLO";
    case GpibDriver::DCL: return "DCL";
    case GpibDriver::PPU: return "PPU";
    case GpibDriver::SPE: return "SPE";
    case GpibDriver::SPD: return "SPD";
    default: return nullptr;
    }
}

}  // namespace

const char* GpibDriver::defaultName() const {
    // Built in a member so that the returned pointer outlives the call; the next call rewrites it.
    defaultName_ = "xoib" + std::to_string(channel_);
    if (remoteGateway_) defaultName_ += " on " + gatewayName_;
    return defaultName_.c_str();
}

IODriver* GpibDriver::channel(int code) {
    channel_ = code;
    return this;
}

void GpibDriver::checkBusAddress(int address) const {
    if (address < 0 || address > 31) errorNumberWithStrWithIntWithInt(401, ("Bus Address '" + std::to_string(address) + "'").c_str(), 0, 31);
}

bool GpibDriver::idStateKnownForSubchannel(int code) const {
    const int primary = primaryOf(code);
    checkBusAddress(primary);
    // Each primary address has one word with a bit per secondary address. Code 901 tests bit 1 of
    // word 9, while plain 9 tests the whole word and is known as soon as one bit is set. The
    // remainder keeps the shift below 32.
    const std::uint32_t mask = code < 100 ? ~0u : 1u << (secondaryOf(code) % 32);
    return (idStateKnownBits_[static_cast<std::size_t>(primary)] & mask) != 0;
}

GpibDriver* GpibDriver::idStateKnownForSubchannel(bool known, int code) {
    const int primary = primaryOf(code);
    checkBusAddress(primary);
    const std::uint32_t mask = code < 100 ? ~0u : 1u << (secondaryOf(code) % 32);
    std::uint32_t& word = idStateKnownBits_[static_cast<std::size_t>(primary)];
    // A code without a secondary address sets or clears all 32 bits, so it also covers every
    // secondary address of that primary.
    word = known ? word | mask : word & ~mask;
    return this;
}

GpibDriver* GpibDriver::idStateKnown(bool known) {
    idStateKnownBits_.fill(known ? ~0u : 0u);
    return this;
}

// Commands.

GpibDriver* GpibDriver::clear() {
    const std::uint8_t byte = DCL;
    sendCmdCount(&byte, 1);
    // Set after sendCmdCount, which leaves BusWrite. Either way the next transfer addresses its
    // device again.
    busState_ = BusIdle;
    return this;
}

GpibDriver* GpibDriver::trigger() {
    // Sent without addressing, so it reaches the devices that are listeners at the moment;
    // triggerTimeout addresses one first.
    const std::uint8_t byte = GET;
    sendCmdCount(&byte, 1);
    busState_ = BusIdle;
    return this;
}

GpibDriver* GpibDriver::localLockout() {
    const std::uint8_t byte = LLO;
    sendCmdCount(&byte, 1);
    busState_ = BusIdle;
    return this;
}

GpibDriver* GpibDriver::addressedCommand(int code, double seconds, std::uint8_t command) {
    // The time-out is set first so that it covers the addressing too. The command itself leaves
    // BusWrite behind, so the next read or write addresses the device anew.
    timeout(seconds);
    addressToListenAssertEOI(code, 0);
    return sendCmdCount(&command, 1);
}

GpibDriver* GpibDriver::clearTimeout(int code, double seconds) { return addressedCommand(code, seconds, SDC); }
GpibDriver* GpibDriver::triggerTimeout(int code, double seconds) { return addressedCommand(code, seconds, GET); }
GpibDriver* GpibDriver::localTimeout(int code, double seconds) { return addressedCommand(code, seconds, GTL); }

GpibDriver* GpibDriver::sendCount(const BusByte* entries, int n) {
    busState_ = BusWrite;
    std::vector<std::uint8_t> run;
    for (int i = 0; i < n;) {
        const bool atn = entries[i].atn;
        bool eoi = false;
        run.clear();
        // A run ends where ATN changes or after a data byte with EOI, since sendDataCountEoi takes
        // one flag for the whole run. Two commands, two data bytes with EOI on the second and one
        // more data byte make three calls: 2 commands, 2 data with EOI, 1 data without. The first
        // entry always matches its own ATN, so each pass moves i on.
        for (; i < n && entries[i].atn == atn && !eoi; ++i) {
            run.push_back(entries[i].byte);
            eoi = !atn && entries[i].eoi;
        }
        if (atn)
            sendCmdCount(run.data(), static_cast<int>(run.size()));
        else
            sendDataCountEoi(run.data(), static_cast<int>(run.size()), eoi);
    }
    return this;
}

// Addressing.

int GpibDriver::addressing(std::uint8_t* bytes, std::uint8_t first, std::uint8_t second, int base, int code) const {
    const int primary = primaryOf(code);
    // Checked before any byte is stored or sent, as a larger primary would run into the next group
    // of command codes.
    checkBusAddress(primary);
    int n = 0;
    bytes[n++] = first;
    bytes[n++] = second;
    bytes[n++] = static_cast<std::uint8_t>(base + primary);
    // The caller's buffer needs room for four bytes. Talk code 901 yields UNL, the interface's
    // listen address, TAD + 9 and SAD + 1; code 9 yields the first three.
    if (code >= 100) bytes[n++] = static_cast<std::uint8_t>(SAD + secondaryOf(code));
    return n;
}

GpibDriver* GpibDriver::addressToTalkReadTerm(int code, int term) {
    if (busState_ != BusTalk || addressedDevice_ != code) {
        std::uint8_t bytes[4];
        sendCmdCount(bytes, addressing(bytes, UNL, static_cast<std::uint8_t>(myListenAddress()), TAD, code));
    }
    // Set even when the addressing is skipped, since two reads from one device may want different
    // terminators.
    readTerm(term);
    // Must follow sendCmdCount, which sets BusWrite. If sending fails there, that state remains
    // and the next call addresses again.
    busState_ = BusTalk;
    addressedDevice_ = code;
    return this;
}

GpibDriver* GpibDriver::addressToListenAssertEOI(int code, int eoi) {
    if (busState_ != BusListen || addressedDevice_ != code) {
        std::uint8_t bytes[4];
        // UNL comes before the new listen address, so that earlier listeners drop out and only
        // this device takes the data.
        sendCmdCount(bytes, addressing(bytes, static_cast<std::uint8_t>(myTalkAddress()), UNL, LAD, code));
    }
    // Zero and negative values both turn EOI off.
    endIndicator(eoi > 0);
    busState_ = BusListen;
    addressedDevice_ = code;
    return this;
}

GpibDriver* GpibDriver::sendCmdCount(const std::uint8_t* bytes, int n) {
    busState_ = BusWrite;
    // Logged before the transfer, so the log also shows commands that then fail.
    if (loggingEnabled_) logBytesCountMode(bytes, n, LogCommand);
    commandBytes(bytes, n);
    return this;
}

GpibDriver* GpibDriver::sendDataCountEoi(const void* bytes, int n, bool eoi) {
    busState_ = BusWrite;
    // writeDataLength has no argument for EOI, so the flag must be in place before it runs.
    endIndicator(eoi);
    writeDataLength(bytes, n);
    return this;
}

int GpibDriver::spollTimeout(int code, double seconds) {
    std::uint8_t bytes[5];
    const int n = addressing(bytes, UNL, static_cast<std::uint8_t>(myListenAddress()), TAD, code);
    // The buffer holds up to four address bytes plus this one: for code 901, n is 4 and SPE goes
    // into the last place.
    bytes[n] = SPE;
    busState_ = BusWrite;
    timeout(seconds);
    sendCmdCount(bytes, n + 1);
    // sendCmdCount left BusWrite; the device is now talker, and its status byte is read in that
    // state.
    busState_ = BusTalk;
    const std::uint8_t status = pollByte();
    if (loggingEnabled_) logBytesCountMode(&status, 1, LogRead);
    const std::uint8_t end[] = {SPD, UNT};
    // Ends the poll and silences the talker. It also puts busState_ back to BusWrite, so the next
    // read addresses the device again instead of counting on the talker just dismissed.
    sendCmdCount(end, 2);
    return status;
}

// The kinds'.

GpibDriver* GpibDriver::timeout(double) { subclassResponsibility("timeout:"); }
GpibDriver* GpibDriver::readTerm(int) { subclassResponsibility("readTerm:"); }
GpibDriver* GpibDriver::listenTest(int) { subclassResponsibility("listenTest:"); }
GpibDriver* GpibDriver::dropATN() { subclassResponsibility("dropATN"); }
GpibDriver* GpibDriver::abort() { subclassResponsibility("abort"); }
GpibDriver* GpibDriver::remote() { subclassResponsibility("remote"); }
GpibDriver* GpibDriver::local() { subclassResponsibility("local"); }
bool GpibDriver::srqStatus() { subclassResponsibility("srqStatus"); }
bool GpibDriver::activeController() { subclassResponsibility("activeController"); }
GpibDriver* GpibDriver::remoteTimeout(int, double) { subclassResponsibility("remote:timeout:"); }
void GpibDriver::commandBytes(const std::uint8_t*, int) { subclassResponsibility("sendCmd:count:"); }
// The exception among these: a working default that only records the flag and sends nothing.
void GpibDriver::endIndicator(bool eoi) { assertEOI_ = eoi; }
std::uint8_t GpibDriver::pollByte() { subclassResponsibility("spoll:timeout:"); }

// The bus traffic log: command bytes with their meaning on the bus.

std::string GpibDriver::logLine(std::uint32_t sequence, int mode, unsigned char byte) const {
    if (mode != LogCommand) return IODriver::logLine(sequence, mode, byte);
    // Command codes have seven bits, so the top bit is masked off before the comparisons.
    const int c = byte & 0x7F;
    // Keeps the number within its five digits: after 65535 the log goes on with 00000.
    const unsigned long s = sequence % 65536;
    char line[80];
    if (c < 32) {
        const int n = std::snprintf(line, sizeof line, "%05lu  *  0x%.2x  %-5s", s, c, controlName(static_cast<unsigned char>(c)));
        // Appended behind the n characters already written; codes without a mnemonic keep just
        // their control name.
        if (const char* name = commandMnemonic(c)) std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), " ! %s", name);
        return line;
    }
    const int n = std::snprintf(line, sizeof line, "%05lu  *  0x%.2x   %c    ! ", s, c, c);
    char* tail = line + n;
    const std::size_t room = sizeof line - static_cast<std::size_t>(n);
    // UNL and UNT are tested before the ranges, which follow in rising order: listen addresses
    // below UNL, talk addresses below UNT, secondary addresses above. LAD + 5 logs as LISTEN 5, or
    // as MLA when myAddress_ is 5.
    if (c == UNL)
        std::snprintf(tail, room, "UNL");
    else if (c == UNT)
        std::snprintf(tail, room, "UNT");
    else if (c < UNL)
        c - LAD == myAddress_ ? std::snprintf(tail, room, "MLA") : std::snprintf(tail, room, "LISTEN %d", c - LAD);
    else if (c < UNT)
        c - TAD == myAddress_ ? std::snprintf(tail, room, "MTA") : std::snprintf(tail, room, "TALK %d", c - TAD);
    else
        std::snprintf(tail, room, "SEC %d", c - SAD);
    return line;
}

}  // namespace qel
