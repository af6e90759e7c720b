/*
 * Writes 32-bit integers as text in a chosen base and reads binary, octal and hexadecimal digits
 * back. All formatting goes through one static buffer, so a text must be used or copied before the
 * next call. The readers build an unsigned 32-bit pattern and answer it as signed, so the
 * hexadecimal digits FFFFFFFF read as -1.
 */
#include "values/inttext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/namederrors.h"
#include "runtime/object.h"

namespace qel {

namespace {

// The longest text is binary: two prefix characters, 32 digits and the terminator, 35 in all.
char formatBuffer[48];

// Expects upper-case digits, which is why the caller prints with %X. Each digit gives four
// characters, so 5 becomes 0101 and A becomes 1010.
void appendNibbles(char* out, const char* hexDigits) {
    for (const char* h = hexDigits; *h; ++h) {
        const int nibble = *h <= '9' ? *h - '0' : *h - 'A' + 10;
        for (int bit = 3; bit >= 0; --bit) *out++ = (nibble >> bit) & 1 ? '1' : '0';
    }
    *out = '\0';
}

// The low 32 bits of what strtoull reads in the base; false when nothing converts.
bool readBits(const char* text, int base, std::uint32_t& bits) {
    char* end = nullptr;
    // Beyond 64 bits strtoull answers its maximum, whose low 32 bits are all ones.
    const unsigned long long value = std::strtoull(text, &end, base);
    bits = static_cast<std::uint32_t>(value);
    return end != text;
}

}  // namespace

const char* conFormatInt(std::int32_t value, int base, int width, const Object* source) {
    const auto bits = static_cast<std::uint32_t>(value);
    switch (base) {
    case 0: std::snprintf(formatBuffer, sizeof formatBuffer, "%d", value); break;
    case 1: {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%X", bits);
        std::strcpy(formatBuffer, "#B");
        appendNibbles(formatBuffer + 2, hex);
        break;
    }
    case 2: std::snprintf(formatBuffer, sizeof formatBuffer, "#Q%o", bits); break;
    case 3: std::snprintf(formatBuffer, sizeof formatBuffer, "#H%x", bits); break;
    default: raiseNamed(source, NamedError::unknownNotation);
    }
    // The width includes the prefix: -1 in hexadecimal needs 10 characters.
    if (static_cast<int>(std::strlen(formatBuffer)) > width) std::strcpy(formatBuffer, "***");
    return formatBuffer;
}

std::int32_t conDeformatBinary(const char* text, const Object* source) {
    if (!text) return 0;
    while (*text && static_cast<unsigned char>(*text) < ' ') ++text;
    // A leading '-' counts towards the 32 characters.
    const std::size_t n = std::strlen(text);
    if (n > 32) {
        source->addErrorInfo("Binary digit string contains > 32 digits");
        source->errorNumber(514);
    }
    std::uint32_t bits = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (text[n - 1 - k] == '1') bits |= 1u << k;
    }
    // "-101" first gives 5, since the sign sets no bit, and is then negated to -5. Unsigned
    // subtraction wraps, so this is defined for every pattern.
    if (text[0] == '-') bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
}

// Reading stops at the first character that is no octal digit, so both "17" and "178" give 15.
std::int32_t conDeformatOctal(const char* text, const Object* source) {
    const char* digits = text ? text : "";
    std::uint32_t bits = 0;
    if (!readBits(digits, 8, bits)) source->errorNumberWithStrWithStr(464, digits, "octal");
    return static_cast<std::int32_t>(bits);
}

std::int32_t conDeformatHex(const char* text, const Object* source) {
    const char* digits = text ? text : "";
    // Remembers whether a real zero was skipped, so that "0" is accepted but a lone "x" raises
    // 464.
    bool zeroSkipped = false;
    while (*digits == '0' || *digits == 'x' || *digits == 'X') zeroSkipped |= *digits++ == '0';
    std::uint32_t bits = 0;
    // A text of zeros is 0, not a failure, although skipping left no digit to read.
    if (!readBits(digits, 16, bits) && !zeroSkipped) source->errorNumberWithStrWithStr(464, text ? text : "", "hex");
    return static_cast<std::int32_t>(bits);
}

}  // namespace qel
