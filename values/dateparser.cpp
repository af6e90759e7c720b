/*
 * Reads a free-text date and gives it as seconds, relative to a given moment. tsParseDate fills a
 * DateItems with the local date and time of that moment, then a Parser overwrites the items that
 * the text names and counts them. Only after the whole text is read are the items put together: a
 * span stands alone, otherwise date, time and zone give a start, to which relative seconds, months
 * and a weekday are added in that order. Malformed text and results out of scale raise errors
 * through source, while repeated items and a date before second 0 give -1.
 */
#include "values/dateparser.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "runtime/clock.h"
#include "runtime/object.h"
#include "values/datelexer.h"
#include "values/tsformat.h"

namespace qel {

namespace {

constexpr double maxDays = 2147483647.0;

enum DaylightMode { daylight = 1, standard = 2, unknown = 3 };

// What the items of a text set; the defaults are those of the moment now.
struct DateItems {
    int year = 0, month = 0, day = 0;
    double hour = 0, minutes = 0, seconds = 0;
    double meridian = 0;
    double zoneOffset = 0;
    int daylightMode = unknown;
    std::int32_t dayOrdinal = 0;
    int weekday = 0;
    double relSeconds = 0, relMonths = 0;
    double spanDays = 0;
    // The fields above cannot tell a value from the text from a default, so counters do. More than
    // one time, zone, date, weekday or span makes the parse give -1.
    int times = 0, zones = 0, dates = 0, days = 0, relatives = 0, spans = 0;
    bool next = false;
};

// The grammar over the lexer's tokens with one token of look-ahead: each item is
// recognised by its first tokens, the longest rule winning.
class Parser {
public:
    Parser(const char* text, DateItems& items, const Object* source) : lexer_(text), s_(items), source_(source) {
        advance();
    }

    void items() {
        while (look_.kind != DateToken::End) item();
    }

private:
    DateLexer lexer_;
    DateLexeme look_;
    DateItems& s_;
    const Object* source_;

    [[noreturn]] void fail() const { source_->errorNumberWithStr(600, "-- Invalid date string"); }

    void advance() {
        look_ = lexer_.next();
        // A number such as 1e999 is read as infinity; it is refused here so that no rule computes
        // with it.
        if (look_.kind == DateToken::Number && !std::isfinite(look_.number)) fail();
    }
    bool at(DateToken kind) const { return look_.kind == kind; }
    bool atChar(int c) const { return look_.kind == DateToken::Char && look_.ch == c; }
    DateLexeme take() {
        const DateLexeme t = look_;
        advance();
        return t;
    }
    double number() {
        if (!at(DateToken::Number)) fail();
        return take().number;
    }
    void skipChar(int c) {
        if (!atChar(c)) fail();
        advance();
    }
    // A count, day, month or year: truncated toward zero.
    int whole(double v) const {
        // The bound comes before the cast because a double outside int's range has no defined
        // conversion. Within it, 2.9 becomes 2 and -2.9 becomes -2.
        if (!(std::fabs(v) < 2147483648.0)) fail();
        return static_cast<int>(v);
    }

    void item() {
        const DateLexeme t = take();
        switch (t.kind) {
        case DateToken::Number: afterNumber(t.number); break;
        case DateToken::MonthName: afterMonthName(t.value); break;
        case DateToken::DayName:
            if (atChar(',')) advance();
            day(1, t.value);
            break;
        case DateToken::Next: afterNext(t.value); break;
        case DateToken::Zone: zone(t.value, standard); break;
        case DateToken::DayZone: zone(t.value, daylight); break;
        case DateToken::MinuteUnit:
        case DateToken::SecUnit:
        case DateToken::MonthUnit: relative(t, 1); break;
        default: fail();
        }
    }

    // n has been taken already, and the token behind it decides what it was: an hour, month, day,
    // weekday ordinal, unit count or the days of a span. With nothing fitting behind it, the
    // number is an error.
    void afterNumber(double n) {
        if (atChar(':')) {
            advance();
            const double m = number();
            double sec = 0;
            if (atChar(':')) {
                advance();
                sec = number();
            }
            if (at(DateToken::Meridian)) {
                // Hour 12 counts as 0 with a meridian, since PM adds 12 hours: 12:30 PM is 0:30
                // plus 43200 seconds, and 12:30 AM stays at 0:30.
                time(n == 12 ? 0 : n, m, sec, take().value);
            } else {
                time(n, m, sec, 0);
                if (at(DateToken::Number)) numericZone(take().number);
            }
        } else if (at(DateToken::Meridian)) {
            time(n == 12 ? 0 : n, 0, 0, take().value);
        } else if (atChar('/')) {
            advance();
            if (at(DateToken::MonthName)) {
                const int month = take().value;
                skipChar('/');
                date(month, whole(n), whole(number()));
                return;
            }
            const double b = number();
            if (atChar('/')) {
                advance();
                date(whole(n), whole(b), whole(number()));
            } else if (atChar(':')) {
                advance();
                const double m = number();
                skipChar(':');
                // "3/4:05:06" is a span of 3 days, 4 hours, 5 minutes and 6 seconds, 273906
                // seconds in all. The colon after the second number tells it from the date "3/4".
                span(n, b, m, number());
            } else {
                date(whole(n), whole(b));
            }
        } else if (at(DateToken::MonthName)) {
            const int month = take().value;
            if (at(DateToken::Number))
                date(month, whole(n), whole(take().number));
            else
                date(month, whole(n));
        } else if (at(DateToken::DayName)) {
            day(whole(n), take().value);
        } else if (at(DateToken::MinuteUnit) || at(DateToken::SecUnit) || at(DateToken::MonthUnit)) {
            relative(take(), n);
        } else {
            fail();
        }
    }

