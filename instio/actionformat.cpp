/*
 * Decodes the byte image of a format into items and runs those items in both directions.
 * readFormatItems checks and unpacks the image; formatOutput appends the text of each item in
 * turn; formatEnter lets each item pull bytes from the bus through one Reader, which remembers
 * across items whether the data ended and whether the terminator was seen. In both directions one
 * item at most may take the value. Errors leave through the report helpers, which do not return,
 * so code after a failed check relies on the check having held.
 */
#include "instio/actionformat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "instio/cidimage.h"
#include "instio/driverbus.h"
#include "instio/drivermessage.h"
#include "runtime/asciichar.h"

namespace qel {

namespace {

// Bounds two things: the entry bytes readFormatItems looks at after the count, and the text
// Reader::number collects.
constexpr std::size_t kImageLimit = 100;
constexpr std::size_t kItemSize = 16;
// The literal starts inside the 16-byte minimum, so an entry of size 16 has room for two
// characters of it.
constexpr std::size_t kLiteralAt = 14;
constexpr int kTerminatorSearch = 255;

enum Kind : std::uint8_t {
    kBinary = 2, kOctal = 8, kHex = 16, kNoTerminator = '#', kPercent = '%', kPlus = '+', kMinus = '-', kNewLine = '/',
    kFormFeed = '@', kText = 'A', kByte = 'B', kSignificant = 'D', kFreeComma = 'H', kFreeDot = 'K', kIgnored = 'L',
    kNumeric = 'N', kLiteral = 'S', kWord = 'W', kSkip = 'X', kWordY = 'Y', kFreeCommaLines = 'h', kFreeDotLines = 'k',
};

bool isNonDecimal(std::uint8_t k) { return k == kBinary || k == kOctal || k == kHex; }
bool isFree(std::uint8_t k) { return k == kFreeComma || k == kFreeDot || k == kFreeCommaLines || k == kFreeDotLines; }
bool takesNumber(std::uint8_t k) {
    return isNonDecimal(k) || k == kByte || k == kSignificant || k == kNumeric || k == kWord || k == kWordY;
}
// Free items count here but not in takesNumber, because they accept text as well as numbers.
bool takesValue(std::uint8_t k) { return takesNumber(k) || isFree(k) || k == kText || k == kPlus; }

// A message of the table formatted with its arguments.
template <class... Args>
[[noreturn]] void reportWith(int code, int line, Args... args) {
    char text[300];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The arguments must match the template's conversions in order and type, and the compiler
    // cannot check that here. A longer message is cut to fit the buffer.
    std::snprintf(text, sizeof text, driverMessageTemplate(code), args...);
#pragma GCC diagnostic pop
    raiseDriverText(code, text, line);
}

[[noreturn]] void report(int code, const FormatPlace& at) { reportWith(code, at.line, at.device.c_str()); }
[[noreturn]] void reportNumber(int code, double x, const FormatPlace& at) { reportWith(code, at.line, x, at.device.c_str()); }
[[noreturn]] void reportTooLong(int count, int limit, const FormatPlace& at) {
    reportWith(1087, at.line, count, at.device.c_str(), limit);
}

struct Radix {
    int digits;
    int bits;
};
// Each row covers 32 bits. Eleven octal digits have places for 33, so the topmost is never above
// 3.
Radix radixOf(std::uint8_t kind) {
    return kind == kBinary ? Radix{32, 1} : kind == kOctal ? Radix{11, 3} : Radix{8, 4};
}

// Digits of a binary, octal or hexadecimal item: the two's complement bits of the number,
// the count given (the kind's maximum for 0); a digit left out must be 0.
std::string nonDecimal(std::uint8_t kind, double x, int count, const FormatPlace& at) {
    const Radix r = radixOf(kind);
    if (count == 0) count = r.digits;
    // Written as a negated range so that NaN fails too. It must come before the cast to int32,
    // which is undefined outside that range; a fraction is cut off by the cast.
    if (!(x >= -2147483648.0 && x <= 2147483647.0) || count > r.digits) reportNumber(1136, x, at);
    const auto v = static_cast<std::uint64_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(x)));
    std::string out;
    for (int p = r.digits - 1; p >= 0; --p) {
        const auto digit = static_cast<int>((v >> (p * r.bits)) & ((1u << r.bits) - 1));
        // 10 in binary with count 4 gives 1010; with count 3 the leading 1 would be lost, so it
        // raises. Negative numbers need the full digit count, since their top bits are set.
        if (p >= count) {
            if (digit != 0) reportNumber(1075, x, at);
            continue;
        }
        out += "0123456789ABCDEF"[digit];
    }
    return out;
}

