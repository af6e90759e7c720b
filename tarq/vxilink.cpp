/*
 * Drives one VXI instrument by sending text requests over a LineChannel and decoding the answers.
 * Calls that need no data back go through done(), which expects a bare OK, and the rest through
 * ask(). Both sort events that came in meanwhile into requested_ and interrupts_, where
 * serviceRequest() and takeInterrupts() collect them. receive() asks the channel itself, under the
 * caller's deadline instead of the link's time-out, and keeps bytes past a terminator in pending_
 * for the next read. open() has to learn the memory space before busMove() can reach more than
 * A16.
 */
#include "tarq/vxilink.h"

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "tarq/tarq.h"
#include "tarq/waiting.h"

namespace qel::tq {
namespace {

// Compares whole answers, so an error text not listed here, and an answer of an unexpected shape
// passed on by a caller, both come out as TQ_EPARAM.
int vxiErrorOf(const std::string& answer) {
    if (answer == "E no device") return TQ_ENOTFOUND;
    if (answer == "E bus error" || answer == "E no memory in that space") return TQ_EIO;
    if (answer == "E not message based") return TQ_ENOTSUPPORTED;
    return TQ_EPARAM;
}

std::string hexOf(const char* bytes, std::size_t count) {
    std::string text(count * 2, '0');
    static const char digits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < count; ++i) {
        // Without the unsigned step a byte from 0x80 up could be negative and index before the
        // table. 0xA5 gives b >> 4 = 10 and b & 15 = 5, so "A5".
        const auto b = static_cast<unsigned char>(bytes[i]);
        text[2 * i] = digits[b >> 4];
        text[2 * i + 1] = digits[b & 15];
    }
    return text;
}

// The bytes of hex digit pairs; false for anything else.
bool bytesOf(const std::string& text, std::size_t from, std::string& bytes) {
    // The subtraction is unsigned, so from must not exceed the text's size. When it equals the
    // size, nothing is added and the result is true.
    if ((text.size() - from) % 2) return false;
    for (std::size_t i = from; i < text.size(); i += 2) {
        char pair[3] = {text[i], text[i + 1], 0};
        char* end = nullptr;
        const long b = std::strtol(pair, &end, 16);
        // strtol would itself take a sign or a blank before a single digit, as in "-5", so these
        // are refused by hand. *end is nonzero when a character is left over, as in "4G".
        if (*end || pair[0] == '-' || pair[0] == '+' || pair[0] == ' ') return false;
        bytes += static_cast<char>(b);
    }
    return true;
}

// A peer's waiting answer is asked for again so soon.
constexpr auto retry = std::chrono::milliseconds(1);

}  // namespace

int VxiLink::open(int fd, std::int32_t logicalAddress, bool scpiDriver, std::unique_ptr<Link>& link) {
    std::unique_ptr<VxiLink> vxi(new VxiLink(fd, logicalAddress));
    tq_rminfo info{};
    // The record doubles as the test that an instrument is there. On an error the unique_ptr drops
    // the half-built link, and the caller's link stays as it was.
    if (const int e = vxi->rmInfo(logicalAddress, info)) return e;
    if (scpiDriver && vxi->done("D " + std::to_string(logicalAddress)) != 0) return TQ_ENOTFOUND;
    vxi->space_ = info.address_space;
    link = std::move(vxi);
    return 0;
}

int VxiLink::ask(const std::string& request, std::string& answer) {
    const int e = channel_.ask(request, Deadline::after(timeout_), answer);
    // Done also when the exchange failed, so that events read before the failure are not left
    // waiting.
    sortEvents();
    return e;
}

int VxiLink::done(const std::string& request) {
    std::string answer;
    if (const int e = ask(request, answer)) return e;
    return answer == "OK" ? 0 : vxiErrorOf(answer);
}

void VxiLink::sortEvents() {
    for (const std::string& event : channel_.takeEvents()) {
        std::istringstream words(event.substr(1));
        std::string kind;
        words >> kind;
        std::int32_t a = 0, b = 0;
        if (kind == "S") requested_ = true;
        else if (kind == "I" && (words >> a >> b)) interrupts_.emplace_back(a, b);
    }
}

