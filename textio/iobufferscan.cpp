// The typed readers of IOBuffer: numbers in four radixes, reals with scale letters, times,
// dates, coordinates, quoted and counted texts.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/asciichar.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/sctext.h"
#include "textio/iobuffer.h"
#include "values/container.h"
#include "values/cpxparts.h"
#include "values/longint.h"
#include "values/tsformat.h"

namespace qel {

namespace {

// One flag for all IOBuffer objects. nextReal sets it on each successful read and nextCoord tests
// it after the last one, so it tells about the latest real read on whichever path that was.
bool closingParen = false;

bool isHexDigit(int c) { return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int lower(int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
// Valid just for bytes that isHexDigit accepts: 'F' becomes 'f', then 5 + 10 = 15.
int hexValue(int c) { return isAsciiDigit(c) ? c - '0' : lower(c) - 'a' + 10; }
// A byte that may belong to a number with its sign, point, radix prefix or scale letter;
// a table, as every byte of every field asks.
constexpr auto fieldChars = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] = isAsciiDigit(c) || isAsciiLetter(c) || c == '.' || c == '+' || c == '-' || c == '#';
    return table;
}();
// The parameter is unsigned so that a byte from 0x80 up indexes the table as 128 to 255 and not as
// a negative number.
bool isFieldChar(unsigned char c) { return fieldChars[c]; }

// A real in the form "[sign] digits [. digits] [E|D [sign] digits]" at text, which is
// NUL-terminated at the buffer's end; answers the bytes taken, 0 when none convert.
// Numbers longer than a window do not convert, so one conversion never scans a long
// buffer. The digits convert where they stand; only a D exponent or a value out of
// range takes a copy.
int scanReal(const char* text, const char* bufferEnd, double& value) {
    constexpr int window = 100;
    int i = 0;
    bool negative = false;
    // from_chars takes no plus sign, so the sign is read here. A second sign then fails the test
    // below: "+-5" answers 0.
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    const char* start = text + i;
    // The conversion would also read "inf" and "nan".
    if (!isAsciiDigit(*start) && *start != '.') return 0;
    auto [end, error] = std::from_chars(start, std::min(bufferEnd, start + window), value);
    if (error == std::errc::invalid_argument) return 0;
    // Counted from text and not from start, so the sign is included: "-1.5" gives 4.
    i = static_cast<int>(end - text);
    // A D exponent, which the conversion does not know: as an E one, on a copy.
    const auto exponent = [&](int at) {
        // Answers the index after the exponent's digits, or at itself when no digit follows. "12D"
        // therefore takes "12" and leaves the D unread.
        int k = at + 1;
        if (text[k] == '+' || text[k] == '-') ++k;
        const int digits = k;
        while (k < window && isAsciiDigit(text[k])) ++k;
        return k > digits ? k : at;
    };
    const int last = text[i] == 'd' || text[i] == 'D' ? exponent(i) : i;
    if (last >= window) return 0;
    // from_chars leaves value unset when the number is out of range, and strtod needs a
    // NUL-terminated text, so both cases work on a copy without the sign. For "1.5D3", i is 3 and
    // last is 5; the copy becomes "1.5e3" and value 1500.
    if (last > i || error == std::errc::result_out_of_range) {
        char copy[window + 1];
        const auto length = static_cast<std::size_t>(last - (start - text));
        std::memcpy(copy, start, length);
        if (last > i) {
            copy[i - (start - text)] = 'e';
            error = std::from_chars(copy, copy + length, value).ec;
        }
        copy[length] = 0;
        // Out of range: what strtod makes of it, infinity or zero.
        if (error == std::errc::result_out_of_range) value = std::strtod(copy, nullptr);
    }
    if (negative) value = -value;
    return last;
}

// Case matters: 'M' is 1e6 and 'm' 1e-3; 'k' alone is taken in both cases. 0 means that the byte
// is no scale letter, so a caller must test for it before multiplying.
double scaleOf(int letter) {
    switch (letter) {
    case 'Y': return 1e24;
    case 'Z': return 1e21;
    case 'X': return 1e18;
    case 'P': return 1e15;
    case 'T': return 1e12;
    case 'G': return 1e9;
    case 'M': return 1e6;
    case 'K': case 'k': return 1e3;
    case 'm': return 1e-3;
    case 'u': return 1e-6;
    case 'n': return 1e-9;
    case 'p': return 1e-12;
    case 'f': return 1e-15;
    case 'a': return 1e-18;
    case 'z': return 1e-21;
    case 'y': return 1e-24;
    default: return 0;
    }
}

// Restores the consume-field-terminators setting however the scope is left.
class TerminatorsOff {
public:
    // The setting is saved by the initializer before the body switches it off. The path must
    // outlive this object, as the destructor writes to it.
    explicit TerminatorsOff(IOBuffer* path) : path_(path), was_(path->consumeFieldTerminators()) {
        path->consumeFieldTerminators(false);
    }
    ~TerminatorsOff() { path_->consumeFieldTerminators(was_); }
    TerminatorsOff(const TerminatorsOff&) = delete;
    TerminatorsOff& operator=(const TerminatorsOff&) = delete;

private:
    IOBuffer* path_;
    bool was_;
};

}  // namespace

bool IOBuffer::closingParenFound() { return closingParen; }

// Gets the whole field at position_ into the buffer without moving position_, so that the typed
// readers can walk it byte by byte with no refill in between. It stops at the first byte that
// cannot belong to a number, at the end of the data, or when a refill brings nothing.
void IOBuffer::bufferField() {
    // Counted from the position: a refill may move the unread bytes to the front.
    std::int32_t n = 0;
    for (;;) {
        // These pointers are taken anew on each turn because getBufferedText may move the bytes.
        // Only the count n lasts, which also saves testing the earlier bytes again.
        const char* const from = buffer_ + position_;
        const char* const end = buffer_ + length_;
        const char* at = from + n;
        while (at < end && isFieldChar(static_cast<unsigned char>(*at))) ++at;
        n = static_cast<std::int32_t>(at - from);
        if (at < end || eofFound_) return;
        const std::int32_t before = length_ - position_;
        getBufferedText();
        // Without this exit a refill that adds no byte would make the loop run forever.
        if (length_ - position_ <= before) return;
    }
}

// Moves position_ to the next number of that kind, stepping over other text. Answers 0 for none, 1
// for a number, and 2 when a '(' came before it with nothing but spaces, tabs or newlines between.
// "V=(1" gives 2, while "(x 5" gives 1, as the x cancels the parenthesis.
int IOBuffer::findNextNumber(int kind) {
    toReadMode();
    if (kind != DecimalKind && kind != OctalKind && kind != HexKind && kind != BinaryKind && kind != RealKind)
        raiseNamed(this, NamedError::unknownNumberEncoding);
    bool paren = false;
    // The byte after the one at position, refilling when it is not buffered yet.
    auto following = [&]() -> int { return buffered(2) ? static_cast<unsigned char>(buffer_[position_ + 1]) : 0; };
    for (;;) {
        if (exhausted() && findNextText() == 0) return 0;
        const auto c = static_cast<unsigned char>(buffer_[position_]);
        bool found = false;
        if (c == '(') {
            paren = true;
            ++position_;
            continue;
        }
        if (c == '#') {
            // A decimal read takes every "#" form itself, so that a wrong one is named.
            if (kind == DecimalKind) break;
            const int radix = lower(following());
            if ((kind == OctalKind && radix == 'q') || (kind == HexKind && radix == 'h') ||
                (kind == BinaryKind && radix == 'b')) {
                position_ += 2;
                break;
            }
            // For the radix kinds another radix ends the search: an octal read at "#HFF" answers 0
            // with position_ still on the '#'. A real read steps over the '#' like other text.
            if (kind != RealKind) return 0;
        }
        switch (kind) {
        case DecimalKind: found = c == '+' || c == '-' || isAsciiDigit(c); break;
        case OctalKind: found = c >= '0' && c <= '7'; break;
        case HexKind: found = isHexDigit(c); break;
        case BinaryKind: found = c == '0' || c == '1'; break;
        default:
            // A hex number is no real. Without this test the 0 of "0x1F" would be read as the
            // value.
            if (c == '0' && lower(following()) == 'x') return 0;
            found = c == '+' || c == '-' || c == '.' || isAsciiDigit(c);
            break;
        }
        if (found) break;
        if (c != ' ' && c != '\t' && c != '\n') paren = false;
        // Steps over a whole multibyte character, and over at least one byte so that the search
        // always advances.
        position_ += std::max(sc_charlen(buffer_, position_), 1);
    }
    return paren ? 2 : 1;
}

// Decimal text goes through scanReal, so fractions and exponents are accepted: "1e3" gives 1000
// and "1.6" gives 2. The "#H", "#Q", "#B" and "0x" forms are handed to the reader of their radix.
std::int32_t IOBuffer::nextInt32() {
    if (findNextNumber(DecimalKind) == 0) notFound("Integer value");
    bufferField();
    const char* at = buffer_ + position_;
    if (at[0] == '#') {
        const bool complete = buffered(2);
        // buffered may have refilled and moved the bytes, so the pointer is taken again.
        at = buffer_ + position_;
        if (!complete) errorNumberWithStrWithStr(640, "#B, #Q, or #H for number", "'#'");
        switch (lower(static_cast<unsigned char>(at[1]))) {
        case 'h': position_ += 2; return nextHex();
        case 'q': position_ += 2; return nextOctal();
        case 'b': position_ += 2; return nextBool();
        default: {
            char got[8];
            std::snprintf(got, sizeof got, "'#%c'", at[1]);
            errorNumberWithStrWithStr(640, "#B, #Q, or #H for number", got);
        }
        }
    }
    if (at[0] == '0' && lower(static_cast<unsigned char>(at[1])) == 'x') return nextHex();
    double value = 0;
    const int used = scanReal(at, buffer_ + length_, value);
    if (used == 0) notFound("Integer value");
    // Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    const double rounded = value > 0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5);
    // The range is tested after rounding and before the cast, which is undefined for a double
    // outside int32. 2147483647.4 passes; 2147483647.5 rounds up to 2147483648 and raises 403, as
    // does an infinity from scanReal.
    if (!(rounded >= INT32_MIN && rounded <= INT32_MAX))
        Object::classRecord()->errorNumberWithStr(403, Container::strForType(15));
    position_ += used;
    while (isAsciiDigit(buffer_[position_])) ++position_;
    skipFieldTerminator();
    return static_cast<std::int32_t>(rounded);
}

// Reads a run of binary digits and answers the integer they spell, not a truth value. The digits
// are copied because deformatBinary takes a NUL-terminated text.
std::int32_t IOBuffer::nextBool() {
    if (findNextNumber(BinaryKind) == 0) notFound("Integer value");
    bufferField();
    char digits[128];
    int n = 0;
    auto keep = [&](char c) {
        // The limit of 127 bytes counts the sign and leaves the last place of the array for the
        // NUL.
        if (n == 127) raiseNamed(this, NamedError::tooManyDigits);
        digits[n++] = c;
    };
    if (buffer_[position_] == '+' || buffer_[position_] == '-') keep(buffer_[position_++]);
    while (buffer_[position_] == '0' || buffer_[position_] == '1') keep(buffer_[position_++]);
    digits[n] = 0;
    skipFieldTerminator();
    return LongInt::deformatBinary(digits);
}

std::int32_t IOBuffer::nextOctal() {
    if (findNextNumber(OctalKind) == 0) notFound("Octal value");
    bufferField();
    bool negative = false;
    // findNextNumber stops at an octal digit, so a sign can stand here only right after a "#Q"
    // that it stepped over: "#Q-17" gives -15.
    if (buffer_[position_] == '+' || buffer_[position_] == '-') negative = buffer_[position_++] == '-';
    std::uint32_t value = 0;
    while (buffer_[position_] >= '0' && buffer_[position_] <= '7')
        value = value * 8 + static_cast<std::uint32_t>(buffer_[position_++] - '0');
    skipFieldTerminator();
    // Sum and negation are unsigned, so too many digits wrap modulo 2^32 with no signed overflow.
    // "37777777777" gives -1.
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

std::int32_t IOBuffer::nextHex() {
    if (findNextNumber(HexKind) == 0) notFound("Hex value");
    bufferField();
    if (buffer_[position_] == '+' || buffer_[position_] == '-') ++position_;
    // The search stops at the 0 of "0x1F", itself a hex digit. Unless the prefix is dropped here,
    // the loop below would read 0 and stop at the x.
    if (buffer_[position_] == '0' && lower(static_cast<unsigned char>(buffer_[position_ + 1])) == 'x')
        position_ += 2;
    // Register images wider than 32 bits keep their low bits.
    std::uint32_t value = 0;
    while (isHexDigit(static_cast<unsigned char>(buffer_[position_])))
        value = value * 16 + static_cast<std::uint32_t>(hexValue(static_cast<unsigned char>(buffer_[position_++])));
    skipFieldTerminator();
    return static_cast<std::int32_t>(value);
}

// Reads a real and multiplies it by a scale letter that follows directly: "2.5k" gives 2500.
double IOBuffer::nextReal() {
    if (findNextNumber(RealKind) == 0) notFound("Real value");
    bufferField();
    double value = 0;
    const int used = scanReal(buffer_ + position_, buffer_ + length_, value);
    if (used == 0) notFound("Real value");
    position_ += used;
    closingParen = false;
    const auto next = static_cast<unsigned char>(buffer_[position_]);
    // Only the byte right after the digits is looked at. In "5m)" that is the scale letter, so the
    // flag stays false and nextCoord searches for the parenthesis itself.
    if (next == ')') {
        closingParen = true;
    } else if (const double scale = scaleOf(next); scale != 0 && position_ < length_) {
        value *= scale;
        ++position_;
    }
    skipFieldTerminator();
    return value;
}

// Answers the seconds since midnight. "1:30:15 pm" reads 1, 30 and 15, makes the hour 13 and gives
// (13 * 60 + 30) * 60 + 15 = 48615.
double IOBuffer::nextTime() {
    std::int32_t hours;
    std::int32_t minutes;
    {
        // With terminators left unread, the byte after the minutes is still there for the test
        // that decides whether seconds follow. The block ends before the seconds, which are read
        // under the path's own setting.
        TerminatorsOff off(this);
        hours = nextInt32();
        minutes = nextInt32();
    }
    std::int32_t seconds = 0;
    if (buffered(2)) {
        const int c = peekAhead();
        if (isAsciiDigit(c) || c == ':') seconds = nextInt32();
    }
    while (buffered(1) && buffer_[position_] == ' ') ++position_;
    if (buffered(2) && isAsciiLetter(buffer_[position_])) {
        const int a = lower(static_cast<unsigned char>(buffer_[position_]));
        const int m = lower(static_cast<unsigned char>(buffer_[position_ + 1]));
        if (a == 'a' && m == 'm') {
            // 12 am is hour 0, while 12 pm stays 12; the test for pm below therefore adds 12 only
            // to smaller hours.
            if (hours == 12) hours = 0;
            position_ += 2;
        } else if (a == 'p' && m == 'm') {
            if (hours < 12) hours += 12;
            position_ += 2;
        }
    }
    return (static_cast<double>(hours) * 60 + minutes) * 60 + seconds;
}

std::int64_t IOBuffer::nextDate() {
    findNextToken();
    // A leading word such as the weekday in "Mon, 5 Jan 2024" is skipped, since the month is taken
    // from the first letters after the day.
    if (position_ < length_ && isAsciiLetter(buffer_[position_])) {
        while (isAsciiLetter(nextChar())) {
        }
    }
    const std::int32_t day = nextInt32();
    int c = nextChar();
    while (!isAsciiLetter(c)) c = nextChar();
    char month[32];
    int n = 0;
    while (isAsciiLetter(c)) {
        month[n++] = static_cast<char>(c);
        month[n] = 0;
        // Stops while the text and its NUL still fit in the 32 bytes. The NUL is written after
        // every letter so that the message can show the text at this point.
        if (n == 31) errorNumberWithStrWithStr(641, "unable to decode month name: ", month);
        c = nextChar();
    }
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int number = 0;
    for (int k = 0; k < 12 && number == 0; ++k) {
        if (sc_stricmp(month, names[k]) == 0) number = k + 1;
    }
    if (number == 0) {
        char line[64];
        std::snprintf(line, sizeof line, "Month '%s' is unknown", month);
        addErrorInfo(line);
        errorNumberWithStr(641, "unable to determine \"month\" for date");
    }
    // The byte that ended the month has already been read, so the second '-' of "5-Jan-2024" is
    // not taken for the sign of the year.
    const std::int32_t year = nextInt32();
    return tsDayNumber(day, number, year);
}

// Reads n reals into one array shared by all paths. The next call overwrites it and may move it by
// growing, so a caller must copy the values before reading more coordinates.
const double* IOBuffer::nextCoord(int n) {
    static std::vector<double> coords;
    // Kept because the search steps over the '('. When nextReal searches again for the first
    // number, it no longer sees the parenthesis.
    const int found = findNextNumber(RealKind);
    if (found == 0) notFound("Coord value");
    if (static_cast<int>(coords.size()) < n) coords.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) coords[static_cast<std::size_t>(k)] = nextReal();
    // With an opening parenthesis seen and none directly after the last number, as in "(1, 2 )",
    // the input is read on to the closing one.
    if (found == 2 && !closingParen) findChar(')');
    return coords.data();
}

void IOBuffer::nextComplex(double& re, double& im) {
    const double* pair = nextCoord(2);
    re = pair[0];
    im = pair[1];
}

void IOBuffer::nextPComplex(int units, double& mag, double& phase) {
    // Checked before anything is read, so a wrong unit leaves the input where it was.
    if (units < 1 || units > 3) raiseNamed(this, NamedError::unknownAngleUnits);
    const double* pair = nextCoord(2);
    mag = pair[0];
    phase = pair[1];
    // The phase is brought to radians before pcxNormalize: the factors are pi/180 for units 2 and
    // pi/200 for units 3. A phase of 90 in units 2 becomes about 1.5708; units 1 is taken as it
    // is.
    if (units == 2) phase *= 0.017453292519943295;
    if (units == 3) phase *= 0.015707963267948967;
    pcxNormalize(mag, phase);
}

}  // namespace qel