// A numeric image of `before` digits, a radix and `after` digits, with an exponent or
// fixed, its unused leading positions filled.
std::string numeric(double x, const FormatItem& item, const FormatPlace& at) {
    const int b = item.before;
    const int a = item.after;
    if (b + a > 343) reportNumber(1074, x, at);
    std::string d;
    int e = 0;
    // From here the number is 0.d times ten to the power e: 123.45 has e 3 and 0.0012 has e -2.
    actionDigits(x, d, e);
    // Places past the limit print as 0, so long fields end in zeros.
    const auto digit = [&](int i, int limit) { return i < limit ? d[static_cast<std::size_t>(i)] : '0'; };
    const std::string positive = item.sign == 'S' ? "+" : item.sign == 'M' ? " " : "";
    std::string out;
    if (item.exponent != 0) {
        actionRoundDigits(d, std::min(b + a, 15), e);
        if (x < 0 && item.sign == 0) reportNumber(1076, x, at);
        out = x < 0 ? "-" : positive;
        for (int i = 0; i < b; ++i) out += digit(i, 15);
        if (item.radix != 0) out += item.radix;
        for (int i = b; i < b + a; ++i) out += digit(i, 17);
        // The b digits before the radix use up b powers of ten: 1234 with b 1 and a 2 has e 4, so
        // the power is 3 and the image 1.23E+03. Zero is given power 0, as e - b would show a
        // misleading one.
        const int power = x == 0 && b > 0 ? 0 : e - b;
        const std::string shown = std::to_string(std::abs(power));
        // Exponent letter F allows one digit, H three and others two. H needs no length check:
        // with b at most 255, the power of a finite double stays within three digits.
        const std::size_t width = item.exponent == 'F' ? 1 : item.exponent == 'H' ? 3 : 2;
        if (shown.size() > width && item.exponent != 'H') reportNumber(1081, x, at);
        out += 'E';
        out += power < 0 ? '-' : '+';
        return out + std::string(width - std::min(width, shown.size()), '0') + shown;
    }
    // The number is below a tenth of the last place shown, so it becomes zero: 0.0004 has e -3,
    // and with a 2 the sum is -1.
    if (e + a < 0) {
        d.assign(17, '0');
        e = 0;
    } else {
        actionRoundDigits(d, std::min(e + a, 16), e);
    }
    const bool zero = d[0] == '0' && e == 0;
    // Gives zero one integer digit, so it prints as 0.0 where 0.5 in the same field prints as a
    // blank and .5.
    if (zero && b > 0) e = 1;
    const int integers = std::max(e, 0);
    // Without a sign position the minus uses one of the b places. -12 therefore needs b 3, and
    // -0.5 needs b 1, which prints as -.5.
    const bool minusTakesPlace = x < 0 && item.sign == 0;
    if (!zero) {
        if (b < e) reportNumber(1075, x, at);
        if (minusTakesPlace && ((e < 1 && b == 0) || b == e)) reportNumber(1075, x, at);
    }
    // The sign stands before zeros or asterisks but after blanks: -5 with b 3 leaves one place
    // unused and gives -05, -*5 or a blank and -5.
    const int unused = std::max(b - integers - (minusTakesPlace ? 1 : 0), 0);
    const std::string sign = x < 0 ? "-" : positive;
    if (item.fill == 'Z') out = sign + std::string(static_cast<std::size_t>(unused), '0');
    else if (item.fill == '*') out = sign + std::string(static_cast<std::size_t>(unused), '*');
    else out = std::string(static_cast<std::size_t>(unused), ' ') + sign;
    for (int i = 0; i < integers; ++i) out += digit(i, 15);
    if (item.radix != 0) out += item.radix;
    // A negative e means zeros between the radix and the first digit: 0.0012 with a 4 prints two
    // zeros, then d[0] and d[1].
    for (int j = 0; j < a; ++j) out += e < 0 ? (j < -e ? '0' : digit(j + e, 17)) : digit(e + j, 17);
    return out;
}