int VxiLink::receive(char* buffer, std::int32_t count, int term, const Deadline& deadline, std::int32_t& got,
                     bool& end) {
    got = 0;
    end = false;
    std::string bytes;
    bool ends = false;
    bytes.swap(pending_);
    while (bytes.empty()) {
        std::string answer;
        if (const int e = channel_.ask("Q " + std::to_string(la_) + " " + std::to_string(count), deadline, answer)) return e;
        sortEvents();
        if (answer == "N") {
            if (deadline.passed()) return TQ_ETIMEOUT;
            // sleep_for() does not watch the wake-up descriptor, so it is tested on each round.
            if (wakeFired()) return TQ_EABORTED;
            std::this_thread::sleep_for(retry);
            continue;
        }
        // In "D 1 410A" index 2 holds the end flag and the hex digits start at index 4. Anything
        // else, such as "E no device", is taken as an error text.
        if (answer.size() < 4 || answer.compare(0, 2, "D ") || (answer[2] != '0' && answer[2] != '1'))
            return vxiErrorOf(answer);
        ends = answer[2] == '1';
        if (!bytesOf(answer, answer.size() > 4 ? 4 : answer.size(), bytes) || bytes.size() > static_cast<std::size_t>(count))
            return TQ_EIO;
    }
    // A negative term turns the search off. Otherwise the terminator stays with the data: for
    // "AB", a line feed and "CD" with term 10, stop is 2, keep is 3, and "CD" goes back to
    // pending_.
    const std::size_t stop = term < 0 ? std::string::npos : bytes.find(static_cast<char>(term));
    const std::size_t keep = stop == std::string::npos ? bytes.size() : stop + 1;
    std::memcpy(buffer, bytes.data(), keep);
    if (keep < bytes.size()) giveBack(bytes.data() + keep, bytes.size() - keep);
    got = static_cast<std::int32_t>(keep);
    end = ends && keep == bytes.size();
    return 0;
}

int VxiLink::write(const char* buffer, std::int32_t count, bool end, std::int32_t& actual) {
    actual = 0;
    // The whole buffer travels in one request, so the write counts as all or nothing and actual
    // stays 0 on an error. Two bytes "AB" with end set, for address 3, make "M 3 1 4142".
    if (const int e = done("M " + std::to_string(la_) + (end ? " 1 " : " 0 ") + hexOf(buffer, static_cast<std::size_t>(count))))
        return e;
    actual = count;
    return 0;
}

int VxiLink::clear() {
    // Bytes kept from an earlier answer are dropped first, even if the instrument then refuses the
    // clear; otherwise the next read would still return them.
    pending_.clear();
    return done("C " + std::to_string(la_));
}

int VxiLink::lock() {
    // Only a flag in this object, with no request sent. It does not nest: a second lock() fails,
    // and one unlock() releases.
    if (locked_) return TQ_ELOCKED;
    locked_ = true;
    return 0;
}

int VxiLink::unlock() {
    if (!locked_) return TQ_ENOTLOCKED;
    locked_ = false;
    return 0;
}

int VxiLink::trigger() { return done("T " + std::to_string(la_)); }
int VxiLink::remote() { return done("G " + std::to_string(la_) + " 1"); }
int VxiLink::local() { return done("G " + std::to_string(la_) + " 0"); }

int VxiLink::readStb(std::uint8_t& status) {
    std::string answer;
    if (const int e = ask("S " + std::to_string(la_), answer)) return e;
    if (answer.compare(0, 2, "S ")) return vxiErrorOf(answer);
    status = static_cast<std::uint8_t>(std::atoi(answer.c_str() + 2));
    return 0;
}

int VxiLink::enableServiceRequests(bool on) {
    // Forgets a request from before the change. It comes ahead of the exchange because done() may
    // bring in a new S event, which must survive.
    requested_ = false;
    return done("Y " + std::to_string(la_) + (on ? " 1" : " 0"));
}

int VxiLink::serviceRequest(bool& requested) {
    // Takes in what has arrived without sending a request. Reading the flag clears it, and a
    // request already noted is reported even beside an error from the channel.
    const int e = channel_.drain();
    sortEvents();
    requested = requested_;
    requested_ = false;
    return e;
}

void VxiLink::srqWaits(std::vector<int>& descriptors, std::int32_t& period) const {
    // A lost connection brings no more events; waiting on it would wake at once for ever.
    if (!channel_.lost()) descriptors.push_back(channel_.fd());
    period = -1;
}