    void afterMonthName(int month) {
        if (atChar('/')) {
            advance();
            const int d = whole(number());
            skipChar('/');
            date(month, d, whole(number()));
            return;
        }
        const int d = whole(number());
        if (atChar(',')) {
            advance();
            date(month, d, whole(number()));
        } else {
            date(month, d);
        }
    }

    void afterNext(std::int32_t value) {
        s_.next = true;
        if (at(DateToken::DayName))
            day(value, take().value);
        else if (at(DateToken::MinuteUnit) || at(DateToken::SecUnit) || at(DateToken::MonthUnit))
            relative(take(), value);
        else
            fail();
    }

    void time(double h, double m, double sec, double meridian) {
        s_.hour = h;
        s_.minutes = m;
        s_.seconds = sec;
        s_.meridian = meridian;
        ++s_.times;
    }

    // A zone written as hours and minutes after a time: 0500 is five hours east of GMT,
    // -0800 eight hours west. It names the zone, so a zone word besides it is a second one.
    void numericZone(double hhmm) {
        const double a = std::fabs(hhmm);
        if (a != std::floor(a) || a > 2400 || std::fmod(a, 100) >= 60) fail();
        // 0530 gives 5 × 3600 + 30 × 60 = 19800 seconds east, passed on as -19800 because offsets
        // count west as positive.
        const double east = std::floor(a / 100) * 3600 + std::fmod(a, 100) * 60;
        zone(hhmm < 0 ? east : -east, standard);
    }

    void zone(double offset, DaylightMode mode) {
        s_.zoneOffset = offset;
        s_.daylightMode = mode;
        ++s_.zones;
    }

    void date(int month, int d) {
        s_.month = month;
        s_.day = d;
        ++s_.dates;
    }
    void date(int month, int d, int year) {
        s_.year = year;
        date(month, d);
    }

    void day(std::int32_t ordinal, int weekday) {
        s_.dayOrdinal = ordinal;
        s_.weekday = weekday;
        ++s_.days;
    }

    void relative(const DateLexeme& unit, double count) {
        if (unit.kind == DateToken::MonthUnit)
            s_.relMonths += count * unit.value;
        else if (unit.kind == DateToken::MinuteUnit)
            s_.relSeconds += count * unit.value * 60;
        else
            s_.relSeconds += count;
        // AGO turns round everything gathered so far, not just the unit before it: 2 DAYS 3 HOURS
        // AGO is -(172800 + 10800) = -183600 seconds.
        while (at(DateToken::Ago)) {
            advance();
            s_.relSeconds = -s_.relSeconds;
            s_.relMonths = -s_.relMonths;
        }
        ++s_.relatives;
    }