// Limits before rounding, so the cast cannot wrap; halves round away from zero, 2.5 to 3.
std::int16_t clamp16(double x) {
    if (x > 32767) return 32767;
    if (x < -32768) return -32768;
    return static_cast<std::int16_t>(std::lround(x));
}

// What ENTER reads, and whether the statement's terminator has been seen.
class Reader {
public:
    Reader(DriverBus& bus, const FormatPlace& at) : bus_(bus), at_(at) {}
    // False when the instrument sent nothing more.
    bool next(unsigned char& c) {
        if (!bus_.readByte(c, end_)) {
            end_ = true;
            return false;
        }
        // Set anew by each byte, so a line feed in the middle of the data stops counting as
        // terminator once another byte is read.
        terminated_ = end_ || c == '\n';
        return true;
    }
    bool atEnd() const { return end_; }
    // Lets a fixed-width number stand as the end of the statement; a later item that reads a byte
    // decides afresh.
    void terminated() { terminated_ = true; }
    void skip(int n) {
        unsigned char c = 0;
        for (int i = 0; i < n && next(c); ++i) {
        }
    }
    // A number of width w (-1: free field) with radix character r.
    double number(int w, char r);
    std::string text(std::size_t count, bool toReturn, bool toLineFeed, bool lines);
    void findTerminator() {
        unsigned char c = 0;
        // Costs nothing when the last byte read was already the terminator. Otherwise up to 255
        // bytes are dropped, and an instrument that has nothing more to send ends the search
        // without an error.
        for (int n = 0; !terminated_; ++n) {
            if (n == kTerminatorSearch) report(1078, at_);
            if (!next(c)) return;
        }
    }

private:
    DriverBus& bus_;
    const FormatPlace& at_;
    bool end_ = false;
    bool terminated_ = false;
};

double Reader::number(int w, char r) {
    if (w > 99) reportTooLong(w, 100, at_);
    // A negative width means a free field, which ends by content instead of by count.
    const bool free = w < 0;
    int used = 0;
    unsigned char c = 0;
    bool negative = false;
    bool radix = false;
    // Up to the first digit.
    for (;;) {
        // Running out of width or data before any digit is an error, so a width of 0 always
        // raises.
        if ((!free && used == w) || !next(c)) report(1079, at_);
        ++used;
        if (isAsciiDigit(c)) break;
        if (free && atEnd()) report(1079, at_);
        // A minus or radix counts only if nothing but blanks, minus signs or radix characters
        // separates it from the first digit: V-.5 reads as -.5, but -V5 reads as 5.
        if (c == '-') negative = true;
        else if (c == static_cast<unsigned char>(r)) radix = true;
        else if (c != ' ') negative = radix = false;
    }
    std::string s = negative ? "-" : "";
    if (radix) s += '.';
    bool exponent = false;
    const auto room = [&] { return s.size() < kImageLimit; };
    // Blanks inside the number are skipped, so 1 234 reads as 1234. Another character that cannot
    // continue the number ends it and is already taken from the bus. The radix is stored as a dot
    // whatever r is, for atof.
    for (;;) {
        if (!isAsciiDigit(c)) {
            if (c == static_cast<unsigned char>(r) && !radix && !exponent) {
                radix = true;
                s += '.';
            } else if ((c == 'E' || c == 'e') && !exponent) {
                exponent = true;
                s += 'E';
                // Its sign, then its digits, "0" when none come.
                bool digits = false;
                while ((free || used < w) && next(c)) {
                    ++used;
                    if (c == ' ') continue;
                    if ((c == '-' || c == '+') && s.back() == 'E') {
                        if (c == '-') s += '-';
                        continue;
                    }
                    if (!isAsciiDigit(c) || !room()) break;
                    digits = true;
                    s += static_cast<char>(c);
                    if (free && atEnd()) break;
                }
                // An E without digits leaves the number as it was: 5E followed by X reads as 5.
                if (!digits) s += '0';
                break;
            } else if (c != ' ') {
                break;
            }
        } else if (room()) {
            s += static_cast<char>(c);
        }
        // The stop tests come before next, so a fixed field takes no more than w bytes and a free
        // one does not ask for a byte after the end.
        if ((free && (atEnd() || c == '\n')) || (!free && used == w) || !next(c)) break;
        ++used;
    }
    // A number that ended early still uses its whole field: with w 8, 12,45678 and a dot radix
    // give 12, and the five bytes after the comma are skipped.
    if (!free) {
        skip(w - used);
        terminated();
    }
    return std::atof(s.c_str());
}

