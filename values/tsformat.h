#pragma once

// Time stamps as text: a real counting seconds in UTC from 00:00 of day 0, which is
// 1 January of year 1 in the Julian calendar. The calendar functions and the date,
// time-of-day and span texts, with the local zone of the C library (TZ). Texts lie in
// one static buffer per function, valid until the next call of that function. Errors
// are raised in the source's name.

#include <cstdint>

namespace qel {

class Object;

// Years whose day numbers stay within 32 bits.
inline constexpr int maxYear = 5000000;
// Time stamps count seconds; a day is always this many (no leap seconds).
inline constexpr double secondsPerDay = 86400;

// Wide enough for any year, so that the last years of the Int32 day range and the
// years beyond it do not wrap.
std::int64_t tsDayNumber(int day, int month, int year);
// The inverse of tsDayNumber for every date from year 1 on.
void tsDateOfDayNumber(std::int32_t n, int* day, int* month, int* year);
// 0 (Sunday) to 6.
int tsDayOfWeek(std::int32_t n);
bool tsIsLeapYear(int year);

// A zone word of the date texts: seconds west of GMT of its standard time.
struct TsZone {
    const char* name;
    std::int32_t secondsWest;
    bool daylight;
};
// nullptr for a name that is no zone word (exact, case-sensitive).
const TsZone* tsZoneNamed(const char* name);

// Whether daylight saving is in effect at the moment (local zone).
bool tsIsDST(double seconds);
// The local zone's name, daylight or standard as daylight saving is in effect now: TZ's,
// or without TZ the system zone's where the zone table does not give that name another
// offset; else empty.
const char* tsZone();
// Seconds west of GMT: a zone word's offset (less 3600 for a daylight zone), else the
// local standard offset, less 3600 while daylight saving is in effect now.
std::int32_t tsOffsetFromGMT(const char* zone);

// Layouts 1 "Wed 02/Jan/2019", 2 "Wed Jan 02, 2019", 3 "02/Jan/2019",
// 4 "Jan 02, 2019", 5 month and year, 6 weekday, 7 day, 8 month, 9 year, in the local
// zone; another layout leaves the buffer as it was. Beyond 2147483647 days raises 464.
const char* tsFormatDate(double seconds, int layout, const Object* source);
// Formats 11 and 13 with seconds, 12 and 14 without; 11 and 12 name the zone. Hour
// base 1 is the 12-hour clock with AM and PM, 2 the 24-hour clock. An empty zone is
// the local one. Another format or base raises 999.
const char* tsFormatTime(double seconds, const char* zone, int format, int hourBase, const Object* source);
// Formats 13 hours:minutes:seconds, 14 hours:minutes, 19 days/hours:minutes:seconds;
// another raises 999.
const char* tsFormatDelTime(double seconds, int format, const Object* source);

}  // namespace qel
