/*
 * Turns command bytes into bus state: who listens, who talks, whether a serial poll is on and
 * whether the gateway is in control. The addressing, order and poll helpers only build byte
 * strings and send them through command(), so they change state and reach the transcript in the
 * same way as raw bytes. write() delivers to whichever listeners that state holds, so addressing
 * has to come first. Status queries read the same state.
 */
#include "tools/qelsim/gpibbus.h"

#include <cstdio>
#include <string>

#include "tools/qelsim/instrument.h"
#include "tools/qelsim/transcript.h"
#include "vxi11.h"

namespace qel::qelsim {
namespace {

// Command bytes of the bus, by their low seven bits.
enum : int {
    GTL = 0x01, SDC = 0x04, PPC = 0x05, GET = 0x08, TCT = 0x09, LLO = 0x11, DCL = 0x14, PPU = 0x15,
    SPE = 0x18, SPD = 0x19, LAD = 0x20, UNL = 0x3F, TAD = 0x40, UNT = 0x5F, SAD = 0x60
};

// The exact names must be tried before the ranges, because UNL (0x3F) and UNT (0x5F) lie inside
// the listen and talk ranges. The ranges are then tested from the highest down: 0x65 gives SAD5,
// 0x45 gives TAD5 and 0x25 gives LAD5.
std::string mnemonic(int byte) {
    switch (byte) {
    case GTL: return "GTL";
    case SDC: return "SDC";
    case PPC: return "PPC";
    case GET: return "GET";
    case TCT: return "TCT";
    case LLO: return "LLO";
    case DCL: return "DCL";
    case PPU: return "PPU";
    case SPE: return "SPE";
    case SPD: return "SPD";
    case UNL: return "UNL";
    case UNT: return "UNT";
    default: break;
    }
    if (byte >= SAD) return "SAD" + std::to_string(byte - SAD);
    if (byte >= TAD) return "TAD" + std::to_string(byte - TAD);
    if (byte >= LAD) return "LAD" + std::to_string(byte - LAD);
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", byte);
    return hex;
}

}  // namespace

Instrument* GpibBus::at(int address, int secondary) const {
    const auto found = instruments_.find({address, secondary});
    return found == instruments_.end() ? nullptr : found->second;
}

Instrument* GpibBus::talker() const {
    if (talker_.first == address_) return nullptr;
    if (Instrument* extended = at(talker_.first, talker_.second)) return extended;
    // Nothing sits at the full address, so the secondary is ignored: a talker of {7, 2} falls back
    // to the instrument attached at {7, -1}.
    return at(talker_.first);
}

void GpibBus::record(std::string_view flags, std::string_view bytes) { transcript_.add("gpib", "-", "cmd", flags, bytes); }

void GpibBus::command(std::string_view bytes) {
    std::string flags = "ATN";
    for (const char c : bytes) {
        // The top bit is dropped before decoding, so 0xBF acts as 0x3F, UNL. The transcript still
        // gets the bytes as they were sent.
        const int byte = static_cast<unsigned char>(c) & 0x7F;
        flags += "," + mnemonic(byte);
        const auto listeners = [&](auto act) {
            for (const auto& [primary, secondary] : listeners_)
                if (Instrument* instrument = at(primary, secondary)) act(*instrument);
        };
        const int listened = lastListen_, talked = lastTalk_;
        // A secondary counts only directly after a listen or talk address. Both are therefore
        // reset for each byte, and a second secondary in a row finds -1 and changes nothing.
        lastListen_ = lastTalk_ = -1;
        switch (byte) {
        case SDC: listeners([](Instrument& i) { i.clear(); }); break;
        case DCL:
            for (const auto& [address, instrument] : instruments_) instrument->clear();
            // Unfinished data must go with the clear, or it would be put in front of the next
            // message.
            pending_.clear();
            break;
        case TCT:
            // A talker at the gateway's own address leaves the gateway in control.
            if (talker_.first != address_) controller_ = false;
            break;
        case SPE: serialPoll_ = true; break;
        case SPD: serialPoll_ = false; break;
        case UNL: listeners_.clear(); break;
        case UNT: talker_ = {-1, -1}; break;
        default:
            if (byte >= LAD && byte < UNL) {
                listeners_.insert({byte - LAD, -1});
                lastListen_ = byte - LAD;
            }
            if (byte >= TAD && byte < UNT) {
                talker_ = {byte - TAD, -1};
                lastTalk_ = byte - TAD;
            }
            // The entry without a secondary stays in the set: LAD5 SAD2 leaves both {5, -1} and
            // {5, 2}. at() later decides which of them has an instrument, which is how one without
            // a secondary ignores it.
            if (byte >= SAD && listened >= 0) listeners_.insert({listened, byte - SAD});
            if (byte >= SAD && talked >= 0) talker_ = {talked, byte - SAD};
            break;
        }
    }
    record(flags, bytes);
}

void GpibBus::commands(std::initializer_list<int> bytes, int secondary) {
    std::string text;
    for (int byte : bytes) text += static_cast<char>(byte);
    if (secondary >= 0) text += static_cast<char>(SAD + secondary);
    command(text);
}

void GpibBus::addressListener(int address, int secondary) {
    // UNL comes first so that earlier listeners drop out. With the gateway at 0, address 5 and
    // secondary 2, the bytes are 3F 40 25 62; the secondary must stay last, directly after the
    // listen address it belongs to.
    commands({UNL, TAD + address_, LAD + address}, secondary);
}

void GpibBus::addressTalker(int address, int secondary) {
    commands({UNL, LAD + address_, TAD + address}, secondary);
}

void GpibBus::order(int address, int secondary, Order what) {
    addressListener(address, secondary);
    commands({what == Order::Clear ? SDC : what == Order::Trigger ? GET : GTL});
}

void GpibBus::orderAll(Order what) { commands({what == Order::Clear ? DCL : what == Order::Trigger ? GET : GTL}); }

int GpibBus::serialPoll(int address, int secondary) {
    addressTalker(address, secondary);
    commands({SPE});
    Instrument* instrument = talker();
    // The status has to be read before UNT below, which forgets the talker. A later read needs the
    // instrument addressed again. An address without an instrument polls as 0.
    const int status = instrument ? instrument->status().poll() : 0;
    commands({SPD, UNT});
    return status;
}

void GpibBus::write(std::string_view data, bool end) {
    for (const Place& place : listeners_) {
        Instrument* instrument = at(place.first, place.second);
        if (!instrument) continue;
        std::string& pending = pending_[place];
        for (std::size_t i = 0; i < data.size(); ++i) {
            pending += data[i];
            // A message is complete at a line feed, or at the last byte when end is set. Writing
            // "A\nB" without end delivers "A\n" and keeps "B" in pending_ for the next write to
            // this address.
            if (data[i] != '\n' && !(end && i + 1 == data.size())) continue;
            transcript_.add("gpib", instrument->name(), "in", data[i] == '\n' || end ? "END" : "", pending);
            instrument->receive(pending, this, Clock::now());
            pending.clear();
        }
    }
}

void GpibBus::setAtn(bool on) { record(on ? "ATN" : "ATN,off", ""); }

void GpibBus::setRemoteEnable(bool on) {
    remoteEnable_ = on;
    record(on ? "REN" : "REN,off", "");
}

// Returns addressing, polling and control to their starting state. Unfinished data, queued answers
// and the remote enable line are left alone.
void GpibBus::interfaceClear() {
    listeners_.clear();
    talker_ = {-1, -1};
    serialPoll_ = false;
    controller_ = true;
    record("IFC", "");
}

void GpibBus::passControl(int address) {
    addressTalker(address);
    commands({TCT});
}

bool GpibBus::serviceRequested() const {
    for (const auto& [address, instrument] : instruments_)
        if (instrument->status().requesting()) return true;
    return false;
}

bool GpibBus::listening() const {
    for (const auto& [primary, secondary] : listeners_)
        if (primary != address_ && at(primary, secondary)) return true;
    return false;
}

int GpibBus::status(int which) const {
    switch (which) {
    case VXI11_BUS_REMOTE: return remoteEnable_;
    case VXI11_BUS_SRQ: return serviceRequested();
    case VXI11_BUS_NDAC: return listening();
    case VXI11_BUS_SYSTEM_CONTROLLER: return 1;
    case VXI11_BUS_CONTROLLER_IN_CHARGE: return controller_;
    case VXI11_BUS_TALKER: return talker_.first == address_;
    case VXI11_BUS_LISTENER: return listeners_.count({address_, -1}) > 0;
    case VXI11_BUS_ADDRESS: return address_;
    default: return 0;
    }
}

}  // namespace qel::qelsim
