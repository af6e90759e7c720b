// Text forms of coordinates: display text under a formatter, the plain printf form,
// and tuples read back from typed text with scale letters.

#include <algorithm>
#include <cfenv>
#include <cstdarg>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "runtime/asciichar.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/num.h"
#include "runtime/printfformat.h"
#include "values/coord.h"
#include "values/formatter.h"
#include "values/real.h"
#include "values/realtext.h"

namespace qel {

namespace {

// Reads up to want numbers into out; answers how many. A ")" before want numbers ends
// reading when closing is allowed, else it is a mismatch.
int readNumbers(const char* text, double* out, int want, bool closeEnds) {
    // In "(1, 2)" the opening bracket and the comma are skipped like blanks, so a want of 2 reads
    // 1 and 2 and leaves the closing bracket unread. When closing is not allowed, running out of
    // text ends in the number error.
    const char* p = text;
    int n = 0;
    while (n < want) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '(' || *p == ',') ++p;
        if (*p == '\0' && closeEnds) break;
        if (*p == ')') {
            if (closeEnds) break;
            const std::string expected = std::to_string(want);
            const std::string got = std::to_string(n);
            errNumberWithStrStrStr(640, expected.c_str(), got.c_str(), " coord(s)");
        }
        // Testing the first character keeps strtod from accepting bare words such as inf or nan.
        const bool starts = isAsciiDigit(*p) || *p == '+' || *p == '-' || *p == '.';
        char* end = nullptr;
        const double v = starts ? std::strtod(p, &end) : 0;
        if (!starts || end == p) errNumberWithStrStrStr(640, "number", text, "");
        p = end;
        // A scale letter counts only when it touches the number. A factor of 0 means there is
        // none, and the character is left for the next round.
        const double scale = scaleLetterFactor(*p);
        out[n++] = scale != 0 ? v * scale : v;
        if (scale != 0) ++p;
    }
    return n;
}

// Exponent of the engineering and standard notations, from the decimal logarithm.
long exponentOf(double x) {
    // Answers a multiple of 3 that leaves one to three digits before the point: 50000 has
    // logarithm 4.7 and gives 3, 0.005 has -2.3 and gives -3. Zero and magnitudes outside the
    // logarithm limits give 0.
    if (x == 0) return 0;
    const double l = std::log10(std::fabs(x));
    if (l > 309 || l < -306) return 0;
    if (l >= 0) return 3 * static_cast<long>(std::trunc(l / 3));
    // Without this test a logarithm of exactly -3 would give 3 * trunc(-6 / 3) = -6, and 0.001
    // would print as 1000E-6.
    if (std::fmod(l, 3) == 0) return static_cast<long>(l);
    return 3 * static_cast<long>(std::trunc((l - 3) / 3));
}

__attribute__((format(printf, 1, 2))) std::string printed(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The first pass measures the text and uses up args, so the second pass needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

std::string fieldText(double x, Formatter* format, int width) {
    // Digit counts are the formatter's; printf takes them within its own range.
    const int digits = std::clamp<int>(format->realRadixSpec(), 0, 30);
    switch (format->realNotation()) {
    case Formatter::fixed: return printed("%.*f", digits, x);
    case Formatter::scientific: return printed("%.*E", digits, x);
    case Formatter::engineering: {
        const long e = exponentOf(x);
        return printed("%.*fE%ld", digits, x / numPow10(static_cast<double>(e)), e);
    }
    case Formatter::standard: {
        const int significant = std::clamp<int>(format->realSigDigits(), 0, 30);
        // Negative values, 0 and the bounds themselves miss this test and take the prefix form; -5
        // has exponent 0 and is divided by 1.
        if (0.001 < x && x < 10000) return printed("%.*G", significant, x);
        const long e = exponentOf(x);
        return printed("%.*G", significant, x / numPow10(static_cast<double>(e))) + numSIPrefix(static_cast<int>(e));
    }
    case Formatter::reference: {
        // The exponent is the formatter's, whatever the size of x: with exponent 3 and two digits,
        // 1234 prints as 1.23E3.
        const long r = format->realRefExpon();
        return printed("%.*fE%ld", digits, x / numPow10(static_cast<double>(r)), r);
    }
    case Formatter::timeStamp: return Real::formatRealUsingWidth(x, format, width);
    default: raiseNamed(Coord::classRecord(), NamedError::unknownNotation);
    }
}

}  // namespace

