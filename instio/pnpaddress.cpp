/*
 * Converts between the sub-addresses of configured instruments and VISA resource strings. One
 * function builds a string from the numbers, one tidies a typed string, and one reads a
 * sub-address back out of it. They share no state, and a string that yields no usable number
 * leaves the caller's sub-address as it was.
 */
#include "instio/pnpaddress.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace qel {

std::string getAddrString(int busType, int subAddress, const std::string& interfaceName) {
    const auto on = [&](const char* fallback) { return interfaceName.empty() ? std::string(fallback) : interfaceName; };
    const auto field = [](int n) { return "::" + std::to_string(n); };
    switch (busType) {
    case 1:
        if (subAddress < 100) return on("GPIB0") + field(subAddress) + "::INSTR";
        // The part below 100 is multiplied by 8 here and divided by 8 again in changeTarqAddr: 712
        // gives 12 * 8, so GPIB-VXI0::96::INSTR. The hundreds do not appear in this string.
        if (interfaceName.empty() || interfaceName.find("GPIB-VXI") != std::string::npos)
            return on("GPIB-VXI0") + field(subAddress % 100 * 8) + "::INSTR";
        return interfaceName + field(subAddress / 100) + field(subAddress % 100) + "::INSTR";
    case 3: return on("ASRL0") + "::INSTR";
    case 4: return on("VXI0") + field(subAddress) + "::INSTR";
    default: return {};
    }
}

std::string removeLeading0(const std::string& text) {
    std::size_t at = text.find("::");
    if (at == std::string::npos) return text;
    std::string out = text.substr(0, at);
    while (at != std::string::npos) {
        out += "::";
        // A field of zeros keeps its last one, so 000 becomes 0 and never an empty field.
        std::size_t field = at + 2;
        const std::size_t next = text.find("::", field);
        const std::size_t end = next == std::string::npos ? text.size() : next;
        while (field + 1 < end && text[field] == '0' && std::isdigit(static_cast<unsigned char>(text[field + 1]))) ++field;
        out += text.substr(field, end - field);
        at = next;
    }
    return out;
}

namespace {

// The number right after the "::" that starts at `at`, none when no digit follows it.
std::optional<int> numberAfter(const std::string& text, std::size_t at) {
    std::size_t i = at + 2;
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    long n = 0;
    // Held below any address so that a long run of digits cannot overflow.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) n = std::min(n * 10 + (text[i] - '0'), 100000L);
    return static_cast<int>(n);
}

}  // namespace

int changeTarqAddr(int busType, int selectCode, int subAddress, const std::string& text) {
    if (selectCode == 0 || text.empty()) return subAddress;
    const std::size_t first = text.find("::");
    if (first == std::string::npos) return subAddress;
    const std::optional<int> primary = numberAfter(text, first);
    if (!primary) return subAddress;
    const std::size_t second = text.find("::", first + 2);
    // In GPIB0::7::INSTR the second "::" is followed by a letter, so there is no secondary number
    // and -1 stands for that.
    const int secondary = second == std::string::npos ? -1 : numberAfter(text, second).value_or(-1);
    const int p = *primary;
    const int a = subAddress;
    if (busType == 4) return p < 256 ? p : a;
    if (busType != 1) return a;
    // The string lacks the hundreds, so they come from the old sub-address: 905 with
    // GPIB-VXI0::96::INSTR becomes 900 + 96 / 8 = 912.
    if (text.find("GPIB-VXI") != std::string::npos && a >= 100) return a / 100 * 100 + p / 8;
    if (secondary >= 0 && a >= 100) return a / 100 * 100 + secondary;
    if (secondary < 0 && p < 31) return p;
    return a;
}

}  // namespace qel
