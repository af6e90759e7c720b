/*
 * Turns doubles into display text and typed text back into doubles. When formatting, infinities
 * and NaN are answered first, then time stamps, then the numeric notations, whose text is tested
 * against the width last. When reading, the span of a number is measured, converted from its own
 * copy, and then multiplied by a scale letter looked up in one of two tables. Formatted text stays
 * in static strings, so a caller must copy it before formatting again. Work that may raise
 * floating-point flags runs while a guard object holds the earlier ones.
 */
#include "values/realtext.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/asciichar.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/num.h"
#include "runtime/object.h"
#include "values/formatter.h"
#include "values/tsformat.h"

namespace qel {

namespace {

// Intermediate results (a quotient beyond the range, the reader's own overflow) must
// not leave a flag behind for the next numCheckFloatingPoint.
class KeptFloatFlags {
public:
    // The flags are saved here and put back at the end of the scope, so a flag raised before the
    // scope survives and one raised inside it is dropped.
    KeptFloatFlags() { std::fegetexceptflag(&saved_, FE_ALL_EXCEPT); }
    ~KeptFloatFlags() { std::fesetexceptflag(&saved_, FE_ALL_EXCEPT); }
    KeptFloatFlags(const KeptFloatFlags&) = delete;
    KeptFloatFlags& operator=(const KeptFloatFlags&) = delete;

private:
    std::fexcept_t saved_;
};

// Prints in two passes: the first measures the length, the second writes into a string of that
// size. The first pass uses up its argument list, which is why a copy is taken beforehand. A
// failed measurement gives an empty string.
[[gnu::format(printf, 1, 2)]] std::string printed(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(static_cast<std::size_t>(std::max(n, 0)), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

// Exponent of the engineering and standard notations for a decimal logarithm.
int exponentFor(double l) {
    // Outside these limits the exponent is 0, so the number is printed unscaled. Inside them the
    // result is the multiple of three at or below l: 4.2 gives 3, and -1.5 gives 3 * trunc(-4.5 /
    // 3) = -3.
    if (l > 309 || l < -306) return 0;
    if (l >= 0) return 3 * static_cast<int>(std::trunc(l / 3));
    // An exact negative multiple of three must be caught here, as the formula below would take -3
    // down to -6.
    if (std::fmod(l, 3) == 0) return static_cast<int>(l);
    return 3 * static_cast<int>(std::trunc((l - 3) / 3));
}

std::string standardText(double x, const Formatter* format, int width) {
    const double magnitude = std::fabs(x);
    int e = 0;
    // The logarithm is truncated before it is passed on, unlike in the engineering notation. For
    // 0.0005 it is -3.3, cut to -3, so the mantissa is 0.5 with exponent -3.
    if (x != 0 && (magnitude <= 0.1 || magnitude >= 10000)) e = exponentFor(std::trunc(std::log10(magnitude)));
    const std::string suffix = numSIPrefix(e);
    double integral = 0;
    const double fraction = std::modf(x, &integral);
    // Takes from the width the room for suffix, sign, decimal point and a leading zero, and one
    // more character. With an empty suffix, -12.5 in width 10 leaves 10 - 0 - 1 - 1 - 1 = 7
    // digits.
    int digits = width - static_cast<int>(suffix.size()) - 1 - (x < 0) - (fraction != 0) - (integral == 0);
    // At least three digits are kept even in a narrow field; the text may then be too wide, and
    // conFormatReal replaces it.
    digits = std::max(std::min(digits, static_cast<int>(format->realSigDigits())), 3);
    std::string text = printed("%.*G", digits, x / numPow10(e));
    conWidenExponents(text);
    return text + suffix;
}

// Notations 1 to 5, before the width test.
std::string notationText(double x, const Formatter* format, int width, const Object* source) {
    // A negative count of digits goes to printf as it is: a negative precision counts as
    // none given, so six decimals.
    const int d = format->realRadixSpec();
    switch (format->realNotation()) {
    case Formatter::fixed: return printed("%.*f", std::min(d, 15), x);
    case Formatter::scientific: {
        std::string text = printed("%.*E", d, x);
        conWidenExponents(text);
        return text;
    }
    case Formatter::engineering: {
        const long e = x == 0 ? 0 : exponentFor(std::log10(std::fabs(x)));
        // The exponent is printed without plus sign or padding: 12500 with one decimal gives
        // 12.5E3.
        return printed("%.*fE%ld", d, x / numPow10(static_cast<double>(e)), e);
    }
    case Formatter::standard: return standardText(x, format, width);
    case Formatter::reference: {
        const std::int16_t r = format->realRefExpon();
        const double mantissa = x / numPow10(r);
        // A mantissa beyond the double range has no text that fits.
        if (!std::isfinite(mantissa)) return "***";
        return printed("%.*fE%hd", d, mantissa, r);
    }
    default: raiseNamed(source, NamedError::unknownNotation);
    }
}

std::string timeStampText(double x, const Formatter* format, const Object* source) {
    // x counts seconds, and the day number must fit a signed 32-bit integer; a later time gives
    // this message in place of a date.
    if (x / 86400 > 2147483647.0) {
        std::string text = printed("%s %G", "Date is too large for conversion:", x);
        conWidenExponents(text);
        return text;
    }
    const auto date = [&] { return std::string(tsFormatDate(x, format->dateFormat(), source)); };
    const auto time = [&] {
        return std::string(tsFormatTime(x, "", format->timeFormat(), format->hourFormat(), source));
    };
    switch (format->tsFormat()) {
    case Formatter::dateTime: return date() + "  " + time();
    case Formatter::timeDate: return time() + "  " + date();
    case Formatter::dateOnly: return date();
    case Formatter::timeOnly: return time();
    case Formatter::deltaTime: return tsFormatDelTime(x, format->timeFormat(), source);
    default: raiseNamed(source, NamedError::unknownNotation);
    }
}

// Longest run of characters from p that reads as a decimal number: sign, digits,
// fraction, exponent; 0 when there is none.
int decimalSpan(const char* p) {
    int i = 0;
    if (p[i] == '+' || p[i] == '-') ++i;
    int digits = 0;
    while (isAsciiDigit(p[i])) ++i, ++digits;
    if (p[i] == '.') {
        ++i;
        while (isAsciiDigit(p[i])) ++i, ++digits;
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" are numbers while
    // "." and "+" are not.
    if (digits == 0) return 0;
    if (p[i] == 'e' || p[i] == 'E') {
        int j = i + 1;
        if (p[j] == '+' || p[j] == '-') ++j;
        // The exponent belongs to the number when at least one digit follows; in "2e+" the span
        // ends after the 2.
        if (isAsciiDigit(p[j])) {
            while (isAsciiDigit(p[j])) ++j;
            i = j;
        }
    }
    return i;
}

// The decimal number of a span, with errno as strtod leaves it.
double decimalValue(const char* p, int length) {
    const KeptFloatFlags kept;
    // The copy ends where the span ends, so strtod cannot read on, for instance into the
    // hexadecimal form of "0x10".
    const std::string digits(p, static_cast<std::size_t>(length));
    errno = 0;
    return std::strtod(digits.c_str(), nullptr);
}

int digitValue(char c, int base) {
    int v = 99;
    if (isAsciiDigit(c)) v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    // The 99 set at the start stands for no digit at all and fails this test for the bases in use,
    // just as '9' does in base 8.
    return v < base ? v : -1;
}

// Digits of the base from p, as an unsigned 32-bit number that saturates; the 32 bits
// are then taken as signed. *length receives the digits read.
double basedValue(const char* p, int base, int* length) {
    std::uint64_t value = 0;
    int i = 0;
    // The 64-bit product cannot overflow, because value is cut back to 32 bits after each digit.
    // Nine hexadecimal F digits therefore stay at 0xFFFFFFFF, which is answered as -1.
    for (int d; (d = digitValue(p[i], base)) >= 0; ++i) value = std::min<std::uint64_t>(value * base + d, 0xFFFFFFFFu);
    *length = i;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// consumed tells conDeformatNumber whether to count the letter as read; conDeformatReal does not
// look at it.
struct Scale {
    char letter;
    double factor;
    bool consumed;
};

// Letters for factors below 1 scale the value but are left out of the count of characters read.
constexpr Scale numberScales[] = {
    {'Y', 1e24, true},   {'Z', 1e21, true},   {'X', 1e18, true},   {'P', 1e15, true},  {'T', 1e12, true},
    {'G', 1e9, true},    {'M', 1e6, true},    {'K', 1e3, true},    {'k', 1e3, true},   {'y', 1e-24, false},
    {'z', 1e-21, false}, {'a', 1e-18, false}, {'f', 1e-15, false}, {'p', 1e-12, false}, {'n', 1e-9, false},
    {'u', 1e-6, false},  {'m', 1e-3, false}};

// Unlike the table above, this one has no Y, Z, y or z, so conDeformatReal ignores those letters.
constexpr Scale realScales[] = {{'G', 1e9, true},   {'K', 1e3, true},   {'k', 1e3, true},   {'M', 1e6, true},
                                {'P', 1e15, true},  {'T', 1e12, true},  {'X', 1e18, true},  {'a', 1e-18, true},
                                {'f', 1e-15, true}, {'m', 1e-3, true},  {'n', 1e-9, true},  {'p', 1e-12, true},
                                {'u', 1e-6, true}};

template <std::size_t N>
const Scale* scaleOf(const Scale (&table)[N], char c) {
    for (const Scale& s : table)
        if (s.letter == c) return &s;
    return nullptr;
}

}  // namespace

double scaleLetterFactor(char c) {
    const Scale* s = scaleOf(numberScales, c);
    return s ? s->factor : 0;
}

void conWidenExponents(std::string& text) {
    for (std::size_t i = 1; i + 2 < text.size(); ++i) {
        const char c = text[i];
        if ((c != 'E' && c != 'e') || !isAsciiDigit(text[i - 1]) || (text[i + 1] != '+' && text[i + 1] != '-')) continue;
        std::size_t end = i + 2;
        while (end < text.size() && isAsciiDigit(text[end])) ++end;
        const std::size_t digits = end - (i + 2);
        // Zeros go in right after the sign, so 1E+20 becomes 1E+020. Exponents without a sign are
        // not matched and stay as they are.
        if (digits > 0 && digits < 3) text.insert(i + 2, 3 - digits, '0');
    }
}

const char* conFormatReal(double x, const Formatter* format, int width, const Object* source) {
    static std::string text;
    static std::string timeText;
    const KeptFloatFlags kept;
    // NaN shares the text of positive infinity, and neither is tested against the width.
    if (std::isnan(x) || x == HUGE_VAL) return (text = "+Infinity").c_str();
    if (x == -HUGE_VAL) return (text = "-Infinity").c_str();
    if (format->realNotation() == Formatter::timeStamp) {
        // The text is built in a local string first, so an error raised on the way leaves the
        // buffer with its last text.
        std::string t = timeStampText(x, format, source);
        return (timeText = std::move(t)).c_str();
    }
    std::string t = notationText(x, format, width, source);
    if (static_cast<int>(t.size()) > width) t = "***";
    return (text = std::move(t)).c_str();
}

int conFormattedRealWidth(const Formatter* format, const Object* source) {
    switch (format->realNotation()) {
    case Formatter::fixed:
    // In scientific notation the 8 covers sign, leading digit, point and the five characters of
    // E+003. Fixed text can need more: 12345678 with two decimals has 11 characters and shows as
    // *** in a width of 10.
    case Formatter::scientific: return format->realRadixSpec() + 8;
    case Formatter::engineering: return format->realRadixSpec() + 10;
    case Formatter::standard: return format->realSigDigits() + 6;
    case Formatter::timeStamp: {
        const int dateWidth = format->dateFormat() == 3 ? 12 : 16;
        const int base = format->timeFormat() == Formatter::hm ? 6 : 9;
        const int timeWidth = base + (format->hourFormat() == Formatter::h12 ? 3 : 0);
        switch (format->tsFormat()) {
        case Formatter::dateTime:
        case Formatter::timeDate: return dateWidth + timeWidth;
        case Formatter::dateOnly: return dateWidth;
        case Formatter::timeOnly: return timeWidth;
        case Formatter::deltaTime: return base + 2;
        default: raiseNamed(source, NamedError::unknownNotation);
        }
    }
    default: return 10;
    }
}

double conDeformatNumber(const char* text, int* count, const Object* source) {
    static std::string copy;
    if (!text || !*text) source->errorNumberWithStrWithStr(640, "number", "\"\"");
    // The two blanks let p[1] and p + 2 be read even after a single character. Positions in the
    // copy match those in the caller's text.
    copy = std::string(text) + "  ";
    const char* start = copy.c_str();
    const char* p = start;
    while (*p == ' ' || *p == '\t' || *p == '+') ++p;
    const bool negative = *p == '-';
    if (negative) ++p;
    while (*p == ' ' || *p == '\t') ++p;
    const auto noNumber = [&] {
        const std::string what = "Text string '" + std::string(text) + "'";
        source->errorNumberWithStrWithStr(464, what.c_str(), "a number");
    };
    if (!*p) noNumber();

    double value = 0;
    int length = 0;
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(p[1])));
    if (p[0] == '#') {
        const int base = upper == 'B' ? 2 : upper == 'H' ? 16 : upper == 'Q' ? 8 : 0;
        if (!base) {
            const char given[3] = {'#', upper, '\0'};
            source->errorNumberWithStrWithStr(600, "-- Illegal Base specified: ", given);
        }
        value = basedValue(p + 2, base, &length);
        length += 2;
    } else if (p[0] == '0' && upper == 'X') {
        value = basedValue(p + 2, 16, &length);
        length += 2;
    } else {
        length = decimalSpan(p);
        if (!length) noNumber();
        value = decimalValue(p, length);
        // strtod reports both ends of the range as ERANGE; an infinite value means overflow (514),
        // another one underflow (515).
        if (errno == ERANGE) source->errorNumberWithStr(std::isinf(value) ? 514 : 515, "read real");
        if (errno) source->errorNumber(errErrnoToNumber(errno));
    }
    const bool sawExponent = std::find_if(p, p + length, [](char c) { return c == 'e' || c == 'E'; }) != p + length;
    p += length;

    // A number written with an exponent takes no scale letter: "1e3k" reads as 1000 and the k is
    // not counted.
    if (!sawExponent && isAsciiLetter(*p)) {
        if (const Scale* s = scaleOf(numberScales, *p)) {
            if (std::fabs(value) > DBL_MAX / s->factor) source->errorNumberWithStr(514, "read real");
            value *= s->factor;
            if (s->consumed) ++p;
        }
    }
    // Leading blanks and the sign are part of the count: "  5k" gives 4, but "  5m" gives 3.
    if (count) *count = static_cast<int>(p - start);
    return negative ? -value : value;
}

double conDeformatReal(const char* text, const Object* source) {
    const char* p = text ? text : "";
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    const int length = decimalSpan(p);
    if (!length) source->errorNumberWithStrWithStr(640, "real", text ? text : "");
    double value = decimalValue(p, length);
    // Here a letter scales the number even after an exponent, so "1e3k" reads as 1e6.
    if (const Scale* s = scaleOf(realScales, p[length])) {
        // A product beyond the range is the overflow that the trap would have reported.
        const KeptFloatFlags kept;
        // Dividing first avoids forming the overflowing product. For factors below 1 the quotient
        // itself overflows to infinity, and the guard above drops that flag.
        if (std::isfinite(value) && std::fabs(value) > DBL_MAX / s->factor) source->errorNumber(911);
        value *= s->factor;
    }
    return value;
}

}  // namespace qel