// Stops at count, at the end of data or at the chosen character, which is taken but not stored.
// With lines set, line feeds are kept as text. What lies beyond count stays on the bus for the
// next item or the terminator search.
std::string Reader::text(std::size_t count, bool toReturn, bool toLineFeed, bool lines) {
    std::string s;
    unsigned char c = 0;
    while (s.size() < count && next(c)) {
        if (toReturn && c == '\r') break;
        if (toLineFeed && !lines && c == '\n') {
            // Drops the return of a CR LF pair, so the pair ends the text as a lone line feed
            // would.
            if (!s.empty() && s.back() == '\r') s.pop_back();
            break;
        }
        s += static_cast<char>(c);
        if (atEnd()) break;
    }
    return s;
}

}  // namespace

std::vector<FormatItem> readFormatItems(std::span<const std::uint8_t> image, const FormatPlace& at) {
    if (image.empty()) return {};
    const std::size_t count = image[0];
    // The first byte is the entry count and is not part of the entries. With 100 bytes at most and
    // 16 or more for each entry, no more than six fit.
    const std::span<const std::uint8_t> bytes = image.subspan(1, std::min(image.size() - 1, kImageLimit));
    std::vector<FormatItem> items;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (bytes.size() - pos < kItemSize) report(1067, at);
        const std::uint8_t* p = bytes.data() + pos;
        FormatItem item;
        const std::int16_t size = cidI16(p);
        item.width = cidI16(p + 2);
        item.kind = p[4];
        item.radix = static_cast<char>(p[5]);
        item.sign = static_cast<char>(p[6]);
        item.fill = static_cast<char>(p[7]);
        item.exponent = static_cast<char>(p[8]);
        item.repeat = cidI16(p + 10);
        item.before = p[12];
        item.after = p[13];
        // The size is compared while signed, so a negative one is rejected before the cast.
        // Keeping it within the remaining bytes also keeps the subtraction at the top of the loop
        // from wrapping.
        if (size < static_cast<std::int16_t>(kItemSize) || static_cast<std::size_t>(size) > bytes.size() - pos) report(1067, at);
        if (item.kind == kLiteral) {
            if (item.repeat < 0 || kLiteralAt + static_cast<std::size_t>(item.repeat) > static_cast<std::size_t>(size))
                report(1067, at);
            // For a literal the repeat field is its length in bytes, not a count of repetitions.
            item.literal.assign(reinterpret_cast<const char*>(p + kLiteralAt), static_cast<std::size_t>(item.repeat));
        }
        items.push_back(std::move(item));
        pos += static_cast<std::size_t>(size);
    }
    return items;
}

std::string formatOutput(const std::vector<FormatItem>& items, const ActionValue& value, const FormatPlace& at) {
    std::string out;
    bool used = false;
    for (const FormatItem& item : items) {
        const std::uint8_t k = item.kind;
        // Checked before anything is written for the item: a second value item, text for a number
        // item or a number for a text item raises.
        if (takesValue(k)) {
            if (used) report(1086, at);
            used = true;
            if (value.isText() && takesNumber(k)) report(1084, at);
            if (!value.isText() && k == kText) report(1085, at);
        }
        const auto repeat = static_cast<std::size_t>(std::max<std::int16_t>(item.repeat, 0));
        if (isNonDecimal(k)) {
            out += nonDecimal(k, value.num, item.before, at);
        } else if (k == kNewLine) {
            for (std::size_t i = 0; i < repeat; ++i) out += "\r\n";
        } else if (k == kFormFeed) {
            out += std::string(repeat, '\f');
        } else if (k == kSkip) {
            out += std::string(repeat, ' ');
        } else if (k == kLiteral) {
            out += item.literal;
        } else if (k == kText) {
            // Cut or padded with blanks to exactly repeat characters: AB with repeat 5 gets three
            // blanks.
            std::string t = value.str.substr(0, repeat);
            out += t + std::string(repeat - t.size(), ' ');
        } else if (k == kByte) {
            // Within the 16-bit range the low byte is sent, so 300 gives 44 and -1 gives 255;
            // beyond it, 40000 gives 255 and -40000 gives 0.
            out += static_cast<char>(value.num > 32767 ? 255 : value.num < -32768 ? 0 : clamp16(value.num) & 0xFF);
        } else if (k == kWord || k == kWordY) {
            // Sent high byte first, the order in which formatEnter reads it: 258 goes out as bytes
            // 1 and 2.
            const auto w = static_cast<std::uint16_t>(clamp16(value.num));
            out += static_cast<char>(w >> 8);
            out += static_cast<char>(w & 0xFF);
        } else if (k == kSignificant) {
            out += actionCompact(value.num, std::clamp<int>(item.before, 1, 16));
        } else if (isFree(k)) {
            out += value.isText() ? value.str : actionCompact(value.num, 12, item.radix ? item.radix : '.');
        } else if (k == kNumeric) {
            out += numeric(value.num, item, at);
        }
    }
    return out;
}

