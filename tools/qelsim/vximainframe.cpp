/*
 * Simulates a VXI mainframe behind a line-based text protocol on loopback TCP. ready accepts
 * connections, gathers their bytes and passes each complete line to request, whose result goes
 * back as the answer line. request finds the slot by logical address, then reads or writes its
 * bytes, changes what the connection has turned on, or talks to the slot's instrument. Events run
 * the other way: interrupt and serviceRequest write lines starting with "!" to the connections
 * that asked for them. Slots, with their half-received messages, are shared by all connections,
 * whereas subscriptions and SCPI driver claims belong to one connection and end with it.
 */
#include "tools/qelsim/vximainframe.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>

#include "tools/qelsim/instrument.h"
#include "tools/qelsim/linetext.h"
#include "tools/qelsim/ports.h"
#include "tools/qelsim/transcript.h"

namespace qel::qelsim {
namespace {

constexpr int a16Bytes = 64;
constexpr int triggerKind = 3;
constexpr int sysResetKind = 17;
// Most elements one request moves: a whole memory of bytes.
constexpr long long maxElements = maxVxiMemory;

}  // namespace

VxiMainframe::VxiMainframe(VxiMainframeSpec spec, std::vector<std::unique_ptr<Instrument>>& instruments,
                           Transcript& transcript)
    : spec_(std::move(spec)), transcript_(transcript), listener_(listenLoopback(port_)) {
    Slot frame;  // the resource manager at 0 has registers only
    frame.registers.assign(a16Bytes, 0);
    slots_[0] = frame;
    for (const VxiDeviceSpec& device : spec_.devices) {
        Slot s;
        s.spec = device;
        s.registers.assign(a16Bytes, 0);
        // ID register: the device class in its top bits, an unnamed maker below.
        s.registers[0] = device.messageBased ? 0x8F : 0xCF;
        // The low byte of the big-endian ID word: a 16-bit read at offset 0 gives 0x8FFF for a
        // message-based device and 0xCFFF for a register-based one.
        s.registers[1] = 0xFF;
        s.memory.assign(device.memorySize, 0);
        // Without a match the pointer stays null, and the slot then offers registers and memory
        // but refuses message requests.
        for (const auto& instrument : instruments)
            if (instrument->name() == device.instrument) s.instrument = instrument.get();
        slots_[device.logicalAddress] = std::move(s);
    }
}

VxiMainframe::~VxiMainframe() {
    ::close(listener_);
    for (const Connection& c : connections_) ::close(c.fd);
}

void VxiMainframe::watch(std::vector<pollfd>& fds) {
    fds.push_back({listener_, POLLIN, 0});
    for (const Connection& c : connections_) fds.push_back({c.fd, POLLIN, 0});
}

void VxiMainframe::ready(const pollfd& fd) {
    if (fd.fd == listener_) {
        // The socket is non-blocking so that a read cannot hold up the event loop. A failed accept
        // is passed over, and the listener is simply polled again.
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection >= 0) connections_.push_back({connection, {}, {}, {}, {}});
        return;
    }
    const auto at = std::find_if(connections_.begin(), connections_.end(), [&](const Connection& c) { return c.fd == fd.fd; });
    if (at == connections_.end()) return;
    char bytes[65536];
    const ssize_t n = ::read(at->fd, bytes, sizeof bytes);
    if (n <= 0) {
        // These two errors mean no data this time. End of file or another error closes the
        // connection, and erasing it drops its subscriptions and driver claims too.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        ::close(at->fd);
        connections_.erase(at);
        return;
    }
    at->in.append(bytes, static_cast<std::size_t>(n));
    std::string out;
    const int connection = at->fd;
    // One read may bring several lines or part of one. From "S 5\nQ 5" the first request is
    // answered and "Q 5" stays in the buffer until its line feed arrives. Answers are collected
    // and sent after the loop, so an event raised by a request, such as the reset interrupt,
    // reaches the client before that request's answer.
    for (std::size_t end; (end = at->in.find('\n')) != std::string::npos;) {
        const std::string line = at->in.substr(0, end);
        at->in.erase(0, end + 1);
        out += request(line, connection) + "\n";
    }
    send(connection, out);
}

