/*
 * Turns raw instrument replies into trimmed text, model keys and secondary addresses. The
 * functions keep no state and work only on the text passed in; malformed input gives a shorter or
 * empty result rather than an error.
 */
#include "probe/replies.h"

#include <cctype>

namespace qel::probe {

namespace {

bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// The field of the reply that starts at from and ends at the next comma, quotes left out;
// from moves past that comma (to the end when there is none).
std::string field(std::string_view reply, std::size_t& from) {
    std::string text;
    while (from < reply.size() && reply[from] != ',') {
        if (reply[from] != '"') text += reply[from];
        ++from;
    }
    if (from < reply.size()) ++from;
    return text;
}

}  // namespace

// The result views the caller's text, which must outlive it. Where char is signed, the cast keeps
// bytes above 127 from comparing as negative and being cut.
std::string_view trimReply(std::string_view reply) {
    while (!reply.empty() && static_cast<unsigned char>(reply.back()) <= 32) reply.remove_suffix(1);
    return reply;
}

std::string modelTextKey(std::string_view text) {
    std::string key;
    for (const char c : text)
        if (c != ' ' && key.size() < modelKeyLimit) key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

std::string modelKey(std::string_view reply) {
    std::size_t at = 0;
    const std::string maker = field(reply, at);
    // The field reader stops just past a comma or at the end, so the character before its position
    // tells whether a model field follows.
    const bool hasModel = at > 0 && at <= reply.size() && reply[at - 1] == ',';
    const std::string model = hasModel ? field(reply, at) : std::string();

    std::string key;
    std::size_t first = 0;
    while (first < maker.size() && !isLetter(maker[first])) ++first;
    if (first < maker.size()) {
        // One or two characters, counted from the first letter, are kept whole: "AB,X1" gives
        // "ABX1".
        if (maker.size() - first < 3) {
            key = maker.substr(first);
        } else {
            key = maker[first];
            std::size_t next = first + 1;
            while (next < maker.size() && isLetter(maker[next])) ++next;
            // Only a letter counts here, so the maker "ACME 3D" adds just "A".
            if (next + 1 < maker.size() && isLetter(maker[next + 1])) key += maker[next + 1];
        }
    }
    key += model;
    if (key.size() > modelKeyLimit) key.resize(modelKeyLimit);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

std::vector<int> commandModuleSecondaries(std::string_view reply) {
    std::vector<int> secondaries;
    std::size_t at = reply.find(',');
    while (at != std::string_view::npos) {
        std::size_t digit = at + 1;
        while (digit < reply.size() && reply[digit] == ' ') ++digit;
        long value = 0;
        std::size_t end = digit;
        // Numbers past the address range need no more digits to be refused.
        while (end < reply.size() && std::isdigit(static_cast<unsigned char>(reply[end]))) {
            if (value < 1000) value = value * 10 + (reply[end] - '0');
            ++end;
        }
        // Logical address 16 gives secondary 2, 20 is refused as no multiple of 8, and the largest
        // accepted, 248, gives 31.
        if (end > digit && value >= 1 && value <= 254 && value % 8 == 0) secondaries.push_back(static_cast<int>(value / 8));
        at = reply.find(',', at + 1);
    }
    return secondaries;
}

}  // namespace qel::probe
