/*
 * Turns complex pairs into text and back. Both writers work on a copy of the pair and, for polar
 * values, scale the phase from radians into the caller's unit before printing. conFormatComplex
 * fits a width by printing its parts again with less room, while conComplexText prints with a
 * printf format and cuts off the end. The reader stores the numbers as written, so a polar phase
 * in another unit still needs pcxRevertFromUnits.
 */
#include "values/cpxtext.h"

#include <cstring>
#include <optional>

#include "runtime/namederrors.h"
#include "runtime/object.h"
#include "runtime/printfformat.h"
#include "values/cpxparts.h"
#include "values/formatter.h"
#include "values/realtext.h"

namespace qel {

namespace {

std::string realText(double x, Formatter* format, int width, const Object* source) {
    return conFormatReal(x, format, width, source);
}

std::string joined(const std::string& a, const std::string& b, bool polar) {
    return "(" + a + (polar ? ", @" : ", ") + b + ")";
}

// Unit 1 is radians; a phase of pi becomes 180 in unit 2 and 200 in unit 3. toRadians picks the
// inverse factor, and other units raise an error.
double unitFactor(int unit, bool toRadians, const Object* source) {
    switch (unit) {
    case 1: return 1;
    case 2: return toRadians ? 0.017453292519943295 : 57.29577951308232;
    case 3: return toRadians ? 0.015707963267948967 : 63.66197723675814;
    default: raiseNamed(source, NamedError::unknownAngularUnit, unit);
    }
}

}  // namespace

void pcxConvertToUnits(double* pair, int unit, const Object* source) { pair[1] *= unitFactor(unit, false, source); }

void pcxRevertFromUnits(double* pair, int unit, const Object* source) {
    // Scaling comes first because pcxNormalize works in radians: 270 in unit 2 becomes 3pi/2, then
    // -pi/2.
    pair[1] *= unitFactor(unit, true, source);
    pcxNormalize(pair[0], pair[1]);
}

std::string conFormatComplex(const double* value, bool polar, int unit, Formatter* format, int width,
                             const Object* source) {
    double pair[2] = {value[0], value[1]};
    if (polar) pcxConvertToUnits(pair, unit, source);
    std::string first = realText(pair[0], format, 99, source);
    std::string second = realText(pair[1], format, 99, source);
    const int f = static_cast<int>(first.size()), o = static_cast<int>(second.size());
    const int reserve = polar ? 6 : 5;
    if (width < f + o + (polar ? 6 : 4)) {
        // Each part gets about half of what the punctuation leaves, unless one needs less and the
        // other takes the rest. At a rectangular width of 20, u is 7: lengths 10 and 10 are given
        // 7 and 8, while 4 and 15 become 4 and 11.
        const int u = (width - reserve) / 2;
        if (u >= f) {
            second = realText(pair[1], format, width - f - reserve, source);
        } else if (u < o) {
            first = realText(pair[0], format, u, source);
            second = realText(pair[1], format, width - u - reserve, source);
        } else {
            first = realText(pair[0], format, width - o - reserve, source);
        }
    }
    std::string text = joined(first, second, polar);
    if (static_cast<int>(text.size()) > width) text = "***";
    return text;
}

int conFormattedComplexWidth(bool polar, Formatter* format, const Object* source) {
    if (!polar) return 2 * conFormattedRealWidth(format, source) + 5;
    switch (format->realNotation()) {
    case 1:
    case 2:
    case 3: return 2 * format->realRadixSpec() + 12;
    case 4: return 2 * format->realSigDigits() + 12;
    default: return 21;
    }
}

// For polar text "(2, @90)" the bracket is skipped, 2 is read, ", @" is stepped over and 90 is
// read up to the closing bracket. An absent part stays 0: "5" gives (5, 0).
void conDeformatComplex(const char* text, bool polar, double* pair, const Object* source) {
    pair[0] = pair[1] = 0;
    text += std::strspn(text, "\t (");
    const char* firstStop = polar ? " \t,@" : "/, \t\\";
    const char* separators = polar ? "/ \t,@" : "/, \t\\";
    const char* secondStop = polar ? " \t\n)" : " \t)";
    const std::size_t firstLength = std::strcspn(text, firstStop);
    if (firstLength == 0) return;
    const std::string first(text, firstLength);
    int count = 0;
    pair[0] = conDeformatNumber(first.c_str(), &count, source);
    const char* rest = text + firstLength;
    const std::size_t gap = std::strspn(rest, separators);
    if (gap == 0) return;
    rest += gap;
    const std::size_t secondLength = std::strcspn(rest, secondStop);
    if (secondLength == 0) return;
    const std::string second(rest, secondLength);
    pair[1] = conDeformatNumber(second.c_str(), &count, source);
}

std::string conComplexText(const double* value, bool polar, int unit, const char* format, int length, bool parens,
                          const Object* source) {
    double pair[2] = {value[0], value[1]};
    if (polar) pcxConvertToUnits(pair, unit, source);
    const auto printed = [format](double x) {
        std::optional<std::string> text = printfText(format, {x});
        if (!text) text = printfText("%.16G", {x});
        std::string t = text.value_or("");
        conWidenExponents(t);
        return t;
    };
    std::string text = parens ? joined(printed(pair[0]), printed(pair[1]), polar)
                              : printed(pair[0]) + "," + printed(pair[1]);
    // A negative length means no limit; otherwise the tail is dropped, closing bracket included.
    if (length >= 0 && static_cast<int>(text.size()) > length) text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace qel
