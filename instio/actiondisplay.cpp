/*
 * Turns a number into the text and prefix code a panel field shows. actionDisplayForm first
 * answers the two special values as words, then picks a prefix row, scales the number, formats it
 * and adds the letter. The functions after it hand out ready item lists for its items argument,
 * each built on first use and kept, so the references stay valid.
 */
#include "instio/actiondisplay.h"

#include <cmath>

#include "instio/actionvalue.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"

namespace qel {

namespace {

struct Prefix {
    double atLeast;
    int code;
    // 0 adds no letter to the text.
    char letter;
    double scale;
};

// First row that applies, from the top; 1e21 and above keeps its own digits.
constexpr Prefix prefixes[] = {
    {1e21, 406, 0, 1},   {1e18, 412, 'X', 1e18}, {1e15, 411, 'P', 1e15}, {1e12, 410, 'T', 1e12},
    {1e9, 409, 'G', 1e9}, {1e6, 408, 'M', 1e6},   {1e3, 407, 'k', 1e3},   {1, 406, 0, 1},
    {1e-3, 405, 'm', 1e-3}, {1e-6, 404, 'u', 1e-6}, {1e-9, 403, 'n', 1e-9}, {1e-12, 402, 'p', 1e-12},
    {1e-15, 401, 'f', 1e-15}, {1e-18, 400, 'a', 1e-18},
};

FormatItem item(char kind, int width, int before, int after = 0, char fill = 0, char exponent = 0) {
    FormatItem i;
    i.kind = static_cast<std::uint8_t>(kind);
    i.width = static_cast<std::int16_t>(width);
    i.radix = '.';
    i.before = static_cast<std::uint8_t>(before);
    i.after = static_cast<std::uint8_t>(after);
    i.fill = fill;
    i.exponent = exponent;
    return i;
}

}  // namespace

int actionDisplayForm(double x, const std::vector<FormatItem>* items, bool engineering, const FormatPlace& at,
                      std::string& out) {
    if (x == actionAuto || x == actionInfinite) {
        out = x == actionAuto ? "Auto" : "Infinite";
        return engineering ? actionNoPrefix : 0;
    }
    // Stays in force when no row applies: 0, NaN and magnitudes below 1e-18 are shown unscaled.
    Prefix prefix{0, engineering ? actionNoPrefix : 0, 0, 1};
    if (engineering)
        for (const Prefix& p : prefixes)
            if (std::fabs(x) >= p.atLeast) {
                prefix = p;
                break;
            }
    // 1500 takes the 1e3 row: it becomes 1.5, k follows after a space, and the answer is 407.
    const double scaled = x / prefix.scale;
    bool formatted = false;
    if (items && !items->empty())
        escGuard(
            [&] {
                out = formatOutput(*items, ActionValue::ofNumber(scaled), at);
                formatted = true;
            },
            [](int) { errClear(); });
    // Also reached when formatOutput raised; out is then built afresh from the scaled number, so
    // the prefix still fits.
    if (!formatted) out = actionCompact(scaled, 12);
    if (prefix.letter) (out += ' ') += prefix.letter;
    return prefix.code;
}

const std::vector<FormatItem>& formatDefaultFixed() {
    static const std::vector<FormatItem> items{item('D', 4, 3)};
    return items;
}

const std::vector<FormatItem>& formatDefaultExponent() {
    // One digit, the radix, two digits, E, a sign and two exponent digits fill the width of 8.
    static const std::vector<FormatItem> items{item('N', 8, 1, 2, 'D', 'E')};
    return items;
}

const std::vector<FormatItem>& formatDefaultBinary() {
    // The kind is the number 2, not the character; the last argument is the count of digits
    // written.
    static const std::vector<FormatItem> items{item(2, 16, 16)};
    return items;
}

}  // namespace qel