// The answer points to a static buffer that the next call overwrites. Text longer than width
// becomes ***, and a negative width counts as 0.
const char* Coord::formatCoordNumDimsUsingWidth(const double* tuple, std::int16_t n, Formatter* format, int width) {
    static std::string text;
    // A quotient past the range must not leave its flag for the next floating-point check.
    std::fexcept_t flags;
    std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
    if (n < 2) raiseNamed(classRecord(), NamedError::coordTooFewDims, n);
    text = "(";
    for (int i = 0; i < n; ++i) {
        if (i > 0) text += ", ";
        text += fieldText(tuple[i], format, width);
    }
    text += ")";
    std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
    if (text.size() > static_cast<std::size_t>(width < 0 ? 0 : width)) text = "***";
    return text.c_str();
}

const char* Coord::formatValueAtUsingWidth(const std::int32_t* indices, Formatter* format, int width) const {
    return formatCoordNumDimsUsingWidth(static_cast<const double*>(scalarValueAt(indices)), numExplicitFields(), format,
                                        width);
}

// An estimate from the notation, not a measurement: two scientific fields with 4 digits get 2 * (4
// + 7) = 22.
int Coord::formattedWidthUsing(Formatter* format) const {
    const int d = format->realRadixSpec();
    switch (format->realNotation()) {
    case Formatter::scientific: return numExplicitFields() * (d + 7);
    case Formatter::engineering: return numExplicitFields() * (d + 10);
    case Formatter::standard: return numExplicitFields() * (d + 5);
    default: return numExplicitFields() * 10;
    }
}

const char* Coord::convertToStr(const void* value) const {
    return convertToStrUsing(value, defaultFormatStr(), maxStrWidth());
}

// Uses a static buffer of its own, overwritten by the next call. A null value answers () whatever
// the length; a negative length means no limit.
const char* Coord::convertToStrUsing(const void* value, const char* format, int length) const {
    static std::string text;
    if (!value) return "()";
    const auto* tuple = static_cast<const double*>(value);
    text = "(";
    for (int i = 0; i < numExplicitFields(); ++i) {
        if (i > 0) text += ", ";
        // The format is the caller's: one that is not a single real conversion gives way.
        std::optional<std::string> printed = printfText(format ? format : "", {tuple[i]});
        if (!printed) printed = printfText(defaultFormatStr(), {tuple[i]});
        text += printed.value_or("");
    }
    text += ")";
    if (length >= 0 && text.size() > static_cast<std::size_t>(length)) text.resize(static_cast<std::size_t>(length));
    return text.c_str();
}

// Needs as many numbers as the Coord has fields, and fewer raise an error. The answer is static
// storage that the next call overwrites.
void* Coord::revertFromStr(const char* text) {
    static double values[mostCoordFields];
    const int n = numExplicitFields();
    if (n < 2) raiseNamed(this, NamedError::coordTooFewDims, n);
    readNumbers(text ? text : "", values, n, false);
    return values;
}

// Takes as many numbers as the text gives, up to mostCoordFields. Only the first count entries
// belong to this text, since the static array keeps older ones.
const double* Coord::deformatCoord(const char* text, std::int16_t* count) {
    static double values[mostCoordFields];
    const int n = readNumbers(text ? text : "", values, mostCoordFields, true);
    if (count) *count = static_cast<std::int16_t>(n);
    return values;
}

}  // namespace qel