void VxiMainframe::send(int fd, const std::string& text) {
    // The client reads every answer it waits for: a blocking write suffices.
    for (std::size_t sent = 0; sent < text.size();) {
        // MSG_NOSIGNAL makes a vanished peer an error instead of a SIGPIPE that would end the
        // process.
        const ssize_t w = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        // On a non-blocking socket a full buffer shows as EAGAIN; trying again makes this behave
        // like a blocking write.
        if (w < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        // The rest of the text is dropped, but the connection is not closed here: callers are
        // looping over connections_, and ready removes it when its read fails.
        if (w <= 0) break;
        sent += static_cast<std::size_t>(w);
    }
}

std::string VxiMainframe::who(int la) const { return spec_.name + "/" + std::to_string(la); }

VxiMainframe::Slot* VxiMainframe::slot(const std::string& la) {
    long long value = 0;
    if (!number(la, 0, 255, value)) return nullptr;
    const auto at = slots_.find(static_cast<int>(value));
    return at == slots_.end() ? nullptr : &at->second;
}

// Checks the whole request before touching a byte, so a refused transfer changes nothing and
// leaves no transcript entry. The last word is the element count for a read and the hex data for a
// write.
std::string VxiMainframe::transfer(Slot& s, bool write, std::istringstream& words) {
    std::string spaceText, offsetText, widthText, stepText, last;
    words >> spaceText >> offsetText >> widthText >> stepText >> last;
    long long space = 0, offset = 0, width = 0, step = 0, count = 1;
    if (!number(spaceText, 16, 32, space) || (space != 16 && space != 24 && space != 32)) return "E space is 16, 24 or 32";
    if (!number(widthText, 8, 32, width) || (width != 8 && width != 16 && width != 32)) return "E width is 8, 16 or 32";
    if (!number(offsetText, 0, 0xFFFFFFFFll, offset) || (width > 8 && offset % 2)) return "E bad offset";
    if (!number(stepText, 0, 1, step)) return "E step is 0 or 1";
    std::string data;
    // Written data must be a whole number of elements: at width 32, 8 bytes make 2 elements and 6
    // bytes are refused.
    if (write ? !unhex(last, data) || data.empty() || data.size() % (width / 8) : !number(last, 1, maxElements, count))
        return "E bad count or data";
    const long long size = width / 8;
    if (write) count = static_cast<long long>(data.size()) / size;
    const bool a16 = space == 16;
    // A16 is open on each slot, as all have registers; the larger spaces only where the slot's
    // memory lies in the one asked for.
    if (!a16 && s.spec.addressSpace != space) return "E no memory in that space";
    std::vector<std::uint8_t>& bytes = a16 ? s.registers : s.memory;
    // With step 0 the same element is accessed count times, so only one has to fit. In the 64
    // register bytes, three 16-bit elements from offset 60 end at 66 and give a bus error with
    // step 1, but end at 62 with step 0.
    const long long span = step ? count * size : size;
    if (offset + span > static_cast<long long>(bytes.size())) return "E bus error";
    std::string moved;
    for (long long i = 0; i < count; ++i) {
        // Bytes move in storage order without swapping, which keeps the data big-endian at any
        // width. Repeated writes with step 0 overwrite each other, and the last element remains.
        const std::size_t at = static_cast<std::size_t>(offset + (step ? i * size : 0));
        for (long long b = 0; b < size; ++b) {
            if (write)
                bytes[at + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(data[static_cast<std::size_t>(i * size + b)]);
            else
                moved += static_cast<char>(bytes[at + static_cast<std::size_t>(b)]);
        }
    }
    const std::string flags = "A" + std::to_string(space) + "+" + std::to_string(offset) + ",D" + std::to_string(width) +
                              (step ? ",INCR" : "");
    transcript_.add("vxi", who(s.spec.logicalAddress), write ? "in" : "out", flags, write ? data : moved);
    return write ? "OK" : "D " + hex(moved);
}

std::string VxiMainframe::request(const std::string& line, int connection) {
    std::istringstream words(line);
    std::string verb, la;
    words >> verb >> la;
    Slot* s = slot(la);
    if (!s) return "E no device";
    const int address = s->spec.logicalAddress;
    // request can be called with a descriptor that is no connection here, so verbs that use
    // connection state must check self against end() first.
    auto self = std::find_if(connections_.begin(), connections_.end(), [&](const Connection& c) { return c.fd == connection; });
    if (verb == "I") {
        // Base and size are reported in units of the address space: 1048576 bytes are 16 units in
        // A32 and 4096 otherwise. A remainder is cut off.
        const std::uint32_t unit = s->spec.addressSpace == 32 ? 65536 : 256;
        // The resource manager commands the register-based devices; it and message-based ones have none.
        const int commander = s->spec.messageBased || address == 0 ? -32768 : 0;
        return "I " + std::to_string(s->spec.messageBased ? 0x8000 : 0xC000) + " " + std::to_string(s->spec.addressSpace) +
               " " + std::to_string(s->spec.memoryBase / unit) + " " + std::to_string(s->spec.memorySize / unit) + " " +
               std::to_string(commander) + (s->spec.model.empty() ? "" : " " + s->spec.model);
    }
    // Has to come before the next words are read, because transfer takes its own from the same
    // stream.
    if (verb == "R" || verb == "W") return transfer(*s, verb == "W", words);
    std::string a, b, c;
    words >> a >> b >> c;
    long long x = 0, y = 0;
    if (verb == "E" || verb == "Y") {
        if (self == connections_.end()) return "E no connection";
        if (verb == "Y") {
            if (!number(a, 0, 1, x)) return "E 1 or 0";
            if (x) self->srq.insert(address);
            else self->srq.erase(address);
            transcript_.add("vxi", who(address), "cmd", "SRQ", x ? "1" : "0");
            return "OK";
        }
        if (!number(a, 0, 0x7FFFFFFF, x) || !number(b, -0x80000000ll, 0x7FFFFFFF, y)) return "E kind and value";
        // Turning an interrupt off erases its entry, so its presence alone tells interrupt that it
        // is on. Turning it on again replaces the value.
        if (y) self->interrupts[{address, static_cast<int>(x)}] = static_cast<std::int32_t>(y);
        else self->interrupts.erase({address, static_cast<int>(x)});
        transcript_.add("vxi", who(address), "cmd", "INTR", std::to_string(x) + "=" + std::to_string(y));
        return "OK";
    }
    // Trigger lines and interface commands have no effect on the slot; they are recorded and
    // acknowledged.
    if (verb == "X" || verb == "K") {
        transcript_.add("vxi", who(address), "cmd", verb == "X" ? "TRIG" : "CMD", a + " " + b + (c.empty() ? "" : " " + c));
        return "OK";
    }
    // Must stand before the instrument check below, which the resource manager's slot would fail
    // for want of an instrument.
    if (verb == "C" && address == 0) return systemReset();
    if (verb == "D") {
        // The claim holds for this connection only, and others must send their own D before M, Q
        // and the rest reach the instrument.
        if (s->spec.messageBased || !s->instrument || self == connections_.end()) return "E no SCPI driver";
        self->drivers.insert(address);
        transcript_.add("vxi", who(address), "cmd", "SCPI", "");
        return "OK";
    }
    // A register-based slot's instrument is reached through its SCPI driver only.
    if (!s->instrument || (!s->spec.messageBased && (self == connections_.end() || !self->drivers.count(address))))
        return "E not message based";
    Instrument& instrument = *s->instrument;
    const std::string name = who(address);
    if (verb == "M") {
        std::string data;
        if (!number(a, 0, 1, x) || !unhex(b, data)) return "E end flag and hex data";
        // Pieces add up in the slot until one ends the message: "M 5 0 2A4944" followed by "M 5 1
        // 4E3F" delivers "*IDN?" in one go.
        s->message += data;
        transcript_.add("vxi", name, "in", x ? "END" : "", data);
        // A message ends with END, or with a line feed as on the streams.
        if (x || (!s->message.empty() && s->message.back() == '\n')) {
            instrument.receive(s->message, this, Clock::now());
            s->message.clear();
        }
        return "OK";
    }
    if (verb == "Q") {
        if (!number(a, 1, maxElements, x)) return "E a count of 1 or more";
        Answer* answer = instrument.answer();
        // An answer still to come is no error: "N" tells the client to ask again.
        if (!answer || answer->readyAt > Clock::now()) return "N";
        // END needs both an answer that closes with it and a request that reaches its last byte.
        // With 10 bytes left, a count of 4 reports 0 and a count of 10 reports 1. It is worked out
        // before take removes the bytes.
        const bool ends = answer->ends && answer->left() <= static_cast<std::size_t>(x);
        const std::string bytes = instrument.take(static_cast<std::size_t>(x));
        transcript_.add("vxi", name, "out", ends ? "END" : "", bytes);
        return std::string("D ") + (ends ? "1 " : "0 ") + hex(bytes);
    }
    if (verb == "S") {
        transcript_.add("vxi", name, "cmd", "READ STATUS", "");
        return "S " + std::to_string(instrument.status().poll());
    }
    if (verb == "C") {
        instrument.clear();
        // Also drops a message begun but not ended, so that the next M starts afresh.
        s->message.clear();
        transcript_.add("vxi", name, "cmd", "CLEAR", "");
        return "OK";
    }
    if (verb == "T") {
        transcript_.add("vxi", name, "cmd", "TRIGGER", "");
        return "OK";
    }
    // A bad flag fails this condition and falls through to the unknown request answer.
    if (verb == "G" && number(a, 0, 1, x)) {
        transcript_.add("vxi", name, "cmd", x ? "REMOTE" : "LOCAL", "");
        return "OK";
    }
    return "E unknown request";
}

std::string VxiMainframe::systemReset() {
    transcript_.add("vxi", who(0), "cmd", "SYSRESET", "");
    // Messages and instruments are cleared; registers, memory and the connections' subscriptions
    // stay as they are.
    for (auto& [la, s] : slots_) {
        s.message.clear();
        if (s.instrument) s.instrument->clear();
    }
    // Raised after the loop, so that a client told of the reset finds the slots already cleared.
    interrupt(0, sysResetKind, 0);
    return "OK";
}

bool VxiMainframe::interrupt(int la, int kind, std::int32_t value) {
    if (!slots_.count(la)) return false;
    transcript_.add("vxi", who(la), "out", "INTR", std::to_string(kind) + "=" + std::to_string(value));
    for (const Connection& c : connections_) {
        const auto on = c.interrupts.find({la, kind});
        if (on == c.interrupts.end()) continue;
        if (kind == triggerKind && !(on->second & value)) continue;
        send(c.fd, "! I " + std::to_string(kind) + " " + std::to_string(kind == triggerKind ? on->second & value : value) + "\n");
    }
    return true;
}

void VxiMainframe::serviceRequest(const Instrument& instrument) {
    // The search goes on after a match, as several slots may name the same instrument; each is
    // reported under its own address.
    for (const auto& [la, s] : slots_) {
        if (s.instrument != &instrument) continue;
        transcript_.add("vxi", who(la), "out", "SRQ", "");
        for (const Connection& c : connections_)
            if (c.srq.count(la)) send(c.fd, "! S " + std::to_string(la) + "\n");
    }
}

}  // namespace qel::qelsim
