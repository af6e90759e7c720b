/*
 * Turns link calls into request lines such as "W " plus hex digits and translates the one-line
 * answers into data or TQ_ errors. The calls go through channel_, mostly by way of done, which
 * expects a bare "OK". receive serves pending_ before it asks the port, so bytes held back from an
 * earlier read keep their place in the stream.
 */
#include "tarq/gpiolink.h"


#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tarq/tarq.h"
#include "tarq/waiting.h"

namespace qel::tq {

namespace {

// tq_gpioctrl requests the port answers; the others set modes a loopback plug has no use for.
constexpr std::int32_t controlLines = 2, pctlLine = 5;
constexpr std::int32_t statusLines = 6;

int errorOf(const std::string& answer) {
    if (answer == "E locked") return TQ_ELOCKED;
    if (answer == "E not locked") return TQ_ENOTLOCKED;
    return TQ_EPARAM;
}

}  // namespace

int GpioLink::done(const std::string& request) {
    std::string answer;
    if (const int e = channel_.ask(request, Deadline::after(timeout_), answer)) return e;
    return answer == "OK" ? 0 : errorOf(answer);
}

int GpioLink::receive(char* buffer, std::int32_t count, int term, const Deadline& deadline, std::int32_t& got,
                      bool& end) {
    got = 0;
    end = false;
    std::string bytes;
    bytes.swap(pending_);
    // Held-back bytes are returned without asking the port, even if they are fewer than count;
    // Link::read calls again for more.
    if (bytes.empty()) {
        std::string answer;
        if (const int e = channel_.ask("R " + std::to_string(count), deadline, answer)) return e;
        if (answer.rfind("D", 0) != 0) return errorOf(answer);
        // Nothing comes in on a loopback plug that was not written first: waiting is in vain.
        if (answer.size() < 3) return TQ_ETIMEOUT;
        // Two hex digits make one byte: "D 410A" gives 0x41 and 0x0A. An odd digit at the end is
        // ignored.
        for (std::size_t i = 2; i + 1 < answer.size(); i += 2)
            bytes += static_cast<char>(std::strtol(answer.substr(i, 2).c_str(), nullptr, 16));
    }
    if (bytes.size() > static_cast<std::size_t>(count)) {
        pending_ = bytes.substr(static_cast<std::size_t>(count));
        bytes.resize(static_cast<std::size_t>(count));
    }
    const std::size_t stop = term < 0 ? std::string::npos : bytes.find(static_cast<char>(term));
    const std::size_t keep = stop == std::string::npos ? bytes.size() : stop + 1;
    std::memcpy(buffer, bytes.data(), keep);
    // giveBack puts these in front of the bytes cut off above. With count 4 and terminator 10,
    // "AB\nCD" first leaves "D" pending, then "C" goes before it, and the next read starts with
    // "CD".
    if (keep < bytes.size()) giveBack(bytes.data() + keep, bytes.size() - keep);
    got = static_cast<std::int32_t>(keep);
    return 0;
}

int GpioLink::write(const char* buffer, std::int32_t count, bool, std::int32_t& actual) {
    actual = 0;
    std::string request = "W ";
    char pair[3];
    for (std::int32_t i = 0; i < count; ++i) {
        // Without the cast, a signed char 0x80 would print as FFFFFF80 and be cut to "FF".
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(buffer[i]));
        request += pair;
    }
    if (const int e = done(request)) return e;
    // The port answers for the request as a whole, so the count is all or nothing.
    actual = count;
    return 0;
}

int GpioLink::clear() {
    newMessage();
    // Dropped before the request goes out, so old input is gone even if the port fails to answer.
    pending_.clear();
    return done("X");
}

int GpioLink::lock() { return done("L 1"); }
int GpioLink::unlock() { return done("L 0"); }

int GpioLink::gpioControl(std::int32_t request, std::int32_t value) {
    if (request == controlLines) return done("C " + std::to_string(value));
    if (request == pctlLine) return done("P " + std::to_string(value));
    return 0;
}

int GpioLink::gpioStatus(std::int32_t request, std::int32_t& value) {
    if (request != statusLines) return TQ_EPARAM;
    std::string answer;
    if (const int e = channel_.ask("S", Deadline::after(timeout_), answer)) return e;
    if (answer.rfind("S ", 0) != 0) return errorOf(answer);
    value = std::atoi(answer.c_str() + 2);
    return 0;
}

int GpioLink::gpioWidth(std::int32_t width) { return done("N " + std::to_string(width)); }

}  // namespace qel::tq
