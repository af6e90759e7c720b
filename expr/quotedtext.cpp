/*
 * Turns text into a double-quoted literal with backslash escapes and back again. Both directions
 * work byte by byte, and unquoteText reads every escape that quoteText writes.
 */
#include "expr/quotedtext.h"

#include <cstdio>

#include "runtime/errors.h"

namespace qel {

// Nil is quoted like an empty text, as a pair of quotes. Bytes from 0x80 up pass through
// unchanged.
std::string quoteText(const char* text) {
    std::string out = "\"";
    for (const char* p = text ? text : ""; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char octal[5];
                // Always three digits, so a digit that follows is not drawn in: byte 1 before "7"
                // becomes \0017 and reads back as two characters.
                std::snprintf(octal, sizeof octal, "\\%03o", c);
                out += octal;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string unquoteText(const std::string& text) {
    std::size_t from = 0, to = text.size();
    // Quotes are removed only as a pair; a single one stays part of the text.
    if (to >= 2 && text.front() == '"' && text.back() == '"') ++from, --to;
    std::string out;
    out.reserve(to - from);
    for (std::size_t i = from; i < to; ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash at the very end leaves c zero, which matches no escape and raises error 625.
        const char c = i + 1 < to ? text[++i] : '\0';
        switch (c) {
        case '"': case '\'': case '\\': out += c; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'v': out += '\v'; break;
        default:
            if (c >= '0' && c <= '7') {
                int value = 0;
                int digits = 0;
                for (; digits < 3 && i < to && text[i] >= '0' && text[i] <= '7'; ++digits, ++i)
                    value = value * 8 + (text[i] - '0');
                // The digit loop stops one past the last digit, and the outer loop will advance
                // again. \101 gives 65, "A".
                --i;
                out += static_cast<char>(value);
            } else {
                const char escape[3] = {'\\', c, '\0'};
                errNumberWithStr(625, escape);
            }
        }
    }
    return out;
}

}  // namespace qel
