/*
 * Builds one formatted field from a number or a text, applying flags, precision and width in code
 * rather than through a format string made at run time. The integer, real and text formatters
 * first make the bare content and then pass it to padField, which alone applies the width. Widths
 * and precisions of texts count bytes, and cuts move back to a character or escape boundary. No
 * state is kept between calls.
 */
#include "textio/fieldformat.h"

#include <cmath>
#include <cstdio>

#include "values/realtext.h"

namespace qel {

namespace {

std::string digitsIn(std::uint32_t magnitude, unsigned base) {
    if (magnitude == 0) return "0";
    std::string out;
    // The lowest digit comes first, so each new one goes in front: 10 in base 8 gives 2, then 12.
    for (; magnitude; magnitude /= base) out.insert(out.begin(), "0123456789abcdef"[magnitude % base]);
    return out;
}

// The real through a literal conversion; the precision is an argument, so no text of
// ours or the user's is ever a format.
std::string printed(double value, char conversion, int precision) {
    const auto print = [&](char* out, std::size_t room) {
        switch (conversion) {
        case 'f': return std::snprintf(out, room, "%.*f", precision, value);
        case 'E': return std::snprintf(out, room, "%.*E", precision, value);
        default: return std::snprintf(out, room, "%.*G", precision, value);
        }
    };
    // The first call only measures. The second writes into a string of exactly that length, its
    // final zero landing on the string's own terminator.
    const int n = print(nullptr, 0);
    if (n <= 0) return "";
    std::string out(static_cast<std::size_t>(n), '\0');
    print(out.data(), out.size() + 1);
    return out;
}

}  // namespace

std::string padField(std::string text, const FieldFormat& format) {
    // The width is a minimum: a longer text passes uncut.
    if (format.width < 0 || text.size() >= static_cast<std::size_t>(format.width)) return text;
    const std::string blanks(static_cast<std::size_t>(format.width) - text.size(), ' ');
    return format.left ? text + blanks : blanks + text;
}

std::string formatInteger(std::int32_t value, const FieldFormat& format) {
    const bool decimal = format.conversion == 'd';
    const bool negative = decimal && value < 0;
    // Negating as unsigned keeps the least value exact: -2147483648 becomes 2147483648, which does
    // not fit a signed 32-bit integer.
    const std::uint32_t magnitude =
        decimal ? (negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value))
                : static_cast<std::uint32_t>(value);
    // As in C, precision 0 prints the value 0 as no digits at all.
    std::string digits = format.precision == 0 && magnitude == 0 ? ""
                                                                 : digitsIn(magnitude, decimal                    ? 10
                                                                                       : format.conversion == 'o' ? 8
                                                                                                                  : 16);
    // Precision 5 makes 42 into 00042; the sign or prefix comes later and is not counted.
    if (format.precision > 0 && digits.size() < static_cast<std::size_t>(format.precision))
        digits.insert(0, static_cast<std::size_t>(format.precision) - digits.size(), '0');
    std::string head;
    if (decimal) {
        if (negative) head = "-";
        else if (format.sign) head = std::string(1, format.sign);
    } else if (format.alternate) {
        // Octal 8 becomes 010, but digits that precision already padded with a zero get no second
        // one.
        if (format.conversion == 'o' && (digits.empty() || digits[0] != '0')) head = "0";
        if (format.conversion == 'x' && magnitude != 0) head = "0x";
    }
    return padField(head + digits, format);
}

std::string formatReal(double value, const FieldFormat& format) {
    const int precision = format.precision < 0 ? 6 : format.precision;
    std::string text = printed(value, format.conversion, precision);
    // Must come before the padding, because a longer exponent changes how many blanks are needed.
    conWidenExponents(text);
    if (format.sign && !text.empty() && text[0] != '-') text.insert(text.begin(), format.sign);
    return padField(std::move(text), format);
}

// text[n] is the first byte left out. Cutting a three-byte text, one letter and a two-byte
// character, at 2 finds a continuation byte there and steps back to 1.
std::size_t utf8Cut(std::string_view text, std::size_t n) {
    if (n >= text.size()) return text.size();
    // Back over continuation bytes to the start of the character the cut would split.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

std::string cutQuoted(std::string_view quoted, std::size_t most) {
    if (quoted.size() < 2 || quoted.size() - 2 <= most) return std::string(quoted);
    const std::string_view inside = quoted.substr(1, quoted.size() - 2);
    const std::size_t cut = utf8Cut(inside, most);
    const auto octal = [&](std::size_t i) { return i < inside.size() && inside[i] >= '0' && inside[i] <= '7'; };
    // Step over whole escapes; one the cut would enter is left out.
    std::size_t k = 0;
    while (k < cut) {
        std::size_t next = k + 1;
        // A backslash before an octal digit spans four bytes, any other two. With ab\001c and most
        // = 4, the escape would end at 6, so only ab is kept.
        if (inside[k] == '\\') next = octal(k + 1) ? k + 4 : k + 2;
        if (next > cut) break;
        k = next;
    }
    return "\"" + std::string(inside.substr(0, k)) + "\"";
}

std::string formatText(std::string_view text, const FieldFormat& format) {
    if (format.precision >= 0) text = text.substr(0, utf8Cut(text, static_cast<std::size_t>(format.precision)));
    return padField(std::string(text), format);
}

}  // namespace qel