    void span(double days, double h, double m, double sec) {
        s_.spanDays = days;
        s_.hour = h;
        s_.minutes = m;
        s_.seconds = sec;
        ++s_.spans;
    }
};

[[noreturn]] void outOfScale(const Object* source) { source->errorNumberWithStr(403, "Date/Time"); }

// A result must lie within the days that dates can be shown for.
double onScale(double seconds, const Object* source) {
    // Written as a negated <= so that NaN, for which the comparison is false, is refused too.
    if (!(std::fabs(seconds) / secondsPerDay <= maxDays)) outOfScale(source);
    return seconds;
}

std::int32_t dayNumberOf(double seconds, const Object* source) {
    const double n = std::trunc(seconds / secondsPerDay);
    if (!(std::fabs(n) <= maxDays)) outOfScale(source);
    return static_cast<std::int32_t>(n);
}

bool localTime(double seconds, std::tm* out) {
    const double unix = seconds - clockEpochOffset;
    // The bound keeps the cast within a 64-bit time_t and refuses NaN. When this function gives
    // false, its callers fall back on day numbers in UTC.
    if (!(std::fabs(unix) < 1e17)) return false;
    const auto t = static_cast<std::time_t>(unix);
    return localtime_r(&t, out) != nullptr;
}

void setDefaults(DateItems& s, double now, const Object* source) {
    // tzset fills timezone and also the tzname that the lexer compares words with, so this must
    // run before the Parser is built.
    tzset();
    s.zoneOffset = static_cast<double>(timezone);
    std::tm local{};
    if (localTime(now, &local)) {
        s.year = local.tm_year + 1900;
        s.month = local.tm_mon + 1;
        s.day = local.tm_mday;
        s.hour = local.tm_hour;
        s.minutes = local.tm_min;
        s.seconds = local.tm_sec;
        s.daylightMode = local.tm_isdst > 0 ? daylight : local.tm_isdst == 0 ? standard : unknown;
        return;
    }
    // Beyond the C library's reach: the date and time in UTC.
    tsDateOfDayNumber(dayNumberOf(now, source), &s.day, &s.month, &s.year);
    const double r = now - std::floor(now / secondsPerDay) * secondsPerDay;
    s.hour = std::floor(r / 3600);
    s.minutes = std::floor(std::fmod(r, 3600) / 60);
    s.seconds = std::floor(std::fmod(r, 60));
    s.daylightMode = standard;
}

void checkDate(const DateItems& s, const Object* source) {
    if (s.month < 1 || s.month > 12 || s.day < 1 || s.day > 31 || std::abs(s.year) > maxYear)
        source->errorNumberWithStr(600, "-- Invalid date string");
}

double moveByMonths(double start, double months, const Object* source) {
    if (std::fabs(months) > 12 * maxYear) outOfScale(source);
    const double r = std::fmod(start, secondsPerDay);
    int d = 0, m = 0, y = 0;
    tsDateOfDayNumber(dayNumberOf(start, source), &d, &m, &y);
    // Months are counted from January of year 0: November 2023 plus 3 is 2023 × 12 + 10 + 3 =
    // 24289, which comes out as year 2024 and month 2.
    const auto t = static_cast<std::int64_t>(y) * 12 + (m - 1) + static_cast<std::int64_t>(months);
    // Rounds down for negative totals, where plain division would round toward zero: t = -1 gives
    // year -1 and month 12.
    const std::int64_t year = t >= 0 ? t / 12 : -((-t + 11) / 12);
    if (std::abs(year) > static_cast<std::int64_t>(maxYear)) outOfScale(source);
    const int month = static_cast<int>(t - year * 12) + 1;
    return tsDayNumber(d, month, static_cast<int>(year)) * secondsPerDay + r;
}

int localWeekday(double start, const Object* source) {
    std::tm local{};
    if (localTime(start, &local)) return local.tm_wday;
    return tsDayOfWeek(dayNumberOf(start, source));
}

}  // namespace

double tsParseDate(const char* text, bool deltaTime, double now, const Object* source) {
    DateItems s;
    setDefaults(s, now, source);
    Parser(text ? text : "", s, source).items();

    if (s.times > 1 || s.zones > 1 || s.dates > 1 || s.days > 1 || s.spans > 1) return -1;
    // A span returns at once, so other items in the text have no effect on the result.
    if (s.spans) return onScale(s.spanDays * secondsPerDay + s.hour * 3600 + s.minutes * 60 + s.seconds, source);

    double start = now;
    if (s.times || s.dates || s.days) {
        const double timeOfDay = s.hour * 3600 + s.minutes * 60 + s.seconds;
        // For a duration the time is just a length: 2:30 gives 9000, with no date or zone added.
        if (deltaTime) return onScale(timeOfDay, source);
        checkDate(s, source);
        // Offsets west are added to reach GMT: 12:00 PM EST is 0 + 43200 + 18000 = 61200 seconds
        // after midnight, which is 17:00 GMT.
        start = tsDayNumber(s.day, s.month, s.year) * secondsPerDay + timeOfDay + s.meridian + s.zoneOffset;
        if (s.daylightMode == daylight) start -= 3600;
        if (s.daylightMode == unknown) std::fputs("cannot determine if DST is in effect..\n", stderr);
        if (start < 0) return -1;
    }
    if (!(std::fabs(s.relSeconds) / secondsPerDay <= maxDays)) outOfScale(source);
    start += s.relSeconds;
    // Months follow the seconds, whatever their order in the text: 1 MONTH 1 DAY on 31 January
    // goes to 1 February first, then to 1 March.
    if (s.relMonths != 0) start = moveByMonths(start, s.relMonths, source);
    if (s.days && !s.dates) {
        // MONDAY has ordinal 1, which becomes 0 weeks, so today counts when it is a Monday; NEXT
        // MONDAY comes out one week later. LAST gives -1, which is left as it is: on a Wednesday
        // that is 5 days forward minus 7, the Monday two days before.
        std::int64_t k = s.dayOrdinal;
        if (s.next) ++k;
        if (k > 0) --k;
        start += ((s.weekday - localWeekday(start, source) + 7) % 7) * secondsPerDay + static_cast<double>(k) * 604800;
    }
    return onScale(start, source);
}

}  // namespace qel