ActionValue formatEnter(const std::vector<FormatItem>& items, bool text, std::size_t capacity, DriverBus& bus,
                        const FormatPlace& at) {
    Reader in(bus, at);
    ActionValue value = text ? ActionValue::ofText("") : ActionValue::ofNumber(0);
    bool used = false;
    bool awaitTerminator = true;
    for (const FormatItem& item : items) {
        const std::uint8_t k = item.kind;
        if (takesValue(k)) {
            if (used) report(1086, at);
            used = true;
            if (text && takesNumber(k)) report(1084, at);
            if (!text && (k == kText || k == kPlus)) report(1085, at);
        }
        if (isNonDecimal(k)) {
            const Radix r = radixOf(k);
            if (item.width > r.digits) reportTooLong(item.width, r.digits, at);
            std::uint32_t v = 0;
            unsigned char c = 0;
            // A to F follow 9 after the subtraction of 7: F is 70, then 63, less 48 is 15. Bytes
            // are masked, not checked, so a blank counts as 0. The sum is unsigned: FFFFFFFF reads
            // as 4294967295.
            for (int i = 0; i < item.width && in.next(c); ++i) {
                int d = std::toupper(c);
                if (d >= ':') d -= 7;
                v = (v << r.bits) | (static_cast<std::uint32_t>(d - '0') & ((1u << r.bits) - 1));
            }
            value.num = static_cast<double>(v);
        } else if (k == kText) {
            // Raises when the field is wider than the receiving text, before a byte is read.
            if (static_cast<std::size_t>(std::max<std::int16_t>(item.repeat, 0)) > capacity) report(1080, at);
            value.str = in.text(static_cast<std::size_t>(std::max<std::int16_t>(item.repeat, 0)), false, false, false);
        } else if (k == kPlus) {
            // Stops at a return, so a line feed after it is still on the bus and serves as the
            // terminator.
            value.str = in.text(capacity, true, false, false);
        } else if (isFree(k)) {
            const bool lines = k == kFreeCommaLines || k == kFreeDotLines;
            if (text) value.str = in.text(capacity, false, true, lines);
            else value.num = in.number(-1, item.radix ? item.radix : '.');
        } else if (k == kSignificant || k == kNumeric) {
            // Only a comma replaces the dot as radix here, whereas free items pass on whatever
            // radix they hold.
            value.num = in.number(item.width, item.radix == ',' ? ',' : '.');
        } else if (k == kByte) {
            unsigned char c = 0;
            value.num = in.next(c) ? c : 0;
        } else if (k == kWord || k == kWordY) {
            unsigned char hi = 0, lo = 0;
            // The second byte is asked for only if the first came; a missing byte counts as 0. The
            // result is unsigned, 0 to 65535.
            if (in.next(hi)) in.next(lo);
            value.num = hi * 256 + lo;
        } else if (k == kLiteral || k == kSkip) {
            // On input a literal only gives a number of bytes to pass over; they are not compared
            // with its text.
            in.skip(std::max<std::int16_t>(item.repeat, 0));
        } else if (k == kNoTerminator) {
            // Holds for the whole statement, wherever the item stands in the list.
            awaitTerminator = false;
        } else if (k != kPercent && k != kMinus && k != kNewLine && k != kFormFeed && k != kIgnored) {
            reportWith(1052, at.line, "fmt_build", static_cast<int>(k));
        }
    }
    // Left until all items have run, because each byte they read can set or clear the terminator
    // state.
    if (awaitTerminator) in.findTerminator();
    return value;
}

}  // namespace qel