int VxiLink::rmInfo(std::int32_t logicalAddress, tq_rminfo& info) {
    if (logicalAddress < 0 || logicalAddress > 255) return TQ_EPARAM;
    std::string answer;
    if (const int e = ask("I " + std::to_string(logicalAddress), answer)) return e;
    // "I class space base size commander model text..."
    unsigned values[4] = {};
    int commander = 0, modelAt = 0;
    // %n stores how many characters were read and is not counted as a conversion, so a full record
    // gives 5.
    if (std::sscanf(answer.c_str(), "I %u %u %u %u %d%n", &values[0], &values[1], &values[2], &values[3], &commander,
                    &modelAt) != 5)
        return vxiErrorOf(answer);
    for (unsigned v : values)
        if (v > UINT16_MAX) return TQ_EIO;
    if (commander != TQ_NO_COMMANDER && (commander < 0 || commander > 255)) return TQ_EIO;
    tq_rminfo record{};
    record.device_class = static_cast<std::uint16_t>(values[0]);
    record.address_space = static_cast<std::uint16_t>(values[1]);
    record.memory_base = static_cast<std::uint16_t>(values[2]);
    record.memory_size = static_cast<std::uint16_t>(values[3]);
    record.commander = static_cast<std::int16_t>(commander);
    // Steps over the blank after the commander. For "I 0 24 8192 256 0 AB" modelAt is 17 and the
    // model starts at 18. With no model, from stays at the end of the answer, since copy() throws
    // for a position beyond it.
    const std::size_t from = static_cast<std::size_t>(modelAt) + (answer.size() > static_cast<std::size_t>(modelAt) ? 1 : 0);
    // copy() writes no terminating zero. The last byte, left zero by record{}, ends the text, and
    // a longer model is cut.
    answer.copy(record.model, sizeof record.model - 1, from);
    info = record;
    return 0;
}

int VxiLink::busMove(bool write, int space, std::uint32_t offset, int width, bool step, std::uint32_t count,
                     std::uint32_t* values) {
    // Any space other than 16 means the instrument's own, as found by open(), whichever number was
    // passed. An instrument without one can be reached in A16 only.
    const int busSpace = space == 16 ? 16 : space_;
    if (busSpace == 0) return TQ_EIO;
    if (count == 0) return 0;
    const std::size_t size = static_cast<std::size_t>(width / 8);
    std::string request = std::string(write ? "W " : "R ") + std::to_string(la_) + " " + std::to_string(busSpace) + " " +
                          std::to_string(offset) + " " + std::to_string(width) + (step ? " 1 " : " 0 ");
    // On the bus the more significant bytes come first.
    if (write) {
        std::string bytes;
        // b is unsigned, so it is tested and then lowered before the body runs. The 16-bit value
        // 0x1234 gives 0x12 at b = 1 and 0x34 at b = 0.
        for (std::uint32_t i = 0; i < count; ++i)
            for (std::size_t b = size; b-- > 0;) bytes += static_cast<char>(values[i] >> (8 * b));
        request += hexOf(bytes.data(), bytes.size());
        return done(request);
    }
    std::string answer;
    if (const int e = ask(request + std::to_string(count), answer)) return e;
    std::string bytes;
    if (answer.compare(0, 2, "D ") || !bytesOf(answer, 2, bytes)) return vxiErrorOf(answer);
    // Checked before anything is stored, so an answer of the wrong length leaves values untouched.
    // Three 16-bit values need six bytes.
    if (bytes.size() != count * size) return TQ_EIO;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t v = 0;
        for (std::size_t b = 0; b < size; ++b) v = v << 8 | static_cast<unsigned char>(bytes[i * size + b]);
        values[i] = v;
    }
    return 0;
}

int VxiLink::setInterrupt(std::int32_t kind, std::int32_t value) {
    return done("E " + std::to_string(la_) + " " + std::to_string(kind) + " " + std::to_string(value));
}

void VxiLink::takeInterrupts(std::vector<std::pair<std::int32_t, std::int32_t>>& interrupts) {
    // The result of drain() is passed over: interrupts that did arrive are still appended to the
    // caller's list.
    channel_.drain();
    sortEvents();
    interrupts.insert(interrupts.end(), interrupts_.begin(), interrupts_.end());
    interrupts_.clear();
}

int VxiLink::triggerLines(int mode, std::int32_t mask) {
    static const char* const words[] = {"pulse", "on", "off"};
    // Modes 2, 3 and 4 pick "pulse", "on" and "off"; the check keeps mode - 2 inside the table.
    if (mode < 2 || mode > 4) return TQ_EPARAM;
    return done("X " + std::to_string(la_) + " " + words[mode - 2] + " " + std::to_string(mask));
}

int VxiLink::command(std::int32_t command, std::int32_t first, std::int32_t second) {
    return done("K " + std::to_string(la_) + " " + std::to_string(command) + " " + std::to_string(first) + " " +
                std::to_string(second));
}

}  // namespace qel::tq
