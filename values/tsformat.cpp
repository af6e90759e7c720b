/*
 * Converts between day numbers and calendar dates and prints second counts as dates, times of day
 * and spans. The date and time texts first subtract an offset in seconds west of GMT, then split
 * the local count into days or into hours, minutes and seconds. That offset comes from the zone
 * table when the zone's name is in it, else from the C library's timezone and daylight state,
 * which tzset must refresh before they are read.
 */
#include "values/tsformat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "runtime/clock.h"
#include "runtime/namederrors.h"
#include "runtime/object.h"

namespace qel {

namespace {

constexpr const char* dayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* monthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Days before each month in a common year. Entry 0 is padding, so that months 1 to 12 index
// directly.
constexpr int daysBefore[] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// A daylight zone carries its standard offset and users take off 3600: EDT is 18000 - 3600 =
// 14400.
constexpr TsZone zoneOffsets[] = {
    {"NST", 12600, false},   {"AST", 14400, false},   {"ADT", 14400, true},    {"EST", 18000, false},
    {"EDT", 18000, true},    {"CST", 21600, false},   {"CDT", 21600, true},    {"MST", 25200, false},
    {"MDT", 25200, true},    {"PST", 28800, false},   {"PDT", 28800, true},    {"YST", 32400, false},
    {"YDT", 32400, true},    {"HST", 36000, false},   {"HDT", 36000, true},    {"GMT", 0, false},
    {"BST", 0, true},        {"EET", 0, false},       {"EEST", 0, true},       {"MET", -3600, false},
    {"MEST", -3600, true},   {"METDST", -3600, true}, {"MEZ", -3600, false},   {"MESZ", -3600, true},
    {"WET", -7200, false},   {"WEST", -7200, true},   {"WETDST", -7200, true}, {"IST", -19800, false},
    {"JST", -32400, false},  {"KST", -32400, false},  {"AEST", -36000, false}, {"AESST", -36000, true},
    {"ACST", -34200, false}, {"ACSST", -34200, true}, {"AWST", -28800, false}};

bool tzIsSet() {
    static const bool set = std::getenv("TZ") != nullptr;
    return set;
}

// C++ gives a remainder the sign of the dividend; this brings it into 0 to b - 1, so -1 modulo 7
// is 6.
long positiveModulo(long a, long b) { return ((a % b) + b) % b; }

}  // namespace

std::int64_t tsDayNumber(int day, int month, int year) {
    const std::int64_t y = year;
    std::int64_t n = daysBefore[month] + 365 * y + y / 4 - y / 100 + y / 400 + day - 364;
    // The y / 4 terms already count this year's leap day, which January and February have not
    // reached. 1 January 2000 is 730122 - 1 = 730121, and 1 March, 60 days later, is 730181.
    if (month <= 2 && tsIsLeapYear(year)) --n;
    return n;
}

void tsDateOfDayNumber(std::int32_t n, int* day, int* month, int* year) {
    // An estimate from the mean year length, which the two loops then correct. They leave 1
    // January of y at or before n, so the month search stops at 1 at the latest. Day 737062 gives
    // 2018 + 1 = 2019, whose first day is 737061: 2 January.
    int y = static_cast<int>(std::floor(n / 365.2425)) + 1;
    while (tsDayNumber(1, 1, y) > n) --y;
    while (tsDayNumber(1, 1, y + 1) <= n) ++y;
    int m = 12;
    while (tsDayNumber(1, m, y) > n) --m;
    *year = y;
    *month = m;
    *day = static_cast<int>(n - tsDayNumber(1, m, y) + 1);
}

// Day 1 is a Sunday: (1 + 6) % 7 = 0. Negative day numbers also land in 0 to 6.
int tsDayOfWeek(std::int32_t n) { return static_cast<int>(positiveModulo(n + 6L, 7)); }

bool tsIsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

const TsZone* tsZoneNamed(const char* name) {
    if (!name) return nullptr;
    for (const TsZone& z : zoneOffsets)
        if (std::strcmp(z.name, name) == 0) return &z;
    return nullptr;
}

bool tsIsDST(double seconds) {
    // Larger values are taken as time stamps and moved to the Unix epoch; others pass as Unix
    // seconds.
    if (seconds > clockEpochOffset) seconds -= clockEpochOffset;
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    tzset();
    return localtime_r(&t, &local) && local.tm_isdst > 0;
}

const char* tsZone() {
    tzset();
    const bool dst = tsIsDST(clockUnixSeconds());
    const char* name = tzname[dst ? 1 : 0];
    if (tzIsSet()) return name ? name : "";
    // Without TZ the run-time library still knows the system's local zone. Its name is
    // given where the zone table would not take it for another offset than the one in
    // effect, so that times print and read back at the same offset as without a name.
    if (!name) return "";
    const TsZone* z = tsZoneNamed(name);
    // timezone holds the standard offset only. With -3600 in effect, a system zone called IST
    // yields the empty text, because the table puts IST at -19800.
    const long inEffect = timezone - (dst ? 3600 : 0);
    return !z || z->secondsWest - (z->daylight ? 3600 : 0) == inEffect ? name : "";
}

std::int32_t tsOffsetFromGMT(const char* zone) {
    if (zone && *zone)
        if (const TsZone* z = tsZoneNamed(zone)) return z->secondsWest - (z->daylight ? 3600 : 0);
    // Needed before the next line, where timezone may be read ahead of the tzset inside tsIsDST.
    tzset();
    return static_cast<std::int32_t>(timezone) - (tsIsDST(clockUnixSeconds()) ? 3600 : 0);
}

const char* tsFormatDate(double seconds, int layout, const Object* source) {
    static char text[64];
    // Tested before the cast below, as a double beyond the Int32 range has no defined conversion.
    if (seconds / secondsPerDay > 2147483647.0) {
        source->addErrorInfo("Date given is too large for conversion");
        source->errorNumberWithRealWithStr(464, seconds, "date");
    }
    // West is positive, so 02:00 UTC at offset 18000 falls on the day before, at 21:00.
    const auto n = static_cast<std::int32_t>((seconds - tsOffsetFromGMT(tsZone())) / secondsPerDay);
    int day = 0, month = 0, year = 0;
    tsDateOfDayNumber(n, &day, &month, &year);
    const char* weekday = dayNames[tsDayOfWeek(n)];
    const char* monthName = monthNames[month - 1];
    const long d = day;
    const long y = year;
    switch (layout) {
    case 1: std::snprintf(text, sizeof text, "%s %02ld/%s/%ld", weekday, d, monthName, y); break;
    case 2: std::snprintf(text, sizeof text, "%s %s %02ld, %ld", weekday, monthName, d, y); break;
    case 3: std::snprintf(text, sizeof text, "%02ld/%s/%ld", d, monthName, y); break;
    case 4: std::snprintf(text, sizeof text, "%s %02ld, %ld", monthName, d, y); break;
    case 5: std::snprintf(text, sizeof text, "%s %ld", monthName, y); break;
    case 6: std::snprintf(text, sizeof text, "%s", weekday); break;
    case 7: std::snprintf(text, sizeof text, "%02ld", d); break;
    case 8: std::snprintf(text, sizeof text, "%s", monthName); break;
    case 9: std::snprintf(text, sizeof text, "%ld", y); break;
    default: break;
    }
    return text;
}

const char* tsFormatTime(double seconds, const char* zone, int format, int hourBase, const Object* source) {
    static char text[96];
    if (!zone || !*zone) zone = tsZone();
    // fmod drops whole days first, which keeps the cast to long in range. 02:00 UTC at offset
    // 18000 gives 7200 - 18000 + 86400 = 75600, or 21:00.
    const long s = positiveModulo(static_cast<long>(std::fmod(seconds, secondsPerDay)) - tsOffsetFromGMT(zone) + 86400,
                                  86400);
    long hours = s / 3600;
    if (hourBase == 1) {
        hours %= 12;
        if (hours == 0) hours = 12;
    } else if (hourBase != 2) {
        raiseNamed(source, NamedError::unknownChronoBase);
    }
    if (format < 11 || format > 14) raiseNamed(source, NamedError::unknownTimeFormat, format);
    const long minutes = (s % 3600) / 60;
    const bool twelve = hourBase == 1;
    int at = 0;
    if (format == 11 || format == 13)
        at = std::snprintf(text, sizeof text, twelve ? "%2ld:%02ld:%02ld" : "%02ld:%02ld:%02ld", hours, minutes,
                           s % 60);
    else
        at = std::snprintf(text, sizeof text, twelve ? "%2ld:%02ld" : "%02ld:%02ld", hours, minutes);
    // Decided from s, since hours has already been folded to 1 to 12.
    if (twelve) at += std::snprintf(text + at, sizeof text - at, s / 3600 < 12 ? " AM" : " PM");
    if (format == 11 || format == 12) std::snprintf(text + at, sizeof text - at, " %s", zone);
    return text;
}

const char* tsFormatDelTime(double seconds, int format, const Object* source) {
    // Room for the hours of the largest double.
    static char text[352];
    const char* sign = "";
    // Splitting the magnitude keeps floor from rounding away from zero: -90 prints as -0:01:30 in
    // format 13.
    if (seconds < 0) {
        sign = "-";
        seconds = -seconds;
    }
    // Stays a double because the hours of a long span can exceed a long.
    const double h = std::floor(seconds / 3600);
    const long m = static_cast<long>((seconds - 3600 * h) / 60);
    const long s = static_cast<long>(seconds - 3600 * h - 60 * static_cast<double>(m));
    switch (format) {
    case 13: std::snprintf(text, sizeof text, "%s%.f:%02ld:%02ld", sign, h, m, s); break;
    case 14: std::snprintf(text, sizeof text, "%s%.0f:%02ld", sign, h, m); break;
    case 19:
        // 90061 seconds are 25 hours, 1 minute and 1 second, printed as 1/01:01:01.
        std::snprintf(text, sizeof text, "%s%.f/%02ld:%02ld:%02ld", sign, std::floor(h / 24),
                      static_cast<long>(std::fmod(h, 24)), m, s);
        break;
    default: raiseNamed(source, NamedError::unknownRelativeTimeFormat, format);
    }
    return text;
}

}  // namespace qel
