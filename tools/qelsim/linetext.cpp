/*
 * Converts between raw bytes or numbers and the text of the line protocols, reporting bad input
 * through the return value.
 */
#include "tools/qelsim/linetext.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace qel::qelsim {

std::string hex(const std::string& bytes) {
    std::string text;
    char pair[3];
    for (const char c : bytes) {
        // Without the cast, 0x80 in a signed char would print as FFFFFF80 and be cut to "FF".
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(c));
        text += pair;
    }
    return text;
}

bool unhex(const std::string& text, std::string& bytes) {
    if (text.size() % 2) return false;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = text.substr(i, 2);
        const long value = std::strtol(pair.c_str(), &end, 16);
        // strtol() would accept a sign or a leading space, so "-1" has to be refused here.
        if (*end || pair[0] == '-' || pair[0] == '+' || pair[0] == ' ') return false;
        bytes += static_cast<char>(value);
    }
    return true;
}

bool number(const std::string& text, long long low, long long high, long long& value) {
    char* end = nullptr;
    // strtoll() sets errno on overflow but never clears it.
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return !text.empty() && !*end && errno == 0 && value >= low && value <= high;
}

}  // namespace qel::qelsim
